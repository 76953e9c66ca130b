// Code-page conversions between 8-bit text and UTF-16, with the Win32 calling
// conventions (a count of -1 means "up to and including the terminator", an
// output size of 0 asks for the size needed, 0 is failure with the last error
// set). UTF-8 is converted here; every other code page through iconv.
#pragma once

#include <string>
#include <string_view>

#include "Win/Types.h"

// Code pages.
constexpr UINT CP_ACP = 0;   // the process's ANSI code page (GetACP)
constexpr UINT CP_OEMCP = 1; // the OEM code page (GetOEMCP)
constexpr UINT CP_UTF8 = 65001;

// MultiByteToWideChar flags.
constexpr DWORD MB_PRECOMPOSED = 0x1;
constexpr DWORD MB_COMPOSITE = 0x2;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x8;

// WideCharToMultiByte flags.
constexpr DWORD WC_SEPCHARS = 0x20;
constexpr DWORD WC_DEFAULTCHAR = 0x40;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x80;
constexpr DWORD WC_COMPOSITECHECK = 0x200;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x400;

// Last-error codes of the conversions.
constexpr DWORD ERROR_INVALID_FLAGS = 1004;
constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;

// The ANSI code page: 65001 (UTF-8) unless the environment variable
// CALVEX_ANSI_CODEPAGE names another code page number.
UINT GetACP();
// The OEM code page: 437.
UINT GetOEMCP();
// Whether a code page (after resolving CP_ACP and CP_OEMCP) can be converted.
BOOL IsValidCodePage(UINT codePage);

// 8-bit text to UTF-16. MB_ERR_INVALID_CHARS makes a byte sequence that is
// invalid in the code page fail the conversion (ERROR_NO_UNICODE_TRANSLATION);
// without it such sequences become U+FFFD. MB_PRECOMPOSED is the only form
// produced. Returns the code units written (or needed when wideCount is 0);
// 0 on failure.
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int byteCount, WCHAR* wide, int wideCount);

// UTF-16 to 8-bit text. Characters the code page cannot represent become the
// default character (defaultChar, or "?"), and *usedDefaultChar is set.
// WC_ERR_INVALID_CHARS makes an unpaired surrogate fail the conversion;
// otherwise it is taken as U+FFFD. Returns the bytes written (or needed when
// byteCount is 0); 0 on failure.
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* wide, int wideCount, char* text, int byteCount,
                        const char* defaultChar, BOOL* usedDefaultChar);

namespace Win {

// UTF-8 and UTF-16 for the operating-system boundary; invalid sequences and
// unpaired surrogates become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// The iconv name of a code page (after resolving CP_ACP and CP_OEMCP); empty
// when the code page is unknown.
std::string CodePageName(UINT codePage);

} // namespace Win
