// The library's own wide-text functions: formatting, parsing, case.

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "OxObj/WideText.h"

namespace {

// These tests fix the exact output and return values of the library's own wide-text routines,
// which work on 16-bit code units. The formatting table passes its arguments through a variadic
// helper with a 256-unit buffer; a negative result is recorded as a failure and yields an empty
// string. Truncation is tested on the library call directly, because the helper hides the return
// value. Parsing and case mapping are called without any helper.
std::u16string Formatted(const WCHAR* format, ...) {
    WCHAR buffer[256];
    va_list args;
    va_start(args, format);
    int length = OxObj::WideFormatV(buffer, 256, format, args);
    va_end(args);
    EXPECT_GE(length, 0);
    return std::u16string(buffer, length < 0 ? 0 : length);
}

} // namespace

TEST(WideText, FormatConversionTable) {
    int sample = 42;
    EXPECT_EQ(Formatted(u"%d|%i|%u", -5, 7, 3000000000u), u"-5|7|3000000000");
    // The sign counts towards the width, and zero padding goes after it: -42 in five places is
    // -0042.
    EXPECT_EQ(Formatted(u"[%5d][%-5d][%05d][%+d][% d]", 42, 42, -42, 42, 42), u"[   42][42   ][-0042][+42][ 42]");
    EXPECT_EQ(Formatted(u"%x %X %#x %#o %o", 255, 255, 255, 8, 8), u"ff FF 0xff 010 10");
    EXPECT_EQ(Formatted(u"%08lx %04X %02X", 0xABCDEFul, 0x1F, 0xA), u"00abcdef 001F 0A");
    EXPECT_EQ(Formatted(u"%ld %lu %lld %llu %llx", -1L, 4000000000ul, LLONG_MIN, ULLONG_MAX, 0x1234567890ull),
              u"-1 4000000000 -9223372036854775808 18446744073709551615 1234567890");
    EXPECT_EQ(Formatted(u"%I64d %zu", 12345678901LL, static_cast<size_t>(77)), u"12345678901 77");
    // Precision sets the minimum number of digits, so zero with precision 0 prints nothing at all.
    EXPECT_EQ(Formatted(u"%.3d|%.0d|%5.3d", 7, 0, 7), u"007||  007");
    EXPECT_EQ(Formatted(u"%c%c%3c", u'A', u'ß', u'z'), u"Aß  z");
    EXPECT_EQ(Formatted(u"%s|%.2s|%6s|%-6s|", u"text", u"text", u"ab", u"ab"), u"text|te|    ab|ab    |");
    EXPECT_EQ(Formatted(u"%S|%hs|%ls|%.3S", "narrow", "hs", u"ls", "abcdef"), u"narrow|hs|ls|abc");
    EXPECT_EQ(Formatted(u"%*d|%-*d|%.*s", 4, 1, 3, 2, 2, u"xyz"), u"   1|2  |xy");
    // The casts give the variadic arguments real pointer types; null strings of either width print
    // as (null).
    EXPECT_EQ(Formatted(u"%s %S", static_cast<const WCHAR*>(nullptr), static_cast<const char*>(nullptr)),
              u"(null) (null)");
    // An unknown conversion and a lone trailing percent sign are copied through unchanged.
    EXPECT_EQ(Formatted(u"100%% %q %"), u"100% %q %");
    // Narrow text is decoded as UTF-8. The literal is split because a following e would be read as
    // another digit of the hex escape.
    EXPECT_EQ(Formatted(u"%S", "Gr\xC3\xBC\xC3\x9F"
                               "e"),
              u"Grüße");
    std::u16string pointer = Formatted(u"%p", static_cast<void*>(&sample));
    // Two characters per pointer byte, so 16 for an 8-byte pointer, whatever the address.
    EXPECT_EQ(pointer.size(), sizeof(void*) * 2);
}

// The capacity includes the terminator: seven characters fit in a buffer of 8, while eight return
// -1 and leave the first seven, terminated.
TEST(WideText, FormatReportsTruncation) {
    WCHAR buffer[8];
    EXPECT_EQ(OxObj::WideFormat(buffer, 8, u"%s", u"1234567"), 7);
    EXPECT_EQ(std::u16string(buffer), u"1234567");
    EXPECT_EQ(OxObj::WideFormat(buffer, 8, u"%s", u"12345678"), -1);
    EXPECT_EQ(std::u16string(buffer), u"1234567"); // a terminated prefix
    EXPECT_EQ(OxObj::WideFormat(buffer, 8, u"%d", 123456789), -1);
}

// Digits are consumed even when the value is out of range: -2147483649 consumes 11 characters and
// sets rangeError. A bare 0x consumes just the zero, radix 0 reads 017 as octal 15, and leading
// spaces are not skipped.
TEST(WideText, IntegerParsingRanges) {
    struct Case {
        const char16_t* text;
        int radix;
        int consumed;
        bool rangeError;
        long long value;
    };
    const Case signed32[] = {
            {u"123abc", 10, 3, false, 123},
            {u"-2147483648", 10, 11, false, INT_MIN},
            {u"-2147483649", 10, 11, true, 0},
            {u"2147483648", 10, 10, true, 0},
            {u"0x7fffffff", 16, 10, false, INT_MAX},
            {u"0x", 16, 1, false, 0},
            {u"017", 0, 3, false, 15},
            {u"z", 36, 1, false, 35},
            {u"+", 10, 0, false, 0},
            {u" 1", 10, 0, false, 0},
    };
    for (const Case& c : signed32) {
        std::int32_t value = 0;
        OxObj::CWideParse parse = OxObj::WideToInt32(c.text, c.radix, value);
        EXPECT_EQ(parse.consumed, c.consumed) << "case " << (&c - signed32);
        EXPECT_EQ(parse.rangeError, c.rangeError) << "case " << (&c - signed32);
        // The value is checked only after a successful parse; the zeros in the other rows are
        // placeholders.
        if (c.consumed > 0 && !c.rangeError) {
            EXPECT_EQ(value, c.value);
        }
    }
    // The unsigned form takes a minus sign modulo 2^32, as the C conversion does.
    std::uint32_t u = 0;
    EXPECT_FALSE(OxObj::WideToUInt32(u"-1", 10, u).rangeError);
    EXPECT_EQ(u, 4294967295u);
    EXPECT_TRUE(OxObj::WideToUInt32(u"4294967296", 10, u).rangeError);
    std::uint64_t u64 = 0;
    EXPECT_FALSE(OxObj::WideToUInt64(u"18446744073709551615", 10, u64).rangeError);
    EXPECT_TRUE(OxObj::WideToUInt64(u"18446744073709551616", 10, u64).rangeError);
}

TEST(WideText, CaseMappingPerCodeUnit) {
    EXPECT_EQ(OxObj::WideToLower(u'A'), u'a');
    EXPECT_EQ(OxObj::WideToLower(u'Ä'), u'ä');
    EXPECT_EQ(OxObj::WideToLower(u'Ж'), u'ж');
    EXPECT_EQ(OxObj::WideToUpper(u'é'), u'É');
    EXPECT_EQ(OxObj::WideToLower(u'1'), u'1');
    // A lone surrogate has no case mapping and must come back unchanged.
    EXPECT_EQ(OxObj::WideToLower(0xD800), 0xD800);
    EXPECT_EQ(OxObj::WideCompareNoCase(u"ÀBC", u"àbc"), 0);
    // Order is decided after case folding; raw code units would put a (97) after A (65).
    EXPECT_LT(OxObj::WideCompareNoCase(u"abc", u"ABD"), 0);
    // The limit of 3 stops the comparison before the differing fourth characters.
    EXPECT_EQ(OxObj::WideCompareNoCase(u"abcX", u"ABCy", 3), 0);
}
