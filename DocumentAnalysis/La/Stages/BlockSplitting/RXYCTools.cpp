/*
 * Cuts blocks into slabs, hands a parent's objects to the new blocks, and measures cuts and gaps
 * for the split steps. Cutting creates blocks without objects; a distributing function then fills
 * them, and since it appends, it must run once per set of new blocks. Blocks share the parent's
 * objects and split points through pointers. The size statistics turn objects into spans across
 * and along the lines, sort them, collect gaps in a histogram and accept a peak only when enough
 * gaps lie near it.
 */
#include "Stages/BlockSplitting/RXYCTools.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Export/RoundingDivisions.h"
#include "Page/Interpretation/WordQualities.h"
#include "OxObj/Exception.h"
#include "OxObj/QuickSort.h"
#include "Stages/BlockSplitting/RXYCSplitter.h"
#include "UnSup/Histogram.h"

namespace {

const char* const sourceName = "RXYCTools";

// The comparisons are strict, so rectangles that only share an edge, such as 0 to 10 and 10 to 20,
// do not overlap.
bool Overlaps(const CRectangularArea& a, const CRectangularArea& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// An object's extents across and along the lines.
struct CSpan {
    int acrossStart;
    int acrossEnd;
    int alongStart;
    int alongEnd;
};

// For horizontal lines "across" is the vertical extent, taken from the text body; for vertical
// lines it is left to right, taken from the plain rectangle.
CSpan SpanOf(const CImageObject& object, bool horizontal) {
    if (horizontal) {
        const CRectangularArea body = TextBodyRect(object);
        return CSpan{body.top, body.bottom, body.left, body.right};
    }
    return CSpan{object.left, object.right, object.top, object.bottom};
}

std::vector<CSpan> SpansOf(const OxObj::CArray<CImageObject*>& objects, bool horizontal) {
    std::vector<CSpan> spans;
    spans.reserve(objects.Size());
    for (const CImageObject* object : objects) {
        spans.push_back(SpanOf(*object, horizontal));
    }
    // The scans over pairs stop early, which needs the order across the lines.
    std::stable_sort(spans.begin(), spans.end(),
                     [](const CSpan& a, const CSpan& b) { return a.acrossStart < b.acrossStart; });
    return spans;
}

// Strictly less than a factor of two: 10 and 19 are comparable, 10 and 20 are not. A span of zero
// extent is comparable with nothing.
bool SpansComparable(const CSpan& a, const CSpan& b) {
    const int ea = a.acrossEnd - a.acrossStart;
    const int eb = b.acrossEnd - b.acrossStart;
    return ea < 2 * eb && eb < 2 * ea;
}

// The gap value at which the histogram's running sum passes a quarter of the count,
// when enough gaps lie around it (at least the fraction num/den of them).
int ReliablePeak(const std::vector<int>& histogram, int count, int hi, int num, int den) {
    if (count <= 3) {
        return -1;
    }
    int q = -1;
    int running = 0;
    for (int g = 0; g < static_cast<int>(histogram.size()); g++) {
        running += histogram[g];
        if (running > count / 4) {
            q = g;
            break;
        }
    }
    if (q < 0) {
        return -1;
    }
    const int d = DivideRounded(q, 4);
    int m = 0;
    // The window excludes its upper end and is clipped to the histogram, which has hi entries. If
    // a quarter of q rounds to zero, the window is empty and the result is -1.
    for (int g = std::max(0, q - d); g < std::min(hi, q + d); g++) {
        m += histogram[g];
    }
    return static_cast<std::int64_t>(m) * den >= static_cast<std::int64_t>(count) * num ? q : -1;
}

} // namespace

bool IsTextLikeObject(const CImageObject& object) { return GetTextQuality(object) >= 256; }

void SelectObjectsByQuality(const OxObj::CArray<CImageObject*>& objects, OxObj::CArray<CImageObject*>& out) {
    out.Grow(out.Size() + objects.Size());
    for (CImageObject* object : objects) {
        if (IsTextLikeObject(*object)) {
            out.Add(object);
        }
    }
}

// An object may satisfy this for several blocks, so belonging is not exclusive.
bool ObjectBelongsToBlock(const CImageObject& object, const CRectangularArea& rect, const Rgn::CRegion& region) {
    return object.Intersects(rect) && object.Intersects(region);
}

namespace {

// The margins shrink the object, not the rectangle, so shallow contact is tolerated: with a
// marginX of 5 an object from 100 to 140 is tested as 105 to 135.
bool RectMeetsObjects(const CRectangularArea& rect, const CRXYCBlock& block, int marginX, int marginY, bool textOnly) {
    for (const CImageObject* object : block.HorizontalObjects()) {
        if (textOnly && !IsTextLikeObject(*object)) {
            continue;
        }
        const CRectangularArea shrunk(object->left + marginX, object->top + marginY, object->right - marginX,
                                      object->bottom - marginY);
        if (Overlaps(shrunk, rect)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool RectMeetsObject(const CRectangularArea& rect, const CRXYCBlock& block, int marginX, int marginY) {
    return RectMeetsObjects(rect, block, marginX, marginY, false);
}

bool RectOverlapsTextObject(const CRectangularArea& rect, const CRXYCBlock& block, int marginX, int marginY) {
    return RectMeetsObjects(rect, block, marginX, marginY, true);
}

// Objects that stick out of the block are left out, and the area where two objects overlap counts
// twice.
int SumObjectOverlap(const CRectangularArea& rect, const CRXYCBlock& block) {
    int sum = 0;
    for (const CImageObject* object : block.HorizontalObjects()) {
        if (block.Rect().ContainsWithTolerance(object->Rect(), 0, 0)) {
            sum += rect.GetIntersectionArea(object->Rect(), 0, 0);
        }
    }
    return sum;
}

// Touching or overlapping objects have a distance of zero or less and are ignored. Overlap along
// the cut is not required, so an object off to one side counts too. Distances of 10 above and 15
// below give 10.
int NearestTextObjectDistance(const CRectangularArea& rect, const CRXYCBlock& block, bool horizontal) {
    int below = -1;
    int above = -1;
    for (const CImageObject* object : block.HorizontalObjects()) {
        if (!IsTextLikeObject(*object)) {
            continue;
        }
        const int before = horizontal ? rect.top - object->bottom : rect.left - object->right;
        const int after = horizontal ? object->top - rect.bottom : object->left - rect.right;
        if (before > 0 && (above < 0 || before < above)) {
            above = before;
        }
        if (after > 0 && (below < 0 || after < below)) {
            below = after;
        }
    }
    if (above < 0) {
        return below;
    }
    return below < 0 ? above : std::min(above, below);
}

bool AreSizesComparable(const CRectangularArea& a, const CRectangularArea& b, bool horizontal) {
    const int ea = horizontal ? a.Height() : a.Width();
    const int eb = horizontal ? b.Height() : b.Width();
    return ea < 2 * eb && eb < 2 * ea;
}

// Each bound is replaced on its own, and -1 means that the word reports none: a rectangle from 100
// to 140 with a top bound of 108 and no bottom bound becomes 108 to 140. Bounds that would leave
// no height are dropped.
CRectangularArea TextBodyRect(const CImageObject& object) {
    CRectangularArea rect = object.Rect();
    const CWordImageObject* word = AsWordImageObject(object);
    if (word == nullptr || object.IsVertical()) {
        return rect;
    }
    const int bodyTop = word->GetTopBound();
    const int bodyBottom = word->GetBottomBound();
    const int newTop = bodyTop != -1 ? bodyTop : rect.top;
    const int newBottom = bodyBottom != -1 ? bodyBottom : rect.bottom;
    if (newTop < newBottom) {
        rect.top = static_cast<std::int16_t>(newTop);
        rect.bottom = static_cast<std::int16_t>(newBottom);
    }
    return rect;
}

CSplitInterval MakeSeparatorInterval(const CImageObject& separator) {
    switch (separator.Kind()) {
    case IOK_BlackSeparator:
        return CSplitInterval{separator.Rect(), BlackSeparatorBit};
    case IOK_DottedSeparator:
        return CSplitInterval{separator.Rect(), DottedSeparatorBit};
    case IOK_GradientSeparator:
        return CSplitInterval{separator.Rect(), GradientSeparatorBit};
    case IOK_WhiteSeparator:
        return CSplitInterval{separator.Rect(), WhiteSeparatorBit};
    default:
        OX_INTERNAL_ERROR_AT(sourceName, 632);
        return CSplitInterval{CRectangularArea(), 0};
    }
}

// The band, widened by one on both sides, shrinks as cut-outs bite into it, and the position is
// then clamped to what is left. Band 100 to 120 gives 99 to 121: a cut-out from 90 to 110 raises
// the start to 110, so position 105 moves to 110; one from 115 to 140 lowers the end to 115, so
// position 118 moves to 115.
int GetCutPosition(const OxObj::CArray<CRectangularArea>& cutouts, const CSplitPoint& point,
                   const CRectangularArea& blockRect) {
    const bool horizontal = point.IsHorizontal;
    int s = horizontal ? point.BoundingRect.top - 1 : point.BoundingRect.left - 1;
    int e = horizontal ? point.BoundingRect.bottom + 1 : point.BoundingRect.right + 1;
    for (const CRectangularArea& cut : cutouts) {
        if (!Overlaps(cut, blockRect)) {
            continue;
        }
        const int cs = horizontal ? cut.top : cut.left;
        const int ce = horizontal ? cut.bottom : cut.right;
        if (ce >= s && e >= cs) {
            if (cs < s) {
                // This cut-out covers the whole remaining band, so there is no free place to move
                // to and the point keeps its own position.
                if (e < ce) {
                    return point.Position;
                }
                s = std::max(s, ce);
            } else if (cs < e) {
                e = cs;
            }
        }
    }
    if (point.Position > e) {
        return e;
    }
    if (point.Position < s) {
        return s;
    }
    return point.Position;
}

void CutBlockAtSplitPoints(CRXYCBlock& block, bool horizontal, const OxObj::CArray<CRectangularArea>& cutouts,
                           OxObj::CArray<OxObj::CPtr<CSplitPoint>>& points, OxObj::CArray<CRXYCBlock*>& out) {
    // Slab k takes points k - 1 and k as its neighbours, which holds only in sorted order. The
    // caller's array is reordered.
    SortSplitPointsByPosition(points);
    const int count = points.Size();
    std::vector<int> cuts;
    cuts.push_back(horizontal ? block.top : block.left);
    for (const OxObj::CPtr<CSplitPoint>& point : points) {
        cuts.push_back(GetCutPosition(cutouts, *point, block.Rect()));
    }
    cuts.push_back(horizontal ? block.bottom : block.right);
    // There is one slab more than there are points: a block from 0 to 900 cut at 300 and 600 gives
    // 0 to 300, 300 to 600 and 600 to 900.
    for (int k = 0; k <= count; k++) {
        const CRectangularArea slab = horizontal ? CRectangularArea(block.left, cuts[k], block.right, cuts[k + 1])
                                                 : CRectangularArea(cuts[k], block.top, cuts[k + 1], block.bottom);
        // Cut-outs can push two cuts to the same place, which leaves nothing between them.
        if (slab.IsEmpty()) {
            continue;
        }
        CRXYCBlock* part = new CRXYCBlock(block.Page(), slab);
        part->LeftSplitPoint = block.LeftSplitPoint;
        part->TopSplitPoint = block.TopSplitPoint;
        part->RightSplitPoint = block.RightSplitPoint;
        part->BottomSplitPoint = block.BottomSplitPoint;
        CSplitPoint* before = k > 0 ? points[k - 1].Get() : nullptr;
        CSplitPoint* after = k < count ? points[k].Get() : nullptr;
        // Only the sides made by a cut get new points; the first and last slab keep the parent's
        // point on their outer side.
        if (horizontal) {
            part->TopSplitPoint = before != nullptr ? before : block.TopSplitPoint;
            part->BottomSplitPoint = after != nullptr ? after : block.BottomSplitPoint;
        } else {
            part->LeftSplitPoint = before != nullptr ? before : block.LeftSplitPoint;
            part->RightSplitPoint = after != nullptr ? after : block.RightSplitPoint;
        }
        out.Add(part);
    }
}

void RemoveSplitPointsCrossingObjects(const CRXYCBlock& block, OxObj::CArray<OxObj::CPtr<CSplitPoint>>& points,
                                      OxObj::CArray<OxObj::CPtr<CSplitPoint>>& removed) {
    for (int i = points.Size() - 1; i >= 0; i--) {
        if (RectMeetsObject(points[i]->BoundingRect, block, 0, 0)) {
            // The point is added before it is deleted, so the counted pointer in removed keeps it
            // alive.
            removed.Add(points[i]);
            points.DeleteAt(i);
        }
    }
}

// Multiplies a thickness rating by a rating for crossing few objects. In a block 800 wide and 1000
// high, one vertical band 50 wide is measured against 800 / 8 = 100 and gets the ratio 50/100. If
// it crosses an object area of 12500, the reference is 800000 / 16 = 50000 and the second ratio is
// 37500/50000.
CQuality SplitSetQuality(const CRXYCBlock& block, const OxObj::CArray<OxObj::CPtr<CSplitPoint>>& points) {
    if (points.IsEmpty()) {
        return CQuality::Minimum;
    }
    std::int64_t thickness = 0;
    std::int64_t crossed = 0;
    bool anyHorizontal = false;
    bool anyVertical = false;
    for (const OxObj::CPtr<CSplitPoint>& point : points) {
        thickness += point->IsHorizontal ? point->BoundingRect.Height() : point->BoundingRect.Width();
        crossed += SumObjectOverlap(point->BoundingRect, block);
        anyHorizontal = anyHorizontal || point->IsHorizontal;
        anyVertical = anyVertical || !point->IsHorizontal;
    }
    // Points of both directions are measured against the shorter side of the block.
    int reference = anyHorizontal ? block.Height() : block.Width();
    if (anyVertical) {
        reference = std::min(reference, block.Width());
    }
    reference /= 8;
    if (reference < 0) {
        OX_INTERNAL_ERROR_AT("Quality", 512);
        return CQuality::Minimum;
    }
    int thicknessQuality = CQuality::Maximum;
    if (thickness <= 0) {
        thicknessQuality = CQuality::Minimum;
    } else if (thickness < reference) {
        thicknessQuality = CQuality::FromRatio(static_cast<int>(thickness), reference);
    }
    const std::int64_t areaReference = static_cast<std::int64_t>(block.Height()) * block.Width() / 16;
    int cleanQuality = CQuality::Maximum;
    if (crossed > 0) {
        cleanQuality = CQuality::Minimum;
        if (crossed < areaReference) {
            cleanQuality =
                    CQuality::FromRatio(static_cast<int>(areaReference - crossed), static_cast<int>(areaReference));
        }
    }
    // The shift divides the product by 1024 to bring it back to the quality scale.
    return (thicknessQuality * cleanQuality) >> 10;
}

void SwapCountedPointers(OxObj::CPtr<CSplitPoint>& a, OxObj::CPtr<CSplitPoint>& b) {
    // The extra counted reference keeps the first point alive while a is overwritten.
    OxObj::CPtr<CSplitPoint> kept(a);
    a = b;
    b = kept;
}

// An object that straddles a cut is added to every new block it meets; only pointers are added,
// the object is not divided.
void DistributeObjects(const CRXYCBlock& parent, CRXYCSplitResult& result) {
    for (CRXYCBlock* block : result.NewBlocks) {
        const Rgn::CRegion& region = block->GetRegion();
        for (CImageObject* object : parent.HorizontalObjects()) {
            if (ObjectBelongsToBlock(*object, block->Rect(), region)) {
                block->HorizontalObjects().Add(object);
            }
        }
        for (CImageObject* object : parent.VerticalObjects()) {
            if (ObjectBelongsToBlock(*object, block->Rect(), region)) {
                block->VerticalObjects().Add(object);
            }
        }
    }
}

void DistributeObjectsWithRemainder(const CRXYCBlock& parent, CRXYCSplitResult& result, CRXYCBlock& remainder) {
    // The block that holds each object whole; kept beside the objects so that their
    // own mark words stay free for the stages that use them.
    std::unordered_map<const CImageObject*, CRXYCBlock*> owners;
    auto distribute = [&owners](const OxObj::CArray<CImageObject*>& objects, CRXYCBlock& block,
                                OxObj::CArray<CImageObject*>& target) {
        const Rgn::CRegion& region = block.GetRegion();
        for (CImageObject* object : objects) {
            if (!ObjectBelongsToBlock(*object, block.Rect(), region)) {
                continue;
            }
            target.Add(object);
            // An object is held whole only if the block's rectangle contains it and the block's
            // region covers its full area. An object of area 600 with 450 inside the region goes
            // to the block and also to the remainder.
            if (block.Rect().ContainsWithTolerance(object->Rect(), 0, 0) &&
                object->GetIntersectionArea(region) >= object->GetArea()) {
                owners[object] = &block;
            }
        }
    };
    for (CRXYCBlock* block : result.NewBlocks) {
        distribute(parent.HorizontalObjects(), *block, block->HorizontalObjects());
        distribute(parent.VerticalObjects(), *block, block->VerticalObjects());
    }
    // This must follow the loop over all new blocks, since any of them may hold the object whole.
    for (CImageObject* object : parent.HorizontalObjects()) {
        if (owners.find(object) == owners.end()) {
            remainder.HorizontalObjects().Add(object);
        }
    }
    for (CImageObject* object : parent.VerticalObjects()) {
        if (owners.find(object) == owners.end()) {
            remainder.VerticalObjects().Add(object);
        }
    }
}

void AddRemainder(CRXYCBlock& parent, const OxObj::CArray<CRectangularArea>& cuts, CRXYCSplitResult& result) {
    CRXYCBlock* remainder = new CRXYCBlock(parent.Page(), parent.Rect());
    remainder->LeftSplitPoint = parent.LeftSplitPoint;
    remainder->TopSplitPoint = parent.TopSplitPoint;
    remainder->RightSplitPoint = parent.RightSplitPoint;
    remainder->BottomSplitPoint = parent.BottomSplitPoint;
    remainder->SetCutouts(cuts);
    // The remainder joins NewBlocks only after the distribution, which walks that array; added
    // earlier, it would be filled as a new block as well and receive objects twice.
    DistributeObjectsWithRemainder(parent, result, *remainder);
    result.NewBlocks.Add(remainder);
}

int GetMedianObjectHeight(const OxObj::CArray<CImageObject*>& objects, bool horizontal) {
    if (objects.IsEmpty()) {
        return -1;
    }
    OxObj::CArray<CHistogramEntry> histogram;
    for (const CImageObject* object : objects) {
        const CSpan span = SpanOf(*object, horizontal);
        // Long objects dominate: a word 30 high and 200 wide weighs 200, a dot of 4 by 4 only 4.
        histogram.Add(CHistogramEntry{span.acrossEnd - span.acrossStart, span.alongEnd - span.alongStart});
    }
    return CHistogram::GetMedian(histogram);
}

// Estimates the gap between neighbouring lines from pairs that share a stretch along the lines but
// are apart across them. With a reference of 20, gaps up to 5 count as small and gaps from 6 to
// 159 enter the histogram. A reference of zero or less gives -1.
int CRXYCBlock::EstimateSizeStatistic(const OxObj::CArray<CImageObject*>& objects, int reference, bool strict,
                                      bool horizontal) {
    const int lo = DivideRounded(reference, 4);
    const int hi = reference * 8;
    if (hi <= 0) {
        return -1;
    }
    std::vector<int> histogram(hi, 0);
    int count = 0;
    int small = 0;
    const std::vector<CSpan> spans = SpansOf(objects, horizontal);
    for (std::size_t i = 0; i < spans.size(); i++) {
        const CSpan& a = spans[i];
        int best = hi;
        for (std::size_t j = i + 1; j < spans.size(); j++) {
            const CSpan& b = spans[j];
            // The spans are sorted by start, so every later one is at least as far away.
            if (b.acrossStart > a.acrossEnd + best) {
                break;
            }
            const bool overlapAcross = a.acrossStart < b.acrossEnd && b.acrossStart < a.acrossEnd;
            const bool overlapAlong = a.alongStart < b.alongEnd && b.alongStart < a.alongEnd;
            if (overlapAcross || !overlapAlong || !SpansComparable(a, b)) {
                continue;
            }
            const int g = std::max(a.acrossStart, b.acrossStart) - std::min(a.acrossEnd, b.acrossEnd);
            if (g < 0 || g > hi) {
                OX_INTERNAL_ERROR_AT(sourceName, 133);
                return -1;
            }
            if (g <= lo) {
                small++;
            } else if (g < hi) {
                histogram[g]++;
                count++;
                // A gap of 20 limits the further search to 30, which keeps lines beyond the
                // nearest one mostly out of the histogram.
                best = std::min(best, DivideRounded(3 * g, 2));
            }
        }
    }
    // The strict mode wants small gaps below 31 percent of the counted ones: with 100 counted, 30
    // pass and 31 fail.
    if (strict && !(count > 0 && small * 100 < count * 31)) {
        return -1;
    }
    return ReliablePeak(histogram, count, hi, 1, 4);
}

// Estimates the gap between neighbours within a line. Each object adds at most one gap, the
// smallest to a later span in the sorted order that no separator parts from it. The histogram ends
// at four times the reference, and half of the gaps must lie around the peak.
int CRXYCBlock::EstimateSizeStatistic(const OxObj::CArray<CImageObject*>& objects,
                                      const OxObj::CArray<CImageObject*>& separators, int reference, bool strict,
                                      bool horizontal) {
    const int lo = DivideRounded(reference, 4);
    const int hi = reference * 4;
    if (hi <= 0) {
        return -1;
    }
    // Only the separators that run across the lines can part two neighbours.
    OxObj::CArray<const CImageObject*> across;
    for (const CImageObject* separator : separators) {
        if (separator->IsVertical() == horizontal) {
            across.Add(separator);
        }
    }
    std::vector<int> histogram(hi, 0);
    int count = 0;
    int small = 0;
    int firstSeparator = 0;
    const std::vector<CSpan> spans = SpansOf(objects, horizontal);
    for (std::size_t i = 0; i < spans.size(); i++) {
        const CSpan& a = spans[i];
        int best = hi;
        const int middle = (a.acrossStart + a.acrossEnd) / 2;
        for (std::size_t j = i + 1; j < spans.size(); j++) {
            const CSpan& b = spans[j];
            // A partner has to start no later than the middle of this object; one that starts
            // lower is taken to be on another line.
            if (b.acrossStart > middle) {
                break;
            }
            const bool overlapAcross = a.acrossStart < b.acrossEnd && b.acrossStart < a.acrossEnd;
            const bool overlapAlong = a.alongStart < b.alongEnd && b.alongStart < a.alongEnd;
            if (!overlapAcross || overlapAlong || !SpansComparable(a, b)) {
                continue;
            }
            const int g = a.alongStart < b.alongStart ? b.alongStart - a.alongEnd : a.alongStart - b.alongEnd;
            // Only a closer neighbour can improve the result, so the separator search is skipped
            // for the others.
            if (g <= 0 || g >= best) {
                continue;
            }
            const int unionAcrossStart = std::min(a.acrossStart, b.acrossStart);
            const int unionAcrossEnd = std::max(a.acrossEnd, b.acrossEnd);
            // Turns the pair's union back into page coordinates, where "along" is x for horizontal
            // lines and y for vertical ones.
            const CRectangularArea pair =
                    horizontal ? CRectangularArea(std::min(a.alongStart, b.alongStart), unionAcrossStart,
                                                  std::max(a.alongEnd, b.alongEnd), unionAcrossEnd)
                               : CRectangularArea(unionAcrossStart, std::min(a.alongStart, b.alongStart),
                                                  unionAcrossEnd, std::max(a.alongEnd, b.alongEnd));
            // The union starts where span a starts, and these starts never decrease. A separator
            // skipped here therefore cannot meet a later pair, and the index need not go back.
            while (firstSeparator < across.Size() &&
                   (horizontal ? across[firstSeparator]->bottom : across[firstSeparator]->right) <= unionAcrossStart) {
                firstSeparator++;
            }
            bool parted = false;
            for (int k = firstSeparator; k < across.Size() && !parted; k++) {
                parted = Overlaps(across[k]->Rect(), pair);
            }
            if (!parted) {
                best = g;
            }
        }
        if (best < 0 || best > hi) {
            OX_INTERNAL_ERROR_AT(sourceName, 251);
            return -1;
        }
        // A best still equal to hi means that no neighbour was found, and it is not counted.
        if (best <= lo) {
            small++;
        } else if (best < hi) {
            histogram[best]++;
            count++;
        }
    }
    // Small gaps must stay below a fifth of the counted ones: with 50 counted, 9 pass and 10 fail.
    if (strict && !(count > 0 && small * 5 < count)) {
        return -1;
    }
    return ReliablePeak(histogram, count, hi, 1, 2);
}
