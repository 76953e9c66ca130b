// UTF-8 and UTF-16 conversions at the operating-system boundary of this layer.
#include "TextConversion.h"

#include "Win/CodePages.h"

namespace Win::Internal {

std::string ToUtf8(const std::u16string& text) { return Utf16ToUtf8(text); }

std::string ToUtf8(const char16_t* text) { return text ? ToUtf8(std::u16string(text)) : std::string(); }

// FromUtf8 is in Unicode.cpp, beside the decoder it uses.

std::u16string ToUtf16(const std::string& text) { return Utf8ToUtf16(text); }

std::string SystemPath(const char16_t* path) {
    std::string result = ToUtf8(path);
    for (char& c : result) {
        if (c == '\\') {
            c = '/';
        }
    }
    return result;
}

char16_t FoldCase(char16_t c) {
    if (c < 0x80) {
        return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
    }
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) ||
        (c >= 0x430 && c <= 0x44F)) {
        return static_cast<char16_t>(c - 0x20);
    }
    if (c == 0xFF) {
        return 0x178;
    }
    if (c >= 0x450 && c <= 0x45F) {
        return static_cast<char16_t>(c - 0x50);
    }
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A pairs capitals and small letters; the range
        // 0x139-0x148 and 0x179-0x17E pair odd capitals with even small ones.
        bool oddCapitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) {
            return c;
        }
        if (oddCapitals) {
            return (c % 2 == 0) ? static_cast<char16_t>(c - 1) : c;
        }
        return (c % 2 == 1) ? static_cast<char16_t>(c - 1) : c;
    }
    return c;
}

bool EqualNoCase(const std::u16string& a, const std::u16string& b) {
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

int CompareNoCase(const std::u16string& a, const std::u16string& b) {
    size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; i++) {
        char16_t x = FoldCase(a[i]), y = FoldCase(b[i]);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace Win::Internal
