// Tests of texts by string number, command texts, binary resources and the
// name-or-number fields of resource data, read from the program's resource
// modules, and of the registered names.
#include <gtest/gtest.h>

#include "TestSupport/AppTestSupport.h"
#include "OxObj/ResourceInfo.h"
#include "TestSupport/ProgramResourceModules.h"
#include "Base/Application/RegisteredMessages.h"
#include "Base/Support/ResourceHelpers.h"
#include "Base/Application/StartupMessages.h"
#include "Base/Application/RegisteredNames.h"
#include "Tesk/Clipboard.h"
#include "Win/ModuleFiles.h"
#include "Win/ResourceData.h"

using OxObj::CUnicodeString;

namespace {

using ResourceModulesTest = AppTest::CProgramResourceModulesTest;

// Copies into a standard string, so that comparisons are by characters and not by pointer.
std::u16string Text(const CUnicodeString& text) { return std::u16string(text.View()); }

} // namespace

// A command's texts come from one string split at line breaks. String 40000 is "\nUndo", so its
// caption is empty, its tooltip is Undo and no status text follows.
TEST_F(ResourceModulesTest, CommandTextsInCaptionTooltipStatusOrder) {
    struct Case {
        UINT command;
        const char16_t* caption;
        const char16_t* tooltip;
        const char16_t* status;
    };
    const Case cases[] = {
            {40451, u"Bold", u"Change Text Formatting to Bold", u""},
            {40000, u"", u"Undo", u""},
            {1, u"", u"", u""},
    };
    for (const Case& c : cases) {
        // The stale texts show that all three outputs are overwritten, even for command 1, which
        // has no string.
        CUnicodeString caption(u"stale"), tooltip(u"stale"), status(u"stale");
        GetCommandTexts(c.command, caption, tooltip, status);
        EXPECT_EQ(Text(caption), c.caption) << c.command;
        EXPECT_EQ(Text(tooltip), c.tooltip) << c.command;
        EXPECT_EQ(Text(status), c.status) << c.command;
    }
}

TEST_F(ResourceModulesTest, CustomResourceFromTheModuleThatHoldsIt) {
    DWORD size = 0;
    const BYTE* data = LoadCustomResource(u"IDR_CV_FONT", MakeIntResource(257), size);
    ASSERT_NE(data, nullptr);
    ASSERT_GT(size, 0u);
    // A category list: one name field per category.
    int left = static_cast<int>(size);
    // The reader moves data forward and lowers left by what it consumed, so both are variables of
    // their own and size keeps the full length.
    CResourceNameOrId first(data, left);
    EXPECT_FALSE(first.IsId());
    EXPECT_EQ(Text(first.GetText()), u"IDR_CV_FONT");

    EXPECT_TRUE(
            AppTest::RaisesInternalError([&] { LoadCustomResource(u"NO_SUCH_RESOURCE", MakeIntResource(257), size); }));
    // A failed lookup must also reset the size, which still held the length from the successful
    // call above.
    EXPECT_EQ(size, 0u);
}

TEST_F(ResourceModulesTest, NumberFieldTextIsItsStringResource) {
    // A first word of 0xFFFF marks a number field and the next word is the number, here 40000.
    const char16_t data[] = {0xFFFF, 40000};
    const BYTE* cursor = reinterpret_cast<const BYTE*>(data);
    int left = sizeof(data);
    CResourceNameOrId field(cursor, left);
    EXPECT_EQ(Text(field.GetText()), u"\nUndo");
    EXPECT_EQ(Text(LoadResourceText(40000)), u"\nUndo");
    // A number without a string gives an empty text and no internal error.
    EXPECT_EQ(Text(LoadResourceText(1)), u"");
}

TEST(ResourceHelpersTest, ResourceNameOrIdFields) {
    // Seven words make 14 bytes. The number field takes 4 and leaves 10; "Cat" with its terminator
    // takes 8 and leaves 2, which is the single word 7.
    const char16_t data[] = {0xFFFF, 258, u'C', u'a', u't', 0, 7};
    const BYTE* cursor = reinterpret_cast<const BYTE*>(data);
    int left = sizeof(data);
    CResourceNameOrId id(cursor, left);
    EXPECT_TRUE(id.IsId());
    EXPECT_EQ(id.GetId(), 258);
    // Starts where the first field ended, because both readers share cursor and left.
    CResourceNameOrId name(cursor, left);
    EXPECT_FALSE(name.IsId());
    EXPECT_EQ(std::u16string(name.GetName().View()), u"Cat");
    EXPECT_EQ(left, 2);
    // Asking a name field for its number is an internal error, so callers check IsId first.
    EXPECT_TRUE(AppTest::RaisesInternalError([&] { name.GetId(); }));
    // The last word has no zero after it within the bytes left, so the reader raises an error
    // instead of reading past the end.
    EXPECT_TRUE(AppTest::RaisesInternalError([&] { CResourceNameOrId unterminated(cursor, left); }));
}

TEST(RegisteredNamesTest, FormatsAndMessagesKeepTheirNumbers) {
    // Registering a name a second time returns the number it already has, so equality shows that
    // the constant was registered under exactly this name.
    EXPECT_EQ(FileGroupDescriptorWFormat, RegisterClipboardFormatW(u"FileGroupDescriptorW"));
    EXPECT_EQ(FileContentsFormat, RegisterClipboardFormatW(u"FileContents"));
    EXPECT_NE(FileGroupDescriptorFormat, FileGroupDescriptorWFormat);
    EXPECT_GE(FileContentsFormat, RegisteredMessageFirst);
    // This file registered the messages for itself: the same numbers as anywhere.
    EXPECT_EQ(BannerChangedMessage, RegisterWindowMessageW(u"{1f55fa85-32ee-4bec-9f4c-92ba3b4f6a96}"));
    EXPECT_EQ(DownloadFinishedMessage, RegisterWindowMessageW(u"{E04426EE-41DE-49ce-BF56-B30F17949E35}"));
    EXPECT_NE(BannerChangedMessage, DownloadFinishedMessage);
}
