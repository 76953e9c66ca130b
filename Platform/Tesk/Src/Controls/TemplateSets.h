// What the library reads from the resource modules loaded in the process,
// beside their templates.
#pragma once

#include "Win/Locale.h"

namespace Tesk::Detail {

// The language of the language module loaded most recently (the one loaded
// for the current interface language; switching languages unloads the old
// one), from its version block's translation; 0 when no language module is
// loaded.
LANGID LoadedModulesLanguage();

} // namespace Tesk::Detail
