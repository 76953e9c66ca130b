// The program's flat toolbar: a command bar filled from a command list,
// whose commands, drop-down clicks and tooltip requests go to its notify
// target. Commands without handler are not disabled automatically.
#pragma once

#include "Base/Toolbars/CommandBar.h"

class CCalvexToolbar : public CCommandBar {
public:
    using CCommandBar::CCommandBar;

    // Reads the command list and creates the bar in the parent. A null
    // parent or notify target is an internal error.
    bool Create(LPCWSTR listName, HWND parent, HWND notifyTarget, bool vertical);
};
