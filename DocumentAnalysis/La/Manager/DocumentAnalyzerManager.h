// The runner of one operation: the call session with the caller's callback
// and result-flag word. The operation sequences are its operations, so they
// reach both through it and the session through the global pointer.
#pragma once

#include "Src/Results/DocumentAnalysisResult.h"
#include "Host/DocumentAnalyzer.h"
#include "Src/Session/LAProgressMonitor.h"
#include "Src/Session/LASession.h"

class CDocumentAnalyzerManager : public CLASession {
public:
    CDocumentAnalyzerManager(OxObj::IObject* analyzer, IAnalysisProgressCallback* callback, int* flags);

    IAnalysisProgressCallback* GetCallback() const { return callback; }
    // The range {callback, not silent, from, to} on the caller's scale.
    CProgressRange MakeRange(int from, int to) const;
    // Sets bit 0x2 of the caller's word when the monitor was cancelled; the
    // other bits stay, and a caller without a word gets nothing.
    void ReportCancellation(const CLAProgressMonitor& monitor);
    bool IsStopped() const { return flags != nullptr && (*flags & AnalysisResultCancelled) != 0; }

    // The page-layout analysis: writes the found blocks into the emptied
    // layout. Without an analysis stage the result holds no block.
    void AnalyzeLayout(IAnalysisPage* page, Image::IImageDocument* document, IPageLayout* layout,
                       IPageProcessingParams* params);
    // The frame of an operation whose stage does not exist: the top monitor
    // runs from 0 to 100 under the given parameter set, nothing else happens.
    void RunWithoutStage(const CSessionParameters& parameters);

    // Writes the result's blocks into the layout, which is emptied first,
    // and sizes it to the page image.
    void WriteLayout(const CDocumentAnalysisResult& result, Image::IImageDocument* document, IPageLayout* layout);

private:
    IAnalysisProgressCallback* callback;
    int* flags;
};
