/*
 * Checks a region kept as a list of rectangles ordered from top to bottom, one column span per
 * row. Adding and uniting therefore fill the columns between two parts that share rows, while
 * empty rows between parts stay empty. The tests build regions from literal rectangles, run one
 * operation and compare the resulting list, then cover validity, copying, splitting into chains
 * and conversion to a banded region.
 */
#include <gtest/gtest.h>

#include "TestSupport/InternalErrorCatcher.h"
#include "Tests/RegionTestHelpers.h"
#include "UnSup/ShortRegion.h"

namespace {

// Rectangles are appended as given, without merging or checking, so a test can also build an
// invalid region.
CShortRegion ShortRegionOf(std::initializer_list<CRectangularArea> rects) {
    CShortRegion region;
    for (const CRectangularArea& rect : rects) {
        region.AppendRect(rect);
    }
    return region;
}

std::vector<CRectangularArea> RectsOf(const CShortRegion& region) {
    return std::vector<CRectangularArea>(region.Rects().begin(), region.Rects().end());
}

using Areas = std::vector<CRectangularArea>;

} // namespace

TEST(ShortRegion, AddRectExtendsTheLastRectangleOnlyWithTheSameColumns) {
    CShortRegion region;
    region.AddRect(CRectangularArea(0, 0, 10, 5));
    region.AddRect(CRectangularArea(0, 5, 10, 8));
    EXPECT_EQ(RectsOf(region), Areas({{0, 0, 10, 8}}));
    CShortRegion wider;
    wider.AddRect(CRectangularArea(0, 0, 10, 5));
    wider.AddRect(CRectangularArea(0, 5, 12, 8));
    EXPECT_EQ(RectsOf(wider), Areas({{0, 0, 10, 5}, {0, 5, 12, 8}}));
    // A rectangle of zero width is ignored, even though its rows 3..20 overlap those already
    // there.
    wider.AddRect(CRectangularArea(3, 3, 3, 20));
    EXPECT_EQ(wider.Size(), 2);
    // A rectangle from the last one's top that covers it replaces it.
    wider.AddRect(CRectangularArea(-1, 5, 13, 9));
    EXPECT_EQ(RectsOf(wider), Areas({{0, 0, 10, 5}, {-1, 5, 13, 9}}));
    // One that starts above the last bottom is united.
    wider.AddRect(CRectangularArea(20, 4, 22, 6));
    // The added rows 4 and 5 take the hull with what was there: 0..10 with 20..22 gives 0..22, and
    // -1..13 gives -1..22. Both old rectangles are split at the borders of the new one.
    EXPECT_EQ(RectsOf(wider), Areas({{0, 0, 10, 4}, {0, 4, 22, 5}, {-1, 5, 22, 6}, {-1, 6, 13, 9}}));
    EXPECT_TRUE(wider.IsValid());
}

TEST(ShortRegion, UnionTakesTheHullOnSharedRowsAndKeepsGaps) {
    CShortRegion united;
    CShortRegion::Unite(ShortRegionOf({{0, 0, 4, 10}}), ShortRegionOf({{6, 5, 9, 15}}), united);
    // Rows 5..10 are shared, so they span 0..9, including columns 4 and 5, which neither input
    // covers.
    EXPECT_EQ(RectsOf(united), Areas({{0, 0, 4, 5}, {0, 5, 9, 10}, {6, 10, 9, 15}}));
    CShortRegion apart;
    CShortRegion::Unite(ShortRegionOf({{0, 0, 4, 2}}), ShortRegionOf({{0, 6, 4, 8}}), apart);
    EXPECT_EQ(RectsOf(apart), Areas({{0, 0, 4, 2}, {0, 6, 4, 8}}));
    CShortRegion withEmpty;
    CShortRegion::Unite(ShortRegionOf({{1, 1, 2, 2}}), CShortRegion(), withEmpty);
    EXPECT_EQ(RectsOf(withEmpty), Areas({{1, 1, 2, 2}}));
    CShortRegion reversed;
    CShortRegion::Unite(ShortRegionOf({{6, 5, 9, 15}}), ShortRegionOf({{0, 0, 4, 10}}), reversed);
    EXPECT_EQ(RectsOf(reversed), RectsOf(united));
}

TEST(ShortRegion, AddRegionMergesOrAppends) {
    CShortRegion region = ShortRegionOf({{0, 0, 4, 2}, {0, 2, 6, 4}});
    // The first added rectangle starts at the last bottom, row 4, with the same columns 0..6, so
    // it extends that rectangle; the second lies past a gap and is appended.
    region.AddRegion(ShortRegionOf({{0, 4, 6, 6}, {2, 8, 3, 9}}));
    EXPECT_EQ(RectsOf(region), Areas({{0, 0, 4, 2}, {0, 2, 6, 6}, {2, 8, 3, 9}}));
    CShortRegion single = ShortRegionOf({{0, 3, 2, 5}});
    // The added rectangles lie on both sides of the existing one, so they must be sorted in by row
    // and not just appended.
    single.AddRegion(ShortRegionOf({{0, 0, 2, 1}, {0, 6, 2, 7}}));
    EXPECT_EQ(RectsOf(single), Areas({{0, 0, 2, 1}, {0, 3, 2, 5}, {0, 6, 2, 7}}));
    CShortRegion empty;
    empty.AddRegion(single);
    EXPECT_EQ(RectsOf(empty), RectsOf(single));
    CShortRegion overlapping = ShortRegionOf({{0, 0, 2, 4}, {0, 4, 3, 8}});
    overlapping.AddRegion(ShortRegionOf({{5, 2, 6, 3}, {5, 3, 7, 6}}));
    EXPECT_TRUE(overlapping.IsValid());
    // Rows 3..4 and 4..6 both have the hull 0..7, though from different rectangles, and so come
    // out as one.
    EXPECT_EQ(RectsOf(overlapping), Areas({{0, 0, 2, 2}, {0, 2, 6, 3}, {0, 3, 7, 6}, {0, 6, 3, 8}}));
}

TEST(ShortRegion, ValidityChainsAndCopies) {
    EXPECT_TRUE(CShortRegion().IsValid());
    EXPECT_TRUE(ShortRegionOf({{0, 0, 4, 2}, {2, 2, 6, 4}}).IsConnectedChain());
    // Columns 2..4 and 4..6 style contact is not enough: 0..4 ends where 4..6 begins, so no column
    // is shared. The next case fails on the empty row 2.
    EXPECT_FALSE(ShortRegionOf({{0, 0, 4, 2}, {4, 2, 6, 4}}).IsConnectedChain());
    EXPECT_FALSE(ShortRegionOf({{0, 0, 4, 2}, {0, 3, 4, 4}}).IsConnectedChain());
    // Rows 3 and 4 belong to both rectangles, which breaks the one-span-per-row rule; copying such
    // a region raises an internal error.
    const CShortRegion invalid = ShortRegionOf({{0, 0, 4, 5}, {0, 3, 5, 6}});
    EXPECT_FALSE(invalid.IsValid());
    EXPECT_EQ(InternalErrorSourceOf([&] { CShortRegion copy(invalid); }), "ShortRegion");
    const CShortRegion valid = ShortRegionOf({{0, 0, 4, 5}});
    CShortRegion target = ShortRegionOf({{9, 9, 10, 10}, {9, 11, 10, 12}});
    // CopyTo replaces both rectangles the target held before.
    valid.CopyTo(target);
    EXPECT_EQ(RectsOf(target), RectsOf(valid));
    OxObj::CArray<CShortRegion> array;
    AddShortRegion(array, valid);
    ASSERT_EQ(array.Size(), 1);
    EXPECT_EQ(RectsOf(array[0]), RectsOf(valid));
}

TEST(ShortRegion, SplitIntoMaximalChains) {
    OxObj::CArray<CShortRegion> chains;
    // The second and third rectangles meet at row 4 but share no column, so a new chain starts
    // there.
    ShortRegionOf({{0, 0, 4, 2}, {2, 2, 6, 4}, {8, 4, 9, 6}}).SplitIntoChains(chains);
    ASSERT_EQ(chains.Size(), 2);
    EXPECT_EQ(RectsOf(chains[0]), Areas({{0, 0, 4, 2}, {2, 2, 6, 4}}));
    EXPECT_EQ(RectsOf(chains[1]), Areas({{8, 4, 9, 6}}));
}

TEST(ShortRegion, ToRegionBuildsTheBandedRegion) {
    Rgn::CRegion region;
    ShortRegionOf({{0, 0, 4, 2}, {0, 2, 4, 4}}).ToRegion(region);
    EXPECT_TRUE(region.IsEqual(Rgn::CRegion(OxObj::CRect(0, 0, 4, 4))));
    // The same target is used again and must be overwritten: 8 + 8 = 16, whereas adding to the old
    // 4 x 4 square would give 18.
    ShortRegionOf({{0, 0, 4, 2}, {1, 2, 5, 4}}).ToRegion(region);
    EXPECT_EQ(region.Area(), 16);
}
