// For layers built on this library with Qt themselves (and for tests): the
// widget behind a window handle, and the handle of a widget.
#pragma once

#include "Tesk/WinUser.h"

class QWidget;

namespace Tesk {

class CMessageBox;
class CWindow;

// The widget of a live window, or null.
QWidget* GetWidget(HWND window);
// The handle of a widget that is a window of this library, or null.
HWND GetHandle(const QWidget* widget);

// Makes a widget of such a layer a window of this library: a new handle
// with the control identifier and class name; the object (may be null)
// receives the window's messages without owning the widget.
HWND RegisterWidget(QWidget* widget, CWindow* object, int id, const WCHAR* className);

// The balloon an edit shows (EM_SHOWBALLOONTIP), or null when none shows.
QWidget* GetEditBalloon(HWND edit);

// The window DoModal shows for a box, made but not shown, over the box's
// owner: its buttons carry their texts in the interface language. The
// caller owns it.
QWidget* CreateMessageBoxWidget(const CMessageBox& box);

} // namespace Tesk
