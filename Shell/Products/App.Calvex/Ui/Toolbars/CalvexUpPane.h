// The main frame's upper toolbar pane: the area bar at the left, the stamp
// bar after it and the undo bar at the right, each vertically centred and cut
// before its first button that does not fit whole.
#pragma once

#include "CalvexDownPane.h"

class CClavexUpToolbar : public CDialogPane {
public:
    explicit CClavexUpToolbar(CCategories* categories);

    // A null parent is an internal error.
    bool CreatePane(HWND parent) override;
    void SetNotifyTarget(HWND target) { notifyTarget = target; }
    // The bars' ideal widths side by side, as high as the higher of the area
    // and undo bars; (0, 0) before the undo bar exists.
    SIZE GetIdealSize() const;
    CCalvexToolbar& GetAreaBar() { return areaBar; }
    CCalvexToolbar& GetUndoBar() { return undoBar; }
    CCalvexToolbar& GetStampBar() { return stampBar; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Layout();

    HWND notifyTarget = nullptr;
    CCalvexToolbar areaBar;
    CCalvexToolbar undoBar;
    CCalvexToolbar stampBar;
};

class CCalvexUpPane : public Tesk::CFrameWindow {
public:
    explicit CCalvexUpPane(CCategories* categories) : inner(categories) {}

    // A null parent is an internal error.
    bool Create(HWND parent);
    SIZE GetPaneSize() const;
    CClavexUpToolbar& GetInnerPane() { return inner; }
    RECT DoRecalcLayout(const RECT& client) override;

private:
    CClavexUpToolbar inner;
};
