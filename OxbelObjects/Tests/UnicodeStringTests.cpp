// CUnicodeString: shared bodies, growth, conversions, formatting and
// parameter substitution.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "InternalErrorProbe.h"
#include "OxObj/AnsiString.h"
#include "OxObj/Exception.h"
#include "OxObj/Geometry.h"
#include "OxObj/UnicodeString.h"
#include "Win/ModuleFiles.h"

using OxObj::CUnicodeString;

namespace {

// An owned copy of the text, so that checks compare contents and lengths and not body pointers.
std::u16string Text(const CUnicodeString& s) { return std::u16string(s.View()); }

} // namespace

// Resources of the test program, found by LoadModuleString as in any module.
extern "C" const char16_t* OxGetStringResource(unsigned id) {
    // Static, because the caller gets a bare pointer into this text and reads it after the
    // function has returned.
    static const std::u16string longText(700, u'r');
    switch (id) {
    case 1:
        return u"Short resource";
    case 2:
        return longText.c_str();
    case 3:
        // A resource that exists but is empty, as opposed to the null below for one that does not
        // exist.
        return u"";
    default:
        return nullptr;
    }
}

TEST(UnicodeString, EmptyStringsShareOneBodyAndNeverAllocate) {
    CUnicodeString a;
    CUnicodeString b(u"");
    CUnicodeString c(static_cast<const WCHAR*>(nullptr));
    CUnicodeString d(u"xyz", 0);
    // Comparing body pointers proves the sharing: equal texts alone would also pass with separate
    // allocations. A null pointer and a count of 0 must end up at the same body.
    EXPECT_EQ(a.Body(), b.Body());
    EXPECT_EQ(a.Body(), c.Body());
    EXPECT_EQ(a.Body(), d.Body());
    EXPECT_EQ(a.Body()->allocated, 2);
    EXPECT_EQ(a.Capacity(), 0);
    EXPECT_EQ(a.Ptr()[0], 0);
}

TEST(UnicodeString, CopiesShareTheBodyUntilOneIsModified) {
    CUnicodeString first(u"shared text");
    CUnicodeString second(first);
    EXPECT_EQ(first.Body(), second.Body());
    EXPECT_EQ(first.Body()->refCount, 2);

    // The append must first leave the shared body. That gives second a body of its own and brings
    // the count of first's body from 2 back to 1.
    second += u'!';
    EXPECT_NE(first.Body(), second.Body());
    EXPECT_EQ(Text(first), u"shared text");
    EXPECT_EQ(Text(second), u"shared text!");
    EXPECT_EQ(first.Body()->refCount, 1);

    CUnicodeString third = first;
    third.MakeLower();
    // Lowering text that is already in lower case changes nothing visible, so the deletion makes
    // sure that a real change happens before first is checked.
    third.StrDel(0, 1);
    EXPECT_EQ(Text(first), u"shared text");
    EXPECT_EQ(first.Body()->refCount, 1);
}

TEST(UnicodeString, AssignmentReusesAnUnsharedBodyThatIsLargeEnough) {
    CUnicodeString s(u"0123456789");
    const OxObj::CUnicodeStringBody* body = s.Body();
    s = u"abc";
    // The same pointer as before shows that three characters were written into the block that held
    // ten, without a new allocation.
    EXPECT_EQ(s.Body(), body);
    EXPECT_EQ(Text(s), u"abc");

    // A shared body is never written: the assignment takes a new one.
    CUnicodeString copy(s);
    s = u"xyz";
    EXPECT_NE(s.Body(), copy.Body());
    EXPECT_EQ(Text(copy), u"abc");

    // Too small: a new body of exactly the length.
    CUnicodeString small(u"ab");
    // The temporary lives until the end of this statement, so its pointer stays valid throughout
    // the call.
    small.Assign(std::u16string(40, u'q').c_str(), 40);
    EXPECT_EQ(small.Length(), 40);
    // allocated counts bytes and Capacity counts characters of two bytes each; 14 of the bytes are
    // not available for text.
    EXPECT_EQ(small.Capacity(), (small.Body()->allocated - 14) / 2);
}

TEST(UnicodeString, AssignmentFromItsOwnTextKeepsTheText) {
    CUnicodeString s(u"hello world");
    // The source points into the string's own body. If that body were released or overwritten
    // before the copy is complete, the text would be lost.
    s = s.Ptr() + 6;
    EXPECT_EQ(Text(s), u"world");
    // The source is again the string's own text, and growing may move it to another body; the old
    // one has to stay readable until the three characters are copied.
    s.Append(s.Ptr(), 3);
    EXPECT_EQ(Text(s), u"worldwor");
    s += s;
    EXPECT_EQ(Text(s), u"worldworworldwor");
}

TEST(UnicodeString, PointerAndCountStopAtTheFirstZero) {
    const WCHAR units[] = {u'a', u'b', 0, u'd', u'e'};
    // The count is an upper limit: the zero at index 2 ends the text, yet room is still made for
    // all five units.
    CUnicodeString s(units, 5);
    EXPECT_EQ(s.Length(), 2);
    EXPECT_EQ(Text(s), u"ab");
    EXPECT_GE(s.Capacity(), 5);
}

// Whether the call raised the memory exception.
bool RaisesMemoryException(const std::function<void()>& call) {
    try {
        call();
    } catch (OxObj::CException* exception) {
        // Exceptions are thrown as pointers, so the type must be tested before Delete gives the
        // object up. Another CException is deleted as well and gives false.
        const bool memory = dynamic_cast<OxObj::CMemoryException*>(exception) != nullptr;
        exception->Delete();
        return memory;
    }
    return false;
}

TEST(UnicodeString, BodiesBeyondTheAllocatorsSizesAreOutOfMemory) {
    // Sizes whose byte count does not fit into an int: no body can hold them,
    // and the string keeps its text.
    const int wideSizes[] = {0x7FFFFFFF / 2 - 6, 0x40000000, 0x7FFFFFFF};
    // The first size is the smallest that fails: 1073741817 characters take 2147483634 bytes, and
    // the 14 bytes beside the text bring that to 2147483648, one more than an int holds.
    for (int n : wideSizes) {
        SCOPED_TRACE(n);
        CUnicodeString text(u"abc");
        EXPECT_TRUE(RaisesMemoryException([&] { text.GetBuffer(n); }));
        // The old body may be given up only once the new one exists, so a failed request leaves
        // the text as it was.
        EXPECT_EQ(Text(text), u"abc");
    }
    OxObj::CString narrow("abc");
    // One byte per character here, so only 4 bytes below the int limit remain for the rest of the
    // body.
    EXPECT_TRUE(RaisesMemoryException([&] { narrow.GetBuffer(0x7FFFFFFF - 4); }));
    EXPECT_STREQ(narrow.Ptr(), "abc");
}

TEST(UnicodeString, GetBufferFollowsTheGrowthRule) {
    CUnicodeString empty;
    empty.GetBuffer(300);
    EXPECT_EQ(empty.Capacity(), 300);
    EXPECT_EQ(empty.Length(), 0);

    CUnicodeString thousand(std::u16string(1000, u'x').c_str());
    // Fatal on failure, because the growth expected below is worked out from a capacity of exactly
    // 1000.
    ASSERT_EQ(thousand.Capacity(), 1000);
    WCHAR* buffer = thousand.GetBuffer(1001);
    // A fifth more than the old size, 1000 + 200, is larger than the 1001 asked for and wins.
    EXPECT_EQ(thousand.Capacity(), 1200);
    EXPECT_EQ(thousand.Length(), 1000);
    EXPECT_EQ(buffer[999], u'x');
    // GetBuffer puts a zero right after the requested number of characters, though the length
    // stays at 1000 until the buffer is released.
    EXPECT_EQ(buffer[1001], 0);

    // Small bodies are sized exactly (within the allocator's size class).
    CUnicodeString small(u"abc");
    small.GetBuffer(100);
    EXPECT_GE(small.Capacity(), 100);
    // allocated is in bytes: 100 characters must fit into a block of at most 512.
    EXPECT_LT(small.Body()->allocated, 512 + 1);

    // A shared body that is large enough still gets a private copy.
    CUnicodeString original(u"0123456789");
    CUnicodeString copy(original);
    // Asking for 3 characters puts a zero at index 3 of the private copy. ReleaseBuffer then
    // measures the text up to that zero, which is why X12 remains of the ten characters.
    copy.GetBuffer(3)[0] = u'X';
    EXPECT_EQ(Text(original), u"0123456789");
    copy.ReleaseBuffer();
    EXPECT_EQ(Text(copy), u"X12");
}

TEST(UnicodeString, AppendsGrowByAFifthOnceLarge) {
    CUnicodeString s;
    for (int i = 0; i < 2000; i++) {
        s += u'a';
    }
    EXPECT_EQ(s.Length(), 2000);
    // The last growth took length + length / 5 at least.
    EXPECT_GE(s.Capacity(), 2000);
    // The last growth started from a length of at most 2000, so a fifth on top gives no more than
    // 2400, plus one for rounding.
    EXPECT_LE(s.Capacity(), 2000 + 2000 / 5 + 1);
}

TEST(UnicodeString, EmptyKeepsAnUnsharedBlock) {
    CUnicodeString s(u"some text");
    const OxObj::CUnicodeStringBody* body = s.Body();
    s.Empty();
    EXPECT_TRUE(s.IsEmpty());
    // The block stays with its only owner for reuse.
    EXPECT_EQ(s.Body(), body);

    CUnicodeString shared(u"some text");
    CUnicodeString other(shared);
    shared.Empty();
    // A shared block cannot be cleared in place, since other still reads it, so the string moves
    // to the common empty body.
    EXPECT_EQ(shared.Body(), CUnicodeString().Body());
    EXPECT_EQ(Text(other), u"some text");
}

TEST(UnicodeString, PiecesAndSearches) {
    CUnicodeString s(u"path/to/file.txt");
    EXPECT_EQ(Text(s.Left(4)), u"path");
    EXPECT_EQ(Text(s.Mid(5, 2)), u"to");
    EXPECT_EQ(Text(s.Mid(8)), u"file.txt");
    EXPECT_EQ(Text(s.Right(3)), u"txt");
    EXPECT_TRUE(s.Mid(3, 0).IsEmpty());
    EXPECT_EQ(s.Find(u'/'), 4);
    // The search includes the start index, and the result counts from the beginning of the string,
    // not from the start index.
    EXPECT_EQ(s.Find(u'/', 5), 7);
    EXPECT_EQ(s.Find(u"file"), 8);
    EXPECT_EQ(s.Find(u"none"), -1);
    EXPECT_EQ(s.ReverseFind(u'/'), 7);
    // The first position of any character of the set: the slash at 4 comes before the dot at 12.
    EXPECT_EQ(s.CharPos(u"./"), 4);
    EXPECT_EQ(Text(s.SpanExcluding(u".")), u"path/to/file");
    // The second argument is where the comparison starts in s: from index 5, to/file.txt and
    // to/fun share to/f, four characters. Below, s ends after txt, so the count stops at 3.
    EXPECT_EQ(s.CommonPref(u"to/fun", 5), 4);
    EXPECT_EQ(s.CommonPref(u"txt and more", 13), 3);
}

TEST(UnicodeString, EditingMembers) {
    CUnicodeString s(u"a-b-c");
    // ReplaceAll returns the number of replacements, not the new length.
    EXPECT_EQ(s.ReplaceAll(u'-', u'+'), 2);
    EXPECT_EQ(Text(s), u"a+b+c");
    // The replacement is longer than what it replaces, so the text grows from 5 to 7 characters.
    EXPECT_EQ(s.ReplaceAll(u"+", u"::"), 2);
    EXPECT_EQ(Text(s), u"a::b::c");
    s.CharIns(0, u'[');
    s.CharIns(s.Length(), u']');
    EXPECT_EQ(Text(s), u"[a::b::c]");
    // Start 2 and count 2 take out the first pair of colons. A count of 0 deletes nothing, while
    // leaving the count out deletes to the end.
    s.StrDel(2, 2);
    EXPECT_EQ(Text(s), u"[ab::c]");
    s.StrDel(0, 0);
    EXPECT_EQ(Text(s), u"[ab::c]");
    s.StrDel(3);
    EXPECT_EQ(Text(s), u"[ab");

    CUnicodeString blanks(u"\u3000\t  text \u00A0\r\n");
    // Trimming covers the ideographic and no-break spaces too, not just ASCII blanks.
    blanks.Trim();
    EXPECT_EQ(Text(blanks), u"text");

    CUnicodeString upper(u"ÄBC Straße");
    upper.MakeLower();
    EXPECT_EQ(Text(upper), u"äbc straße");
}

TEST(UnicodeString, ComparisonsAndConcatenation) {
    CUnicodeString a(u"Alpha");
    EXPECT_EQ(a.CompareNoCase(u"aLPHA"), 0);
    EXPECT_LT(a.Compare(u"Beta"), 0);
    // A text is greater than its own beginning.
    EXPECT_GT(a.Compare(u"Al"), 0);
    EXPECT_EQ(CUnicodeString::CmpNoCase(u"ÉCOLE", u"école"), 0);
    EXPECT_TRUE(a == u"Alpha");
    EXPECT_TRUE(a != CUnicodeString(u"alpha"));
    EXPECT_EQ(Text(a + u"/" + CUnicodeString(u"Beta") + u'!'), u"Alpha/Beta!");
    // Joining two empty strings must not allocate either.
    EXPECT_EQ((CUnicodeString() + CUnicodeString()).Body(), CUnicodeString().Body());
    // The two strings have separate bodies, so the key has to come from the text and not from its
    // address.
    EXPECT_EQ(a.HashKey(), CUnicodeString(u"Alpha").HashKey());
}

TEST(UnicodeString, IntegerValueTable) {
    struct Case {
        const char16_t* text;
        int radix;
        bool ok;
        int value;
    };
    const Case cases[] = {
            {u" 42 ", 10, true, 42},
            {u"42", 10, true, 42},
            {u"\t-17\u3000", 10, true, -17},
            {u"+8", 10, true, 8},
            {u"42x", 10, false, 0},
            {u"", 10, false, 0},
            {u"   ", 10, false, 0},
            {u"-", 10, false, 0},
            {u"99999999999", 10, false, 0},
            {u"2147483647", 10, true, 2147483647},
            {u"-2147483648", 10, true, -2147483647 - 1},
            {u"2147483648", 10, false, 0},
            {u"ff", 16, true, 255},
            {u"0x1F", 16, true, 31},
            {u"4 2", 10, false, 0},
    };
    // Blanks around the number are allowed, blanks inside it are not, and the whole text must be
    // used up. The limits are exact: 2147483647 passes and 2147483648 fails.
    for (const Case& c : cases) {
        // No case expects -999, so a failed conversion that writes to the value is noticed.
        int value = -999;
        EXPECT_EQ(CUnicodeString(c.text).Value(value, c.radix), c.ok) << "case " << (&c - cases);
        EXPECT_EQ(value, c.ok ? c.value : -999) << "the value is set only on success";
    }

    unsigned unsignedValue = 0;
    EXPECT_TRUE(CUnicodeString(u"4294967295").Value(unsignedValue));
    EXPECT_EQ(unsignedValue, 4294967295u);
    EXPECT_FALSE(CUnicodeString(u"4294967296").Value(unsignedValue));
    long long big = 0;
    // The type of the argument sets the range: this text was refused as an int in the table above.
    EXPECT_TRUE(CUnicodeString(u"99999999999").Value(big));
    EXPECT_EQ(big, 99999999999LL);
}

TEST(UnicodeString, BooleanValueTable) {
    struct Case {
        const char16_t* text;
        bool ok;
        bool value;
    };
    const Case cases[] = {
            {u"Yes", true, true},    {u" ON ", true, true}, {u"true", true, true},         {u"1", true, true},
            {u"FALSE", true, false}, {u"off", true, false}, {u"\tNo\n", true, false},      {u"0", true, false},
            {u"2", false, false},    {u"", false, false},   {u"yes please", false, false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so a call that reports success without
        // setting it fails the check.
        bool value = !c.value;
        EXPECT_EQ(CUnicodeString(c.text).Value(value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
    EXPECT_EQ(Text(OxObj::UnicodeStr(true)), u"true");
    EXPECT_EQ(Text(OxObj::UnicodeStr(false)), u"false");
}

TEST(UnicodeString, PairsAndRectanglesAsBracketedText) {
    OxObj::CSize size;
    EXPECT_TRUE(CUnicodeString::Value(CUnicodeString(u"[10, 20]"), size));
    EXPECT_EQ(size, OxObj::CSize(10, 20));
    OxObj::CPoint point;
    EXPECT_TRUE(CUnicodeString::Value(CUnicodeString(u"[-3,4]"), point));
    EXPECT_EQ(point, OxObj::CPoint(-3, 4));
    EXPECT_TRUE(CUnicodeString::Value(CUnicodeString(u"[ 7,   8"), point)); // two fields are enough
    // The opening bracket and the comma are required, though a missing closing bracket was
    // accepted above.
    EXPECT_FALSE(CUnicodeString::Value(CUnicodeString(u"10, 20"), size));
    EXPECT_FALSE(CUnicodeString::Value(CUnicodeString(u"[10]"), size));
    EXPECT_FALSE(CUnicodeString::Value(CUnicodeString(u"[10 20]"), size));
    EXPECT_EQ(std::u16string(OxObj::UnicodeStr(OxObj::CSize(10, 20)).View()), u"[10, 20]");

    OxObj::CRect rect;
    // Reads back what UnicodeStr wrote, so the two formats must stay in step.
    EXPECT_TRUE(CUnicodeString::Value(OxObj::UnicodeStr(OxObj::CRect(1, 2, 30, 40)), rect));
    EXPECT_EQ(rect, OxObj::CRect(1, 2, 30, 40));
    EXPECT_EQ(Text(OxObj::UnicodeStr(OxObj::CRect(1, 2, 30, 40))), u"[1, 2, 30, 40]");
}

TEST(UnicodeString, NumbersAsText) {
    EXPECT_EQ(Text(OxObj::UnicodeStr(-42)), u"-42");
    // In radix 16 a negative number shows its bits as unsigned: eight digits for an int, sixteen
    // for a long long below.
    EXPECT_EQ(Text(OxObj::UnicodeStr(-1, 16)), u"ffffffff");
    EXPECT_EQ(Text(OxObj::UnicodeStr(255, 2)), u"11111111");
    EXPECT_EQ(Text(OxObj::UnicodeStr(4294967295u)), u"4294967295");
    // The cast selects the 16-bit type, so the result has four digits.
    EXPECT_EQ(Text(OxObj::UnicodeStr(static_cast<unsigned short>(65535), 16)), u"ffff");
    EXPECT_EQ(Text(OxObj::UnicodeStr(-1LL, 16)), u"ffffffffffffffff");
    // The smallest long long is written as a subtraction because its positive counterpart does not
    // fit the type.
    EXPECT_EQ(Text(OxObj::UnicodeStr(-9223372036854775807LL - 1)), u"-9223372036854775808");
    EXPECT_EQ(Text(OxObj::UnicodeStr(35, 36)), u"z");
}

TEST(UnicodeString, ParameterSubstitutionTable) {
    struct Case {
        const char16_t* text;
        std::u16string expected;
    };
    const CUnicodeString x[] = {CUnicodeString(u"X")};
    const Case single[] = {
            {u"a%0b%5c%", u"aXbc%"},
            {u"%%0", u"%X"},
            {u"100%", u"100%"},
            {u"%", u"%"},
            {u"no parameters", u"no parameters"},
            {u"%0%0", u"XX"},
            {u"%x%0", u"%xX"},
            {u"%99999999999 end", u"%99999999999 end"},
            {u"%00", u"X"},
            {u"", u""},
    };
    // A percent sign with digits names a parameter by index. With one parameter, %5 is out of
    // range and vanishes, so b%5c% becomes bc%. A percent sign without digits stays, two in a row
    // are no escape, and a number too large to read is left as text. All the digits count, so %00
    // is parameter 0.
    for (const Case& c : single) {
        EXPECT_EQ(Text(CUnicodeString::SubstParam(c.text, x, 1)), c.expected);
    }

    const CUnicodeString three[] = {CUnicodeString(u"one"), CUnicodeString(u"%1"), CUnicodeString(u"three")};
    // Parameter 1 is itself the text %1 and comes out unchanged: inserted text is not searched
    // again for parameters.
    EXPECT_EQ(Text(CUnicodeString::SubstParam(u"%2-%0-%1-%0", three, 3)), u"three-one-%1-one");
    EXPECT_EQ(Text(CUnicodeString::SubstParam(u"%1 %0", CUnicodeString(u"a"), CUnicodeString(u"b"))), u"b a");
    // With three parameters the highest index is 2, so %3 leaves nothing before the first bar.
    EXPECT_EQ(Text(CUnicodeString::SubstParam(u"%3|%2|%1|%0", CUnicodeString(u"a"), CUnicodeString(u"b"),
                                              CUnicodeString(u"c"))),
              u"|c|b|a");
}

TEST(UnicodeString, FormatLongerThanItsFirstBuffer) {
    std::u16string part(300, u'w');
    CUnicodeString s = CUnicodeString::Format(u"<%s|%d>", part.c_str(), 12345);
    // The result has 308 characters, and both the long part and what follows it must arrive
    // complete.
    EXPECT_EQ(Text(s), u"<" + part + u"|12345>");
    EXPECT_EQ(Text(CUnicodeString::Format(u"%s-%04X-%S", u"wide", 0xBEEF, "narrow")), u"wide-BEEF-narrow");

    // With its closing zero this text takes 256 units and the next one 257, so the pair checks
    // both sides of that size.
    std::u16string exact(255, u'e');
    EXPECT_EQ(CUnicodeString::Format(u"%s", exact.c_str()).Length(), 255);
    std::u16string over(256, u'o');
    EXPECT_EQ(CUnicodeString::Format(u"%s", over.c_str()).Length(), 256);
}

TEST(UnicodeString, EightBitConversions) {
    // UTF-8 passes without flags: an invalid byte becomes U+FFFD.
    EXPECT_EQ(Text(CUnicodeString("Gr\xC3\xBC\xC3\x9F"
                                  "e",
                                  65001)),
              u"Grüße");
    EXPECT_EQ(Text(CUnicodeString("bad\xFFtext", 65001)), u"bad\uFFFDtext");
    // Any other code page must convert every byte.
    EXPECT_EQ(Text(CUnicodeString("Gr\xFC\xDF"
                                  "e",
                                  1252)),
              u"Grüße");
    // Byte 0x81 has no character in code page 1252. One such byte empties the whole result instead
    // of leaving a partial text.
    EXPECT_TRUE(CUnicodeString("bad\x81text", 1252).IsEmpty());
    // Code page 20127 is US-ASCII, which ends at 0x7F.
    EXPECT_TRUE(CUnicodeString("bad\x80", 20127).IsEmpty());
    EXPECT_TRUE(CUnicodeString("\xFF\xFE", 0).IsEmpty()); // the ANSI code page here is UTF-8, strictly
    EXPECT_TRUE(CUnicodeString(nullptr, 1252).IsEmpty());
    EXPECT_EQ(Text(CUnicodeString("\x8F\xA0", 866)), u"Па");

    EXPECT_EQ(Text(CUnicodeString::FromUtf8("\xE2\x82\xAC 5")), u"€ 5");
    EXPECT_EQ(CUnicodeString(u"€ 5").ToUtf8(), "\xE2\x82\xAC 5");
    // The literal is split before the e because a hex escape takes every hex digit that follows,
    // and e is one.
    EXPECT_STREQ(CUnicodeString(u"Grüße").CreateString(1252).Ptr(), "Gr\xFC\xDF"
                                                                    "e");
}

TEST(UnicodeString, LoadModuleStringDoublesItsBufferForLongTexts) {
    HMODULE program = Win::GetExecutableModule();
    ASSERT_NE(program, nullptr);
    // Starts with text so that the checks below can tell a cleared string from one that was never
    // touched.
    CUnicodeString out(u"previous");
    EXPECT_TRUE(CUnicodeString::LoadModuleString(program, 1, out));
    EXPECT_EQ(Text(out), u"Short resource");
    EXPECT_TRUE(CUnicodeString::LoadModuleString(program, 2, out));
    // All 700 characters must arrive; a text cut off at the size of a first, smaller buffer would
    // be shorter.
    EXPECT_EQ(out.Length(), 700);
    // An empty resource is reported like a missing one: false, with the earlier text cleared.
    EXPECT_FALSE(CUnicodeString::LoadModuleString(program, 3, out));
    EXPECT_TRUE(out.IsEmpty());
    out = u"kept?";
    EXPECT_FALSE(CUnicodeString::LoadModuleString(program, 4, out));
    EXPECT_TRUE(out.IsEmpty());

    // A null module is treated as a caller's mistake and raises an internal error, unlike a
    // missing resource, which only returns false.
    auto seen = StringsTest::ProbeInternalError([&] { CUnicodeString::LoadModuleString(nullptr, 1, out); });
    EXPECT_TRUE(seen.raised);
    EXPECT_EQ(seen.source, u"UnicodeString");
}
