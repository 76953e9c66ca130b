/*
 * Derives the geometry of a candidate cut from its supporting intervals, and rates and compares
 * rectangles along a chosen axis. Intervals is the source: Recalculate rebuilds the bounds,
 * corridor, flags and position from it, so construction, Shift and Merge all finish with that
 * call, and code that edits the intervals directly must make it too. Quality is not derived there;
 * it starts at the maximum and Merge combines it.
 */
#include "Core/Types/SplitPoint.h"

#include <algorithm>

#include "OxObj/Exception.h"
#include "OxObj/QuickSort.h"

namespace {

const int mergeDirectionErrorLine = 72;
const int rateLengthsErrorLine = 282;
const char* const sourceName = "SplitPoint";

// The start and end of a rectangle along or across an axis.
int StartOn(bool alongX, const CRectangularArea& rect) { return alongX ? rect.left : rect.top; }

int EndOn(bool alongX, const CRectangularArea& rect) { return alongX ? rect.right : rect.bottom; }

} // namespace

CSplitPoint::CSplitPoint(bool isHorizontal, const CRectangularArea& rect, std::uint32_t flags)
    : IsHorizontal(isHorizontal) {
    Intervals.Add(CSplitInterval{rect, flags});
    Recalculate();
}

CSplitPoint::CSplitPoint(bool isHorizontal, const CSplitInterval& interval)
    : CSplitPoint(isHorizontal, interval.rect, interval.flags) {}

CSplitPoint::CSplitPoint(bool isHorizontal, const OxObj::CArray<CSplitInterval>& intervals)
    : IsHorizontal(isHorizontal), Intervals(intervals) {
    Recalculate();
}

int CSplitPoint::LengthAlong(const CRectangularArea& rect) const { return IsHorizontal ? rect.Width() : rect.Height(); }

void CSplitPoint::Recalculate() {
    BoundingRect = CRectangularArea();
    Corridor = CRectangularArea();
    Flags = 0;
    const bool alongX = IsHorizontal;
    OxObj::QuickSort(Intervals.Ptr(), Intervals.Size(), [alongX](const CSplitInterval& a, const CSplitInterval& b) {
        return StartOn(alongX, a.rect) < StartOn(alongX, b.rect);
    });
    // No 16-bit coordinate exceeds this, so it never limits the minimum taken over the interval
    // ends.
    const int noEnd = 32767;
    int latestStart = 0;
    int earliestEnd = noEnd;
    std::int64_t weightedMiddles = 0;
    std::int64_t weights = 0;
    for (const CSplitInterval& interval : Intervals) {
        BoundingRect.Union(BoundingRect, interval.rect);
        Flags |= interval.flags;
        // The negated axis gives the extent across the cut, while the sort above used the extent
        // along it.
        const int start = StartOn(!alongX, interval.rect);
        const int end = EndOn(!alongX, interval.rect);
        latestStart = std::max(latestStart, start);
        earliestEnd = std::min(earliestEnd, end);
        // An interval without any of these bits still widens the bounds, adds its flags and
        // narrows the corridor, but has no say in the position.
        if ((interval.flags & PositionFlagsMask) != 0) {
            const int weight = LengthAlong(interval.rect);
            // start + end is twice the middle, and the halving waits until after the division by
            // the weights. Intervals across 10-20 of length 100 and 20-40 of length 300 give 21000
            // / 400 = 52, then position 26.
            weightedMiddles += static_cast<std::int64_t>(weight) * (start + end);
            weights += weight;
        }
    }
    if (weights != 0) {
        Position = static_cast<std::int16_t>((weightedMiddles / weights) / 2);
    } else {
        // Reached when no interval carries the position or those that do have zero length; it also
        // avoids a division by zero.
        Position = static_cast<std::int16_t>((StartOn(!alongX, BoundingRect) + EndOn(!alongX, BoundingRect)) / 2);
    }
    // Across extents 10-20 and 15-40 leave the corridor 15-20. For 10-20 and 30-40 the latest
    // start 30 lies beyond the earliest end 20, and the corridor is reset to zeros below.
    if (IsHorizontal) {
        Corridor = CRectangularArea(BoundingRect.left, latestStart, BoundingRect.right, earliestEnd);
    } else {
        Corridor = CRectangularArea(latestStart, BoundingRect.top, earliestEnd, BoundingRect.bottom);
    }
    if (Corridor.IsEmpty()) {
        Corridor = CRectangularArea();
    }
}

void CSplitPoint::Shift(int dx, int dy) {
    for (CSplitInterval& interval : Intervals) {
        // The sums are narrowed back to 16 bits, so dx and dy must keep every coordinate within
        // that range.
        interval.rect.left = static_cast<std::int16_t>(interval.rect.left + dx);
        interval.rect.right = static_cast<std::int16_t>(interval.rect.right + dx);
        interval.rect.top = static_cast<std::int16_t>(interval.rect.top + dy);
        interval.rect.bottom = static_cast<std::int16_t>(interval.rect.bottom + dy);
    }
    Recalculate();
}

void CSplitPoint::Merge(const CSplitPoint& other) {
    if (other.IsHorizontal != IsHorizontal) {
        OX_INTERNAL_ERROR_AT(sourceName, mergeDirectionErrorLine);
        return;
    }
    // Both lengths are read before Recalculate extends BoundingRect over the added intervals;
    // otherwise this point's quality would be weighted by the merged length.
    const int ownLength = LengthAlong(BoundingRect);
    const int otherLength = LengthAlong(other.BoundingRect);
    // The copy keeps the loop valid when a point is merged with itself, as Intervals grows during
    // it.
    const OxObj::CArray<CSplitInterval> added(other.Intervals);
    for (const CSplitInterval& interval : added) {
        Intervals.Add(interval);
    }
    Quality = CQuality::Combine(Quality, ownLength, other.Quality, otherLength);
    Recalculate();
}

CQuality RateIntervals(const OxObj::CArray<CQuality>& qualities, const OxObj::CArray<CRectangularArea>& rects,
                       bool alongX) {
    if (qualities.Size() != rects.Size()) {
        OX_INTERNAL_ERROR_AT(sourceName, rateLengthsErrorLine);
        // Without a rectangle for each quality there are no weights to use, so the result is the
        // lowest rating.
        return CQuality::Minimum;
    }
    OxObj::CArray<CWeightedQuality> pairs;
    for (int i = 0; i < qualities.Size(); i++) {
        AddWeightedQuality(pairs, qualities[i], alongX ? rects[i].Width() : rects[i].Height());
    }
    return CQuality::WeightedMean(pairs);
}

bool IsSpannedWithTolerance(bool alongX, const CRectangularArea& first, const CRectangularArea& second, int t) {
    // With t = 5, a first extent of 10-20 needs a second that starts at 5 or less and ends at 25
    // or more.
    return StartOn(alongX, second) <= StartOn(alongX, first) - t && EndOn(alongX, second) >= EndOn(alongX, first) + t;
}

int GapWithTolerance(bool alongX, const CRectangularArea& first, const CRectangularArea& second, int t) {
    // Only first is widened. For first 10-20 and second 28-40, t = 3 gives 28 - 23 = 5, while t =
    // 10 gives 28 - 30, which is returned as 0.
    const int gap = std::max(StartOn(alongX, second), StartOn(alongX, first) - t) -
                    std::min(EndOn(alongX, first) + t, EndOn(alongX, second));
    return gap < 0 ? 0 : gap;
}

void SortSplitPointsByPosition(OxObj::CArray<OxObj::CPtr<CSplitPoint>>& points) {
    // Moves the pointers, not the points; the comparison dereferences them, so no element may be
    // null.
    OxObj::QuickSort(points.Ptr(), points.Size(),
                     [](const OxObj::CPtr<CSplitPoint>& a, const OxObj::CPtr<CSplitPoint>& b) {
                         return a->Position < b->Position;
                     });
}
