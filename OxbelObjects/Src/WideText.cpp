// Operations on UTF-16 text for WCHAR (char16_t).

#include "OxObj/WideText.h"

#include <locale.h>
#include <wctype.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "Win/CodePages.h"

namespace OxObj {

namespace {

// The case tables of the C.UTF-8 locale: simple Unicode case mapping per code
// unit, whatever locale the process has selected. Without that locale only
// ASCII letters are mapped.
locale_t CaseLocale() {
    // Created once on first use and kept for the life of the process. A failed newlocale stays
    // cached as 0, which the case functions test for.
    static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale;
}

int DigitValue(WCHAR c) {
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'z') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'Z') {
        return c - u'A' + 10;
    }
    // Larger than the highest radix, 36, so the terminator and every non-digit end a digit loop
    // that tests for values below the radix.
    return 99;
}

// Reads sign, radix prefix and digits; magnitude saturates in `overflow`.
struct CDigits {
    // Counts the sign and radix prefix as well as the digits; 0 means there was no number.
    int consumed = 0;
    bool negative = false;
    bool overflow = false;
    std::uint64_t magnitude = 0;
};

// Accepts radix 0 (detect from the prefix) or 2 to 36. Leading spaces are not skipped, so " 5"
// consumes nothing, while "-0x1F" with radix 16 consumes 5 units and gives magnitude 31.
CDigits ReadDigits(const WCHAR* text, int radix, std::uint64_t limit) {
    CDigits result;
    if (text == nullptr || radix < 0 || radix == 1 || radix > 36) {
        return result;
    }
    const WCHAR* p = text;
    if (*p == u'+' || *p == u'-') {
        result.negative = *p == u'-';
        p++;
    }
    // The prefix counts only when a hex digit follows. With radix 0, "0xg" therefore falls to the
    // octal branch, reads the single "0" and stops at the x.
    if ((radix == 0 || radix == 16) && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && DigitValue(p[2]) < 16) {
        p += 2;
        radix = 16;
    } else if (radix == 0) {
        radix = p[0] == u'0' ? 8 : 10;
    }
    const WCHAR* digitsStart = p;
    for (; DigitValue(*p) < radix; p++) {
        std::uint64_t digit = static_cast<std::uint64_t>(DigitValue(*p));
        // Testing before multiplying keeps the 64-bit sum from wrapping. With limit 2147483648 and
        // radix 10, magnitude 214748364 accepts a further 8 but not a 9. After an overflow the
        // loop still walks the remaining digits, so consumed covers the whole number.
        if (result.overflow || result.magnitude > (limit - digit) / static_cast<std::uint64_t>(radix)) {
            result.overflow = true;
        } else {
            result.magnitude = result.magnitude * static_cast<std::uint64_t>(radix) + digit;
        }
    }
    if (p == digitsStart) {
        // A lone sign ends here too, and the fresh result drops the negative flag already set.
        return CDigits(); // nothing consumed
    }
    result.consumed = static_cast<int>(p - text);
    return result;
}

// Leaves value untouched when nothing was consumed or the number is out of range; the two cases
// differ in consumed and rangeError.
template <class TSigned>
CWideParse ParseSigned(const WCHAR* text, int radix, TSigned& value, std::uint64_t maxPositive) {
    // Two's complement has one more negative value than positive, so the digits are read against
    // the larger bound and the sign is considered afterwards.
    CDigits digits = ReadDigits(text, radix, maxPositive + 1);
    CWideParse result;
    result.consumed = digits.consumed;
    if (digits.consumed == 0) {
        return result;
    }
    // For 32 bits, "-2147483648" passes with limit 2147483648, while the same digits without the
    // minus exceed 2147483647 and set rangeError.
    std::uint64_t limit = digits.negative ? maxPositive + 1 : maxPositive;
    if (digits.overflow || digits.magnitude > limit) {
        result.rangeError = true;
        return result;
    }
    // Negating in unsigned arithmetic avoids signed overflow for the lowest value.
    value = digits.negative ? static_cast<TSigned>(0 - digits.magnitude) : static_cast<TSigned>(digits.magnitude);
    return result;
}

// As in the signed variant, value is written only on success.
template <class TUnsigned>
CWideParse ParseUnsigned(const WCHAR* text, int radix, TUnsigned& value, std::uint64_t max) {
    CDigits digits = ReadDigits(text, radix, max);
    CWideParse result;
    result.consumed = digits.consumed;
    if (digits.consumed == 0) {
        return result;
    }
    if (digits.overflow || digits.magnitude > max) {
        result.rangeError = true;
        return result;
    }
    TUnsigned magnitude = static_cast<TUnsigned>(digits.magnitude);
    // A minus sign is accepted and wraps modulo the type's size: "-1" read as 32 bits gives
    // 4294967295.
    value = digits.negative ? static_cast<TUnsigned>(0 - magnitude) : magnitude;
    return result;
}

// The output of one formatting run: counts what would be written, keeps what fits.
class COutput {
public:
    COutput(WCHAR* buffer, int capacity) : buffer(buffer), capacity(capacity) {}

    void Put(WCHAR c) {
        // One slot stays reserved for the terminator: capacity 4 stores three units, and the
        // fourth sets truncated. The length keeps growing past that point.
        if (length + 1 < capacity) {
            buffer[length] = c;
        } else {
            truncated = true;
        }
        length++;
    }
    void Put(WCHAR c, int count) {
        for (int i = 0; i < count; i++) {
            Put(c);
        }
    }
    void Put(const WCHAR* text, int count) {
        for (int i = 0; i < count; i++) {
            Put(text[i]);
        }
    }
    // Must run after the last Put, since nothing before it writes the terminator. A cut text is
    // still terminated, but the result is -1 instead of the length.
    int Finish() {
        // Without capacity there is no room even for a terminator, so the buffer is not touched.
        if (capacity <= 0) {
            return -1;
        }
        int end = length < capacity ? length : capacity - 1;
        buffer[end] = 0;
        return truncated ? -1 : length;
    }

private:
    WCHAR* buffer;
    int capacity;
    int length = 0;
    bool truncated = false;
};

struct CSpec {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    bool zero = false;
    int width = 0;
    // -1 means no precision was given, which differs from 0: an explicit 0 prints no digits for
    // the value 0 and no characters of a string.
    int precision = -1;
};

// Pads and writes a piece of text (a converted string or character).
void PutPadded(COutput& out, const CSpec& spec, const WCHAR* text, int count) {
    int padding = spec.width > count ? spec.width - count : 0;
    if (!spec.left) {
        out.Put(u' ', padding);
    }
    out.Put(text, count);
    if (spec.left) {
        out.Put(u' ', padding);
    }
}

// Writes an integer with sign, prefix, precision, zero padding and width.
void PutInteger(COutput& out, const CSpec& spec, std::uint64_t magnitude, bool negative, bool isSigned, int radix,
                bool upper, const WCHAR* prefix) {
    WCHAR digits[70];
    int count = 0;
    // The value 0 with precision 0 yields no digits; otherwise the do loop produces at least one.
    if (!(magnitude == 0 && spec.precision == 0)) {
        const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
        do {
            // Digits are collected lowest first and written in reverse further down. The longest
            // case here, 64 bits in octal, needs 22 places.
            digits[count++] = static_cast<WCHAR>(alphabet[magnitude % static_cast<unsigned>(radix)]);
            magnitude /= static_cast<unsigned>(radix);
        } while (magnitude != 0);
    }
    WCHAR sign = 0;
    if (isSigned) {
        if (negative) {
            sign = u'-';
        } else if (spec.plus) {
            sign = u'+';
        } else if (spec.space) {
            sign = u' ';
        }
    }
    int prefixLength = prefix != nullptr ? WideLength(prefix) : 0;
    int zeros = spec.precision > count ? spec.precision - count : 0;
    // The alternate octal form needs one leading zero, unless the precision or the number already
    // supplies it: 8 becomes "010", and 0 stays "0".
    if (radix == 8 && spec.alternate && zeros == 0 && (count == 0 || digits[count - 1] != u'0')) {
        zeros = 1;
    }
    int total = (sign != 0 ? 1 : 0) + prefixLength + zeros + count;
    int padding = spec.width > total ? spec.width - total : 0;
    // Zero padding becomes part of the number, so it lands after sign and prefix: -42 with "%06d"
    // has 3 units of padding and gives "-00042". Left alignment or an explicit precision turns the
    // flag off.
    if (spec.zero && !spec.left && spec.precision < 0) {
        zeros += padding;
        padding = 0;
    }
    if (!spec.left) {
        out.Put(u' ', padding);
    }
    if (sign != 0) {
        out.Put(sign);
    }
    out.Put(prefix, prefixLength);
    out.Put(u'0', zeros);
    for (int i = count - 1; i >= 0; i--) {
        out.Put(digits[i]);
    }
    if (spec.left) {
        out.Put(u' ', padding);
    }
}

enum TSize { SizeDefault, SizeShort, SizeChar, SizeLong, SizeLongLong, SizeSizeT };

// Takes the list by reference so that the caller's position advances. Small types arrive promoted
// to int and are cut back after reading: 300 with "%hhd" gives 44.
std::int64_t SignedArgument(va_list& args, TSize size) {
    switch (size) {
    case SizeChar:
        return static_cast<signed char>(va_arg(args, int));
    case SizeShort:
        return static_cast<short>(va_arg(args, int));
    case SizeLong:
        return va_arg(args, long);
    case SizeLongLong:
        return va_arg(args, long long);
    case SizeSizeT:
        return static_cast<std::int64_t>(va_arg(args, std::ptrdiff_t));
    default:
        return va_arg(args, int);
    }
}

// The size must match what the caller passed, because va_arg with a wrong type is undefined
// behaviour.
std::uint64_t UnsignedArgument(va_list& args, TSize size) {
    switch (size) {
    case SizeChar:
        return static_cast<unsigned char>(va_arg(args, unsigned));
    case SizeShort:
        return static_cast<unsigned short>(va_arg(args, unsigned));
    case SizeLong:
        return va_arg(args, unsigned long);
    case SizeLongLong:
        return va_arg(args, unsigned long long);
    case SizeSizeT:
        return va_arg(args, size_t);
    default:
        return va_arg(args, unsigned);
    }
}

// 8-bit text in the ANSI code page as wide text; bytes that do not convert
// are widened one by one.
std::u16string WidenNarrow(const char* text, int maxBytes) {
    int length = 0;
    // The limit is tested before the byte is read, so text with a precision needs no terminator
    // within that many bytes.
    while ((maxBytes < 0 || length < maxBytes) && text[length] != 0) {
        length++;
    }
    std::u16string wide;
    if (length == 0) {
        return wide;
    }
    // The first call only measures; the second fills the string, which must already have that
    // size.
    int needed = MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0);
    if (needed > 0) {
        wide.resize(static_cast<size_t>(needed));
        MultiByteToWideChar(CP_ACP, 0, text, length, wide.data(), needed);
        return wide;
    }
    for (int i = 0; i < length; i++) {
        wide.push_back(static_cast<WCHAR>(static_cast<unsigned char>(text[i])));
    }
    return wide;
}

const WCHAR nullText[] = u"(null)";

} // namespace

int WideLength(const WCHAR* text) {
    if (text == nullptr) {
        return 0;
    }
    const WCHAR* p = text;
    while (*p != 0) {
        p++;
    }
    return static_cast<int>(p - text);
}

// Orders by UTF-16 code unit value, not by language rules. Both pointers must be valid, terminated
// text.
int WideCompare(const WCHAR* a, const WCHAR* b) {
    for (;; a++, b++) {
        if (*a != *b) {
            return *a < *b ? -1 : 1;
        }
        if (*a == 0) {
            return 0;
        }
    }
}

WCHAR WideToLower(WCHAR c) {
    if (c < 0x80) {
        return c >= u'A' && c <= u'Z' ? static_cast<WCHAR>(c + 32) : c;
    }
    locale_t locale = CaseLocale();
    // Half of a surrogate pair has no case of its own, so characters outside the basic plane pass
    // through unchanged.
    if (locale == static_cast<locale_t>(0) || (c >= 0xD800 && c <= 0xDFFF)) {
        return c;
    }
    wint_t lower = towlower_l(c, locale);
    // A mapping that does not fit into one WCHAR is dropped in favour of the original unit.
    return lower <= 0xFFFF ? static_cast<WCHAR>(lower) : c;
}

WCHAR WideToUpper(WCHAR c) {
    if (c < 0x80) {
        return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - 32) : c;
    }
    locale_t locale = CaseLocale();
    if (locale == static_cast<locale_t>(0) || (c >= 0xD800 && c <= 0xDFFF)) {
        return c;
    }
    wint_t upper = towupper_l(c, locale);
    return upper <= 0xFFFF ? static_cast<WCHAR>(upper) : c;
}

int WideCompareNoCase(const WCHAR* a, const WCHAR* b) { return WideCompareNoCase(a, b, INT_MAX); }

// Compares lower-case forms, which also decides the order: "_" (95) sorts before "A", compared as
// "a" (97). Stops at the first difference, a shared terminator or count units, so count 0 means
// equal.
int WideCompareNoCase(const WCHAR* a, const WCHAR* b, int count) {
    for (int i = 0; i < count; i++) {
        WCHAR x = WideToLower(a[i]);
        WCHAR y = WideToLower(b[i]);
        if (x != y) {
            return x < y ? -1 : 1;
        }
        if (x == 0) {
            return 0;
        }
    }
    return 0;
}

CWideParse WideToInt32(const WCHAR* text, int radix, std::int32_t& value) {
    return ParseSigned(text, radix, value, INT32_MAX);
}

CWideParse WideToUInt32(const WCHAR* text, int radix, std::uint32_t& value) {
    return ParseUnsigned(text, radix, value, UINT32_MAX);
}

CWideParse WideToInt64(const WCHAR* text, int radix, std::int64_t& value) {
    return ParseSigned(text, radix, value, INT64_MAX);
}

CWideParse WideToUInt64(const WCHAR* text, int radix, std::uint64_t& value) {
    return ParseUnsigned(text, radix, value, UINT64_MAX);
}

// The radix must be 2 to 36, and buffer needs room for the digits plus a terminator, up to 65
// units in radix 2. Returns the length without the terminator.
int WideFromUInt64(std::uint64_t value, int radix, WCHAR* buffer) {
    const char* alphabet = "0123456789abcdefghijklmnopqrstuvwxyz";
    WCHAR reversed[66];
    int count = 0;
    do {
        reversed[count++] = static_cast<WCHAR>(alphabet[value % static_cast<unsigned>(radix)]);
        value /= static_cast<unsigned>(radix);
    } while (value != 0);
    for (int i = 0; i < count; i++) {
        buffer[i] = reversed[count - 1 - i];
    }
    buffer[count] = 0;
    return count;
}

int WideFromInt64(std::int64_t value, int bitWidth, int radix, WCHAR* buffer) {
    // Only decimal shows a minus sign. Other radixes print the two's complement pattern, so -1
    // with bitWidth 32 and radix 16 gives "ffffffff".
    if (radix == 10 && value < 0) {
        buffer[0] = u'-';
        return 1 + WideFromUInt64(0 - static_cast<std::uint64_t>(value), radix, buffer + 1);
    }
    std::uint64_t pattern = static_cast<std::uint64_t>(value);
    // Drops the sign extension above bitWidth. The test is needed because shifting a 64-bit value
    // by 64 is undefined.
    if (bitWidth < 64) {
        pattern &= (std::uint64_t(1) << bitWidth) - 1;
    }
    return WideFromUInt64(pattern, radix, buffer);
}

int WideFormat(WCHAR* buffer, int capacity, const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    int result = WideFormatV(buffer, capacity, format, args);
    va_end(args);
    return result;
}

int WideFormatV(WCHAR* buffer, int capacity, const WCHAR* format, va_list argsIn) {
    va_list args;
    // Where va_list is an array type, the parameter is really a pointer and could not bind to the
    // va_list reference of the argument readers; a local copy can.
    va_copy(args, argsIn);
    COutput out(buffer, capacity);
    const WCHAR* p = format != nullptr ? format : u"";
    while (*p != 0) {
        if (*p != u'%') {
            out.Put(*p++);
            continue;
        }
        // Remembers the percent sign so that an unfinished or unknown conversion can be copied out
        // literally.
        const WCHAR* start = p++;
        CSpec spec;
        for (;; p++) {
            if (*p == u'-') {
                spec.left = true;
            } else if (*p == u'+') {
                spec.plus = true;
            } else if (*p == u' ') {
                spec.space = true;
            } else if (*p == u'#') {
                spec.alternate = true;
            } else if (*p == u'0') {
                spec.zero = true;
            } else {
                break;
            }
        }
        if (*p == u'*') {
            spec.width = va_arg(args, int);
            // A negative width argument means left alignment with the absolute width, as in
            // standard printf.
            if (spec.width < 0) {
                spec.left = true;
                spec.width = -spec.width;
            }
            p++;
        } else {
            while (*p >= u'0' && *p <= u'9') {
                spec.width = spec.width * 10 + (*p++ - u'0');
            }
        }
        if (*p == u'.') {
            p++;
            // A dot without digits counts as precision 0; a negative argument counts as no
            // precision at all.
            spec.precision = 0;
            if (*p == u'*') {
                spec.precision = va_arg(args, int);
                if (spec.precision < 0) {
                    spec.precision = -1;
                }
                p++;
            } else {
                while (*p >= u'0' && *p <= u'9') {
                    spec.precision = spec.precision * 10 + (*p++ - u'0');
                }
            }
        }
        TSize size = SizeDefault;
        bool wideString = false;
        bool narrowString = false;
        if (*p == u'h') {
            p++;
            size = SizeShort;
            // The h and l prefixes serve integers and text alike, so both the size and the string
            // flag are set and the conversion picks the one it needs.
            narrowString = true;
            if (*p == u'h') {
                p++;
                size = SizeChar;
            }
        } else if (*p == u'l') {
            p++;
            size = SizeLong;
            wideString = true;
            if (*p == u'l') {
                p++;
                size = SizeLongLong;
            }
        } else if (*p == u'w') {
            p++;
            wideString = true;
        } else if (*p == u'z') {
            p++;
            size = SizeSizeT;
        } else if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') {
            p += 3;
            size = SizeLongLong;
        }
        WCHAR conversion = *p;
        // The format ended inside a conversion, so the fragment is written as it stands: "%-5"
        // prints "%-5".
        if (conversion == 0) {
            out.Put(start, static_cast<int>(p - start));
            break;
        }
        p++;
        switch (conversion) {
        case u'%':
            out.Put(u'%');
            break;
        case u'd':
        case u'i': {
            std::int64_t value = SignedArgument(args, size);
            // Negating after the cast to unsigned gives the lowest 64-bit value a correct
            // magnitude too.
            std::uint64_t magnitude =
                    value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
            PutInteger(out, spec, magnitude, value < 0, true, 10, false, nullptr);
            break;
        }
        case u'u':
            PutInteger(out, spec, UnsignedArgument(args, size), false, false, 10, false, nullptr);
            break;
        case u'o':
            PutInteger(out, spec, UnsignedArgument(args, size), false, false, 8, false, nullptr);
            break;
        case u'x':
        case u'X': {
            std::uint64_t value = UnsignedArgument(args, size);
            // Zero gets no prefix, so "%#x" prints 0 as "0" and 255 as "0xff".
            const WCHAR* prefix = spec.alternate && value != 0 ? (conversion == u'x' ? u"0x" : u"0X") : nullptr;
            PutInteger(out, spec, value, false, false, 16, conversion == u'X', prefix);
            break;
        }
        case u'p': {
            auto value = reinterpret_cast<std::uintptr_t>(va_arg(args, void*));
            CSpec pointerSpec = spec;
            if (pointerSpec.precision < 0) {
                // Pads to the full pointer width, 16 digits for 8-byte pointers. Setting a
                // precision also disables the zero flag.
                pointerSpec.precision = static_cast<int>(sizeof(void*) * 2);
            }
            PutInteger(out, pointerSpec, value, false, false, 16, true, nullptr);
            break;
        }
        case u'c':
        case u'C': {
            WCHAR c = static_cast<WCHAR>(va_arg(args, int));
            // The narrow forms keep only the low byte, without code page conversion: 0x0141
            // becomes 0x41, "A".
            if ((conversion == u'C' && !wideString) || narrowString) {
                c = static_cast<WCHAR>(static_cast<unsigned char>(c));
            }
            PutPadded(out, spec, &c, 1);
            break;
        }
        case u's':
        case u'S': {
            // Plain %s takes wide text and plain %S 8-bit text; h makes %s narrow, while l or w
            // makes %S wide. The choice must match the pointer type passed.
            bool narrow = (conversion == u'S' && !wideString) || (conversion == u's' && narrowString);
            if (narrow) {
                const char* text = va_arg(args, const char*);
                std::u16string wide = text != nullptr ? WidenNarrow(text, spec.precision) : std::u16string(nullText);
                int count = static_cast<int>(wide.size());
                // WidenNarrow limited the bytes read; this limits the wide units written and also
                // cuts the null text, so "%.3hs" with a null pointer prints "(nu".
                if (spec.precision >= 0 && count > spec.precision) {
                    count = spec.precision;
                }
                PutPadded(out, spec, wide.data(), count);
            } else {
                const WCHAR* text = va_arg(args, const WCHAR*);
                if (text == nullptr) {
                    text = nullText;
                }
                int count = 0;
                // Precision is tested first, so a wide text with a precision may lack a terminator
                // within that range.
                while ((spec.precision < 0 || count < spec.precision) && text[count] != 0) {
                    count++;
                }
                PutPadded(out, spec, text, count);
            }
            break;
        }
        default:
            // Not a conversion of ours: the text stands as written.
            out.Put(start, static_cast<int>(p - start));
            break;
        }
    }
    va_end(args);
    return out.Finish();
}

} // namespace OxObj
