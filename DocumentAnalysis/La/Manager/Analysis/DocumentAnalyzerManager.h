// The runner of one operation: the call session with the caller's callback
// and result-flag word. The operation sequences are its operations, so they
// reach both through it and the session through the global pointer.
//
// An analysis runs in passes: each pass builds a request, runs an analyzer and
// completes the result. A pass that finds the page inverted or turned raises
// the restart signal; the restart loop transforms the page image (keeping a
// correction made before, so that a page both inverted and turned gets both),
// switches off the check that raised it and runs a fresh pass. A transformed
// page on which the analysis finds no text and no table is analysed once more
// untransformed, and that result is used.
#pragma once

#include "Host/DocumentAnalyzer.h"
#include "Manager/Analysis/DocumentAnalyzerRequest.h"
#include "Manager/Analysis/LayoutWriter.h"
#include "Src/Images/DocumentTransform.h"
#include "Src/Images/Rotation.h"
#include "Src/Results/DocumentAnalysisResult.h"
#include "Src/Session/LAProgressMonitor.h"
#include "Src/Session/LASession.h"

class CDocumentAnalyzerBase;

// A progress slice (from, to) of the operation's 0..100.
struct CProgressSlice {
    int From = 0;
    int To = 100;
};

class CDocumentAnalyzerManager : public CLASession {
public:
    CDocumentAnalyzerManager(OxObj::IObject* analyzer, IAnalysisProgressCallback* callback, int* flags);

    IAnalysisProgressCallback* GetCallback() const { return callback; }
    // The range {callback, not silent, from, to} on the caller's scale.
    CProgressRange MakeRange(int from, int to) const;
    CProgressRange MakeRange(const CProgressSlice& slice) const { return MakeRange(slice.From, slice.To); }
    // Sets bit 0x2 of the caller's word when the monitor was cancelled; the
    // other bits stay, and a caller without a word gets nothing.
    void ReportCancellation(const CLAProgressMonitor& monitor);
    bool IsStopped() const { return flags != nullptr && (*flags & AnalysisResultCancelled) != 0; }

    // The page-layout analysis: analyses the page with restarts and fallback,
    // stores the preprocessing data, gives a turned or inverted page its new
    // image, sets the layout's size, effective rectangle and split position,
    // and writes the found blocks into the emptied layout.
    void AnalyzeLayout(IAnalysisPage* page, IPageProcessingParams* params);
    // The frame of an operation whose stage does not exist: the top monitor
    // runs from 0 to 100 under the given parameter set and the caller is told,
    // with the named warning, which stage is not available.
    void RunWithoutStage(const CSessionParameters& parameters, const WCHAR* stage);

    // One analysis pass: fills the pair (only when the pass ends normally).
    void AnalyzePage(CRequestAndResult& pair, const CProgressSlice& slice, Image::IImageDocument* document,
                     Image::IRegion* region, IPageProcessingParams* params, IPageObjectSource* ownObjects,
                     CImagePreprocessingData* data, bool inversionCheck, bool orientationCheck);
    // The restart loop over one page: at most three passes.
    void RunWithRestarts(CRequestAndResult& pair, const CProgressSlice& slice, CDocumentTransform& transform,
                         Image::IRegion* region, IPageProcessingParams* params, CImagePreprocessingData* data,
                         bool inversionCheck, bool orientationCheck);
    // The loop with the untransformed fallback, then the table cells' properties.
    void AnalyzeWithFallback(CRequestAndResult& pair, const CProgressSlice& slice, CDocumentTransform& transform,
                             CImagePreprocessingData* data);
    // The restart loop of photo preprocessing.
    void RunPhotoPreprocessingWithRestarts(CDocumentTransform& transform, IPageProcessingParams* params,
                                           CRequestAndResult& pair, bool orientationCheck, const CProgressSlice& slice);

    // Writes one analysis into the page's layout; without a tree the host's
    // text synthesis runs over the page.
    void WriteAnalysisResult(IAnalysisPage* page, const CRequestAndResult& analysis, CTextTree* tree,
                             const CProgressSlice& slice);
    // The host's text synthesis over the whole page.
    void SynthesizePage(IAnalysisPage* page, const CProgressSlice& slice);
    // Sets the inverted flag and orientation of every cell of the result's tables.
    void DetectTableProperties(CDocumentAnalyzerRequest& request, CDocumentAnalysisResult& result);

    // The preprocessing data kept on the page layout.
    CImagePreprocessingData* ReadPreprocessingData(IPageLayout* layout);
    // Stores a duplicate (made under the caller's manager); null clears.
    void StorePreprocessingData(CImagePreprocessingData* data, IPageLayout* layout);
    static OxObj::CPtr<CImagePreprocessingData> DuplicatePreprocessingData(const CImagePreprocessingData& data);
    static bool IsPreprocessingDataValid(Image::IImageDocument* document, const CImagePreprocessingData& data);
    OxObj::CPtr<CImagePreprocessingData>
    BuildPreprocessingData(Image::IImageDocument* document, IPageAnalysisParams* params, const OxObj::CRect& region);
    // Keeps valid stored data, else builds and stores new data.
    void EnsurePreprocessingData(Image::IImageDocument* document, IPageAnalysisParams* params, IPageLayout* layout);
    void StorePageSplitPosition(int position, IPageLayout* layout);

private:
    IAnalysisProgressCallback* callback;
    int* flags;

    void RunAnalyzer(CRequestAndResult& pair, CDocumentAnalyzerBase& analyzer, const CProgressRange& range);
};

// The page's own objects; a base-library exception other than an internal
// error while asking becomes a warning with code 16 and no objects.
OxObj::CPtr<IPageObjectSource> GetPageObjectSource(IAnalysisPage* page);
// True without own objects or when their four lists are empty.
bool HasNoOwnObjects(IPageObjectSource* objects);
// A new host region covering the document's whole image.
OxObj::CPtr<Image::IRegion> CreateWholeImageRegion(Image::IImageDocument* document);
