/*
 * Compares URL escaping and the joining of addresses, queries and parameters with tables of
 * expected text.
 */
#include <gtest/gtest.h>

#include "SharedToolset/UrlText.h"

using OxObj::CUnicodeString;

TEST(UrlTextTest, EscapeKeepsOnlyLettersAndDigits) {
    struct Case {
        const char16_t* text;
        const char16_t* escaped;
    };
    // Everything but ASCII letters and digits becomes its UTF-8 bytes in percent form, so U+00E9
    // gives %C3%A9. The last character is a surrogate pair in UTF-16 and must be encoded as one
    // four-byte character, not as two halves.
    for (Case c : {Case{u"Abc09", u"Abc09"}, Case{u"a-b_c.d~", u"a%2Db%5Fc%2Ed%7E"}, Case{u"\u00e9 ", u"%C3%A9%20"},
                   Case{u"\U0001F600", u"%F0%9F%98%80"}}) {
        EXPECT_EQ(std::u16string(EscapeUrlText(CUnicodeString(c.text)).View()), std::u16string(c.escaped));
    }
}

TEST(UrlTextTest, AddQueryJoinsWithExactlyOneSeparator) {
    struct Case {
        const char16_t* address;
        const char16_t* query;
        const char16_t* result;
    };
    // Extra separators on both sides of the join shrink to one: "?b=2&&" and "&&a=1" give
    // "?b=2&a=1". An empty address or query adds no separator.
    for (Case c :
         {Case{u"", u"a=1", u"a=1"}, Case{u"http://x", u"", u"http://x"}, Case{u"http://x", u"&&a=1", u"http://x?a=1"},
          Case{u"http://x?", u"&a=1", u"http://x?a=1"}, Case{u"http://x?b=2&&", u"&&a=1", u"http://x?b=2&a=1"},
          Case{u"http://x?b=2", u"a=1", u"http://x?b=2&a=1"}}) {
        EXPECT_EQ(std::u16string(AddQuery(CUnicodeString(c.address), CUnicodeString(c.query)).View()),
                  std::u16string(c.result))
                << CUnicodeString(c.address).ToUtf8();
    }
    EXPECT_EQ(std::u16string(
                      AddParameter(CUnicodeString(u"http://x"), CUnicodeString(u"lang"), CUnicodeString(u"de")).View()),
              u"http://x?lang=de");
}
