/*
 * Nests two windows: a frame pane in the main window and, inside it, a pane that hosts one
 * toolbar, either the help or the view variant. Create makes the frame, hands the main window to
 * the inner pane as notify target and only then calls CreatePane, which reports an internal error
 * without one. Later size changes run from DoRecalcLayout through the inner pane's WM_SIZE to
 * Layout. The upper pane shares the two free functions.
 */
#include "CalvexDownPane.h"

#include "OxObj/Exception.h"
#include "OxObj/Module.h"

namespace {

// The help toolbar ends this far from the pane's right edge.
constexpr int helpToolbarRightGap = 5;
// Label mode with captions beside the pictures.
constexpr int captionsBesideLabelMode = 2;

} // namespace

bool CreateToolbarPaneWindow(Tesk::CWindow& pane, HWND parent) {
    return pane.Create(ToolbarPaneClass, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_DLGFRAME,
                       Tesk::DefaultWindowRect, parent);
}

// The drop-down style is added to the styles the button already has, so none of them is lost. When
// the bar lacks the command the button step is skipped, but the bar still gets its control id.
void MakeDropDown(CCommandBar& bar, int commandId, BYTE dropDownStyle, UINT barId) {
    const int index = bar.CommandToIndex(commandId);
    TBBUTTON button{};
    if (index >= 0 && bar.GetButton(index, button)) {
        bar.SetButtonStyle(index, static_cast<BYTE>(button.fsStyle | dropDownStyle));
    }
    ::SetDlgCtrlID(bar, static_cast<int>(barId));
}

CCalvexDownToolbar::CCalvexDownToolbar(CCategories* categories, bool helpVariant)
    : CDialogPane(u""), helpVariant(helpVariant), toolbar(categories) {}

bool CCalvexDownToolbar::CreatePane(HWND parent) {
    if (parent == nullptr) {
        OX_INTERNAL_ERROR_AT("CalvexDownPane", 26);
    }
    if (notifyTarget == nullptr) {
        OX_INTERNAL_ERROR_AT("CalvexDownPane", 27);
    }
    if (!CreateToolbarPaneWindow(*this, parent)) {
        return false;
    }
    if (helpVariant) {
        toolbar.Create(u"IDR_CV_SELECT_HELP", m_hWnd, notifyTarget, false);
        toolbar.AutoSize();
        MakeDropDown(toolbar, ID_HELP_COMMAND, BTNS_DROPDOWN, ID_HELP_TOOLBAR);
    } else {
        toolbar.Create(u"IDR_CV_SELECT_VIEW", m_hWnd, notifyTarget, false);
        toolbar.AutoSize();
        toolbar.SetLabelMode(captionsBesideLabelMode);
        toolbar.SetExtendedStyle(toolbar.GetExtendedStyle() | TBSTYLE_EX_DRAWDDARROWS);
        MakeDropDown(toolbar, ID_PAGE_STRIP_COMMAND, BTNS_DROPDOWN | BTNS_WHOLEDROPDOWN, ID_PAGE_STRIP_TOOLBAR);
    }
    // The label mode and button styles set above can change the button sizes, so the bar is sized
    // again before Layout asks for its ideal size.
    toolbar.AutoSize();
    // A WM_SIZE that came before the toolbar existed was ignored by Layout, so the first placement
    // is made here.
    Layout();
    return true;
}

SIZE CCalvexDownToolbar::GetIdealSize() const {
    SIZE size{0, 0};
    if (!toolbar.IsWindow() || !toolbar.GetIdealSize(size)) {
        return SIZE{0, 0};
    }
    return size;
}

void CCalvexDownToolbar::Layout() {
    const RECT client = GetClientRect();
    if (!toolbar.IsWindow() || client.right <= client.left || client.bottom <= client.top) {
        return;
    }
    const SIZE ideal = GetIdealSize();
    int left = static_cast<int>(client.left);
    if (helpVariant) {
        // In a client area 400 wide, a bar with an ideal width of 120 starts at 400 - 5 - 120 =
        // 275 and ends at 395.
        left = static_cast<int>(client.right) - helpToolbarRightGap - static_cast<int>(ideal.cx);
    }
    ::SetWindowPos(toolbar, nullptr, left, static_cast<int>(client.top), static_cast<int>(ideal.cx),
                   static_cast<int>(ideal.cy), SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CCalvexDownToolbar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CDialogPane::WindowProc(message, wParam, lParam);
    if (message == WM_SIZE) {
        Layout();
    }
    return result;
}

bool CCalvexDownPane::Create(HWND parent) {
    if (parent == nullptr) {
        OX_INTERNAL_ERROR_AT("CalvexDownPane", 113);
    }
    if (!CreateEx(ToolbarPaneClass, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                  Tesk::DefaultWindowRect, parent)) {
        return false;
    }
    inner.SetNotifyTarget(OxObj::GetMainWindow());
    const bool created = inner.CreatePane(m_hWnd);
    // Runs even when the inner pane failed, since DoRecalcLayout skips a missing inner window; the
    // caller still gets the failure.
    RecalcLayout();
    return created;
}

SIZE CCalvexDownPane::GetPaneSize() const { return inner.GetIdealSize(); }

RECT CCalvexDownPane::DoRecalcLayout(const RECT& client) {
    if (inner.IsWindow()) {
        // The pane's own frame lies outside: only its client area shows.
        ::SetWindowPos(inner, nullptr, 0, 0, static_cast<int>(client.right - client.left),
                       static_cast<int>(inner.GetIdealSize().cy), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return client;
}
