// Integer points, sizes and rectangles. A rectangle's right and bottom are
// exclusive; it is empty when left >= right or top >= bottom.
#pragma once

namespace OxObj {

class CPoint {
public:
    int x = 0;
    int y = 0;

    constexpr CPoint() = default;
    constexpr CPoint(int x, int y) : x(x), y(y) {}
    constexpr void Offset(int dx, int dy) {
        x += dx;
        y += dy;
    }
    constexpr bool operator==(const CPoint&) const = default;
};

class CSize {
public:
    int cx = 0;
    int cy = 0;

    constexpr CSize() = default;
    constexpr CSize(int cx, int cy) : cx(cx), cy(cy) {}
    constexpr bool operator==(const CSize&) const = default;
};

class CRect {
public:
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(int left, int top, int right, int bottom) : left(left), top(top), right(right), bottom(bottom) {}
    constexpr CRect(const CPoint& topLeft, const CSize& size)
        : left(topLeft.x), top(topLeft.y), right(topLeft.x + size.cx), bottom(topLeft.y + size.cy) {}

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr CSize Size() const { return CSize(Width(), Height()); }
    constexpr CPoint TopLeft() const { return CPoint(left, top); }
    constexpr CPoint BottomRight() const { return CPoint(right, bottom); }
    constexpr bool IsEmpty() const { return left >= right || top >= bottom; }
    constexpr bool operator==(const CRect&) const = default;

    constexpr void SetRect(int l, int t, int r, int b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    constexpr void SetRectEmpty() { SetRect(0, 0, 0, 0); }

    // Whether the point lies inside (right and bottom excluded).
    constexpr bool PtInRect(const CPoint& point) const {
        return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
    }
    constexpr void Offset(int dx, int dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    // Moves left and top by -dx, -dy and right and bottom by +dx, +dy.
    constexpr void Inflate(int dx, int dy) {
        left -= dx;
        top -= dy;
        right += dx;
        bottom += dy;
    }

    // Becomes the intersection of a and b; (0, 0, 0, 0) and false when it is empty.
    constexpr bool Intersect(const CRect& a, const CRect& b) {
        CRect result(a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
                     a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom);
        if (a.IsEmpty() || b.IsEmpty() || result.IsEmpty()) {
            SetRectEmpty();
            return false;
        }
        *this = result;
        return true;
    }
    // Becomes the bounding rectangle of a and b; an empty operand is left out;
    // (0, 0, 0, 0) and false when both are empty.
    constexpr bool Union(const CRect& a, const CRect& b) {
        if (a.IsEmpty() && b.IsEmpty()) {
            SetRectEmpty();
            return false;
        }
        if (a.IsEmpty()) {
            *this = b;
            return true;
        }
        if (b.IsEmpty()) {
            *this = a;
            return true;
        }
        *this = CRect(a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
                      a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom);
        return true;
    }
};

} // namespace OxObj
