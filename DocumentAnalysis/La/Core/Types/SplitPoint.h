#pragma once

// A candidate straight cut through a block of the page: a horizontal or vertical line
// at some position, supported by the intervals (white or ruled gaps, each a rectangle
// with class flags) that it passes through. Block splitters and the table analysis
// create split points, merge the ones that describe the same cut and rate them.
//
// "Along" names x for a horizontal cut and y for a vertical one; "across" the other
// axis. The derived fields are valid after every constructor and operation.

#include <cstdint>

#include "OxObj/Array.h"
#include "OxObj/Object.h"
#include "UnSup/Quality.h"
#include "Export/RectangularArea.h"

// One supporting interval: its rectangle and its class flags. The low four flag
// bits mark intervals that carry the position.
struct CSplitInterval {
    CRectangularArea rect;
    std::uint32_t flags;
};

class CSplitPoint : public OxObj::CFastObject {
public:
    static constexpr std::uint32_t PositionFlagsMask = 0xF;

    // A split point of one interval; its quality is the maximum.
    CSplitPoint(bool isHorizontal, const CRectangularArea& rect, std::uint32_t flags);
    CSplitPoint(bool isHorizontal, const CSplitInterval& interval);
    // A split point of a copy of the intervals; its quality is the maximum.
    CSplitPoint(bool isHorizontal, const OxObj::CArray<CSplitInterval>& intervals);

    // Recomputes the derived fields: sorts the intervals by their start along the cut,
    // unites their rectangles, ORs their flags, and finds the position (the mean of
    // the flagged intervals' middles across, weighted by their lengths along) and the
    // corridor that every interval spans.
    void Recalculate();
    // Moves every interval by dx and dy.
    void Shift(int dx, int dy);
    // Takes the other's intervals and combines the qualities weighted by the bounding
    // lengths along the cut. Internal error for a split point of the other direction.
    void Merge(const CSplitPoint& other);

    // True for a horizontal cut (a y position, intervals along x).
    bool IsHorizontal;
    OxObj::CArray<CSplitInterval> Intervals;
    // Union of the intervals' rectangles.
    CRectangularArea BoundingRect;
    // The part of the bounding rectangle that every interval spans across the cut;
    // all zero when there is none.
    CRectangularArea Corridor;
    // OR of the intervals' flags.
    std::uint32_t Flags = 0;
    // The cut's coordinate across.
    std::int16_t Position = 0;
    CQuality Quality = CQuality::Maximum;

private:
    // The length of a rectangle along the cut.
    int LengthAlong(const CRectangularArea& rect) const;
};

// The weighted mean of the qualities, each weighted by the width (alongX) or height
// of its rectangle. Internal error when the arrays have different lengths.
CQuality RateIntervals(const OxObj::CArray<CQuality>& qualities, const OxObj::CArray<CRectangularArea>& rects,
                       bool alongX);

// Directional rectangle tests: alongX compares x extents, otherwise y extents.
// True when second reaches at least t beyond both ends of first.
bool IsSpannedWithTolerance(bool alongX, const CRectangularArea& first, const CRectangularArea& second, int t);
// The distance between second and first widened by t; 0 when they overlap.
int GapWithTolerance(bool alongX, const CRectangularArea& first, const CRectangularArea& second, int t);

// Sorts split points by position, ascending; the order of equal positions is not fixed.
void SortSplitPointsByPosition(OxObj::CArray<OxObj::CPtr<CSplitPoint>>& points);
