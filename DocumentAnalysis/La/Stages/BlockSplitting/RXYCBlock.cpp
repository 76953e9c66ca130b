/*
 * Keeps the geometry, cut-outs and size statistics of one block in the cut tree. Changing the
 * rectangle or the cut-outs only makes the cached region stale, and the next request for the
 * region rebuilds it. The free-extent methods project the cut-outs on one axis, merge the
 * projections and subtract their sum from the block's extent. The statistics start from sorted
 * text-like objects and the page's separators, and a value of -1 stands for unknown. Split points
 * and image objects are borrowed pointers, so their owners must outlive the block.
 */
#include "Stages/BlockSplitting/RXYCBlock.h"

#include <algorithm>

#include "OxObj/Exception.h"
#include "OxObj/QuickSort.h"
#include "Stages/BlockSplitting/RXYCTools.h"
#include "Core/Session/UniqueIdGenerator.h"

namespace {

const char* const sourceName = "RXYCBlock";

// Each thread draws from its own generator, so ids can be compared only between blocks created on
// the same thread.
thread_local CUniqueIdGenerator blockIds;

// The comparisons are strict, so rectangles that merely share an edge do not overlap: a right side
// of 10 against a left side of 10 gives false.
bool Overlaps(const CRectangularArea& a, const CRectangularArea& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The sum is a true covered length only when the intervals are disjoint, which AddMergedInterval
// ensures while the list is built.
int SumOfIntervals(const OxObj::CArray<CShortInterval>& intervals) {
    int sum = 0;
    for (const CShortInterval& interval : intervals) {
        sum += interval.end - interval.start;
    }
    return sum;
}

// The text-like objects of one direction sorted by their start across the lines.
void SortByStartAcross(OxObj::CArray<CImageObject*>& objects, bool horizontal) {
    OxObj::QuickSort(objects.Ptr(), objects.Size(), [horizontal](const CImageObject* a, const CImageObject* b) {
        return horizontal ? a->top < b->top : a->left < b->left;
    });
}

// Separators sorted by their start across the lines, so that a scan over pairs of
// objects in that order passes them for good.
void SortSeparators(OxObj::CArray<CImageObject*>& separators, bool horizontal) {
    SortByStartAcross(separators, horizontal);
}

// Average of two estimates, the known one, or -1.
int CombineEstimates(int a, int b) {
    if (a >= 0 && b >= 0) {
        return (a + b) / 2;
    }
    return a >= 0 ? a : b;
}

} // namespace

CRXYCBlock::CRXYCBlock(CRXYCPage* page, const CRectangularArea& rect) : id(blockIds.GetNextId()), page(page) {
    SetRect(rect);
}

void CRXYCBlock::SetCutouts(const OxObj::CArray<CRectangularArea>& rects) {
    cutouts = rects;
    // Runs backwards because DeleteAt shifts the later entries, which have been checked by then.
    // The test uses the present rectangle, so set the rectangle first: a cut-out dropped here does
    // not come back if the block grows later.
    for (int i = cutouts.Size() - 1; i >= 0; i--) {
        if (!Overlaps(Rect(), cutouts[i])) {
            cutouts.DeleteAt(i);
        }
    }
    // Resetting the cached rectangle is what forces the rebuild. Cut-outs can change while the
    // rectangle stays equal, and GetRegion compares nothing but rectangles.
    region = Rgn::CRegion();
    cachedRect = CRectangularArea();
}

// Returns a reference to the member, so a later change of the rectangle or cut-outs followed by
// another call alters what the caller holds.
const Rgn::CRegion& CRXYCBlock::GetRegion() {
    if (cachedRect != Rect()) {
        UpdateRegion();
    }
    return region;
}

void CRXYCBlock::UpdateRegion() {
    region = Rgn::CRegion(ToRect());
    for (const CRectangularArea& cut : cutouts) {
        // The rectangle may have shrunk since the cut-outs were set, so each one is clipped again
        // and those now outside are skipped.
        const CRectangularArea inside = CRectangularArea::IntersectionOf(cut, Rect());
        if (!inside.IsEmpty()) {
            region.Combine(Rgn::CRegion(inside.ToRect()), Rgn::SubtractRuns);
        }
    }
    // Marks the region as current for this rectangle; without it every GetRegion call would
    // rebuild.
    cachedRect = Rect();
}

bool CRXYCBlock::IntersectsRegion(const Rgn::CRegion& other) {
    // Without cut-outs the region equals the rectangle, so the rectangle test answers without
    // building a region.
    if (cutouts.IsEmpty()) {
        return !IsEmpty() && other.IntersectsRect(ToRect());
    }
    return GetRegion().Intersects(other);
}

bool CRXYCBlock::LiesInsideRegion(const Rgn::CRegion& other) {
    // An empty rectangle has no row that the region could miss.
    if (IsEmpty() || other.ContainsRect(ToRect())) {
        return true;
    }
    // The rectangle may stick out of the other region only where the block has holes, so the exact
    // region decides. Without cut-outs the failed rectangle test is already final.
    return !cutouts.IsEmpty() && other.Contains(GetRegion());
}

bool CRXYCBlock::IsHorizontal() const {
    if (!directionKnown) {
        OX_INTERNAL_ERROR_AT(sourceName, 199);
    }
    return HasFlag(HorizontalFlag);
}

bool CRXYCBlock::IsVertical() const {
    if (!directionKnown) {
        OX_INTERNAL_ERROR_AT(sourceName, 215);
    }
    return HasFlag(VerticalFlag);
}

bool CRXYCBlock::IsInsideBoundingSplitPoint() const {
    for (const CSplitPoint* point : {LeftSplitPoint, TopSplitPoint, RightSplitPoint, BottomSplitPoint}) {
        if (point == nullptr) {
            continue;
        }
        const CRectangularArea& band = point->Corridor;
        if (band.left <= left && right <= band.right && band.top <= top && bottom <= band.bottom) {
            return true;
        }
    }
    return false;
}

// Takes the minimum quality over the sides of all children. Sides cut with qualities 60 and 40
// give 40, so a block counts as only as strongly split as its weakest cut.
CQuality CRXYCBlock::GetSplitStrength() const {
    if (IsLeaf()) {
        return CQuality::Minimum;
    }
    // Starts at the maximum so that any cut can lower it; children without a split point of their
    // own leave it there.
    int strength = CQuality::Maximum;
    for (const CRXYCBlock* child = First(); child != nullptr; child = child->Next()) {
        const CSplitPoint* own[] = {child->LeftSplitPoint, child->TopSplitPoint, child->RightSplitPoint,
                                    child->BottomSplitPoint};
        const CSplitPoint* parents[] = {LeftSplitPoint, TopSplitPoint, RightSplitPoint, BottomSplitPoint};
        for (int side = 0; side < 4; side++) {
            // A child at the parent's border carries the parent's split point on that side. Such a
            // cut was made higher up and says nothing about this split.
            if (own[side] != nullptr && own[side] != parents[side]) {
                strength = std::min(strength, static_cast<int>(own[side]->Quality));
            }
        }
    }
    return strength;
}

// Merging keeps shared stretches from counting twice: cut-outs at 20..40 and 30..50 on x give
// 20..50, an extent of 30 and not 40.
int CRXYCBlock::CutoutExtent(const CRectangularArea& clip, bool alongX) const {
    OxObj::CArray<CShortInterval> intervals;
    for (const CRectangularArea& cut : cutouts) {
        CRectangularArea inside = CRectangularArea::IntersectionOf(cut, Rect());
        inside = CRectangularArea::IntersectionOf(inside, clip);
        if (inside.IsEmpty()) {
            continue;
        }
        if (alongX) {
            AddMergedInterval(intervals, inside.left, inside.right);
        } else {
            AddMergedInterval(intervals, inside.top, inside.bottom);
        }
    }
    return SumOfIntervals(intervals);
}

int CRXYCBlock::GetFreeWidthAtRow(int y) const {
    if (y < top || y >= bottom) {
        return 0;
    }
    // A clip one pixel high selects just the cut-outs that cross this row. The merged intervals
    // lie inside the block, so a negative result means broken data and is reported.
    const int free = Width() - CutoutExtent(CRectangularArea(left, y, right, y + 1), true);
    if (free < 0) {
        OX_INTERNAL_ERROR_AT(sourceName, 153);
        return 0;
    }
    return free;
}

int CRXYCBlock::GetFreeHeightAtColumn(int x) const {
    if (x < left || x >= right) {
        return 0;
    }
    const int free = Height() - CutoutExtent(CRectangularArea(x, top, x + 1, bottom), false);
    if (free < 0) {
        OX_INTERNAL_ERROR_AT(sourceName, 199);
        return 0;
    }
    return free;
}

// A cut-out reaching any row of the rectangle takes its whole clipped width away. For a block
// 0..100, a rectangle 10..60 and a cut-out 50..80, the overlap is 50, the cut-out takes 10 and 40
// remain.
int CRXYCBlock::GetFreeWidthInRect(const CRectangularArea& rect) const {
    if (!(rect.top < bottom && top < rect.bottom)) {
        return 0;
    }
    // The clamp gives 0 when the rectangle lies beside the block; the clipped cut-outs are then
    // empty as well.
    const int overlap = std::max(0, std::min<int>(right, rect.right) - std::max<int>(left, rect.left));
    const int free = overlap - CutoutExtent(rect, true);
    if (free < 0) {
        OX_INTERNAL_ERROR_AT(sourceName, 175);
        return 0;
    }
    return free;
}

// Works as GetFreeWidthInRect with the axes exchanged: the rectangle must share columns with the
// block, and the cut-outs are projected on y.
int CRXYCBlock::GetFreeHeightInRect(const CRectangularArea& rect) const {
    if (!(rect.left < right && left < rect.right)) {
        return 0;
    }
    const int overlap = std::max(0, std::min<int>(bottom, rect.bottom) - std::max<int>(top, rect.top));
    const int free = overlap - CutoutExtent(rect, false);
    if (free < 0) {
        OX_INTERNAL_ERROR_AT(sourceName, 221);
        return 0;
    }
    return free;
}

int CRXYCBlock::GetObjectsFreeWidthAtRow(int y) const {
    if (objectsRect.IsEmpty()) {
        return 0;
    }
    // Subtracts the margins between block and objects from the free width. With block 0..100,
    // objects 10..90 and a cut-out of 10 in the row, this is 90 + 0 + 90 - 100 - 10 = 70. For a
    // row outside the block the free width is 0 and the sum can fall below zero, hence the clamp.
    return std::max(0, GetFreeWidthAtRow(y) + left + objectsRect.right - right - objectsRect.left);
}

int CRXYCBlock::GetObjectsFreeHeightAtColumn(int x) const {
    if (objectsRect.IsEmpty()) {
        return 0;
    }
    return std::max(0, GetFreeHeightAtColumn(x) + top + objectsRect.bottom - bottom - objectsRect.top);
}

int CRXYCBlock::GetObjectsFreeWidthInRect(const CRectangularArea& rect) const {
    if (objectsRect.IsEmpty() || !objectsRect.Intersects(rect)) {
        return 0;
    }
    // Cutting the rectangle down to the objects rectangle first leaves out the margins and the
    // cut-outs in them, so nothing has to be subtracted afterwards as in the row form.
    return std::max(0, GetFreeWidthInRect(CRectangularArea::IntersectionOf(rect, objectsRect)));
}

int CRXYCBlock::GetObjectsFreeHeightInRect(const CRectangularArea& rect) const {
    if (objectsRect.IsEmpty() || !objectsRect.Intersects(rect)) {
        return 0;
    }
    return std::max(0, GetFreeHeightInRect(CRectangularArea::IntersectionOf(rect, objectsRect)));
}

void CRXYCBlock::StatisticsOfDirection(const OxObj::CArray<CImageObject*>& textObjects,
                                       OxObj::CArray<CImageObject*>& separators, bool strict, bool horizontal) {
    // The median height comes first because both gap estimates use it as their reference.
    medianObjectHeight = GetMedianObjectHeight(textObjects, horizontal);
    gapAcrossLines = EstimateSizeStatistic(textObjects, medianObjectHeight, strict, horizontal);
    // The order of the separators depends on the direction, so they are sorted here for each call;
    // the caller's array is reordered.
    SortSeparators(separators, horizontal);
    gapAlongLines = EstimateSizeStatistic(textObjects, separators, medianObjectHeight, strict, horizontal);
}

void CRXYCBlock::CalculateSizeStatistics(CExtractedImageObjects& objects, bool strict) {
    OxObj::CArray<CImageObject*> horizontalText;
    OxObj::CArray<CImageObject*> verticalText;
    SelectObjectsByQuality(horizontalObjects, horizontalText);
    SelectObjectsByQuality(verticalObjects, verticalText);
    SortByStartAcross(horizontalText, true);
    SortByStartAcross(verticalText, false);
    OxObj::CArray<CImageObject*> separators;
    CollectListNodes(objects.BlackSeparators(), separators);
    CollectListNodes(objects.DottedSeparators(), separators);
    CollectListNodes(objects.WhiteSeparators(), separators);

    objectsRect = CRectangularArea();
    for (const CImageObject* object : horizontalText) {
        objectsRect.Union(objectsRect, object->Rect());
    }
    objectsRect = CRectangularArea::IntersectionOf(objectsRect, Rect());
    // Clears the old values first, because the return for a block without a usable height below
    // leaves them unknown.
    SetSizeStatistics(-1, -1, -1);

    const bool singleHorizontal = HasFlag(HorizontalFlag) && !HasFlag(VerticalFlag);
    const bool singleVertical = HasFlag(VerticalFlag) && !HasFlag(HorizontalFlag);
    // A known direction with exactly one flag set limits the statistics to that direction. With
    // both flags or neither, the objects themselves decide below.
    if (directionKnown && (singleHorizontal || singleVertical)) {
        if (singleVertical && !IsVertical()) {
            OX_INTERNAL_ERROR_AT(sourceName, 406);
        }
        StatisticsOfDirection(singleHorizontal ? horizontalText : verticalText, separators, strict, singleHorizontal);
        return;
    }
    const int horizontalHeight = GetMedianObjectHeight(horizontalText, true);
    const int verticalHeight = GetMedianObjectHeight(verticalText, false);
    if (horizontalHeight < 0 && verticalHeight < 0) {
        return;
    }
    // Only one direction has a usable height, so it alone supplies all three statistics.
    if (horizontalHeight < 0 || verticalHeight < 0) {
        const bool horizontal = horizontalHeight >= 0;
        StatisticsOfDirection(horizontal ? horizontalText : verticalText, separators, strict, horizontal);
        return;
    }
    // Both directions are measured against one shared reference: heights of 20 and 30 give 25.
    const int height = (horizontalHeight + verticalHeight) / 2;
    const int acrossH = EstimateSizeStatistic(horizontalText, height, strict, true);
    const int acrossV = EstimateSizeStatistic(verticalText, height, strict, false);
    SortSeparators(separators, true);
    const int alongH = EstimateSizeStatistic(horizontalText, separators, height, strict, true);
    // Sorted again because the key changes from top to left between the two directions; the second
    // estimate would otherwise scan separators in the wrong order.
    SortSeparators(separators, false);
    const int alongV = EstimateSizeStatistic(verticalText, separators, height, strict, false);
    // An estimate that failed in one direction does not spoil the other: gaps of 8 and 12 combine
    // to 10, but 8 and -1 to 8.
    SetSizeStatistics(height, CombineEstimates(acrossH, acrossV), CombineEstimates(alongH, alongV));
}

// Grows the new interval over its neighbours, deletes them and appends the result. Adding [10, 20)
// to [0, 10) and [20, 30) first stretches the end to 30, then the start to 0, and leaves just [0,
// 30). One pass is enough because the stored intervals neither touch nor overlap each other. The
// list is not kept sorted.
void AddMergedInterval(OxObj::CArray<CShortInterval>& intervals, int start, int end) {
    for (int i = intervals.Size() - 1; i >= 0; i--) {
        const CShortInterval interval = intervals[i];
        if (interval.end == start || (interval.start <= start && start < interval.end)) {
            start = interval.start;
        }
        if (interval.start == end || (interval.start <= end && end < interval.end)) {
            end = interval.end;
        }
        // Tested after the growth, so an interval that was just joined is removed too and cannot
        // be counted twice.
        if (start <= interval.start && interval.end <= end) {
            intervals.DeleteAt(i);
        }
    }
    // The ends are narrowed to 16 bits, so coordinates must fit that range.
    intervals.Add(CShortInterval{static_cast<std::int16_t>(start), static_cast<std::int16_t>(end)});
}

// The array is not emptied, which lets a caller gather several lists in one; the nodes still
// belong to their list.
void CollectListNodes(const CImageObjectList& list, OxObj::CArray<CImageObject*>& nodes) {
    for (CImageObject* node = list.First(); node != nullptr; node = node->Next()) {
        nodes.Add(node);
    }
}
