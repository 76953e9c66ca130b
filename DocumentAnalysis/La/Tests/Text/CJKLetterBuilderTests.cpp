/*
 * Checks how stroke-like parts are joined into letters, from the single ratings up to a whole
 * build. The static ratings for vertical gap and horizontal overlap, and the test of what counts
 * as a part, are called directly with rectangles and hand-made statistics. The build tests fill an
 * object list, run the builder on it and look at the same list afterwards, because merging happens
 * in place. Qualities are compared as integers, with 1024 as the full value.
 */
#include <gtest/gtest.h>

#include "Stages/CJK/CJKLetterBuilder.h"
#include "Core/Objects/SimpleImageObject.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "Tests/ComponentStatisticsOf.h"

namespace {

const int resolution = 300;

// A stroke-like part: one run in every row.
CSimpleImageObject* Part(const CRectangularArea& rect, int blackPixels) {
    CSimpleImageObject* object = new CSimpleImageObject();
    object->SetRect(rect);
    // Statistics are made up from the rectangle: as many row runs as rows and as many column runs
    // as columns, so a part looks unbroken in both directions whatever pixel count is given.
    object->SetStatistics(ComponentStatisticsOf(blackPixels, rect.Height(), rect.Width(), 0, rect.Width()));
    return object;
}

} // namespace

TEST(CJKLetterBuilder, VerticalGapQualityFallsFromOneToOneAndAHalfUnits) {
    // Part heights 10 and 30 are not alike, so only the gap unit counts: at 300 dpi
    // floor(30 x 9 / 40) = 6; at 60 dpi the smallest unit is 0 and tiny parts get a
    // unit of 0 as well.
    const struct {
        int dpi;
        CRectangularArea current;
        CRectangularArea candidate;
        int expected;
    } cases[] = {
            {300, CRectangularArea(0, 0, 40, 10), CRectangularArea(0, 16, 40, 46), 1024}, // gap = unit
            {300, CRectangularArea(0, 0, 40, 10), CRectangularArea(0, 17, 40, 47), 682},  // (18 - 14) / 6
            {300, CRectangularArea(0, 0, 40, 10), CRectangularArea(0, 19, 40, 49), 0},    // 1.5 units
            {300, CRectangularArea(0, 0, 40, 10), CRectangularArea(0, 5, 40, 35), 1024},  // overlapping
            {60, CRectangularArea(0, 0, 3, 1), CRectangularArea(0, 1, 3, 10), 1024},      // touching, unit 0
            {60, CRectangularArea(0, 0, 3, 1), CRectangularArea(0, 2, 3, 11), 0},         // any gap, unit 0
    };
    // The gap is the candidate's top minus the current bottom. With unit 6, a gap of 17 - 10 = 7
    // gives (18 - 14) / 6 = 2/3, cut to 682 of 1024, and a gap of 9 reaches 0. With unit 0 that
    // division is impossible, so the last two cases pin the result down: full quality when
    // touching, none from a gap of 1.
    for (const auto& c : cases) {
        const CCJKLetterParams params(c.dpi);
        EXPECT_EQ(static_cast<int>(CCJKLetterBuilder::VerticalGapQuality(params, c.current, c.candidate)), c.expected)
                << c.dpi << " dpi, candidate top " << c.candidate.top;
    }
}

TEST(CJKLetterBuilder, PartsSideBySideHaveNoOverlap) {
    // The right edge 20 of the first is the left edge of the second, and a shared edge is no
    // shared column. The second pair has the same columns but lies 10 pixels apart vertically,
    // which does not lower this rating.
    EXPECT_EQ(static_cast<int>(CCJKLetterBuilder::HorizontalOverlapQuality(CRectangularArea(0, 0, 20, 20),
                                                                           CRectangularArea(20, 0, 40, 20))),
              0);
    EXPECT_EQ(static_cast<int>(CCJKLetterBuilder::HorizontalOverlapQuality(CRectangularArea(0, 0, 20, 20),
                                                                           CRectangularArea(0, 30, 20, 40))),
              1024);
}

TEST(CJKLetterBuilder, StackedPartsGrowIntoOneLetter) {
    CImageObjectList list;
    // Three strokes one under the other, gaps of 3 pixels, and a part beside them.
    list.AddLast(Part(CRectangularArea(100, 100, 140, 110), 300));
    // Placed between the strokes in list order, so the builder has to get past a part that does
    // not belong to the letter. It starts 10 pixels right of the strokes and shares no column with
    // them.
    list.AddLast(Part(CRectangularArea(150, 100, 190, 136), 500));
    list.AddLast(Part(CRectangularArea(100, 113, 140, 123), 300));
    list.AddLast(Part(CRectangularArea(100, 126, 140, 136), 300));
    CCJKLetterBuilder builder(resolution, list);
    builder.Build();
    ASSERT_EQ(list.NumberOfChildren(), 2);
    // The build may replace or delete parts, so the letter is fetched from the list again instead
    // of through pointers kept from before. Its rectangle is the union of the three strokes and
    // its pixel count their sum, 3 x 300 = 900.
    const auto* letter = static_cast<const CSimpleImageObject*>(list.First());
    EXPECT_EQ(letter->Rect(), CRectangularArea(100, 100, 140, 136));
    EXPECT_EQ(letter->Statistics().blackPixels, 900);
    EXPECT_TRUE(letter->ClassBits().HasAny(CJKLetterPartBit));
    EXPECT_EQ(list.Last()->Rect(), CRectangularArea(150, 100, 190, 136));
}

TEST(CJKLetterBuilder, LetterPartTest) {
    // Each rejected case fails for its own reason. The solid block fills 900 of 900 pixels, while
    // the accepted stroke fills 300 of 400 with a single run in each of its 10 rows.
    const struct {
        const char* name;
        CRectangularArea rect;
        CComponentStatistics statistics;
        bool expected;
    } cases[] = {
            {"stroke", CRectangularArea(0, 0, 40, 10), ComponentStatisticsOf(300, 10, 40, 0, 40), true},
            {"too small", CRectangularArea(0, 0, 4, 4), ComponentStatisticsOf(8, 4, 4, 0, 2), false},
            {"too large", CRectangularArea(0, 0, 600, 40), ComponentStatisticsOf(9000, 40, 600, 0, 600), false},
            {"solid block", CRectangularArea(0, 0, 30, 30), ComponentStatisticsOf(900, 30, 30, 0, 30), false},
            // One pixel high, broken into two runs: not a stroke, not a part.
            {"broken hairline", CRectangularArea(0, 0, 5, 1), ComponentStatisticsOf(3, 2, 3, 0, 2), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CCJKLetterBuilder::IsCJKLetterPart(c.rect, c.statistics, resolution), c.expected) << c.name;
    }
}

TEST(CJKLetterBuilder, ObjectOfAnotherKindIsAnInternalError) {
    CImageObjectList list;
    list.AddLast(new CAnchorImageObject(CRectangularArea(0, 0, 10, 10)));
    CCJKLetterBuilder builder(resolution, list);
    // Only Build is inside the lambda, so the error has to come from the build and not from
    // constructing the builder on such a list.
    EXPECT_EQ(InternalErrorSourceOf([&] { builder.Build(); }), "CJKLetterBuilder");
}
