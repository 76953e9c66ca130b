/*
 * Checks the integer arithmetic behind rounding, unit conversion and area comparison. The division
 * rules run over one shared table, so they can be compared on the same quotients, above all
 * negative ones and exact halves. The other tests cover point-to-pixel conversion, the resolution
 * steps and fractions of large areas.
 */
#include <gtest/gtest.h>

#include <climits>

#include "Core/Regions/RegionN.h"
#include "Export/RoundingDivisions.h"

TEST(RoundingDivisions, EachRuleRoundsItsOwnWay) {
    struct Case {
        long long a;
        int b;
        int truncated;
        long long floor;
        long long ceiling;
        int halvesUp;
        int halvesAwayFromZero;
    };
    // The rules part on negative halves: -3 / 2 gives -1 truncated, -2 by floor, -1 by ceiling, -1
    // with halves up and -2 with halves away from zero.
    const Case cases[] = {
            {3, 2, 1, 1, 2, 2, 2}, {-3, 2, -1, -2, -1, -1, -2}, {-1, 2, 0, -1, 0, 0, -1}, {1, 2, 0, 0, 1, 1, 1},
            {5, 3, 1, 1, 2, 2, 2}, {-5, 3, -1, -2, -1, -2, -2}, {4, 2, 2, 2, 2, 2, 2},    {-4, 2, -2, -2, -2, -2, -2},
            {0, 7, 0, 0, 0, 0, 0}, {7, 7, 1, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
        EXPECT_EQ(DivideTruncated(static_cast<int>(c.a), c.b), c.truncated);
        EXPECT_EQ(DivideFloor(c.a, c.b), c.floor);
        EXPECT_EQ(DivideCeiling(c.a, c.b), c.ceiling);
        EXPECT_EQ(DivideRounded(c.a, c.b), c.halvesUp);
        EXPECT_EQ(DivideRoundedAwayFromZero(static_cast<int>(c.a), c.b), c.halvesAwayFromZero);
    }
}

TEST(RoundingDivisions, DivideRoundedTakesSixtyFourBitValues) {
    // The LL suffix makes the product 64-bit; in int it would overflow before the call.
    const long long large = 3LL * INT_MAX;
    EXPECT_EQ(DivideRounded(large, 3), INT_MAX);
    EXPECT_EQ(DivideRounded(-large - 1, 3), -INT_MAX);
}

TEST(PointsToPixels, ConvertsAtTheResolutionTruncatingTowardZero) {
    struct Case {
        int points;
        int dpi;
        int pixels;
    };
    // A point is 1/72 inch, so 8 points at 300 dpi are 2400 / 72 = 33.3, cut to 33. For -1 at 100
    // dpi, -1.39 becomes -1, where floor would give -2.
    const Case cases[] = {{8, 300, 33}, {1, 72, 1}, {1, 71, 0}, {-1, 100, -1}, {10, 600, 83}, {0, 300, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(PointsToPixels(c.points, c.dpi), c.pixels) << c.points << " pt at " << c.dpi;
    }
    // 3/4 point at 300 dpi is 900 / 288 = 3.125. Dividing 3 by 4 first would lose everything.
    EXPECT_EQ(FractionOfPointsToPixels(3, 4, 300), 3);
    EXPECT_EQ(FractionOfPointsToPixels(-3, 4, 300), -3);
    EXPECT_EQ(FractionOfPointsToPixels(3, 2, 300), 6);
}

TEST(ReductionLevel, CountsHalvingsBelow240) {
    // 1200 takes three halvings (600, 300, 150) to fall below 240, while 240 itself already takes
    // one.
    const int cases[][2] = {{0, 0}, {239, 0}, {240, 1}, {300, 1}, {479, 1}, {480, 2}, {600, 2}, {1200, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(ReductionLevel(c[0]), c[1]) << c[0];
    }
}

TEST(AreaFractions, ComparisonsOfLargePageAreasDoNotOverflow) {
    // A large-format scan: 20000 x 15000 pixels, far beyond what 32-bit products of
    // "area x 10" can hold.
    const Rgn::CRegion page(OxObj::CRect(0, 0, 20000, 15000));
    const Rgn::CRegion block(OxObj::CRect(0, 0, 20000, 14000));
    const int pageArea = page.Area();
    const int covered = page.IntersectionArea(block);
    ASSERT_EQ(pageArea, 300000000);
    ASSERT_EQ(covered, 280000000);
    // 28/30 of the page is covered: at least nine tenths, not above nineteen twentieths.
    EXPECT_TRUE(IsAtLeastFraction(covered, pageArea, 9, 10));
    // Cross-multiplied, 280000000 x 20 = 5.6 billion stays under 300000000 x 19 = 5.7 billion.
    EXPECT_FALSE(IsAboveFraction(covered, pageArea, 19, 20));
    EXPECT_TRUE(IsAtLeastFraction(pageArea, pageArea, 9, 10));
    EXPECT_FALSE(IsAtLeastFraction(0, pageArea, 1, 10));
    EXPECT_TRUE(IsAboveFraction(covered, pageArea, 9, 10));
}
