/*
 * Checks cuts made of several intervals, and the projection of objects onto one axis. The boolean
 * argument picks the direction: true for a horizontal cut, or lengths measured along x; false for
 * a vertical cut, or lengths along y. A cut derives its position, corridor, bounds and flags from
 * its intervals, and shifting or merging must keep these in step. Projections gather rectangles
 * with class bits, and queries then count just the entries whose class matches.
 */
#include <gtest/gtest.h>

#include "TestSupport/InternalErrorCatcher.h"
#include "Core/Objects/ObjectProjection.h"
#include "Core/Types/SplitPoint.h"

namespace {

// Keeps the listed order, so a test can pass intervals unsorted.
OxObj::CArray<CSplitInterval> IntervalsOf(std::initializer_list<CSplitInterval> list) {
    OxObj::CArray<CSplitInterval> intervals;
    for (const CSplitInterval& interval : list) {
        intervals.Add(interval);
    }
    return intervals;
}

} // namespace

TEST(SplitPoint, PositionIsTheWeightedMeanOfFlaggedMiddles) {
    const OxObj::CPtr<CSplitPoint> cut(
            new CSplitPoint(false, IntervalsOf({{{12, 100, 16, 150}, 1}, {{10, 0, 14, 100}, 1}})));
    // The middles 14 and 12 are weighted by the lengths 50 and 100: 1900 / 150 = 12.67, cut to 12.
    // An unweighted mean would give 13.
    EXPECT_EQ(cut->Position, 12);
    // The corridor is the columns common to both intervals, 12..14, over the full height 0..150.
    EXPECT_EQ(cut->Corridor, CRectangularArea(12, 0, 14, 150));
    EXPECT_EQ(cut->BoundingRect, CRectangularArea(10, 0, 16, 150));
    // The intervals were passed lower one first; the cut stores them from the top down.
    EXPECT_EQ(cut->Intervals[0].rect, CRectangularArea(10, 0, 14, 100));
    EXPECT_EQ(cut->Quality, CQuality::Maximum);
    EXPECT_EQ(cut->Flags, 1u);
}

TEST(SplitPoint, UnflaggedIntervalsTakeTheMiddleOfTheBounds) {
    const CSplitPoint cut(true, IntervalsOf({{{0, 10, 50, 20}, 0x10}, {{50, 14, 80, 30}, 0x20}}));
    // Neither interval has flag 1, so the position is the middle of the bounds 10..30. The
    // weighted mean would be 17.
    EXPECT_EQ(cut.Position, 20);
    EXPECT_EQ(cut.Flags, 0x30u);
    EXPECT_EQ(cut.Corridor, CRectangularArea(0, 14, 80, 20));
    const CSplitPoint apart(true, IntervalsOf({{{0, 10, 50, 20}, 1}, {{50, 22, 80, 30}, 1}}));
    // Rows 10..20 and 22..30 have none in common, so the corridor is an empty rectangle.
    EXPECT_EQ(apart.Corridor, CRectangularArea());
}

TEST(SplitPoint, ShiftMovesThePosition) {
    CSplitPoint cut(false, CRectangularArea(10, 0, 14, 100), 1);
    EXPECT_EQ(cut.Position, 12);
    cut.Shift(5, 0);
    EXPECT_EQ(cut.Position, 17);
    EXPECT_EQ(cut.BoundingRect, CRectangularArea(15, 0, 19, 100));
}

TEST(SplitPoint, MergeCombinesQualitiesByBoundingLength) {
    CSplitPoint first(true, CRectangularArea(0, 10, 300, 14), 1);
    CSplitPoint second(true, CRectangularArea(300, 12, 400, 16), 1);
    second.Quality = CQuality::Minimum;
    first.Merge(second);
    // The lengths 300 and 100 are the weights, so the full quality 1024 keeps three quarters: 768.
    EXPECT_EQ(first.Quality, 768);
    EXPECT_EQ(first.Intervals.Size(), 2);
    EXPECT_EQ(first.BoundingRect, CRectangularArea(0, 10, 400, 16));
    EXPECT_EQ(second.Intervals.Size(), 1);
    const CSplitPoint vertical(false, CRectangularArea(0, 0, 2, 10), 1);
    // Cuts of different directions cannot be merged.
    EXPECT_EQ(InternalErrorSourceOf([&] { first.Merge(vertical); }), "SplitPoint");
}

TEST(SplitPoint, RateIntervalsWeightsByLengthAlongTheAxis) {
    OxObj::CArray<CQuality> qualities;
    OxObj::CArray<CRectangularArea> rects;
    qualities.Add(1024);
    rects.Add(CRectangularArea(0, 0, 30, 1));
    qualities.Add(0);
    rects.Add(CRectangularArea(0, 0, 10, 3));
    // Along x the lengths are 30 and 10, giving 1024 x 30 / 40 = 768; along y they are 1 and 3,
    // giving 256.
    EXPECT_EQ(RateIntervals(qualities, rects, true), 768);
    EXPECT_EQ(RateIntervals(qualities, rects, false), 256);
    // A third quality without a rectangle makes the two arrays differ in size, which is an
    // internal error.
    qualities.Add(512);
    EXPECT_EQ(InternalErrorSourceOf([&] { RateIntervals(qualities, rects, true); }), "SplitPoint");
}

TEST(SplitPoint, DirectionalRectangleTests) {
    const CRectangularArea first(10, 10, 20, 20);
    // The tolerance is a margin the second rectangle must add on both sides, not slack it is
    // given: 8..22 exceeds 10..20 by 2, but not by 3.
    EXPECT_TRUE(IsSpannedWithTolerance(true, first, CRectangularArea(8, 0, 22, 1), 2));
    EXPECT_FALSE(IsSpannedWithTolerance(true, first, CRectangularArea(8, 0, 22, 1), 3));
    EXPECT_TRUE(IsSpannedWithTolerance(false, first, CRectangularArea(0, 10, 1, 20), 0));
    // The tolerance is taken off the gap: 25 - 20 - 2 = 3. Overlapping rectangles give 0, never a
    // negative gap.
    EXPECT_EQ(GapWithTolerance(true, first, CRectangularArea(25, 0, 30, 1), 2), 3);
    EXPECT_EQ(GapWithTolerance(true, first, CRectangularArea(15, 0, 30, 1), 2), 0);
    EXPECT_EQ(GapWithTolerance(false, first, CRectangularArea(0, 0, 1, 5), 1), 4);
}

TEST(ObjectProjection, CoversIntervalCountsOverlapsOfMatchingClasses) {
    CObjectProjection projection(true);
    EXPECT_FALSE(projection.CoversInterval(0, 100, 1, 2, ClassBit7));
    projection.AddEntry(CRectangularArea(10, 0, 40, 5), ClassBit7);
    EXPECT_FALSE(projection.CoversInterval(0, 100, 1, 2, ClassBit7));
    projection.AddEntry(CRectangularArea(10, 6, 40, 9), ClassBit7 | ClassBit9);
    // Lengths are summed even where entries cover the same columns: 30 + 30 = 60 reaches the
    // needed 50, though just 30 different columns are covered.
    EXPECT_TRUE(projection.CoversInterval(0, 100, 1, 2, ClassBit7));
    EXPECT_FALSE(projection.CoversInterval(0, 100, 1, 2, ClassBit9));
    EXPECT_FALSE(projection.CoversInterval(0, 100, 1, 2, ClassBit3));
    // Along y, 101 x 1 / 2 rounds half away from zero to 51 pixels needed.
    CObjectProjection exact(false);
    exact.AddEntry(CRectangularArea(0, 0, 1, 50), ClassBit2);
    EXPECT_FALSE(exact.CoversInterval(0, 101, 1, 2, ClassBit2));
    // One more pixel brings the sum to exactly 51, which is enough.
    exact.AddEntry(CRectangularArea(0, 100, 1, 101), ClassBit2);
    EXPECT_TRUE(exact.CoversInterval(0, 101, 1, 2, ClassBit2));
}

TEST(ObjectProjection, EntriesLeavingAnInterval) {
    CObjectProjection projection(false);
    projection.AddEntry(CRectangularArea(0, 10, 5, 20), ClassBit7);
    projection.AddEntry(CRectangularArea(0, 5, 5, 30), ClassBit9);
    // An entry that ends exactly at the interval's borders does not leave it; with the start moved
    // to 11, the same entry sticks out by one pixel.
    EXPECT_FALSE(projection.HasEntryLeavingInterval(10, 20, ClassBit7));
    EXPECT_TRUE(projection.HasEntryLeavingInterval(10, 20, ClassBit7 | ClassBit9));
    EXPECT_FALSE(projection.HasEntryLeavingInterval(10, 20, ClassBit3));
    EXPECT_TRUE(projection.HasEntryLeavingInterval(11, 20, ClassBit7));
}
