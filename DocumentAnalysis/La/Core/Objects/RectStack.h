#pragma once

// The rectangle stack of the older block analysis: an array of 32-bit rectangles
// (right and bottom exclusive) sorted by top, no two sharing a row. Each rectangle
// covers one x interval over its rows, so the stack is a light region type for the
// outlines of old image objects, text blocks and document objects. Every operation
// that builds a stack keeps the invariant r[i].top < r[i].bottom <= r[i + 1].top;
// consecutive rectangles touch when r[i].bottom == r[i + 1].top.

#include <climits>

#include "OxObj/Array.h"
#include "OxObj/Geometry.h"

class CRectStack : public OxObj::CArray<OxObj::CRect> {
public:
    CRectStack() = default;

    // Queries.

    // The first index >= from whose rectangle ends below y (bottom > y); the count
    // when there is none.
    int FirstEndingBelow(int from, int y) const;
    // That index when its rectangle covers y (top <= y), else the count.
    int IndexContainingY(int from, int y) const;
    // True when every pixel of the rectangle is covered; an empty rectangle is contained.
    bool ContainsRect(const OxObj::CRect& rect) const;
    // True when some rectangle of the stack overlaps the rectangle (strictly); false
    // for an empty rectangle.
    bool IntersectsRect(const OxObj::CRect& rect) const;
    // Pixels of the rectangle covered by the stack.
    long long IntersectionArea(const OxObj::CRect& rect) const;
    // The largest left (smallest right) of the rectangles covering [y0, y1); INT_MAX
    // (INT_MIN) when the band is not covered without gaps.
    int MaxLeftOver(int y0, int y1) const;
    int MinRightOver(int y0, int y1) const;
    // (smallest left, first top, largest right, last bottom); all 0 when empty.
    OxObj::CRect BoundingRect() const;
    // The number of pixels the stack covers.
    long long Area() const;

    // Building.

    // Appends the rectangle, extending the last one instead when it touches it from
    // above with the same left and right. The rectangle must not start above the
    // last bottom.
    void Append(const OxObj::CRect& rect);
    // Unites a rectangle into the stack: an empty one changes nothing; one starting
    // at or below the last bottom is appended; otherwise the stack becomes the union.
    void AddRect(const OxObj::CRect& rect);
    // This stack united with another one.
    void UnionWith(const CRectStack& other);
    // This stack becomes the union (intersection) of a and b: swept over the row bands
    // bounded by the tops and bottoms of both, a band covered by both gets the hull of
    // the two x intervals (their overlap, when not empty), a band covered by one gets
    // that one's interval; equal neighbouring bands merge.
    void Union(const CRectStack& a, const CRectStack& b);
    void Intersection(const CRectStack& a, const CRectStack& b);
    // This stack intersected with another one.
    void IntersectInPlace(const CRectStack& other);
    // This stack becomes the other one intersected with the rectangle.
    void AssignClipped(const CRectStack& other, const OxObj::CRect& rect);
    // Keeps the rows [y0, y1): the rectangles outside go, the first and the last
    // are cut to the band.
    void ClipY(int y0, int y1);
    // Intersects every rectangle with the rectangle; empty results go, a result with
    // the same x interval as the touching next one merges with it. An empty rectangle
    // empties the stack.
    void IntersectRect(const OxObj::CRect& rect);

    // Cleaning.

    // From the end, a rectangle with the same left and right as its predecessor is
    // merged into it (touching or not).
    void MergeAdjacent();
    // Removes rectangles without rows or columns.
    void RemoveEmpty();
    // Between consecutive rectangles that do not touch, inserts a bridge from the
    // upper one's bottom to the lower one's top, with x from the larger left to the
    // smaller right (swapped when the two do not overlap; one pixel wide, ending at
    // that right, when the two are equal).
    void Connect();
    // Removes the leading rectangles whose union stays at most maxWidth wide when that
    // union is at most maxHeight high, then the trailing ones likewise; returns the
    // height of the last union examined.
    int TrimEnds(int maxWidth, int maxHeight);
    // Fills the notches of the right side, then of the left side, whose height is at
    // most the limit, to the nearer neighbour; the first and the last rectangles stay.
    void FillNotches(int limit);
    // Cuts back the bumps of the left side, then of the right side, whose height is at
    // most the limit; the first and the last rectangles can be cut too.
    void CutBumps(int limit);
};
