// The icons of named commands as Qt icons, for the toolbars and menus.
#pragma once

#include <QIcon>
#include <QString>

#include <string>

#include "Win/Types.h"

namespace Tesk::Detail {

// The theme's icon of the name, else the bundled drawing; null when neither exists.
QIcon NamedIcon(const QString& name);

// The icon of the command's name; null when the command has no name.
QIcon CommandIcon(UINT command);

// The icon of the resource icon's name; null when it has none.
QIcon ResourceIcon(const std::u16string& resource);

} // namespace Tesk::Detail
