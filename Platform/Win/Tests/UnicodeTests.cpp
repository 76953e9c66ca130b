// Code-page conversions: the Win32 calling conventions over UTF-8 and iconv.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Win/Errors.h"
#include "Win/CodePages.h"

namespace {

// Uses the two-call convention: a call without a buffer asks for the size, and a second one fills
// a string of exactly that size and must report the same count. A size of 0 becomes "<failed>", so
// a table row can state a failure as an ordinary expected text.
std::u16string ToWide(UINT codePage, DWORD flags, const std::string& bytes) {
    int size = MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (size == 0) {
        return u"<failed>";
    }
    std::u16string wide(static_cast<size_t>(size), u'\0');
    EXPECT_EQ(MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), wide.data(), size),
              size);
    return wide;
}

// The counterpart of ToWide. Only the second call receives usedDefault, so the flag tells about
// the real conversion and not about the size query.
std::string ToBytes(UINT codePage, DWORD flags, const std::u16string& wide, BOOL* usedDefault = nullptr) {
    int size = WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                   nullptr);
    if (size == 0) {
        return "<failed>";
    }
    std::string bytes(static_cast<size_t>(size), '\0');
    EXPECT_EQ(WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()), bytes.data(), size,
                                  nullptr, usedDefault),
              size);
    return bytes;
}

} // namespace

TEST(Unicode, MultiByteToWideCharTable) {
    struct Case {
        UINT codePage;
        DWORD flags;
        std::string bytes;
        std::u16string wide;
    };
    // Literals are split where a letter that is also a hexadecimal digit follows a \x escape:
    // "\x9Fe" would be read as one longer escape. In the two malformed UTF-8 rows without flags
    // each bad byte gives its own U+FFFD, so C0 80 gives two and ED A0 80 gives three.
    const Case cases[] = {
            {CP_UTF8, 0,
             "Gr\xC3\xBC\xC3\x9F"
             "e \xF0\x9F\x98\x80",
             u"Grüße \U0001F600"},
            {CP_UTF8, 0,
             "a\xC0\x80"
             "b",
             u"a\uFFFD\uFFFDb"},                                 // overlong form
            {CP_UTF8, 0, "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}, // encoded surrogate
            {CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF", u"<failed>"},
            {1252, MB_PRECOMPOSED | MB_ERR_INVALID_CHARS, "\x80\xFC", u"€ü"},
            {1252, MB_ERR_INVALID_CHARS, "\x81", u"<failed>"},
            {1252, 0, "x\x81y", u"x\uFFFDy"},
            {CP_OEMCP, 0, "\x81\xE1", u"üß"},
            {932, MB_ERR_INVALID_CHARS, "\x93\xFA\x96\x7B", u"日本"},
            {932, MB_ERR_INVALID_CHARS, "\x93", u"<failed>"}, // a lead byte alone
            {20127, MB_ERR_INVALID_CHARS, "abc", u"abc"},
            {28591, MB_ERR_INVALID_CHARS, "\xE9", u"é"},
            {CP_ACP, MB_PRECOMPOSED | MB_ERR_INVALID_CHARS, "\xC3\xA9", u"é"}, // ANSI is UTF-8 here
    };
    for (const Case& c : cases) {
        // The reference points into the array, so the subtraction gives the index of the failing
        // row.
        EXPECT_EQ(ToWide(c.codePage, c.flags, c.bytes), c.wide) << "case " << (&c - cases);
    }
}

TEST(Unicode, WideCharToMultiByteTable) {
    BOOL usedDefault = FALSE;
    EXPECT_EQ(ToBytes(CP_UTF8, 0, u"€\U0001F600"), "\xE2\x82\xAC\xF0\x9F\x98\x80");
    // A lone surrogate has no UTF-8 form: without flags it turns into U+FFFD, the bytes EF BF BD,
    // while WC_ERR_INVALID_CHARS makes the same input fail.
    EXPECT_EQ(ToBytes(CP_UTF8, 0, std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
    EXPECT_EQ(ToBytes(CP_UTF8, WC_ERR_INVALID_CHARS, std::u16string(1, u'\xD800')), "<failed>");
    EXPECT_EQ(ToBytes(1251, 0x260, u"Привет", &usedDefault), "\xCF\xF0\xE8\xE2\xE5\xF2");
    EXPECT_FALSE(usedDefault);
    // The same flag variable is used again, so this also shows that a conversion sets it from
    // FALSE to TRUE when a character is replaced.
    EXPECT_EQ(ToBytes(1252, 0x260, u"a日b", &usedDefault), "a?b");
    EXPECT_TRUE(usedDefault);
    EXPECT_EQ(ToBytes(1252, 0x260, u"\U0001F600"), "?"); // one default character for a surrogate pair
    EXPECT_EQ(ToBytes(932, 0x220, u"日本"), "\x93\xFA\x96\x7B");

    char custom[8] = {};
    // The letter has no ASCII byte, so the caller's "#" is written in place of the usual "?".
    EXPECT_EQ(WideCharToMultiByte(20127, WC_DEFAULTCHAR, u"é", 1, custom, 8, "#", nullptr), 1);
    EXPECT_EQ(custom[0], '#');
}

TEST(Unicode, CallingConventions) {
    // -1 converts the terminator too.
    WCHAR wide[8];
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, wide, 8), 4);
    EXPECT_EQ(wide[3], 0);
    char bytes[8];
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"abc", -1, bytes, 8, nullptr, nullptr), 4);

    // Six characters do not fit into three units, and the call returns 0 rather than a partial
    // count. Each last error is read directly after its call, before another call can replace it.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abcdef", 6, wide, 3), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0x100, "a", 1, wide, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, nullptr, 1, wide, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xFF", 1, wide, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
    EXPECT_EQ(MultiByteToWideChar(12345, 0, "a", 1, wide, 8), 0);
    EXPECT_FALSE(IsValidCodePage(12345));
    EXPECT_TRUE(IsValidCodePage(936));
}

TEST(Unicode, AnsiCodePageFromTheEnvironment) {
    EXPECT_EQ(GetOEMCP(), 437u);
    const char* saved = std::getenv("CALVEX_ANSI_CODEPAGE");
    // The text is copied before the first unsetenv or setenv, because these may invalidate the
    // pointer from getenv. Afterwards saved serves only to tell a variable that was set, even to
    // an empty text, from one that was not.
    std::string previous = saved != nullptr ? saved : "";
    unsetenv("CALVEX_ANSI_CODEPAGE");
    EXPECT_EQ(GetACP(), 65001u);
    setenv("CALVEX_ANSI_CODEPAGE", "1251", 1);
    // The new value shows at once, so GetACP must not keep the result of an earlier call; CP_ACP
    // conversions follow it too.
    EXPECT_EQ(GetACP(), 1251u);
    EXPECT_EQ(ToWide(CP_ACP, MB_ERR_INVALID_CHARS, "\xCF"), u"П");
    setenv("CALVEX_ANSI_CODEPAGE", "nonsense", 1);
    EXPECT_EQ(GetACP(), 65001u);
    if (saved != nullptr) {
        setenv("CALVEX_ANSI_CODEPAGE", previous.c_str(), 1);
    } else {
        unsetenv("CALVEX_ANSI_CODEPAGE");
    }
}

TEST(Unicode, Utf8Helpers) {
    EXPECT_EQ(Win::Utf8ToUtf16("x\xE2\x82\xAC"), u"x€");
    // A character cut off after two of its three bytes gives one U+FFFD for each byte left.
    EXPECT_EQ(Win::Utf8ToUtf16("\xE2\x82"), u"\uFFFD\uFFFD");
    EXPECT_EQ(Win::Utf16ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Win::CodePageName(1252), "CP1252");
    EXPECT_EQ(Win::CodePageName(28595), "ISO-8859-5");
    EXPECT_TRUE(Win::CodePageName(1).empty()); // a pseudo code page has no name of its own
}
