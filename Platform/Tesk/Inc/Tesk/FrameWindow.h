// Frame windows: a window that is also a command target and lays out what
// it holds whenever it changes size.
#pragma once

#include "Tesk/CmdTarget.h"
#include "Tesk/Window.h"

namespace Tesk {

class CFrameWindow : public CWindow, public CCmdTarget {
public:
    CFrameWindow() = default;

    // Creates the frame (a child window with WS_CHILD); see CWindow::Create.
    bool CreateEx(const WCHAR* className, const WCHAR* title, DWORD style, const RECT& rect, HWND parent = nullptr,
                  UINT id = 0);
    // Lays the frame out now: DoRecalcLayout with the client rectangle.
    void RecalcLayout();
    // Places what the frame holds in the client rectangle and returns the part
    // left for the frame's own children; the base places nothing.
    virtual RECT DoRecalcLayout(const RECT& client);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The rectangle CreateEx takes as "the default": the library picks the size.
constexpr RECT DefaultWindowRect = {0, 0, 0, 0};

} // namespace Tesk
