#pragma once

// The helpers of the split steps: objects and their text quality, separator
// intervals, where a split point cuts a block with cut-outs, cutting a block into
// slabs, handing a parent's objects to new blocks, the quality of a set of split
// points and the size statistics of objects.

#include "OxObj/Array.h"
#include "OxObj/Object.h"
#include "Stages/BlockSplitting/RXYCBlock.h"
#include "Core/Objects/ImageObject.h"
#include "Core/Types/SplitPoint.h"

struct CRXYCSplitResult;

// Kind bits of separator intervals.
constexpr std::uint32_t BlackSeparatorBit = 1;
constexpr std::uint32_t DottedSeparatorBit = 2;
constexpr std::uint32_t InvertedZoneEdgeBit = 4;
constexpr std::uint32_t GradientSeparatorBit = 8;
constexpr std::uint32_t WhiteSeparatorBit = 16;

// Text quality of at least a quarter.
bool IsTextLikeObject(const CImageObject& object);
// Appends the text-like objects of the array to out.
void SelectObjectsByQuality(const OxObj::CArray<CImageObject*>& objects, OxObj::CArray<CImageObject*>& out);
// The object meets the rectangle and the region.
bool ObjectBelongsToBlock(const CImageObject& object, const CRectangularArea& rect, const Rgn::CRegion& region);
// Some horizontal object of the block, shrunk by the margins, overlaps the rectangle.
bool RectMeetsObject(const CRectangularArea& rect, const CRXYCBlock& block, int marginX, int marginY);
// The same for the text-like horizontal objects only.
bool RectOverlapsTextObject(const CRectangularArea& rect, const CRXYCBlock& block, int marginX, int marginY);
// The summed intersection areas of the rectangle with the horizontal objects of the
// block that lie inside the block rectangle.
int SumObjectOverlap(const CRectangularArea& rect, const CRXYCBlock& block);
// The smallest positive distance across the cut from the rectangle to a text-like
// horizontal object above or below it (left or right of it for a vertical cut);
// -1 when there is none.
int NearestTextObjectDistance(const CRectangularArea& rect, const CRXYCBlock& block, bool horizontal);
// The extents across the line direction are less than twice each other.
bool AreSizesComparable(const CRectangularArea& a, const CRectangularArea& b, bool horizontal);
// The object's rectangle with its top and bottom replaced by the text body it reports
// (horizontal objects only).
CRectangularArea TextBodyRect(const CImageObject& object);

// The interval of a separator object with the kind bit of its kind; an internal
// error ("RXYCTools" 632) and an all-zero interval for another kind.
CSplitInterval MakeSeparatorInterval(const CImageObject& separator);

// Where the split point cuts a block with the cut-outs: its own position unless a
// cut-out covers part of its band, then the nearest free place of the band.
int GetCutPosition(const OxObj::CArray<CRectangularArea>& cutouts, const CSplitPoint& point,
                   const CRectangularArea& blockRect);
// Cuts the block into slabs at the split points of one direction; one new block per
// non-empty slab is appended to out.
void CutBlockAtSplitPoints(CRXYCBlock& block, bool horizontal, const OxObj::CArray<CRectangularArea>& cutouts,
                           OxObj::CArray<OxObj::CPtr<CSplitPoint>>& points, OxObj::CArray<CRXYCBlock*>& out);
// Moves the points (from the last to the first) that meet a horizontal object of the
// block to the end of removed.
void RemoveSplitPointsCrossingObjects(const CRXYCBlock& block, OxObj::CArray<OxObj::CPtr<CSplitPoint>>& points,
                                      OxObj::CArray<OxObj::CPtr<CSplitPoint>>& removed);
// Thick cuts that cross no object rate high.
CQuality SplitSetQuality(const CRXYCBlock& block, const OxObj::CArray<OxObj::CPtr<CSplitPoint>>& points);
void SwapCountedPointers(OxObj::CPtr<CSplitPoint>& a, OxObj::CPtr<CSplitPoint>& b);

// Gives every new block of the result the parent's objects that meet it.
void DistributeObjects(const CRXYCBlock& parent, CRXYCSplitResult& result);
// The same, and the objects that no new block holds whole go to the remainder.
void DistributeObjectsWithRemainder(const CRXYCBlock& parent, CRXYCSplitResult& result, CRXYCBlock& remainder);
// Appends to the result, after the blocks cut out of the parent, the remainder: a
// block over the parent's rectangle between the parent's four split points with the
// cuts as cut-outs. All of them get their objects first.
void AddRemainder(CRXYCBlock& parent, const OxObj::CArray<CRectangularArea>& cuts, CRXYCSplitResult& result);

// The weighted median extent across the lines (text-body height for horizontal,
// width for vertical), weighted by the extent along; -1 for no objects.
int GetMedianObjectHeight(const OxObj::CArray<CImageObject*>& objects, bool horizontal);
