/*
 * Converts identifiers between the GUID structure and their braced text form. Both directions go
 * through 16 bytes in text order, with Data1 to Data3 high byte first, so the result does not
 * depend on the machine's byte order. Parsing is strict about length, braces and dashes but takes
 * digits of either case; writing gives upper case. The global functions at the end wrap this with
 * their own result codes.
 */
#include "Com/Guid.h"

#include "Com/HResults.h"

namespace {

// Offsets of the 32 hexadecimal digits in "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
constexpr int TextLength = 38;
// Index 0 is the opening brace, so the first eight digits take 1 to 8 and the first dash stands at
// 9.
constexpr int DashOffsets[] = {9, 14, 19, 24};

int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

bool IsDashOffset(int offset) {
    for (int dash : DashOffsets) {
        if (dash == offset) {
            return true;
        }
    }
    return false;
}

// The 16 bytes of the identifier in text order.
bool ParseBytes(const char16_t* text, size_t length, BYTE (&bytes)[16]) {
    if (length != TextLength || text[0] != u'{' || text[TextLength - 1] != u'}') {
        return false;
    }
    int nibbles = 0;
    for (int i = 1; i < TextLength - 1; ++i) {
        if (IsDashOffset(i)) {
            if (text[i] != u'-') {
                return false;
            }
            continue;
        }
        int value = HexValue(text[i]);
        if (value < 0) {
            return false;
        }
        // Digits come in pairs, high half first: "6B" stores 0x60, then adds 0x0B. The first digit
        // assigns rather than combines because the array arrives uninitialised.
        if (nibbles % 2 == 0) {
            bytes[nibbles / 2] = static_cast<BYTE>(value << 4);
        } else {
            bytes[nibbles / 2] |= static_cast<BYTE>(value);
        }
        ++nibbles;
    }
    return nibbles == 32;
}

// Stops at 39, one more than a valid text has, so an overlong string is rejected by its length
// without being read to its end.
size_t TerminatedLength(const char16_t* text) {
    size_t length = 0;
    while (text[length] != 0 && length <= TextLength) {
        ++length;
    }
    return length;
}

} // namespace

namespace Com {

std::u16string GuidToString(REFGUID guid) {
    static const char16_t digits[] = u"0123456789ABCDEF";
    BYTE bytes[16] = {
            BYTE(guid.Data1 >> 24), BYTE(guid.Data1 >> 16), BYTE(guid.Data1 >> 8), BYTE(guid.Data1),
            BYTE(guid.Data2 >> 8),  BYTE(guid.Data2),       BYTE(guid.Data3 >> 8), BYTE(guid.Data3),
    };
    for (int i = 0; i < 8; ++i) {
        bytes[8 + i] = guid.Data4[i];
    }
    std::u16string text = u"{";
    int byte = 0;
    // Here i is a text position, and each byte fills two, hence the second increment below. Every
    // group has an even number of digits, so no pair meets a dash.
    for (int i = 1; i < TextLength - 1; ++i) {
        if (IsDashOffset(i)) {
            text.push_back(u'-');
            continue;
        }
        text.push_back(digits[bytes[byte] >> 4]);
        text.push_back(digits[bytes[byte] & 0xF]);
        ++byte;
        ++i;
    }
    text.push_back(u'}');
    return text;
}

std::string GuidToUtf8(REFGUID guid) {
    std::u16string wide = GuidToString(guid);
    // The text is pure ASCII, so narrowing each character loses nothing.
    return std::string(wide.begin(), wide.end());
}

bool GuidFromString(const std::u16string& text, GUID& guid) {
    BYTE b[16];
    // On failure guid keeps its old value.
    if (!ParseBytes(text.c_str(), text.size(), b)) {
        return false;
    }
    guid.Data1 = (DWORD(b[0]) << 24) | (DWORD(b[1]) << 16) | (DWORD(b[2]) << 8) | b[3];
    guid.Data2 = static_cast<WORD>((b[4] << 8) | b[5]);
    guid.Data3 = static_cast<WORD>((b[6] << 8) | b[7]);
    for (int i = 0; i < 8; ++i) {
        guid.Data4[i] = b[8 + i];
    }
    return true;
}

// Text that cannot be parsed gives GUID_NULL, which a caller cannot tell from the text of the null
// identifier.
GUID MakeGuid(const char* bracedText) {
    std::u16string text;
    for (const char* p = bracedText; *p != 0; ++p) {
        text.push_back(static_cast<unsigned char>(*p));
    }
    GUID guid = GUID_NULL;
    if (!GuidFromString(text, guid)) {
        return GUID_NULL;
    }
    return guid;
}

} // namespace Com

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int bufferLength) {
    // The buffer needs 39 characters, terminator included, and the result counts the terminator
    // too. A shorter one is left untouched and gives 0.
    if (buffer == nullptr || bufferLength < TextLength + 1) {
        return 0;
    }
    std::u16string text = Com::GuidToString(guid);
    text.copy(buffer, text.size());
    buffer[TextLength] = 0;
    return TextLength + 1;
}

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid) {
    if (clsid == nullptr) {
        return E_INVALIDARG;
    }
    if (text == nullptr) {
        return CO_E_CLASSSTRING;
    }
    std::u16string value(text, TerminatedLength(text));
    return Com::GuidFromString(value, *clsid) ? S_OK : CO_E_CLASSSTRING;
}

HRESULT IIDFromString(LPCOLESTR text, IID* iid) {
    // Null and malformed text both give E_INVALIDARG here, where CLSIDFromString answers
    // CO_E_CLASSSTRING.
    if (iid == nullptr || text == nullptr) {
        return E_INVALIDARG;
    }
    std::u16string value(text, TerminatedLength(text));
    return Com::GuidFromString(value, *iid) ? S_OK : E_INVALIDARG;
}
