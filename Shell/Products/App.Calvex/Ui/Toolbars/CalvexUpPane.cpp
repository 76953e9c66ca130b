/*
 * Arranges three toolbars in one pane and refits them whenever the pane changes size. The frame
 * pane creates the inner pane, which creates the bars, sets their drop-down buttons and calls
 * Layout. Layout shares out the client width in a fixed order, moves the bars in one batch and
 * then shortens those whose buttons do not show whole. The undo bar's window serves as the sign
 * that the bars exist: without it the ideal size is (0, 0) and Layout does nothing.
 */
#include "CalvexUpPane.h"

#include "OxObj/Exception.h"
#include "OxObj/Module.h"

#include <algorithm>

namespace {

// The bar's ideal size, centred vertically in the area (never above its
// top) and kept inside it horizontally, at the given left edge.
RECT CentredBarRect(const CCommandBar& bar, const RECT& area, int left) {
    SIZE ideal{0, 0};
    bar.GetIdealSize(ideal);
    const int height = static_cast<int>(ideal.cy);
    // An area 40 high puts a bar 24 high (40 - 24) / 2 = 8 below its top; for a bar 50 high the
    // negative offset becomes 0.
    const int top = static_cast<int>(area.top) + std::max(0, (static_cast<int>(area.bottom - area.top) - height) / 2);
    // std::clamp needs a lower bound that does not exceed the upper one. When the bar is wider
    // than the area, the inner max makes both bounds the area's left edge, so the bar starts there
    // and runs over the right edge at its full width.
    const int clampedLeft = std::clamp(left, static_cast<int>(area.left),
                                       std::max(static_cast<int>(area.left), static_cast<int>(area.right - ideal.cx)));
    return RECT{clampedLeft, top, clampedLeft + ideal.cx, top + height};
}

// The bar ends before its first button that is hidden or does not show whole.
void CutBeforeFirstClipped(CCommandBar& bar) {
    RECT rect = bar.GetWindowRect();
    int width = static_cast<int>(rect.right - rect.left);
    for (int i = 0; i < bar.GetButtonCount(); ++i) {
        if (!bar.IsItemShown(i)) {
            RECT item{0, 0, 0, 0};
            bar.GetItemRect(i, item);
            // The new width is the left edge of the clipped button: a bar 100 wide whose third
            // button spans 80 to 120 shrinks to 80. Later buttons need no look, as the cut removes
            // them too.
            width = std::min(width, static_cast<int>(item.left));
            break;
        }
    }
    ::SetWindowPos(bar, nullptr, 0, 0, width, static_cast<int>(rect.bottom - rect.top),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

CClavexUpToolbar::CClavexUpToolbar(CCategories* categories)
    : CDialogPane(u""), areaBar(categories), undoBar(categories), stampBar(categories) {}

bool CClavexUpToolbar::CreatePane(HWND parent) {
    if (parent == nullptr) {
        OX_INTERNAL_ERROR_AT("CalvexUpPane", 27);
    }
    if (!CreateToolbarPaneWindow(*this, parent)) {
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
    // The drop-down styles can change the button widths, so the bars are sized again before Layout
    // reads their ideal sizes.
    for (CCalvexToolbar* bar : {&areaBar, &undoBar, &stampBar}) {
        bar->AutoSize();
    }
    Layout();
    return true;
}

SIZE CClavexUpToolbar::GetIdealSize() const {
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
    if (!undoBar.IsWindow()) {
        return;
    }
    const RECT client = GetClientRect();
    if (client.right <= client.left || client.bottom <= client.top) {
        return;
    }
    // Each bar takes its share from what the earlier ones left, so the order decides who keeps its
    // place when room is short. With a client width of 400 and ideal widths of 80 (undo), 150
    // (area) and 100 (stamp), undo gets 320 to 400, area 0 to 150, and stamp 150 to 250 within the
    // remaining 150 to 320.
    RECT remaining = client;
    SIZE undoIdeal{0, 0};
    undoBar.GetIdealSize(undoIdeal);
    const RECT undo = CentredBarRect(undoBar, remaining, static_cast<int>(remaining.right - undoIdeal.cx));
    remaining.right = undo.left;
    const RECT area = CentredBarRect(areaBar, remaining, static_cast<int>(remaining.left));
    remaining.left = area.right;
    const RECT stamp = CentredBarRect(stampBar, remaining, static_cast<int>(remaining.left));
    // All three move together.
    HDWP batch = ::BeginDeferWindowPos(3);
    for (const auto& [bar, rect] :
         {std::pair<CCalvexToolbar*, RECT>{&undoBar, undo}, {&areaBar, area}, {&stampBar, stamp}}) {
        // The call may return a different handle, so the next one must use the result.
        batch = ::DeferWindowPos(batch, *bar, nullptr, static_cast<int>(rect.left), static_cast<int>(rect.top),
                                 static_cast<int>(rect.right - rect.left), static_cast<int>(rect.bottom - rect.top),
                                 SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ::EndDeferWindowPos(batch);
    // Has to follow the batch, because the cut reads the bars' real window sizes and which buttons
    // show. The batch sets full ideal widths each time, so a bar cut earlier can grow back when
    // the pane widens.
    for (CCalvexToolbar* bar : {&areaBar, &undoBar, &stampBar}) {
        CutBeforeFirstClipped(*bar);
    }
}

LRESULT CClavexUpToolbar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CDialogPane::WindowProc(message, wParam, lParam);
    if (message == WM_SIZE) {
        Layout();
    }
    return result;
}

bool CCalvexUpPane::Create(HWND parent) {
    if (parent == nullptr) {
        OX_INTERNAL_ERROR_AT("CalvexUpPane", 149);
    }
    if (!CreateEx(ToolbarPaneClass, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                  Tesk::DefaultWindowRect, parent)) {
        return false;
    }
    inner.SetNotifyTarget(OxObj::GetMainWindow());
    const bool created = inner.CreatePane(m_hWnd);
    RecalcLayout();
    return created;
}

SIZE CCalvexUpPane::GetPaneSize() const { return inner.GetIdealSize(); }

RECT CCalvexUpPane::DoRecalcLayout(const RECT& client) {
    if (inner.IsWindow()) {
        ::SetWindowPos(inner, nullptr, 0, 0, static_cast<int>(client.right - client.left),
                       static_cast<int>(inner.GetIdealSize().cy), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return client;
}
