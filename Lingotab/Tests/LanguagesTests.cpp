/*
 * Checks the language table and the character-name lookup through their public functions. Ids are
 * obtained by name through GetId, then passed on to the validity, primary-language and alphabet
 * queries, so a name that stops resolving also upsets the later tests. No test shares state with
 * another.
 */
#include <gtest/gtest.h>

#include "Lingotab/LanguageIds.h"
#include "Lingotab/Unicode.h"

TEST(Languages, NamesOfTheInterfaceAndTheScriptFamiliesAreKnown) {
    const char* names[] = {"English", "German", "French",     "Spanish",    "Italian",   "Dutch",
                           "Russian", "Polish", "Czech",      "Slovak",     "Hungarian", "Thai",
                           "Arabic",  "Hebrew", "Vietnamese", "ChinesePRC", "Japanese",  "Korean"};
    for (const char* name : names) {
        const Languages::TLanguageId id = Languages::GetId(name);
        EXPECT_TRUE(Languages::IsValidId(id)) << name;
    }
    // Lookup ignores letter case; unknown and null names both yield NoLanguage, which is itself
    // not a valid id.
    EXPECT_EQ(Languages::GetId("english"), Languages::GetId("English"));
    EXPECT_EQ(Languages::GetId("Klingon"), Languages::NoLanguage);
    EXPECT_EQ(Languages::GetId(nullptr), Languages::NoLanguage);
    EXPECT_FALSE(Languages::IsValidId(Languages::NoLanguage));
}

TEST(Languages, RegionalVariantsShareTheirPrimaryLanguage) {
    const Languages::TLanguageId arabic = Languages::GetId("Arabic");
    EXPECT_EQ(Languages::GetPrimaryLanguage(Languages::GetId("ArabicEgypt")), arabic);
    // A primary language maps to itself, so applying the mapping twice changes nothing.
    EXPECT_EQ(Languages::GetPrimaryLanguage(arabic), arabic);
    EXPECT_EQ(Languages::GetPrimaryLanguage(Languages::GetId("ChineseTaiwan")), Languages::GetId("ChinesePRC"));
    EXPECT_NE(Languages::GetPrimaryLanguage(Languages::GetId("Hebrew")), arabic);
    EXPECT_EQ(Languages::GetPrimaryLanguage(Languages::NoLanguage), Languages::NoLanguage);
}

TEST(Languages, ValidIdsAreAppendedAndAllValid) {
    OxObj::CArray<Languages::TLanguageId> ids;
    // The seed element shows that GetValidIds appends instead of clearing the array; the validity
    // loop therefore starts at 1.
    ids.Add(7);
    Languages::GetValidIds(ids);
    // The size includes the seed, so more than 18 means at least 18 appended ids. ASSERT ends the
    // test here, before ids[0] is read from an array that may be empty.
    ASSERT_GT(ids.Size(), 18);
    EXPECT_EQ(ids[0], 7);
    for (int i = 1; i < ids.Size(); i++) {
        EXPECT_TRUE(Languages::IsValidId(ids[i]));
    }
}

TEST(Languages, AlphabetsHoldTheLettersOfTheirScript) {
    const OxObj::CUnicodeSet german = Languages::GetAlphabet(Languages::GetId("German"));
    EXPECT_TRUE(german.Has(u'ß'));
    EXPECT_TRUE(german.Has(u'a'));
    EXPECT_FALSE(german.Has(u'ł'));
    EXPECT_TRUE(Languages::GetAlphabet(Languages::GetId("Polish")).Has(u'ł'));
    EXPECT_TRUE(Languages::GetAlphabet(Languages::GetId("Russian")).Has(u'Ж'));
    // Alphabets are per script: the Russian one leaves out Latin letters.
    EXPECT_FALSE(Languages::GetAlphabet(Languages::GetId("Russian")).Has(u'a'));
    EXPECT_TRUE(Languages::GetAlphabet(Languages::GetId("Thai")).Has(0x0E01));
    EXPECT_TRUE(Languages::GetAlphabet(Languages::GetId("Japanese")).Has(0x3042));
    EXPECT_TRUE(Languages::GetAlphabet(Languages::GetId("Korean")).Has(0xAC00));
    EXPECT_TRUE(Languages::GetAlphabet(Languages::GetId("Vietnamese")).Has(0x1EA0));
    EXPECT_TRUE(Languages::GetAlphabet(Languages::NoLanguage).IsEmpty());
}

TEST(CharacterNames, PrintableAsciiNamesItselfAndNamedMarksAreFound) {
    const char* names[] = {"l", "1", "|", "I", "i", "dag", "ddag", "black_square", "_i"};
    // The count must match the array, which carries no terminator.
    const OxObj::CUnicodeSet set = Unicode::CreateSetFromNames(names, 9);
    EXPECT_TRUE(set.Has(u'l'));
    EXPECT_TRUE(set.Has(u'|'));
    EXPECT_TRUE(set.Has(0x2020));
    EXPECT_TRUE(set.Has(0x2021));
    EXPECT_TRUE(set.Has(0x25A0));
    EXPECT_TRUE(set.Has(0x0131));
    // Unlike language names, character names keep case: "l" does not bring in 'L'.
    EXPECT_FALSE(set.Has(u'L'));
    WCHAR character = 0;
    EXPECT_FALSE(Unicode::FindCharacterByName("no_such_character", character));
    // A space is a single ASCII character, yet does not name itself.
    EXPECT_FALSE(Unicode::FindCharacterByName(" ", character));
}
