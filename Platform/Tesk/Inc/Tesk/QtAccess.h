// For layers built on this library with Qt themselves (and for tests): the
// widget behind a window handle, and the handle of a widget.
#pragma once

#include "Tesk/WinUser.h"

class QWidget;

namespace Tesk {

// The widget of a live window, or null.
QWidget* GetWidget(HWND window);
// The handle of a widget that is a window of this library, or null.
HWND GetHandle(const QWidget* widget);

} // namespace Tesk
