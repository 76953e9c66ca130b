// The main frame's small toolbar panes: the help toolbar (a drop-down Help
// button) and the page-strip toolbar (a whole drop-down with its caption),
// each in a frame that shows only the pane's client area.
#pragma once

#include "Base/Toolbars/CalvexToolbar.h"
#include "Base/Toolbars/ToolbarPaneFrame.h"

class CCalvexDownToolbar : public CToolbarPane {
public:
    // helpVariant: the help toolbar; otherwise the page-strip toolbar.
    CCalvexDownToolbar(CCategories* categories, bool helpVariant);

    // The notify target must be set first (internal error otherwise); a null
    // parent is an internal error.
    bool CreatePane(HWND parent) override;
    SIZE GetIdealSize() const override;
    CCalvexToolbar& GetToolbar() { return toolbar; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Layout();

    bool helpVariant;
    CCalvexToolbar toolbar;
};

class CCalvexDownPane : public CToolbarPaneFrame {
public:
    CCalvexDownPane(CCategories* categories, bool helpVariant);
    CCalvexDownToolbar& GetInnerPane() { return inner; }

private:
    CCalvexDownToolbar inner;
};

// The toolbar identifiers the frame's panes give their bars.
constexpr UINT ID_HELP_TOOLBAR = 1178;
constexpr UINT ID_PAGE_STRIP_TOOLBAR = 1159;
constexpr UINT ID_STAMP_TOOLBAR = 1168;
constexpr int ID_HELP_COMMAND = 40040;
constexpr int ID_PAGE_STRIP_COMMAND = 40039;
constexpr int ID_STAMP_COMMAND = 40035;

// Makes the command's button a drop-down (or a whole drop-down) and gives
// the bar its identifier.
void MakeDropDown(CCommandBar& bar, int commandId, BYTE dropDownStyle, UINT barId);
