/*
 * Checks how a region is built and stored. A region has a row index, whose entries pair the first
 * row of a band with the position of its runs, and one list of runs in which a terminator closes
 * each band. The tests look at this layout directly and compare regions built by constructor, by
 * AddRect and by Combine, which must agree whatever the route. The later tests cover the cached
 * row, copying, and a failed allocation.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "OxObj/Exception.h"
#include "OxObj/Memory.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "Tests/RegionTestHelpers.h"

using Pairs = std::vector<std::pair<int, int>>;

TEST(RegionConstruction, EmptyRegionHasOneBandAndTheSentinel) {
    // The plane starts at INT_MIN with one band that has no runs. The closing entry at INT_MAX is
    // no band; its second number is the length of the run list.
    const Pairs emptyRows = {{INT_MIN, 0}, {INT_MAX, 1}};
    const Pairs emptyRuns = {Terminator};
    const Rgn::CRegion empties[] = {
            Rgn::CRegion(),
            Rgn::CRegion(OxObj::CRect(5, 5, 5, 9)),
            Rgn::CRegion(OxObj::CRect(5, 9, 8, 9)),
            Rgn::CRegion(OxObj::CArray<OxObj::CRect>()),
            RegionOf({{0, 3, 10, 3}, {4, 7, 9, 7}}),
    };
    for (const Rgn::CRegion& region : empties) {
        EXPECT_EQ(RowIndexOf(region), emptyRows);
        EXPECT_EQ(RunsOf(region), emptyRuns);
        EXPECT_TRUE(region.IsEmpty());
        EXPECT_TRUE(region.IsEqual(Rgn::CRegion()));
    }
}

TEST(RegionConstruction, RectangleRegionHasItsBandBetweenTwoEmptyBands) {
    const Rgn::CRegion region(OxObj::CRect(10, 20, 30, 40));
    // Band 1 starts at row 20 and owns words 1 and 2, its run and terminator. The empty bands
    // above and below own one terminator each, which makes 4 words in all.
    EXPECT_EQ(RowIndexOf(region), Pairs({{INT_MIN, 0}, {20, 1}, {40, 3}, {INT_MAX, 4}}));
    EXPECT_EQ(RunsOf(region), Pairs({Terminator, {10, 30}, Terminator, Terminator}));
    EXPECT_FALSE(region.IsEmpty());
    EXPECT_TRUE(region.IsEqual(RegionOf({{10, 20, 30, 40}})));
}

TEST(RegionConstruction, EqualConsecutiveBandsMergeWhateverTheWayOfBuilding) {
    // Unmerged, the two rectangles would leave an additional entry for row 5 with the same run {0,
    // 10}.
    const Pairs rows = {{INT_MIN, 0}, {0, 1}, {9, 3}, {INT_MAX, 4}};
    const Pairs runs = {Terminator, {0, 10}, Terminator, Terminator};
    const Rgn::CRegion swept = RegionOf({{0, 0, 10, 5}, {0, 5, 10, 9}});
    Rgn::CRegion appended(OxObj::CRect(0, 0, 10, 5));
    appended.AddRect(OxObj::CRect(0, 5, 10, 9));
    // One pointer is const and the other is not; the cast gives the list a single element type,
    // without which the loop would not compile.
    for (const Rgn::CRegion* region : {&swept, static_cast<const Rgn::CRegion*>(&appended)}) {
        EXPECT_EQ(RowIndexOf(*region), rows);
        EXPECT_EQ(RunsOf(*region), runs);
    }
}

TEST(RegionConstruction, TouchingRectanglesJoinAndSeparatedOnesStayApart) {
    // Sharing the edge at 5 is enough to join, while one free column between 5 and 6 keeps the
    // rectangles apart.
    EXPECT_EQ(RectsOf(RegionOf({{0, 0, 5, 5}, {5, 0, 10, 5}})), Rects({{0, 0, 10, 5}}));
    EXPECT_EQ(RectsOf(RegionOf({{0, 0, 5, 5}, {6, 0, 10, 5}})), Rects({{0, 0, 5, 5}, {6, 0, 10, 5}}));
    EXPECT_EQ(RectsOf(RegionOf({{0, 0, 10, 10}, {2, 2, 4, 4}})), Rects({{0, 0, 10, 10}}));
    EXPECT_EQ(RectsOf(RegionOf({{0, 0, 4, 4}, {0, 0, 4, 4}})), Rects({{0, 0, 4, 4}}));
}

TEST(RegionConstruction, AddRectAgreesWithSetRects) {
    struct Case {
        OxObj::CRect first;
        OxObj::CRect second;
    };
    const Case cases[] = {
            {{0, 0, 10, 10}, {2, 20, 5, 30}},   // below the last band
            {{0, 0, 10, 10}, {12, 10, 15, 30}}, // level with the bottom
            {{0, 10, 10, 20}, {2, 0, 5, 30}},   // above the last band: a full merge
            {{0, 0, 10, 10}, {5, 5, 15, 15}},   // overlapping
            {{0, 0, 10, 10}, {0, 10, 10, 20}},  // extends the band downwards
    };
    for (const Case& c : cases) {
        Rgn::CRegion added(c.first);
        added.AddRect(c.second);
        // The constructor from a whole list serves as the reference for the region grown by
        // AddRect.
        const Rgn::CRegion swept = RegionOf({c.first, c.second});
        EXPECT_TRUE(added.IsEqual(swept)) << c.second.left << "," << c.second.top;
        EXPECT_EQ(CanonicalFormProblem(added), "");
    }
    Rgn::CRegion region(OxObj::CRect(0, 0, 4, 4));
    // A rectangle of zero width adds nothing, though it lies below the last band and has a height.
    region.AddRect(OxObj::CRect(9, 9, 9, 12));
    EXPECT_TRUE(region.IsEqual(Rgn::CRegion(OxObj::CRect(0, 0, 4, 4))));
}

TEST(RegionConstruction, UnsortedRectanglesGiveTheSameRegion) {
    const Rgn::CRegion sorted = RegionOf({{0, 0, 4, 2}, {6, 0, 9, 3}, {1, 5, 8, 7}});
    const Rgn::CRegion unsorted = RegionOf({{1, 5, 8, 7}, {6, 0, 9, 3}, {0, 0, 4, 2}});
    EXPECT_TRUE(sorted.IsEqual(unsorted));
    EXPECT_EQ(CanonicalFormProblem(sorted), "");
}

TEST(RegionConstruction, UnboundedRectanglesReachTheEndsOfThePlane) {
    const Rgn::CRegion region(OxObj::CRect(0, INT_MIN, 10, 5));
    // The band already begins at INT_MIN, so there is no empty band above it. In the second region
    // the band runs to INT_MAX, so none follows below.
    EXPECT_EQ(RowIndexOf(region), Pairs({{INT_MIN, 0}, {5, 2}, {INT_MAX, 3}}));
    EXPECT_EQ(CanonicalFormProblem(region), "");
    const Rgn::CRegion below = RegionOf({{0, 5, 10, INT_MAX}});
    EXPECT_EQ(RowIndexOf(below), Pairs({{INT_MIN, 0}, {5, 1}, {INT_MAX, 3}}));
}

TEST(RegionConstruction, SelectRowFillsTheRowCacheUntilTheNextChange) {
    Rgn::CRegion region(OxObj::CRect(10, 20, 30, 40));
    region.SelectRow(25);
    // The size counts the terminator: one run gives 2, and the row above the rectangle gives 1. A
    // size of 0 thus means that no row is selected.
    ASSERT_EQ(region.SelectedRowSize(), 2);
    EXPECT_EQ(region.SelectedRow()[0].start, 10);
    EXPECT_EQ(region.SelectedRow()[0].end, 30);
    EXPECT_TRUE(region.SelectedRow()[1].IsTerminator());
    EXPECT_EQ(region.CurrentBand(), 1);
    region.SelectRow(5);
    EXPECT_EQ(region.SelectedRowSize(), 1);
    region.SelectRow(25);
    region.AddRect(OxObj::CRect(0, 50, 5, 60));
    EXPECT_EQ(region.SelectedRowSize(), 0);
    // The row is selected again so that Combine has a filled cache to drop.
    region.SelectRow(25);
    region.Combine(Rgn::CRegion(OxObj::CRect(0, 0, 1, 1)), Rgn::UniteRuns);
    EXPECT_EQ(region.SelectedRowSize(), 0);
}

TEST(RegionConstruction, CopiesAndSelfAssignmentKeepTheShape) {
    Rgn::CRegion region = RegionOf({{0, 0, 4, 4}, {6, 2, 9, 8}});
    const Rgn::CRegion copy(region);
    Rgn::CRegion& alias = region;
    // Source and target are the same object here, so releasing the old contents before copying
    // would destroy the shape.
    region = alias;
    EXPECT_TRUE(region.IsEqual(copy));
    Rgn::CRegion moved(std::move(region));
    EXPECT_TRUE(moved.IsEqual(copy));
    Rgn::CRegion assigned;
    assigned = copy;
    EXPECT_TRUE(assigned.IsEqual(copy));
}

namespace {

// A memory manager that has no memory to give.
class CExhaustedMemory : public OxObj::IMemoryManager {
public:
    // It throws on the first request, whichever buffer asks for room, and never returns a block.
    void* Alloc(size_t) override { OxObj::ThrowMemoryException(); }
    void Free(void* block) override { std::free(block); }
};

} // namespace

// A union that needs room the memory cannot give leaves the region as it was,
// also when the result has fewer bands than the region (its row index would
// shrink) and more runs (its runs would grow).
TEST(RegionConstruction, ExhaustedMemoryLeavesACombinedRegionAsItWas) {
    // A staircase of thirty bands, one run each.
    OxObj::CArray<OxObj::CRect> stairs;
    for (int y = 0; y < 30; y++) {
        // The width 1 + y % 10 differs between neighbouring rows, also from row 9 (10) to row 10
        // (1), so no two bands merge.
        stairs.Add(OxObj::CRect(0, y, 1 + y % 10, y + 1));
    }
    Rgn::CRegion region(stairs);
    const Rgn::CRegion before(region);
    // The staircase's block and sixty teeth beside it over the same rows: one
    // band of 61 runs, more runs than the staircase has.
    OxObj::CArray<OxObj::CRect> comb;
    comb.Add(OxObj::CRect(0, 0, 10, 30));
    for (int i = 0; i < 60; i++) {
        // The teeth are one column wide with one free column between them, and the first starts at
        // 12, clear of the block that ends at 10. None of them join.
        comb.Add(OxObj::CRect(12 + 2 * i, 0, 13 + 2 * i, 30));
    }
    const Rgn::CRegion teeth(comb);
    // These two conditions make the case worth running: the staircase has 62 run words and 33
    // index entries, the comb 64 and 4. The union therefore needs more room for runs and less for
    // the index.
    ASSERT_LT(region.RunsSize(), teeth.RunsSize());
    ASSERT_LT(teeth.RowIndexSize(), region.RowIndexSize());
    CExhaustedMemory exhausted;
    bool thrown = false;
    try {
        // The switcher lives only inside the try block, so unwinding restores the former memory
        // manager before the checks and the second Combine need memory.
        OxObj::CMemoryManagerSwitcher switcher(&exhausted);
        region.Combine(teeth, Rgn::UniteRuns);
    } catch (OxObj::CMemoryException* exception) {
        // The exception is thrown as a pointer, so the handler has to release it.
        exception->Delete();
        thrown = true;
    }
    EXPECT_TRUE(thrown);
    EXPECT_TRUE(region.IsEqual(before));
    EXPECT_EQ(CanonicalFormProblem(region), "");
    region.Combine(teeth, Rgn::UniteRuns);
    // The staircase is at most 10 wide and lies wholly inside the comb's block, so the union is
    // the comb itself.
    EXPECT_TRUE(region.IsEqual(teeth));
}
