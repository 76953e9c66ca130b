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
#include "Frame/Analysis/DocumentAnalyzerRequest.h"
#include "Frame/Analysis/LayoutWriter.h"
#include "Frame/Analysis/RecognitionOutcome.h"
#include "Frame/Analysis/RecognitionProgress.h"
#include "Stages/Recognition/TextRecognizer.h"
#include "Page/Images/DocumentTransform.h"
#include "Page/Images/ImagesAndObjectsPreparer.h"
#include "Page/Images/Rotation.h"
#include "Page/Results/DocumentAnalysisResult.h"
#include "Core/Session/LAProgressMonitor.h"
#include "Core/Session/LASession.h"

class CDocumentAnalyzerBase;
class CExtractedImageObjects;
class CImageForAnalysis;
class CSynthesisBlock;

// The analyses of several regions, in order.
using CRequestAndResultArray = OxObj::CArray<CRequestAndResult>;
using CRectArray = OxObj::CArray<OxObj::CRect>;
using CPictureObjectArray = OxObj::CArray<OxObj::CPtr<IPictureObject>>;

// The places of the session's parameter set: the four sub-objects of the
// processing parameters, then the synthesis parameters.
enum TSessionParameterIndex {
    PageFlagsParamsIndex = 0,
    TableParamsIndex = 1,
    TextBlockParamsIndex = 2,
    BarcodeParamsIndex = 3,
    SynthesisParamsIndex = 4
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
    // Given pageObjects, it receives the copy of the page's objects that the
    // analysis made for the page's recognition (null when it could make none).
    void AnalyzeLayout(IAnalysisPage* page, IPageProcessingParams* params,
                       OxObj::CPtr<CImagesAndObjectsStore>* pageObjects = nullptr);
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

    // The analysis of the given blocks for analysis, each inside its own
    // region minus the covered pictures; the layout's blocks are replaced by
    // what was found. The page image, the layout's size, effective rectangle
    // and split position stay as they are.
    void AnalyzeLayoutInRegions(IAnalysisPage* page, const CLABlockArray& blocks);
    // One pass per block for analysis whose region minus the excluded
    // rectangles is not empty, in equal parts of the slice; each analysis, with
    // the table cells' properties set, is appended to output. Missing data is
    // internal error "DocumentAnalyzerManager" 1816.
    void AnalyzeRegions(const CProgressSlice& slice, Image::IImageDocument* document, IPageObjectSource* ownObjects,
                        const CLABlockArray& blocks, const CRectArray& excluded, CImagePreprocessingData* data,
                        CRequestAndResultArray& output);

    // Writes one analysis into the page's layout. With a tree: the layout
    // separators (unless the synthesis flags have 0x20), the synthesis of the
    // recognised blocks and the recognition outcome on the blocks; without a
    // tree the host's text synthesis runs over the page.
    void WriteAnalysisResult(IAnalysisPage* page, const CRequestAndResult& analysis, CTextTree* tree,
                             const CProgressSlice& slice);
    // Writes several analyses after the given blocks; with a tree as above
    // (the separators from the page's objects extracted again), without a
    // tree nothing more.
    void WriteAnalysisResults(IAnalysisPage* page, const CRequestAndResultArray& analyses, CTextTree* tree,
                              const CLABlockArray& blocks, const CProgressSlice& slice);
    // The host's text synthesis over the whole page.
    void SynthesizePage(IAnalysisPage* page, const CProgressSlice& slice);
    // The host's text synthesis over the blocks; an empty list only reports progress.
    void SynthesizeBlocks(IAnalysisPage* page, const OxObj::CArray<OxObj::CPtr<CSynthesisBlock>>& blocks,
                          const CProgressSlice& slice);
    // Sets the inverted flag and orientation of every cell of the result's tables.
    void DetectTableProperties(CDocumentAnalyzerRequest& request, CDocumentAnalysisResult& result);
    // The final separators of the analysis's store into the layout.
    void WriteLayoutSeparators(const CRequestAndResult& analysis, CTextTree& tree, IPageLayout* layout);
    // The separators of the page's objects (the tables of the tree get their
    // rulings): those of the call's page store when the recognition made one,
    // else of the page's solid and dotted rules extracted for them.
    void FindTreeSeparators(Image::IImageDocument* document, CTextTree& tree, IPageLayout* layout);
    // The call's store over the whole page, made the first time: the page's
    // letters, white objects, solid and dotted rules extracted once for the
    // recognition of every given block and for the separators, with the
    // page's stored preprocessing data when it fits the image (else new data).
    CImagesAndObjectsStore& GetPageStore(Image::IImageDocument* document, CImagePreprocessingData* stored);

    // The parameter sets of one step (the session's current set is the base
    // where one is copied).
    CSessionParameters BuildBlockParameterSet(ILABlock* block) const;
    static CSessionParameters BuildPreprocessingParameterSet();
    static CSessionParameters BuildStraightenedLinesParameterSet(bool flag);
    // The given block to the text recogniser under the block's parameter set.
    void AddBlockToTextRecognizer(CTextRecognizer& recognizer, ILABlock* block);
    // The text and table blocks of the analysis recognised into the tree
    // under the request's parameters. Called after a stop: internal error
    // "DocumentAnalyzerManager" 2086.
    void RecognizeText(const CProgressSlice& slice, const CRequestAndResult& analysis, IPageObjectSource* ownObjects,
                       bool flag, CTextTree& tree);
    // The given blocks recognised into the tree (the excluded rectangles left
    // out), then, unless the run was stopped, their barcodes and check marks
    // (their images prepared from the data, or from new data of the page
    // when none is given).
    void RecognizeBlocks(const CProgressSlice& slice, Image::IImageDocument* document, IPageObjectSource* ownObjects,
                         const CLABlockArray& blocks, const CRectArray& excluded, bool flag, CTextTree& tree,
                         CImagePreprocessingData* data = nullptr);
    // The barcode blocks among the blocks read by the host's barcode
    // recogniser, each under its own parameters; the readings are written
    // into their blocks with the synthesis (WritePendingBarcodes). Called
    // after a stop: internal error "DocumentAnalyzerManager" 2132.
    void RecognizeBarcodesInBlocks(const CProgressSlice& slice, Image::IImageDocument* document,
                                   CImagePreprocessingData* data, const CLABlockArray& blocks);
    // The check-mark blocks and groups among the blocks read by the host's
    // check-mark recogniser and written back. After a stop: internal error 2179.
    void RecognizeCheckmarks(const CProgressSlice& slice, Image::IImageDocument* document,
                             CImagePreprocessingData* data, const CLABlockArray& blocks);
    // Writes every barcode reading kept since the last call into its block
    // (a block whose barcode was not read loses its old text).
    void WritePendingBarcodes();
    // A synthesis block for every recognised leaf of the tree, handed to the
    // host's synthesis; the consumed blocks leave the layout and the array.
    void BuildSynthesisBlocks(IAnalysisPage* page, CTextTree& tree, CLABlockArray& blocks, const CProgressSlice& slice);
    // The recognition flag of the text recogniser from the synthesis flags
    // and the kind of the page's colour image.
    bool GetRecognitionFlag(Image::IImageDocument* document) const;
    // The flag word of the session's synthesis parameters (0 without them).
    DWORD GetSynthesisFlags() const;

    // The recognition operations.
    // A page store given (the copy AnalyzeLayout made in the same call frame)
    // stands for the call's page store when it is of the page's image and the
    // layout's preprocessing data.
    void AnalyzeBlocksWithRecognition(IAnalysisPage* page, IPageSynthesisParams* params, const CLABlockArray& blocks,
                                      CImagesAndObjectsStore* givenPageStore = nullptr);
    void RecognizeAndSynthesize(IAnalysisPage* page, IPageProcessingParams* params,
                                IPageSynthesisParams* synthesisParams);
    void RecognizeInRegions(IAnalysisPage* page, IPageSynthesisParams* params, const CLABlockArray& blocks);

    // Orientation detection and page splitting. The parameter object is a
    // processing parameter object (its first and third sub-objects are used)
    // or the page-analysis parameters alone (no recognition languages).
    bool DetectOrientation(IAnalysisPage* page, OxObj::IObject* params, int* code, bool* second);
    bool DetectPageOrientation(IAnalysisPage* page, OxObj::IObject* params, int* code, bool* second);
    void PrepareOrientationStore(IAnalysisPage* page, OxObj::IObject* params,
                                 OxObj::CPtr<CImagePreprocessingData>& data,
                                 OxObj::CPtr<CImagesAndObjectsStore>& store);
    void PrepareStoreForPage(Image::IImageDocument* document, IPageObjectSource* ownObjects, OxObj::IObject* params,
                             const OxObj::CRect& page, OxObj::CPtr<CImagePreprocessingData>& data,
                             const OxObj::CPtr<CImagesAndObjectsStore>& store);
    void SplitPage(Image::IImageDocument* document, OxObj::IObject* params, int* kind, int* position);
    void SplitDoublePage(Image::IImageDocument* document, OxObj::IObject* params, bool upright, bool sideways,
                         int* kind, int* position);
    void SplitBusinessCards(Image::IImageDocument* document, CRectArray* cards);
    void FindBusinessCards(Image::IImageDocument* document, CRectArray* cards);
    void DetectOrientationAndSplitPage(IAnalysisPage* page, OxObj::IObject* params, int* code, CRectArray* pages);

    // The table-block analysis: the layout's blocks cut into line blocks by
    // the lines an analysis of their area finds, recognised, and their texts
    // given back to the blocks. Processing parameters that ask for a check or
    // for more than the legacy blocks, and an empty layout, are internal errors.
    void AnalyzeTableBlock(IAnalysisPage* page, IPageProcessingParams* params, IPageSynthesisParams* synthesisParams);
    // The page-image rectangles of the text lines of the result's text blocks
    // (internal error "DocumentAnalyzerManager" 414 for a block of another kind).
    static void CollectTextLineRects(const CDocumentAnalysisResult& result, const CDocumentAnalyzerRequest& request,
                                     CRectArray& output);

    // The analysis with synthesis of the layout block at index: under the
    // processing parameters the block is analysed as one table, the table
    // takes its place (up to 98) and the host's synthesis runs over the page
    // (98 to 100).
    void AnalyzeLayoutWithSynthesis(IAnalysisPage* page, IPageProcessingParams* params, int index);
    // The table inside the bounding rectangle of the block at index, written
    // in the block's place. An index outside the block list is internal error
    // "DocumentAnalyzerManager" 2380; no stored preprocessing data 2420.
    void AnalyzeTableBlockByIndex(IAnalysisPage* page, int index, IPageLayout* layout);
    // The one table of the rectangle (the store's image coordinates) as a
    // found table block. User errors "ERR_LA_TABLE_TOO_SMALL" when the
    // rectangle is empty at the extraction resolution, "ERR_LA_CANT_ANALYZE_TABLE"
    // when no structure is found.
    OxObj::CPtr<CFoundTableBlock> AnalyzeTableInRect(const CRect16& rect, CImagesAndObjectsStore& store);

    // The barcode extraction: the page prepared with its preprocessing data
    // (the option asks new data to look for texture), then
    // ExtractBarcodesFromStore.
    void ExtractBarcodes(Image::IImageDocument* document, IBarcodeParameters* params, int option, IPageLayout* layout);
    // The barcodes the locators find in the store replace the layout's
    // blocks, one barcode block each in the locators' order. Without a
    // connected locator the layout stays and the caller is told, with the
    // named warning, that the stage is not available.
    void ExtractBarcodesFromStore(Image::IImageDocument* document, IBarcodeParameters* params,
                                  CImagesAndObjectsStore& store, IPageLayout* layout);
    // A store of the whole page prepared from the stored preprocessing data
    // when it is valid for the image, else from new data (stored on the
    // layout) whose page-analysis attribute 0x100000 follows texture.
    OxObj::CPtr<CImagesAndObjectsStore> PrepareStoreWithPreprocessingData(Image::IImageDocument* document, bool texture,
                                                                          IPageLayout* layout);

    // Image operations.
    void PrepareImagesAndObjects(IAnalysisPage* page, IPageAnalysisParams* params, Image::IRegion* region);
    // The enhancement of the given pictures (with a layout over its stored
    // preprocessing data, without one over data built for the call).
    void PreprocessWithEnhancement(Image::IImageDocument* document, IPageLayout* layout,
                                   const CLABlockArray& pictureBlocks);
    // The page analysed as a photo (with restarts), then the image with its
    // text lines straightened; null with the named warning while the
    // straightening stage is not in the library.
    OxObj::CPtr<Image::IImage> CreateStraightenedLinesImage(Image::IImageDocument* document,
                                                            IPageAnalysisParams* params);
    // The block enhancement after an analysis: the found pictures of the
    // analyses whose requests ask for it (processing flag 0x2000) and the
    // given pictures get levels, stretch flag and colour kind, with the
    // text and table blocks for the page's levels. Memory errors are
    // swallowed when asked.
    void EnhanceBlocks(Image::IImageDocument* document, CImagePreprocessingData* data,
                       const CRequestAndResultArray& analyses, const CPictureObjectArray& pictures, IPageLayout* layout,
                       bool swallowMemoryErrors);
    // The page's levels from every analysis's blocks and the layout's,
    // stored in the layout.
    void EnhanceResultBlocks(Image::IImageDocument* document, CImagePreprocessingData* data,
                             const CRequestAndResultArray& analyses, IPageLayout* layout, bool swallowMemoryErrors);
    // The enhanced image of the parameters' region, made under the caller's
    // memory manager; the cancellation bit when the monitor was cancelled.
    OxObj::CPtr<OxObj::IObject> CreateEnhancedImage(Image::IImageDocument* document, IEnhancementParams* params);
    int GetEffectiveResolution(Image::IImageDocument* document);
    // The deshading input itself when it needs no deshading (clean background
    // or not grey); null with the named warning when it does.
    OxObj::CPtr<Image::IImage> CreateDeshadedImage(Image::IImageDocument* document);

    // The preprocessing data kept on the page layout.
    CImagePreprocessingData* ReadPreprocessingData(IPageLayout* layout);
    // Stores a duplicate (made under the caller's manager); null clears.
    void StorePreprocessingData(CImagePreprocessingData* data, IPageLayout* layout);
    static OxObj::CPtr<CImagePreprocessingData> DuplicatePreprocessingData(const CImagePreprocessingData& data);
    static bool IsPreprocessingDataValid(Image::IImageDocument* document, const CImagePreprocessingData& data);
    // New data over the region under the page-analysis (or page) flags of params (may be null).
    OxObj::CPtr<CImagePreprocessingData> BuildPreprocessingData(Image::IImageDocument* document,
                                                                IBinaryAttributes* params, const OxObj::CRect& region);
    // Keeps valid stored data, else builds and stores new data (under a new
    // "PageAnalysisParams" when params is null).
    void EnsurePreprocessingData(Image::IImageDocument* document, IBinaryAttributes* params, IPageLayout* layout);
    void StorePageSplitPosition(int position, IPageLayout* layout);

private:
    IAnalysisProgressCallback* callback;
    int* flags;

    // Steps 7 to 10 of the layout analysis: the page's final image, the
    // layout's size and effective rectangle and the page split position.
    void ApplyAnalysisToPage(IAnalysisPage* page, CDocumentTransform& transform, const CRequestAndResult& analysis);
    // The message with code 0 when the layout holds no block with content.
    static void ReportNothingFound(CLAProgressMonitor& monitor, IPageLayout* layout);
    // Synthesis of the recognised blocks and the recognition outcome on them.
    void CompleteRecognizedBlocks(IAnalysisPage* page, CTextTree& tree, CLABlockArray& written,
                                  const CProgressSlice& slice);
    // Sends the named warning that a stage is not available, once per stage and call.
    void WarnStageNotAvailable(const WCHAR* stage);
    OxObj::CArray<const WCHAR*> warnedStages;
    // The barcode readings of the given blocks, written with the synthesis.
    struct CBlockBarcode {
        OxObj::CPtr<ILABlock> Block;
        OxObj::CPtr<Barcodes::CBarcodeText> Text;
    };
    OxObj::CArray<CBlockBarcode> pendingBarcodes;
    // The page store of GetPageStore; it lives for the call.
    OxObj::CPtr<CImagesAndObjectsStore> pageStore;
    // The analysis passes keep a copy of the page's objects for its recognition.
    bool keepPageObjectsCopy = false;
    // A store over the whole page prepared with the lists the preparer asks
    // for, from the layout's stored preprocessing data when it fits the image.
    static OxObj::CPtr<CImagesAndObjectsStore> PreparePageStore(Image::IImageDocument* document,
                                                                CImagesAndObjectsPreparer& preparer,
                                                                CImagePreprocessingData* stored);

    void RunAnalyzer(CRequestAndResult& pair, CDocumentAnalyzerBase& analyzer, const CProgressRange& range);
};

// The page's own objects; a base-library exception other than an internal
// error while asking becomes a warning with code 16 and no objects.
OxObj::CPtr<IPageObjectSource> GetPageObjectSource(IAnalysisPage* page);
// True without own objects or when their four lists are empty.
bool HasNoOwnObjects(IPageObjectSource* objects);
// One new text block per line rectangle that a layout block's region meets
// and its bounding box holds vertically: the block's text type, parameters
// and properties over the block's region cut to the line; the map takes
// (layout block, line block).
void SplitBlocksIntoLineBlocks(ILABlockList* blocks, const CRectArray& lines, CLABlockArray& output,
                               CMergedBlockMap& map);
// The layout separators of the objects into the layout (the tables of the
// tree get their rulings), then the layout completes its separators.
void FindLayoutSeparators(const CImageForAnalysis* image, CExtractedImageObjects& objects, CTextTree& tree,
                          IPageLayout* layout);
// The processing parameters behind an operation's parameter object (null
// when it is not one), its page flags (the object itself when it is not a
// processing parameter object) and its recognition parameters (may be null).
IPageProcessingParams* ProcessingParamsOf(OxObj::IObject* params);
IBinaryAttributes* PageFlagsOf(OxObj::IObject* params);
IRecognizerParams* RecognizerParamsOf(OxObj::IObject* params);
// A new host region covering the document's whole image.
OxObj::CPtr<Image::IRegion> CreateWholeImageRegion(Image::IImageDocument* document);
