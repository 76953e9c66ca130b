/*
 * Checks the text helpers for escaping, splitting, joining and path shortening, and the test
 * whether a folder can be written to. The text tests need no files and compare exact results,
 * including malformed and empty input. The folder test works in a temporary folder and also checks
 * that nothing is left behind in it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "TestSupport/AppTestSupport.h"
#include "Base/Support/EnvironmentTexts.h"
#include "Base/Support/TextHelpers.h"

using OxObj::CArray;
using OxObj::CUnicodeString;

TEST(TextHelpersTest, EscapeAndUnescapeRoundTrip) {
    CUnicodeString original(u"a;b%c\x01\x1f\u00e9");
    // The listed characters, the escape character itself and control characters become the escape
    // character and four hex digits: a semicolon is 003B. The accented letter is left as it is.
    CUnicodeString escaped = EscapeText(original, CUnicodeString(u";"), u'%');
    EXPECT_EQ(std::u16string(escaped.View()), u"a%003Bb%0025c%0001%001F\u00e9");
    EXPECT_EQ(std::u16string(UnescapeText(escaped, u'%').View()), std::u16string(original.View()));
    EXPECT_EQ(std::u16string(EscapeText(CUnicodeString(u"plain"), CUnicodeString(u";"), u'%').View()), u"plain");
    // Three digits are too few for an escape, so the text stays unchanged, as it does when the
    // digits are not hexadecimal.
    EXPECT_EQ(std::u16string(UnescapeText(CUnicodeString(u"end%00A"), u'%').View()), u"end%00A");
    EXPECT_EQ(std::u16string(UnescapeText(CUnicodeString(u"x%zz12y"), u'%').View()), u"x%zz12y");
}

TEST(TextHelpersTest, SplitAndJoin) {
    struct Case {
        const char16_t* text;
        bool keepEmpty;
        int separators;
        const char16_t* joined;
        int elements;
    };
    // The result counts separators, not elements. In "a;b;" there are two; the empty piece after
    // the last one is dropped or kept, which gives 2 or 3 elements.
    for (Case c : {Case{u"a;b;", false, 2, u"a|b", 2}, Case{u"a;b;", true, 2, u"a|b|", 3}, Case{u"", false, 0, u"", 0},
                   Case{u"", true, 0, u"", 1}, Case{u";;", true, 2, u"||", 3}}) {
        CArray<CUnicodeString> list;
        // The old entry must vanish, since SplitString replaces the list and does not append to
        // it.
        list.Add(CUnicodeString(u"stale"));
        EXPECT_EQ(SplitString(list, CUnicodeString(c.text), CUnicodeString(u";"), c.keepEmpty), c.separators);
        EXPECT_EQ(list.Size(), c.elements);
        EXPECT_EQ(std::u16string(JoinStrings(list, CUnicodeString(u"|")).View()), std::u16string(c.joined));
    }
    CArray<CUnicodeString> list;
    EXPECT_TRUE(AppTest::RaisesInternalError([&] { SplitString(list, CUnicodeString(u"a"), CUnicodeString(), true); }));
    EXPECT_EQ(std::u16string(TextOrEmpty(nullptr).View()), u"");
}

TEST(TextHelpersTest, FitPathToWidthKeepsRootDotsLastFoldersAndName) {
    // Every character counts as one unit, so the widths below are character counts.
    auto width = [](const CUnicodeString& text) { return text.Length(); };
    CUnicodeString path(u"/home/user/documents/projects/report.pdf");
    EXPECT_EQ(std::u16string(FitPathToWidth(path, 100, width, true).View()), std::u16string(path.View()));
    // The result has 24 characters; keeping documents/ as well would need 34, which is more than
    // 28.
    EXPECT_EQ(std::u16string(FitPathToWidth(path, 28, width, true).View()), u"/.../projects/report.pdf");
    // Even the bare name, 10 wide, does not fit in 5. The last argument decides whether it is
    // returned anyway or the result is empty.
    EXPECT_EQ(std::u16string(FitPathToWidth(path, 5, width, true).View()), u"report.pdf");
    EXPECT_EQ(std::u16string(FitPathToWidth(path, 5, width, false).View()), u"");
}

TEST(EnvironmentTest, FolderWritableOnlyWhenAFileCanBeMade) {
    AppTest::CTempFolder folder;
    EXPECT_TRUE(IsFolderWritable(CUnicodeString::FromUtf8(folder.Path())));
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
    EXPECT_FALSE(IsFolderWritable(CUnicodeString::FromUtf8(folder.Path() + "/missing")));
    std::string locked = folder.Path() + "/locked";
    std::filesystem::create_directory(locked);
    chmod(locked.c_str(), 0555);
    // The superuser can write despite the mode 0555, so the refusal is expected only for other
    // users.
    if (geteuid() != 0) {
        EXPECT_FALSE(IsFolderWritable(CUnicodeString::FromUtf8(locked)));
    }
    EXPECT_TRUE(std::filesystem::is_empty(locked));
}
