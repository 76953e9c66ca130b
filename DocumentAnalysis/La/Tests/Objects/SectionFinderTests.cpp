/*
 * Checks the search for free bands of rows between the intervals that content occupies on a page.
 * Intervals, separators and inverted zones are added first, in any order of rows; the search then
 * replaces the contents of the given array with the bands found. Margins decide whether a space is
 * wide enough, and a horizontal separator in a space changes which margins apply.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TestSupport/InternalErrorCatcher.h"
#include "Core/Extraction/SectionFinder.h"
#include "Core/Objects/QualifiedImageObject.h"

namespace {

// One interval of rows, the end excluded, with the margin wanted below it when no separator lies
// in the space.
struct CIntervalCase {
    int start;
    int end;
    int plainBottomMargin;
};

// Pairs can be compared and printed by the test library without any help from the band type.
std::vector<std::pair<int, int>> BandsOf(const OxObj::CArray<CSectionBand>& bands) {
    std::vector<std::pair<int, int>> result;
    for (int i = 0; i < bands.Size(); i++) {
        result.emplace_back(bands[i].start, bands[i].end);
    }
    return result;
}

// A page column drawn row by row: '#' rows are text, '.' rows are free. Each run of
// '#' rows becomes one indivisible interval with the given margins.
void AddIntervalsFromColumn(CSectionFinder& finder, const char* column, int margin, int separatorMargin) {
    int start = -1;
    // There is no bound on the row: the terminator of the string ends the loop, after the row has
    // been handled.
    for (int y = 0;; y++) {
        const bool text = column[y] == '#';
        if (text && start < 0) {
            start = y;
        }
        // The terminator is not text either, so an interval reaching the last row is closed here
        // before the loop ends: in a column of 20 rows ending in ### the last interval is 17 to
        // 20.
        if (!text && start >= 0) {
            finder.AddInterval(start, y, margin, margin, separatorMargin, separatorMargin);
            start = -1;
        }
        if (column[y] == '\0') {
            break;
        }
    }
}

} // namespace

TEST(SectionFinder, FreeBandsBetweenIntervals) {
    struct Case {
        std::vector<CIntervalCase> intervals;
        std::vector<std::pair<int, int>> expected;
    };
    // A margin of 5 below row 20 reaches to 25: a space ending at 24 is refused, one ending at 26
    // is taken whole, margin included. Intervals 10-20 and 15-25 form one group, so the space
    // starts at 25. The rows before the first interval and after the last are not reported.
    const Case cases[] = {
            {{{10, 20, 0}, {20, 30, 0}}, {}},                      // touching intervals form one group
            {{{10, 20, 5}, {24, 40, 0}}, {}},                      // space ends inside the bottom margin
            {{{10, 20, 5}, {26, 40, 0}}, {{20, 26}}},              // wide enough
            {{{30, 40, 0}, {10, 20, 0}, {15, 25, 0}}, {{25, 30}}}, // unsorted, overlapping
            {{}, {}},
    };
    for (const Case& c : cases) {
        CSectionFinder finder(CRectangularArea(0, 0, 100, 100), 0);
        for (const CIntervalCase& interval : c.intervals) {
            finder.AddInterval(interval.start, interval.end, 0, interval.plainBottomMargin, 0, 0);
        }
        OxObj::CArray<CSectionBand> bands;
        // A band left from before must not survive the search, even when nothing is found.
        bands.Add(CSectionBand{1, 2});
        finder.FindSections(bands);
        EXPECT_EQ(BandsOf(bands), c.expected);
    }
}

TEST(SectionFinder, DrawnColumnGivesGapsWideEnoughForMargins) {
    // Gaps of 1, 3 and 2 rows; margins of 1 row drop the one-row gap only.
    const char* column = "..####.##...###..###";
    CSectionFinder finder(CRectangularArea(0, 0, 10, 20), 0);
    AddIntervalsFromColumn(finder, column, 1, 0);
    OxObj::CArray<CSectionBand> bands;
    // The gap of two rows, exactly the two margins of one row together, is kept.
    finder.FindSections(bands);
    EXPECT_EQ(BandsOf(bands), (std::vector<std::pair<int, int>>{{9, 12}, {15, 17}}));
}

TEST(SectionFinder, SeparatorSpaceUsesSeparatorMarginsAndComesLast) {
    CSectionFinder finder(CRectangularArea(0, 0, 100, 100), 7);
    // The first gap, 20 to 24, is far too low for the plain margins of 8 rows, but the rule in it
    // makes the separator margins of 1 apply. It is listed after the plain gap, though it lies
    // above it.
    finder.AddInterval(10, 20, 8, 8, 1, 1);
    finder.AddInterval(24, 40, 8, 8, 1, 1);
    finder.AddInterval(60, 70, 0, 0, 0, 0);
    CBlackSeparatorImageObject rule;
    rule.SetRect(CRectangularArea(0, 21, 100, 23));
    finder.AddObject(&rule);
    CBlackSeparatorImageObject verticalRule;
    verticalRule.SetRect(CRectangularArea(50, 45, 52, 55));
    // This rule lies inside the gap from 40 to 60, which must still count as plain space and so
    // come first.
    verticalRule.SetFlags(ImageObjectVerticalFlag);
    finder.AddObject(&verticalRule); // ignored
    OxObj::CArray<CSectionBand> bands;
    finder.FindSections(bands);
    EXPECT_EQ(BandsOf(bands), (std::vector<std::pair<int, int>>{{40, 60}, {20, 24}}));
    // The finder hands back the second argument of its constructor.
    EXPECT_EQ(finder.Value(), 7);
}

TEST(SectionFinder, InvertedZoneClipsBand) {
    CSectionFinder finder(CRectangularArea(0, 0, 500, 500), 0);
    finder.AddInterval(50, 100, 0, 0, 0, 0);
    finder.AddInterval(200, 300, 0, 0, 0, 0);
    CInvertedZoneImageObject zone;
    // The zone starts in the middle of the gap from 100 to 200 and runs into the next interval, so
    // the band ends at 150. It covers only a fifth of the page's width, yet cuts the band as a
    // whole.
    zone.SetRect(CRectangularArea(0, 150, 100, 260));
    finder.AddInvertedZone(&zone);
    OxObj::CArray<CSectionBand> bands;
    finder.FindSections(bands);
    EXPECT_EQ(BandsOf(bands), (std::vector<std::pair<int, int>>{{100, 150}}));
}

TEST(SectionFinder, BadArgumentsRaiseInternalErrors) {
    CSectionFinder finder(CRectangularArea(0, 0, 100, 100), 0);
    // A separator given as a zone must be refused by its type. The other calls try an interval
    // without rows, a negative first or last margin and a null object.
    CBlackSeparatorImageObject notAZone;
    EXPECT_NE(InternalErrorSourceOf([&] { finder.AddInterval(5, 5, 0, 0, 0, 0); }), "");
    EXPECT_NE(InternalErrorSourceOf([&] { finder.AddInterval(5, 6, -1, 0, 0, 0); }), "");
    EXPECT_NE(InternalErrorSourceOf([&] { finder.AddInterval(5, 6, 0, 0, 0, -1); }), "");
    EXPECT_NE(InternalErrorSourceOf([&] { finder.AddObject(nullptr); }), "");
    EXPECT_NE(InternalErrorSourceOf([&] { finder.AddInvertedZone(&notAZone); }), "");
}
