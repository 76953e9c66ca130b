// Code-page conversions: UTF-8 here, every other code page through iconv.

#include "Win/CodePages.h"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "TextConversion.h"
#include "Win/Errors.h"

namespace {

// ResolveCodePage replaces this value and the next one by a real code page number before a
// conversion looks at them.
constexpr UINT CP_MACCP = 2;
constexpr UINT CP_THREAD_ACP = 3;
// The number of CP_UTF8, so without a usable CALVEX_ANSI_CODEPAGE the ANSI conversions take the
// built-in UTF-8 path and need no iconv.
constexpr UINT defaultAnsiCodePage = 65001;
constexpr UINT oemCodePage = 437;
// Lies below U+10000, so it fits one UTF-16 unit; DecodeCodePage relies on that when it narrows it
// to char16_t.
constexpr char32_t replacementCharacter = 0xFFFD;

// A flag outside this set fails the call with ERROR_INVALID_FLAGS. Of those inside, only
// MB_ERR_INVALID_CHARS changes the converted text.
constexpr DWORD allowedMultiByteFlags =
        MB_PRECOMPOSED | MB_COMPOSITE | 0x4 /* MB_USEGLYPHCHARS */ | MB_ERR_INVALID_CHARS;
// Only WC_ERR_INVALID_CHARS changes the outcome here; the other flags are accepted and leave the
// conversion as it is.
constexpr DWORD allowedWideFlags = WC_COMPOSITECHECK | 0x10 /* WC_DISCARDNS */ | WC_SEPCHARS | WC_DEFAULTCHAR |
                                   WC_ERR_INVALID_CHARS | WC_NO_BEST_FIT_CHARS;

// The byte order is named because the plain "UTF-16" of iconv may add a byte order mark. In native
// order the bytes can be read and written directly as char16_t.
const char* Utf16Name() { return std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE"; }

// Maps the symbolic code pages to numbers and passes other values through unchecked. An unknown
// number is found later, when CodePageName returns an empty name.
UINT ResolveCodePage(UINT codePage) {
    switch (codePage) {
    case CP_ACP:
    case CP_THREAD_ACP:
        return GetACP();
    case CP_OEMCP:
        return GetOEMCP();
    case CP_MACCP:
        return 10000;
    default:
        return codePage;
    }
}

// Expects a code point up to U+10FFFF that is no surrogate; it does not check. U+1F600 less
// 0x10000 is 0xF600: its upper ten bits 0x3D give D83D, its lower ten bits 0x200 give DE00.
void AppendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}

// Picks the shortest form by range: the lead byte holds the length mark and the top bits, each
// following byte six more. U+20AC takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Length of the well-formed UTF-8 sequence at text (RFC 3629: no overlong
// forms, no surrogates, nothing above U+10FFFF); 0 when it is not one.
int Utf8Sequence(const unsigned char* text, size_t available, char32_t& c) {
    // Reads the first byte without a length check, so available must be at least 1. The output c
    // may hold a partial value when the result is 0.
    unsigned char lead = text[0];
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    int length;
    char32_t minimum;
    // C0 and C1 are left out as leads because they could only start overlong two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as malformed; this check also keeps the
    // loop below inside the buffer.
    if (available < static_cast<size_t>(length)) {
        return 0;
    }
    for (int i = 1; i < length; i++) {
        if ((text[i] & 0xC0) != 0x80) {
            return 0;
        }
        c = (c << 6) | (text[i] & 0x3F);
    }
    // The lead byte alone does not rule out every bad value: E0 80 80 decodes to 0, below the
    // minimum 0x800; ED A0 80 gives the surrogate D800; F4 90 80 80 gives 0x110000.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return 0;
    }
    return length;
}

// Decodes UTF-8; false on an invalid sequence when strict.
bool DecodeUtf8(const char* text, size_t length, bool strict, std::u16string& out) {
    auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < length) {
        char32_t c;
        int used = Utf8Sequence(bytes + i, length - i, c);
        // When not strict, a bad sequence costs one byte and decoding resumes at the next one. E2
        // 82 41 thus becomes U+FFFD, U+FFFD, "A", and the valid "A" is not swallowed.
        if (used == 0) {
            if (strict) {
                // The text decoded so far stays in out, so a caller must not use out after false.
                return false;
            }
            c = replacementCharacter;
            used = 1;
        }
        AppendUtf16(out, c);
        i += static_cast<size_t>(used);
    }
    return true;
}

// Encodes UTF-16 as UTF-8; false on an unpaired surrogate when strict.
bool EncodeUtf8(const char16_t* text, size_t length, bool strict, std::string& out) {
    for (size_t i = 0; i < length; i++) {
        char32_t c = text[i];
        // The bound i + 1 < length comes first, so a high surrogate in last place is not paired
        // with a unit behind the text.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra i++ steps over
            // the low surrogate, which would otherwise be taken as unpaired in the next round.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            i++;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            if (strict) {
                return false;
            }
            c = replacementCharacter;
        }
        AppendUtf8(out, c);
    }
    return true;
}

// An iconv descriptor that closes itself.
class CConverter {
public:
    CConverter(const char* to, const char* from) : descriptor(iconv_open(to, from)) {}
    ~CConverter() {
        if (IsOpen()) {
            iconv_close(descriptor);
        }
    }
    // A copy would hold the same descriptor and close it a second time.
    CConverter(const CConverter&) = delete;
    CConverter& operator=(const CConverter&) = delete;

    // iconv_open reports failure by the value -1, not by null. Callers check this before Convert,
    // and the destructor before closing.
    bool IsOpen() const { return descriptor != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as possible; returns the errno that stopped it (0 when
    // all input was used). in and inLeft advance past the converted input.
    int Convert(const char*& in, size_t& inLeft, std::string& out) {
        // Works through a fixed buffer in rounds; iconv itself lowers inLeft, while the new input
        // position is copied back from inPtr.
        for (;;) {
            char buffer[1024];
            char* outPtr = buffer;
            size_t outLeft = sizeof(buffer);
            char* inPtr = const_cast<char*>(in);
            size_t result = iconv(descriptor, &inPtr, &inLeft, &outPtr, &outLeft);
            // errno means something only when iconv returned -1; other results count as success.
            int error = result == static_cast<size_t>(-1) ? errno : 0;
            in = inPtr;
            out.append(buffer, static_cast<size_t>(outPtr - buffer));
            // Only the local buffer is full, not the caller's string: its content has been
            // appended, so go on with an empty one.
            if (error == E2BIG) {
                continue;
            }
            if (error == 0 && inLeft == 0) {
                // Flush any shift state.
                outPtr = buffer;
                outLeft = sizeof(buffer);
                // A null input makes iconv write the bytes that return a stateful encoding to its
                // initial state; without them such a text would end in a shifted state.
                iconv(descriptor, nullptr, nullptr, &outPtr, &outLeft);
                out.append(buffer, static_cast<size_t>(outPtr - buffer));
            }
            return error;
        }
    }

private:
    iconv_t descriptor;
};

// 8-bit text of a code page to UTF-16 through iconv.
bool DecodeCodePage(const std::string& name, const char* text, size_t length, bool strict, std::u16string& out,
                    DWORD& error) {
    // The target comes first and the source second, as for iconv_open.
    CConverter converter(Utf16Name(), name.c_str());
    if (!converter.IsOpen()) {
        error = ERROR_INVALID_PARAMETER;
        return false;
    }
    std::string bytes;
    const char* in = text;
    size_t inLeft = length;
    // One round per obstacle: Convert runs until the input is used up or a sequence stops it, then
    // the bad byte is replaced and conversion goes on behind it.
    while (inLeft > 0) {
        int result = converter.Convert(in, inLeft, bytes);
        if (result == 0) {
            break;
        }
        if (strict) {
            error = ERROR_NO_UNICODE_TRANSLATION;
            return false;
        }
        // An invalid or incomplete sequence: one replacement character per byte.
        char16_t replacement = static_cast<char16_t>(replacementCharacter);
        // Added in native byte order, the same order Utf16Name asked iconv for, so the collected
        // bytes stay uniform UTF-16.
        bytes.append(reinterpret_cast<const char*>(&replacement), sizeof(replacement));
        in++;
        inLeft--;
    }
    // The collected bytes become units only here: 6 bytes make 3 units. This replaces the former
    // content of out.
    out.assign(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / sizeof(char16_t));
    return true;
}

// UTF-16 to a code page through iconv; characters without a mapping become
// the default character.
bool EncodeCodePage(const std::string& name, const char16_t* text, size_t length, bool strict, const char* defaultChar,
                    bool& usedDefault, std::string& out, DWORD& error) {
    CConverter converter(name.c_str(), Utf16Name());
    if (!converter.IsOpen()) {
        error = ERROR_INVALID_PARAMETER;
        return false;
    }
    const char* in = reinterpret_cast<const char*>(text);
    // iconv counts bytes, so 5 units are passed as 10.
    size_t inLeft = length * sizeof(char16_t);
    while (inLeft > 0) {
        int result = converter.Convert(in, inLeft, out);
        if (result == 0) {
            break;
        }
        // After a stop, in points at the first unit that could not be converted.
        auto* unit = reinterpret_cast<const char16_t*>(in);
        size_t unitsLeft = inLeft / sizeof(char16_t);
        size_t skip = 1;
        // A surrogate pair is one character: it is skipped as a whole and yields one default
        // character, not two.
        bool pair = unitsLeft >= 2 && unit[0] >= 0xD800 && unit[0] <= 0xDBFF && unit[1] >= 0xDC00 && unit[1] <= 0xDFFF;
        if (pair) {
            // Strict mode fails on an unpaired surrogate only. A valid character that the code
            // page lacks gets the default character in strict mode too.
            skip = 2;
        } else if (strict && unit[0] >= 0xD800 && unit[0] <= 0xDFFF) {
            error = ERROR_NO_UNICODE_TRANSLATION;
            return false;
        }
        // A null or empty default character falls back to "?". The text is appended as given,
        // without conversion, so it must already be in the target code page.
        out.append(defaultChar != nullptr && defaultChar[0] != 0 ? defaultChar : "?");
        usedDefault = true;
        in += skip * sizeof(char16_t);
        inLeft -= skip * sizeof(char16_t);
    }
    return true;
}

bool IsUtf8(UINT codePage) { return codePage == CP_UTF8; }

} // namespace

// Reads the environment on every call, so a change of CALVEX_ANSI_CODEPAGE takes effect at the
// next conversion with CP_ACP.
UINT GetACP() {
    const char* value = std::getenv("CALVEX_ANSI_CODEPAGE");
    if (value == nullptr || *value == 0) {
        return defaultAnsiCodePage;
    }
    char* end = nullptr;
    unsigned long number = std::strtoul(value, &end, 10);
    // Rejects trailing characters ("1252x"), zero, numbers above 65535 and code pages that iconv
    // does not know. They give the default rather than an error.
    if (*end != 0 || number == 0 || number > 65535 || Win::CodePageName(static_cast<UINT>(number)).empty()) {
        return defaultAnsiCodePage;
    }
    return static_cast<UINT>(number);
}

UINT GetOEMCP() { return oemCodePage; }

// Resolves symbolic values first, because CodePageName has no name for 0 or 1.
BOOL IsValidCodePage(UINT codePage) { return Win::CodePageName(ResolveCodePage(codePage)).empty() ? FALSE : TRUE; }

int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int byteCount, WCHAR* wide, int wideCount) {
    if (text == nullptr || byteCount == 0 || byteCount < -1 || wideCount < 0 || (wide == nullptr && wideCount != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Precomposed and composite exclude each other, so both together are refused although each is
    // allowed alone.
    if ((flags & ~allowedMultiByteFlags) != 0 || ((flags & MB_PRECOMPOSED) != 0 && (flags & MB_COMPOSITE) != 0)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    // With -1 the ending 0 is part of the input and therefore of the result and its count: "abc"
    // gives 4. With an explicit count no 0 is added.
    size_t length = byteCount == -1 ? std::strlen(text) + 1 : static_cast<size_t>(byteCount);
    bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
    UINT resolved = ResolveCodePage(codePage);
    std::u16string converted;
    if (IsUtf8(resolved)) {
        if (!DecodeUtf8(text, length, strict, converted)) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
    } else {
        std::string name = Win::CodePageName(resolved);
        // Preset for the case of an empty name, where DecodeCodePage is not called and sets no
        // error.
        DWORD error = ERROR_INVALID_PARAMETER;
        if (name.empty() || !DecodeCodePage(name, text, length, strict, converted, error)) {
            SetLastError(error);
            return 0;
        }
    }
    int size = static_cast<int>(converted.size());
    // A size query: the text has been fully converted, so the count is exact and invalid input has
    // already failed.
    if (wideCount == 0) {
        return size;
    }
    // Checked before copying, so a buffer that is too small stays untouched.
    if (size > wideCount) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(wide, converted.data(), converted.size() * sizeof(WCHAR));
    return size;
}

int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* wide, int wideCount, char* text, int byteCount,
                        const char* defaultChar, BOOL* usedDefaultChar) {
    // Cleared before the parameters are checked, so it is FALSE after an early failure and also
    // for UTF-8, where defaultChar is not used.
    if (usedDefaultChar != nullptr) {
        *usedDefaultChar = FALSE;
    }
    if (wide == nullptr || wideCount == 0 || wideCount < -1 || byteCount < 0 || (text == nullptr && byteCount != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if ((flags & ~allowedWideFlags) != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    size_t length = static_cast<size_t>(wideCount);
    // Counts up to the ending 0 and includes it, as MultiByteToWideChar does for -1.
    if (wideCount == -1) {
        length = 0;
        while (wide[length] != 0) {
            length++;
        }
        length++;
    }
    bool strict = (flags & WC_ERR_INVALID_CHARS) != 0;
    UINT resolved = ResolveCodePage(codePage);
    std::string converted;
    if (IsUtf8(resolved)) {
        if (!EncodeUtf8(wide, length, strict, converted)) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
    } else {
        std::string name = Win::CodePageName(resolved);
        DWORD error = ERROR_INVALID_PARAMETER;
        bool usedDefault = false;
        if (name.empty() || !EncodeCodePage(name, wide, length, strict, defaultChar, usedDefault, converted, error)) {
            SetLastError(error);
            return 0;
        }
        // Also set on a size query or when the buffer then proves too small, since the conversion
        // has run by this point.
        if (usedDefaultChar != nullptr && usedDefault) {
            *usedDefaultChar = TRUE;
        }
    }
    int size = static_cast<int>(converted.size());
    if (byteCount == 0) {
        return size;
    }
    if (size > byteCount) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(text, converted.data(), converted.size());
    return size;
}

// The layer's strict UTF-8 reading (TextConversion.h), on the decoder of
// MultiByteToWideChar with MB_ERR_INVALID_CHARS.
bool Win::Internal::FromUtf8(const std::string& text, std::u16string& out) {
    // Decodes into a local string so that out keeps its old value on failure.
    std::u16string result;
    result.reserve(text.size());
    if (!DecodeUtf8(text.data(), text.size(), true, result)) {
        return false;
    }
    out = std::move(result);
    return true;
}

namespace Win {

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // Enough for the whole result: a byte yields at most one unit, and a four-byte sequence only
    // two.
    out.reserve(text.size());
    DecodeUtf8(text.data(), text.size(), false, out);
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    // Three bytes per unit is the upper bound; a surrogate pair takes four bytes for its two
    // units.
    out.reserve(text.size() * 3);
    EncodeUtf8(text.data(), text.size(), false, out);
    return out;
}

// Returns the iconv name of a code page, or an empty string when the number has none or the local
// iconv cannot open it. Callers treat empty as an invalid code page.
std::string CodePageName(UINT codePage) {
    std::string name;
    switch (codePage) {
    case CP_UTF8:
        // Returned without a probe, because UTF-8 is converted in this file and not by iconv.
        return "UTF-8";
    case 20127:
        name = "ASCII";
        break;
    case 20866:
        name = "KOI8-R";
        break;
    case 21866:
        name = "KOI8-U";
        break;
    case 10000:
        name = "MACINTOSH";
        break;
    case 54936:
        name = "GB18030";
        break;
    case 51932:
        name = "EUC-JP";
        break;
    case 51949:
        name = "EUC-KR";
        break;
    case 28603:
        name = "ISO-8859-13";
        break;
    case 28605:
        name = "ISO-8859-15";
        break;
    default:
        // Parts one to nine follow from the number: 28592 - 28590 = 2 gives "ISO-8859-2". Other
        // numbers from 2 to 64999 become names such as "CP1252", which the probe below then
        // confirms or rejects.
        if (codePage >= 28591 && codePage <= 28599) {
            name = "ISO-8859-" + std::to_string(codePage - 28590);
        } else if (codePage >= 2 && codePage < 65000) {
            name = "CP" + std::to_string(codePage);
        } else {
            return std::string();
        }
        break;
    }
    // Known to this system's iconv?
    iconv_t probe = iconv_open(Utf16Name(), name.c_str());
    if (probe == reinterpret_cast<iconv_t>(-1)) {
        return std::string();
    }
    iconv_close(probe);
    return name;
}

} // namespace Win
