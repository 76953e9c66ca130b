/*
 * Compares, widens and combines 16-bit page rectangles through their edges. The sums with
 * tolerances are computed as int, so widening near the 16-bit limits does not wrap inside a test.
 * A tolerance applies to this rectangle and not to the argument, so swapping the two can change
 * the answer. Only the plain overlap test and the two builders of overlap and bounding boxes check
 * for emptiness; elsewhere an empty rectangle is judged by its edges alone.
 */
#include "Export/RectangularArea.h"

#include <algorithm>

bool CRectangularArea::IsEqual(const CRectangularArea& other) const {
    return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
}

OxObj::CRect CRectangularArea::ToRect() const { return OxObj::CRect(left, top, right, bottom); }

bool CRectangularArea::Intersects(const CRectangularArea& other) const {
    // Without this test an empty rectangle with left = right = 5 would count as overlapping the
    // span 0..10, since 0 < 5 and 5 < 10 both hold.
    if (IsEmpty() || other.IsEmpty()) {
        return false;
    }
    // Strict comparisons match the half-open edges: a rectangle ending at 10 and one starting at
    // 10 share no pixel.
    return other.left < right && left < other.right && other.top < bottom && top < other.bottom;
}

bool CRectangularArea::IntersectsWithTolerance(const CRectangularArea& other, int dx, int dy) const {
    // A tolerance of 1 already joins rectangles that merely touch: with right = 10 and other.left
    // = 10 the test is 10 < 11.
    return left - dx < other.right && other.left < right + dx && top - dy < other.bottom && other.top < bottom + dy;
}

bool CRectangularArea::IntersectsHorizontally(const CRectangularArea& other, int t) const {
    return left - t < other.right && other.left < right + t;
}

bool CRectangularArea::IntersectsVertically(const CRectangularArea& other, int t) const {
    return top - t < other.bottom && other.top < bottom + t;
}

bool CRectangularArea::ContainsHorizontally(const CRectangularArea& other, int t) const {
    return other.left >= left - t && other.right <= right + t;
}

bool CRectangularArea::ContainsVertically(const CRectangularArea& other, int t) const {
    return other.top >= top - t && other.bottom <= bottom + t;
}

bool CRectangularArea::ContainsWithTolerance(const CRectangularArea& other, int dx, int dy) const {
    return ContainsHorizontally(other, dx) && ContainsVertically(other, dy);
}

bool CRectangularArea::IsWithinHorizontally(const CRectangularArea& other, int d) const {
    // A positive d demands a gap on both sides: inside 0..20 with d = 2, the span 2..18 passes and
    // 1..18 fails.
    return left - d >= other.left && right + d <= other.right;
}

bool CRectangularArea::IsWithinWithMargins(const CRectangularArea& other, int dx, int dy) const {
    return left - dx >= other.left && right + dx <= other.right && top - dy >= other.top && bottom + dy <= other.bottom;
}

int CRectangularArea::GetHorizontalOverlap(const CRectangularArea& other, int m) const {
    // For spans 0..10 and 12..20 with m = 5 this is min(20, 15) - max(-5, 12) = 3. The explicit
    // int is needed because one operand is 16-bit and the other an int.
    return std::max(0, std::min<int>(other.right, right + m) - std::max<int>(left - m, other.left));
}

int CRectangularArea::GetVerticalOverlap(const CRectangularArea& other, int m) const {
    return std::max(0, std::min<int>(other.bottom, bottom + m) - std::max<int>(top - m, other.top));
}

int CRectangularArea::GetIntersectionArea(const CRectangularArea& other, int dx, int dy) const {
    const int width = std::min<int>(other.right, right + dx) - std::max<int>(left - dx, other.left);
    const int height = std::min<int>(other.bottom, bottom + dy) - std::max<int>(top - dy, other.top);
    // Both extents must be checked before multiplying, as two negative ones would give a positive
    // area for rectangles that are apart on both axes.
    if (width < 0 || height < 0) {
        return 0;
    }
    return width * height;
}

void CRectangularArea::Inflate(int dx, int dy) {
    const int newLeft = left - dx;
    const int newTop = top - dy;
    // The far edge is never put before the new near edge: 10..14 with dx = -3 would become 13..11
    // and is stored as 13..13. The casts do not clamp, so the new edges must fit 16 bits.
    right = static_cast<std::int16_t>(std::max(right + dx, newLeft));
    bottom = static_cast<std::int16_t>(std::max(bottom + dy, newTop));
    left = static_cast<std::int16_t>(newLeft);
    top = static_cast<std::int16_t>(newTop);
}

void CRectangularArea::Intersection(const CRectangularArea& a, const CRectangularArea& b) {
    *this = IntersectionOf(a, b);
}

void CRectangularArea::Union(const CRectangularArea& a, const CRectangularArea& b) { *this = UnionOf(a, b); }

CRectangularArea CRectangularArea::IntersectionOf(const CRectangularArea& a, const CRectangularArea& b) {
    if (a.IsEmpty() || b.IsEmpty()) {
        return CRectangularArea();
    }
    const CRectangularArea overlap(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                                   std::min(a.bottom, b.bottom));
    // Rectangles that are apart give crossed edges, such as left 20 and right 10 for 0..10 and
    // 20..30; these are replaced by the all-zero rectangle.
    return overlap.IsEmpty() ? CRectangularArea() : overlap;
}

CRectangularArea CRectangularArea::UnionOf(const CRectangularArea& a, const CRectangularArea& b) {
    // An empty operand must not take part in the minimum and maximum: (0, 0, 0, 0) would stretch
    // (50, 50, 60, 60) to (0, 0, 60, 60).
    if (a.IsEmpty()) {
        return b;
    }
    if (b.IsEmpty()) {
        return a;
    }
    return CRectangularArea(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                            std::max(a.bottom, b.bottom));
}

// The second coordinate breaks ties in the first. Right and bottom are ignored, so rectangles of
// different size at one start point are equivalent in this order.
bool CRectangularArea::CompareByPosition::operator()(const CRectangularArea& a, const CRectangularArea& b) const {
    if (byRows) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    }
    return a.left != b.left ? a.left < b.left : a.top < b.top;
}

CRectangularArea TransposeIfVertical(bool isHorizontal, const CRectangularArea& rect) {
    if (isHorizontal) {
        return rect;
    }
    // Swapping the axes is its own inverse, so a second call with the same flag restores the
    // rectangle.
    return CRectangularArea(rect.top, rect.left, rect.bottom, rect.right);
}
