/*
 * Checks how a set of language ids is built from text made of words separated by spaces or tabs. A
 * word with a leading @ adds a family of related languages, @ALL adds the valid ids, and a plain
 * word adds a single id. Membership is compared through Has over the list of valid ids, and Count
 * is checked beside it.
 */
#include <gtest/gtest.h>

#include "TestSupport/InternalErrorCatcher.h"
#include "Core/Types/LanguageIdSet.h"
#include "Lingotab/LanguageIds.h"

namespace {

// The ids of every valid language in the set.
std::vector<Languages::TLanguageId> MembersOf(const CLanguageIdSet& set) {
    OxObj::CArray<Languages::TLanguageId> valid;
    Languages::GetValidIds(valid);
    // Members keep the order of GetValidIds, so the vectors of two sets can be compared directly,
    // however the sets were filled.
    std::vector<Languages::TLanguageId> members;
    for (const Languages::TLanguageId id : valid) {
        if (set.Has(id)) {
            members.push_back(id);
        }
    }
    return members;
}

} // namespace

TEST(LanguageIdSet, AllInAnyLetterCaseGivesEveryValidId) {
    OxObj::CArray<Languages::TLanguageId> valid;
    Languages::GetValidIds(valid);
    for (const char* text : {"@ALL", "@all", "@All"}) {
        const CLanguageIdSet set(text);
        // Comparing both numbers with the valid list shows that no valid id is missing and that
        // none outside the list is counted.
        EXPECT_EQ(set.Count(), valid.Size()) << text;
        EXPECT_EQ(MembersOf(set).size(), static_cast<size_t>(valid.Size())) << text;
    }
}

TEST(LanguageIdSet, AtNamesAddTheWholeFamily) {
    const CLanguageIdSet set("  @Thai \t @Arabic  ");
    const CLanguageIdSet tight("@Thai @Arabic");
    EXPECT_EQ(MembersOf(set), MembersOf(tight));
    EXPECT_EQ(set.Count(), tight.Count());
    EXPECT_TRUE(set.Has(Languages::GetId("Thai")));
    EXPECT_TRUE(set.Has(Languages::GetId("Arabic")));
    EXPECT_TRUE(set.Has(Languages::GetId("ArabicEgypt")));
    EXPECT_FALSE(set.Has(Languages::GetId("Hebrew")));

    // Any member can name its family: @ChinesePRC also brings in ChineseTaiwan.
    const CLanguageIdSet cjk("@ChinesePRC @Japanese @Korean");
    EXPECT_TRUE(cjk.Has(Languages::GetId("ChineseTaiwan")));
    EXPECT_TRUE(cjk.Has(Languages::GetId("Korean")));
    EXPECT_FALSE(cjk.Has(Languages::GetId("Vietnamese")));
}

TEST(LanguageIdSet, PlainNamesAddOneIdAndRepeatsChangeNothing) {
    const CLanguageIdSet plain("Arabic");
    EXPECT_EQ(plain.Count(), 1);
    EXPECT_TRUE(plain.Has(Languages::GetId("Arabic")));
    EXPECT_FALSE(plain.Has(Languages::GetId("ArabicEgypt")));
    // Repeated words must not raise Count, which counts distinct ids rather than words.
    const CLanguageIdSet twice("@Hebrew Vietnamese @Hebrew Vietnamese");
    const CLanguageIdSet once("@Hebrew Vietnamese");
    EXPECT_EQ(MembersOf(twice), MembersOf(once));
    EXPECT_EQ(twice.Count(), once.Count());
}

TEST(LanguageIdSet, EmptyTextAndErrors) {
    const CLanguageIdSet empty("");
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_FALSE(empty.Has(Languages::GetId("English")));
    EXPECT_EQ(CLanguageIdSet(" \t ").Count(), 0);
    EXPECT_EQ(InternalErrorSourceOf([] { CLanguageIdSet(nullptr); }), "LanguageIdSet");
    // An unknown family name is an error, unlike an unknown plain word, which still adds one id,
    // as the long word below shows.
    EXPECT_EQ(InternalErrorSourceOf([] { CLanguageIdSet("@Klingon"); }), "LanguageIdSet");
    CLanguageIdSet set("");
    EXPECT_EQ(InternalErrorSourceOf([&] { set.AddPrimaryLanguage(Languages::NoLanguage); }), "LanguageIdSet");
    set.Add(Languages::GetId("English"));
    EXPECT_TRUE(set.Has(Languages::GetId("English")));
    // A long word needs no length limit.
    const std::string longWord(100, 'x');
    EXPECT_EQ(CLanguageIdSet(longWord.c_str()).Count(), 1);
}
