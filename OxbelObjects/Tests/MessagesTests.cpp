// Messages by name: texts from the resource modules at the time of use, the
// name and parameters when no module carries it, the missing and unused
// reports and the missing-messages file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "OxObj/Messages.h"
#include "OxObj/Module.h"
#include "OxObj/ResourceInfo.h"
#include "ResourceTestSupport.h"

using namespace OxObj;
using ResourceTest::CModuleFolder;

namespace {

// Checks how message objects turn a name into text and how the library reports names that lack a
// text or an object. Most tests put resource modules into the fixture's folder, register their
// file name prefix and initialise the library, then read texts or reports and finish with Clean.
// The language code, the loaded modules and the set of message objects belong to the whole
// process, so the order of these calls decides what a test sees. Two objects share one name so
// that the missing report has a duplicate to merge.
const CMessage TEST_DUPLICATE_MISSING_A(u"TEST_DUPLICATE_MISSING", 0);
const CMessage TEST_DUPLICATE_MISSING_B(u"TEST_DUPLICATE_MISSING", 0);
// Both test modules carry this name with different texts, so the text read back tells which module
// answered.
const CMessage TEST_SHARED_MESSAGE(u"TEST_SHARED_MESSAGE", 0);

class MessagesTest : public ResourceTest::CResourceTest {
protected:
    CModuleFolder folder;

    // The test family with English (0) and the other module (2), initialised.
    void InitializeWithTestFamily() {
        // The digit in the file name is the language code that selects the module: code 0 reads
        // TestRes0.so and code 2 reads TestRes2.so.
        folder.Add(ResourceTest::englishModule, "TestRes0.so");
        folder.Add(ResourceTest::otherModule, "TestRes2.so");
        AddResourcePrefix(folder.Folder().Ptr(), u"TestRes");
        ASSERT_TRUE(Initialize());
        SetCurrentLanguageCode(0);
    }
};

// Counts matches instead of stopping at the first one. An absent name gives 0 and a name listed
// twice gives 2, both false, so a true result also proves that the name has no duplicate.
bool Contains(const CArray<CUnicodeString>& names, const WCHAR* name) {
    int count = 0;
    for (const CUnicodeString& entry : names) {
        count += entry == CUnicodeString(name) ? 1 : 0;
    }
    return count == 1;
}

TEST_F(MessagesTest, Text_FromCurrentLanguageAtTimeOfUse) {
    InitializeWithTestFamily();
    // The module's text is "File %0 not found", and the parameter takes the place of %0.
    EXPECT_EQ(ERR_FILE_NOT_FOUND.SubstParam(u"c:\\a"), CUnicodeString(u"File c:\\a not found"));
    EXPECT_EQ(TEST_SHARED_MESSAGE.UnicodeStr(), CUnicodeString(u"from the English module"));
    SetCurrentLanguageCode(2);
    // The same object now gives another text, so a text found earlier must not be kept across a
    // language change.
    EXPECT_EQ(TEST_SHARED_MESSAGE.UnicodeStr(), CUnicodeString(u"from the other module"));
    // The other language does not carry the file error: name and parameter.
    EXPECT_FALSE(ERR_FILE_NOT_FOUND.HasText());
    // Without a text the result is the name followed by the parameters, separated by spaces.
    // Without parameters it is the bare name.
    EXPECT_EQ(ERR_FILE_NOT_FOUND.SubstParam(u"c:\\a.txt"), CUnicodeString(u"ERR_FILE_NOT_FOUND c:\\a.txt"));
    EXPECT_EQ(ERR_BAD_INI_FILE.GetMessageW().SubstParam(u"a", u"b"), CUnicodeString(u"ERR_BAD_INI_FILE a b"));
    EXPECT_EQ(ERR_FILE_NOT_FOUND.UnicodeStr(), CUnicodeString(u"ERR_FILE_NOT_FOUND"));
    Clean();
}

TEST_F(MessagesTest, FallbackText_UntilInitialisedAndCarried) {
    const CMessage withFallback(u"TEST_SHARED_MESSAGE", 0, u"built in");
    folder.Add(ResourceTest::englishModule, "TestRes0.so");
    AddResourcePrefix(folder.Folder().Ptr(), u"TestRes");
    // The module file and its prefix are already in place, yet the built-in text is used until
    // Initialize has run.
    EXPECT_EQ(withFallback.UnicodeStr(), CUnicodeString(u"built in"));
    ASSERT_TRUE(Initialize());
    EXPECT_EQ(withFallback.UnicodeStr(), CUnicodeString(u"from the English module"));
    Clean();
    // Clean takes the modules out of use, so the same object falls back to its built-in text
    // again.
    EXPECT_EQ(withFallback.UnicodeStr(), CUnicodeString(u"built in"));
}

TEST_F(MessagesTest, MissingAndUnused_SortedOnceEach) {
    InitializeWithTestFamily();
    CArray<CUnicodeString> missing;
    GetMissingMessages(missing);
    EXPECT_TRUE(Contains(missing, u"TEST_DUPLICATE_MISSING"));
    EXPECT_TRUE(Contains(missing, u"ERR_CANT_LOAD_DLL"));
    EXPECT_FALSE(Contains(missing, u"ERR_FILE_NOT_FOUND"));
    EXPECT_FALSE(Contains(missing, u"TEST_SHARED_MESSAGE"));
    for (int i = 1; i < missing.Size(); i++) {
        // Strictly less is required, so two equal neighbours fail here just as a wrong order does.
        EXPECT_LT(missing[i - 1].Compare(missing[i].Ptr()), 0) << missing[i].ToUtf8();
    }

    // Carried by the language module; only the English one is loaded now.
    CArray<CUnicodeString> unused;
    GetUnusedMessages(unused);
    EXPECT_TRUE(Contains(unused, u"TEST_UNUSED_MESSAGE"));
    // The English module carries this name with an empty text, and a name with an empty text still
    // counts as carried.
    EXPECT_TRUE(Contains(unused, u"TEST_EMPTY_TEXT"));
    EXPECT_FALSE(Contains(unused, u"TEST_SHARED_MESSAGE"));
    // The English module carries this name too, but the report leaves it out.
    EXPECT_FALSE(Contains(unused, u"CURRENT_LANGUAGE_NAME"));
    // A name carried twice (language module and added module) appears once.
    HINSTANCE added = AddResourceModule(CUnicodeString::FromUtf8(folder.Path() + "/TestRes2.so"));
    ASSERT_NE(added, nullptr);
    // Emptied so that names from the first report cannot add to the counts of the second.
    unused.Empty();
    GetUnusedMessages(unused);
    // Both modules now carry this name, while TEST_OTHER_ONLY below can come only from the added
    // one.
    EXPECT_TRUE(Contains(unused, u"TEST_UNUSED_MESSAGE"));
    EXPECT_TRUE(Contains(unused, u"TEST_OTHER_ONLY"));
    RemoveResourceModule(added);
    Clean();
}

TEST_F(MessagesTest, UndefinedMessagesFile_Utf16WithMarkAndUnusedSection) {
    InitializeWithTestFamily();
    std::string path = folder.Path() + "/undefined.txt";
    {
        // The inner block closes this stream, so the old content is on disk before the library
        // writes the same file.
        std::ofstream old(path);
        old << "older content that must go";
    }
    SaveUndefinedMessages(CUnicodeString::FromUtf8(path));
    Clean();

    std::ifstream file(path, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 2u);
    // FF FE is the UTF-16 byte order mark for low byte first, which fixes how the loop below joins
    // the bytes.
    ASSERT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE"));
    std::u16string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        // Going through unsigned char prevents sign extension of bytes from 80 up. The bytes 54 00
        // give 0x0054, the letter T.
        text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1])
                                                                                     << 8);
    }
    EXPECT_NE(text.find(u"TEST_DUPLICATE_MISSING\r\n"), std::u16string::npos);
    size_t separator = text.find(u"\r\n********** Unused messages ********\r\n");
    ASSERT_NE(separator, std::u16string::npos);
    EXPECT_NE(text.find(u"TEST_UNUSED_MESSAGE", separator), std::u16string::npos);
    // A name that is not found gives npos, the largest size_t, so this check fails for a missing
    // name as well as for one after the separator.
    EXPECT_LT(text.find(u"ERR_CANT_LOAD_DLL"), separator);
    EXPECT_NE(text.substr(text.size() - 2), u"\r\n");
    EXPECT_EQ(text.find(u"older"), std::u16string::npos);
}

TEST_F(MessagesTest, Clean_WritesMissingMessagesFileWhenAsked) {
    std::string path = UndefinedMessagesFilePath().ToUtf8();
    // Checked before the file is removed, so a path with another name ends the test and deletes
    // nothing.
    ASSERT_NE(path.find("OxbelObjTests.txt"), std::string::npos) << path;
    std::remove(path.c_str());
    ASSERT_TRUE(Initialize());
    Clean();
    EXPECT_FALSE(std::ifstream(path).good());

    ASSERT_TRUE(Initialize());
    // Added with OR to keep the other flags, and set after Initialize because Initialize itself
    // changes flags from the debug values.
    SetDebugFlags(GetDebugFlags() | DF_SaveUndefinedMessages);
    Clean();
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file.good());
    file.close();
    std::remove(path.c_str());
}

} // namespace
