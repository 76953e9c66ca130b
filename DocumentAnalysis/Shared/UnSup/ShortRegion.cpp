/*
 * Keeps a shape as rectangles stacked from the top and builds unions of such shapes. Additions
 * first try cheap paths: a rectangle starting at or below the last bottom is appended, and one
 * that fully covers the last rectangle from the same top replaces it. Anything else goes through a
 * row sweep over both stacks, which writes to a separate region that is then swapped in. The sweep
 * and the appending rely on their input being ordered and non-empty, and do not check it
 * themselves.
 */
#include "UnSup/ShortRegion.h"

#include <algorithm>

#include "OxObj/Exception.h"
#include "Core/Regions/RegionN.h"

namespace {

// The comparisons are strict, so intervals that only share an edge, such as 0-10 and 10-20, do not
// overlap.
bool OverlapHorizontally(const CRectangularArea& a, const CRectangularArea& b) {
    return a.left < b.right && b.left < a.right;
}

bool ContinuesChain(const CRectangularArea& previous, const CRectangularArea& next) {
    return previous.bottom == next.top && OverlapHorizontally(previous, next);
}

} // namespace

CShortRegion::CShortRegion(const CShortRegion& other) {
    if (!other.IsValid()) {
        OX_INTERNAL_ERROR();
        return;
    }
    other.CopyTo(*this);
}

CShortRegion& CShortRegion::operator=(const CShortRegion& other) {
    other.CopyTo(*this);
    return *this;
}

bool CShortRegion::IsValid() const {
    for (int i = 0; i < rects.Size(); i++) {
        if (rects[i].IsEmpty()) {
            return false;
        }
        // Comparing neighbours is enough: as no rectangle is empty, bottoms grow down the stack
        // and order holds for all pairs.
        if (i > 0 && rects[i].top < rects[i - 1].bottom) {
            return false;
        }
    }
    return true;
}

bool CShortRegion::IsConnectedChain() const {
    if (!IsValid()) {
        return false;
    }
    for (int i = 1; i < rects.Size(); i++) {
        if (!ContinuesChain(rects[i - 1], rects[i])) {
            return false;
        }
    }
    return true;
}

// The caller must pass a non-empty rectangle starting at or below the last bottom. With x 0-10,
// rows 0-5 followed by rows 5-8 become one rectangle of rows 0-8.
void CShortRegion::AppendRect(const CRectangularArea& rect) {
    if (!rects.IsEmpty()) {
        CRectangularArea& last = rects.Last();
        if (rect.top == last.bottom && rect.left == last.left && rect.right == last.right) {
            last.bottom = rect.bottom;
            return;
        }
    }
    rects.Add(rect);
}

void CShortRegion::AddRect(const CRectangularArea& rect) {
    if (rect.IsEmpty()) {
        return;
    }
    if (rects.IsEmpty()) {
        rects.Add(rect);
        return;
    }
    CRectangularArea& last = rects.Last();
    if (rect.top < last.bottom) {
        // The top stays the same, so replacing the last rectangle cannot disturb its order with
        // the one above.
        if (rect.top == last.top && rect.bottom >= last.bottom && rect.left <= last.left && rect.right >= last.right) {
            last = rect;
            return;
        }
        CShortRegion single;
        single.rects.Add(rect);
        CShortRegion united;
        Unite(*this, single, united);
        rects.Swap(united.rects);
        return;
    }
    AppendRect(rect);
}

void CShortRegion::AddRegion(const CShortRegion& other) {
    if (other.IsEmpty() || &other == this) {
        return;
    }
    if (IsEmpty()) {
        other.CopyTo(*this);
        return;
    }
    if (other.Size() == 1) {
        AddRect(other[0]);
        return;
    }
    if (Size() == 1) {
        // Taken by value, because CopyTo empties this array before the rectangle is added back.
        const CRectangularArea own = rects[0];
        other.CopyTo(*this);
        AddRect(own);
        return;
    }
    if (other[0].top < rects.Last().bottom) {
        CShortRegion united;
        Unite(*this, other, united);
        rects.Swap(united.rects);
        return;
    }
    // Only the first rectangle can merge with the current last one; the others keep the division
    // they have in the other region.
    AppendRect(other[0]);
    for (int i = 1; i < other.Size(); i++) {
        rects.Add(other[i]);
    }
}

void CShortRegion::Unite(const CShortRegion& a, const CShortRegion& b, CShortRegion& result) {
    // Clearing the result first would destroy an operand if it were the same object, hence the
    // temporaries in the callers.
    result.rects.Empty();
    if (a.IsEmpty() || b.IsEmpty()) {
        (a.IsEmpty() ? b : a).CopyTo(result);
        return;
    }
    int ia = 0;
    int ib = 0;
    int y = std::min(a[0].top, b[0].top);
    // At each pass both current rectangles, where present, end below y, so every piece has height
    // and the sweep advances. Example: rows 0-10, x 0-5 with rows 4-14, x 3-9 give rows 0-4, x
    // 0-5, then rows 4-10, x 0-9, then rows 10-14, x 3-9.
    for (;;) {
        const bool aDone = ia == a.Size();
        const bool bDone = ib == b.Size();
        if (aDone && bDone) {
            return;
        }
        if (aDone || bDone) {
            // The rest of the other list, its current rectangle starting at y.
            const CShortRegion& rest = aDone ? b : a;
            int index = aDone ? ib : ia;
            CRectangularArea first = rest[index];
            // Rows above y were already written as part of earlier pieces, so the top is cut down
            // to y.
            first.top = static_cast<std::int16_t>(std::max<int>(first.top, y));
            result.AppendRect(first);
            for (index++; index < rest.Size(); index++) {
                result.rects.Add(rest[index]);
            }
            return;
        }
        const CRectangularArea& ra = a[ia];
        const CRectangularArea& rb = b[ib];
        if (y < ra.top && y < rb.top) {
            // Rows covered by neither are skipped.
            y = std::min(ra.top, rb.top);
            continue;
        }
        CRectangularArea piece;
        if (y < ra.top) {
            piece = CRectangularArea(rb.left, y, rb.right, std::min(rb.bottom, ra.top));
        } else if (y < rb.top) {
            piece = CRectangularArea(ra.left, y, ra.right, std::min(ra.bottom, rb.top));
        } else {
            piece = CRectangularArea(std::min(ra.left, rb.left), y, std::max(ra.right, rb.right),
                                     std::min(ra.bottom, rb.bottom));
        }
        result.AppendRect(piece);
        y = piece.bottom;
        // Both lists may advance in one pass, when their rectangles end on the same row.
        while (ia < a.Size() && a[ia].bottom <= y) {
            ia++;
        }
        while (ib < b.Size() && b[ib].bottom <= y) {
            ib++;
        }
    }
}

void CShortRegion::ToRegion(Rgn::CRegion& region) const {
    OxObj::CArray<OxObj::CRect> list;
    list.Grow(rects.Size());
    for (const CRectangularArea& rect : rects) {
        list.Add(rect.ToRect());
    }
    region.SetRects(list);
}

void CShortRegion::CopyTo(CShortRegion& destination) const {
    // Without this check, copying onto itself would empty the source before it is read.
    if (&destination == this) {
        return;
    }
    destination.rects.Empty();
    destination.rects.SetBufferSize(rects.Size());
    for (const CRectangularArea& rect : rects) {
        destination.rects.Add(rect);
    }
}

void CShortRegion::SplitIntoChains(OxObj::CArray<CShortRegion>& chains) const {
    chains.Empty();
    for (int i = 0; i < rects.Size(); i++) {
        // Rows 0-5, x 0-10 and rows 5-8, x 10-20 touch only at a corner, so the second starts a
        // new chain.
        if (i == 0 || !ContinuesChain(rects[i - 1], rects[i])) {
            chains.Add(CShortRegion());
        }
        chains.Last().AddRect(rects[i]);
    }
}

void AddShortRegion(OxObj::CArray<CShortRegion>& array, const CShortRegion& region) { array.Add(region); }
