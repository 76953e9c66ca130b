// Pictures of commands by name: a command (a toolbar button, a menu item)
// named with a freedesktop icon name ("zoom-in", "document-open") shows the
// desktop theme's icon of that name, and the window library's own drawing of
// it when the theme has none. Names that begin with "calvex-" are the
// program's own commands, which no theme knows.
#pragma once

#include <string>

#include "Win/Types.h"

class QImage;

namespace Tesk {

// Gives the command its icon name; an empty name takes it away again.
void SetCommandIconName(UINT command, const std::string& name);

// The icon name of the command, empty when it has none.
std::string GetCommandIconName(UINT command);

// Gives an icon of the resource modules ("#121", as LoadIconResource takes
// it) an icon name, drawn the same way; an empty name takes it away again.
void SetResourceIconName(const std::u16string& resource, const std::string& name);

// Whether the window library carries its own drawing of the icon name.
bool HasBundledIcon(const std::string& name);

// The program's own icon ("calvex") becomes the icon of every window.
void UseProgramIcon();

// The window library's own drawing of the icon name, side pixels square on
// a transparent ground (the application must exist); a null image when the
// library carries no drawing of that name.
QImage BundledIconImage(const std::string& name, int side);

} // namespace Tesk
