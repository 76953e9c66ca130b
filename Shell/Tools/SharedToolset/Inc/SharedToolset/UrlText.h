// Building web addresses (escaping texts and joining query parts) and
// opening a file or address with the desktop's program for it.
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

// Opens an existing file or folder, or a web address, with the shell's
// default verb and waits until the handler has taken it; returns the shell's
// answer. A failure raises: not enough memory the memory exception, any
// other system error a last-error check error.
bool ShellOpen(const OxObj::CUnicodeString& fileOrAddress);
