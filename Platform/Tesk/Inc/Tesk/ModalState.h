// Modal state (a window over a disabled parent) and the wait cursor.
#pragma once

#include "Tesk/WinUser.h"

namespace Tesk {

// Keeps the parent disabled while the window is up. States nest; the current
// one is the innermost.
class CModalState {
public:
    CModalState() = default;
    CModalState(const CModalState&) = delete;
    CModalState& operator=(const CModalState&) = delete;
    ~CModalState();

    // Disables the parent (when it is enabled) for the window; false when the
    // state is already begun.
    bool Begin(HWND window, HWND parent);
    // Enables the parent again when this state disabled it.
    void End();
    bool IsActive() const { return m_active; }
    HWND GetWindow() const { return m_window; }
    static CModalState* GetCurrent();

private:
    bool m_active = false;
    bool m_disabledParent = false;
    HWND m_window = nullptr;
    HWND m_parent = nullptr;
    CModalState* m_previous = nullptr;
};

// Shows the wait cursor for its lifetime; instances nest.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    // Shows the wait cursor again after something changed the cursor.
    void Restore();
    // Whether the wait cursor is shown now.
    static bool IsShown();
};

} // namespace Tesk
