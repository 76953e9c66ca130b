// The layout library's analyzer as the host sees it: the object the host
// creates by the name "DocumentAnalyzer" after loading LA.so. Its slots
// continue those of IBinaryAttributes (0 and 1). flags points to the
// caller's result-flag word: the library only ever sets bit 0x2 in it (the
// operation was stopped through the callback) and never clears a bit.
// callback may be null.
#pragma once

#include "Host/BinaryAttributes.h"
#include "Host/Blocks.h"
#include "Host/ImageDocument.h"
#include "Host/Layout.h"
#include "Host/Params.h"
#include "Host/Progress.h"
#include "OxObj/Array.h"
#include "OxObj/Geometry.h"

// Bit of the result-flag word: the operation was cancelled by the callback.
constexpr int AnalysisResultCancelled = 0x2;

class IDocumentAnalyzer : public IBinaryAttributes {
public:
    // slot 2
    virtual void AnalyzeLayout(IAnalysisPage* page, IPageProcessingParams* params, int* flags,
                               IAnalysisProgressCallback* callback) = 0;
    // slot 3
    virtual void PrepareImagesAndObjects(IAnalysisPage* page, IPageAnalysisParams* params, Image::IRegion* region,
                                         int* flags, IAnalysisProgressCallback* callback) = 0;
    // slot 4
    virtual void AnalyzeLayoutInRegions(IAnalysisPage* page, ILABlockArray* blocks, int* flags,
                                        IAnalysisProgressCallback* callback) = 0;
    // slot 5: analyses the layout block at blockIndex as one table, writes it
    // in its place, then synthesises.
    virtual void AnalyzeLayoutWithSynthesis(IAnalysisPage* page, IPageProcessingParams* params, int blockIndex,
                                            int* flags, IAnalysisProgressCallback* callback) = 0;
    // slot 6
    virtual void AnalyzeLayoutWithRecognition(IAnalysisPage* page, IPageSynthesisParams* params, int* flags,
                                              IAnalysisProgressCallback* callback) = 0;
    // slot 7
    virtual void AnalyzeBlocksWithRecognition(IAnalysisPage* page, IPageSynthesisParams* params, ILABlockArray* blocks,
                                              int* flags, IAnalysisProgressCallback* callback) = 0;
    // slot 8
    virtual void RecognizeAndSynthesize(IAnalysisPage* page, IPageProcessingParams* params,
                                        IPageSynthesisParams* synthesisParams, int* flags,
                                        IAnalysisProgressCallback* callback) = 0;
    // slot 9
    virtual void AnalyzeTableBlock(IAnalysisPage* page, IPageProcessingParams* params,
                                   IPageSynthesisParams* synthesisParams, int* flags,
                                   IAnalysisProgressCallback* callback) = 0;
    // slot 10
    virtual void RecognizeInRegions(IAnalysisPage* page, IPageSynthesisParams* params, ILABlockArray* blocks,
                                    int* flags, IAnalysisProgressCallback* callback) = 0;
    // slot 11: orientation code 0-3 (0 upright); true when it was detected.
    virtual bool DetectOrientation(IAnalysisPage* page, IPageAnalysisParams* params, int* orientation, int* flags,
                                   IAnalysisProgressCallback* callback) = 0;
    // slot 12: kind 0 horizontal division, 1 vertical, 2 none; position -1 none.
    virtual void SplitPage(Image::IImageDocument* document, IPageAnalysisParams* params, int* kind, int* position,
                           int* flags, IAnalysisProgressCallback* callback) = 0;
    // slot 13: hands a value to the host's recognition session.
    virtual void PassRecognizerSessionValue(DWORD value) = 0;
    // slot 14: the rectangles of the cards found on the image.
    virtual void SplitBusinessCards(Image::IImageDocument* document, OxObj::CArray<OxObj::CRect>* cards, int* flags,
                                    IAnalysisProgressCallback* callback) = 0;
    // slot 15
    virtual void ExtractBarcodes(IAnalysisPage* page, IBarcodeParameters* params, int option, int* flags,
                                 IAnalysisProgressCallback* callback) = 0;
    // slot 16: a new image with straightened text lines, or null.
    virtual OxObj::CPtr<Image::IImage> CreateStraightenedLinesImage(Image::IImageDocument* document,
                                                                    IPageAnalysisParams* params, int* flags,
                                                                    IAnalysisProgressCallback* callback) = 0;
    // slot 17: a new grey image without the shading, or null.
    virtual OxObj::CPtr<Image::IImage> CreateDeshadedImage(Image::IImageDocument* document,
                                                           IAnalysisProgressCallback* callback) = 0;
    // slot 18: layout may be null.
    virtual void PreprocessWithEnhancement(Image::IImageDocument* document, IPageLayout* layout,
                                           ILABlockArray* pictures, int* flags,
                                           IAnalysisProgressCallback* callback) = 0;
    // slot 19: a new enhanced image, or null.
    virtual OxObj::CPtr<OxObj::IObject> CreateEnhancedImage(Image::IImageDocument* document, IEnhancementParams* params,
                                                            int* flags, IAnalysisProgressCallback* callback) = 0;
    // slot 20: dots per inch from the text's size; -1 when too little text is found.
    virtual int GetEffectiveResolution(Image::IImageDocument* document) = 0;
    // slot 21
    virtual void DetectOrientationAndSplitPage(IAnalysisPage* page, IPageAnalysisParams* params, int* orientation,
                                               OxObj::CArray<OxObj::CRect>* pages, int* flags,
                                               IAnalysisProgressCallback* callback) = 0;
    // slot 22: AnalyzeLayout, then, unless it was cancelled or found no block,
    // AnalyzeLayoutWithRecognition of the blocks found, each with its own
    // callback and as each alone would: the page's objects the layout
    // extracted are copied for the recognition, which need not extract them
    // again.
    virtual void AnalyzeLayoutAndRecognize(IAnalysisPage* page, IPageProcessingParams* params,
                                           IPageSynthesisParams* synthesisParams, int* flags,
                                           IAnalysisProgressCallback* layoutCallback,
                                           IAnalysisProgressCallback* recognitionCallback) = 0;
};
