// Language ids of the user and the system, from the POSIX locale settings.
#pragma once

#include <string>

#include "Win/Types.h"

using LANGID = WORD;

constexpr LANGID MAKELANGID(WORD primary, WORD sub) { return static_cast<LANGID>((sub << 10) | primary); }
constexpr WORD PRIMARYLANGID(LANGID id) { return id & 0x3FF; }
constexpr WORD SUBLANGID(LANGID id) { return id >> 10; }

// The user's language: the first of LC_ALL, LC_MESSAGES and LANG that is set;
// "C", "POSIX" or nothing give English (United States) 0x0409.
LANGID GetUserDefaultLangID();

// The system's language: LANG of /etc/locale.conf or /etc/default/locale,
// else the user's.
LANGID GetSystemDefaultLangID();

namespace Win {

// The language id of a locale name such as "de_DE.UTF-8", "pt_BR",
// "sr_RS@latin" or "en"; 0x0409 for "C" and "POSIX"; LANG_NEUTRAL with the
// default sub-language (0x0400) for a language without an id here.
LANGID LanguageIdFromLocaleName(const std::string& name);
// The locale name of a language id, language and territory ("de_DE" for
// 0x0407, "en_GB" for 0x0809; the language's home territory for a
// sub-language without one here); empty for a language without a row here.
std::string LocaleNameFromLanguageId(LANGID id);

} // namespace Win
