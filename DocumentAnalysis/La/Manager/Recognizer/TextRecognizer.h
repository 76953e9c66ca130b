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
#include "Manager/Recognizer/RecognizerBlock.h"
#include "Src/Images/ImagePreprocessingData.h"
#include "Src/Results/DocumentAnalysisResult.h"
#include "Src/Results/FoundBlock.h"
#include "Src/Results/LAText.h"
#include "Src/Session/LAProgressMonitor.h"

// What the recogniser needs of the images-and-objects preparer: fill a new
// store for an area of the page (page coordinates) with its analysed image and
// extracted objects.
class IRecognitionStorePreparer {
public:
    virtual ~IRecognitionStorePreparer() = default;
    virtual void Prepare(const Rgn::CRegion& region, IBlockPreprocessingParams* params,
                         CImagesAndObjectsStore& store) = 0;
};
// Makes the preparer over a page's image document.
using TRecognitionStorePreparerFactory =
        std::function<std::unique_ptr<IRecognitionStorePreparer>(Image::IImageDocument* document)>;
// The factory the recognisers use; without one, adding an area is an internal error.
void SetRecognitionStorePreparerFactory(TRecognitionStorePreparerFactory factory);

class CTextRecognizer : public IRecognizerCallback {
public:
    // The parameter form: the areas are cut to the document's black-and-white
    // layer; resultFlags receives 0x2 when the run was stopped, 0x1 when the
    // recogniser could not read every block.
    CTextRecognizer(Image::IImageDocument* document, IPageObjectSource* objects, int* resultFlags,
                    const CProgressRange& range, CTextTree& root);
    // The request form: the areas are cut to the store's page rectangle.
    CTextRecognizer(const CImagesAndObjectsStore& store, IPageObjectSource* objects, int* resultFlags,
                    const CProgressRange& range, CTextTree& root);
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
    // The run; the host is called once, also without areas.
    void Recognize();
    // Sets attribute 0x8 of every block (true) or clears it (false).
    void SetBlockAttributeSwitch(bool on) { blockAttributeSwitch = on; }

    // IRecognizerCallback.
    bool OnBlockRecognized(int step, int percent, int index, IRecognizerText* text) override;
    void OnMessage(int code, const OxObj::CUnicodeString& text, int index) override;

private:
    Image::IImageDocument* document;
    IPageObjectSource* pageObjects;
    Rgn::CRegion limit;
    bool blockAttributeSwitch = false;
    OxObj::CArray<OxObj::CPtr<CRecognizerBlockBase>> holders;
    OxObj::CArray<CRecognizerBlock*> blocks;
    CRecognitionProgressMonitor monitor;
    CTextTree& root;
    int* resultFlags;
    std::unique_ptr<IRecognitionStorePreparer> preparer;

    const CImagesAndObjectsStore* requestStore = nullptr;

    IRecognitionStorePreparer& GetPreparer();
    // A found block's region (extraction coordinates of the request's store)
    // in page coordinates.
    Rgn::CRegion MakeEntryRegion(const CFoundBlock& block) const;
    void AddTextHolder(IRecognizerParams* params, IBlockPreprocessingParams* blockParams, const Rgn::CRegion& area,
                       CLATextBlock& node, bool turned);
    DWORD RunSession(IRecognizerSession* session);
    void FinishTextTree();
};

// The host's recognition session of the current analysis call.
OxObj::CPtr<IRecognizerSession> GetSessionRecognizer();
