// For layers built on this library with Qt themselves (and for tests): the
// widget behind a window handle, and the handle of a widget.
#pragma once

#include "Tesk/WinUser.h"

class QWidget;

namespace Tesk {

class CMessageBox;

// The widget of a live window, or null.
QWidget* GetWidget(HWND window);
// The handle of a widget that is a window of this library, or null.
HWND GetHandle(const QWidget* widget);

// The balloon an edit shows (EM_SHOWBALLOONTIP), or null when none shows.
QWidget* GetEditBalloon(HWND edit);

// The window DoModal shows for a box, made but not shown, over the box's
// owner: its buttons carry their texts in the interface language. The
// caller owns it.
QWidget* CreateMessageBoxWidget(const CMessageBox& box);

} // namespace Tesk
