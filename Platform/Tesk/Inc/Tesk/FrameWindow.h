// Frame windows: a window that is also a command target and lays out what
// it holds whenever it changes size. A frame can hold panes docked at its
// edges and one work-area window that fills what the panes leave; a
// top-level frame keeps its placement (normal rectangle and show state).
#pragma once

#include "Tesk/CmdTarget.h"
#include "Tesk/Menu.h"
#include "Tesk/Window.h"

#include <vector>

namespace Tesk {

// The edges a pane can be docked at.
enum TDockSide { DOCK_TOP = 0, DOCK_BOTTOM = 1, DOCK_RIGHT = 2, DOCK_LEFT = 3 };

// Where a top-level window lies when it is neither minimised nor maximised,
// and how it is shown (SW_SHOWNORMAL, SW_SHOWMINIMIZED or SW_SHOWMAXIMIZED).
// A minimised window tells whether it would come back maximised.
struct CWindowPlacement {
    RECT NormalRect{0, 0, 0, 0};
    int ShowCommand = SW_SHOWNORMAL;
    bool RestoreMaximized = false;
};

bool GetWindowPlacement(HWND window, CWindowPlacement& placement);

class CFrameWindow : public CWindow, public CCmdTarget {
public:
    CFrameWindow() = default;

    // Creates the frame (a child window with WS_CHILD); see CWindow::Create.
    // A top-level frame created with DefaultWindowRect gets the library's
    // default size, centred on the screen when SetCenterOnFirstShow was called.
    bool CreateEx(const WCHAR* className, const WCHAR* title, DWORD style, const RECT& rect, HWND parent = nullptr,
                  UINT id = 0);
    // Lays the frame out now: DoRecalcLayout with the client rectangle.
    void RecalcLayout();
    // Places the docked panes (in the order they were docked, each taking its
    // current width or height from what is left) and the work-area window in
    // the rest; returns that rest. Hidden panes take no room.
    virtual RECT DoRecalcLayout(const RECT& client);

    // Docks a child window at an edge of the frame; a pane docked already
    // moves to the new side (at the end of the order). False for a window that is not there.
    bool AddDockedPane(CWindow& pane, TDockSide side);
    // False when the pane was not docked.
    bool RemoveDockedPane(CWindow& pane);
    // The side a pane is docked at, or -1.
    int GetDockSide(const CWindow& pane) const;

    void SetWorkAreaWindow(CWindow* window) { workArea = window; }
    CWindow* GetWorkAreaWindow() const { return workArea; }

    // Adds the entries of a named accelerator table of the template sets to
    // the frame's accelerators (the tables added first act first). False
    // when there is no such table.
    bool AddAccelerators(const std::u16string& name);
    // The key name of the first accelerator of the frame for the command, or empty.
    virtual std::u16string FindAccelName(UINT command);

    void SetCenterOnFirstShow(bool center = true) { centerOnFirstShow = center; }

    // Moves a top-level frame to its normal rectangle, then shows it with the
    // show command.
    void SetPlacement(const RECT& normalRect, int showCommand);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct CDockedPane {
        CWindow* Pane;
        TDockSide Side;
    };
    std::vector<CDockedPane> docked;
    CWindow* workArea = nullptr;
    CAcceleratorTable accelerators;
    bool centerOnFirstShow = false;
};

// The rectangle CreateEx takes as "the default": the library picks the size.
constexpr RECT DefaultWindowRect = {0, 0, 0, 0};

// The size the library gives a top-level frame created with DefaultWindowRect.
constexpr SIZE DefaultFrameSize = {1024, 720};

// The work area (the screen without its panels) of the screen nearest a point.
RECT GetNearestWorkArea(POINT point);

} // namespace Tesk
