/*
 * Checks the helpers that work on split points after extraction, together with the cutter that
 * divides text lines at column positions. The split point tests build points from plain rectangles
 * with Horz and ArrayOf, then look at what a helper returns and what it leaves in the array it was
 * given. Several helpers take points out of that array, so its remaining size is part of the
 * expected result. The cutter tests use words drawn on a page and count or inspect the resulting
 * pieces.
 */
#include <gtest/gtest.h>

#include "Tests/DrawnTablePage.h"
#include "Export/RationalFunctions.h"
#include "Export/RoundingDivisions.h"
#include "Stages/Tables/TableConstants.h"
#include "Stages/Tables/TableLinesCutter.h"
#include "Stages/Tables/TableSplitPointMerging.h"
#include "Stages/Tables/TableSplitPoints.h"
#include "TestSupport/InternalErrorCatcher.h"

namespace {

// Makes a horizontal point from a rectangle; its position is the middle of the vertical extent, so
// 100..110 gives 105.
CSplitPointPtr Horz(int left, int top, int right, int bottom, std::uint32_t kind) {
    return CSplitPointPtr(new CSplitPoint(true, CRectangularArea(left, top, right, bottom), kind));
}

CSplitPointArray ArrayOf(std::initializer_list<CSplitPointPtr> points) {
    CSplitPointArray array;
    for (const CSplitPointPtr& p : points) {
        array.Add(p);
    }
    return array;
}

} // namespace

// The white point at 100..110 and the black one at 103..107 both centre on 105 and become the two
// intervals of the result. The other white point, centred on 108, adds no interval, yet it leaves
// the array as well.
TEST(TableSplitPointTools, WhitePointMergesWithTheOneExplicitPointAndDropsTheOtherWhite) {
    const CSplitPointPtr white = Horz(0, 100, 500, 110, SPK_White);
    CSplitPointArray points = ArrayOf({Horz(0, 104, 500, 112, SPK_White), Horz(0, 103, 500, 107, SPK_Black)});
    const CSplitPointPtr merged = MergeWithMatchingSplitPoints(*white, 4, 0, points);
    ASSERT_TRUE(merged);
    EXPECT_TRUE(points.IsEmpty());
    EXPECT_EQ(merged->Intervals.Size(), 2);
    EXPECT_EQ(merged->Flags, SPK_White | SPK_Black);
    EXPECT_EQ(merged->Position, 105);
}

// The two rules share a row and touch at x 300, so the kind rule alone decides: 0 joins black with
// dotted, while 1 and 2 keep them apart.
TEST(TableSplitPointTools, KindRulesDecideWhetherBlackAndDottedRulesOfOneRowMerge) {
    struct Case {
        int rule;
        int expectedCount;
    } cases[] = {{0, 1}, {1, 2}, {2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        CSplitPointArray points = ArrayOf({Horz(0, 100, 300, 104, SPK_Black), Horz(300, 100, 600, 104, SPK_Dotted)});
        MergeSplitPoints(0, c.rule, points);
        EXPECT_EQ(points.Size(), c.expectedCount);
    }
    CSplitPointArray one = ArrayOf({Horz(0, 100, 300, 104, SPK_Black)});
    const CSplitPoint* before = one[0].Get();
    MergeSplitPoints(10, 0, one);
    ASSERT_EQ(one.Size(), 1);
    // Compares addresses, not contents: a lone point must stay the same object and not be rebuilt.
    EXPECT_EQ(one[0].Get(), before);
    CSplitPointArray pair = ArrayOf({Horz(0, 100, 300, 104, SPK_Black), Horz(0, 100, 300, 104, SPK_Black)});
    // Rule 3 lies outside the accepted values 0 to 2 and raises an internal error.
    EXPECT_FALSE(InternalErrorSourceOf([&] { MergeSplitPoints(0, 3, pair); }).empty());
}

// The white band 96..124 covers both rules and reaches 2 pixels past their outer edges at 98 and
// 122, which equals the tolerance passed.
TEST(TableSplitPointTools, WhitePointBetweenTwoRulesIsRemoved) {
    CSplitPointArray white = ArrayOf({Horz(0, 96, 500, 124, SPK_White)});
    const CSplitPointArray rules = ArrayOf({Horz(0, 98, 500, 102, SPK_Black), Horz(0, 118, 500, 122, SPK_Black)});
    RemoveWhiteSplitPointsBetweenExplicit(rules, 2, white);
    EXPECT_TRUE(white.IsEmpty());
}

// The edge points are moved out of the array into top and bottom, so afterwards it holds just the
// inner point at 302. The limit is four fifths of 40, that is 32: the first point is 30 from the
// top edge, and the last lies on the bottom edge at 500.
TEST(TableSplitPointTools, EdgeSplitPointsTakeBandsAtTheEdgesAndPointsWithinFourFifthsOfALine) {
    const CRectangularArea table(0, 100, 1000, 500);
    CSplitPointArray points = ArrayOf({Horz(0, 120, 1000, 140, SPK_White), Horz(0, 300, 1000, 304, SPK_Black),
                                       Horz(0, 498, 1000, 502, SPK_Black)});
    CSplitPointPtr top;
    CSplitPointPtr bottom;
    // Line height 40: the first point at 130 lies within 32 of the top.
    TakeRowEdgeSplitPoints(table, 40, points, top, bottom);
    ASSERT_TRUE(top);
    ASSERT_TRUE(bottom);
    EXPECT_EQ(top->Position, 130);
    EXPECT_EQ(bottom->Position, 500);
    ASSERT_EQ(points.Size(), 1);
    EXPECT_EQ(points[0]->Position, 302);
}

// The first column misses the row sideways, ending at x 94 where the row starts at 100. The second
// misses it lengthwise, starting at y 210 below the row's bottom at 204. A tolerance of 10 bridges
// both gaps, a tolerance of 0 neither.
TEST(TableSplitPointTools, CrossingCountsUseTheToleranceOnBothExtents) {
    const CSplitPointPtr row = Horz(100, 200, 500, 204, SPK_Black);
    const CSplitPointArray columns =
            ArrayOf({CSplitPointPtr(new CSplitPoint(false, CRectangularArea(90, 100, 94, 300), SPK_Black)),
                     CSplitPointPtr(new CSplitPoint(false, CRectangularArea(300, 210, 304, 400), SPK_Black))});
    EXPECT_EQ(CountCrossingSplitPoints(*row, columns, 0), 0);
    EXPECT_EQ(CountCrossingSplitPoints(*row, columns, 10), 2);
    EXPECT_EQ(GetCoveredLength(*row), 400);
}

TEST(TableConstants, ValuesReadByTheNeighbours) {
    EXPECT_EQ(TableEdgeTolerance, 3);
    // Three points at 300 dots per inch are 3 * 300 / 72 = 12.5 pixels, and the result is 12.
    EXPECT_EQ(PointsToPixels(TableEdgeTolerance, 300), 12);
    EXPECT_EQ(FractionOfPointsToPixels(TableBlockMargin, 300), 6);
    EXPECT_TRUE(CImageObjectClassBits(0x1000).HasAny(LegacyBlockClassMask));
    EXPECT_FALSE(CImageObjectClassBits(0x40000).HasAny(LegacyBlockClassMask));
    // 0x40 is the bit just above the run 0x3C in the mask checked below, so it must not match.
    EXPECT_FALSE(CImageObjectClassBits(0x40).HasAny(LegacyMovedClassMask));
    EXPECT_EQ(std::uint32_t(LegacyMovedClassMask), 0x3000003Cu);
}

// Cutting at 300 and 600 falls into the gaps between the words and gives groups of two, two and
// one. Pieces come out from right to left, while the words inside a piece keep their left-to-right
// order.
TEST(TableLinesCutter, PiecesKeepTheirWordsInLineOrder) {
    CDrawnTablePage page;
    CLineImageObject* line = page.Line({page.Word({100, 100, 150, 140}), page.Word({160, 100, 200, 140}),
                                        page.Word({400, 100, 450, 140}), page.Word({460, 100, 500, 140}),
                                        page.Word({700, 100, 750, 140})});
    CImageObjectList pieces;
    OxObj::CArray<int> positions;
    positions.Add(300);
    positions.Add(600);
    CTableLinesCutter::CutLine(*line, positions, pieces);
    ASSERT_EQ(pieces.NumberOfChildren(), 3);
    const auto* last = static_cast<CLineImageObject*>(pieces.First());
    const auto* middle = static_cast<CLineImageObject*>(CImageObjectList::Next(last));
    const auto* first = static_cast<CLineImageObject*>(CImageObjectList::Next(middle));
    ASSERT_EQ(middle->Words.Size(), 2);
    // The same word objects are expected in the piece and in the source line, which still lists
    // its words after the cut.
    EXPECT_EQ(middle->Words[0], line->Words[2]);
    EXPECT_EQ(middle->Words[1], line->Words[3]);
    ASSERT_EQ(first->Words.Size(), 2);
    EXPECT_EQ(first->Words[0], line->Words[0]);
    EXPECT_EQ(first->Words[1], line->Words[1]);
    EXPECT_EQ(last->Words.Size(), 1);
    EXPECT_EQ(middle->Rect(), CRectangularArea(400, 100, 500, 140));
}

// Cut replaces lines in the given list, so the child count shows what happened. A line is divided
// only when its block is tall enough and the position falls between words.
TEST(TableLinesCutter, LinesAreCutOnlyInsideTallBlocksAndNotThroughWords) {
    const CRectangularArea table(0, 0, 1000, 1000);
    OxObj::CArray<int> columns;
    columns.Add(500);
    // The repeated position must not produce an extra piece: four lines cut at 500 give 8 pieces,
    // not 12.
    columns.Add(500);
    const OxObj::CArray<int> rows;
    {
        SCOPED_TRACE("a lone line keeps its length");
        CDrawnTablePage page;
        page.Line({page.Word({100, 100, 300, 140}), page.Word({700, 100, 900, 140})});
        CTableLinesCutter(table, 40, columns, rows).Cut(page.lines);
        EXPECT_EQ(page.lines.NumberOfChildren(), 1);
    }
    {
        SCOPED_TRACE("a block of lines three lines tall is cut");
        CDrawnTablePage page;
        // Starts at 100, 160, 220 and 280 make four lines and a block 220 pixels high, well above
        // three heights of 40.
        for (int y = 100; y < 300; y += 60) {
            page.Line({page.Word({100, y, 300, y + 40}), page.Word({700, y, 900, y + 40})});
        }
        CTableLinesCutter(table, 40, columns, rows).Cut(page.lines);
        EXPECT_EQ(page.lines.NumberOfChildren(), 8);
    }
    {
        SCOPED_TRACE("a position inside a word");
        CDrawnTablePage page;
        for (int y = 100; y < 300; y += 60) {
            // The first word runs from 100 to 550 and so covers the cut at 500; the four lines
            // stay whole.
            page.Line({page.Word({100, y, 550, y + 40}), page.Word({700, y, 900, y + 40})});
        }
        CTableLinesCutter(table, 40, columns, rows).Cut(page.lines);
        EXPECT_EQ(page.lines.NumberOfChildren(), 4);
    }
}
