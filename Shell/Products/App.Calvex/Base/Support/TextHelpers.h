// Text helpers of the main program: escaping with an escape character,
// joining and splitting lists, measuring text and shortening a path so that
// it fits a width or a control.
#pragma once

#include <functional>

#include "OxObj/Array.h"
#include "OxObj/UnicodeString.h"
#include "Tesk/DeviceContext.h"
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

// The width and height of the text in the context's current font; (0, 0)
// when the system cannot measure it.
SIZE GetTextExtent(const OxObj::CUnicodeString& text, HDC dc);
// FitPathToWidth measured in the context's current font.
OxObj::CUnicodeString FitPathToWidth(const OxObj::CUnicodeString& path, int width, HDC dc, bool keepName);
// FitPathToWidth with the width of the window's rectangle, measured in the
// window's own font; a window without a context or a font is an internal
// error.
OxObj::CUnicodeString FitPathToControl(const OxObj::CUnicodeString& path, HWND window, bool keepName);
