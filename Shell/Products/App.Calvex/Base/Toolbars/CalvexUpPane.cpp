/*
 * Lays out three toolbars in one pane: undo at the right edge, area at the left, and stamp
 * directly after area. CreatePane makes the window and the bars, turns two buttons into drop-downs
 * and places everything; WM_SIZE then places it again. Layout hands out the width in a fixed
 * order, so when space runs short the stamp bar shrinks first.
 */
#include "Base/Toolbars/CalvexUpPane.h"

#include "OxObj/Exception.h"

#include <algorithm>

namespace {

// The bar's ideal size, centred vertically in the area (never above its
// top), kept inside the area horizontally and no wider than it: what does
// not fit goes behind the bar's chevron.
RECT CentredBarRect(const CCommandBar& bar, const RECT& area, int left) {
    SIZE ideal{0, 0};
    bar.GetIdealSize(ideal);
    const int areaWidth = std::max(0, static_cast<int>(area.right - area.left));
    const int width = std::min(static_cast<int>(ideal.cx), areaWidth);
    const int height = static_cast<int>(ideal.cy);
    // A bar 24 high in an area 40 high starts 8 below its top; one that is higher than the area
    // starts at the top and runs over the bottom.
    const int top = static_cast<int>(area.top) + std::max(0, (static_cast<int>(area.bottom - area.top) - height) / 2);
    // The upper bound is never below the area's left edge, which std::clamp requires of its
    // limits.
    const int clampedLeft = std::clamp(left, static_cast<int>(area.left),
                                       std::max(static_cast<int>(area.left), static_cast<int>(area.right) - width));
    return RECT{clampedLeft, top, clampedLeft + width, top + height};
}

} // namespace

CClavexUpToolbar::CClavexUpToolbar(CCategories* categories)
    : areaBar(categories), undoBar(categories), stampBar(categories) {}

bool CClavexUpToolbar::CreatePane(HWND parent) {
    if (parent == nullptr) {
        OX_INTERNAL_ERROR_AT("CalvexUpPane", 27);
    }
    if (!CreatePaneWindow(parent)) {
        return false;
    }
    areaBar.Create(u"IDR_CV_SELECT_AREA", m_hWnd, notifyTarget, false);
    undoBar.Create(u"IDR_CV_SELECT_UNDO", m_hWnd, notifyTarget, false);
    stampBar.Create(u"IDR_CV_SELECT_STAMP", m_hWnd, notifyTarget, false);
    for (CCalvexToolbar* bar : {&areaBar, &undoBar, &stampBar}) {
        bar->AutoSize();
    }
    stampBar.SetExtendedStyle(stampBar.GetExtendedStyle() | TBSTYLE_EX_DRAWDDARROWS);
    MakeDropDown(stampBar, ID_STAMP_COMMAND, BTNS_DROPDOWN, ID_STAMP_TOOLBAR);
    MakeDropDown(undoBar, ID_HELP_COMMAND, BTNS_DROPDOWN, ID_HELP_TOOLBAR);
    for (CCalvexToolbar* bar : {&areaBar, &undoBar, &stampBar}) {
        // The bars are sized a second time because drop-down arrows widen their buttons.
        bar->AutoSize();
    }
    Layout();
    return true;
}

SIZE CClavexUpToolbar::GetIdealSize() const {
    // Before the bars exist there is nothing to measure, so the size is zero.
    if (!undoBar.IsWindow()) {
        return SIZE{0, 0};
    }
    SIZE area{0, 0};
    SIZE undo{0, 0};
    SIZE stamp{0, 0};
    areaBar.GetIdealSize(area);
    undoBar.GetIdealSize(undo);
    stampBar.GetIdealSize(stamp);
    return SIZE{area.cx + undo.cx + stamp.cx, std::max(area.cy, undo.cy)};
}

void CClavexUpToolbar::Layout() {
    // A size message can arrive while the pane window exists but its bars do not.
    if (!undoBar.IsWindow()) {
        return;
    }
    const RECT client = GetClientRect();
    if (client.right <= client.left || client.bottom <= client.top) {
        return;
    }
    RECT remaining = client;
    SIZE undoIdeal{0, 0};
    undoBar.GetIdealSize(undoIdeal);
    // Undo is placed first and cuts its width off the right end. In a client 500 wide with undo
    // 100 and area 150, undo takes 400 to 500, area 0 to 150, and stamp has 150 to 400 left.
    const RECT undo = CentredBarRect(undoBar, remaining, static_cast<int>(remaining.right - undoIdeal.cx));
    remaining.right = undo.left;
    const RECT area = CentredBarRect(areaBar, remaining, static_cast<int>(remaining.left));
    remaining.left = area.right;
    const RECT stamp = CentredBarRect(stampBar, remaining, static_cast<int>(remaining.left));
    // All three move together.
    HDWP batch = ::BeginDeferWindowPos(3);
    for (const auto& [bar, rect] :
         {std::pair<CCalvexToolbar*, RECT>{&undoBar, undo}, {&areaBar, area}, {&stampBar, stamp}}) {
        // Each call may return a new batch handle, so the result must be carried on to the next
        // call and to the end.
        batch = ::DeferWindowPos(batch, *bar, nullptr, static_cast<int>(rect.left), static_cast<int>(rect.top),
                                 static_cast<int>(rect.right - rect.left), static_cast<int>(rect.bottom - rect.top),
                                 SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ::EndDeferWindowPos(batch);
}

LRESULT CClavexUpToolbar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CDialogPane::WindowProc(message, wParam, lParam);
    // Runs after the base class has handled the message, so the bars follow the pane's new size.
    if (message == WM_SIZE) {
        Layout();
    }
    return result;
}

CCalvexUpPane::CCalvexUpPane(CCategories* categories)
    : CToolbarPaneFrame(inner, "CalvexUpPane", 149), inner(categories) {}
