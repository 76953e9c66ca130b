// Builds the widgets of a dialog template: the window, and every control
// at its rectangle in dialog units of the template's font.
#pragma once

#include "Tesk/DialogTemplate.h"
#include "Tesk/Window.h"

#include "Controls/DialogUnits.h"

#include <QFont>

namespace Tesk::Detail {

// The size the templates are laid out for: a template of this size gets the
// desktop's font size, other sizes keep their proportion to it.
constexpr int standardDialogPointSize = 8;

// The font of a dialog: the template's face (the platform's logical dialog
// faces mean the desktop's face) at the template's size mapped to the
// desktop's font size; the template's own size where the platform knows no
// desktop font size.
QFont DialogFontOf(const CDialogTemplate& dialogTemplate);
// The dialog units of a template with the desktop's font as it is now.
CDialogUnits DialogUnitsOf(const CDialogTemplate& dialogTemplate);

// Makes the dialog window (hidden) with its controls; the object receives its
// messages. A parent that is not a window gives null.
HWND BuildDialogWindow(const CDialogTemplate& dialogTemplate, HWND parent, CWindow* object);

} // namespace Tesk::Detail
