/*
 * Gives frame windows their place on the screen and divides their client area between docked panes
 * and one work area. CreateEx chooses a rectangle for a top-level frame when the given one is
 * empty, creates the window and runs the first layout; later WM_SIZE messages reach the same
 * layout through WindowProc. The layout walks the docked list in order, so the order of docking
 * decides which pane takes the full length of its edge. SetPlacement applies a rectangle and a
 * show command such as GetWindowPlacement reads from a window.
 */
#include "Tesk/FrameWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

#include "WindowRegistry.h"

namespace Tesk {

namespace {

bool IsEmptyRect(const RECT& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

} // namespace

bool GetWindowPlacement(HWND window, CWindowPlacement& placement) {
    QWidget* widget = Detail::WidgetOf(window);
    if (widget == nullptr) {
        return false;
    }
    // Before the first show the geometry is the normal rectangle itself.
    const QRect normal = widget->isMaximized() || widget->isMinimized() || widget->isFullScreen()
                                 ? widget->normalGeometry()
                                 : widget->geometry();
    // Right and bottom are built from the size because QRect::right() is left + width - 1, while a
    // RECT ends one past the last pixel: left 10 and width 100 give right 110, not 109.
    placement.NormalRect =
            RECT{normal.left(), normal.top(), normal.left() + normal.width(), normal.top() + normal.height()};
    // Kept apart from ShowCommand: a window minimized while maximized has both state bits, so this
    // stays true although the command below says minimized.
    placement.RestoreMaximized = (widget->windowState() & Qt::WindowMaximized) != 0;
    // Minimized is tested first for the same reason; the other order would report such a window as
    // maximized.
    if (widget->isMinimized()) {
        placement.ShowCommand = SW_SHOWMINIMIZED;
    } else if (widget->isMaximized()) {
        placement.ShowCommand = SW_SHOWMAXIMIZED;
    } else {
        placement.ShowCommand = SW_SHOWNORMAL;
    }
    return true;
}

// A point on no screen, in a gap or beyond the desktop, gets the screen with the smallest squared
// distance. With no screen at all the result is a rectangle of the default frame size at the
// origin.
RECT GetNearestWorkArea(POINT point) {
    const QPoint at(point.x, point.y);
    QScreen* nearest = QGuiApplication::screenAt(at);
    if (nearest == nullptr) {
        long best = -1;
        for (QScreen* screen : QGuiApplication::screens()) {
            const QRect area = screen->geometry();
            // Zero while the point lies within the screen's span on this axis. For a screen from 0
            // to 1919, x = 2000 gives 81 and x = -30 gives 30.
            const long dx = std::max({area.left() - at.x(), 0, at.x() - area.right()});
            const long dy = std::max({area.top() - at.y(), 0, at.y() - area.bottom()});
            // The strict comparison keeps the first of several equally near screens; the negative
            // start value lets the first screen in.
            if (best < 0 || dx * dx + dy * dy < best) {
                best = dx * dx + dy * dy;
                nearest = screen;
            }
        }
    }
    if (nearest == nullptr) {
        return RECT{0, 0, DefaultFrameSize.cx, DefaultFrameSize.cy};
    }
    const QRect area = nearest->availableGeometry();
    return RECT{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

bool CFrameWindow::CreateEx(const WCHAR* className, const WCHAR* title, DWORD style, const RECT& rect, HWND parent,
                            UINT id) {
    const bool topLevel = (style & WS_CHILD) == 0;
    RECT placed = rect;
    // A child window keeps its rectangle even when it is empty; only a top-level frame gets a
    // default place.
    if (topLevel && IsEmptyRect(rect)) {
        const RECT area = GetNearestWorkArea(POINT{1, 1});
        const int width = std::min<int>(DefaultFrameSize.cx, area.right - area.left);
        const int height = std::min<int>(DefaultFrameSize.cy, area.bottom - area.top);
        int left = area.left + 40;
        int top = area.top + 40;
        if (centerOnFirstShow) {
            // A width of 800 in an area from 0 to 1920 gives left 560.
            left = area.left + (area.right - area.left - width) / 2;
            top = area.top + (area.bottom - area.top - height) / 2;
        }
        placed = RECT{left, top, left + width, top + height};
    }
    if (!Create(className, title, style, placed, parent, id)) {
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

// A pane keeps its own thickness and is stretched along its side over all that is left. In a
// client of 800 x 600, a top pane 30 high and then a left pane 200 wide get (0, 0, 800, 30) and
// (0, 30, 200, 600); the work area gets (200, 30, 800, 600), which is also the result.
RECT CFrameWindow::DoRecalcLayout(const RECT& client) {
    RECT rest = client;
    for (const CDockedPane& entry : docked) {
        CWindow& pane = *entry.Pane;
        // A pane hidden on its own takes no room; one in a frame not shown yet does.
        QWidget* widget = Detail::WidgetOf(pane);
        if (widget == nullptr || widget->isHidden()) {
            continue;
        }
        const RECT own = pane.GetWindowRect();
        // Cut to the space that is left, so that the edges of the rest never cross: a pane 200
        // high with 150 left gets 150.
        const LONG width = std::min(own.right - own.left, std::max<LONG>(rest.right - rest.left, 0));
        const LONG height = std::min(own.bottom - own.top, std::max<LONG>(rest.bottom - rest.top, 0));
        // Starts as the whole rest, so each case has to move only the inner edge.
        RECT placed = rest;
        switch (entry.Side) {
        case DOCK_TOP:
            placed.bottom = rest.top + height;
            rest.top = placed.bottom;
            break;
        case DOCK_BOTTOM:
            placed.top = rest.bottom - height;
            rest.bottom = placed.top;
            break;
        case DOCK_RIGHT:
            placed.left = rest.right - width;
            rest.right = placed.left;
            break;
        case DOCK_LEFT:
            placed.right = rest.left + width;
            rest.left = placed.right;
            break;
        }
        pane.MoveWindow(placed);
    }
    if (workArea != nullptr && workArea->IsWindow()) {
        workArea->MoveWindow(rest);
    }
    return rest;
}

// The list keeps a pointer to the pane, so the pane must be removed before it is destroyed.
// Docking a pane again moves it to the end of the order. No layout runs here; the change shows
// with the next one.
bool CFrameWindow::AddDockedPane(CWindow& pane, TDockSide side) {
    if (!pane.IsWindow()) {
        return false;
    }
    RemoveDockedPane(pane);
    docked.push_back(CDockedPane{&pane, side});
    return true;
}

bool CFrameWindow::RemoveDockedPane(CWindow& pane) {
    const auto found =
            std::find_if(docked.begin(), docked.end(), [&](const CDockedPane& entry) { return entry.Pane == &pane; });
    if (found == docked.end()) {
        return false;
    }
    docked.erase(found);
    return true;
}

int CFrameWindow::GetDockSide(const CWindow& pane) const {
    for (const CDockedPane& entry : docked) {
        if (entry.Pane == &pane) {
            return entry.Side;
        }
    }
    return -1;
}

// Adds to the entries of earlier calls, so several tables can work together. A name that cannot be
// loaded leaves everything as it was.
bool CFrameWindow::AddAccelerators(const std::u16string& name) {
    CAcceleratorTable table;
    if (!table.Load(name)) {
        return false;
    }
    for (const ACCEL& entry : table.GetEntries()) {
        accelerators.Add(entry);
    }
    SetAccelerators(accelerators);
    return true;
}

// Accelerator entries hold 16-bit commands, so the id is cut to a WORD before the search.
std::u16string CFrameWindow::FindAccelName(UINT command) { return accelerators.GetKeyName(static_cast<WORD>(command)); }

// An empty rectangle leaves the geometry alone, but the show command still applies. The geometry
// is set first so that the window does not appear at its old place and then jump.
void CFrameWindow::SetPlacement(const RECT& normalRect, int showCommand) {
    QWidget* widget = Detail::WidgetOf(m_hWnd);
    if (widget == nullptr) {
        return;
    }
    if (!IsEmptyRect(normalRect)) {
        widget->setGeometry(normalRect.left, normalRect.top, normalRect.right - normalRect.left,
                            normalRect.bottom - normalRect.top);
    }
    ShowWindow(showCommand);
}

LRESULT CFrameWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = CWindow::WindowProc(message, wParam, lParam);
    if (message == WM_SIZE) {
        RecalcLayout();
    }
    return result;
}

} // namespace Tesk
