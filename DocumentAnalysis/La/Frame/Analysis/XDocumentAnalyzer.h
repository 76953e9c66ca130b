// The analyzer of a page that brings its own objects (a born-digital page). It
// reads the page's words, images and drawings, lets a wrapped general analyzer
// prepare the image only where the supplied objects explain nothing, hands the
// reliable words to the store as ready word objects and the drawn rules as
// separators, and takes the best of the wrapped analyzer's results. The image
// analysis therefore covers the pictures, annotations and untrusted words of the
// page, and its text blocks are built from the page's own words.
#pragma once

#include <memory>

#include "Frame/Analysis/DocumentAnalyzerBase.h"

class CXDocumentAnalyzer : public CDocumentAnalyzerBase {
public:
    using CDocumentAnalyzerBase::CDocumentAnalyzerBase;
    ~CXDocumentAnalyzer() override;

    // Takes the analyzer that does the image analysis and model generation
    // (attached to the same request by the caller).
    void SetInnerAnalyzer(std::unique_ptr<CDocumentAnalyzerBase> analyzer);
    bool AllWordsSuspicious() const { return allWordsSuspicious; }

protected:
    // Reads the supplied objects of the region (a failure restarts the pass
    // without them), narrows the inner preparation to what they leave open and
    // fills the store with the reliable words and the separator images. The
    // inversion check is not made: a born-digital page is drawn the right way.
    void PrepareImagesAndObjects(const Rgn::CRegion& region, bool notCJK, bool notFlag80000,
                                 bool inversionCheck) override;
    bool DetectOrientation(bool check) override;
    // Without the two-page and shadow models unless every supplied word is
    // suspicious: reliable words are already the page's own lines.
    void GenerateDocumentModels(const Rgn::CRegion& area, DWORD allowedModels, DWORD generationFlags) override;
    // The best of the inner analyzer's results while its search promises better.
    void BuildResult(CAnalysisResultRecord& record) override;
    void ExcludeBarcodeAreas() override;

private:
    std::unique_ptr<CDocumentAnalyzerBase> inner;
    bool allWordsSuspicious = false;

    CDocumentAnalyzerBase& Inner() const;
};

// The analyzer a pass uses for its request: the object-layer analyzer over a
// general one when the page brings its own objects and they may be used,
// else the general analyzer alone.
std::unique_ptr<CDocumentAnalyzerBase> CreatePageAnalyzer(CDocumentAnalyzerRequest& request,
                                                          const CProgressRange& range);
