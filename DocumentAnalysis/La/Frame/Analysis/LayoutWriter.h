// Turns the found blocks of an analysis result into the host's layout blocks:
// each one created by name ("LATextBlock", "LATableBlock", "LAPictureBlock",
// "LABarcodeBlock"), placed in page-image pixels, filled with the block's
// properties and inserted into the page layout. The new blocks take the place
// of the largest layout block they replace; the text tree follows the layout.
// Every host object is made under the caller's memory manager.
#pragma once

#include <vector>

#include "Host/Blocks.h"
#include "Host/Layout.h"
#include "Host/Params.h"
#include "Frame/Analysis/DocumentAnalyzerRequest.h"
#include "OxObj/Array.h"
#include "Page/Results/FoundTableBlock.h"
#include "Page/Results/LAText.h"

class CPictureEdges;

using CLABlockArray = OxObj::CArray<OxObj::CPtr<ILABlock>>;

class CLayoutWriter {
public:
    // A layout and the store whose coordinates the found blocks are in.
    CLayoutWriter(IPageLayout* layout, const CImagesAndObjectsStore& store);

    // Removes the layout blocks that the area's new blocks replace (all of them
    // without an area), drops them from the written list and prunes the tree.
    // Returns where the new blocks go.
    int RemoveReplacedBlocks(CLABlockArray& written, CTextTree* tree, Image::IRegion* area);
    // Writes every found block of the result at position (advanced), in order.
    void Write(const CDocumentAnalysisResult& result, IPageProcessingParams* params, int& position, CTextTree* tree,
               CLABlockArray& written);

    OxObj::CPtr<ILABlock> WriteTextBlock(const CFoundTextBlock& block, IRecognizerParams* params);
    OxObj::CPtr<ILABlock> WriteTableBlock(const CFoundTableBlock& block, IRecognizerParams* params);
    OxObj::CPtr<ILABlock> WritePictureBlock(const CFoundPictureBlock& block);
    OxObj::CPtr<ILABlock> WriteBarcodeBlock(const CFoundBarcodeBlock& block, IBarcodeParameters* params);
    // The found block's region in page-image pixels, cut to the page image; a
    // table gets its bounding rectangle.
    void SetBlockRegion(ILABlock* hostBlock, const CFoundBlock& block);

    // Replaces every layout block by the result's barcode blocks.
    void WriteBarcodeBlocksOnly(const CDocumentAnalysisResult& result, IBarcodeParameters* params);
    // Puts the table in the place of the layout block at index, with the point.
    void ReplaceBlockWithTable(int index, const CFoundTableBlock& table, int x, int y, IRecognizerParams* params);

private:
    IPageLayout* layout;
    const CImagesAndObjectsStore& store;
    int factor;

    OxObj::CPoint PointToPage(int x, int y) const;
    // Settles the picture blocks written from first on: each grows over the
    // light edges the black-and-white image lost (read on the page's grey or
    // colour image) and takes those strips out of the body text blocks, parts
    // of one picture become one block, and the text blocks inside a picture
    // (or left empty) go; position follows the removed blocks.
    void SettlePictures(CLABlockArray& written, int first, CTextTree* tree, int& position);
    // Each picture written from first on that is photographs set edge to edge
    // (CPictureEdges::PhotographsIn) becomes one picture for each photograph.
    void SplitTouchingPhotographs(CLABlockArray& written, int first, int& position, const CPictureEdges& edges);
    void GrowPicturesOnPageImage(CLABlockArray& written, int first, CTextTree* tree);
    // Writes a picture block for each picture tone of the store (erased as texture)
    // and each light picture of the page's grey image that the result lost and that
    // rates as a picture, in the reading order of the blocks written from first on.
    void WriteLostPictureTones(const CDocumentAnalysisResult& result, CTextTree* tree, int first, int& position,
                               CLABlockArray& written);
    // The light pictures of the page's grey image within the store's region
    // (drawings and flat panels its black-and-white image lost), in extraction
    // coordinates; the pale photographs among them go to photographs.
    std::vector<CRectangularArea> LightPictureZones(std::vector<CRectangularArea>* photographs) const;
    // Removes the written block at index from the layout and from written.
    void RemoveWritten(CLABlockArray& written, int index, int& position);
    // Moves block to the place of other in the layout's reading when other is
    // read before it.
    void TakePlaceOf(ILABlock* block, ILABlock* other);
};

// Writes the pair's result into the layout (replacing what lies in the
// request's area, or everything when the area is empty) with the request's
// processing parameters; the written blocks are appended to written.
void WriteBlocks(const CRequestAndResult& pair, CTextTree* tree, CLABlockArray& written, IPageLayout* layout);
