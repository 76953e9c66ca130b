#pragma once

// A shape that covers at most one x interval per row (separators, their joined
// pieces and the areas derived from them), kept as a vertical stack of 16-bit
// rectangles from the top. It is valid when every rectangle is non-empty and starts
// at or below the previous one's bottom; consecutive rectangles may touch or leave a
// gap. The union takes, on rows covered by both shapes, the hull of the two intervals.

#include "OxObj/Array.h"
#include "Export/RectangularArea.h"

namespace Rgn {
class CRegion;
}

class CShortRegion {
public:
    // An empty short region; its room is made by the first rectangle added (a
    // separator's piece is made, and emptied when joined, thousands of times a
    // page).
    CShortRegion() = default;
    // A copy; internal error when the source is not valid.
    CShortRegion(const CShortRegion& other);
    CShortRegion(CShortRegion&& other) noexcept = default;
    CShortRegion& operator=(const CShortRegion& other);
    CShortRegion& operator=(CShortRegion&& other) noexcept = default;

    int Size() const { return rects.Size(); }
    bool IsEmpty() const { return rects.IsEmpty(); }
    // No rectangles; the room is kept for the next ones.
    void Empty() { rects.Empty(); }
    const CRectangularArea& operator[](int index) const { return rects[index]; }
    const OxObj::CArray<CRectangularArea>& Rects() const { return rects; }

    // Every rectangle non-empty and at or below the previous one's bottom.
    bool IsValid() const;
    // Fewer than two rectangles, or each one's bottom is the next one's top and the
    // two overlap horizontally.
    bool IsConnectedChain() const;

    // Appends a rectangle below the last one, or extends the last one downwards when
    // the new one starts at its bottom with the same left and right.
    void AppendRect(const CRectangularArea& rect);
    // Adds a rectangle by union; an empty rectangle is ignored.
    void AddRect(const CRectangularArea& rect);
    // Adds another short region by union.
    void AddRegion(const CShortRegion& other);
    // Writes the union of a and b into result (which may be neither a nor b).
    static void Unite(const CShortRegion& a, const CShortRegion& b, CShortRegion& result);

    // The region of the rectangles.
    void ToRegion(Rgn::CRegion& region) const;
    // Replaces the destination's rectangles by these (nothing when it is this one).
    void CopyTo(CShortRegion& destination) const;
    // Empties the array and appends the maximal connected chains, from the top.
    void SplitIntoChains(OxObj::CArray<CShortRegion>& chains) const;

private:
    OxObj::CArray<CRectangularArea> rects;
};

// Appends a copy of a short region to an array.
void AddShortRegion(OxObj::CArray<CShortRegion>& array, const CShortRegion& region);
