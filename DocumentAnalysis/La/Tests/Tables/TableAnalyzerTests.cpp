/*
 * Draws small pages of words and rules, runs the table analyzer over a rectangle of each, and
 * checks the structure that comes back: its kind, rows, columns, cells, borders and flags, or that
 * there is none. Further tests cover the cache of structures, which has to be begun before use and
 * ended once, and the step that gathers words into lines before the analysis. That step calls a
 * replaceable function held in shared state, so the test that swaps it restores it at the end.
 */
#include <gtest/gtest.h>

#include "Tests/DrawnTablePage.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "Stages/Tables/TableConnections.h"


// Tables drawn from their geometry at 300 dots per inch: text 40 pixels tall (about
// ten points), rules 4 pixels thick.

namespace {

const int textHeight = 40;

// The cells are counted separately because a merged cell makes them fewer than rows times columns.
struct CGridShape {
    int rows;
    int columns;
    int cells;
};

CGridShape ShapeOf(const CTableStructure& structure) {
    return {structure.GetRowCount(), structure.GetColumnCount(), structure.GetCells().GetCellCount()};
}

// A word centred in the cell [left, right) x [top, bottom).
CRectangularArea CentredWord(int left, int top, int right, int bottom, int width) {
    // For the cell from 200 to 600 and a width of 200 this gives 300, so the word ends at 500 with
    // 100 free on both sides.
    const int x = (left + right - width) / 2;
    const int y = (top + bottom - textHeight) / 2;
    return CRectangularArea(x, y, x + width, y + textHeight);
}

// A fully ruled grid with one word in every cell; the first row's first two cells
// are one cell when the header is merged.
void DrawRuledGrid(CDrawnTablePage& page, const std::initializer_list<int>& xs, const std::initializer_list<int>& ys,
                   bool mergedHeader) {
    // Both lists must ascend and hold at least two positions, since the first and last are taken
    // as the outer edges. A merged header needs a third x as well.
    const int left = *xs.begin();
    const int right = *(xs.end() - 1);
    const int top = *ys.begin();
    const int bottom = *(ys.end() - 1);
    for (const int y : ys) {
        // Reaches 2 pixels past the outer positions, half the rule's thickness, so that the
        // corners close.
        page.HorzRule(left - 2, y, right + 2);
    }
    int column = 0;
    for (const int x : xs) {
        // The second vertical rule starts at the second horizontal one instead of the top, which
        // opens the wall between the first two header cells.
        const bool underHeader = mergedHeader && column == 1;
        page.VertRule(x, (underHeader ? *(ys.begin() + 1) : top) - 2, bottom + 2);
        column++;
    }
    // Both loops stop one position early because a cell needs the line after it: five x positions
    // make four columns.
    for (auto y = ys.begin(); y + 1 != ys.end(); ++y) {
        for (auto x = xs.begin(); x + 1 != xs.end(); ++x) {
            const bool header = mergedHeader && y == ys.begin();
            // This cell is already covered by the wide word of the merged one before it.
            if (header && x == xs.begin() + 1) {
                continue;
            }
            // The merged cell runs to the third position. With 200, 600 and 1000 its 400 wide word
            // lies from 400 to 800, across the column line at 600.
            const int cellRight = header && x == xs.begin() ? *(x + 2) : *(x + 1);
            page.TextAt(CentredWord(*x, *y, cellRight, *(y + 1), header && x == xs.begin() ? 400 : 200));
        }
    }
}

} // namespace

TEST(TableAnalyzer, FullyRuledGridIsAcceptedEarlyAsExplicitSeparators) {
    CDrawnTablePage page;
    DrawRuledGrid(page, {200, 600, 1000, 1400, 1800}, {300, 400, 500, 600, 700, 800, 900}, false);
    const CTableStructurePtr structure = page.Analyze(CRectangularArea(150, 250, 1850, 950));
    ASSERT_TRUE(structure);
    EXPECT_EQ(structure->GetKind(), TableStructureKind::ExplicitSeparators);
    const CGridShape shape = ShapeOf(*structure);
    EXPECT_EQ(shape.rows, 6);
    EXPECT_EQ(shape.columns, 4);
    EXPECT_EQ(shape.cells, 24);
    EXPECT_FALSE(structure->HasMergedCells());
    // Compares the whole flag word, so a flag beyond these three also fails the test.
    EXPECT_EQ(structure->Flags, TSF_FullyRuled | TSF_SingleRowCells | TSF_AcceptedEarly);
    // Every cell got the text drawn in it.
    const CTableCellsStructure& cells = structure->GetCells();
    for (const CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
        EXPECT_FALSE(cell->ContentRect.IsEmpty());
    }
}

TEST(TableAnalyzer, SmallRuledGridRunsEveryGeneratorAndKeepsTheRuledStructure) {
    CDrawnTablePage page;
    DrawRuledGrid(page, {200, 600, 1000, 1400, 1800}, {300, 400, 500, 600, 700, 800}, false);
    const CTableStructurePtr structure = page.Analyze(CRectangularArea(150, 250, 1850, 850));
    ASSERT_TRUE(structure);
    EXPECT_EQ(structure->GetKind(), TableStructureKind::ExplicitSeparators);
    EXPECT_EQ(ShapeOf(*structure).rows, 5);
    EXPECT_EQ(ShapeOf(*structure).columns, 4);
    // One row less than in the test before, 20 cells instead of 24, and the structure is no longer
    // accepted early although its kind is the same.
    EXPECT_EQ(structure->Flags & TSF_AcceptedEarly, 0u);
}

TEST(TableAnalyzer, HeaderCellSpanningTwoColumnsIsOneCell) {
    CDrawnTablePage page;
    DrawRuledGrid(page, {200, 600, 1000, 1400}, {300, 400, 500, 600, 700}, true);
    const CTableStructurePtr structure = page.Analyze(CRectangularArea(150, 250, 1450, 750));
    ASSERT_TRUE(structure);
    EXPECT_EQ(structure->GetKind(), TableStructureKind::ExplicitSeparators);
    const CGridShape shape = ShapeOf(*structure);
    EXPECT_EQ(shape.rows, 4);
    EXPECT_EQ(shape.columns, 3);
    // Four rows of three would be 12; the merged header takes two places as one cell.
    EXPECT_EQ(shape.cells, 11);
    EXPECT_TRUE(structure->HasMergedCells());
    const CTableCell* header = structure->GetCells().GetFirstCell();
    EXPECT_EQ(header->left, structure->left);
    EXPECT_EQ(header->right, 1000);
    EXPECT_EQ(header->bottom, 400);
    // The merged cell lies across the first inner column line.
    const CSplitLine* firstColumnLine = structure->GetVertSplitLines()[0];
    // The size is asserted first because the next line reads element 0. Merging keeps the column
    // line whole and records the cell that lies over it.
    ASSERT_EQ(firstColumnLine->CellsCrossing.Size(), 1);
    EXPECT_EQ(firstColumnLine->CellsCrossing[0], header);
}

TEST(TableAnalyzer, UnruledColumnsOfNumbersAreSingleLineRows) {
    CDrawnTablePage page;
    for (int row = 0; row < 5; row++) {
        const int top = 300 + row * 80;
        // The words are 120 wide at a step of 400, so 280 white pixels part the columns, while the
        // rows are only 40 apart. No rule is drawn.
        for (const int left : {300, 700, 1100}) {
            page.TextAt(CRectangularArea(left, top, left + 120, top + textHeight));
        }
    }
    const CTableStructurePtr structure = page.Analyze(CRectangularArea(250, 250, 1300, 750));
    ASSERT_TRUE(structure);
    EXPECT_EQ(structure->GetKind(), TableStructureKind::SingleLine);
    const CGridShape shape = ShapeOf(*structure);
    EXPECT_EQ(shape.rows, 5);
    EXPECT_EQ(shape.columns, 3);
    EXPECT_EQ(shape.cells, 15);
    EXPECT_NE(structure->Flags & TSF_SingleRowCells, 0u);
    EXPECT_EQ(structure->Flags & TSF_FullyRuled, 0u);
    // The column lines run through the middle of the white gaps.
    EXPECT_NEAR(structure->GetVertSplitLines()[0]->Position(), 560, 10);
    // The second gap runs from 820 to 1100 and its middle is 960; the first runs from 420 to 700
    // with the middle at 560.
    EXPECT_NEAR(structure->GetVertSplitLines()[1]->Position(), 960, 10);
}

TEST(TableAnalyzer, SingleRowBetweenTwoRulesHasOneRowOfCells) {
    CDrawnTablePage page;
    page.HorzRule(200, 300, 1800);
    page.HorzRule(200, 400, 1800);
    // Words 250 wide at a step of 400 leave gaps of 150, and rows 330 to 370 keep them clear of
    // the rules at 300 and 400.
    for (const int left : {250, 650, 1050, 1450}) {
        page.TextAt(CRectangularArea(left, 330, left + 250, 330 + textHeight));
    }
    const CTableStructurePtr structure = page.Analyze(CRectangularArea(150, 250, 1850, 450));
    ASSERT_TRUE(structure);
    EXPECT_EQ(structure->GetKind(), TableStructureKind::SingleLine);
    const CGridShape shape = ShapeOf(*structure);
    EXPECT_EQ(shape.rows, 1);
    EXPECT_EQ(shape.columns, 4);
    EXPECT_EQ(shape.cells, 4);
    ASSERT_NE(structure->GetTopBorder(), nullptr);
    ASSERT_NE(structure->GetBottomBorder(), nullptr);
    // A thin rule makes a black border, unlike the thick bar of the next test, whose edges are
    // gradients.
    EXPECT_EQ(structure->GetTopBorder()->Point->Flags, SPK_Black);
}

TEST(TableAnalyzer, ThickHeaderBarGivesTwoGradientEdgesAndAHeaderRow) {
    CDrawnTablePage page;
    // The bar is 60 pixels thick, more than the text, with white text inside.
    page.Rule(CRectangularArea(200, 300, 1400, 360), false);
    for (const int left : {300, 700, 1100}) {
        // The last argument marks the text as white on black; its rows 310 to 350 lie inside the
        // bar.
        page.TextAt(CRectangularArea(left, 310, left + 150, 310 + textHeight), true);
    }
    for (int row = 0; row < 4; row++) {
        const int top = 400 + row * 80;
        for (const int left : {300, 700, 1100}) {
            page.TextAt(CRectangularArea(left, top, left + 120, top + textHeight));
        }
    }
    const CTableStructurePtr structure = page.Analyze(CRectangularArea(150, 250, 1450, 750));
    ASSERT_TRUE(structure);
    EXPECT_EQ(structure->GetKind(), TableStructureKind::SingleLine);
    const CGridShape shape = ShapeOf(*structure);
    // The bar counts as a row of its own above the four rows of dark text.
    EXPECT_EQ(shape.rows, 5);
    EXPECT_EQ(shape.columns, 3);
    EXPECT_EQ(shape.cells, 15);
    ASSERT_NE(structure->GetTopBorder(), nullptr);
    // Only the explicit bits are compared, so other bits in the flags do not matter here.
    EXPECT_EQ(structure->GetTopBorder()->Point->Flags & SPK_Explicit, SPK_Gradient);
    // The bar's upper edge serves as the top border, which leaves its lower edge at 360 as the
    // first inner line.
    const CSplitLine* barBottom = structure->GetHorzSplitLines()[0];
    EXPECT_EQ(barBottom->Point->Flags & SPK_Explicit, SPK_Gradient);
    EXPECT_EQ(barBottom->Position(), 360);
    // The bar's row is the header: the body starts below it.
    EXPECT_EQ(structure->GetLeadingRows(), 1);
    EXPECT_EQ(structure->GetBodyRect().top, 360);
}

TEST(TableAnalyzer, RectangleWithoutTableYieldsNoStructure) {
    {
        SCOPED_TRACE("empty");
        CDrawnTablePage page;
        EXPECT_FALSE(page.Analyze(CRectangularArea(100, 100, 900, 900)));
    }
    {
        SCOPED_TRACE("one column of text");
        CDrawnTablePage page;
        for (int row = 0; row < 6; row++) {
            // The words of a row stand 20 apart and are joined into one line, so the gap from 500
            // to 520 must not be taken for a column boundary.
            page.Line({page.Word(CRectangularArea(300, 300 + row * 60, 500, 340 + row * 60)),
                       page.Word(CRectangularArea(520, 300 + row * 60, 800, 340 + row * 60))});
        }
        EXPECT_FALSE(page.Analyze(CRectangularArea(250, 250, 850, 700)));
    }
}

// The same empty rectangle gave no structure in the test above. The third argument asks for the
// fallback instead, so a caller that sets it has to tell this answer by its zero quality.
TEST(TableAnalyzer, FallbackIsOneGeneralCellOfQualityZero) {
    CDrawnTablePage page;
    const CTableStructurePtr structure =
            page.Analyze(CRectangularArea(100, 100, 900, 900), AllTableStructureKinds, true);
    ASSERT_TRUE(structure);
    EXPECT_EQ(structure->GetKind(), TableStructureKind::General);
    EXPECT_EQ(structure->GetCells().GetCellCount(), 1);
    EXPECT_EQ(int(structure->TotalQuality), 0);
    EXPECT_EQ(structure->Flags, 0u);
}

TEST(TableAnalyzer, RuledOnlyMaskKeepsTheRuledGridOfAnUnruledTableFromBeingFound) {
    CDrawnTablePage page;
    for (int row = 0; row < 5; row++) {
        for (const int left : {300, 700, 1100}) {
            page.TextAt(CRectangularArea(left, 300 + row * 80, left + 120, 340 + row * 80));
        }
    }
    // The page holds the same numbers that were found above as a single line table. With the
    // kind's value passed as the mask, the generator that found them does not run.
    EXPECT_FALSE(page.Analyze(CRectangularArea(250, 250, 1300, 750), int(TableStructureKind::ExplicitSeparators)));
}

TEST(TableStructureCache, SameTableIsAnalysedOnceAndEarlyAnswersAreRedone) {
    CDrawnTablePage page;
    DrawRuledGrid(page, {200, 600, 1000, 1400, 1800}, {300, 400, 500, 600, 700, 800, 900}, false);
    const CRectangularArea table(150, 250, 1850, 950);
    BeginTableStructureCache();
    const CTableStructurePtr first = page.Analyze(table);
    const CTableStructurePtr again = page.Analyze(table);
    // Equal pointers show that the second call returned the stored structure and did not build an
    // equal one.
    EXPECT_EQ(first.Get(), again.Get());
    EXPECT_EQ(GetTableStructureCacheSize(), 1);
    // The rest of the test depends on this: only an early answer gives the stricter call below a
    // reason to analyse again.
    ASSERT_NE(first->Flags & TSF_AcceptedEarly, 0u);
    // Early acceptance forbidden: every generator runs and the answer replaces the entry.
    const CTableStructurePtr full = page.Analyze(table, AllTableStructureKinds, false, false);
    ASSERT_TRUE(full);
    // The first structure is still held here, so its address cannot have been reused and the
    // comparison is sound.
    EXPECT_NE(full.Get(), first.Get());
    EXPECT_EQ(full->Flags & TSF_AcceptedEarly, 0u);
    // An ordinary call now gets the full answer, and the size of 1 shows that it took the place of
    // the early one.
    EXPECT_EQ(page.Analyze(table).Get(), full.Get());
    EXPECT_EQ(GetTableStructureCacheSize(), 1);
    EndTableStructureCache();
    EXPECT_EQ(GetTableStructureCacheSize(), 0);
    // Ending empties the cache and closes it, so a second end without a new beginning is an
    // internal error.
    EXPECT_EQ(InternalErrorSourceOf([] { EndTableStructureCache(); }), "AnalysisCache");
}

TEST(TableStructureCache, BeginningTwiceIsAnInternalError) {
    BeginTableStructureCache();
    EXPECT_EQ(InternalErrorSourceOf([] { BeginTableStructureCache(); }), "AnalysisCache");
    // The failed second beginning leaves the first in force, and this call still has a cache to
    // end.
    EndTableStructureCache();
}

TEST(TableGeneratorMask, AttributeWordChoosesTheGenerators) {
    // Without an attribute word no generator is left out.
    EXPECT_EQ(GetTableGeneratorMask(nullptr, false), AllTableStructureKinds);
}

TEST(TableLines, WordsOfEachRowBecomeOneLine) {
    CDrawnTablePage page;
    for (const int top : {300, 400}) {
        for (const int left : {300, 420, 540}) {
            page.Word(CRectangularArea(left, top, left + 100, top + textHeight));
        }
    }
    CImageObjectList lines;
    CImageObjectList additional;
    CObjectsMap<CImageObject> map;
    PrepareTableLines(CRectangularArea(250, 250, 700, 500), *page.objects, lines, additional, map);
    ASSERT_EQ(lines.NumberOfChildren(), 2);
    for (const CImageObject* line = lines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        EXPECT_EQ(static_cast<const CLineImageObject*>(line)->Words.Size(), 3);
        EXPECT_EQ(line->left, 300);
        // The third word starts at 540 and is 100 wide, so the line ends at 640. The gaps of 20
        // between the words do not break it.
        EXPECT_EQ(line->right, 640);
    }
    // The lines are left to the caller, which has to delete them.
    lines.DeleteAll();
}

// The letters of a turned word come out of the line builder one line each; where
// the letters, rebuilt to run downwards, make fewer words than there are stacked
// lines, the stack becomes one vertical line holding their words. A stack whose
// letters stay a word each (one-figure rows), or whose downward line is not long
// for its width, stays as it is.
TEST(TableLines, StackedLettersOfTurnedTextBecomeOneVerticalLine) {
    // Static because the lambda below captures nothing and can reach a local variable of this
    // function only in that way. Each case assigns it anew.
    static CDownwardLine downward;
    // The page has five stacked words and one separate word, so 6 lines mean the stack stayed and
    // 2 that it was joined. One word is fewer than five and 145 is long for a width of 40, so the
    // first case joins. Five words are not fewer, and a height of 70 is not long enough.
    struct Case {
        CRectangularArea rect;
        int words;
        int expectedLines;
    } cases[] = {{CRectangularArea(500, 300, 540, 445), 1, 2},
                 {CRectangularArea(500, 300, 540, 445), 5, 6},
                 {CRectangularArea(500, 300, 540, 370), 1, 6}};
    // The connections are shared by the whole program, so a copy is kept and put back after the
    // loop. Otherwise later tests would get the replaced function.
    const CTableConnections saved = TableConnections();
    TableConnections().findDownwardLines = [](const OxObj::CArray<CImageObject*>&, int,
                                              OxObj::CArray<CDownwardLine>& out) { out.Add(downward); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        downward = CDownwardLine{c.rect, c.words, false};
        CDrawnTablePage page;
        page.Word(CRectangularArea(200, 300, 400, 340));
        // Tops run from 300 to 420 in steps of 30, and the last word ends at 445, the bottom of
        // the taller rectangles.
        for (int top = 300; top < 450; top += 30) {
            page.Word(CRectangularArea(500, top, 540, top + 25));
        }
        CImageObjectList lines;
        CImageObjectList additional;
        CObjectsMap<CImageObject> map;
        PrepareTableLines(CRectangularArea(150, 250, 700, 500), *page.objects, lines, additional, map);
        EXPECT_EQ(lines.NumberOfChildren(), c.expectedLines);
        int vertical = 0;
        for (const CImageObject* line = lines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
            if (line->IsVertical()) {
                vertical++;
                // The joined line keeps the five words of the page, although the replaced function
                // reports one.
                EXPECT_EQ(static_cast<const CLineImageObject*>(line)->Words.Size(), 5);
                EXPECT_EQ(line->Rect(), CRectangularArea(500, 300, 540, 445));
            }
        }
        EXPECT_EQ(vertical, c.expectedLines == 2 ? 1 : 0);
        lines.DeleteAll();
    }
    TableConnections() = saved;
}
