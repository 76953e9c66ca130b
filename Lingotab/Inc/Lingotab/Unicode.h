#pragma once

// Character sets by name. Every printable ASCII character is named by itself ("l",
// "1", "|", "%", "/" ...); the other names are those of the character-name table of
// Unicode.cpp (quotation marks and apostrophes, dashes, "dag", "ddag", "prm",
// "blt", geometric shapes such as "black_square" or "white_up_pointing_triangle").
// Names are compared exactly: "I" and "i" are different characters.

#include "OxObj/UnicodeSet.h"
#include "Win/Types.h"

namespace Unicode {

// The character of a name; false when the name is unknown.
bool FindCharacterByName(const char* name, WCHAR& character);

// The set of the named characters. An unknown name is an internal error: the
// lists of names are fixed in the program.
OxObj::CUnicodeSet CreateSetFromNames(const char* const* names, int count);

} // namespace Unicode
