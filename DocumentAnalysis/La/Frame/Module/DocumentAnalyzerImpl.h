// The object behind "DocumentAnalyzer": the twenty operations of
// IDocumentAnalyzer, each run in the common call frame (argument checks,
// private memory, call session, end of run).
#pragma once

#include "Host/BinaryAttributes.h"
#include "Host/DocumentAnalyzer.h"
#include "Host/Recognition.h"

// Keeps nothing of a call's arguments: page, document, blocks and results live on the stack of the
// call, and only the recogniser session stays in the object. Pointers an operation requires are
// checked first, and a null one ends the call by an exception; flags and callbacks are handed on
// unchecked.
class CDocumentAnalyzerImpl : public CBinaryAttributesImpl<IDocumentAnalyzer> {
public:
    CDocumentAnalyzerImpl() = default;
    ~CDocumentAnalyzerImpl() override;


    void AnalyzeLayout(IAnalysisPage* page, IPageProcessingParams* params, int* flags,
                       IAnalysisProgressCallback* callback) override;
    // Needs a page that has both an image document and a layout, but sends the layout no end of
    // run.
    void PrepareImagesAndObjects(IAnalysisPage* page, IPageAnalysisParams* params, Image::IRegion* region, int* flags,
                                 IAnalysisProgressCallback* callback) override;
    void AnalyzeLayoutInRegions(IAnalysisPage* page, ILABlockArray* blocks, int* flags,
                                IAnalysisProgressCallback* callback) override;
    void AnalyzeLayoutWithSynthesis(IAnalysisPage* page, IPageProcessingParams* params, int blockIndex, int* flags,
                                    IAnalysisProgressCallback* callback) override;
    // Takes the blocks the page's layout already holds, so the layout has to be filled before this
    // call.
    void AnalyzeLayoutWithRecognition(IAnalysisPage* page, IPageSynthesisParams* params, int* flags,
                                      IAnalysisProgressCallback* callback) override;
    // Works on a private copy of the given blocks, so the caller's array is not the one the
    // manager receives.
    void AnalyzeBlocksWithRecognition(IAnalysisPage* page, IPageSynthesisParams* params, ILABlockArray* blocks,
                                      int* flags, IAnalysisProgressCallback* callback) override;
    // Both passes write to the same flags word, while each reports to its own callback. The
    // recognition callback stays unused when the layout pass is cancelled or leaves no blocks.
    void AnalyzeLayoutAndRecognize(IAnalysisPage* page, IPageProcessingParams* params,
                                   IPageSynthesisParams* synthesisParams, int* flags,
                                   IAnalysisProgressCallback* layoutCallback,
                                   IAnalysisProgressCallback* recognitionCallback) override;
    void RecognizeAndSynthesize(IAnalysisPage* page, IPageProcessingParams* params,
                                IPageSynthesisParams* synthesisParams, int* flags,
                                IAnalysisProgressCallback* callback) override;
    void AnalyzeTableBlock(IAnalysisPage* page, IPageProcessingParams* params, IPageSynthesisParams* synthesisParams,
                           int* flags, IAnalysisProgressCallback* callback) override;
    void RecognizeInRegions(IAnalysisPage* page, IPageSynthesisParams* params, ILABlockArray* blocks, int* flags,
                            IAnalysisProgressCallback* callback) override;
    // Returns the manager's own answer, while the orientation comes back through the pointer,
    // which is not checked for null.
    bool DetectOrientation(IAnalysisPage* page, IPageAnalysisParams* params, int* orientation, int* flags,
                           IAnalysisProgressCallback* callback) override;
    // Both kind and position are required, since the split is reported through them.
    void SplitPage(Image::IImageDocument* document, IPageAnalysisParams* params, int* kind, int* position, int* flags,
                   IAnalysisProgressCallback* callback) override;
    // Reaches the host's session directly, without flags, callback or end of run.
    void PassRecognizerSessionValue(DWORD value) override;
    void SplitBusinessCards(Image::IImageDocument* document, OxObj::CArray<OxObj::CRect>* cards, int* flags,
                            IAnalysisProgressCallback* callback) override;
    void ExtractBarcodes(IAnalysisPage* page, IBarcodeParameters* params, int option, int* flags,
                         IAnalysisProgressCallback* callback) override;
    OxObj::CPtr<Image::IImage> CreateStraightenedLinesImage(Image::IImageDocument* document,
                                                            IPageAnalysisParams* params, int* flags,
                                                            IAnalysisProgressCallback* callback) override;
    // Takes no flags, so the state word of the session is a local one that is dropped at the end.
    OxObj::CPtr<Image::IImage> CreateDeshadedImage(Image::IImageDocument* document,
                                                   IAnalysisProgressCallback* callback) override;
    void PreprocessWithEnhancement(Image::IImageDocument* document, IPageLayout* layout, ILABlockArray* pictures,
                                   int* flags, IAnalysisProgressCallback* callback) override;
    OxObj::CPtr<OxObj::IObject> CreateEnhancedImage(Image::IImageDocument* document, IEnhancementParams* params,
                                                    int* flags, IAnalysisProgressCallback* callback) override;
    // Runs without a callback or the caller's flags, so the host gets neither progress nor a
    // result word, only the number.
    int GetEffectiveResolution(Image::IImageDocument* document) override;
    // Needs the page's image document but no layout; the pages array is required.
    void DetectOrientationAndSplitPage(IAnalysisPage* page, IPageAnalysisParams* params, int* orientation,
                                       OxObj::CArray<OxObj::CRect>* pages, int* flags,
                                       IAnalysisProgressCallback* callback) override;

    // True when the page has no own objects (none, or all four lists absent or empty).
    virtual bool HasNoOwnObjects(IAnalysisPage* page);

    // The host's recognition session, created by name on first use under the
    // caller's memory manager and kept.
    OxObj::CPtr<IRecognizerSession> GetRecognizerSession();

private:
    // Null until GetRecognizerSession first succeeds, then shared by later calls until the
    // destructor releases it.
    OxObj::CPtr<IRecognizerSession> recognizerSession;
};
