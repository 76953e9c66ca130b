// Operations on NUL-terminated UTF-16 text (char16_t): length, comparison,
// case mapping, integer parsing and printing, and a bounded printf-style
// formatter. The platform's own wide functions work on 32-bit wchar_t, so the
// library carries its own for WCHAR.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "Win/Types.h"

namespace OxObj {

// Number of code units before the terminator; 0 for null.
int WideLength(const WCHAR* text);

// Code-unit order: negative, 0 or positive.
int WideCompare(const WCHAR* a, const WCHAR* b);

// Comparison after lower-casing each code unit (C locale tables): negative, 0 or positive.
int WideCompareNoCase(const WCHAR* a, const WCHAR* b);
int WideCompareNoCase(const WCHAR* a, const WCHAR* b, int count);

// One code unit lower- or upper-cased with the C locale's tables; units outside
// the tables stay as they are.
WCHAR WideToLower(WCHAR c);
WCHAR WideToUpper(WCHAR c);

// Result of parsing an integer at the start of a text (no blanks skipped).
struct CWideParse {
    int consumed = 0;        // code units used; 0 when no number was read
    bool rangeError = false; // the value did not fit the target type
};

// Parses an optional sign and digits in the radix (0: decimal, or octal with
// a leading 0, or hexadecimal with 0x; 16 also accepts 0x). The signed forms
// fail with a range error outside their type; the unsigned forms negate a
// leading minus modulo 2^n, as the C conversions do, and fail with a range
// error only when the magnitude does not fit.
CWideParse WideToInt32(const WCHAR* text, int radix, std::int32_t& value);
CWideParse WideToUInt32(const WCHAR* text, int radix, std::uint32_t& value);
CWideParse WideToInt64(const WCHAR* text, int radix, std::int64_t& value);
CWideParse WideToUInt64(const WCHAR* text, int radix, std::uint64_t& value);

// Writes the digits of a value in the radix (2..36, lowercase letters above 9)
// into buffer (at least 66 units) and returns the length. The signed form puts
// a minus sign before a negative value only in radix 10; in other radices a
// negative value is written as its unsigned bit pattern of the given width.
int WideFromInt64(std::int64_t value, int bitWidth, int radix, WCHAR* buffer);
int WideFromUInt64(std::uint64_t value, int radix, WCHAR* buffer);

// Bounded printf-style formatting into capacity code units, the terminator
// included. Returns the length written, or -1 when the text did not fit (the
// buffer then holds a terminated prefix). Conversions: %s (const WCHAR*), %S
// and %hs (8-bit const char*, ANSI code page), %ls and %ws (const WCHAR*),
// %c (a code unit), %d %i %u %x %X %o with the h, l, ll, I64 and z size
// prefixes, %p, %%; flags "-+ #0", width and precision, "*" for either.
// An unknown conversion is copied as it stands.
int WideFormatV(WCHAR* buffer, int capacity, const WCHAR* format, va_list args);
int WideFormat(WCHAR* buffer, int capacity, const WCHAR* format, ...);

} // namespace OxObj
