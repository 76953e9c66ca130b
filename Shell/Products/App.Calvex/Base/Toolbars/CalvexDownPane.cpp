/*
 * Builds the two small toolbar panes, help and page strip, from one class whose helpVariant flag
 * picks the command list, the drop-down style and the side. CreatePane makes the pane window,
 * fills the toolbar and lays it out; every later WM_SIZE repeats the layout. The notify target
 * must be set before CreatePane.
 */
#include "Base/Toolbars/CalvexDownPane.h"

#include "OxObj/Exception.h"

namespace {

// The help toolbar ends this far from the pane's right edge.
constexpr int helpToolbarRightGap = 5;
// Label mode with captions beside the pictures.
constexpr int captionsBesideLabelMode = 2;

} // namespace

void MakeDropDown(CCommandBar& bar, int commandId, BYTE dropDownStyle, UINT barId) {
    const int index = bar.CommandToIndex(commandId);
    TBBUTTON button{};
    // A command that is not in the bar leaves the buttons alone, but the bar still gets its
    // identifier.
    if (index >= 0 && bar.GetButton(index, button)) {
        // The new style is added to the button's present bits, so none of them is lost.
        bar.SetButtonStyle(index, static_cast<BYTE>(button.fsStyle | dropDownStyle));
    }
    ::SetDlgCtrlID(bar, static_cast<int>(barId));
}

CCalvexDownToolbar::CCalvexDownToolbar(CCategories* categories, bool helpVariant)
    : helpVariant(helpVariant), toolbar(categories) {}

bool CCalvexDownToolbar::CreatePane(HWND parent) {
    if (parent == nullptr) {
        OX_INTERNAL_ERROR_AT("CalvexDownPane", 26);
    }
    if (notifyTarget == nullptr) {
        OX_INTERNAL_ERROR_AT("CalvexDownPane", 27);
    }
    if (!CreatePaneWindow(parent)) {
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
    // Measured again, since label mode and drop-down styles change the button sizes that Layout
    // relies on.
    toolbar.AutoSize();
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
        // With a right edge of 200 and an ideal width of 60 the bar starts at 200 - 5 - 60 = 135.
        left = static_cast<int>(client.right) - helpToolbarRightGap - static_cast<int>(ideal.cx);
    }
    ::SetWindowPos(toolbar, nullptr, left, static_cast<int>(client.top), static_cast<int>(ideal.cx),
                   static_cast<int>(ideal.cy), SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CCalvexDownToolbar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The base class handles the message first, so Layout works on a pane that has already
    // processed its new size.
    const LRESULT result = CDialogPane::WindowProc(message, wParam, lParam);
    if (message == WM_SIZE) {
        Layout();
    }
    return result;
}

// The frame base is constructed before inner, so its constructor may keep the reference but must
// not use the pane yet.
CCalvexDownPane::CCalvexDownPane(CCategories* categories, bool helpVariant)
    : CToolbarPaneFrame(inner, "CalvexDownPane", 113), inner(categories, helpVariant) {}
