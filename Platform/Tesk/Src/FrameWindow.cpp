#include "Tesk/FrameWindow.h"

namespace Tesk {

bool CFrameWindow::CreateEx(const WCHAR* className, const WCHAR* title, DWORD style, const RECT& rect, HWND parent,
                            UINT id) {
    if (!Create(className, title, style, rect, parent, id)) {
        return false;
    }
    RecalcLayout();
    return true;
}

void CFrameWindow::RecalcLayout() {
    if (IsWindow()) {
        DoRecalcLayout(GetClientRect());
    }
}

RECT CFrameWindow::DoRecalcLayout(const RECT& client) { return client; }

LRESULT CFrameWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = CWindow::WindowProc(message, wParam, lParam);
    if (message == WM_SIZE) {
        RecalcLayout();
    }
    return result;
}

} // namespace Tesk
