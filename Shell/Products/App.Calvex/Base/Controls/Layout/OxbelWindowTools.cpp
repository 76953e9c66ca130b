/*
 * Holds the geometry behind the pane and layout code, together with a guard that gives the focus
 * back. Child windows are measured on the screen and converted to the parent's client coordinates,
 * which SetWindowPos and DeferWindowPos expect for a child. AlignRect and FitRectToWorkArea solve
 * one axis at a time with shared code, so a change to one axis applies to the other.
 */
#include "Base/Controls/Layout/OxbelWindowTools.h"

#include "OxObj/Exception.h"
#include "Win/Errors.h"

#include <algorithm>

namespace {

OxObj::CRect FromRect(const RECT& rect) {
    return OxObj::CRect(static_cast<int>(rect.left), static_cast<int>(rect.top), static_cast<int>(rect.right),
                        static_cast<int>(rect.bottom));
}

// Swaps reversed edges: 50, 0, 10, 20 becomes 10, 0, 50, 20.
OxObj::CRect Normalized(const OxObj::CRect& rect) {
    return OxObj::CRect(std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
                        std::max(rect.left, rect.right), std::max(rect.top, rect.bottom));
}

// One axis of AlignRect: the start, the placed length and the visible offset.
struct CAxisPlacement {
    int start;
    int length;
    int offset;
};

// Finds the start from the alignment, then cuts an oversized item down to the area. For an area
// from 0 to 100 and a centred size of 140, the start is 50 - 70 = -20; clipping gives offset 20,
// start 0 and length 100, so the item's part from 20 to 120 shows. Aligned to the end, the offset
// would be 40.
CAxisPlacement PlaceOnAxis(int areaStart, int areaEnd, int size, bool centre, bool end, bool clip) {
    const int areaLength = areaEnd - areaStart;
    CAxisPlacement placement{areaStart, size, 0};
    if (centre) {
        placement.start = areaStart + areaLength / 2 - size / 2;
    } else if (end) {
        placement.start = areaEnd - size;
    }
    if (clip && areaLength < size) {
        placement.offset = areaStart - placement.start;
        if (areaStart >= placement.start) {
            placement.start = areaStart;
        }
        placement.length = areaLength;
    }
    return placement;
}

} // namespace

OxObj::CRect GetChildRect(HWND parent, HWND child) {
    RECT rect{0, 0, 0, 0};
    ::GetWindowRect(child, &rect);
    POINT topLeft{rect.left, rect.top};
    POINT bottomRight{rect.right, rect.bottom};
    ::ScreenToClient(parent, &topLeft);
    ::ScreenToClient(parent, &bottomRight);
    return OxObj::CRect(static_cast<int>(topLeft.x), static_cast<int>(topLeft.y), static_cast<int>(bottomRight.x),
                        static_cast<int>(bottomRight.y));
}

OxObj::CRect GetChildrenRect(HWND parent) {
    OxObj::CRect all;
    for (HWND child : GetChildWindows(parent)) {
        all.Union(all, GetChildRect(parent, child));
    }
    return all;
}

HDWP MoveChildrenInRect(HWND parent, HDWP batch, const OxObj::CRect& rect, int dx, int dy) {
    for (HWND child : GetChildWindows(parent)) {
        const OxObj::CRect place = GetChildRect(parent, child);
        // The top-left corner alone decides: a control that merely reaches into the rectangle from
        // above or from the left stays put.
        if (!rect.PtInRect(place.TopLeft())) {
            continue;
        }
        // DeferWindowPos may return a different handle, so callers must go on with the batch
        // returned here and not with the one they passed in.
        batch = ::DeferWindowPos(batch, child, nullptr, place.left + dx, place.top + dy, 0, 0,
                                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
        ::InvalidateRect(child, nullptr, FALSE);
    }
    return batch;
}

OxObj::CRect GetDesktopWorkArea() { return GetWindowMonitorWorkArea(nullptr); }

OxObj::CRect GetWindowMonitorWorkArea(HWND window) {
    RECT area{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYFULLSCREEN)};
    return FromRect(area);
}

OxObj::CRect FitRectToWorkArea(const OxObj::CRect& rect, HWND window) {
    // Reversed edges are put in order first, because a negative span would break the fitting
    // below.
    OxObj::CRect fitted = Normalized(rect);
    const OxObj::CRect area = GetWindowMonitorWorkArea(window);
    auto fitAxis = [](int& start, int& end, int areaStart, int areaEnd) {
        // The length is kept unless it exceeds the area. In an area from 0 to 1000, 900 to 1200
        // becomes 700 to 1000, and -50 to 1200 shrinks to 0 to 1000. A span already inside is left
        // alone.
        const int span = std::min(areaEnd - areaStart, end - start);
        if (start < areaStart) {
            start = areaStart;
            end = areaStart + span;
        } else if (end > areaEnd) {
            end = areaEnd;
            start = areaEnd - span;
        }
    };
    fitAxis(fitted.left, fitted.right, area.left, area.right);
    fitAxis(fitted.top, fitted.bottom, area.top, area.bottom);
    return fitted;
}

CFocusSaver::CFocusSaver(bool rememberNow) : window(rememberNow ? ::GetFocus() : nullptr) {}

CFocusSaver::~CFocusSaver() { Restore(); }

void CFocusSaver::Restore() {
    HWND remembered = window;
    // Forgetting the window first makes the restore happen once: after an explicit call, the
    // destructor does nothing.
    window = nullptr;
    // The window may have been destroyed, disabled or hidden since it was remembered.
    if (remembered != nullptr && ::IsWindow(remembered) && ::IsWindowEnabled(remembered) &&
        ::IsWindowVisible(remembered)) {
        ::SetFocus(remembered);
    }
}

bool AlignRect(const OxObj::CRect& area, const OxObj::CSize& size, OxObj::CRect& placed, UINT flags,
               OxObj::CRect* visible) {
    // Centring and end alignment on the same axis contradict each other; the outputs are then left
    // untouched.
    if ((flags & (AR_CENTER | AR_RIGHT)) == (AR_CENTER | AR_RIGHT) ||
        (flags & (AR_VCENTER | AR_BOTTOM)) == (AR_VCENTER | AR_BOTTOM)) {
        return false;
    }
    const bool clip = (flags & AR_NOCLIP) == 0;
    const CAxisPlacement x =
            PlaceOnAxis(area.left, area.right, size.cx, (flags & AR_CENTER) != 0, (flags & AR_RIGHT) != 0, clip);
    const CAxisPlacement y =
            PlaceOnAxis(area.top, area.bottom, size.cy, (flags & AR_VCENTER) != 0, (flags & AR_BOTTOM) != 0, clip);
    placed = OxObj::CRect(OxObj::CPoint(x.start, y.start), OxObj::CSize(x.length, y.length));
    if (visible != nullptr) {
        *visible = OxObj::CRect(OxObj::CPoint(x.offset, y.offset), OxObj::CSize(x.length, y.length));
    }
    // An item clipped away entirely gives false, although the outputs have been written by then.
    // An axis on which the item itself has size 0 does not count as a failure.
    return !((x.length <= 0 && size.cx != 0) || (y.length <= 0 && size.cy != 0));
}

// Cuts the rectangle around the hole into at most eight pieces that do not overlap: three above,
// three below, and one on each side. For 0, 0, 100, 100 with the hole 20, 30, 60, 50, the piece
// above is 20, 0, 60, 30 and the left one 0, 30, 20, 50. A hole that covers everything leaves no
// pieces.
void GetRectsOutside(const OxObj::CRect& rect, const OxObj::CRect& hole, OxObj::CArray<OxObj::CRect>& pieces) {
    const OxObj::CRect outer = Normalized(rect);
    const OxObj::CRect inner = Normalized(hole);
    // Both inputs have been copied by now, so either may be an element of this array.
    pieces.Empty();
    OxObj::CRect covered;
    // A hole that misses the rectangle leaves it whole, as a single piece.
    if (!covered.Intersect(outer, inner)) {
        if (!outer.IsEmpty()) {
            pieces.Add(outer);
        }
        return;
    }
    auto add = [&pieces](const OxObj::CRect& piece) {
        if (!piece.IsEmpty()) {
            pieces.Add(piece);
        }
    };
    const OxObj::CRect above(covered.left, outer.top, covered.right, covered.top);
    // If the hole reaches the top edge, the two corners have no height either, so all three are
    // skipped together.
    if (!above.IsEmpty()) {
        add(above);
        add(OxObj::CRect(outer.left, outer.top, covered.left, covered.top));
        add(OxObj::CRect(covered.right, outer.top, outer.right, covered.top));
    }
    const OxObj::CRect below(covered.left, covered.bottom, covered.right, outer.bottom);
    if (!below.IsEmpty()) {
        add(below);
        add(OxObj::CRect(outer.left, covered.bottom, covered.left, outer.bottom));
        add(OxObj::CRect(covered.right, covered.bottom, outer.right, outer.bottom));
    }
    add(OxObj::CRect(outer.left, covered.top, covered.left, covered.bottom));
    add(OxObj::CRect(covered.right, covered.top, outer.right, covered.bottom));
}
