// Bit sets: searches forwards and backwards, set operations, pages.

#include <gtest/gtest.h>

#include <vector>

#include "OxObj/BitSet.h"

using OxObj::CDynamicBitSet;
using OxObj::CDynamicPagedBitSet;

namespace {

CDynamicBitSet BitsOf(std::initializer_list<int> bits) {
    CDynamicBitSet set;
    for (int bit : bits) {
        set.Set(bit);
    }
    return set;
}

// Walks the set in ascending order. FindNext looks strictly after the bit it is given, so passing
// the last result moves on, and -1 ends the loop.
std::vector<int> Members(const CDynamicPagedBitSet& set) {
    std::vector<int> members;
    for (int bit = set.FindFirst(); bit >= 0; bit = set.FindNext(bit)) {
        members.push_back(bit);
    }
    return members;
}

} // namespace

TEST(DynamicBitSet, SearchesForwardsAndBackwards) {
    CDynamicBitSet set = BitsOf({0, 5, 31, 32, 100});
    // The length counts 32-bit words, not bits: bit 100 lies in word 3, so there are 4.
    EXPECT_EQ(set.Length(), 4);
    struct Case {
        int from;
        int next;
        int previous;
    };
    // Both searches leave out the starting bit. Starting at -1 lets a forward search find bit 0,
    // and a start beyond the last word, such as 500, still finds 100 backwards.
    const Case cases[] = {
            {-1, 0, -1},   {0, 5, -1},    {4, 5, 0},     {5, 31, 0},     {31, 32, 5},
            {32, 100, 31}, {33, 100, 32}, {100, -1, 32}, {127, -1, 100}, {500, -1, 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(set.FindNextSet(c.from), c.next) << "after " << c.from;
        EXPECT_EQ(set.FindPreviousSet(c.from), c.previous) << "before " << c.from;
    }
    EXPECT_EQ(CDynamicBitSet().FindNextSet(-1), -1);
    EXPECT_EQ(set.Count(), 5);
}

TEST(DynamicBitSet, AssignmentUnionAndSubtraction) {
    CDynamicBitSet small = BitsOf({1, 2});
    CDynamicBitSet large = BitsOf({2, 70});
    CDynamicBitSet copy;
    copy = large;
    EXPECT_EQ(copy.Length(), 3);
    EXPECT_TRUE(copy.Has(70));
    copy = small;
    EXPECT_EQ(copy.Length(), 1); // the length becomes the source's
    EXPECT_FALSE(copy.Has(70));
    copy = copy;
    EXPECT_TRUE(copy.Has(1));

    // The shorter set grows to the longer one's 3 words. Bit 2 is in both, so the union has three
    // members.
    small |= large;
    EXPECT_EQ(small.Length(), 3);
    EXPECT_EQ(small.Count(), 3);

    CDynamicBitSet minus = BitsOf({1, 2, 3, 40});
    // The subtracted set has a single word. Words past its end stay untouched, so bit 40 in the
    // second word survives.
    minus.Subtract(BitsOf({2}));
    EXPECT_EQ(minus.Length(), 2);
    EXPECT_FALSE(minus.Has(2));
    EXPECT_TRUE(minus.Has(3));
    EXPECT_TRUE(minus.Has(40));

    // The source is read after the move on purpose: it must be left as an empty set of length 0.
    CDynamicBitSet moved(std::move(minus));
    EXPECT_TRUE(moved.Has(40));
    EXPECT_EQ(minus.Length(), 0);
}

TEST(DynamicPagedBitSet, FindNextAcrossPages) {
    CDynamicPagedBitSet set;
    EXPECT_EQ(set.FindFirst(), -1);
    // The higher bit goes in first, yet searches must run in bit order. With 128 bits to a page,
    // 130 lies in the second page and 5 in the first.
    set.Set(130);
    set.Set(5);
    EXPECT_EQ(set.PageCount(), 2);
    EXPECT_EQ(set.FindFirst(), 5);
    EXPECT_EQ(set.FindNext(5), 130);
    // 127 is the last bit of the first page and 128 the first of the second, so these two calls
    // start on either side of the boundary.
    EXPECT_EQ(set.FindNext(127), 130);
    EXPECT_EQ(set.FindNext(128), 130);
    EXPECT_EQ(set.FindNext(130), -1);
    EXPECT_EQ(set.FindNext(-1), 5);

    set.Set(127);
    set.Set(1000);
    EXPECT_EQ(Members(set), (std::vector<int>{5, 127, 130, 1000}));
    EXPECT_EQ(set.Count(), 4);
    EXPECT_TRUE(set.Has(127));
    EXPECT_FALSE(set.Has(126));
    set.Reset(127);
    EXPECT_EQ(Members(set), (std::vector<int>{5, 130, 1000}));
}

TEST(DynamicPagedBitSet, PagesComeFromTheGivenAllocator) {
    OxObj::CBlockManager pool(sizeof(CDynamicPagedBitSet::CPage), 4096);
    {
        // Both sets draw pages from the pool and must be destroyed before it; the scope also lets
        // the test see that each page was given back.
        CDynamicPagedBitSet set(&pool);
        for (int bit = 0; bit < 128 * 10; bit += 100) {
            set.Set(bit);
        }
        // Checked before the second set exists, since its pages come from the same pool.
        EXPECT_EQ(pool.BytesInUse(), set.PageCount() * static_cast<int>(sizeof(CDynamicPagedBitSet::CPage)));
        CDynamicPagedBitSet other(&pool);
        other.Set(3);
        other |= set;
        // Bit 3 is not a multiple of 100, so the union has exactly one member more.
        EXPECT_EQ(other.Count(), set.Count() + 1);
        // Only 0 and 100 fall into the first page.
        EXPECT_EQ(set.FirstPage()->GetCount(), 2);
    }
    EXPECT_EQ(pool.BytesInUse(), 0);
}

TEST(DynamicPagedBitSet, PageCountsUseTheByteTable) {
    EXPECT_EQ(OxObj::BitSetElementsTable[0], 0);
    EXPECT_EQ(OxObj::BitSetElementsTable[0xFF], 8);
    // 0xA5 is 10100101 in binary, which has four ones.
    EXPECT_EQ(OxObj::BitSetElementsTable[0xA5], 4);
    CDynamicPagedBitSet set;
    for (int bit = 0; bit < 128; bit += 3) {
        set.Set(bit);
    }
    // The multiples of 3 from 0 to 126 number 126 / 3 + 1 = 43, all within the first page.
    EXPECT_EQ(set.FirstPage()->GetCount(), 43);
}
