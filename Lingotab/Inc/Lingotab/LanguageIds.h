#pragma once

// Language information: 16-bit language ids by name, the primary language of each
// language (a family such as Arabic with its regional variants shares one), and the
// alphabet of each language.
//
// Ids are family x 16 + variant; the primary language of a family is its variant 0.
// Id 0 names no language.

#include <cstdint>

#include "OxObj/Array.h"
#include "OxObj/UnicodeSet.h"

namespace Languages {

using TLanguageId = std::uint16_t;

// The id that names no language.
constexpr TLanguageId NoLanguage = 0;

// The id of a language by its name ("English", "ChinesePRC", "ArabicEgypt" ...),
// compared without regard to letter case; NoLanguage for a null or unknown name.
TLanguageId GetId(const char* name);

// True when the id names a language.
bool IsValidId(TLanguageId id);

// The id of the language's primary language; NoLanguage for an id that is not valid.
TLanguageId GetPrimaryLanguage(TLanguageId id);

// Appends every valid id, in the order of the language table.
void GetValidIds(OxObj::CArray<TLanguageId>& ids);

// The letters of the language (both cases where the script has them); an empty set
// for an id that is not valid.
OxObj::CUnicodeSet GetAlphabet(TLanguageId id);

} // namespace Languages
