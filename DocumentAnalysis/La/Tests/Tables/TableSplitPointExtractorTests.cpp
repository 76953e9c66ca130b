/*
 * Draws small table pages and checks which row and column split points are extracted from rules,
 * filled bars, text and white gaps, and when stacked words form an aligned column. A test puts
 * shapes on a CDrawnTablePage, and Extract runs the horizontal and vertical extractors over the
 * same table rectangle. Passing explicitOnly as true is used for the tests of drawn rules and
 * bars, false for those of white gaps. Coordinates are chosen right beside a limit, so moving a
 * shape by a pixel can change what a test proves.
 */
#include <gtest/gtest.h>

#include "Tests/DrawnTablePage.h"
#include "Stages/Tables/HorzTableSplitPointExtractor.h"
#include "Stages/Tables/TableColumnsBuilder.h"

#include "Stages/Tables/VertTableSplitPointExtractor.h"
#include "TestSupport/InternalErrorCatcher.h"

namespace {

// Passed to the extractors and the columns builder as the line height; the limits below are
// multiples of it, such as 80 for two lines and 120 for three. Changing it shifts those limits
// away from the drawn coordinates.
const int textHeight = 40;

struct CExtraction {
    CSplitPointArray horz;
    CSplitPointArray vert;
};

// Runs both extractors on one page. The horizontal one looks lines up through an objects map,
// while the vertical one takes the page's line list directly, so text has to be on the page before
// this call.
CExtraction Extract(CDrawnTablePage& page, const CRectangularArea& table, bool explicitOnly) {
    CObjectsMap<CImageObject> map;
    for (CImageObject* line = page.lines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        map.AddObject(line);
    }
    // Built after the loop has added the lines, and limited to the table rectangle, since the
    // horizontal extractor receives the finished map.
    map.Build(table.ToRect());
    OxObj::CArray<CImageObject*> separators;
    for (CImageObject* s = page.objects->BlackSeparators().First(); s != nullptr; s = CImageObjectList::Next(s)) {
        separators.Add(s);
    }
    CExtraction result;
    CHorzTableSplitPointExtractor(table, *page.objects, map, separators, 300, textHeight)
            .Extract(explicitOnly, result.horz);
    CVertTableSplitPointExtractor(table, *page.objects, page.lines, separators, 300, textHeight)
            .Extract(explicitOnly, result.vert);
    return result;
}

} // namespace

// Two rules of the same length, 100 pixels, end differently. The one at 300 starts at x 1000,
// where the long rule ends, and joins it as a second interval; the one at 600 continues nothing
// and yields no split point.
TEST(TableSplitPointExtractors, ShortRuleIsNotASplitPointButJoinsTheRuleItContinues) {
    CDrawnTablePage page;
    page.Rule(CRectangularArea(100, 300, 1000, 304), false);
    // 100 pixels long, less than three text lines: rejected, then suspicious.
    page.Rule(CRectangularArea(1000, 300, 1100, 304), false);
    page.Rule(CRectangularArea(100, 600, 200, 604), false);
    const CExtraction found = Extract(page, CRectangularArea(50, 250, 1150, 700), true);
    // ASSERT leaves the test on failure, so the element reads below never index an array of the
    // wrong size.
    ASSERT_EQ(found.horz.Size(), 1);
    EXPECT_EQ(found.horz[0]->Intervals.Size(), 2);
    EXPECT_EQ(found.horz[0]->BoundingRect, CRectangularArea(100, 300, 1100, 304));
    EXPECT_TRUE(found.vert.IsEmpty());
}

// The first rule covers 300 to 304. A second one starting at 304 still touches it and gives one
// split point; starting at 305 leaves a pixel between them and gives two.
TEST(TableSplitPointExtractors, TouchingRulesOfOneRowBecomeOneSplitPoint) {
    struct Case {
        int secondTop;
        int expected;
    } cases[] = {{304, 1}, {305, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondTop);
        CDrawnTablePage page;
        page.Rule(CRectangularArea(100, 300, 600, 304), false);
        page.Rule(CRectangularArea(600, c.secondTop, 1100, c.secondTop + 4), false);
        EXPECT_EQ(Extract(page, CRectangularArea(50, 250, 1150, 700), true).horz.Size(), c.expected);
    }
}

// A vertical rule of 80 pixels, two text heights, is kept with half its quality: 700 gives 350 and
// 1024 gives 512. At 614 it is dropped altogether, which the table marks with -1.
TEST(TableSplitPointExtractors, ShortVerticalRuleCountsHalfWhenGood) {
    struct Case {
        int quality;
        int expected;
    } cases[] = {{700, 350}, {614, -1}, {1024, 512}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quality);
        CDrawnTablePage page;
        // Exactly 2h tall.
        page.Rule(CRectangularArea(500, 300, 504, 380), true)->SetQuality(c.quality);
        const CExtraction found = Extract(page, CRectangularArea(50, 250, 1150, 700), true);
        if (c.expected < 0) {
            EXPECT_TRUE(found.vert.IsEmpty());
        } else {
            ASSERT_EQ(found.vert.Size(), 1);
            EXPECT_EQ(int(found.vert[0]->Quality), c.expected);
        }
    }
}

// The bar is 60 pixels high with text inside it, so it does not act as one thick rule: its top
// edge at 300 and bottom edge at 360 become separate split points.
TEST(TableSplitPointExtractors, FilledBarWithTextGivesTwoGradientEdges) {
    CDrawnTablePage page;
    page.Rule(CRectangularArea(100, 300, 1100, 360), false);
    page.TextAt(CRectangularArea(200, 310, 400, 350), true);
    const CExtraction found = Extract(page, CRectangularArea(50, 250, 1150, 700), true);
    ASSERT_EQ(found.horz.Size(), 2);
    EXPECT_EQ(found.horz[0]->Flags, SPK_Gradient);
    EXPECT_EQ(found.horz[0]->Position, 300);
    EXPECT_EQ(found.horz[1]->Position, 360);
}

// Rows lie at 300..340, 380..420 and 460..500, so the gaps 340..380 and 420..460 have their
// middles at 360 and 440. The columns end at 420 and start again at 700, with the middle at 560.
TEST(TableSplitPointExtractors, WhiteGapsLieBetweenRowsAndColumnsNotAtTheEdges) {
    CDrawnTablePage page;
    for (int row = 0; row < 3; row++) {
        for (const int left : {300, 700}) {
            page.TextAt(CRectangularArea(left, 300 + row * 80, left + 120, 340 + row * 80));
        }
    }
    // The table rectangle is exactly the bounding box of the text, leaving no white margin that
    // could be taken for a gap.
    const CExtraction found = Extract(page, CRectangularArea(300, 300, 820, 500), false);
    ASSERT_EQ(found.horz.Size(), 2);
    EXPECT_EQ(found.horz[0]->Flags, SPK_White);
    EXPECT_EQ(found.horz[0]->Position, 360);
    EXPECT_EQ(found.horz[1]->Position, 440);
    ASSERT_EQ(found.vert.Size(), 1);
    EXPECT_NEAR(found.vert[0]->Position, 560, 10);
    // A text height of 0 is refused in the constructor, before Extract is called.
    EXPECT_FALSE(InternalErrorSourceOf([&] {
                     CObjectsMap<CImageObject> map;
                     OxObj::CArray<CImageObject*> none;
                     CHorzTableSplitPointExtractor(CRectangularArea(0, 0, 10, 10), *page.objects, map, none, 300, 0);
                 }).empty());
}

// A left-aligned column needs enough words, close enough together and wide enough. With a height
// of 40, five words 60 apart pass and five 100 apart do not; two words are too few, and a width of
// 8 is a fifth of the height.
TEST(TableColumnsBuilder, WordsStackIntoAlignedColumns) {
    struct Case {
        const char* name;
        int gap;
        int count;
        int width;
        bool column;
    } cases[] = {
            {"five words 1.5h apart", 60, 5, 100, true},
            {"five words 2.5h apart", 100, 5, 100, false},
            {"two words", 20, 2, 100, false},
            {"narrow words", 20, 5, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDrawnTablePage page;
        OxObj::CArray<CImageObject*> words;
        for (int i = 0; i < c.count; i++) {
            const int top = 100 + i * (textHeight + c.gap);
            words.Add(page.Word(CRectangularArea(200, top, 200 + c.width, top + textHeight)));
        }
        OxObj::CArray<CTableColumnRecord> records;
        CTableColumnsBuilder(words, 300, textHeight).Build(records);
        // Other records may be built from the same words, so the test looks for a left record
        // anchored at 200 and ignores the rest.
        bool leftColumn = false;
        for (const CTableColumnRecord& record : records) {
            leftColumn = leftColumn || (record.alignment == CA_Left && record.anchor == 200);
        }
        EXPECT_EQ(leftColumn, c.column);
    }
}

// A ruled row holding a word at its top and, lower down, a second line: an upright
// one is a row of its own (a white gap between the two), a line of turned text reads
// across the whole ruled row and leaves it undivided; without rules on both sides the
// gap stays.
TEST(TableSplitPointExtractors, NoWhiteGapDividesTheRuledRowOfATurnedLine) {
    struct Case {
        bool turned;
        bool lowerRule;
        int whiteGaps;
    } cases[] = {{false, true, 1}, {true, true, 0}, {true, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.turned << c.lowerRule);
        CDrawnTablePage page;
        page.HorzRule(100, 300, 1100);
        if (c.lowerRule) {
            page.HorzRule(100, 700, 1100);
        }
        page.TextAt(CRectangularArea(150, 320, 400, 360));
        page.TextAt(CRectangularArea(650, 320, 900, 360));
        if (c.turned) {
            // The flag is what marks the line as turned; its tall, narrow rectangle spans 480..680
            // between the rules at 300 and 700.
            page.TextAt(CRectangularArea(950, 480, 990, 680))->SetFlags(ImageObjectVerticalFlag);
        } else {
            page.TextAt(CRectangularArea(700, 600, 990, 640));
        }
        // The table ends below the last rule, so that no gap reaches its edge.
        const CExtraction found = Extract(page, CRectangularArea(100, 298, 1100, 720), false);
        int white = 0;
        for (const CSplitPointPtr& point : found.horz) {
            // Compares the whole flag value, so a point that carries another kind besides white is
            // not counted.
            white += point->Flags == SPK_White ? 1 : 0;
        }
        EXPECT_EQ(white, c.whiteGaps);
    }
}
