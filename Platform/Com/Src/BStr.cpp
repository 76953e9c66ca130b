/*
 * Allocates, measures and frees UTF-16 strings that carry their own length. A BSTR points at its
 * text inside a larger malloc block, so it must go back through SysFreeString, which steps back to
 * the block's start. Lengths are read from the stored byte count rather than by a search for the
 * terminator, so text may hold zero characters.
 */
#include "Com/BStr.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// The byte length lies in the 4 bytes before the text; the block starts 8
// bytes before it so that the text stays 8-byte aligned.
constexpr size_t Header = 8;
// At most 2147483642 characters, so that header, text and terminator together still fit in a
// 32-bit byte count.
constexpr UINT MaxLength = (std::numeric_limits<UINT>::max() - Header - 2) / 2;

std::uint32_t* LengthField(BSTR text) {
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(text) - sizeof(std::uint32_t));
}

} // namespace

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    if (length > MaxLength) {
        return nullptr;
    }
    char* block = static_cast<char*>(std::malloc(Header + (size_t(length) + 1) * sizeof(OLECHAR)));
    if (block == nullptr) {
        return nullptr;
    }
    BSTR result = reinterpret_cast<BSTR>(block + Header);
    *LengthField(result) = static_cast<std::uint32_t>(length * sizeof(OLECHAR));
    if (text != nullptr) {
        std::memcpy(result, text, length * sizeof(OLECHAR));
    } else {
        // A null text asks for a zeroed buffer of this length, which the caller may fill in
        // afterwards.
        std::memset(result, 0, length * sizeof(OLECHAR));
    }
    result[length] = 0;
    return result;
}

BSTR SysAllocString(const OLECHAR* text) {
    if (text == nullptr) {
        return nullptr;
    }
    UINT length = 0;
    while (text[length] != 0) {
        ++length;
    }
    return SysAllocStringLen(text, length);
}

void SysFreeString(BSTR text) {
    if (text != nullptr) {
        std::free(reinterpret_cast<char*>(text) - Header);
    }
}

UINT SysStringByteLen(BSTR text) { return text == nullptr ? 0 : *LengthField(text); }

UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / sizeof(OLECHAR); }

namespace Com {

BSTR AllocBStr(const std::u16string& text) {
    // Checked before the cast to UINT, which would cut a larger size down to a wrong length.
    if (text.size() > MaxLength) {
        return nullptr;
    }
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

std::u16string BStrToString(BSTR text) {
    return text == nullptr ? std::u16string() : std::u16string(text, SysStringLen(text));
}

} // namespace Com
