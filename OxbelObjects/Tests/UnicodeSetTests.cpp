// CUnicodeSet, the built-in character sets and the debug trace.

#include <gtest/gtest.h>

#include <string>

#include "OxObj/Trace.h"
#include "OxObj/UnicodeSet.h"
#include "Win/Debug.h"

using OxObj::CUnicodeSet;

TEST(UnicodeSet, PagesExistOnlyWhereMembersAre) {
    CUnicodeSet digits(u"0123456789");
    // The ten digits lie close together and fit on one page.
    EXPECT_EQ(digits.AllocatedPages(), 1);
    EXPECT_TRUE(digits.Has(u'0'));
    EXPECT_TRUE(digits.Has(u'9'));
    EXPECT_FALSE(digits.Has(u'a'));
    EXPECT_FALSE(digits.Has(0x0660)); // Arabic-Indic zero: a page that does not exist
    // Looking up a character on a missing page answers false and must not create that page.
    EXPECT_EQ(digits.AllocatedPages(), 1);

    CUnicodeSet mixed(u"a\u0660\uFFFF");
    // The three characters are far apart, so each one needs its own page.
    EXPECT_EQ(mixed.AllocatedPages(), 3);
    EXPECT_TRUE(mixed.Has(0xFFFF));
    EXPECT_FALSE(mixed.Has(0xFFFE));
    mixed.Remove(0xFFFF);
    EXPECT_FALSE(mixed.Has(0xFFFF));
}

TEST(UnicodeSet, CopiesAndSetOperations) {
    CUnicodeSet letters(u"abc");
    CUnicodeSet copy(letters);
    copy.Add(u'Ж');
    EXPECT_FALSE(letters.Has(u'Ж'));
    EXPECT_TRUE(copy.Has(u'a'));
    // Ж is U+0416, off the page that holds a, b and c. The copy gains a second page while the
    // source stays as it was.
    EXPECT_EQ(copy.AllocatedPages(), 2);

    CUnicodeSet both(u"bcd");
    both &= letters;
    // Intersection: d is missing from letters and drops out of bcd.
    EXPECT_TRUE(both == CUnicodeSet(u"bc"));
    both |= CUnicodeSet(u"z");
    EXPECT_TRUE(both == CUnicodeSet(u"bcz"));

    // The result is the index of the first character outside the set, here x at 5, or -1 when the
    // whole text is inside.
    EXPECT_EQ(letters.FirstExcluding(u"abcabx"), 5);
    EXPECT_EQ(letters.FirstExcluding(u"cab"), -1);
    EXPECT_EQ(letters.FirstIncluding(u"xyzb"), 3);
}

TEST(UnicodeSet, BuiltInSets) {
    const CUnicodeSet& blanks = OxObj::BlankCharacters();
    for (char16_t c : u"\t\n\v\f\r \u0085\u00A0\u1680\u2000\u2005\u200A\u2028\u2029\u202F\u3000") {
        // The loop runs over the literal as an array, so its closing zero comes up too and has to
        // be skipped.
        if (c != 0) {
            EXPECT_TRUE(blanks.Has(c)) << int(c);
        }
    }
    // Near misses: U+0008 and U+000E enclose the tab to carriage return range, U+200B follows
    // U+200A and U+2030 follows U+202F.
    for (char16_t c : u"a0\u200B\u2030\u0008\u000E") {
        if (c != 0) {
            EXPECT_FALSE(blanks.Has(c)) << int(c);
        }
    }
    EXPECT_EQ(OxObj::DecimalDigits().FirstExcluding(u"0123456789x"), 10);
    const CUnicodeSet& forbidden = OxObj::FileNameForbiddenCharacters();
    EXPECT_EQ(forbidden.FirstIncluding(u"name.txt"), -1);
    for (char16_t c : u"*?<>:\"|\\/") {
        if (c != 0) {
            EXPECT_TRUE(forbidden.Has(c));
        }
    }
}

namespace {

std::u16string& TracedText() {
    static std::u16string text;
    return text;
}

// Each call replaces the text, so TracedText holds the latest trace only.
void RecordTrace(const std::u16string& text) { TracedText() = text; }

} // namespace

TEST(Trace, LongTextsReachTheDebuggerOutputWhole) {
    Win::SetDebugOutputHook(RecordTrace);
    std::u16string long600(600, u'L');
    OxObj::Trace(u"%s", long600.c_str());
    EXPECT_EQ(TracedText(), long600);
    OxObj::Trace(u"[%5d|%-3s|%S]", 42, u"ab", "cd");
    // %5d pads 42 on the left to five places, %-3s pads ab on the right to three, and %S takes an
    // 8-bit string.
    EXPECT_EQ(TracedText(), u"[   42|ab |cd]");
    // Takes the recorder out again, so that later tests do not write into TracedText.
    Win::SetDebugOutputHook(nullptr);
}
