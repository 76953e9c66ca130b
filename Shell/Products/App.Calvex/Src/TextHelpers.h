// Text helpers of the main program: escaping with an escape character,
// joining and splitting lists, shortening a path to a width, and reading the
// name-or-number fields of resource data.
#pragma once

#include <functional>

#include "OxObj/Array.h"
#include "OxObj/UnicodeString.h"
#include "Win/Types.h"

// Replaces the escape character, every character below 32 and every special
// character by the escape character and four upper-case hexadecimal digits.
OxObj::CUnicodeString EscapeText(const OxObj::CUnicodeString& text, const OxObj::CUnicodeString& specialCharacters,
    WCHAR escapeCharacter);
// Reverses EscapeText; an escape character not followed by four hexadecimal
// digits stays as it is.
OxObj::CUnicodeString UnescapeText(const OxObj::CUnicodeString& text, WCHAR escapeCharacter);

OxObj::CUnicodeString JoinStrings(const OxObj::CArray<OxObj::CUnicodeString>& list,
    const OxObj::CUnicodeString& separator);
// Empties the list, cuts the text at every separator (an empty separator is
// an internal error) and adds the pieces (empty ones only with keepEmpty);
// returns the number of separators found.
int SplitString(OxObj::CArray<OxObj::CUnicodeString>& list, const OxObj::CUnicodeString& text,
    const OxObj::CUnicodeString& separator, bool keepEmpty);

// A text from a pointer that arrives through automation; empty for null.
OxObj::CUnicodeString TextOrEmpty(const WCHAR* text);

// The width in pixels a text takes in the control's font.
using TTextWidth = std::function<int(const OxObj::CUnicodeString&)>;
// The path shortened with "..." so that it fits the width: root + "..." + the
// last folders that fit + the name. When even the name does not fit: the name
// with keepName, else empty.
OxObj::CUnicodeString FitPathToWidth(const OxObj::CUnicodeString& path, int width, const TTextWidth& measure,
    bool keepName);

// One name-or-number field read from a cursor over resource data.
class CResourceNameOrId {
public:
    // Reads the field at data and advances data and bytesLeft past it; a
    // field that does not fit into the bytes left is an internal error.
    CResourceNameOrId(const BYTE*& data, int& bytesLeft);

    bool IsId() const { return isId; }
    // Internal error for a name.
    WORD GetId() const;
    // Internal error for a number.
    const OxObj::CUnicodeString& GetName() const;

private:
    bool isId = false;
    WORD id = 0;
    OxObj::CUnicodeString name;
};
