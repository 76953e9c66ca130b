// UTF-8 and UTF-16 conversions at the operating-system boundary of this layer.
#pragma once

#include <string>

namespace Win::Internal {

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string ToUtf8(const std::u16string& text);
std::string ToUtf8(const char16_t* text);

// UTF-8 to UTF-16; false (with out unchanged) when the bytes are not UTF-8.
bool FromUtf8(const std::string& text, std::u16string& out);

// UTF-8 to UTF-16, each byte of an invalid sequence taken as U+FFFD.
std::u16string ToUtf16(const std::string& text);

// A caller's path in the system's form: UTF-8, every "\" turned into "/".
std::string SystemPath(const char16_t* path);

// Upper case of one UTF-16 unit for comparisons without regard to case
// (ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic).
char16_t FoldCase(char16_t c);

// Equality without regard to case, and the matching order.
bool EqualNoCase(const std::u16string& a, const std::u16string& b);
int CompareNoCase(const std::u16string& a, const std::u16string& b);

} // namespace Win::Internal
