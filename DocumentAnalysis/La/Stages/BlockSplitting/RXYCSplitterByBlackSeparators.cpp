/*
 * Cuts a page block into slabs along the printed rules that run through it. For each allowed
 * direction the rules become split points, which are merged, filtered by how much of the block
 * they span and then rated; the direction whose set scores higher goes on to the cut.
 * ChooseSplitPoints does the work up to that choice and SplitBySplitPoints does the cutting, with
 * Split chaining the two. A point's Quality starts as the separator's own value and is replaced by
 * the rating, so rating has to come after merging and filtering.
 */
#include "Stages/BlockSplitting/RXYCSplitterByBlackSeparators.h"

#include <algorithm>

#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "Stages/BlockSplitting/RXYCTools.h"
#include "Core/Objects/QualifiedImageObject.h"

namespace {

const char* const sourceName = "RXYCSplitterByBlackSeparators";

using CPointArray = OxObj::CArray<OxObj::CPtr<CSplitPoint>>;

// The product is formed in 64 bits so that value times numerator does not overflow int before the
// division scales it down.
int RoundedTimes(int value, const OxObj::rational& ratio) {
    return DivideRounded(static_cast<std::int64_t>(value) * ratio.numerator, ratio.denominator);
}

} // namespace

bool ChooseSplitDirection(const CRXYCBlock& block, CPointArray& horizontal, CPointArray& vertical, CPointArray& out) {
    if (horizontal.IsEmpty() && vertical.IsEmpty()) {
        return false;
    }
    // With one set empty this line already picks the other. Qualities are compared only when both
    // sets hold points, so SplitSetQuality is not asked here about an empty one.
    bool takeHorizontal = vertical.IsEmpty();
    if (!horizontal.IsEmpty() && !vertical.IsEmpty()) {
        takeHorizontal = SplitSetQuality(block, horizontal) >= SplitSetQuality(block, vertical);
    }
    CPointArray& chosen = takeHorizontal ? horizontal : vertical;
    for (OxObj::CPtr<CSplitPoint>& point : chosen) {
        out.Add(point);
    }
    // Only the chosen array is emptied; the losing set keeps its points.
    chosen.Empty();
    return true;
}

bool CutIntoResult(CRXYCBlock& block, bool horizontal, CPointArray& points,
                   const OxObj::CArray<CRectangularArea>& cutouts, CRXYCSplitResult& result) {
    // The cut below runs along the whole of result.SplitPoints, so points already in the result
    // would take part too. The points stay in the result even when no block comes out and false is
    // returned.
    for (OxObj::CPtr<CSplitPoint>& point : points) {
        result.SplitPoints.Add(point);
    }
    CutBlockAtSplitPoints(block, horizontal, cutouts, result.SplitPoints, result.NewBlocks);
    DistributeObjects(block, result);
    return !result.NewBlocks.IsEmpty();
}

// When no points are found the result is left untouched.
bool CRXYCSplitterByBlackSeparators::Split(CRXYCSplitResult& result) {
    CPointArray points;
    if (!ChooseSplitPoints(points)) {
        return false;
    }
    return SplitBySplitPoints(points, OxObj::CArray<CRectangularArea>(), result);
}

bool CRXYCSplitterByBlackSeparators::SplitBySplitPoints(CPointArray& points,
                                                        const OxObj::CArray<CRectangularArea>& cutouts,
                                                        CRXYCSplitResult& result) {
    if (points.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 540);
        return false;
    }
    // One call cuts in one direction only: it is read from the first point and applied to the
    // whole set, hence the check that the other points agree.
    const bool horizontal = points[0]->IsHorizontal;
    for (const OxObj::CPtr<CSplitPoint>& point : points) {
        if (point->IsHorizontal != horizontal) {
            OX_INTERNAL_ERROR_AT(sourceName, 543);
            return false;
        }
    }
    return CutIntoResult(*block, horizontal, points, cutouts, result);
}

void CRXYCSplitterByBlackSeparators::CollectCandidates(const CImageObjectList& list, bool horizontal,
                                                       CPointArray& points) {
    for (const CImageObject* separator = list.First(); separator != nullptr; separator = separator->Next()) {
        if (separator->IsVertical() == horizontal) {
            continue;
        }
        const bool inside = horizontal ? block->left < separator->right && separator->left < block->right &&
                                                 separator->top >= block->top && separator->bottom <= block->bottom
                                       : block->top < separator->bottom && separator->top < block->bottom &&
                                                 separator->left >= block->left && separator->right <= block->right;
        if (!inside) {
            continue;
        }
        // This check also guards the cast below, which reads the quality through
        // CQualifiedImageObject.
        if (separator->Kind() != IOK_BlackSeparator && separator->Kind() != IOK_DottedSeparator) {
            OX_INTERNAL_ERROR_AT(sourceName, 374);
            continue;
        }
        OxObj::CPtr<CSplitPoint> point(new CSplitPoint(horizontal, MakeSeparatorInterval(*separator)));
        point->Quality = static_cast<const CQualifiedImageObject*>(separator)->Quality();
        points.Add(point);
    }
}

// Joins the pieces of a broken rule. Two points merge when they overlap across the rule, do not
// overlap along it and lie less than mergeGap apart. With a median height of 10, horizontal pieces
// at x 100..300 and 340..600 are 40 apart, under the limit of 50, and become one point.
void CRXYCSplitterByBlackSeparators::MergePoints(CPointArray& points, bool horizontal) {
    const int h = std::max(0, block->MedianObjectHeight());
    const int g = block->GapAcrossLines();
    // For vertical rules a height of 20 and a line gap of 10 give a limit of 60; a negative line
    // gap falls back to three heights.
    const int mergeGap = horizontal ? h * 5 : (g < 0 ? h * 3 : (h + g) * 2);
    // Along the cut: x for horizontal points; across: y.
    auto alongStart = [horizontal](const CRectangularArea& r) { return horizontal ? r.left : r.top; };
    auto alongEnd = [horizontal](const CRectangularArea& r) { return horizontal ? r.right : r.bottom; };
    auto acrossStart = [horizontal](const CRectangularArea& r) { return horizontal ? r.top : r.left; };
    auto acrossEnd = [horizontal](const CRectangularArea& r) { return horizontal ? r.bottom : r.right; };
    std::stable_sort(points.begin(), points.end(),
                     [&](const OxObj::CPtr<CSplitPoint>& a, const OxObj::CPtr<CSplitPoint>& b) {
                         return acrossEnd(a->BoundingRect) < acrossEnd(b->BoundingRect);
                     });
    for (int r = points.Size() - 1; r > 0; r--) {
        for (int p = r - 1; p >= 0 && r < points.Size(); p--) {
            // Both rectangles are read anew on each turn, because a merge changes points[r].
            const CRectangularArea rb = points[r]->BoundingRect;
            const CRectangularArea pb = points[p]->BoundingRect;
            // The points are sorted by their far edge, so once one ends before rb begins, those at
            // lower indexes do too and the scan can stop.
            if (acrossEnd(pb) <= acrossStart(rb)) {
                break;
            }
            if (!(acrossStart(pb) < acrossEnd(rb))) {
                continue;
            }
            // Points that share a stretch along the cut are parallel neighbours, such as the two
            // strokes of a double rule, and stay separate.
            if (alongStart(pb) < alongEnd(rb) && alongStart(rb) < alongEnd(pb)) {
                continue;
            }
            const int gap = std::max(alongStart(pb), alongStart(rb)) - std::min(alongEnd(pb), alongEnd(rb));
            if (gap < mergeGap) {
                points[r]->Merge(*points[p]);
                points.DeleteAt(p);
                // Deleting p moves the merged point down by one, and r has to follow it.
                r--;
            }
        }
    }
}

// A point is weak when it covers less than three quarters of the length to be cut, falls short of
// it by more than a fixed amount, or meets text. For a horizontal point with a median height of
// 20, a free width of 1000 needs 750 covered; at 2000 the allowed shortfall of 300 raises the
// demand from 1500 to 1700.
bool CRXYCSplitterByBlackSeparators::IsWeak(const CSplitPoint& point) const {
    const int h = std::max(0, block->MedianObjectHeight());
    const int g = block->GapAcrossLines();
    const int margin = RoundedTimes(h, ratio);
    const CRectangularArea& bounds = point.BoundingRect;
    if (point.IsHorizontal) {
        const int shortfall = h * 15;
        const int free = block->GetObjectsFreeWidthAtRow(point.Position);
        int covered = 0;
        int whole = free;
        if (free > 0) {
            covered = block->GetObjectsFreeWidthInRect(bounds);
        } else {
            // Without object-free width at this row the measure is plain geometry: the rule
            // clipped to the block against the full block width.
            covered = std::max(0, std::min<int>(bounds.right, block->right) - std::max<int>(bounds.left, block->left));
            whole = block->Width();
        }
        if (covered * 4 < whole * 3 || covered + shortfall < whole) {
            return true;
        }
        return RectOverlapsTextObject(bounds, *block, 0, margin);
    }
    const int shortfall = g < 0 ? h * 9 : (h + g) * 6;
    const int free = block->GetObjectsFreeHeightAtColumn(point.Position);
    int covered = 0;
    int whole = free;
    if (free > 0) {
        covered = block->GetObjectsFreeHeightInRect(bounds);
    } else {
        covered = std::max(0, std::min<int>(bounds.bottom, block->bottom) - std::max<int>(bounds.top, block->top));
        whole = block->Height();
    }
    if (covered * 4 < whole * 3 || covered + shortfall < whole) {
        return true;
    }
    // A vertical point is tested over the full height of the block, so text above or below the end
    // of the rule counts as well. A horizontal point is tested only within its own bounds.
    const CRectangularArea stretched(bounds.left, std::min(bounds.top, block->top), bounds.right,
                                     std::max(bounds.bottom, block->bottom));
    return RectOverlapsTextObject(stretched, *block, margin, 0);
}

// Reads point.Quality as one of its inputs, and the caller stores the result in the same field.
// Rating a point twice would therefore feed the first rating into the second.
CQuality CRXYCSplitterByBlackSeparators::Rate(const CSplitPoint& point) const {
    const CRectangularArea& bounds = point.BoundingRect;
    OxObj::CArray<CWeightedQuality> pairs;
    AddWeightedQuality(pairs, point.Quality, 1);
    const int overlap = point.IsHorizontal ? block->Rect().GetHorizontalOverlap(bounds, 0)
                                           : block->Rect().GetVerticalOverlap(bounds, 0);
    const int extent = point.IsHorizontal ? block->Width() : block->Height();
    const CQualityRange<OxObj::rational> coverageRange(OxObj::rational(-1), OxObj::rational(1));
    // A rule over 800 of 1000 pixels enters as 4/5. The floor of 1 keeps the denominator from
    // being zero.
    AddWeightedQuality(pairs, coverageRange.RisingQuality(OxObj::rational(overlap, std::max(1, extent))), 4);
    // The weight is 4 if the rule overlaps objects and 0 if not, so this term counts only in the
    // first case.
    AddWeightedQuality(pairs, CQuality(896), SumObjectOverlap(bounds, *block) > 0 ? 4 : 0);
    const int distance = NearestTextObjectDistance(bounds, *block, point.IsHorizontal);
    const int thickness = std::max(1, point.IsHorizontal ? bounds.Height() : bounds.Width());
    const CQualityRange<OxObj::rational> distanceRange(OxObj::rational(-4), OxObj::rational(4));
    // The distance to text is measured in rule thicknesses: 12 pixels from a 4 pixel rule give 3.
    // A negative distance gets weight 0 and is clamped so that the ratio stays valid.
    AddWeightedQuality(pairs, distanceRange.RisingQuality(OxObj::rational(std::max(distance, 0), thickness)),
                       distance < 0 ? 0 : 2);
    return CQuality::WeightedMean(pairs);
}

bool CRXYCSplitterByBlackSeparators::ChooseSplitPoints(CPointArray& out) {
    CPointArray sets[2];
    for (int direction = 0; direction < 2; direction++) {
        const bool horizontal = direction == 0;
        // A barred direction leaves its set empty, so the final choice falls to the other one.
        if (horizontal ? noHorizontal : noVertical) {
            continue;
        }
        CPointArray& points = sets[direction];
        CollectCandidates(objects->BlackSeparators(), horizontal, points);
        MergePoints(points, horizontal);
        // Dotted rules join after the solid ones have been merged, and the second merge can link
        // them to solid pieces.
        CollectCandidates(objects->DottedSeparators(), horizontal, points);
        MergePoints(points, horizontal);
        // Runs backwards so that a deletion does not shift points still to be tested.
        for (int i = points.Size() - 1; i >= 0; i--) {
            if (IsWeak(*points[i])) {
                points.DeleteAt(i);
            }
        }
        // Keeps the points as they were before the crossing test. If that test removes them all,
        // the full set is used again, so crossing objects alone does not rule out a direction.
        const CPointArray all(points);
        CPointArray removed;
        RemoveSplitPointsCrossingObjects(*block, points, removed);
        if (points.IsEmpty()) {
            points = all;
        }
        for (OxObj::CPtr<CSplitPoint>& point : points) {
            point->Quality = Rate(*point);
        }
    }
    return ChooseSplitDirection(*block, sets[0], sets[1], out);
}
