// Small window tools of the program's windows: child rectangles and moving
// groups of children, work areas, a focus saver, the placement of a size in
// an area by alignment flags, and the parts of a rectangle around a hole.
#pragma once

#include "OxObj/Array.h"
#include "OxObj/Geometry.h"
#include "Tesk/WinUser.h"

// Alignment flags of AlignRect (the same values as DrawText's).
constexpr UINT AR_CENTER = 0x1;
constexpr UINT AR_RIGHT = 0x2;
constexpr UINT AR_VCENTER = 0x4;
constexpr UINT AR_BOTTOM = 0x8;
constexpr UINT AR_NOCLIP = 0x100;

// The child's window rectangle in the parent's client coordinates.
OxObj::CRect GetChildRect(HWND parent, HWND child);
// The union of GetChildRect over all direct children.
OxObj::CRect GetChildrenRect(HWND parent);
// Adds to the batch every direct child whose top-left corner lies inside the
// rectangle (right and bottom exclusive), moved by (dx, dy) without resizing,
// and invalidates it; returns the batch.
HDWP MoveChildrenInRect(HWND parent, HDWP batch, const OxObj::CRect& rect, int dx, int dy);

// The desktop's work area, and that of the screen that holds the window.
OxObj::CRect GetDesktopWorkArea();
OxObj::CRect GetWindowMonitorWorkArea(HWND window);
// The rectangle, normalised, moved (and on an axis where it is larger,
// shrunk) into the work area of the window's screen.
OxObj::CRect FitRectToWorkArea(const OxObj::CRect& rect, HWND window);

// Remembers the window with the keyboard focus and gives the focus back on
// Restore (and on destruction) when that window still exists, is enabled
// and is visible.
class CFocusSaver {
public:
    explicit CFocusSaver(bool rememberNow = true);
    ~CFocusSaver();
    CFocusSaver(const CFocusSaver&) = delete;
    CFocusSaver& operator=(const CFocusSaver&) = delete;
    void Restore();

private:
    HWND window = nullptr;
};

// Places the size in the area by the flags: left, centred or right, top,
// centred or bottom; without AR_NOCLIP a size larger than the area is cut to
// it, and visible (when given) receives the part of the content that shows,
// in the content's own coordinates. False for contradicting flags or an
// empty result of a non-empty size.
bool AlignRect(const OxObj::CRect& area, const OxObj::CSize& size, OxObj::CRect& placed, UINT flags,
               OxObj::CRect* visible = nullptr);

// The parts of the rectangle that the hole does not cover: above, with the
// top corners; below, with the bottom corners; then left and right.
void GetRectsOutside(const OxObj::CRect& rect, const OxObj::CRect& hole, OxObj::CArray<OxObj::CRect>& pieces);
