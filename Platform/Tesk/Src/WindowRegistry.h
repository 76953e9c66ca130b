// The table of live windows: each handle names a widget, the window object
// that receives its messages, its control identifier, kind and text.
#pragma once

#include "Tesk/DialogTemplate.h"
#include "Tesk/Window.h"

#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <string>

namespace Tesk::Detail {

struct CWindowRecord {
    QPointer<QWidget> Widget;
    CWindow* Object = nullptr;
    int Id = 0;
    std::u16string ClassName;
    TControlKind Kind = CK_Unknown;
    DWORD Style = 0;
    // The text as the program set it (with its '&' marks).
    std::u16string Text;
    // The buddy window of an up-down control.
    HWND Buddy = nullptr;
};

// Registers a widget under a new handle that is never reused.
HWND RegisterWindow(QWidget* widget, const CWindowRecord& record);
// The record of a live window, or null.
CWindowRecord* FindWindowRecord(HWND window);
QWidget* WidgetOf(HWND window);
// The handle of a widget, or of its nearest registered ancestor when
// ancestors is true; null when there is none.
HWND HandleOf(const QWidget* widget, bool ancestors = false);
// Forgets the window and all windows inside it; calls back for each record
// that had an object, before it is forgotten.
void UnregisterWindowTree(HWND window, const std::function<void(HWND, CWindowRecord&)>& each);
// Every live handle, for searches.
void ForEachWindow(const std::function<bool(HWND, CWindowRecord&)>& each);
void ForgetDeadWindows();

// The text a widget shows for a text with '&' marks: with a mnemonic target
// the marks stay (Qt reads them the same way), without one they are removed.
QString DisplayText(const std::u16string& text, bool keepMnemonic);
QString ToQString(const std::u16string& text);
std::u16string FromQString(const QString& text);

// Runs a handler of the program from inside a window-system callback, where
// exceptions must not pass: a failure the exception filter does not take is
// kept and thrown again when the message loop regains control.
void CallGuarded(const std::function<void()>& handler);
void RethrowDeferredException();

// Timers of a window end with the window.
void KillWindowTimers(HWND window);

// Sends a message to a control that has no window object.
LRESULT ControlProc(HWND window, CWindowRecord& record, UINT message, WPARAM wParam, LPARAM lParam);
// Text of a window as the program sees it (edit controls: their contents).
std::u16string ReadWindowText(CWindowRecord& record);
void WriteWindowText(CWindowRecord& record, const std::u16string& text);

// The modifiers of the key event being handled (GetKeyState reads them).
Qt::KeyboardModifiers& KeyModifiersOfCurrentEvent();

// The property of a combo box's widget that tells its list is dropped.
inline constexpr const char* DroppedProperty = "teskDropped";

// Key presses reach the PreTranslateMessage of windows (and of the running
// loop) also before a message loop has run.
void EnsureKeyFilter();

// Makes a control of the class (the class names of the templates) as a child
// of the parent, registered and receiving its messages through the object
// (may be null), hidden. Null when the parent is not a window.
HWND CreateControlWindow(const WCHAR* className, const std::u16string& text, DWORD style, DWORD exStyle,
                         const RECT& rect, HWND parent, int id, CWindow* object);

// Progress echo of headless dialogs with a progress bar and a log.
void AttachProgressEcho(HWND dialog);

} // namespace Tesk::Detail
