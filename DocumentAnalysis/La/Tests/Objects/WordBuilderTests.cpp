/*
 * Checks how the LA7 word builder picks seed components, joins neighbours into words and rates the
 * gap between them, and how the word merger joins what overlaps vertically. Both work in place on
 * an image object list, so the tests fill a list, call Build and look at what the list then holds.
 * Builder distances depend on the resolution, which the fixture fixes at 150 dpi.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Legacy/La7/GlobalContextScope.h"
#include "Legacy/La7/La7WordBuilder.h"
#include "Legacy/La7/WordMerger.h"
#include "Tests/ComponentStatisticsOf.h"
#include "Tests/ObjectRectsOf.h"

namespace {

// A component of 12 x 20 pixels with the statistics of a letter: two runs per row of
// a mean length of 2.5 pixels.
COldImageObject* Letter(int left, int top, std::uint32_t classBits = 0) {
    // 40 row runs over 20 rows are two per row, and 100 black pixels over 40 runs give the mean of
    // 2.5.
    auto* letter = new COldImageObject(CRectangularArea(left, top, left + 12, top + 20));
    letter->SetStatistics(ComponentStatisticsOf(100, 40, 24, 0, 4));
    letter->ClassBitsForUpdate() = classBits;
    return letter;
}

COldImageObject* Component(const CRectangularArea& rect, const CComponentStatistics& statistics) {
    auto* component = new COldImageObject(rect);
    component->SetStatistics(statistics);
    return component;
}

// The legacy context at 150 dpi: near gap 4, reach 10, seed height 8.
class WordBuilder : public testing::Test {
protected:
    // Has to stay above the parameters: members are built in declaration order, and the parameters
    // take their defaults from the resolution set here.
    LA7::CGlobalContextScope context{150};
    LA7::CWordBuilderParams params;
};

} // namespace

TEST_F(WordBuilder, DefaultsFollowTheResolution) {
    EXPECT_EQ(params.nearGap, 4);
    EXPECT_EQ(params.reach, 10);
    EXPECT_EQ(params.seedHeight, 8);
}

TEST_F(WordBuilder, OnlyLetterLikeComponentsBecomeSeeds) {
    struct Case {
        const char* name;
        CRectangularArea rect;
        CComponentStatistics statistics;
        bool seed;
    };
    // The short component keeps the letter's two runs per row and mean length of 2.5, so only its
    // height of 7 against 8 rules it out. The last row differs from the letter in its longest run
    // alone, 20 instead of 4.
    const Case cases[] = {
            {"letter", {0, 0, 12, 20}, ComponentStatisticsOf(100, 40, 24, 0, 4), true},
            {"shorter than the seed height", {0, 0, 12, 7}, ComponentStatisticsOf(35, 14, 24, 0, 4), false},
            {"solid block", {0, 0, 20, 20}, ComponentStatisticsOf(400, 20, 20, 0, 20), false},
            {"thin rule", {0, 0, 100, 20}, ComponentStatisticsOf(400, 40, 60, 0, 10), false},
            {"longest run of a rule", {0, 0, 12, 20}, ComponentStatisticsOf(100, 40, 24, 0, 20), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImageObjectList list;
        list.AddLast(Component(c.rect, c.statistics));
        LA7::CWordBuilder(list, params).Build();
        // ClassBit16 is the mark Build leaves on a seed.
        EXPECT_EQ(static_cast<const COldImageObject*>(list.First())->ClassBits().HasAll(ClassBit16), c.seed);
    }
}

TEST_F(WordBuilder, NeighbouringLettersJoinUnlessTooFarOrOfOtherInversion) {
    struct Case {
        const char* name;
        int secondLeft;
        std::uint32_t secondBits;
        std::vector<CRectangularArea> expected;
    };
    // The first letter ends at 12, so the gaps are 1, 5, 12 and 1. A gap of 5 exceeds the near gap
    // of 4 but equals the gap unit, a quarter of the height of 20; 12 is beyond the reach of 10.
    // The last pair is as close as the first and stays apart only because of ClassBit23.
    const Case cases[] = {
            {"near gap on the same bottom", 13, 0, {{0, 0, 25, 20}}},
            {"gap within the gap unit", 17, 0, {{0, 0, 29, 20}}},
            {"beyond the reach", 24, 0, {{0, 0, 12, 20}, {24, 0, 36, 20}}},
            {"inverted and normal", 13, ClassBit23, {{0, 0, 12, 20}, {13, 0, 25, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImageObjectList list;
        list.AddLast(Letter(0, 0));
        list.AddLast(Letter(c.secondLeft, 0, c.secondBits));
        LA7::CWordBuilder(list, params).Build();
        EXPECT_EQ(RectsOf(list), c.expected);
    }
}

TEST_F(WordBuilder, GapQualityIsHalfAtOneAndAHalfUnits) {
    // Height 32 with a gap ratio of 1/4 gives a gap unit of 8 pixels.
    COldImageObject left(CRectangularArea(0, 0, 10, 32));
    // The list stays empty: the builder needs one to be constructed, but GapQuality works on the
    // two objects passed to it.
    CImageObjectList list;
    const LA7::CWordBuilder builder(list, params);
    struct Case {
        int gap, quality;
    };
    // Quality is full up to one unit and falls in a straight line to 0 at two units: a gap of 11
    // gives 1024 * (16 - 11) / 8 = 640.
    const Case cases[] = {{8, 1024}, {11, 640}, {12, 512}, {16, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        COldImageObject right(CRectangularArea(10 + c.gap, 0, 20 + c.gap, 32));
        EXPECT_EQ(static_cast<int>(builder.GapQuality(left, right)), c.quality);
    }
}

TEST(WordMerger, JoinsWhenACentreLiesStrictlyInsideTheOther) {
    struct Case {
        const char* name;
        CRectangularArea second;
        int expectedCount;
    };
    // The first object spans 0 to 30 with its centre at 15. In the third row the second centre,
    // 30, lies on the edge, but 15 lies inside 10 to 50, so one centre is enough.
    const Case cases[] = {
            {"centres inside", {20, 5, 30, 25}, 1},
            {"centre on the other's bottom", {20, 20, 30, 40}, 2}, // centre 30 = bottom of the first
            {"centre on the edge, other centre inside", {20, 10, 30, 50}, 1},
            {"apart", {20, 40, 30, 60}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImageObjectList list;
        list.AddLast(new COldImageObject(CRectangularArea(0, 0, 10, 30)));
        list.AddLast(new COldImageObject(c.second));
        LA7::CWordMerger(list).Build();
        EXPECT_EQ(list.NumberOfChildren(), c.expectedCount);
    }
}
