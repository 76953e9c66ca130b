/*
 * Fills a command bar from a named list and creates it as a flat child window that leaves its
 * placement to the owner.
 */
#include "Base/Toolbars/CalvexToolbar.h"

#include "OxObj/Exception.h"

bool CCalvexToolbar::Create(LPCWSTR listName, HWND parent, HWND notifyTarget, bool vertical) {
    if (parent == nullptr) {
        OX_INTERNAL_ERROR_AT("CalvexToolbar", 21);
    }
    if (notifyTarget == nullptr) {
        OX_INTERNAL_ERROR_AT("CalvexToolbar", 22);
    }
    const CCommandsSet commands(listName);
    // The commands go in before the window exists, so the bar is created with its list complete.
    InsertCommands(0, commands);
    SetAutoDisable(false);
    DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TBSTYLE_TRANSPARENT | TBSTYLE_FLAT |
                  TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_NOPARENTALIGN | CCS_NORESIZE;
    // Adds the vertical flag to the otherwise shared style.
    if (vertical) {
        style |= CCS_VERT;
    }
    if (!CCommandBar::Create(parent, 0, style, 0)) {
        return false;
    }
    SetNotifyTarget(notifyTarget);
    SetWindowStyle(m_hWnd, GetStyle() | WS_TABSTOP);
    SetLabelMode(0);
    return true;
}
