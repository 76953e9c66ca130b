// Queries and helpers over the host's layout blocks and regions that the
// operations share: the reading order of the two halves of a split page, the
// coverage of a region by content blocks, the union of block regions, and the
// blocks and picture objects of a host block array.
#pragma once

#include "Host/Blocks.h"
#include "Host/ImageDocument.h"
#include "Host/Params.h"
#include "Frame/Analysis/LayoutWriter.h"
#include "OxObj/Array.h"
#include "Core/Regions/RegionN.h"

// How a page divides (the page splitter's kinds).
enum TSplitKind {
    SK_Horizontal = 0, // one part above the other, at a y position
    SK_Vertical = 1,   // one part beside the other, at an x position
    SK_None = 2
};

// Appends the parts of the page rectangle divided at position: the upper or
// left part first unless the orientation code (2 or 3) or the languages
// reverse the order (right-to-left, or CJK with vertical text); kind 2 gives
// the whole rectangle. Another kind is internal error
// "DocumentAnalyzerManager" 1608 and appends nothing.
void OrderSplitPages(int orientation, const OxObj::CRect& page, int position, IRecognizerParams* textParams, int kind,
                     bool verticalText, OxObj::CArray<OxObj::CRect>& output);
// True at the first barcode, check-mark, table or text block (text type
// other than 7) of the array that covers nine tenths of the region.
bool IsRegionCoveredByBlock(const Rgn::CRegion& region, const CLABlockArray& blocks);
// A new host region: the union of the blocks' regions.
OxObj::CPtr<Image::IRegion> BuildUnionRegion(ILABlockList* blocks);
// Appends the blocks for analysis, respectively the picture blocks, in order.
void CollectAnalysisBlocks(CLABlockArray& output, const CLABlockArray& blocks);
void CollectPictureBlocks(CLABlockArray& output, const CLABlockArray& blocks);
// The picture objects of the picture blocks that lie on the document's page,
// each given its block's region (under the caller's memory manager).
void CollectPictureObjects(Image::IImageDocument* document, const CLABlockArray& pictures,
                           OxObj::CArray<OxObj::CPtr<IPictureObject>>& output);
// The host block array, or the layout's block list, as an array of counted
// blocks in order (null: empty).
CLABlockArray CopyBlockArray(ILABlockArray* blocks);
CLABlockArray CopyBlockList(ILABlockList* blocks);
