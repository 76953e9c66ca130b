/*
 * Carries Win32-style window calls and messages onto Qt widgets. Qt events reach CWindowWidget,
 * which turns them into messages for SendMessageW; that looks up the handle's record and calls
 * WindowProc of the CWindow linked there, or the control's default handling if none is linked. The
 * record's Object and the object's m_hWnd form that link, and creating, subclassing, detaching and
 * destroying have to keep both in step. A handler may destroy its window during a message, so
 * Create and PositionChanged look the handle up again after a send.
 */
#include "Tesk/Window.h"

#include "Tesk/App.h"
#include "Tesk/Menu.h"

#include "Drawing/OwnerDrawWidgets.h"
#include "WindowRegistry.h"
#include "WindowWidget.h"

#include "Win/Errors.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QPushButton>
#include <QScreen>

#include <vector>

namespace Tesk {

// Lets the free DestroyWindow function cut an object loose from its window. With m_hWnd null and
// m_ownsWindow false, the object's destructor does not try to destroy the window a second time.
struct CWindowAccess {
    static void Forget(CWindow* window) {
        window->m_hWnd = nullptr;
        window->m_ownsWindow = false;
    }
};

namespace Detail {

Qt::KeyboardModifiers& KeyModifiersOfCurrentEvent() {
    static Qt::KeyboardModifiers modifiers;
    return modifiers;
}

namespace {

// How long the window system's moves and sizes must pause before the
// size-move loop counts as ended: longer than the gap between two steps of
// one drag, short enough that the end follows the release at once to the eye.
constexpr int sizeMovePauseMs = 250;

// Drops the message when there is no handle: Qt can deliver events to a widget before it is
// registered or after DestroyWindow unregistered it.
void SendGuarded(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window != nullptr) {
        CallGuarded([=] { ::SendMessageW(window, message, wParam, lParam); });
    }
}

} // namespace

CWindowWidget::CWindowWidget(QWidget* parent, Qt::WindowFlags flags, bool isDialog)
    : QWidget(parent, flags), m_isDialog(isDialog) {
    m_sizeMoveEnd.setSingleShot(true);
    m_sizeMoveEnd.setInterval(sizeMovePauseMs);
    QObject::connect(&m_sizeMoveEnd, &QTimer::timeout, this, [this] { EndSizeMove(); });
}

// Reports a move or resize, and brackets a run of steps from the window system with
// WM_ENTERSIZEMOVE and WM_EXITSIZEMOVE. The end is inferred from a pause: with steps at 0, 100 and
// 200 ms the timer is restarted each time, and WM_EXITSIZEMOVE goes out at about 450 ms.
void CWindowWidget::PositionChanged(bool fromWindowSystem) {
    HWND window = HandleOf(this);
    if (window == nullptr) {
        return;
    }
    SendGuarded(window, WM_WINDOWPOSCHANGED, 0, 0);
    // Moves made by the program itself are not spontaneous and start no run. The handle is looked
    // up again because the handler just called may have destroyed the window; the widget itself
    // lives on until deleteLater takes effect.
    if (!fromWindowSystem || !isWindow() || !isVisible() || HandleOf(this) == nullptr) {
        return;
    }
    if (!m_inSizeMove) {
        m_inSizeMove = true;
        SendGuarded(window, WM_ENTERSIZEMOVE, 0, 0);
    }
    m_sizeMoveEnd.start();
}

void CWindowWidget::EndSizeMove() {
    if (!m_inSizeMove) {
        return;
    }
    // Cleared before sending, so a step that arrives while the handler runs opens a new run.
    m_inSizeMove = false;
    SendGuarded(HandleOf(this), WM_EXITSIZEMOVE, 0, 0);
}

void CWindowWidget::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    PositionChanged(event->spontaneous());
}

void CWindowWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isWindow()) {
        return;
    }
    // Qt names the new active window before it tells the old one.
    const bool active = isActiveWindow();
    // On deactivation the window that takes over goes along in lParam; it is null when the focus
    // leaves the application.
    QWidget* other = active ? nullptr : QApplication::activeWindow();
    SendGuarded(HandleOf(this), WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE,
                reinterpret_cast<LPARAM>(other != nullptr ? HandleOf(other) : nullptr));
}

void CWindowWidget::SetMinimumTrack(SIZE size) { setMinimumSize(static_cast<int>(size.cx), static_cast<int>(size.cy)); }

void CWindowWidget::closeEvent(QCloseEvent* event) {
    // The close button asks the window; whether it closes is the window's choice.
    event->ignore();
    HWND window = HandleOf(this);
    if (window != nullptr) {
        CallGuarded([window] { ::SendMessageW(window, WM_CLOSE, 0, 0); });
    }
}

// Gives dialogs their keyboard rules: Escape sends the IDCANCEL command and Enter presses a
// button. Other windows, and keys held with Ctrl or Alt, take Qt's normal path. A focused control
// sees the key first; it comes up here when the control ignores it.
void CWindowWidget::keyPressEvent(QKeyEvent* event) {
    HWND window = HandleOf(this);
    if (!m_isDialog || window == nullptr || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        HWND cancel = ::GetDlgItem(window, IDCANCEL);
        CallGuarded([=] {
            ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        });
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The focused push button acts; otherwise the default button.
        if (auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
            focused != nullptr && isAncestorOf(focused)) {
            focused->click();
            return;
        }
        // The search stops at the first default push button inside this dialog. If there is none,
        // the control with IDOK stands in; if that is missing too, the command still goes out as
        // IDOK with a null control.
        int defaultId = IDOK;
        HWND defaultButton = nullptr;
        ForEachWindow([&](HWND handle, CWindowRecord& record) {
            if (record.Kind == CK_DefaultPushButton && isAncestorOf(record.Widget.data())) {
                defaultId = record.Id;
                defaultButton = handle;
                return false;
            }
            return true;
        });
        if (defaultButton == nullptr) {
            defaultButton = ::GetDlgItem(window, defaultId);
        }
        // A disabled default button swallows Enter: nothing is sent, and the key is not passed on
        // to Qt either.
        if (defaultButton != nullptr && !::IsWindowEnabled(defaultButton)) {
            return;
        }
        CallGuarded([=] {
            ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(defaultId), BN_CLICKED),
                           reinterpret_cast<LPARAM>(defaultButton));
        });
        return;
    }
    QWidget::keyPressEvent(event);
}

void CWindowWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    HWND window = HandleOf(this);
    // WM_SIZE goes out first, with the client size packed into lParam: 640 by 480 gives
    // 0x01E00280, width in the low word. PositionChanged finds the handle afresh, so a WM_SIZE
    // handler may destroy the window.
    if (window != nullptr) {
        const QSize size = event->size();
        CallGuarded([=] {
            ::SendMessageW(window, WM_SIZE, 0,
                           MAKELPARAM(static_cast<WORD>(size.width()), static_cast<WORD>(size.height())));
        });
        PositionChanged(event->spontaneous());
    }
}

} // namespace Detail

CWindow::CWindow() = default;

CWindow::CWindow(HWND window) : m_hWnd(window) {}

// An owned window goes down with its object; WM_DESTROY then arrives while this destructor runs,
// so overrides in derived classes are no longer reached. A subclassed window stays, but its record
// must stop pointing here, or the next message would go to a deleted object. The Object check
// leaves the record alone when another CWindow has taken it over.
CWindow::~CWindow() {
    if (m_ownsWindow && IsWindow()) {
        ::DestroyWindow(m_hWnd);
    } else if (Detail::CWindowRecord* record = Detail::FindWindowRecord(m_hWnd);
               record != nullptr && record->Object == this) {
        record->Object = nullptr;
    }
    delete m_accelerators;
}

// Makes a plain child or top-level window. The order matters: the record is registered with its
// Object set before WM_CREATE is sent, so that the message finds this object, and the window is
// shown last. Fails with an error set when this object already has a window, the parent handle is
// unknown, or a child has no parent.
bool CWindow::Create(const WCHAR* className, const WCHAR* title, DWORD style, const RECT& rect, HWND parent, UINT id) {
    EnsureApplication();
    if (IsWindow()) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return false;
    }
    QWidget* parentWidget = Detail::WidgetOf(parent);
    if (parent != nullptr && parentWidget == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    const bool child = (style & WS_CHILD) != 0;
    if (child && parentWidget == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    QWidget* widget = nullptr;
    if (child) {
        widget = new Detail::CWindowWidget(parentWidget, Qt::WindowFlags(), false);
    } else {
        Qt::WindowFlags flags = Qt::Window;
        // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME together, so both must be set to count
        // as a caption. A popup with WS_BORDER alone is therefore frameless.
        if ((style & WS_POPUP) != 0 && (style & WS_CAPTION) != WS_CAPTION) {
            flags |= Qt::FramelessWindowHint;
        }
        widget = new Detail::CWindowWidget(parentWidget, flags, false);
    }
    Detail::CWindowRecord record;
    record.Object = this;
    record.Id = child ? static_cast<int>(id) : 0;
    record.ClassName = className != nullptr ? className : u"";
    record.Style = style;
    record.Text = title != nullptr ? title : u"";
    m_hWnd = Detail::RegisterWindow(widget, record);
    m_ownsWindow = true;
    widget->setWindowTitle(Detail::ToQString(record.Text));
    // An empty or inverted rectangle leaves position and size to Qt. Otherwise {10, 20, 110, 70}
    // becomes a 100 by 50 widget at (10, 20).
    if (rect.right > rect.left && rect.bottom > rect.top) {
        widget->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    }
    if ((style & WS_DISABLED) != 0) {
        widget->setEnabled(false);
    }
    SendMessage(WM_CREATE, 0, 0);
    // The WM_CREATE handler may have destroyed the window. The widget is then waiting for deletion
    // and must not be shown, and the result is false.
    if ((style & WS_VISIBLE) != 0 && IsWindow()) {
        widget->show();
    }
    return IsWindow();
}

// The same sequence for a control whose widget Detail::CreateControlWindow makes. WS_CHILD is
// added whatever the caller passed, and a failure there is reported as ERROR_INVALID_HANDLE
// whatever its cause.
bool CWindow::CreateControlWindow(const WCHAR* className, const std::u16string& text, DWORD style, DWORD extendedStyle,
                                  const RECT& rect, HWND parent, UINT id) {
    if (IsWindow()) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return false;
    }
    HWND window = Detail::CreateControlWindow(className, text, style | WS_CHILD, extendedStyle, rect, parent,
                                              static_cast<int>(id), this);
    if (window == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    AdoptWindow(window);
    SendMessage(WM_CREATE, 0, 0);
    if ((style & WS_VISIBLE) != 0 && IsWindow()) {
        ::ShowWindow(window, SW_SHOW);
    }
    return IsWindow();
}

bool CWindow::DestroyWindow() { return ::DestroyWindow(m_hWnd) != FALSE; }

// Borrows a handle for making calls on it. The record is left as it is, so attaching alone does
// not bring the window's messages to this object; SubclassWindow does.
void CWindow::Attach(HWND window) {
    m_hWnd = window;
    m_ownsWindow = false;
}

// Gives the handle back alive: the destructor will no longer destroy the window, and a link to
// this object is cut.
HWND CWindow::Detach() {
    HWND window = m_hWnd;
    if (Detail::CWindowRecord* record = Detail::FindWindowRecord(window); record != nullptr && record->Object == this) {
        record->Object = nullptr;
    }
    m_hWnd = nullptr;
    m_ownsWindow = false;
    return window;
}

void CWindow::AdoptWindow(HWND window) {
    m_hWnd = window;
    m_ownsWindow = true;
    if (Detail::CWindowRecord* record = Detail::FindWindowRecord(window)) {
        record->Object = this;
    }
}

bool CWindow::IsWindow() const { return ::IsWindow(m_hWnd) != FALSE; }

CWindow* CWindow::FromHandle(HWND window) {
    Detail::CWindowRecord* record = Detail::FindWindowRecord(window);
    return record != nullptr ? record->Object : nullptr;
}

BOOL CWindow::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

LRESULT CWindow::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

UINT_PTR CWindow::SetTimer(UINT_PTR id, UINT milliseconds) { return ::SetTimer(m_hWnd, id, milliseconds, nullptr); }

BOOL CWindow::KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

void CWindow::SetWindowText(const std::u16string& text) { ::SetWindowTextW(m_hWnd, text.c_str()); }

std::u16string CWindow::GetWindowText() const { return ::GetWindowTextW(m_hWnd); }

bool CWindow::ShowWindow(int command) { return ::ShowWindow(m_hWnd, command) != FALSE; }

bool CWindow::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd) != FALSE; }

bool CWindow::EnableWindow(bool enable) { return ::EnableWindow(m_hWnd, enable ? TRUE : FALSE) != FALSE; }

bool CWindow::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd) != FALSE; }

bool CWindow::IsEnabledWithParents() const {
    if (!IsWindow()) {
        return false;
    }
    for (HWND window = m_hWnd; window != nullptr; window = ::GetParent(window)) {
        if (!::IsWindowEnabled(window)) {
            return false;
        }
    }
    return true;
}

HWND CWindow::GetParent() const { return ::GetParent(m_hWnd); }

int CWindow::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }

RECT CWindow::GetClientRect() const {
    RECT rect{0, 0, 0, 0};
    ::GetClientRect(m_hWnd, &rect);
    return rect;
}

RECT CWindow::GetWindowRect() const {
    RECT rect{0, 0, 0, 0};
    ::GetWindowRect(m_hWnd, &rect);
    return rect;
}

bool CWindow::MoveWindow(const RECT& rect, bool repaint) {
    return ::MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, repaint) != FALSE;
}

// Centers the frame over the given owner or the parent, or on the primary screen's free area when
// that one is hidden or missing. An owner whose client area starts at (100, 100) and is 400 by 300
// has its center at (299, 249), and a 200 by 100 frame lands at (200, 200).
void CWindow::CenterWindow(HWND alternateOwner) {
    QWidget* widget = Detail::WidgetOf(m_hWnd);
    if (widget == nullptr) {
        return;
    }
    QWidget* owner = Detail::WidgetOf(alternateOwner != nullptr ? alternateOwner : GetParent());
    QRect area;
    if (owner != nullptr && owner->isVisible()) {
        area = QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size());
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    QRect frame = widget->frameGeometry();
    frame.moveCenter(area.center());
    widget->move(frame.topLeft());
}

HWND CWindow::GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }

// The object keeps its own copy, so a pointer from GetAccelerators does not outlive the next call
// or the object.
void CWindow::SetAccelerators(const CAcceleratorTable& table) {
    delete m_accelerators;
    m_accelerators = new CAcceleratorTable(table);
}

const CAcceleratorTable* CWindow::GetAccelerators() const { return m_accelerators; }

// Offers a message in a fixed order: the message map, then for WM_COMMAND and WM_NOTIFY the
// routing of a CCmdTarget, then the virtual handlers, and last DefWindowProc. Whoever handles it
// first ends the walk, so a map entry that handles WM_CLOSE keeps OnClose from being called.
LRESULT CWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (auto* target = dynamic_cast<CCmdTarget*>(this)) {
        LRESULT result = 0;
        if (target->DispatchMapMessage(message, wParam, lParam, result)) {
            return result;
        }
        if (message == WM_COMMAND) {
            // Menu items, buttons and accelerators (code 1) are commands.
            const WORD code = HIWORD(wParam);
            // A menu item 100 arrives as wParam 100, so its code is 0 and it is routed as
            // CN_COMMAND; a control's code 768 goes through unchanged. OnCommand further down gets
            // the raw code in either case.
            if (target->OnCmdMsg(LOWORD(wParam), code <= 1 ? CN_COMMAND : code, nullptr)) {
                return 0;
            }
        } else if (message == WM_NOTIFY) {
            if (target->OnMsgNotify(reinterpret_cast<NMHDR*>(lParam), &result)) {
                return result;
            }
        }
    }
    switch (message) {
    case WM_IDLEUPDATECMDUI:
        OnIdleUpdateCmdUI();
        return 0;
    case WM_COMMAND:
        if (OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam))) {
            return 0;
        }
        break;
    case WM_NOTIFY:
        if (const auto* header = reinterpret_cast<const NMHDR*>(lParam)) {
            LRESULT result = 0;
            if (OnNotify(*header, result)) {
                return result;
            }
        }
        break;
    case WM_TIMER:
        OnTimer(static_cast<UINT_PTR>(wParam));
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
        return Detail::ReflectOwnerDraw(m_hWnd, message, lParam);
    default:
        break;
    }
    return DefWindowProc(message, wParam, lParam);
}


// Takes what no map entry or handler dealt with. The record is looked up again, so the call
// returns 0 once the window is gone, as for WM_NCDESTROY, which is sent after m_hWnd was cleared.
LRESULT CWindow::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    Detail::CWindowRecord* record = Detail::FindWindowRecord(m_hWnd);
    if (record == nullptr) {
        return 0;
    }
    if (message == WM_CLOSE) {
        ::DestroyWindow(m_hWnd);
        return 0;
    }
    return Detail::ControlProc(m_hWnd, *record, message, wParam, lParam);
}

bool CWindow::OnCommand(WORD id, WORD notifyCode, HWND control) { return false; }

bool CWindow::OnNotify(const NMHDR& header, LRESULT& result) { return false; }

void CWindow::OnTimer(UINT_PTR id) {}

// An override that does not destroy the window keeps it open, because WindowProc returns right
// after this call.
void CWindow::OnClose() { DestroyWindow(); }

void CWindow::OnDestroy() {}

void CWindow::OnAttach() {}

void CWindow::OnDetach() {}

bool CWindow::PreTranslateMessage(MSG& message) { return false; }

void CWindow::OnIdleUpdateCmdUI() {}

// Links this object, which must not hold a handle yet, to an existing window without owning it. An
// object linked before is replaced, and UnsubclassWindow does not put it back but leaves the
// window without one. OnAttach runs once the link is in place, so it can use the handle.
bool CWindow::SubclassWindow(HWND window) {
    Detail::CWindowRecord* record = Detail::FindWindowRecord(window);
    if (record == nullptr || m_hWnd != nullptr) {
        SetLastError(record == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_FUNCTION);
        return false;
    }
    m_hWnd = window;
    m_ownsWindow = false;
    record->Object = this;
    OnAttach();
    return true;
}

HWND CWindow::UnsubclassWindow() {
    // OnDetach runs while the handle is still set, so an override can still work with the window.
    if (m_hWnd != nullptr) {
        OnDetach();
    }
    return Detach();
}

// Looks at top-level windows only and compares class names exactly, case included; the first match
// visited wins.
HWND FindWindowByClass(const WCHAR* className) {
    if (className == nullptr) {
        return nullptr;
    }
    HWND found = nullptr;
    Detail::ForEachWindow([&](HWND handle, Detail::CWindowRecord& record) {
        if (record.ClassName == className && record.Widget->isWindow()) {
            found = handle;
            return false;
        }
        return true;
    });
    return found;
}

} // namespace Tesk

using namespace Tesk;

// Runs the handler before it returns; an unknown handle gives 0. With a linked object, WindowProc
// decides everything, including whether WM_CLOSE destroys; the rest serves windows that have none.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Detail::CWindowRecord* record = Detail::FindWindowRecord(window);
    if (record == nullptr) {
        return 0;
    }
    if (record->Object != nullptr) {
        return record->Object->WindowProc(message, wParam, lParam);
    }
    if (message == WM_CLOSE) {
        ::DestroyWindow(window);
        return 0;
    }
    return Detail::ControlProc(window, *record, message, wParam, lParam);
}

BOOL IsWindow(HWND window) { return Detail::FindWindowRecord(window) != nullptr ? TRUE : FALSE; }

// Tears down the window tree in two passes. WM_DESTROY goes to a linked object while its m_hWnd is
// still set; WM_NCDESTROY follows after Forget has cleared it. An object must therefore not delete
// itself on WM_DESTROY, since Forget and the second pass still touch it.
BOOL DestroyWindow(HWND window) {
    Detail::CWindowRecord* record = Detail::FindWindowRecord(window);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    QWidget* widget = record->Widget.data();
    widget->hide();
    std::vector<CWindow*> objects;
    Detail::UnregisterWindowTree(window, [&objects](HWND handle, Detail::CWindowRecord& each) {
        if (CWindow* object = each.Object) {
            Detail::CallGuarded([=] { object->WindowProc(WM_DESTROY, 0, 0); });
            CWindowAccess::Forget(object);
            objects.push_back(object);
        }
    });
    // The last message of a window: an object may delete itself here.
    for (CWindow* object : objects) {
        Detail::CallGuarded([=] { object->WindowProc(WM_NCDESTROY, 0, 0); });
    }
    // Deleted outside the handler that may be running inside the widget.
    widget->deleteLater();
    return TRUE;
}

HWND GetParent(HWND window) {
    QWidget* widget = Detail::WidgetOf(window);
    return widget != nullptr ? Detail::HandleOf(widget->parentWidget(), true) : nullptr;
}

HWND GetDlgItem(HWND dialog, int id) {
    QWidget* parent = Detail::WidgetOf(dialog);
    if (parent == nullptr) {
        return nullptr;
    }
    HWND found = nullptr;
    // A window owned by the dialog also has it as its Qt parent, and Create registers such a
    // window with id 0, so the isWindow test keeps it out of a search for 0.
    Detail::ForEachWindow([&](HWND handle, Detail::CWindowRecord& record) {
        // A direct child control of the dialog.
        if (record.Id == id && Detail::HandleOf(record.Widget->parentWidget(), true) == dialog &&
            !record.Widget->isWindow()) {
            found = handle;
            return false;
        }
        return true;
    });
    return found;
}

int GetDlgCtrlID(HWND window) {
    Detail::CWindowRecord* record = Detail::FindWindowRecord(window);
    return record != nullptr ? record->Id : 0;
}

BOOL SetWindowTextW(HWND window, const WCHAR* text) {
    return ::SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text != nullptr ? text : u"")) != 0 ? TRUE
                                                                                                              : FALSE;
}

std::u16string GetWindowTextW(HWND window) {
    Detail::CWindowRecord* record = Detail::FindWindowRecord(window);
    if (record == nullptr) {
        return std::u16string();
    }
    if (record->Object == nullptr) {
        return Detail::ReadWindowText(*record);
    }
    // A window object may answer with a text of its own.
    const LRESULT length = ::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    // One character more than the length makes room for the terminator: a length of 5 gives a
    // buffer of 6, and 5 copied characters trim it back to 5. A negative length counts as 0, and a
    // count beyond the buffer is cut to fit.
    std::u16string text(static_cast<size_t>(std::max<LRESULT>(length, 0)) + 1, u'\0');
    const LRESULT copied = ::SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(std::clamp<LRESULT>(copied, 0, static_cast<LRESULT>(text.size()) - 1)));
    return text;
}

namespace {

// A top-level window is disabled as the system disables it: its own controls
// take no input, while the windows it owns (a modal dialog over it) stay
// usable. Qt would disable those with it, so the window keeps its state in a
// property and disables the controls it holds, those that were not already.
constexpr const char* windowDisabledProperty = "teskWindowDisabled";
constexpr const char* disabledWithWindowProperty = "teskDisabledWithWindow";

// Enabled itself and, for a top-level window, not disabled as one.
bool IsEnabledWindow(const QWidget* widget) {
    return widget->isEnabled() && !widget->property(windowDisabledProperty).toBool();
}

// With control A enabled and B disabled, disabling the window marks and disables A and skips B;
// enabling finds the mark on A alone, so B stays disabled. A second disable in a row keeps A's
// mark, as A is no longer enabled and is skipped. Deeper controls follow their parent through Qt.
void SetTopLevelEnabled(QWidget* widget, bool enable) {
    widget->setProperty(windowDisabledProperty, !enable);
    for (QObject* child : widget->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (control == nullptr || control->isWindow()) {
            continue;
        }
        if (!enable && control->isEnabled()) {
            control->setProperty(disabledWithWindowProperty, true);
            control->setEnabled(false);
        } else if (enable && control->property(disabledWithWindowProperty).toBool()) {
            control->setProperty(disabledWithWindowProperty, QVariant());
            control->setEnabled(true);
        }
    }
}

} // namespace

BOOL EnableWindow(HWND window, BOOL enable) {
    QWidget* widget = Detail::WidgetOf(window);
    if (widget == nullptr) {
        return FALSE;
    }
    // The result tells whether the window was disabled before.
    const bool wasDisabled = !IsEnabledWindow(widget);
    if (widget->isWindow()) {
        SetTopLevelEnabled(widget, enable != FALSE);
    } else {
        widget->setEnabled(enable != FALSE);
    }
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window) {
    QWidget* widget = Detail::WidgetOf(window);
    return widget != nullptr && IsEnabledWindow(widget) ? TRUE : FALSE;
}

// Returns whether the window was visible before the call, not whether the call worked; FALSE also
// stands for an unknown handle. Commands without a case of their own just show the window.
BOOL ShowWindow(HWND window, int command) {
    QWidget* widget = Detail::WidgetOf(window);
    if (widget == nullptr) {
        return FALSE;
    }
    const bool wasVisible = widget->isVisible();
    switch (command) {
    case SW_HIDE:
        widget->hide();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        widget->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        widget->showMaximized();
        break;
    case SW_RESTORE:
        widget->showNormal();
        break;
    default:
        widget->show();
        break;
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
    QWidget* widget = Detail::WidgetOf(window);
    return widget != nullptr && widget->isVisible() ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND window) {
    QWidget* widget = Detail::WidgetOf(window);
    if (widget == nullptr) {
        return FALSE;
    }
    // Paints before it returns, unlike update(), which waits for the event loop.
    widget->repaint();
    return TRUE;
}

namespace {

// The window's widget when the window is known and the caller gave where the
// answer goes; otherwise nothing, with the invalid-handle error set.
QWidget* WidgetForCall(HWND window, bool answerGiven = true) {
    QWidget* widget = Detail::WidgetOf(window);
    if (widget == nullptr || !answerGiven) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return widget;
}

// Maps the point through the widget's mapping (to or from the screen).
template <class TMap>
BOOL MapWindowPoint(HWND window, POINT* point, TMap map) {
    QWidget* widget = WidgetForCall(window, point != nullptr);
    if (widget == nullptr) {
        return FALSE;
    }
    const QPoint mapped = map(*widget, QPoint(point->x, point->y));
    *point = POINT{mapped.x(), mapped.y()};
    return TRUE;
}

} // namespace

BOOL GetClientRect(HWND window, RECT* rect) {
    QWidget* widget = WidgetForCall(window, rect != nullptr);
    if (widget == nullptr) {
        return FALSE;
    }
    *rect = RECT{0, 0, widget->width(), widget->height()};
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    QWidget* widget = WidgetForCall(window, rect != nullptr);
    if (widget == nullptr) {
        return FALSE;
    }
    // A top-level window counts with its frame. Right and bottom are added up from width and
    // height because QRect::right() is one less than the RECT edge: left 100 with width 200 gives
    // 299 there and 300 here.
    QRect frame =
            widget->isWindow() ? widget->frameGeometry() : QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    *rect = RECT{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
    return TRUE;
}

// With the client area starting at screen (300, 200), the point (310, 250) becomes (10, 50) in
// place; ClientToScreen turns it back.
BOOL ScreenToClient(HWND window, POINT* point) {
    return MapWindowPoint(window, point,
                          [](const QWidget& widget, QPoint global) { return widget.mapFromGlobal(global); });
}

BOOL ClientToScreen(HWND window, POINT* point) {
    return MapWindowPoint(window, point, [](const QWidget& widget, QPoint local) { return widget.mapToGlobal(local); });
}

// Position and size are applied before visibility, so a window shown here appears at its new place
// at once. A child's coordinates are relative to its parent, and negative sizes become 0.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    QWidget* widget = WidgetForCall(window);
    if (widget == nullptr) {
        return FALSE;
    }
    if ((flags & SWP_NOMOVE) == 0) {
        widget->move(x, y);
    }
    if ((flags & SWP_NOSIZE) == 0) {
        widget->resize(std::max(0, width), std::max(0, height));
    }
    // Stacking works among siblings only, hence the parent check; an unknown insertAfter leaves
    // the order as it is.
    if ((flags & SWP_NOZORDER) == 0) {
        // After the given window in the z-order, and so in the tab order.
        if (QWidget* after = Detail::WidgetOf(insertAfter);
            after != nullptr && after->parentWidget() == widget->parentWidget()) {
            widget->stackUnder(after);
            QWidget::setTabOrder(after, widget);
        }
    }
    if ((flags & SWP_SHOWWINDOW) != 0) {
        widget->show();
    }
    if ((flags & SWP_HIDEWINDOW) != 0) {
        widget->hide();
    }
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND SetFocus(HWND window) {
    // Read first, as setFocus may change it at once. An unknown handle leaves the focus where it
    // is.
    HWND previous = GetFocus();
    if (QWidget* widget = Detail::WidgetOf(window)) {
        widget->setFocus(Qt::OtherFocusReason);
    }
    return previous;
}

HWND GetFocus() { return Detail::HandleOf(QApplication::focusWidget(), true); }

BOOL SetForegroundWindow(HWND window) {
    QWidget* widget = Detail::WidgetOf(window);
    if (widget == nullptr) {
        return FALSE;
    }
    widget->window()->raise();
    widget->window()->activateWindow();
    return TRUE;
}

// Knows Shift, Ctrl and Alt only; another key reads as up. A key counts as down if either the
// stored event modifiers or the live keyboard say so. The high bit makes the short negative,
// -32768, so callers can test for a value below zero.
short GetKeyState(int virtualKey) {
    Qt::KeyboardModifiers modifiers = Detail::KeyModifiersOfCurrentEvent();
    if (QCoreApplication::instance() != nullptr) {
        modifiers |= QGuiApplication::queryKeyboardModifiers();
    }
    bool down = false;
    switch (virtualKey) {
    case VK_SHIFT:
        down = (modifiers & Qt::ShiftModifier) != 0;
        break;
    case VK_CONTROL:
        down = (modifiers & Qt::ControlModifier) != 0;
        break;
    case VK_MENU:
        down = (modifiers & Qt::AltModifier) != 0;
        break;
    default:
        break;
    }
    return down ? static_cast<short>(0x8000) : 0;
}
