// The icons of named commands as Qt icons, for the toolbars and menus.
#pragma once

#include <QIcon>
#include <QString>

#include "Win/Types.h"

namespace Tesk::Detail {

// The theme's icon of the name, else the bundled drawing; null when neither exists.
QIcon NamedIcon(const QString& name);

// The icon of the command's name; null when the command has no name.
QIcon CommandIcon(UINT command);

} // namespace Tesk::Detail
