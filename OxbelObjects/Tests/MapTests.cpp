// Hash containers: chains through overflow groups, growth, removal, and the
// hash sizes.

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "InternalErrorProbe.h"
#include "OxObj/Map.h"
#include "OxObj/UnicodeString.h"

using OxObj::CHashTable;
using OxObj::CMap;

// Exercises the hash map and hash set with keys chosen to collide, to fill the overflow area or to
// force growth, and checks that lookups still find each key afterwards. Slot counts and hash sizes
// are compared with exact numbers, so a change in group size or growth policy shows up here. The
// size table gives the first listed prime strictly above its argument: 30 gives 31, but 31 gives
// 53. The largest listed prime has no successor and raises an internal error.
TEST(HashSizes, UpperPrimeNumberTable) {
    struct Case {
        int n;
        int prime;
    };
    const Case cases[] = {{0, 31}, {30, 31}, {31, 53}, {52, 53}, {100, 193}, {1610612740, 1610612741}};
    for (const Case& c : cases) {
        EXPECT_EQ(OxObj::UpperPrimeNumber(c.n), c.prime) << c.n;
    }
    auto seen = StringsTest::ProbeInternalError([] { OxObj::UpperPrimeNumber(1610612741); });
    EXPECT_TRUE(seen.raised);
    EXPECT_EQ(seen.source, u"HashTable");
    EXPECT_EQ(seen.line, 72);
}

TEST(Map, CollidingKeysGoThroughOverflowGroups) {
    CMap<unsigned, int> map(31);
    // Every multiple of 31 starts its chain at slot 0.
    for (unsigned i = 0; i < 6; i++) {
        map.Add(i * 31, static_cast<int>(i));
    }
    EXPECT_EQ(map.HashSize(), 31);
    // The primary slot holds a link, the first group three keys and a link, and the second group
    // the other three keys.
    EXPECT_EQ(map.OverflowSlotsUsed(), 8); // two groups of four
    for (unsigned i = 0; i < 6; i++) {
        ASSERT_GE(map.FindIndex(i * 31), 0);
        EXPECT_EQ(map.Get(i * 31), static_cast<int>(i));
    }
    // 217 also starts at slot 0, so the search has to follow the whole chain before it reports -1.
    EXPECT_EQ(map.FindIndex(7 * 31), -1);

    // Removal frees a slot of the chain, which the next insertion takes.
    EXPECT_TRUE(map.Remove(2 * 31));
    EXPECT_FALSE(map.Remove(2 * 31));
    EXPECT_EQ(map.FindIndex(2 * 31), -1);
    map.Add(9 * 31, 9);
    EXPECT_EQ(map.OverflowSlotsUsed(), 8);
    EXPECT_EQ(map.Get(9 * 31), 9);
    EXPECT_EQ(map.Count(), 6);

    map.Add(9 * 31, 90); // a present key gets the new value
    EXPECT_EQ(map.Get(9 * 31), 90);
    EXPECT_EQ(map.Count(), 6);
}

TEST(Map, FullOverflowAreaMakesTheTableGrow) {
    CMap<unsigned, unsigned> map(31);
    // 31 / 2 rounded up to groups of four is 16 overflow slots: four groups.
    // The primary slot and each full group's last slot become links, so one
    // chain holds 3 + 3 + 3 + 4 keys before the area is full.
    for (unsigned i = 0; i < 13; i++) {
        map.Add(i * 31, i);
    }
    EXPECT_EQ(map.HashSize(), 31);
    EXPECT_EQ(map.OverflowSlotsUsed(), 16);
    // The fourteenth key finds no free overflow slot, so the table moves to the next size, 53.
    // Multiples of 31 leave different remainders modulo 53, so the long chain breaks up.
    map.Add(13 * 31, 13);
    EXPECT_EQ(map.HashSize(), 53);
    map.Add(14 * 31, 14);
    for (unsigned i = 0; i < 15; i++) {
        EXPECT_EQ(map.Get(i * 31), i);
    }
}

TEST(Map, RandomOperationsAgreeWithAReferenceMap) {
    // The fixed seed makes each run repeat the same operations.
    std::mt19937 random(7);
    CMap<const void*, int> map(31);
    std::map<const void*, int> reference;
    static char anchor[4096];
    for (int step = 0; step < 20000; step++) {
        // Gives 2048 possible keys at even offsets up to 4094, inside the array. They serve only
        // as addresses and are never read through. With 20000 steps, keys come up repeatedly, so
        // overwriting and removing present keys are both covered.
        const void* key = anchor + (random() % 2048) * 2;
        // Two of the three outcomes add, so the map tends to fill up rather than stay nearly
        // empty.
        switch (random() % 3) {
        case 0:
        case 1:
            map.Add(key, step);
            reference[key] = step;
            break;
        default:
            EXPECT_EQ(map.Remove(key), reference.erase(key) == 1);
            break;
        }
    }
    EXPECT_EQ(map.Count(), static_cast<int>(reference.size()));
    for (const auto& [key, value] : reference) {
        int found = -1;
        ASSERT_TRUE(map.Lookup(key, found));
        EXPECT_EQ(found, value);
    }
    int walked = 0;
    // A negative index ends the walk. at() throws for a key the reference lacks, and the final
    // count shows that no entry is skipped or visited twice.
    for (int index = map.FirstIndex(); index >= 0; index = map.NextIndex(index)) {
        EXPECT_EQ(reference.at(map.KeyAt(index)), map.ValueAt(index));
        walked++;
    }
    EXPECT_EQ(walked, map.Count());
}

TEST(Map, ValuesWithDestructorsAndAbsentKeys) {
    CMap<unsigned short, OxObj::CUnicodeString> names;
    names.Add(1, OxObj::CUnicodeString(u"one"));
    names.Add(2, OxObj::CUnicodeString(u"two"));
    EXPECT_EQ(std::u16string(names.Get(2).View()), u"two");
    EXPECT_TRUE(names.Remove(1));
    EXPECT_TRUE(names.Has(2));
    EXPECT_FALSE(names.Has(1));
    // Get raises an internal error for an absent key, whereas Has just answers false.
    auto seen = StringsTest::ProbeInternalError([&] { names.Get(1); });
    EXPECT_TRUE(seen.raised);
    names.RemoveAll();
    EXPECT_TRUE(names.IsEmpty());
    names.Add(3, OxObj::CUnicodeString(u"three"));
    EXPECT_EQ(names.Count(), 1);
}

TEST(HashTable, InsertFindRemove) {
    CHashTable<unsigned> set(31);
    for (unsigned i = 0; i < 200; i++) {
        EXPECT_TRUE(set.Insert(i * 7));
    }
    EXPECT_FALSE(set.Insert(14));
    EXPECT_EQ(set.Count(), 200);
    EXPECT_GT(set.HashSize(), 31);
    for (unsigned i = 0; i < 200; i++) {
        EXPECT_TRUE(set.Has(i * 7));
        // i * 7 + 1 is never a multiple of 7, so it can't match an inserted key.
        EXPECT_FALSE(set.Has(i * 7 + 1));
    }
    // Even i covers the multiples of 14, so 0 goes and 7 stays.
    for (unsigned i = 0; i < 200; i += 2) {
        EXPECT_TRUE(set.Remove(i * 7));
    }
    EXPECT_EQ(set.Count(), 100);
    EXPECT_FALSE(set.Has(0));
    EXPECT_TRUE(set.Has(7));
}
