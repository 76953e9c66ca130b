// Builds the widgets of a dialog template: the window, and every control
// at its rectangle in dialog units of the template's font.
#pragma once

#include "Tesk/DialogTemplate.h"
#include "Tesk/Window.h"

#include <QFont>

namespace Tesk::Detail {

// The dialog base units of a font: pixels = units x BaseX / 4 across and
// units x BaseY / 8 down, rounded as the platform does.
struct CDialogUnits {
    int BaseX;
    int BaseY;
    int X(int units) const;
    int Y(int units) const;
};

QFont DialogFontOf(const CDialogTemplate& dialogTemplate);
CDialogUnits DialogUnitsOf(const QFont& font);

// Makes the dialog window (hidden) with its controls; the object receives its
// messages. A parent that is not a window gives null.
HWND BuildDialogWindow(const CDialogTemplate& dialogTemplate, HWND parent, CWindow* object);

} // namespace Tesk::Detail
