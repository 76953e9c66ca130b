// The base of the main frame's toolbar panes and of the frames that hold
// them: a pane knows its notify target and its ideal size; its frame creates
// it bound to the program's main window and shows only the pane's client area.
#pragma once

#include "Base/Controls/Layout/DialogPane.h"
#include "Tesk/FrameWindow.h"

// The window class of the toolbar panes and their frames.
inline constexpr const WCHAR* ToolbarPaneClass = u"CalvexToolbarPane";

class CToolbarPane : public CDialogPane {
public:
    CToolbarPane() : CDialogPane(u"") {}
    void SetNotifyTarget(HWND target) { notifyTarget = target; }
    virtual SIZE GetIdealSize() const = 0;

protected:
    // The pane's window: a visible child of the parent.
    bool CreatePaneWindow(HWND parent);

    HWND notifyTarget = nullptr;
};

class CToolbarPaneFrame : public Tesk::CFrameWindow {
public:
    // Creates the frame in the parent and the pane in it, bound to the
    // program's main window. A null parent is an internal error (at the line
    // of the source given at construction).
    bool Create(HWND parent);
    // The pane's ideal size.
    SIZE GetPaneSize() const { return pane.GetIdealSize(); }
    RECT DoRecalcLayout(const RECT& client) override;

protected:
    CToolbarPaneFrame(CToolbarPane& pane, const char* sourceName, int nullParentLine)
        : pane(pane), sourceName(sourceName), nullParentLine(nullParentLine) {}

private:
    CToolbarPane& pane;
    const char* sourceName;
    int nullParentLine;
};
