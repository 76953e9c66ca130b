// Window-system services on window handles: metrics, deferred positioning,
// child lists, cursor, capture, styles, layered windows and sounds.
#include "Tesk/App.h"
#include "Tesk/WinUser.h"

#include "WindowRegistry.h"

#include "Win/Errors.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QSizeGrip>
#include <QStyle>
#include <QWidget>

#include <vector>

using namespace Tesk;

// A batch of moves living on the heap. BeginDeferWindowPos creates it, and it is deleted either by
// EndDeferWindowPos or by a DeferWindowPos call that gets a bad window.
struct CDeferredPositions {
    struct CMove {
        HWND Window;
        HWND InsertAfter;
        int X;
        int Y;
        int Width;
        int Height;
        UINT Flags;
    };
    std::vector<CMove> Moves;
};

int GetSystemMetrics(int index) {
    // The style and the screens belong to the Qt application, so it has to exist before they are
    // asked for.
    EnsureApplication();
    QStyle* style = QApplication::style();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the sizes fall back to 1024 by 768, and the virtual screen then starts at
    // 0, 0 with the same size.
    const QRect full = screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
    const QRect available = screen != nullptr ? screen->availableGeometry() : full;
    switch (index) {
    case SM_CXSCREEN:
        return full.width();
    case SM_CYSCREEN:
        return full.height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return style->pixelMetric(QStyle::PM_ScrollBarExtent);
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXICON:
    case SM_CYICON:
        return style->pixelMetric(QStyle::PM_LargeIconSize);
    case SM_CXSMICON:
    case SM_CYSMICON:
        return style->pixelMetric(QStyle::PM_SmallIconSize);
    case SM_CYFULLSCREEN:
        return available.height();
    // The virtual screen spans all monitors, so its origin is negative when one lies to the left
    // of or above the primary.
    case SM_XVIRTUALSCREEN:
        return screen != nullptr ? screen->virtualGeometry().left() : 0;
    case SM_YVIRTUALSCREEN:
        return screen != nullptr ? screen->virtualGeometry().top() : 0;
    case SM_CXVIRTUALSCREEN:
        return screen != nullptr ? screen->virtualGeometry().width() : full.width();
    case SM_CYVIRTUALSCREEN:
        return screen != nullptr ? screen->virtualGeometry().height() : full.height();
    default:
        return 0;
    }
}

HDWP BeginDeferWindowPos(int count) {
    auto* batch = new CDeferredPositions;
    // The count is only a hint for the allocation: a negative one is taken as 0, and more moves
    // than announced still fit.
    batch->Moves.reserve(static_cast<size_t>(std::max(0, count)));
    return batch;
}

HDWP DeferWindowPos(HDWP batch, HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    if (batch == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!::IsWindow(window)) {
        // A bad window ends the whole batch. The caller must go on with the returned null and not
        // with the old pointer; passing that null to further calls just fails again.
        delete batch;
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    batch->Moves.push_back({window, insertAfter, x, y, width, height, flags});
    return batch;
}

BOOL EndDeferWindowPos(HDWP batch) {
    if (batch == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    BOOL result = TRUE;
    // Moves are applied one by one in the order they were added. A failing move doesn't stop the
    // later ones, but makes the result FALSE.
    for (const CDeferredPositions::CMove& move : batch->Moves) {
        if (!::SetWindowPos(move.Window, move.InsertAfter, move.X, move.Y, move.Width, move.Height, move.Flags)) {
            result = FALSE;
        }
    }
    delete batch;
    return result;
}

std::vector<HWND> GetChildWindows(HWND parent) {
    std::vector<HWND> children;
    QWidget* widget = Detail::WidgetOf(parent);
    if (widget == nullptr) {
        return children;
    }
    // Qt lists children from the bottom of the stack; the platform from the top.
    const QObjectList& objects = widget->children();
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        auto* child = qobject_cast<QWidget*>(*it);
        // A child that is a window of its own, such as a dialog with an owner, is a Qt child but
        // not a child window here.
        if (child == nullptr || child->isWindow()) {
            continue;
        }
        // Unregistered helper widgets are left out, and so is anything nested in them, as only
        // direct children are looked at.
        if (HWND handle = Detail::HandleOf(child)) {
            children.push_back(handle);
        }
    }
    return children;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    QWidget* widget = Detail::WidgetOf(window);
    if (widget == nullptr) {
        return FALSE;
    }
    if (rect != nullptr) {
        // The right and bottom edges are exclusive, so the differences are the size: 10, 20, 110,
        // 50 gives 100 by 30 pixels.
        widget->update(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top));
    } else {
        widget->update();
    }
    return TRUE;
}

BOOL GetCursorPos(POINT* point) {
    if (point == nullptr) {
        return FALSE;
    }
    EnsureApplication();
    const QPoint position = QCursor::pos();
    *point = POINT{position.x(), position.y()};
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    EnsureApplication();
    QCursor::setPos(x, y);
    return TRUE;
}

HWND GetCapture() {
    if (QCoreApplication::instance() == nullptr) {
        return nullptr;
    }
    // Ancestors are searched because the grabber may be an unregistered inner part of a control;
    // the control's handle is then reported. Without a grabber the result is null.
    return Detail::HandleOf(QWidget::mouseGrabber(), true);
}

DWORD GetWindowStyle(HWND window) {
    Detail::CWindowRecord* record = Detail::FindWindowRecord(window);
    if (record == nullptr) {
        return 0;
    }
    // The stored visible and disabled bits may be out of date, so both are masked out and taken
    // from the live window instead.
    DWORD style = record->Style & ~(WS_VISIBLE | WS_DISABLED);
    if (record->Widget->isVisible()) {
        style |= WS_VISIBLE;
    }
    if (::IsWindowEnabled(window) == FALSE) {
        style |= WS_DISABLED;
    }
    return style;
}

// Changes only the stored bits and not the widget. WS_VISIBLE and WS_DISABLED set here have no
// effect on what GetWindowStyle returns.
void SetWindowStyle(HWND window, DWORD style) {
    if (Detail::CWindowRecord* record = Detail::FindWindowRecord(window)) {
        record->Style = style;
    }
}

BOOL SetLayeredWindowAttributes(HWND window, DWORD key, BYTE alpha, DWORD flags) {
    QWidget* widget = Detail::WidgetOf(window);
    if (widget == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Opacity runs from 0.0 to 1.0, so alpha 255 is fully opaque and 51 becomes 0.2. Without
    // LWA_ALPHA it stays as it was.
    if ((flags & LWA_ALPHA) != 0) {
        widget->setWindowOpacity(alpha / 255.0);
    }
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND window, DWORD* key, BYTE* alpha, DWORD* flags) {
    QWidget* widget = Detail::WidgetOf(window);
    if (widget == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (key != nullptr) {
        *key = 0;
    }
    // Rounded, because the product can land just below a whole number and a plain cast would then
    // lose one step.
    if (alpha != nullptr) {
        *alpha = static_cast<BYTE>(std::lround(widget->windowOpacity() * 255.0));
    }
    if (flags != nullptr) {
        *flags = LWA_ALPHA;
    }
    return TRUE;
}

BOOL MessageBeep(UINT type) {
    BeepIfConsoleSession();
    return TRUE;
}

// Left and top edges belong to the rectangle, right and bottom do not: 0, 0, 10, 10 contains 9, 9
// but not 10, 10. A null rectangle contains nothing.
BOOL PtInRect(const RECT* rect, POINT point) {
    return rect != nullptr && point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
                           point.y < rect->bottom
                   ? TRUE
                   : FALSE;
}

BOOL SetWindowTrackSize(HWND window, const SIZE* minimum, const SIZE* maximum) {
    QWidget* widget = Detail::WidgetOf(window);
    if (widget == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The limits are of the window; Qt's are of its client area.
    const QSize frame = widget->isWindow() ? widget->frameGeometry().size() - widget->size() : QSize(0, 0);
    // With a frame of 16 by 39, a minimum of 300 by 200 becomes 284 by 161. A minimum smaller than
    // the frame is held at 0, and a null one removes the limit.
    widget->setMinimumSize(minimum != nullptr ? std::max(0, static_cast<int>(minimum->cx) - frame.width()) : 0,
                           minimum != nullptr ? std::max(0, static_cast<int>(minimum->cy) - frame.height()) : 0);
    // Each side is limited on its own: a maximum of 0 or less leaves that side unlimited, as a
    // null maximum does for both.
    widget->setMaximumSize(
            maximum != nullptr && maximum->cx > 0 ? static_cast<int>(maximum->cx) - frame.width() : QWIDGETSIZE_MAX,
            maximum != nullptr && maximum->cy > 0 ? static_cast<int>(maximum->cy) - frame.height() : QWIDGETSIZE_MAX);
    return TRUE;
}

BOOL SetSizeGrip(HWND window, const RECT* box) {
    QWidget* widget = Detail::WidgetOf(window);
    if (widget == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The grip is found again by its object name, so repeated calls move one grip instead of
    // adding more. Only direct children are searched, so a grip inside a nested window isn't taken
    // by mistake.
    auto* grip = widget->findChild<QSizeGrip*>(QStringLiteral("SizeGrip"), Qt::FindDirectChildrenOnly);
    // A null or empty box removes the grip; deleting null is harmless when there was none.
    if (box == nullptr || box->right <= box->left || box->bottom <= box->top) {
        delete grip;
        return TRUE;
    }
    if (grip == nullptr) {
        grip = new QSizeGrip(widget);
        grip->setObjectName(QStringLiteral("SizeGrip"));
    }
    grip->setGeometry(box->left, box->top, box->right - box->left, box->bottom - box->top);
    // Raised above its siblings so that they don't cover it, and shown explicitly because a child
    // added to a visible widget starts hidden.
    grip->raise();
    grip->show();
    return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    QWidget* root = Detail::WidgetOf(dialog);
    QWidget* start = Detail::WidgetOf(control);
    if (root == nullptr || start == nullptr) {
        return nullptr;
    }
    auto step = [previous](QWidget* widget) {
        return previous ? widget->previousInFocusChain() : widget->nextInFocusChain();
    };
    // The focus chain is a ring through the whole top-level window, so the walk ends on coming
    // back to the start, and widgets outside the dialog have to be filtered out.
    for (QWidget* next = step(start); next != nullptr && next != start; next = step(next)) {
        if (root->isAncestorOf(next) && next->isEnabled() && next->isVisible() &&
            (next->focusPolicy() & Qt::TabFocus) != 0) {
            // Ancestors are not searched here: an inner part of a control that takes focus but has
            // no handle is passed over.
            if (HWND handle = Detail::HandleOf(next)) {
                return handle;
            }
        }
    }
    return nullptr;
}

// Returns the former identifier. A result of 0 can mean either an unknown window or an identifier
// that was 0.
int SetDlgCtrlID(HWND window, int id) {
    Detail::CWindowRecord* record = Detail::FindWindowRecord(window);
    if (record == nullptr) {
        return 0;
    }
    const int previous = record->Id;
    record->Id = id;
    return previous;
}

HWND SetParentWindow(HWND window, HWND parent) {
    QWidget* widget = Detail::WidgetOf(window);
    QWidget* parentWidget = Detail::WidgetOf(parent);
    if (widget == nullptr || parentWidget == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Read before the move, while the old parent is still known. It is null when no registered
    // window was above, and unlike a failure this sets no error.
    HWND previous = Detail::HandleOf(widget->parentWidget(), true);
    const QPoint position = widget->pos();
    // isHidden tells the widget's own state, whereas isVisible would also be false merely because
    // a parent isn't shown.
    const bool visible = !widget->isHidden();
    // Changing the parent hides the widget and resets its position, so both are restored
    // afterwards. The same coordinates now count from the new parent.
    widget->setParent(parentWidget);
    widget->move(position);
    widget->setVisible(visible);
    return previous;
}
