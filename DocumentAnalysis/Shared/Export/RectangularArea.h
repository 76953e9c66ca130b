#pragma once

// The 16-bit page rectangle of the layout analysis: half-open, left <= x < right and
// top <= y < bottom, in pixels of the analysed image. Image objects, document-model
// objects and most page objects are built on it.

#include <cstdint>

#include "OxObj/Geometry.h"

class CRectangularArea {
public:
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t right = 0;
    std::int16_t bottom = 0;

    constexpr CRectangularArea() = default;
    constexpr CRectangularArea(int l, int t, int r, int b)
        : left(static_cast<std::int16_t>(l)), top(static_cast<std::int16_t>(t)), right(static_cast<std::int16_t>(r)),
          bottom(static_cast<std::int16_t>(b)) {}

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    // True when left >= right or top >= bottom.
    bool IsEmpty() const { return left >= right || top >= bottom; }
    // Width x height; 0 for an empty rectangle.
    int Area() const { return IsEmpty() ? 0 : Width() * Height(); }
    int MaxSide() const { return Width() > Height() ? Width() : Height(); }
    int MinSide() const { return Width() < Height() ? Width() : Height(); }

    bool IsEqual(const CRectangularArea& other) const;
    bool operator==(const CRectangularArea& other) const { return IsEqual(other); }
    bool operator!=(const CRectangularArea& other) const { return !IsEqual(other); }

    // The same rectangle as a 32-bit rectangle.
    OxObj::CRect ToRect() const;
    // The rectangle of the library's geometry as a page rectangle (16-bit edges).
    static CRectangularArea FromRect(const OxObj::CRect& rect) {
        return CRectangularArea(rect.left, rect.top, rect.right, rect.bottom);
    }

    // Overlap of two non-empty rectangles (false when either is empty).
    bool Intersects(const CRectangularArea& other) const;
    // Overlap after widening this rectangle by dx and dy (negative values narrow); no emptiness test.
    bool IntersectsWithTolerance(const CRectangularArea& other, int dx, int dy) const;
    // left - t < other.right and other.left < right + t.
    bool IntersectsHorizontally(const CRectangularArea& other, int t) const;
    // top - t < other.bottom and other.top < bottom + t.
    bool IntersectsVertically(const CRectangularArea& other, int t) const;
    // other.left >= left - t and other.right <= right + t.
    bool ContainsHorizontally(const CRectangularArea& other, int t) const;
    // other.top >= top - t and other.bottom <= bottom + t.
    bool ContainsVertically(const CRectangularArea& other, int t) const;
    // The other rectangle lies inside this one widened by dx and dy.
    bool ContainsWithTolerance(const CRectangularArea& other, int dx, int dy) const;
    // This rectangle widened by d lies inside the other's horizontal extent.
    bool IsWithinHorizontally(const CRectangularArea& other, int d) const;
    // This rectangle widened by dx and dy lies inside the other.
    bool IsWithinWithMargins(const CRectangularArea& other, int dx, int dy) const;
    // Horizontal overlap with this rectangle widened by m, at least 0.
    int GetHorizontalOverlap(const CRectangularArea& other, int m) const;
    // Vertical overlap with this rectangle widened by m, at least 0.
    int GetVerticalOverlap(const CRectangularArea& other, int m) const;
    // Area of the overlap with this rectangle widened by dx and dy; 0 when they are apart.
    int GetIntersectionArea(const CRectangularArea& other, int dx, int dy) const;

    // Widens by dx and dy (negative values shrink); a shrinking that would turn the
    // rectangle inside out leaves it empty at its new left and top.
    void Inflate(int dx, int dy);
    // Sets this rectangle to the overlap of a and b, (0, 0, 0, 0) when there is none.
    void Intersection(const CRectangularArea& a, const CRectangularArea& b);
    // Sets this rectangle to the bounding rectangle of a and b; an empty operand yields
    // the other (two empty operands give a copy of b).
    void Union(const CRectangularArea& a, const CRectangularArea& b);

    static CRectangularArea IntersectionOf(const CRectangularArea& a, const CRectangularArea& b);
    static CRectangularArea UnionOf(const CRectangularArea& a, const CRectangularArea& b);

    // Order by position: with the flag set by (top, left), else by (left, top).
    class CompareByPosition {
    public:
        explicit CompareByPosition(bool byRows) : byRows(byRows) {}
        bool operator()(const CRectangularArea& a, const CRectangularArea& b) const;

    private:
        bool byRows;
    };
    // Same start point (left and top), whatever the direction.
    class IsSamePosition {
    public:
        explicit IsSamePosition(bool byRows) {}
        bool operator()(const CRectangularArea& a, const CRectangularArea& b) const {
            return a.left == b.left && a.top == b.top;
        }
    };
    // Order by start: with the flag set by left, else by top.
    class CompareByStart {
    public:
        explicit CompareByStart(bool byLeft) : byLeft(byLeft) {}
        bool operator()(const CRectangularArea& a, const CRectangularArea& b) const {
            return byLeft ? a.left < b.left : a.top < b.top;
        }

    private:
        bool byLeft;
    };
};

// The rectangle read along a direction: unchanged for horizontal (flag true),
// x and y swapped for vertical.
CRectangularArea TransposeIfVertical(bool isHorizontal, const CRectangularArea& rect);
