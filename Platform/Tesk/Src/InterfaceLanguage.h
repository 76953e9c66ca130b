// Qt's own texts (standard buttons of message boxes, the file dialog) in the
// program's interface language: the language of the language module the
// process has loaded, with Qt's translations of that language.
#pragma once

#include "Win/Locale.h"

#include <QString>

namespace Tesk::Detail {

// The locale name of Qt's translation files for a language id ("de",
// "pt_BR"); empty for a language Qt has no translations of, and for English,
// Qt's own language.
QString QtTranslationLocale(LANGID language);

// Brings Qt's translations in line with the loaded language module: loads
// those of its language when it changed, drops them when the module's
// language is English, has no Qt translations or no language module is
// loaded. Called before the library shows texts of Qt's own.
void FollowInterfaceLanguage();

} // namespace Tesk::Detail
