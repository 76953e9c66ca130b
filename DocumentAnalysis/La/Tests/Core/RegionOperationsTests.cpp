/*
 * Pins down the set operations, queries and stored form of a pixel region with small fixed cases.
 * Regions are built from half-open rectangles, combined by the helpers below or in place by
 * Combine with a run merger, and then compared as rectangles, raw runs or a row index. The row
 * index pairs the first row of a band with the position of its run list, opening at INT_MIN and
 * closing at INT_MAX with the total number of runs. Each test builds its own regions, so order
 * does not matter.
 */
#include <gtest/gtest.h>

#include "TestSupport/InternalErrorCatcher.h"
#include "Tests/RegionTestHelpers.h"

using Pairs = std::vector<std::pair<int, int>>;

namespace {

// The operation takes the region to fill as its first argument; a local result lets tests nest
// calls as expressions.
Rgn::CRegion United(const Rgn::CRegion& a, const Rgn::CRegion& b) {
    Rgn::CRegion result;
    return Rgn::Unite(result, a, b);
}

Rgn::CRegion Intersected(const Rgn::CRegion& a, const Rgn::CRegion& b) {
    Rgn::CRegion result;
    return Rgn::Intersect(result, a, b);
}

Rgn::CRegion Subtracted(const Rgn::CRegion& a, const Rgn::CRegion& b) {
    Rgn::CRegion result;
    return Rgn::Subtract(result, a, b);
}

} // namespace

// Column 10 belongs only to the right rectangle, so the two share an edge but no pixel. The runs
// {0, 10} and {10, 20} must still join into {0, 20}, or the union would not count as one
// rectangle.
TEST(RegionOperations, TouchingRectanglesUniteIntoOneAndDoNotIntersect) {
    const Rgn::CRegion left(OxObj::CRect(0, 0, 10, 10));
    const Rgn::CRegion right(OxObj::CRect(10, 0, 20, 10));
    const Rgn::CRegion both = United(left, right);
    EXPECT_TRUE(both.IsRectangle());
    EXPECT_EQ(RectsOf(both), Rects({{0, 0, 20, 10}}));
    EXPECT_TRUE(Intersected(left, right).IsEmpty());
    EXPECT_FALSE(left.Intersects(right));
    EXPECT_EQ(left.IntersectionArea(right), 0);
}

TEST(RegionOperations, StackedRectanglesUniteIntoOneBand) {
    const Rgn::CRegion stacked =
            United(Rgn::CRegion(OxObj::CRect(0, 0, 10, 10)), Rgn::CRegion(OxObj::CRect(0, 10, 10, 20)));
    // Rows 0 to 19 have equal runs and form one band, so row 10 gets no entry. The runs are a
    // terminator, {0, 10}, its terminator and a last terminator: row 0 starts at 1, row 20 at 3,
    // and 4 is the total.
    EXPECT_EQ(RowIndexOf(stacked), Pairs({{INT_MIN, 0}, {0, 1}, {20, 3}, {INT_MAX, 4}}));
}

TEST(RegionOperations, SubtractingAHoleKeepsTheBorder) {
    const Rgn::CRegion ring =
            Subtracted(Rgn::CRegion(OxObj::CRect(0, 0, 10, 10)), Rgn::CRegion(OxObj::CRect(3, 3, 6, 6)));
    EXPECT_EQ(ring.Area(), 91);
    EXPECT_EQ(RowIndexOf(ring), Pairs({{INT_MIN, 0}, {0, 1}, {3, 3}, {6, 6}, {10, 8}, {INT_MAX, 9}}));
    // In order: an empty list above row 0, full rows 0 to 2, rows 3 to 5 split by the hole, full
    // rows 6 to 9, and an empty list from row 10. They start at 0, 1, 3, 6 and 8, as the index
    // says. The equal bands above and below the hole are not adjacent, so each keeps its own list.
    EXPECT_EQ(RunsOf(ring),
              Pairs({Terminator, {0, 10}, Terminator, {0, 3}, {6, 10}, Terminator, {0, 10}, Terminator, Terminator}));
    EXPECT_FALSE(ring.IsRectangle());
    EXPECT_EQ(CanonicalFormProblem(ring), "");
}

TEST(RegionOperations, SubtractingItselfOrNothing) {
    const Rgn::CRegion shape = RegionOf({{0, 0, 10, 4}, {3, 4, 8, 9}});
    EXPECT_TRUE(Subtracted(shape, shape).IsEmpty());
    EXPECT_TRUE(Subtracted(shape, Rgn::CRegion()).IsEqual(shape));
    EXPECT_TRUE(Subtracted(Rgn::CRegion(), shape).IsEmpty());
    Rgn::CRegion inPlace = shape;
    // The operand is the region being replaced, so its runs must still be readable while the
    // result is made.
    inPlace.Combine(inPlace, Rgn::SubtractRuns);
    EXPECT_TRUE(inPlace.IsEmpty());
}

TEST(RegionOperations, CombineReplacesTheRegionInPlace) {
    Rgn::CRegion region(OxObj::CRect(0, 0, 10, 10));
    region.Combine(Rgn::CRegion(OxObj::CRect(5, 5, 15, 15)), Rgn::IntersectRuns);
    EXPECT_EQ(RectsOf(region), Rects({{5, 5, 10, 10}}));
    region.Combine(Rgn::CRegion(OxObj::CRect(0, 0, 6, 6)), Rgn::UniteRuns);
    // The squares of 36 and 25 pixels share only pixel (5, 5), which must count once.
    EXPECT_EQ(region.Area(), 36 + 25 - 1);
}

TEST(RegionOperations, RunMergersOnRunLists) {
    const Rgn::CRun a[] = {{0, 5}, {8, 12}, Rgn::RunTerminator};
    const Rgn::CRun b[] = {{5, 9}, {11, 20}, Rgn::RunTerminator};
    Rgn::CRun out[8];
    // A merger returns the number of runs written with the terminator included, so the expected
    // lists end with it.
    auto written = [&out](int count) {
        Pairs runs;
        for (int i = 0; i < count; i++) {
            runs.emplace_back(out[i].x0, out[i].x1);
        }
        return runs;
    };
    EXPECT_EQ(written(Rgn::IntersectRuns(a, b, out)), Pairs({{8, 9}, {11, 12}, Terminator}));
    // {0, 5} touches {5, 9}, which overlaps {8, 12}, which overlaps {11, 20}, so a single run is
    // left.
    EXPECT_EQ(written(Rgn::UniteRuns(a, b, out)), Pairs({{0, 20}, Terminator}));
    // Of {8, 12}, the first run of b takes column 8 and the second takes column 11, leaving {9,
    // 11}.
    EXPECT_EQ(written(Rgn::SubtractRuns(a, b, out)), Pairs({{0, 5}, {9, 11}, Terminator}));
    EXPECT_EQ(written(Rgn::SubtractRuns(b, a, out)), Pairs({{5, 8}, {12, 20}, Terminator}));
    const Rgn::CRun none[] = {Rgn::RunTerminator};
    EXPECT_EQ(written(Rgn::SubtractRuns(a, none, out)), Pairs({{0, 5}, {8, 12}, Terminator}));
    const Rgn::CRun unbounded[] = {{INT_MIN, 3}, {7, INT_MAX}, Rgn::RunTerminator};
    EXPECT_EQ(written(Rgn::SubtractRuns(a, unbounded, out)), Pairs({{3, 5}, Terminator}));
}

TEST(RegionOperations, BoundingRectTopAndBottom) {
    EXPECT_EQ(Rgn::CRegion().GetBoundingRect(), OxObj::CRect(0, 0, 0, 0));
    EXPECT_EQ(Rgn::CRegion(OxObj::CRect(5, 6, 7, 8)).GetBoundingRect(), OxObj::CRect(5, 6, 7, 8));
    EXPECT_EQ(RegionOf({{5, 6, 7, 8}, {1, 10, 3, 12}}).GetBoundingRect(), OxObj::CRect(1, 6, 7, 12));
    const Rgn::CRegion unbounded(OxObj::CRect(0, INT_MIN, 10, 5));
    EXPECT_EQ(unbounded.GetTop(), INT_MIN);
    EXPECT_EQ(unbounded.GetBottom(), 5);
    EXPECT_EQ(RegionOf({{0, 5, 10, INT_MAX}}).GetBottom(), INT_MAX);
}

TEST(RegionOperations, AreaOfUnboundedPixelsIsAnInternalError) {
    EXPECT_EQ(Rgn::CRegion().Area(), 0);
    // A region without a top has no finite pixel count, so Area raises an internal error instead
    // of returning a number.
    EXPECT_EQ(InternalErrorSourceOf([] { Rgn::CRegion(OxObj::CRect(0, INT_MIN, 10, 5)).Area(); }), "RegionN");
}

TEST(RegionOperations, IsRectangleCases) {
    EXPECT_TRUE(Rgn::CRegion().IsRectangle());
    EXPECT_TRUE(Rgn::CRegion(OxObj::CRect(1, 1, 4, 4)).IsRectangle());
    EXPECT_TRUE(Rgn::CRegion(OxObj::CRect(0, INT_MIN, 10, 5)).IsRectangle());
    EXPECT_TRUE(RegionOf({{0, 5, 10, INT_MAX}}).IsRectangle());
    EXPECT_TRUE(RegionOf({{INT_MIN, INT_MIN, INT_MAX, INT_MAX}}).IsRectangle());
    // Two ways to fail: two runs in one band, then two bands with different runs.
    EXPECT_FALSE(RegionOf({{0, 0, 4, 4}, {5, 0, 9, 4}}).IsRectangle());
    EXPECT_FALSE(RegionOf({{0, 0, 4, 4}, {0, 4, 9, 8}}).IsRectangle());
}

TEST(RegionOperations, RegionContainment) {
    const Rgn::CRegion big(OxObj::CRect(0, 0, 10, 10));
    const Rgn::CRegion ring = Subtracted(big, Rgn::CRegion(OxObj::CRect(3, 3, 6, 6)));
    EXPECT_TRUE(big.Contains(ring));
    EXPECT_FALSE(ring.Contains(big));
    EXPECT_TRUE(ring.Contains(Rgn::CRegion(OxObj::CRect(0, 0, 3, 10))));
    EXPECT_FALSE(ring.Contains(Rgn::CRegion(OxObj::CRect(2, 2, 4, 4))));
    EXPECT_TRUE(ring.Contains(Rgn::CRegion()));
    EXPECT_TRUE(ring.Intersects(Rgn::CRegion(OxObj::CRect(2, 2, 4, 4))));
    EXPECT_FALSE(ring.Intersects(Rgn::CRegion(OxObj::CRect(3, 3, 6, 6))));
    // Pixel (3, 3) of the square lies in the hole, so three of its four pixels are shared; hence
    // it intersects the ring but is not contained.
    EXPECT_EQ(ring.IntersectionArea(Rgn::CRegion(OxObj::CRect(2, 2, 4, 4))), 3);
}

TEST(RegionOperations, RectangleQueries) {
    const Rgn::CRegion touching = RegionOf({{0, 0, 5, 10}, {5, 0, 10, 10}});
    EXPECT_TRUE(touching.ContainsRect(OxObj::CRect(2, 2, 8, 8)));
    const Rgn::CRegion split = RegionOf({{0, 0, 5, 10}, {6, 0, 10, 10}});
    EXPECT_FALSE(split.ContainsRect(OxObj::CRect(2, 2, 8, 8)));
    EXPECT_TRUE(split.ContainsRect(OxObj::CRect(6, 0, 10, 10)));
    EXPECT_FALSE(split.ContainsRect(OxObj::CRect(6, 0, 10, 11)));
    // A rectangle without pixels is not contained here, whereas Contains accepts an empty region.
    EXPECT_FALSE(split.ContainsRect(OxObj::CRect(0, INT_MAX, 1, INT_MAX)));
    EXPECT_TRUE(split.IntersectsRect(OxObj::CRect(4, 4, 6, 6)));
    EXPECT_FALSE(split.IntersectsRect(OxObj::CRect(5, 0, 6, 10)));
    EXPECT_FALSE(split.IntersectsRect(OxObj::CRect(2, 2, 2, 8)));
    // Column 4 lies in the first run, columns 6 and 7 in the second, over two rows each.
    EXPECT_EQ(split.IntersectionAreaWithRect(OxObj::CRect(4, 4, 8, 6)), 2 * 1 + 2 * 2);
    EXPECT_EQ(split.IntersectionAreaWithRect(OxObj::CRect(-5, -5, 20, 20)), 90);
    EXPECT_EQ(split.IntersectionAreaWithRect(OxObj::CRect(4, 4, 4, 6)), 0);
}

TEST(RegionOperations, PointQuery) {
    const Rgn::CRegion square(OxObj::CRect(0, 0, 10, 10));
    EXPECT_FALSE(square.ContainsPoint(10, 5));
    EXPECT_TRUE(square.ContainsPoint(9, 9));
    EXPECT_TRUE(square.ContainsPoint(0, 0));
    EXPECT_FALSE(square.ContainsPoint(-1, 0));
    EXPECT_FALSE(square.ContainsPoint(5, 10));
    EXPECT_FALSE(Rgn::CRegion().ContainsPoint(0, 0));
}

TEST(RegionOperations, RectangleListsAndBandSpans) {
    const Rgn::CRegion shape = RegionOf({{0, 0, 2, 2}, {4, 0, 6, 2}, {1, 2, 5, 3}});
    EXPECT_EQ(RectsOf(shape), Rects({{0, 0, 2, 2}, {4, 0, 6, 2}, {1, 2, 5, 3}}));
    OxObj::CArray<OxObj::CRect> spans;
    // The leftover entry shows that GetBandSpans replaces the contents of the array instead of
    // adding to them.
    spans.Add(OxObj::CRect(9, 9, 9, 9));
    shape.GetBandSpans(spans);
    EXPECT_EQ(std::vector<OxObj::CRect>(spans.begin(), spans.end()), Rects({{0, 0, 6, 2}, {1, 2, 5, 3}}));
}

TEST(RegionOperations, ConnectedBandHullBridgesGapsAndSides) {
    const Rgn::CRegion apart = RegionOf({{0, 0, 4, 4}, {10, 6, 14, 9}});
    OxObj::CArray<OxObj::CRect> hull;
    apart.GetConnectedBandHull(hull);
    // Row 3, the last of the upper rectangle, is stretched to x = 10, where the lower one starts.
    // The empty rows 4 and 5 are filled from x = 4, row 5 as far as 14, so each piece starts at
    // the row where the previous one ends and shares columns with it.
    EXPECT_EQ(std::vector<OxObj::CRect>(hull.begin(), hull.end()),
              Rects({{0, 0, 4, 3}, {0, 3, 10, 4}, {4, 4, 10, 5}, {4, 5, 14, 6}, {10, 6, 14, 9}}));
    EXPECT_TRUE(IsStackedChain(hull));

    // Overlapping columns bridge through their overlap; a one-row band extends sideways.
    const Rgn::CRegion overlapping = RegionOf({{0, 0, 6, 1}, {8, 1, 12, 3}, {2, 5, 10, 7}});
    overlapping.GetConnectedBandHull(hull);
    EXPECT_TRUE(IsStackedChain(hull));
    // With only one row, the whole top band is stretched and no narrow part stays above it. The
    // gap at rows 3 and 4 is bridged over columns 8 and 9, which both neighbours have.
    EXPECT_EQ(hull[0], OxObj::CRect(0, 0, 12, 1));
    EXPECT_EQ(hull[2], OxObj::CRect(8, 3, 10, 5));
}

TEST(RegionOperations, StackedChainTest) {
    EXPECT_TRUE(IsStackedChain(RectList({})));
    EXPECT_TRUE(IsStackedChain(RectList({{0, 0, 1, 1}})));
    EXPECT_TRUE(IsStackedChain(RectList({{0, 0, 4, 2}, {3, 2, 8, 4}})));
    // Row 2 is missing between these two; in the next pair the columns only touch at x = 5, which
    // is not enough.
    EXPECT_FALSE(IsStackedChain(RectList({{0, 0, 4, 2}, {3, 3, 8, 4}})));
    EXPECT_FALSE(IsStackedChain(RectList({{5, 0, 9, 2}, {0, 2, 5, 4}})));
}
