// The table finder's hypotheses, its filters and its failure handling, the
// common-text cells merger and the contents-entry tests, on objects placed by hand.
#include <gtest/gtest.h>

#include "Tests/DrawnTablePage.h"
#include "Page/Interpretation/WordQualities.h"
#include "Page/Images/ImagesAndObjectsStore.h"
#include "Stages/Tables/Generators/CommonTextTableCellsMerger.h"
#include "Stages/Tables/Generators/DigitBodyTableStructureGenerator.h"
#include "Stages/Tables/TableAnalyzer.h"
#include "Stages/TableFinder/ContentsEntryGeometry.h"
#include "Stages/TableFinder/TableObjectExtractor.h"
#include "Stages/TableFinder/TableObjectHypothesesFinder.h"
#include "Tests/TableStructureFixtures.h"
#include "TestSupport/InternalErrorCatcher.h"

namespace {

// Ten short lines of words inside the box [left, right) x [top, bottom).
void WordsInBox(CDrawnTablePage& page, int left, int top, int right, int bottom) {
    for (int y = top + 20; y + 40 < bottom; y += 60) {
        for (int x = left + 20; x + 120 < right; x += 200) {
            page.Word(CRectangularArea(x, y, x + 120, y + 40));
        }
    }
}

void Box(CDrawnTablePage& page, int left, int top, int right, int bottom) {
    page.HorzRule(left, top, right);
    page.HorzRule(left, bottom, right);
    page.VertRule(left + 2, top - 2, bottom + 2);
    page.VertRule(right - 2, top - 2, bottom + 2);
}

CTableHypothesisArray FindHypotheses(CDrawnTablePage& page, const Rgn::CRegion& region) {
    CTableObjectHypothesesFinder finder(region, *page.objects, false, false);
    CTableHypothesisArray hypotheses;
    finder.FindHypotheses(hypotheses);
    return hypotheses;
}

const Rgn::CRegion page300(OxObj::CRect(0, 0, 2550, 3300));

// A store over the drawn page's objects.
OxObj::CPtr<CImagesAndObjectsStore> StoreOf(CDrawnTablePage& page) {
    OxObj::CPtr<CImagesAndObjectsStore> store(new CImagesAndObjectsStore(nullptr, OxObj::CRect(0, 0, 2550, 3300)));
    store->SetObjects(page.objects.Get());
    return store;
}

// A column-mode extractor over the whole drawn page.
struct CExtractorOnPage {
    explicit CExtractorOnPage(CDrawnTablePage& page)
        : store(StoreOf(page)), extractor(page300, *store, none, true, true, false) {}
    OxObj::CPtr<CImagesAndObjectsStore> store;
    OxObj::CArray<Rgn::CRegion> none;
    CTableObjectExtractor extractor;
};

// An extractor whose table analysis finds no structure for any rectangle.
class CBlindExtractor : public CTableObjectExtractor {
public:
    using CTableObjectExtractor::CTableObjectExtractor;
    int analyses = 0;

protected:
    CTableStructurePtr AnalyzeTableRect(const CRectangularArea&, int, bool) override {
        analyses++;
        return CTableStructurePtr();
    }
};

} // namespace

TEST(TableHypothesesFinder, AClosedBoxOfRulesIsAFrameHypothesis) {
    CDrawnTablePage page;
    Box(page, 100, 200, 1000, 800);
    WordsInBox(page, 100, 200, 1000, 800);
    const CTableHypothesisArray hypotheses = FindHypotheses(page, page300);
    ASSERT_FALSE(hypotheses.IsEmpty());
    EXPECT_EQ(hypotheses[0].source, THS_Frame);
    EXPECT_EQ(hypotheses[0].rect, CRectangularArea(100, 198, 1000, 802));
    // Every rectangle is proposed once.
    for (int i = 0; i < hypotheses.Size(); i++) {
        for (int j = i + 1; j < hypotheses.Size(); j++) {
            EXPECT_NE(hypotheses[i].rect, hypotheses[j].rect);
        }
    }
}

TEST(TableHypothesesFinder, RulesWithoutTextOrOutsideTheRegionProposeNothing) {
    CDrawnTablePage empty;
    Box(empty, 100, 200, 1000, 800);
    EXPECT_TRUE(FindHypotheses(empty, page300).IsEmpty());
    // The region holds the text but cuts through the box: no rule of it takes part.
    CDrawnTablePage cut;
    Box(cut, 100, 200, 1000, 800);
    WordsInBox(cut, 100, 200, 1000, 800);
    const CTableHypothesisArray hypotheses = FindHypotheses(cut, Rgn::CRegion(OxObj::CRect(50, 150, 900, 900)));
    for (const TableHypothesis& hypothesis : hypotheses) {
        EXPECT_NE(hypothesis.source, THS_Frame);
    }
}

TEST(TableHypothesesFinder, ThreeEqualParallelRulesAreAParallelHypothesis) {
    CDrawnTablePage page;
    for (int y : {300, 400, 500}) {
        page.HorzRule(200, y, 1200);
        page.Word(CRectangularArea(250, y + 30, 400, y + 70));
    }
    const CTableHypothesisArray hypotheses = FindHypotheses(page, page300);
    bool parallel = false;
    for (const TableHypothesis& hypothesis : hypotheses) {
        if (hypothesis.source == THS_Parallel) {
            parallel = true;
            EXPECT_LE(hypothesis.rect.top, 298);
            EXPECT_GE(hypothesis.rect.bottom, 502);
        }
    }
    EXPECT_TRUE(parallel);
}

// Without a typical text height the 8-point default decides what is big: a speck
// beside a column table leaves it free, a word-sized letter object blocks it.
TEST(TableObjectExtractor, WithoutATypicalHeightASpeckDoesNotBlockTheSide) {
    CDrawnTablePage page;
    ASSERT_EQ(page.objects->TypicalLetterHeight(), -1);
    CImageObject* speck = page.Word(CRectangularArea(120, 320, 125, 325));
    static_cast<CSimpleImageObject*>(speck)->ClassBitsForUpdate() = CImageObjectClassBits(0);
    CExtractorOnPage speckPage(page);
    const CRectangularArea band(100, 300, 400, 400);
    EXPECT_FALSE(speckPage.extractor.HasBlockingContent(band));

    CDrawnTablePage lettered;
    CImageObject* letter = lettered.Word(CRectangularArea(120, 320, 170, 370));
    ASSERT_GE(static_cast<int>(GetTextQuality(*letter)), 768);
    CExtractorOnPage letterPage(lettered);
    EXPECT_TRUE(letterPage.extractor.HasBlockingContent(band));
}

// A rectangle the table analysis finds no structure for is no table; the search of
// the page goes on instead of failing.
TEST(TableObjectExtractor, AHypothesisWithoutAStructureIsSkipped) {
    CDrawnTablePage page;
    Box(page, 100, 200, 1000, 800);
    WordsInBox(page, 100, 200, 1000, 800);
    OxObj::CPtr<CImagesAndObjectsStore> store = StoreOf(page);
    const OxObj::CArray<Rgn::CRegion> none;
    CBlindExtractor extractor(page300, *store, none, true, false, false);
    CTableObjectArray tables;
    EXPECT_EQ(InternalErrorSourceOf([&] { extractor.Extract(tables); }), "");
    EXPECT_GE(extractor.analyses, 1);
    EXPECT_TRUE(tables.IsEmpty());
}

// What the cells of a grid hold.
enum class CellContents {
    // two lines of three words
    Words,
    // one figure, a whole word of good letters
    Figures,
    // pieces of a drawing: blobs that the letter classifier may take for
    // letters, but crowded over each other, no wider than high
    DrawingPieces,
    // what is left of a photograph's tones after the texture search: lone
    // solid blobs of varied size that the classifier rates as middling letters
    PhotographBlobs,
};

// A text object of middling letter class, as the classifier rates a
// photograph's blobs.
CImageObject* MiddlingLetter(CDrawnTablePage& page, const CRectangularArea& rect) {
    CImageObject* blob = page.Word(rect);
    static_cast<CSimpleImageObject*>(blob)->ClassBitsForUpdate() = CImageObjectClassBits(ClassBit9 | ClassBit15);
    return blob;
}

// A frame of rules cut into a grid of two columns and three rows, as a
// drawing of fine lines (an engraving's frame and its hatching) or the
// remains of a photograph make one, each cell holding the contents.
void GridWithContents(CDrawnTablePage& page, CellContents contents) {
    const int left = 300, top = 400, right = 1500, bottom = 1300;
    Box(page, left, top, right, bottom);
    page.VertRule((left + right) / 2, top, bottom);
    page.HorzRule(left, top + 300, right);
    page.HorzRule(left, top + 600, right);
    for (int row = 0; row < 3; row++) {
        for (int column = 0; column < 2; column++) {
            const int x = left + column * 600 + 60;
            for (int line = 0; line < 2; line++) {
                const int y = top + row * 300 + 70 + line * 90;
                switch (contents) {
                case CellContents::Words:
                    page.Line({page.Word(CRectangularArea(x, y, x + 120, y + 40)),
                               page.Word(CRectangularArea(x + 160, y, x + 280, y + 40)),
                               page.Word(CRectangularArea(x + 320, y, x + 440, y + 40))});
                    break;
                case CellContents::Figures:
                    page.Line({page.Word(CRectangularArea(x, y, x + 30 + 20 * row, y + 40))});
                    break;
                case CellContents::DrawingPieces:
                    page.Line({page.Word(CRectangularArea(x, y, x + 40, y + 40)),
                               page.Word(CRectangularArea(x + 10, y + 5, x + 50, y + 45)),
                               page.Word(CRectangularArea(x + 20, y, x + 60, y + 40))});
                    break;
                case CellContents::PhotographBlobs:
                    page.Line({MiddlingLetter(page, CRectangularArea(x + 20 * line, y, x + 40 + 6 * row + 20 * line,
                                                                     y + 26 + 4 * column))});
                    break;
                }
            }
        }
    }
}

// The table finder takes the grid for a table when its cells hold text, a
// figure to a line included, and not when they hold pieces of a drawing or
// the blobs left of a photograph.
TEST(TableObjectExtractor, AGridIsATableOnlyWhenItsCellsHoldText) {
    const struct {
        const char* name;
        CellContents contents;
        bool table;
    } cases[] = {
            {"words", CellContents::Words, true},
            {"one figure a line", CellContents::Figures, true},
            {"pieces of a drawing", CellContents::DrawingPieces, false},
            {"blobs of a photograph", CellContents::PhotographBlobs, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDrawnTablePage page;
        GridWithContents(page, c.contents);
        CExtractorOnPage on(page);
        CTableObjectArray tables;
        on.extractor.Extract(tables);
        EXPECT_EQ(tables.IsEmpty(), !c.table);
    }
}

// A chart's frame and grid lines: six columns and four rows of ruled cells,
// the key (a line of words) in the top right cell and nothing else in the
// cells. With curves, the pieces of a drawing that the letter classifier does
// not take for letters run across the grid.
void ChartGrid(CDrawnTablePage& page, bool curves) {
    const int left = 300, top = 400, column = 200, row = 150;
    for (int x = 0; x <= 6; x++) {
        page.VertRule(left + x * column, top - 2, top + 4 * row + 2);
    }
    for (int y = 0; y <= 4; y++) {
        page.HorzRule(left, top + y * row, left + 6 * column);
    }
    const int keyLeft = left + 5 * column + 30, keyTop = top + 50;
    page.Line({page.Word(CRectangularArea(keyLeft, keyTop, keyLeft + 60, keyTop + 40)),
               page.Word(CRectangularArea(keyLeft + 80, keyTop, keyLeft + 140, keyTop + 40))});
    if (!curves) {
        return;
    }
    // One thin curve rising from the bottom left to the top right corner, in
    // steps of 20 pixels: its box holds the key, its ink is a sliver of it.
    auto* curve = new CNonRectangularSimpleImageObject();
    Rgn::CRegion ink;
    CRectangularArea box;
    for (int step = 0; step < 59; step++) {
        const int x = left + 10 + step * 20;
        const int y = top + 4 * row - 30 - step * 9;
        const CRectangularArea dot(x, y, x + 20, y + 6);
        Rgn::CRegion piece(dot.ToRect());
        ink.Combine(piece, Rgn::UniteRuns);
        box.Union(box, dot);
    }
    curve->SetRect(box);
    curve->SetRegion(ink);
    page.objects->Objects().AddLast(curve);
}

// An empty ruled grid with a key is a form the finder may keep; the same grid
// with a drawing running across its empty cells is a chart, no table.
TEST(TableObjectExtractor, AGridWithADrawingAcrossItsEmptyCellsIsNoTable) {
    for (const bool curves : {false, true}) {
        SCOPED_TRACE(curves ? "curves across the grid" : "an empty grid");
        CDrawnTablePage page;
        ChartGrid(page, curves);
        CExtractorOnPage on(page);
        CTableObjectArray tables;
        on.extractor.Extract(tables);
        EXPECT_EQ(tables.IsEmpty(), curves);
    }
}

TEST(CommonTextTableCellsMerger, AHeadingAcrossAWhiteGapJoinsItsCellsButNotAcrossARule) {
    struct CCase {
        std::uint32_t columnKind;
        TableStructureKind kind;
        int cells;
    } cases[] = {{SPK_White, TableStructureKind::General, 5},
                 {SPK_Black, TableStructureKind::General, 6},
                 {SPK_White, TableStructureKind::TwoTextColumns, 6}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.columnKind << " " << static_cast<int>(c.kind));
        CDrawnTablePage page;
        // A heading of two words over both columns, one word in each body cell.
        page.Line({page.Word(CRectangularArea(120, 120, 330, 160)), page.Word(CRectangularArea(360, 120, 680, 160))});
        FillCells(page, {100, 400, 700}, {200, 300, 400}, 40, 120);
        CGridLines grid{{400}, {200, 300}, SPK_White, 0};
        CTableStructurePtr structure = MakeGrid(page, CRectangularArea(100, 100, 700, 400), 40, grid, c.kind);
        if (c.columnKind != SPK_White) {
            // The column line carries a rule along its whole length.
            CSplitPoint& column = *structure->GetVertSplitLines()[0]->Point;
            column.Intervals[0].flags = c.columnKind;
            column.Recalculate();
        }
        CCommonTextTableCellsMerger().MergeCells(*structure);
        EXPECT_EQ(structure->GetCells().GetCellCount(), c.cells);
        EXPECT_TRUE(structure->GetCells().IsValid());
    }
}

TEST(ContentsEntryGeometry, LeadersBandsAndObjectsBetweenEntries) {
    // An entry from x 100 to 900 whose text band runs from 200 to 240 (tolerance 5).
    const CContentsEntryGeometry entry{CRectangularArea(100, 190, 900, 250), 200, 240};
    struct CCase {
        CRectangularArea rect;
        bool vertical;
        bool leader;
        bool inBand;
    } cases[] = {
            {CRectangularArea(500, 236, 900, 240), false, true, true},  // touches the right edge
            {CRectangularArea(500, 236, 700, 246), false, false, true}, // bottom 6 below the base line
            {CRectangularArea(500, 236, 700, 240), true, true, true},   // a leader, but turned
            {CRectangularArea(50, 210, 300, 230), false, false, false}, // starts before the entry
            {CRectangularArea(200, 244, 300, 250), false, false, true}, // within the tolerance below
    };
    CImageObjectList objects;
    for (const CCase& c : cases) {
        auto* object = new CAnchorImageObject(c.rect);
        object->SetFlags(c.vertical ? ImageObjectVerticalFlag : 0);
        objects.AddLast(object);
        EXPECT_EQ(IsLeaderOnBaseLine(*object, entry), c.leader) << c.rect.left << "," << c.rect.bottom;
        EXPECT_EQ(IsInEntryBand(*object, entry), c.inBand) << c.rect.left << "," << c.rect.bottom;
    }
    EXPECT_TRUE(HasLeaderOnBaseLine(objects, entry, 800, 900));
    // Only the turned leader lies in [600, 650): a turned object is never a leader.
    CImageObjectList turned;
    auto* onlyTurned = new CAnchorImageObject(CRectangularArea(500, 236, 700, 240));
    onlyTurned->SetFlags(ImageObjectVerticalFlag);
    turned.AddLast(onlyTurned);
    EXPECT_FALSE(HasLeaderOnBaseLine(turned, entry, 600, 650));

    // Between a title entry and its page number: the first horizontal object in list order.
    const CContentsEntryGeometry title{CRectangularArea(100, 300, 700, 340), 300, 340};
    const CContentsEntryGeometry number{CRectangularArea(1100, 300, 1200, 340), 300, 340};
    CImageObjectList between;
    auto* far = new CAnchorImageObject(CRectangularArea(420, 320, 1140, 330));
    auto* near = new CAnchorImageObject(CRectangularArea(700, 320, 1100, 330));
    between.AddLast(new CAnchorImageObject(CRectangularArea(300, 320, 1000, 330))); // starts before the middle
    between.AddLast(far);
    between.AddLast(near);
    EXPECT_EQ(FindObjectBetween(number, between, title), far);

    OxObj::CArray<CContentsItemGeometry> items;
    EXPECT_TRUE(GetItemsRect(items).IsEmpty());
    items.Add(CContentsItemGeometry{&title, &number, near});
    items.Add(CContentsItemGeometry{&entry, &entry, nullptr});
    EXPECT_EQ(GetItemsRect(items), CRectangularArea(100, 190, 1200, 340));
    const CAnchorImageObject onEntry(CRectangularArea(500, 236, 900, 240));
    EXPECT_TRUE(IsInAnyPairBand(items, onEntry));
    EXPECT_FALSE(IsInAnyPairBand(items, *far));
}

// A stub of labels wider than eight line heights, a ruled header row of words and a
// body of short figures: the digit-body generator keeps the header row and the stub
// apart from the body.
TEST(DigitBodyTableStructureGenerator, TheHeaderRowAndTheStubStayApartFromTheFigures) {
    CDrawnTablePage page;
    page.TextAt(CRectangularArea(300, 170, 560, 210));
    for (int column = 0; column < 3; column++) {
        page.TextAt(CRectangularArea(880 + column * 250, 170, 1060 + column * 250, 210));
    }
    page.HorzRule(290, 230, 1600);
    for (int row = 0; row < 5; row++) {
        const int top = 260 + row * 70;
        page.TextAt(CRectangularArea(300, top, 450, top + 40));
        for (int column = 0; column < 3; column++) {
            page.TextAt(CRectangularArea(940 + column * 250, top, 1010 + column * 250, top + 40));
        }
    }
    BeginTableStructureCache();
    CTableStructurePtr structure =
            page.Analyze(CRectangularArea(280, 150, 1620, 620), static_cast<int>(TableStructureKind::DigitBody));
    EndTableStructureCache();
    ASSERT_TRUE(structure);
    EXPECT_EQ(structure->GetKind(), TableStructureKind::DigitBody);
    EXPECT_EQ(structure->GetColumnCount(), 4);
    EXPECT_EQ(structure->GetRowCount(), 6);
    const CRectangularArea body = structure->CachedBodyRect();
    EXPECT_GT(body.left, 450);
    EXPECT_LT(body.left, 940);

    // The rule in the upper quarter closes the header rows above four white row gaps;
    // with half the body's row gaps ruled there are no header rows.
    const CRectangularArea table(280, 150, 1620, 620);
    CTableBandArray bands;
    CImageObjectList none;
    CDigitBodyTableStructureGenerator generator(table, *page.objects, bands, bands, page.lines, none, 40);
    const auto row = [](int y, std::uint32_t kind) {
        return CSplitPointPtr(new CSplitPoint(true, CRectangularArea(280, y - 2, 1620, y + 2), kind));
    };
    for (const bool ruledBody : {false, true}) {
        CSplitPointArray rows;
        rows.Add(row(150, SPK_White));
        rows.Add(row(230, SPK_Black));
        for (int y = 295; y < 620; y += 70) {
            rows.Add(row(y, ruledBody && y % 140 == 15 ? SPK_Black : SPK_White));
        }
        rows.Add(row(620, SPK_White));
        int first = 0;
        int last = 0;
        EXPECT_EQ(generator.FindHeaderRows(rows, first, last), !ruledBody);
        if (!ruledBody) {
            EXPECT_EQ(first, 1);
            EXPECT_EQ(last, -1);
            EXPECT_EQ(rows[first]->Position, 230);
        }
    }

    // Figures as wide as the header words are no digit body.
    CDrawnTablePage wide;
    for (int row = 0; row < 6; row++) {
        const int top = 170 + row * 70;
        wide.TextAt(CRectangularArea(300, top, 450, top + 40));
        for (int column = 0; column < 3; column++) {
            wide.TextAt(CRectangularArea(880 + column * 250, top, 1060 + column * 250, top + 40));
        }
    }
    wide.HorzRule(290, 230, 1600);
    BeginTableStructureCache();
    EXPECT_FALSE(wide.Analyze(CRectangularArea(280, 150, 1620, 620), static_cast<int>(TableStructureKind::DigitBody)));
    EndTableStructureCache();
}
