// The resource base: family scans, the language list, language switches and
// the order in which modules answer.
#include <gtest/gtest.h>

#include "InternalErrorProbe.h"
#include "OxObj/Memory.h"
#include "OxObj/Messages.h"
#include "OxObj/Module.h"
#include "OxObj/ResourceInfo.h"
#include "OxObj/MessageHandlers.h"
#include "ResourceTestSupport.h"
#include "Win/ModuleFiles.h"
#include "Win/ResourceData.h"

using namespace OxObj;
using ResourceTest::CModuleFolder;
using ResourceTest::englishModule;
using ResourceTest::notResourceModule;
using ResourceTest::otherModule;
using StringsTest::ProbeInternalError;

namespace {

// Every case starts with an emptied process resource base, so the free functions used below, such
// as AddResourcePrefix and Initialize, see nothing left by the case before.
class ResourceInfoTest : public ResourceTest::CResourceTest {};

const WCHAR* const goodModule = u"OxbelObjTestGoodModule.so";

// Packs a resource number into a pointer, the platform's way of passing a number where a name is
// expected. The lookup tells the two apart by the value being below 0x10000, so the result must
// not be read as text.
const WCHAR* Id(unsigned number) { return reinterpret_cast<const WCHAR*>(static_cast<std::uintptr_t>(number)); }

const WCHAR* const stringType = Id(ResourceTypeString);
const WCHAR* const bitmapType = Id(2);
const WCHAR* const iconGroupType = Id(14);

// Turns a failed lookup into a visible marker, so one comparison covers both the found and the
// missing case.
std::u16string MessageText(CResourceBase& base, const WCHAR* name) {
    CUnicodeString text;
    if (!base.FindMessage(name, text)) {
        return u"<missing>";
    }
    return std::u16string(text.View());
}

// A number counts when it fills the rest of the name after the prefix. "x" and "2x" do not, 128 is
// out of range, Other5 has another prefix and module 3 is refused for its description, which
// leaves 0, 2 and 75.
TEST_F(ResourceInfoTest, Scan_TakesWholeNumbersInRangeOfAcceptedModulesOnly) {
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
    // Going through the whole range also catches a number that was accepted by mistake, not just
    // one that was missed.
    for (int n = 0; n <= MaxInterfaceLanguage; n++) {
        EXPECT_EQ(found.Has(n), n == 0 || n == 2 || n == 75) << n;
    }
    EXPECT_EQ(family.LanguageName(0), CUnicodeString(u"Test English"));
    EXPECT_TRUE(family.LanguageName(2).IsEmpty());
    // The module whose FileDescription is not "Resource DLL" is refused
    // before it is loaded, even when asked for directly.
    EXPECT_EQ(family.OpenModule(3), nullptr);
    // OpenModule hands the module over to the caller, who has to delete it.
    CResourceModule* accepted = family.OpenModule(0);
    ASSERT_NE(accepted, nullptr);
    delete accepted;
    EXPECT_EQ(family.ModulePath(0), folder.Folder() + u"/Res.Calvex0.so");
}

TEST_F(ResourceInfoTest, Scan_FolderWithSurroundingBlanksFindsItsModules) {
    CModuleFolder folder;
    folder.Add(englishModule, "Res.Calvex0.so");
    folder.Add(otherModule, "Res.Calvex2.so");
    // The second spelling also ends in a slash. The blanks are cut and the slash is not doubled,
    // so ModulePath gives the same text for both.
    for (const CUnicodeString& written : {u"  " + folder.Folder() + u" ", u"\t" + folder.Folder() + u"/  "}) {
        SCOPED_TRACE(written.ToUtf8());
        CResourceModuleFamily family(written, u"Res.Calvex");
        const CDynamicBitSet& found = family.LanguagesFound();
        for (int n = 0; n <= MaxInterfaceLanguage; n++) {
            EXPECT_EQ(found.Has(n), n == 0 || n == 2) << n;
        }
        EXPECT_EQ(family.LanguageName(0), CUnicodeString(u"Test English"));
        EXPECT_EQ(family.ModulePath(2), folder.Folder() + u"/Res.Calvex2.so");
        CResourceModule* opened = family.OpenModule(2);
        // EXPECT_NE lets the case go on after a null module, and deleting null does nothing, so no
        // guard is needed.
        EXPECT_NE(opened, nullptr);
        delete opened;
    }
}

TEST_F(ResourceInfoTest, Scan_MissingFolderFindsNoModules) {
    CModuleFolder folder;
    // In the second path the parent folder is missing too. Neither kind of gap is an error; the
    // family just stays empty.
    for (const CUnicodeString& missing : {folder.Folder() + u"/absent", folder.Folder() + u"/absent/deeper"}) {
        CResourceModuleFamily family(missing, u"Res.Calvex");
        const CDynamicBitSet& found = family.LanguagesFound();
        for (int n = 0; n <= MaxInterfaceLanguage; n++) {
            EXPECT_FALSE(found.Has(n)) << n;
        }
        EXPECT_EQ(family.OpenModule(0), nullptr);
    }
}

TEST_F(ResourceInfoTest, LanguageList_LeavesOutNumbersWithoutTableRow) {
    CModuleFolder folder;
    folder.Add(englishModule, "Res.Calvex0.so");
    folder.Add(otherModule, "Res.Calvex2.so");
    folder.Add(englishModule, "Res.Calvex75.so");
    CResourceBase base;
    base.AddResourcePrefix(folder.Folder(), u"Res.Calvex");
    base.Initialize();

    // The scan accepts 75 as well, but the list keeps only numbers with a row in the language
    // table. Index and code are different things: code 2 stands at index 1.
    ASSERT_EQ(base.NumberOfLanguages(), 2);
    EXPECT_EQ(base.GetLanguageCode(0), 0);
    EXPECT_EQ(base.GetLanguageCode(1), 2);
    EXPECT_EQ(base.FindLanguageIndex(2), 1);
    EXPECT_EQ(base.FindLanguageIndex(75), -1);
    EXPECT_EQ(base.GetLanguageDisplayName(0), CUnicodeString(u"Test English"));
    // Module 2 gives no name of its own, so its number is shown as text.
    EXPECT_EQ(base.GetLanguageDisplayName(2), CUnicodeString(u"2"));
    // The case picks no language itself, so it only checks that the one chosen by Initialize is in
    // the list; a code outside it would give -1.
    EXPECT_GE(base.FindLanguageIndex(base.GetCurrentLanguageCode()), 0);
    // Offering 75 would stop the switch in the system-support test.
    EXPECT_TRUE(ProbeInternalError([&] { base.SetCurrentLanguageCode(75); }).raised);
    EXPECT_TRUE(ProbeInternalError([] { CanDisplayLanguage(75); }).raised);
    EXPECT_TRUE(CoreTest::Boxes().empty()) << CUnicodeString(ResourceTest::BoxTexts().c_str()).ToUtf8();
}

TEST_F(ResourceInfoTest, Families_OfferOnlyLanguagesEveryPrefixHas) {
    CModuleFolder folder;
    folder.Add(englishModule, "Res.Calvex0.so");
    folder.Add(otherModule, "Res.Calvex2.so");
    folder.Add(otherModule, "Engine0.so");
    // Set before the prefixes are added, so that it holds whenever the families are compared.
    // Res.Calvex has 0 and 2 while Engine has only 0, so 0 is the one language left and one box
    // names Engine.
    SetDebugFlags(GetDebugFlags() | DF_CheckAllResourceModulesExistance);
    CResourceBase base;
    base.AddResourcePrefix(folder.Folder(), u"Res.Calvex");
    base.AddResourcePrefix(folder.Folder(), u"Engine");
    base.Initialize();

    ASSERT_EQ(base.NumberOfLanguages(), 1);
    EXPECT_EQ(base.GetLanguageCode(0), 0);
    EXPECT_EQ(base.GetCurrentLanguageCode(), 0);
    // An ASSERT, because the lines after it read the first box and must not run on an empty list.
    ASSERT_EQ(CoreTest::Boxes().size(), 1u);
    // The family that lacks a language of the others is the one named.
    EXPECT_EQ(CoreTest::Boxes()[0].text, u"Some resource modules for prefix ''Engine'' are missing.");
    EXPECT_EQ(CoreTest::Boxes()[0].flags & 0xFFFFu, 0x1010u);
}

TEST_F(ResourceInfoTest, Lookup_LaterFamilyThenLanguageModulesThenAddedModules) {
    CModuleFolder folder;
    folder.Add(englishModule, "First0.so");
    folder.Add(otherModule, "Second0.so");
    HMODULE added = Win::LoadLibraryPath(Win::GetProgramFolder() + "/" + otherModule);
    ASSERT_NE(added, nullptr);
    {
        // The block ends the life of the base, so the check after it also covers what the
        // destructor does with the added module.
        CResourceBase base;
        base.AddResourceModule(added);
        base.AddResourcePrefix(folder.Folder(), u"First");
        base.Initialize();
        // Both the added module and First0 carry this text. First0 answers although the other was
        // added earlier, so language modules come before modules added by handle. The next text is
        // found by falling through to the added module.
        EXPECT_EQ(MessageText(base, u"TEST_SHARED_MESSAGE"), u"from the English module");
        EXPECT_EQ(MessageText(base, u"TEST_OTHER_ONLY"), u"only in the other module");

        base.AddResourcePrefix(folder.Folder(), u"Second");
        // A prefix added after Initialize takes effect at once: its module for the current
        // language is loaded and asked before that of the earlier family.
        EXPECT_EQ(MessageText(base, u"TEST_SHARED_MESSAGE"), u"from the other module");
        // Re-adding the first prefix reorders the families; the loaded
        // modules change only with the next switch.
        base.AddResourcePrefix(folder.Folder(), u"first");
        EXPECT_EQ(MessageText(base, u"TEST_SHARED_MESSAGE"), u"from the other module");

        // An empty text counts as missing, although its name is listed among the message names
        // below.
        EXPECT_EQ(MessageText(base, u"TEST_EMPTY_TEXT"), u"<missing>");
        EXPECT_EQ(MessageText(base, u"TEST_NOBODY_CARRIES"), u"<missing>");

        CArray<CUnicodeString> names;
        // The names of all loaded modules are merged in alphabetical order without repeats:
        // TEST_SHARED_MESSAGE is carried by several of them and appears once.
        base.GetAllMessageNames(names);
        std::u16string joined;
        for (const CUnicodeString& name : names) {
            joined += std::u16string(name.View()) + u" ";
        }
        EXPECT_EQ(joined, u"CURRENT_LANGUAGE_NAME ERR_FILE_NOT_FOUND TEST_EMPTY_TEXT TEST_OTHER_ONLY "
                          u"TEST_SHARED_MESSAGE TEST_UNUSED_MESSAGE ");

        // Strings are resources of the modules that carry them.
        const WCHAR* stringType = reinterpret_cast<const WCHAR*>(static_cast<std::uintptr_t>(ResourceTypeString));
        EXPECT_EQ(base.FindResourceW(reinterpret_cast<const WCHAR*>(std::uintptr_t{100}), stringType),
                  base.FindResourceW(reinterpret_cast<const WCHAR*>(std::uintptr_t{100}), stringType));
        EXPECT_EQ(base.FindResourceW(reinterpret_cast<const WCHAR*>(std::uintptr_t{9999}), stringType), nullptr);

        // The added module and the language modules leave by separate calls. With both gone no
        // module is left to answer.
        base.RemoveResourceModule(added);
        base.Terminate();
        EXPECT_EQ(MessageText(base, u"TEST_OTHER_ONLY"), u"<missing>");
        // A handle can be removed only while it is in the list, so the second removal is an
        // internal error.
        EXPECT_TRUE(ProbeInternalError([&] { base.RemoveResourceModule(added); }).raised);
        // After Terminate the language list is refused, while a message lookup, as above, still
        // works and just finds nothing.
        EXPECT_TRUE(ProbeInternalError([&] { base.NumberOfLanguages(); }).raised);
    }
    // Modules added by handle are not unloaded by the resource base.
    EXPECT_TRUE(Win::IsModuleLoaded(added));
    Win::FreeLibrary(added);
}

TEST_F(ResourceInfoTest, Switch_ModuleDeletedAfterScanShowsCantLoadBox) {
    CModuleFolder folder;
    folder.Add(englishModule, "Res.Calvex0.so");
    folder.Add(otherModule, "Res.Calvex2.so");
    CResourceBase base;
    base.AddResourcePrefix(folder.Folder(), u"Res.Calvex");
    base.Initialize();
    // Makes 0 current whatever Initialize chose, so the switch to 2 below is a real change and has
    // to load the deleted file.
    base.SetCurrentLanguageCode(0);
    folder.Remove("Res.Calvex2.so");

    base.SetCurrentLanguageCode(2);
    // The switch is not undone when the module cannot be loaded: 2 becomes current, the box names
    // the path, and the English texts are gone as well, which the last check shows.
    EXPECT_EQ(base.GetCurrentLanguageCode(), 2);
    ASSERT_EQ(CoreTest::Boxes().size(), 1u);
    CUnicodeString expected = u"ERR_CANT_LOAD_DLL " + folder.Folder() + u"/Res.Calvex2.so";
    EXPECT_EQ(CoreTest::Boxes()[0].text, std::u16string(expected.View()));
    EXPECT_EQ(CoreTest::Boxes()[0].flags & 0xFFFFu, 0x1010u);
    EXPECT_EQ(MessageText(base, u"TEST_SHARED_MESSAGE"), u"<missing>");
}

// The choice goes by steps: a listed language that matches the system language, then one that
// matches the code page, then the first supported one, then the first one available. For {1, 3}
// with 0x0411 and 1252 no language matches, and 3 wins over the earlier 1 by its code page.
TEST_F(ResourceInfoTest, DefaultLanguage_ByLanguageThenCodePageThenFirstSupported) {
    auto listOf = [](std::initializer_list<int> numbers) {
        CArray<int> list;
        for (int n : numbers) {
            list.Add(n);
        }
        return list;
    };
    struct Case {
        // The list refers to an array that lives as long as the table only because the table is
        // filled directly by braces. A constructor or a later assignment would leave it pointing
        // at a dead array.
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
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseDefaultLanguage(listOf(c.listed), c.systemLanguage, c.codePage), c.expected)
                << c.systemLanguage << " " << c.codePage;
    }
    // Since 75 is above the table it is not considered, so this list is as good as empty. With
    // nothing to choose from, both calls raise an internal error instead of returning a number.
    EXPECT_TRUE(ProbeInternalError([&] { ChooseDefaultLanguage(listOf({75}), 0x0409, 1252); }).raised);
    EXPECT_TRUE(ProbeInternalError([&] { ChooseDefaultLanguage(listOf({}), 0x0409, 1252); }).raised);
}

TEST_F(ResourceInfoTest, PublicForwards_BeforeAndAfterInitialize) {
    EXPECT_TRUE(ProbeInternalError([] { NumberOfLanguages(); }).raised);
    // Refused for the null handle, not for the moment of the call: modules may be added before
    // Initialize, as the OwnResources case does. The typed null selects the overload that takes a
    // handle rather than a path.
    EXPECT_TRUE(ProbeInternalError([] { AddResourceModule(HINSTANCE{nullptr}); }).raised);
    ASSERT_TRUE(Initialize());
    // Without a prefix the base still starts. It offers no languages, and -1 stands for no current
    // language.
    EXPECT_EQ(NumberOfLanguages(), 0);
    EXPECT_EQ(GetCurrentLanguageCode(), -1);
    Clean();
    EXPECT_TRUE(ProbeInternalError([] { NumberOfLanguages(); }).raised);
}

// The product's own English module carries the product's texts.
TEST_F(ResourceInfoTest, ProductModule_GivesEnglishTextsByName) {
    AddResourcePrefix(CUnicodeString::FromUtf8(Win::GetProgramFolder()).Ptr(), u"Res.Calvex");
    ASSERT_TRUE(Initialize());
    // Stops here when the product's English module was not found, since each text below would then
    // come back as a bare name.
    ASSERT_GE(FindLanguageIndex(0), 0);
    EXPECT_EQ(GetCurrentLanguageCode(), 0);
    // A message looks its text up at each call and does not keep it, so the same object gives the
    // text now and its name after Clean.
    CMessage openFile(u"ERR_CV_CANT_OPEN_FILE", 0);
    EXPECT_TRUE(openFile.HasText());
    EXPECT_EQ(openFile.UnicodeStr(), CUnicodeString(u"Cannot open the file."));
    // The 1 matches the single parameter passed to GetText, which is put into the module's text
    // after a blank line.
    CError cantPrint(u"ERR_CV_CANT_PRINT", 1);
    EXPECT_EQ(cantPrint.GetText(u"no printer"), CUnicodeString(u"Cannot print the document.\n\nno printer"));
    // No module carries this name, so the name itself is returned as the text.
    CError notCarried(u"ERR_CV_BATCH_ALREADY_IN_PROCESS", 0);
    EXPECT_EQ(notCarried.GetText(), CUnicodeString(u"ERR_CV_BATCH_ALREADY_IN_PROCESS"));
    Clean();
    // After Clean no language module is loaded: the name stands in.
    EXPECT_EQ(openFile.UnicodeStr(), CUnicodeString(u"ERR_CV_CANT_OPEN_FILE"));
}

// A module's own handle joins the resource base when its static start-up
// ends, before Initialize, and leaves it when the module unloads.
TEST_F(ResourceInfoTest, OwnResources_FromStaticStartUntilUnload) {
    CMessage own(u"TEST_GOOD_MODULE_TEXT", 0);
    HINSTANCE module = LoadModule(CUnicodeString(goodModule));
    ASSERT_NE(module, nullptr);
    // The result is the module that carries the resource, not the resource itself.
    EXPECT_EQ(FindResourceW(Id(100), stringType), module);
    EXPECT_EQ(own.UnicodeStr(), CUnicodeString(u"from the good module itself"));
    CUnicodeString text;
    EXPECT_TRUE(LoadStringW(100, text));
    EXPECT_EQ(text, CUnicodeString(u"from the good module itself"));
    // A failed load also empties the output, so the text of the previous call cannot be taken for
    // a result.
    EXPECT_FALSE(LoadStringW(4242, text));
    EXPECT_TRUE(text.IsEmpty());

    // The test program is a module of its own: its strings are found too.
    EXPECT_EQ(FindResourceW(Id(1), stringType), Win::GetExecutableModule());
    EXPECT_TRUE(LoadStringW(1, text));
    EXPECT_EQ(text, CUnicodeString(u"Short resource"));

    // A module added later is asked first.
    HMODULE english = Win::LoadLibraryPath(Win::GetProgramFolder() + "/" + ResourceTest::englishModule);
    ASSERT_NE(english, nullptr);
    AddResourceModule(english);
    EXPECT_EQ(FindResourceW(Id(100), stringType), english);
    // Removed before it is unloaded, so the base does not keep the handle of a module that is
    // gone.
    RemoveResourceModule(english);
    Win::FreeLibrary(english);

    ASSERT_TRUE(Initialize());
    Clean(); // frees the modules loaded by name
    // An ASSERT, because the lookups that follow only mean something once the module is unloaded.
    ASSERT_FALSE(Win::IsModuleLoaded(module));
    EXPECT_EQ(FindResourceW(Id(100), stringType), nullptr);
    EXPECT_EQ(own.UnicodeStr(), CUnicodeString(u"TEST_GOOD_MODULE_TEXT"));
    EXPECT_EQ(FindResourceW(Id(1), stringType), Win::GetExecutableModule());
}

// Pictures, icons and template files of the language-neutral module are
// found through the resource base by name or number.
TEST_F(ResourceInfoTest, FindResource_BinaryResourcesOfTheSharedModule) {
    CUnicodeString path = CUnicodeString::FromUtf8(Win::GetProgramFolder()) + u"/Res.Shared.Calvex.dll";
    // Given a path, the call loads the file itself and returns its handle, and Clean frees it
    // later. A module added by handle stays the caller's to free.
    HINSTANCE shared = AddResourceModule(path);
    ASSERT_NE(shared, nullptr);
    struct Case {
        const WCHAR* name;
        const WCHAR* type;
        bool found;
    };
    // Names and types are matched without regard to case, and "#148" means the same as the number
    // 148. The type has to match too: a bitmap's name is not found among the icon groups.
    const Case cases[] = {
            {u"IDB_CV_FONT_COLOR", bitmapType, true},
            {u"idb_cv_font_mask", bitmapType, true},
            {Id(107), iconGroupType, true},
            {Id(148), u"RT_BINARY", true},
            {u"#148", u"rt_binary", true},
            {u"IDB_CV_NO_SUCH_PICTURE", bitmapType, false},
            {u"IDB_CV_FONT_COLOR", iconGroupType, false},
            {Id(9999), iconGroupType, false},
    };
    for (const Case& c : cases) {
        // A packed number cannot be printed as text; only values from 0x10000 on are real pointers
        // that may be read.
        EXPECT_EQ(FindResourceW(c.name, c.type), c.found ? shared : nullptr)
                << (reinterpret_cast<std::uintptr_t>(c.name) < 0x10000 ? std::string("#number")
                                                                       : CUnicodeString(c.name).ToUtf8());
    }

    // The module found gives the bytes: the word-processor template is a
    // compound file.
    HRSRC resource = ::FindResourceW(FindResourceW(Id(148), u"RT_BINARY"), Id(148), u"RT_BINARY");
    ASSERT_NE(resource, nullptr);
    // A compound file starts with a header of 512 bytes, so one with any content is longer than
    // that.
    EXPECT_GT(SizeofResource(shared, resource), 512u);
    auto bytes = static_cast<const unsigned char*>(LockResource(LoadResource(shared, resource)));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[0], 0xD0);
    EXPECT_EQ(bytes[1], 0xCF);

    // A box with an icon of the module shows it as the user icon.
    GetMessageBoxHandler().DoMessageWithIcon(nullptr, u"t", u"c", 0x10, 107);
    ASSERT_EQ(CoreTest::Boxes().size(), 1u);
    // The mask picks out the icon bits. The 0x10 given in the call has been replaced by 0x80.
    EXPECT_EQ(CoreTest::Boxes()[0].flags & 0xF0u, 0x80u);

    // Added again: once in the list, loaded twice.
    EXPECT_EQ(AddResourceModule(path), shared);
    EXPECT_EQ(GetModuleLoadCount(shared), 2);
    // One removal is enough although the path was added twice, because the list holds the module
    // once. Clean then gives back both loads.
    RemoveResourceModule(shared);
    EXPECT_EQ(FindResourceW(u"IDB_CV_FONT_COLOR", bitmapType), nullptr);
    ASSERT_TRUE(Initialize());
    Clean(); // frees the modules loaded by name
    EXPECT_FALSE(Win::IsModuleLoaded(shared));
}

// A message's text in another interface language than the current one.
TEST_F(ResourceInfoTest, MessageText_InAGivenLanguage) {
    CModuleFolder folder;
    folder.Add(englishModule, "Res.Calvex0.so");
    folder.Add(otherModule, "Res.Calvex2.so");
    HMODULE added = Win::LoadLibraryPath(Win::GetProgramFolder() + "/" + otherModule);
    ASSERT_NE(added, nullptr);
    AddResourceModule(added);
    AddResourcePrefix(folder.Folder().Ptr(), u"Res.Calvex");
    ASSERT_TRUE(Initialize());
    SetCurrentLanguageCode(0);

    CMessage shared(u"TEST_SHARED_MESSAGE", 0);
    CMessage otherOnly(u"TEST_OTHER_ONLY", 0);
    CMessage nobody(u"TEST_NOBODY_CARRIES", 0);
    struct Case {
        // Held by reference, so the messages have to be declared before the table and outlive it.
        const CMessage& message;
        int language;
        const char16_t* text;
    };
    // The module of the given language is asked first, then the added module. For 5 the current
    // English module is passed over, although it carries the text. A text found nowhere gives the
    // name, even for language -1.
    const Case cases[] = {
            {shared, 0, u"from the English module"},     {shared, 2, u"from the other module"},
            {shared, 5, u"from the other module"}, // no language module: the added module
            {otherOnly, 0, u"only in the other module"}, {nobody, 2, u"TEST_NOBODY_CARRIES"},
            {nobody, -1, u"TEST_NOBODY_CARRIES"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.message.UnicodeStr(c.language), CUnicodeString(c.text)) << c.language;
    }
    // Asking changes neither the current language nor its texts.
    EXPECT_EQ(GetCurrentLanguageCode(), 0);
    EXPECT_EQ(shared.UnicodeStr(), CUnicodeString(u"from the English module"));
    Clean();
    // Clean leaves a module added by handle in the list, so the test takes it out first and frees
    // it afterwards.
    RemoveResourceModule(added);
    Win::FreeLibrary(added);
}

TEST_F(ResourceInfoTest, SystemLanguageIdOfInterfaceLanguage) {
    struct Case {
        int language;
        WORD id;
    };
    // 12 has no system language and gives 0 without an error, while 70 below is refused with an
    // internal error.
    const Case cases[] = {{0, 0x0409}, {1, 0x0419}, {2, 0x0407}, {13, 0x0816}, {64, 0x0804}, {12, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetSystemLanguageIdFromInterfaceCode(c.language), c.id) << c.language;
    }
    EXPECT_TRUE(ProbeInternalError([] { GetSystemLanguageIdFromInterfaceCode(70); }).raised);
}

} // namespace
