// CString: code-page conversions, growth and numbers.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "OxObj/AnsiString.h"

using OxObj::CString;
using OxObj::CUnicodeString;

// Compares body addresses rather than text, so an empty literal and a null pointer must both end
// at the one body a default-constructed string uses, with no allocation of their own.
TEST(AnsiString, EmptyTextGivesTheSharedEmptyBodyInEveryCodePage) {
    const OxObj::CStringBody* empty = CString().Body();
    for (UINT codePage : {0u, 1u, 932u, 1252u, 65001u}) {
        EXPECT_EQ(CString(u"", codePage).Body(), empty);
        EXPECT_EQ(CString(static_cast<const WCHAR*>(nullptr), codePage).Body(), empty);
    }
}

TEST(AnsiString, ConversionsBetweenCodePages) {
    struct Case {
        const char16_t* wide;
        UINT codePage;
        const char* bytes;
    };
    // The literals break off before the final "e" because a hex escape takes in every hex digit
    // that follows, and "e" is one.
    const Case cases[] = {
            {u"Grüße", 1252,
             "Gr\xFC\xDF"
             "e"},
            {u"Grüße", 65001,
             "Gr\xC3\xBC\xC3\x9F"
             "e"},
            {u"Grüße", 0,
             "Gr\xC3\xBC\xC3\x9F"
             "e"}, // the ANSI code page is UTF-8 here
            {u"Grüße", 1,
             "Gr\x81\xE1"
             "e"}, // the OEM code page is 437
            {u"日本", 932, "\x93\xFA\x96\x7B"},
            {u"Привет", 1251, "\xCF\xF0\xE8\xE2\xE5\xF2"},
            {u"日本", 1252, "??"}, // no mapping: the default character
    };
    for (const Case& c : cases) {
        CString converted(c.wide, c.codePage);
        EXPECT_STREQ(converted.Ptr(), c.bytes) << "code page " << c.codePage;
        // The length counts bytes, not characters: the same five-letter word is 5 bytes in 1252
        // and 7 in 65001.
        EXPECT_EQ(converted.GetLength(), static_cast<int>(std::strlen(c.bytes)));
        // Text replaced by the default character cannot be converted back, so rows containing '?'
        // skip the return trip.
        if (std::string(c.bytes).find('?') == std::string::npos) {
            EXPECT_EQ(std::u16string(converted.CreateUnicodeString(c.codePage).View()), c.wide);
        }
    }
}

// The value is written as its 32-bit unsigned pattern in the given base: -1 becomes 2^32 - 1, and
// -2 in base 2 becomes 31 ones and a zero.
TEST(AnsiString, StrWritesTheUnsignedPattern) {
    EXPECT_STREQ(CString::Str(-1, 10).Ptr(), "4294967295");
    EXPECT_STREQ(CString::Str(255, 16).Ptr(), "ff");
    EXPECT_STREQ(CString::Str(0, 10).Ptr(), "0");
    EXPECT_STREQ(CString::Str(-2, 2).Ptr(), "11111111111111111111111111111110");
}

TEST(AnsiString, GetBufferAndCopyOnWrite) {
    CString text("abc");
    CString copy(text);
    EXPECT_EQ(text.Body(), copy.Body());
    // Asking for a writable buffer on a shared body must first give the copy a body of its own, or
    // the write below would change both strings.
    char* buffer = copy.GetBuffer(10);
    EXPECT_NE(text.Body(), copy.Body());
    std::memcpy(buffer, "abcdefghij", 10);
    // memcpy writes ten characters without telling the string, so the length has to be set before
    // the text is read.
    copy.SetLength(10);
    EXPECT_STREQ(text.Ptr(), "abc");
    EXPECT_STREQ(copy.Ptr(), "abcdefghij");

    // Large bodies grow by at least a fifth of the length.
    CString large(std::string(1000, 'x').c_str());
    // One character more than the length is enough to force growth, and 1000 + 1000 / 5 gives the
    // 1200 expected below. The length itself stays 1000.
    large.GetBuffer(1001);
    EXPECT_GE(large.Body()->allocated, 1200 + 13);
    EXPECT_EQ(large.GetLength(), 1000);

    CString joined = CString("left") + CString("right");
    EXPECT_STREQ(joined.Ptr(), "leftright");
    EXPECT_EQ((CString() + CString()).Body(), CString().Body());
}
