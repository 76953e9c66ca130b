#pragma once

// One recognition pass of the host's recogniser over a set of text areas.
// Each area added becomes a text-tree node and a block holder; Recognize
// prepares every holder, hands all recognition blocks to the host's
// recognition session in one call, lets every holder take its result into its
// node and finalises the text tree. During the host's run this object is the
// recogniser callback that reports progress and messages to the caller.
//
// Order of calls: construct, add areas, Recognize once, read the tree.

#include <functional>
#include <memory>

#include "Host/Recognition.h"
#include "Stages/Recognition/RecognizerBlock.h"
#include "Stages/Recognition/SuppliedWordsText.h"
#include "Page/Images/ImagePreprocessingData.h"
#include "Page/Results/DocumentAnalysisResult.h"
#include "Page/Results/FoundBlock.h"
#include "Page/Results/LAText.h"
#include "Core/Session/LAProgressMonitor.h"

// What the recogniser needs of the images-and-objects preparer: fill a new
// store for an area of the page (page coordinates) with its analysed image and
// extracted objects.
class IRecognitionStorePreparer {
public:
    virtual ~IRecognitionStorePreparer() = default;
    virtual void Prepare(const Rgn::CRegion& region, IBlockPreprocessingParams* params,
                         CImagesAndObjectsStore& store) = 0;
    // Areas prepared after this call hold CJK text (letters of both directions).
    virtual void SetCJKText(bool) {}
    // A store over the whole page whose objects were extracted once for every
    // area: an area it covers, on the page's own image, copies its objects
    // from there instead of extracting them again. The store outlives the
    // preparer.
    virtual void SetPageStore(CImagesAndObjectsStore&) {}
};
// Makes the preparer over a page's image document.
using TRecognitionStorePreparerFactory =
        std::function<std::unique_ptr<IRecognitionStorePreparer>(Image::IImageDocument* document)>;
// The factory the recognisers use; without one, adding an area is an internal error.
void SetRecognitionStorePreparerFactory(TRecognitionStorePreparerFactory factory);

class CTextRecognizer : public IRecognizerCallback {
public:
    // The parameter form, the only one that takes given layout blocks: the
    // areas are cut to the document's black-and-white layer less the excluded
    // rectangles (page pixels); resultFlags receives 0x2 when the run was
    // stopped, 0x1 when the recogniser could not read every block. data: the
    // page's preprocessing data (its texture regions reach every block), or null.
    CTextRecognizer(Image::IImageDocument* document, IPageObjectSource* objects, int* resultFlags,
                    const CProgressRange& range, CTextTree& root, CImagePreprocessingData* data = nullptr,
                    const OxObj::CArray<OxObj::CRect>& excluded = OxObj::CArray<OxObj::CRect>());
    // The request form: the areas are cut to the store's page rectangle.
    CTextRecognizer(const CImagesAndObjectsStore& store, IPageObjectSource* objects, int* resultFlags,
                    const CProgressRange& range, CTextTree& root, CImagePreprocessingData* data = nullptr);
    ~CTextRecognizer() override;

    // One text area given by a region of the page (internal error "TextRecognizer"
    // 300 when empty). Its node stays in the tree even when nothing of the region
    // lies on the page.
    void AddBlockForRegion(IRecognizerParams* params, IBlockPreprocessingParams* blockParams,
                           const Rgn::CRegion& region);
    // Every found text block and table of the result, in order (other kinds
    // are skipped; a null result is an internal error "TextRecognizer" 196).
    void AddRequestBlocks(IRecognizerParams* params, const CDocumentAnalysisResult* result);
    // A found text block: its node is linked to it and stays in the tree when
    // its region is empty.
    void AddRequestTextBlock(IRecognizerParams* params, CFoundTextBlock& block);
    // A found table (page coordinates): a table node with one cell node per
    // found cell, recognised through a table holder. A cell that is inverted or
    // turned gets its own copy of the table's block parameters.
    void AddRequestTableBlock(IRecognizerParams* params, CFoundTableBlock& table);
    // A layout block the caller gave: a text block or a table (other kinds are
    // skipped). Only the parameter form takes them (internal error
    // "TextRecognizer" 183 otherwise).
    void AddGivenBlock(ILABlock* block);
    // A given text block, recognised under its own parameters; its node goes
    // again when nothing of its region lies on the page.
    void AddGivenTextBlock(ILABlock* block);
    // A given table: one cell node per cell that holds no picture (attribute
    // 0x1), the host's row and column boundaries; no node stays for a table
    // without such cells or outside the page.
    void AddGivenTableBlock(ILABlock* block);
    // Whether the frame hands a given block to the recogniser: tables always,
    // text blocks unless their type is 7 (recognised on request) and not all
    // text blocks are asked for, nothing else.
    static bool IsBlockToRecognize(ILABlock* block, bool allTextBlocks);
    // The run; the host is called once, also without areas.
    void Recognize();
    // The page's own reliable words: a block where they explain the page takes
    // them as its text and is not handed to the recogniser.
    void SetSuppliedWords(const CSuppliedWordsText& words) { suppliedWords = words; }
    // Sets attribute 0x8 of every block (true) or clears it (false).
    void SetBlockAttributeSwitch(bool on) { blockAttributeSwitch = on; }
    // The page's objects, extracted once: the areas added after this call take
    // theirs from the store where it covers them (IRecognitionStorePreparer::
    // SetPageStore). The store outlives the recogniser.
    void SetPageStore(CImagesAndObjectsStore& store);

    // Whether the CJK text of a page region runs vertically: the store's objects
    // that meet the region (horizontal words, supplied words and the whole
    // non-rectangular objects inside it; vertical and transposed supplied words)
    // are built into lines of both directions by the CJK line builder, and the
    // direction detector's majority over those lines is vertical. Internal error
    // "TextRecognizer" 271 for a transposed object that is not a supplied word.
    static bool IsVerticalText(const CImagesAndObjectsStore& store, const Rgn::CRegion& region);
    // A copy of the block parameters turned a quarter turn further (-90 degrees):
    // the rotation codes 0, 1, 2, 3 become 2, 0, 3, 1. Internal error
    // "TextRecognizer" 64 for another code, which gives 0. The caller's object
    // stays as it was.
    static OxObj::CPtr<IBlockPreprocessingParams> TurnBlockParams(IBlockPreprocessingParams* params);

    // IRecognizerCallback.
    bool OnBlockRecognized(int step, int percent, int index, IRecognizerText* text) override;
    void OnMessage(int code, const OxObj::CUnicodeString& text, int index) override;

private:
    bool takesGivenBlocks = false;
    Image::IImageDocument* document;
    IPageObjectSource* pageObjects;
    CImagePreprocessingData* preprocessingData = nullptr;
    Rgn::CRegion limit;
    bool blockAttributeSwitch = false;
    OxObj::CArray<OxObj::CPtr<CRecognizerBlockBase>> holders;
    OxObj::CArray<CRecognizerBlock*> blocks;
    // The blocks handed to the recogniser, in its index order.
    OxObj::CArray<CRecognizerBlock*> sessionBlocks;
    CSuppliedWordsText suppliedWords;
    CRecognitionProgressMonitor monitor;
    CTextTree& root;
    int* resultFlags;
    std::unique_ptr<IRecognitionStorePreparer> preparer;

    const CImagesAndObjectsStore* requestStore = nullptr;
    CImagesAndObjectsStore* pageStore = nullptr;

    IRecognitionStorePreparer& GetPreparer();
    // A found block's region (extraction coordinates of the request's store)
    // in page coordinates.
    Rgn::CRegion MakeEntryRegion(const CFoundBlock& block) const;
    void AddTextHolder(IRecognizerParams* params, IBlockPreprocessingParams* blockParams, const Rgn::CRegion& area,
                       CLATextBlock& node, bool turned, ILABlock* givenBlock = nullptr);
    // Cuts the area to the limit and adds its holder under the detection and
    // preparation settings; false when nothing of it lies on the page.
    bool AddRegionHolder(IRecognizerParams* params, IBlockPreprocessingParams* blockParams, const Rgn::CRegion& region,
                         CLATextBlock& node, ILABlock* givenBlock);
    // A store of the area prepared under the block parameters.
    OxObj::CPtr<CImagesAndObjectsStore> PrepareStore(const Rgn::CRegion& area, IBlockPreprocessingParams* blockParams);
    void AddPreparedHolder(IRecognizerParams* params, IBlockPreprocessingParams* blockParams,
                           const OxObj::CPtr<CImagesAndObjectsStore>& store, CLATextBlock& node, bool turned,
                           ILABlock* givenBlock);
    DWORD RunSession(IRecognizerSession* session);
    // The page's own words that are the block's text; none when it is to be recognised.
    std::vector<const CXTextObject*> SuppliedWordsOf(CRecognizerBlock& block) const;
    // Fills the block's text from those words.
    static void FillFromSuppliedWords(CRecognizerBlock& block, const std::vector<const CXTextObject*>& words);
    void FinishTextTree();
};

// The host's recognition session of the current analysis call.
OxObj::CPtr<IRecognizerSession> GetSessionRecognizer();
