/*
 * Checks how candidate table structures are scored against each other and how a possible split
 * line is rated, on grids laid out by hand. Helpers in the unnamed namespace build small
 * structures over drawn pages; the tests wrap raw pointers to them in CTableCandidate and call the
 * comparison functions one at a time. In those comparisons a positive score speaks for the first
 * argument and a negative one for the second. The pages and smart pointers are locals that have to
 * outlive the candidates made from them. The estimator tests instead rate lines against the words
 * and rules of one page, with a structure built on another.
 */
#include <gtest/gtest.h>

#include "Tests/DrawnTablePage.h"
#include "Tests/TableStructureFixtures.h"
#include "Stages/Tables/Quality/SplitEstimator.h"
#include "Stages/Tables/Quality/TableCandidateComparator.h"
#include "Stages/Tables/Quality/TableContinuationBonusCalculator.h"
#include "TestSupport/InternalErrorCatcher.h"

namespace {

const int textHeight = 40;

// A white grid of three columns over x 100..1000 whose rows run from top to bottom
// every 100 pixels, with one word in every cell.
CTableStructurePtr ThreeColumnGrid(CDrawnTablePage& page, int top, int bottom, int th = textHeight) {
    std::initializer_list<int> xs = {100, 400, 700, 1000};
    OxObj::CArray<int> ys;
    for (int y = top; y <= bottom; y += 100) {
        ys.Add(y);
    }
    for (int k = 0; k + 1 < ys.Size(); k++) {
        for (auto x = xs.begin(); x + 1 != xs.end(); ++x) {
            // Centres a word 200 wide in its 300 wide column: between the lines at 100 and 400 it
            // runs from 150 to 350, 50 clear of both.
            const int left = (*x + *(x + 1) - 200) / 2;
            // Here th only shifts the word; its height stays textHeight, so a th of 0 or -1 still
            // gives real words. Between row lines at 100 and 200 the default gives y = (300 - 40)
            // / 2 = 130, a word from 130 to 170.
            const int y = (ys[k] + ys[k + 1] - th) / 2;
            page.TextAt(CRectangularArea(left, y, left + 200, y + textHeight));
        }
    }
    const CRectangularArea rect(100, top, 1000, bottom);
    const CTableBandArray bands;
    CSplitLineOwner none[4];
    CTableStructurePtr s(new CTableStructure(rect, th, TableStructureKind::General, page.lines, bands, bands, nullptr,
                                             nullptr, nullptr, nullptr));
    CSplitLineArray rows;
    CSplitLineArray columns;
    // The first and last entries of ys are the table's own top and bottom, so only those between
    // them become row lines: 100 to 400 gives lines at 200 and 300, hence three rows.
    for (int k = 1; k + 1 < ys.Size(); k++) {
        rows.Add(GridLine(true, ys[k], 100, 1000, SPK_White));
    }
    columns.Add(GridLine(false, 400, top, bottom, SPK_White));
    columns.Add(GridLine(false, 700, top, bottom, SPK_White));
    s->SetSplitLines(none[0], none[1], none[2], none[3], rows, columns);
    s->Finish();
    CTableCellsStructure& cells = s->GetCells();
    // Widens each ContentRect over the rectangles of the cell's objects; a cell without objects
    // keeps the rectangle it had.
    for (CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
        for (const CImageObject* object : cell->Objects) {
            cell->ContentRect.Union(cell->ContentRect, object->Rect());
        }
    }
    return s;
}

// The column line at 500 makes two columns, and n row positions make n + 1 rows, so an empty list
// stands for a single row of two cells.
CTableStructurePtr RowsGrid(CDrawnTablePage& page, std::initializer_list<int> rows) {
    return MakeGrid(page, CRectangularArea(100, 100, 900, 2000), textHeight, CGridLines{{500}, rows, SPK_White, 0});
}

} // namespace

TEST(TableCandidateComparator, EqualCandidatesKeepTheFirst) {
    CDrawnTablePage pageA;
    CDrawnTablePage pageB;
    const CTableStructurePtr a = ThreeColumnGrid(pageA, 100, 400);
    const CTableStructurePtr b = ThreeColumnGrid(pageB, 100, 400);
    const CTableCandidate first(a.Get(), 700, 600);
    const CTableCandidate second(b.Get(), 700, 600);
    EXPECT_EQ(TableCandidateComparator::Compare(first, second), 0);
    // On a tie IsBetter holds in both directions: it means "at least as good", so whichever
    // candidate is passed first wins. That also makes it unfit as a strict ordering for a sort.
    EXPECT_TRUE(TableCandidateComparator::IsBetter(first, second));
    EXPECT_TRUE(TableCandidateComparator::IsBetter(second, first));
}

TEST(TableCandidateComparator, QualityGapAndSizeCriteria) {
    CDrawnTablePage pages[4];
    const CTableStructurePtr two = RowsGrid(pages[0], {1000});
    const CTableStructurePtr six = RowsGrid(pages[1], {300, 600, 900, 1200, 1500});
    const CTableStructurePtr one = RowsGrid(pages[2], {});
    const CTableStructurePtr many = RowsGrid(
            pages[3], {200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200, 1300, 1400, 1500, 1600, 1700});
    // The third arguments lean the other way here, yet the lead of 1024 in the second argument
    // still gives +100. In the next check the second arguments are equal and a lead of 1024 in the
    // third gives 64.
    EXPECT_EQ(CompareByQuality(CTableCandidate(two.Get(), 1024, 0), CTableCandidate(six.Get(), 0, 1024)), 100);
    EXPECT_EQ(CompareByGap(CTableCandidate(two.Get(), 0, 1024), CTableCandidate(six.Get(), 0, 0)), 64);
    // The expected scores equal the ratio of the row counts less one: 6 / 2 - 1 = 2, 6 / 1 - 1 = 5
    // and 17 / 1 - 1 = 16. Swapping the candidates only flips the sign.
    struct Case {
        const char* name;
        const CTableStructure* first;
        const CTableStructure* second;
        int expected;
    } cases[] = {
            {"six rows against two", six.Get(), two.Get(), 2},
            {"six rows against one", six.Get(), one.Get(), 5},
            {"two rows against six", two.Get(), six.Get(), -2},
            {"seventeen rows against one, capped", many.Get(), one.Get(), 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CompareBySize(CTableCandidate(c.first, 0, 0), CTableCandidate(c.second, 0, 0)), c.expected);
    }
}

TEST(TableContinuationBonus, OuterColumnsRunningOnBelowTheInnerTableEarnTheBonus) {
    // The inner table is the upper half of the outer one: the outer column lines run
    // on below it between cells with words on both sides, 4 for each such cell.
    CDrawnTablePage outerPage;
    CDrawnTablePage innerPage;
    const CTableStructurePtr outer = ThreeColumnGrid(outerPage, 100, 700);
    const CTableStructurePtr inner = ThreeColumnGrid(innerPage, 100, 400);
    const CTableContinuationBonusCalculator calculator(*outer, *inner);
    // Below the inner table the outer one has three rows, from 400 to 700. Each of the two column
    // lines has a cell on both sides in each row, so six cells a line at 4 apiece: 2 * 4 * 6 = 48.
    EXPECT_EQ(calculator.GetVerticalBonus(), 2 * 4 * 6);
    // Both tables run from x 100 to 1000, so no part of the outer one lies to the left or right of
    // the inner one.
    EXPECT_EQ(calculator.GetHorizontalBonus(), 0);
    EXPECT_EQ(GetContinuationBonus(*outer, *inner), 48);

    // The outer table includes the inner one, so the division criterion speaks for it
    // whichever way round the two are given.
    const CTableCandidate whole(outer.Get(), 600, 600);
    const CTableCandidate half(inner.Get(), 600, 600);
    EXPECT_TRUE(IsTableIncluded(*outer, *inner));
    EXPECT_FALSE(IsTableIncluded(*inner, *outer));
    EXPECT_EQ(CompareIncludingByDivision(whole, half), 48);
    EXPECT_EQ(CompareIncludingByDivision(half, whole), -48);
    EXPECT_TRUE(TableCandidateComparator::IsBetter(whole, half));
    EXPECT_FALSE(TableCandidateComparator::IsBetter(half, whole));
}

TEST(TableContinuationBonus, InnerTableSpanningTheOuterVerticallyHasNoVerticalBonus) {
    CDrawnTablePage outerPage;
    CDrawnTablePage innerPage;
    const CTableStructurePtr outer = ThreeColumnGrid(outerPage, 100, 400);
    const CTableStructurePtr inner = ThreeColumnGrid(innerPage, 100, 400);
    // Both grids run from 100 to 400, so no outer column line reaches past the inner table.
    EXPECT_EQ(CTableContinuationBonusCalculator(*outer, *inner).GetVerticalBonus(), 0);
}

TEST(TableCandidateComparator, WhiteInclusionWithoutInnerTextHeightIsNeutral) {
    // A white outer table around a ruled inner one whose first rows' words touch
    // across the column lines: the score grows with the overlap, measured in the
    // inner table's text heights; without a text height the score stays neutral.
    for (const int th : {textHeight, 0, -1}) {
        SCOPED_TRACE(th);
        CDrawnTablePage outerPage;
        CDrawnTablePage innerPage;
        const CTableStructurePtr outer = ThreeColumnGrid(outerPage, 100, 900);
        const CTableStructurePtr inner = ThreeColumnGrid(innerPage, 300, 600, th);
        CTableCellsStructure& cells = outer->GetCells();
        for (CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
            if (cell->bottom <= 300 && !cell->ContentRect.IsEmpty()) {
                cell->ContentRect.left = static_cast<std::int16_t>(cell->left - 10);
                cell->ContentRect.right = static_cast<std::int16_t>(cell->right + 10);
            }
        }
        // The inner table comes first here, the reverse of the order in the continuation bonus
        // calls.
        const int score = GetWhiteInclusionScore(*inner, *outer);
        if (th > 0) {
            EXPECT_GT(score, 0);
        } else {
            EXPECT_EQ(score, 0);
        }
    }
}

TEST(SplitEstimator, RuleInAnEmptyGapIsACleanSplit) {
    CDrawnTablePage page;
    page.Word(CRectangularArea(200, 120, 400, 160));
    page.Word(CRectangularArea(200, 300, 400, 340));
    page.Word(CRectangularArea(200, 450, 400, 490));
    OxObj::CArray<CImageObject*> words;
    // Only pointers are copied: the page's list still holds the objects, so the page has to
    // outlive this array.
    for (CImageObject* o = page.objects->Objects().First(); o != nullptr; o = CImageObjectList::Next(o)) {
        words.Add(o);
    }
    // The structure gets a page of its own, so building it cannot add anything to the objects
    // being rated.
    CDrawnTablePage structurePage;
    const CRectangularArea examined(100, 100, 900, 500);
    const CTableStructurePtr s = MakeGrid(structurePage, examined, textHeight, CGridLines{{}, {220}, SPK_White, 0});
    const CSplitEstimator estimator(examined, *page.objects, words, *s, true);

    // The rule at 220 to 224 lies in the gap between the words ending at 160 and starting at 300.
    // The first word lies between it and the line above, the second between it and the line below.
    const CSplitPoint rule(true, CRectangularArea(100, 220, 900, 224), SPK_Black);
    const CSplitPoint above(true, CRectangularArea(100, 104, 900, 108), SPK_Black);
    const CSplitPoint below(true, CRectangularArea(100, 400, 900, 404), SPK_Black);
    const CSplitPoint throughWords(true, CRectangularArea(100, 140, 900, 144), SPK_Black);
    struct Case {
        const char* name;
        const CSplitPoint* point;
        const CSplitPoint* previous;
        const CSplitPoint* next;
        int kind;
        int score;
    } cases[] = {
            // Strict, nothing on either side: 409 x 1024 >> 10, score -12 + 8.
            {"alone", &rule, nullptr, nullptr, 3, -4},
            {"ink on both sides", &rule, &above, &below, 1, 8},
            {"ink on one side", &rule, &above, nullptr, 2, -12 + ((20 * 819 + 512) >> 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for every case, to a kind that no case expects, so that a result left from the
        // previous case cannot pass.
        int kind = -1;
        int score = 0;
        estimator.Estimate(*c.point, c.previous, c.next, true, kind, score);
        EXPECT_EQ(kind, c.kind);
        // A rating r scores -12 + ((20 * r + 512) >> 10), where 512 rounds to the nearest. So 409
        // gives -12 + 8 = -4 and 819 gives -12 + 16 = 4; the 8 of the middle case is what r = 1024
        // would give.
        EXPECT_EQ(score, c.score);
    }
    const CSplitEstimator::CGapRating inked = estimator.RateSplitPoint(throughWords);
    EXPECT_TRUE(inked.uncertain);
    int kind = -1;
    int score = 0;
    estimator.Estimate(throughWords, &above, &below, true, kind, score);
    // Crossing the word at 120 to 160 gives kind 0 even with ink between the point and both
    // neighbours.
    EXPECT_EQ(kind, 0);
    const CSplitPoint column(false, CRectangularArea(500, 100, 504, 500), SPK_Black);
    // The estimator rates row points here; a column point raises an internal error instead of
    // getting a rating.
    EXPECT_EQ(InternalErrorSourceOf([&] { estimator.Estimate(column, nullptr, nullptr, true, kind, score); }),
              "SplitEstimator");
}

TEST(SplitEstimator, OverlappingSeparatorZonesBecomeOne) {
    CDrawnTablePage page;
    page.VertRule(500, 100, 500);
    page.VertRule(504, 100, 500);
    page.VertRule(800, 100, 500);
    const OxObj::CArray<CImageObject*> none;
    CDrawnTablePage structurePage;
    const CRectangularArea examined(100, 100, 900, 500);
    const CTableStructurePtr s = MakeGrid(structurePage, examined, textHeight, CGridLines{{}, {}, SPK_White, 0});
    const CSplitEstimator estimator(examined, *page.objects, none, *s, false);
    ASSERT_EQ(estimator.Zones().Size(), 2);
    // The first two rules cover 498 to 502 and 502 to 506. Widened by 40 / 4 + 1 = 11 on both
    // sides they overlap and join into 487 to 517, while the rule at 800 stays a zone of its own.
    EXPECT_EQ(estimator.Zones()[0].left, 498 - (textHeight / 4 + 1));
    EXPECT_EQ(estimator.Zones()[0].right, 506 + (textHeight / 4 + 1));
}

TEST(TableCandidateComparator, RowRuledContinuationNeedsTextHeightsAndDifferentRows) {
    CDrawnTablePage pages[4];
    const CTableStructurePtr unknown = ThreeColumnGrid(pages[0], 100, 700, -1);
    const CTableStructurePtr whole = ThreeColumnGrid(pages[1], 100, 700);
    const CTableStructurePtr same = ThreeColumnGrid(pages[2], 100, 700);
    const CTableStructurePtr half = ThreeColumnGrid(pages[3], 100, 400);
    // The zero arguments keep the score down to what the two structures show.
    const auto score = [](const CTableStructure& a, const CTableStructure& b) {
        return compareExplHorzSepTableAndVertCont(CTableCandidate(&a, 0, 0), CTableCandidate(&b, 0, 0));
    };
    EXPECT_EQ(score(*unknown, *half), 0);
    // Both tables have the same six rows, so neither continues past the other.
    EXPECT_EQ(score(*whole, *same), 0);
    // White row lines carry no explicit coverage: no continuation behind rules.
    EXPECT_EQ(score(*whole, *half), 0);
}
