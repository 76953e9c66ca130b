// The main frame's upper toolbar pane: the area bar at the left, the stamp
// bar after it and the undo bar at the right, each vertically centred; a bar
// narrower than its buttons offers the rest behind its chevron.
#pragma once

#include "Base/Toolbars/CalvexDownPane.h"

class CClavexUpToolbar : public CToolbarPane {
public:
    explicit CClavexUpToolbar(CCategories* categories);

    // A null parent is an internal error.
    bool CreatePane(HWND parent) override;
    // The bars' ideal widths side by side, as high as the higher of the area
    // and undo bars; (0, 0) before the undo bar exists.
    SIZE GetIdealSize() const override;
    CCalvexToolbar& GetAreaBar() { return areaBar; }
    CCalvexToolbar& GetUndoBar() { return undoBar; }
    CCalvexToolbar& GetStampBar() { return stampBar; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Layout();

    CCalvexToolbar areaBar;
    CCalvexToolbar undoBar;
    CCalvexToolbar stampBar;
};

class CCalvexUpPane : public CToolbarPaneFrame {
public:
    explicit CCalvexUpPane(CCategories* categories);
    CClavexUpToolbar& GetInnerPane() { return inner; }

private:
    CClavexUpToolbar inner;
};
