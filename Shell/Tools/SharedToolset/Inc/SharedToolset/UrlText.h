// Building web addresses: escaping texts and joining query parts.
#pragma once

#include "OxObj/UnicodeString.h"

// Keeps A-Z, a-z, 0-9; every other character becomes "%XX" per UTF-8 byte.
OxObj::CUnicodeString EscapeUrlText(const OxObj::CUnicodeString& text);
void AppendChar(OxObj::CUnicodeString& text, WCHAR c);
// Trailing "&" of first and leading "&" of second dropped; one "&" between
// them when both are non-empty.
OxObj::CUnicodeString JoinQuery(const OxObj::CUnicodeString& first, const OxObj::CUnicodeString& second);
// The query added to the address after "?" (or after its query part).
OxObj::CUnicodeString AddQuery(const OxObj::CUnicodeString& address, const OxObj::CUnicodeString& query);
OxObj::CUnicodeString MakeParameter(const OxObj::CUnicodeString& name, const OxObj::CUnicodeString& value);
OxObj::CUnicodeString AddParameter(const OxObj::CUnicodeString& address, const OxObj::CUnicodeString& name,
    const OxObj::CUnicodeString& value);
