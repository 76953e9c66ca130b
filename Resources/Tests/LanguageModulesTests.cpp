// Every language module carries the same messages, dialogs and menus as the
// English one: the same names and ids, texts with the same parameter places,
// the same controls in the same order, the same menu items.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Catalogue.h"
#include "Tesk/DialogTemplate.h"
#include "Win/ModuleFiles.h"

namespace {

using TNumberOfMessages = int (*)();
using TGetMessageName = const char16_t* (*)(int);
using TGetResourceID = int (*)(const char16_t*);
using TGetString = const char16_t* (*)(unsigned);
using TGetTemplateSet = const Tesk::CTemplateSet* (*)();

// The list comes from the build, and its order matters: the fixture takes the first number as the
// English module that the others are compared with, so 0 has to stand first.
const int languageNumbers[] = {CALVEX_LANGUAGE_NUMBERS};

// One loaded module with its exported functions. The pointers start as null and stay null when the
// module does not load, so a test has to check a pointer before calling through it. The struct
// frees nothing itself; the fixture's TearDownTestSuite releases the handle.
struct CLanguageModule {
    int number = 0;
    HMODULE module = nullptr;
    TNumberOfMessages numberOfMessages = nullptr;
    TGetMessageName getMessageName = nullptr;
    TGetResourceID getResourceID = nullptr;
    TGetString getString = nullptr;
    TGetTemplateSet getTemplateSet = nullptr;
};

CLanguageModule Load(int number) {
    CLanguageModule language;
    language.number = number;
    // The number becomes part of the file name, so 14 gives "/Res.Calvex14.so" in the program's
    // folder.
    std::string path = Win::GetProgramFolder() + "/Res.Calvex" + std::to_string(number) + ".so";
    language.module = Win::LoadLibraryPath(path);
    // A failed load still returns a record with its number, so the module stays in the list and
    // EveryModuleLoadsWithAllExports can report which language is absent.
    if (!language.module) {
        return language;
    }
    // The lookup goes by name alone and the cast is unchecked, so the function types at the top
    // have to match what the modules export; a wrong signature would still compile.
    language.numberOfMessages =
            reinterpret_cast<TNumberOfMessages>(Win::GetProcAddress(language.module, "NumberOfMessages"));
    language.getMessageName = reinterpret_cast<TGetMessageName>(Win::GetProcAddress(language.module, "GetMessageName"));
    language.getResourceID = reinterpret_cast<TGetResourceID>(Win::GetProcAddress(language.module, "GetResourceID"));
    language.getString = reinterpret_cast<TGetString>(Win::GetProcAddress(language.module, "OxGetStringResource"));
    language.getTemplateSet =
            reinterpret_cast<TGetTemplateSet>(Win::GetProcAddress(language.module, "OxGetTemplateSet"));
    return language;
}

// The parameter places of a text: "%" followed by digits, each place once.
std::multiset<std::u16string> ParameterPlaces(const std::u16string& text) {
    // A multiset counts repeats and ignores order: "%1 of %0" and "%0: %1" give equal sets, so a
    // translation may move its places, but "%0 %0" differs from a single "%0".
    std::multiset<std::u16string> places;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] != u'%') {
            continue;
        }
        size_t end = i + 1;
        // Takes the longest run of digits, so "%10" is one place and not "%1" followed by a zero.
        while (end < text.size() && text[end] >= u'0' && text[end] <= u'9') {
            end++;
        }
        // A percent sign without digits is plain text. In "%1 %0% complete" the places are "%1"
        // and "%0"; the last sign is followed by a blank and is passed over.
        if (end > i + 1) {
            places.insert(text.substr(i, end - i));
        }
        // The loop's own i++ then continues at end, the first character not yet read. In "%%1" the
        // first sign has no digits, so i stays at 0 and the second sign is still found as "%1".
        i = end - 1;
    }
    return places;
}

// Building a string from a null pointer is undefined, so null becomes the empty string. Callers
// cannot tell the two apart and check for emptiness instead.
std::u16string Text(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

// Walks two menu trees in step, comparing flags and ids but not the wording, which differs by
// language. An item without subitems ends the recursion, because with a count of 0 the loop reads
// neither array.
void ExpectSameMenuItems(const Tesk::CMenuItemTemplate* english, int englishCount, const Tesk::CMenuItemTemplate* other,
                         int otherCount, const std::string& where) {
    // The loop below indexes both arrays by the English count, so unequal counts have to end this
    // call. Only this level is left; the caller goes on with its next item.
    ASSERT_EQ(otherCount, englishCount) << where;
    for (int i = 0; i < englishCount; i++) {
        // Builds a path for the failure message: the third entry of the first popup in menu 5
        // reads "menu 5/0/2".
        std::string item = where + "/" + std::to_string(i);
        EXPECT_EQ(other[i].Flags, english[i].Flags) << item;
        EXPECT_EQ(other[i].Id, english[i].Id) << item;
        // A separator needs no text, but a translated item with an empty text would show as a
        // blank line.
        if (!(english[i].Flags & Tesk::MF_SEPARATOR)) {
            EXPECT_FALSE(Text(other[i].Text).empty()) << item;
        }
        ExpectSameMenuItems(english[i].SubItems, english[i].SubItemCount, other[i].SubItems, other[i].SubItemCount,
                            item);
    }
}

// Loads the modules once for the whole suite and shares them between the tests, which only read
// from them.
class LanguageModulesTest : public ::testing::Test {
protected:
    static std::vector<CLanguageModule> languages;

    static void SetUpTestSuite() {
        for (int number : languageNumbers) {
            // Also stores modules that failed to load, so positions in the vector match those in
            // languageNumbers.
            languages.push_back(Load(number));
        }
    }

    static void TearDownTestSuite() {
        for (CLanguageModule& language : languages) {
            if (language.module) {
                Win::FreeLibrary(language.module);
            }
        }
        // The records hold function pointers into modules that have just been freed, so they are
        // dropped together with the handles.
        languages.clear();
    }

    // Relies on languages being non-empty and on English being listed first;
    // EveryModuleLoadsWithAllExports checks both.
    const CLanguageModule& English() const { return languages.front(); }

    // Hands the English template set and each language's in turn to the check.
    template <class TCheck>
    void ForEachTemplateSet(TCheck check) {
        const Tesk::CTemplateSet* english = English().getTemplateSet();
        ASSERT_NE(english, nullptr);
        for (const CLanguageModule& language : languages) {
            // The checks know only dialog or menu positions, so the trace adds the language number
            // to failures reported inside them.
            SCOPED_TRACE(language.number);
            const Tesk::CTemplateSet* other = language.getTemplateSet();
            ASSERT_NE(other, nullptr);
            // English is also compared with itself on the first pass. A fatal assertion inside the
            // check leaves just that call, and the loop goes on to the next language.
            check(*english, *other);
        }
    }
};

std::vector<CLanguageModule> LanguageModulesTest::languages;

TEST_F(LanguageModulesTest, EveryModuleLoadsWithAllExports) {
    ASSERT_FALSE(languages.empty());
    EXPECT_EQ(English().number, 0);
    for (const CLanguageModule& language : languages) {
        SCOPED_TRACE(language.number);
        ASSERT_NE(language.module, nullptr) << Win::LastLoadErrorText();
        // These are non-fatal, so one run names each absent export of a module and not just the
        // first.
        EXPECT_NE(language.numberOfMessages, nullptr);
        EXPECT_NE(language.getMessageName, nullptr);
        EXPECT_NE(language.getResourceID, nullptr);
        EXPECT_NE(language.getString, nullptr);
        EXPECT_NE(language.getTemplateSet, nullptr);
    }
}

TEST_F(LanguageModulesTest, MessagesHaveTheSameNamesIdsAndParameterPlaces) {
    const CLanguageModule& english = English();
    ASSERT_NE(english.numberOfMessages, nullptr);
    int count = english.numberOfMessages();
    for (const CLanguageModule& language : languages) {
        SCOPED_TRACE(language.number);
        ASSERT_NE(language.numberOfMessages, nullptr);
        // Fatal, because the loop below uses the English count as the limit for this module's
        // indexes too.
        ASSERT_EQ(language.numberOfMessages(), count);
        for (int index = 0; index < count; index++) {
            std::u16string name = Text(english.getMessageName(index));
            EXPECT_EQ(Text(language.getMessageName(index)), name);
            // The English name is the key for both modules, and the id found here is then used to
            // load both texts. A module that numbered a message differently would fail on the id
            // and probably on the parameter places too.
            int id = language.getResourceID(name.c_str());
            EXPECT_EQ(id, english.getResourceID(name.c_str()));
            std::u16string text = Text(language.getString(static_cast<unsigned>(id)));
            std::u16string englishText = Text(english.getString(static_cast<unsigned>(id)));
            EXPECT_FALSE(text.empty()) << std::string(name.begin(), name.end());
            EXPECT_EQ(ParameterPlaces(text), ParameterPlaces(englishText)) << std::string(name.begin(), name.end());
        }
    }
}

// The catalogue's table: its messages (those before the heading "[after the
// catalogue]") sorted by code units, each with the id 4096 + its position.
std::vector<std::pair<std::u16string, int>> CatalogueTable(std::vector<std::u16string>& later) {
    // Computes the expected ids from the catalogue itself, independently of the modules, so the
    // tests can compare the two. Names after the heading go to later in the order of the file,
    // unsorted.
    std::vector<ResGen::TMessage> messages;
    std::string error;
    // Google Test's fatal assertions work only in functions returning void, so a read error is
    // recorded here and the function carries on with what it has.
    EXPECT_TRUE(ResGen::ReadCatalogue(CALVEX_CATALOGUE_PATH, messages, error)) << error;
    std::vector<std::u16string> names;
    for (const ResGen::TMessage& message : messages) {
        (message.afterCatalogue ? later : names).emplace_back(message.name.begin(), message.name.end());
    }
    // Code unit order puts capitals before the underscore and the underscore before small letters;
    // the ids depend on this order, so a locale's sorting would shift them.
    std::sort(names.begin(), names.end());
    std::vector<std::pair<std::u16string, int>> table;
    for (size_t i = 0; i < names.size(); i++) {
        table.emplace_back(names[i], 4096 + static_cast<int>(i));
    }
    return table;
}

TEST_F(LanguageModulesTest, EveryCatalogueMessageKeepsTheIdOfItsRow) {
    std::vector<std::u16string> later;
    const std::vector<std::pair<std::u16string, int>> table = CatalogueTable(later);
    // The catalogue's first and last rows, as its table gives them.
    ASSERT_EQ(table.size(), 359u);
    EXPECT_EQ(table.front(), std::make_pair(std::u16string(u"ERR_CANT_ACCEESS_BATCH_HEADER"), 4096));
    // Row 358 is the last of 359, and 4096 + 358 = 4454.
    EXPECT_EQ(table.back(), std::make_pair(std::u16string(u"MSG_SH_DONT_SHOW_AGAIN"), 4454));
    EXPECT_EQ(later, (std::vector<std::u16string>{u"CURRENT_LANGUAGE_NAME", u"ERR_CV_EMPTY",
                                                  u"MSG_CV_EMAIL_BAD_RECIPIENT", u"MSG_CV_EMAIL_KEPT",
                                                  u"MSG_CV_EMAIL_NO_RECIPIENT", u"MSG_CV_PAGE_NOT_LOADED",
                                                  u"MSG_CV_PASSWORD_NOT_REPRESENTABLE", u"MSG_CV_PRINTER_NOT_SAVED",
                                                  u"MSG_CV_PRINTER_NO_ANSWER", u"MSG_CV_PRINT_CANCELLED"}));
    for (const CLanguageModule& language : languages) {
        SCOPED_TRACE(language.number);
        ASSERT_NE(language.getResourceID, nullptr);
        // 359 table rows and 10 later names make 369 messages.
        ASSERT_EQ(language.numberOfMessages(), static_cast<int>(table.size() + later.size()));
        for (const auto& [name, id] : table) {
            EXPECT_EQ(language.getResourceID(name.c_str()), id) << std::string(name.begin(), name.end());
            EXPECT_FALSE(Text(language.getString(static_cast<unsigned>(id))).empty());
        }
        // The language name: found by name, outside the catalogue's range.
        int nameId = language.getResourceID(u"CURRENT_LANGUAGE_NAME");
        // CURRENT_LANGUAGE_NAME takes the first id after the table, 4096 + 359 = 4455.
        EXPECT_EQ(nameId, 4096 + static_cast<int>(table.size()));
    }
}

TEST_F(LanguageModulesTest, MessageNamesOutsideTheTableAreNull) {
    for (const CLanguageModule& language : languages) {
        SCOPED_TRACE(language.number);
        ASSERT_NE(language.getMessageName, nullptr);
        const int count = language.numberOfMessages();
        EXPECT_NE(language.getMessageName(0), nullptr);
        EXPECT_NE(language.getMessageName(count - 1), nullptr);
        // Probes both sides of the valid range, just outside it and at the extremes of int, where
        // arithmetic on the index could overflow.
        for (int index : {-1, -2, count, count + 1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
            EXPECT_EQ(language.getMessageName(index), nullptr) << index;
        }
    }
}

TEST_F(LanguageModulesTest, EveryModuleNamesItsOwnLanguage) {
    // Keyed by module number; the numbers have gaps, such as 4 and 8 to 13. A newly added language
    // needs its own entry here.
    const std::map<int, std::u16string> ownNames = {
            {0, u"English"},      {1, u"\u0420\u0443\u0441\u0441\u043A\u0438\u0439"},
            {2, u"Deutsch"},      {3, u"Fran\u00E7ais"},
            {5, u"Espa\u00F1ol"}, {6, u"Italiano"},
            {7, u"Nederlands"},   {14, u"Sloven\u010Dina"},
            {15, u"Polski"},      {16, u"\u010Ce\u0161tina"},
            {17, u"Magyar"},
    };
    for (const CLanguageModule& language : languages) {
        ASSERT_NE(language.getResourceID, nullptr);
        int id = language.getResourceID(u"CURRENT_LANGUAGE_NAME");
        ASSERT_NE(id, 0) << language.number;
        // Checked before at(), which would throw for a number the map does not hold.
        ASSERT_EQ(ownNames.count(language.number), 1u) << language.number;
        EXPECT_EQ(Text(language.getString(static_cast<unsigned>(id))), ownNames.at(language.number)) << language.number;
    }
}

TEST_F(LanguageModulesTest, DialogsHaveTheSameControlsInTheSameOrder) {
    ForEachTemplateSet([](const Tesk::CTemplateSet& english, const Tesk::CTemplateSet& other) {
        ASSERT_EQ(other.DialogCount, english.DialogCount);
        for (int d = 0; d < english.DialogCount; d++) {
            const Tesk::CDialogTemplate& a = english.Dialogs[d];
            const Tesk::CDialogTemplate& b = other.Dialogs[d];
            std::u16string name = Text(a.Name);
            SCOPED_TRACE(std::string(name.begin(), name.end()));
            EXPECT_EQ(Text(b.Name), name);
            // Positions and sizes are deliberately not compared below, so a translation may move
            // or widen controls, but their number has to agree before both arrays are indexed.
            ASSERT_EQ(b.ControlCount, a.ControlCount);
            for (int c = 0; c < a.ControlCount; c++) {
                EXPECT_EQ(b.Controls[c].Id, a.Controls[c].Id) << c;
                EXPECT_EQ(Text(b.Controls[c].ClassName), Text(a.Controls[c].ClassName)) << c;
                // The low style bits say which kind of button or static a control is.
                EXPECT_EQ(b.Controls[c].Style & 0x1F, a.Controls[c].Style & 0x1F) << c;
                // Wording may differ, but a control that has a text in English needs one in the
                // other language, and one without has to stay without.
                EXPECT_EQ(Text(b.Controls[c].Text).empty(), Text(a.Controls[c].Text).empty()) << c;
            }
        }
    });
}

TEST_F(LanguageModulesTest, MenusHaveTheSameItems) {
    ForEachTemplateSet([](const Tesk::CTemplateSet& english, const Tesk::CTemplateSet& other) {
        ASSERT_EQ(other.MenuCount, english.MenuCount);
        for (int m = 0; m < english.MenuCount; m++) {
            // Menus are paired by position, so the modules also have to list them in the same
            // order.
            EXPECT_EQ(other.Menus[m].Number, english.Menus[m].Number);
            ExpectSameMenuItems(english.Menus[m].Items, english.Menus[m].ItemCount, other.Menus[m].Items,
                                other.Menus[m].ItemCount, "menu " + std::to_string(english.Menus[m].Number));
        }
    });
}

} // namespace
