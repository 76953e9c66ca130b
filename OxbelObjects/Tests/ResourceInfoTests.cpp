// The resource base: family scans, the language list, language switches and
// the order in which modules answer.
#include <gtest/gtest.h>

#include "InternalErrorProbe.h"
#include "OxObj/Memory.h"
#include "OxObj/Messages.h"
#include "OxObj/Module.h"
#include "OxObj/ResourceInfo.h"
#include "ResourceTestSupport.h"
#include "Win/Module.h"

using namespace OxObj;
using ResourceTest::CModuleFolder;
using ResourceTest::englishModule;
using ResourceTest::notResourceModule;
using ResourceTest::otherModule;
using StringsTest::ProbeInternalError;

namespace {

class ResourceInfoTest : public ResourceTest::CResourceTest {
};

std::u16string MessageText(CResourceBase& base, const WCHAR* name)
{
    CUnicodeString text;
    if (!base.FindMessage(name, text))
        return u"<missing>";
    return std::u16string(text.View());
}

TEST_F(ResourceInfoTest, Scan_TakesWholeNumbersInRangeOfAcceptedModulesOnly)
{
    CModuleFolder folder;
    folder.Add(englishModule, "Res.Calvex0.so");
    folder.Add(otherModule, "Res.Calvex2.so");
    folder.Add(englishModule, "Res.Calvex128.so");
    folder.Add(englishModule, "Res.Calvexx.so");
    folder.Add(englishModule, "Res.Calvex2x.so");
    folder.Add(englishModule, "Res.Calvex75.so");
    folder.Add(notResourceModule, "Res.Calvex3.so");
    folder.Add(englishModule, "Other5.so");

    CResourceModuleFamily family(folder.Folder(), u"Res.Calvex");
    const CDynamicBitSet& found = family.LanguagesFound();
    for (int n = 0; n <= MaxInterfaceLanguage; n++)
        EXPECT_EQ(found.Has(n), n == 0 || n == 2 || n == 75) << n;
    EXPECT_EQ(family.LanguageName(0), CUnicodeString(u"Test English"));
    EXPECT_TRUE(family.LanguageName(2).IsEmpty());
    // The module whose FileDescription is not "Resource DLL" is refused
    // before it is loaded, even when asked for directly.
    EXPECT_EQ(family.OpenModule(3), nullptr);
    CResourceModule* accepted = family.OpenModule(0);
    ASSERT_NE(accepted, nullptr);
    delete accepted;
    EXPECT_EQ(family.ModulePath(0), folder.Folder() + u"/Res.Calvex0.so");
}

TEST_F(ResourceInfoTest, LanguageList_LeavesOutNumbersWithoutTableRow)
{
    CModuleFolder folder;
    folder.Add(englishModule, "Res.Calvex0.so");
    folder.Add(otherModule, "Res.Calvex2.so");
    folder.Add(englishModule, "Res.Calvex75.so");
    CResourceBase base;
    base.AddResourcePrefix(folder.Folder(), u"Res.Calvex");
    base.Initialize();

    ASSERT_EQ(base.NumberOfLanguages(), 2);
    EXPECT_EQ(base.GetLanguageCode(0), 0);
    EXPECT_EQ(base.GetLanguageCode(1), 2);
    EXPECT_EQ(base.FindLanguageIndex(2), 1);
    EXPECT_EQ(base.FindLanguageIndex(75), -1);
    EXPECT_EQ(base.GetLanguageDisplayName(0), CUnicodeString(u"Test English"));
    EXPECT_EQ(base.GetLanguageDisplayName(2), CUnicodeString(u"2"));
    EXPECT_GE(base.FindLanguageIndex(base.GetCurrentLanguageCode()), 0);
    // Offering 75 would stop the switch in the system-support test.
    EXPECT_TRUE(ProbeInternalError([&] { base.SetCurrentLanguageCode(75); }).raised);
    EXPECT_TRUE(ProbeInternalError([] { CanDisplayLanguage(75); }).raised);
    EXPECT_TRUE(CoreTest::Boxes().empty()) << CUnicodeString(ResourceTest::BoxTexts().c_str()).ToUtf8();
}

TEST_F(ResourceInfoTest, Families_OfferOnlyLanguagesEveryPrefixHas)
{
    CModuleFolder folder;
    folder.Add(englishModule, "Res.Calvex0.so");
    folder.Add(otherModule, "Res.Calvex2.so");
    folder.Add(otherModule, "Engine0.so");
    SetDebugFlags(GetDebugFlags() | DF_CheckAllResourceModulesExistance);
    CResourceBase base;
    base.AddResourcePrefix(folder.Folder(), u"Res.Calvex");
    base.AddResourcePrefix(folder.Folder(), u"Engine");
    base.Initialize();

    ASSERT_EQ(base.NumberOfLanguages(), 1);
    EXPECT_EQ(base.GetLanguageCode(0), 0);
    EXPECT_EQ(base.GetCurrentLanguageCode(), 0);
    ASSERT_EQ(CoreTest::Boxes().size(), 1u);
    // The family that lacks a language of the others is the one named.
    EXPECT_EQ(CoreTest::Boxes()[0].text, u"Some resource modules for prefix ''Engine'' are missing.");
    EXPECT_EQ(CoreTest::Boxes()[0].flags & 0xFFFFu, 0x1010u);
}

TEST_F(ResourceInfoTest, Lookup_LaterFamilyThenLanguageModulesThenAddedModules)
{
    CModuleFolder folder;
    folder.Add(englishModule, "First0.so");
    folder.Add(otherModule, "Second0.so");
    HMODULE added = Win::LoadLibraryPath(Win::GetProgramFolder() + "/" + otherModule);
    ASSERT_NE(added, nullptr);
    {
        CResourceBase base;
        base.AddResourceModule(added);
        base.AddResourcePrefix(folder.Folder(), u"First");
        base.Initialize();
        EXPECT_EQ(MessageText(base, u"TEST_SHARED_MESSAGE"), u"from the English module");
        EXPECT_EQ(MessageText(base, u"TEST_OTHER_ONLY"), u"only in the other module");

        base.AddResourcePrefix(folder.Folder(), u"Second");
        EXPECT_EQ(MessageText(base, u"TEST_SHARED_MESSAGE"), u"from the other module");
        // Re-adding the first prefix reorders the families; the loaded
        // modules change only with the next switch.
        base.AddResourcePrefix(folder.Folder(), u"first");
        EXPECT_EQ(MessageText(base, u"TEST_SHARED_MESSAGE"), u"from the other module");

        EXPECT_EQ(MessageText(base, u"TEST_EMPTY_TEXT"), u"<missing>");
        EXPECT_EQ(MessageText(base, u"TEST_NOBODY_CARRIES"), u"<missing>");

        CArray<CUnicodeString> names;
        base.GetAllMessageNames(names);
        std::u16string joined;
        for (const CUnicodeString& name : names)
            joined += std::u16string(name.View()) + u" ";
        EXPECT_EQ(joined, u"CURRENT_LANGUAGE_NAME ERR_FILE_NOT_FOUND TEST_EMPTY_TEXT TEST_OTHER_ONLY "
                          u"TEST_SHARED_MESSAGE TEST_UNUSED_MESSAGE ");

        // Strings are resources of the modules that carry them.
        const WCHAR* stringType = reinterpret_cast<const WCHAR*>(static_cast<std::uintptr_t>(ResourceTypeString));
        EXPECT_EQ(base.FindResourceW(reinterpret_cast<const WCHAR*>(std::uintptr_t{100}), stringType),
            base.FindResourceW(reinterpret_cast<const WCHAR*>(std::uintptr_t{100}), stringType));
        EXPECT_EQ(base.FindResourceW(reinterpret_cast<const WCHAR*>(std::uintptr_t{9999}), stringType), nullptr);

        base.RemoveResourceModule(added);
        base.Terminate();
        EXPECT_EQ(MessageText(base, u"TEST_OTHER_ONLY"), u"<missing>");
        EXPECT_TRUE(ProbeInternalError([&] { base.RemoveResourceModule(added); }).raised);
        EXPECT_TRUE(ProbeInternalError([&] { base.NumberOfLanguages(); }).raised);
    }
    // Modules added by handle are not unloaded by the resource base.
    EXPECT_TRUE(Win::IsModuleLoaded(added));
    Win::FreeLibrary(added);
}

TEST_F(ResourceInfoTest, Switch_ModuleDeletedAfterScanShowsCantLoadBox)
{
    CModuleFolder folder;
    folder.Add(englishModule, "Res.Calvex0.so");
    folder.Add(otherModule, "Res.Calvex2.so");
    CResourceBase base;
    base.AddResourcePrefix(folder.Folder(), u"Res.Calvex");
    base.Initialize();
    base.SetCurrentLanguageCode(0);
    folder.Remove("Res.Calvex2.so");

    base.SetCurrentLanguageCode(2);
    EXPECT_EQ(base.GetCurrentLanguageCode(), 2);
    ASSERT_EQ(CoreTest::Boxes().size(), 1u);
    CUnicodeString expected = u"ERR_CANT_LOAD_DLL " + folder.Folder() + u"/Res.Calvex2.so";
    EXPECT_EQ(CoreTest::Boxes()[0].text, std::u16string(expected.View()));
    EXPECT_EQ(CoreTest::Boxes()[0].flags & 0xFFFFu, 0x1010u);
    EXPECT_EQ(MessageText(base, u"TEST_SHARED_MESSAGE"), u"<missing>");
}

TEST_F(ResourceInfoTest, DefaultLanguage_ByLanguageThenCodePageThenFirstSupported)
{
    auto listOf = [](std::initializer_list<int> numbers) {
        CArray<int> list;
        for (int n : numbers)
            list.Add(n);
        return list;
    };
    struct Case {
        std::initializer_list<int> listed;
        WORD systemLanguage;
        UINT codePage;
        int expected;
    };
    const Case cases[] = {
        {{0, 2, 3}, 0x0407, 1252, 2}, // German system
        {{0, 2, 3}, 0x0411, 932, 0},  // Japanese system: the first supported
        {{0, 1, 3}, 0x0419, 1252, 1}, // Russian language wins over the code page
        {{0, 1, 3}, 0x0409, 1251, 0}, // English language wins over the code page
        {{1, 3}, 0x0411, 1252, 3},    // no language match: by code page
        {{12, 3}, 0x0411, 932, 3},    // 12 has no row: not supported
        {{12}, 0x0409, 1252, 12},     // only unsupported ones: the first available
        {{12, 75}, 0x0409, 1252, 12}, // numbers above the table are not considered
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseDefaultLanguage(listOf(c.listed), c.systemLanguage, c.codePage), c.expected)
            << c.systemLanguage << " " << c.codePage;
    EXPECT_TRUE(ProbeInternalError([&] { ChooseDefaultLanguage(listOf({75}), 0x0409, 1252); }).raised);
    EXPECT_TRUE(ProbeInternalError([&] { ChooseDefaultLanguage(listOf({}), 0x0409, 1252); }).raised);
}

TEST_F(ResourceInfoTest, PublicForwards_BeforeAndAfterInitialize)
{
    EXPECT_TRUE(ProbeInternalError([] { NumberOfLanguages(); }).raised);
    EXPECT_TRUE(ProbeInternalError([] { AddResourceModule(HINSTANCE{nullptr}); }).raised);
    ASSERT_TRUE(Initialize());
    EXPECT_EQ(NumberOfLanguages(), 0);
    EXPECT_EQ(GetCurrentLanguageCode(), -1);
    Clean();
    EXPECT_TRUE(ProbeInternalError([] { NumberOfLanguages(); }).raised);
}

// The product's own English module carries the product's texts.
TEST_F(ResourceInfoTest, ProductModule_GivesEnglishTextsByName)
{
    AddResourcePrefix(CUnicodeString::FromUtf8(Win::GetProgramFolder()).Ptr(), u"Res.Calvex");
    ASSERT_TRUE(Initialize());
    ASSERT_GE(FindLanguageIndex(0), 0);
    EXPECT_EQ(GetCurrentLanguageCode(), 0);
    CMessage openFile(u"ERR_CV_CANT_OPEN_FILE", 0);
    EXPECT_TRUE(openFile.HasText());
    EXPECT_EQ(openFile.UnicodeStr(), CUnicodeString(u"Cannot open the file."));
    CError cantPrint(u"ERR_CV_CANT_PRINT", 1);
    EXPECT_EQ(cantPrint.GetText(u"no printer"), CUnicodeString(u"Cannot print the document.\n\nno printer"));
    CError notCarried(u"ERR_CV_BATCH_ALREADY_IN_PROCESS", 0);
    EXPECT_EQ(notCarried.GetText(), CUnicodeString(u"ERR_CV_BATCH_ALREADY_IN_PROCESS"));
    Clean();
    // After Clean no language module is loaded: the name stands in.
    EXPECT_EQ(openFile.UnicodeStr(), CUnicodeString(u"ERR_CV_CANT_OPEN_FILE"));
}

} // namespace
