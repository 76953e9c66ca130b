#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Tests/DrawnTablePage.h"
#include "Tests/TableStructureFixtures.h"
#include "Stages/Tables/Quality/TableQualityCalculator.h"
#include "TestSupport/InternalErrorCatcher.h"

// Structures and drawn tables at 300 dots per inch: text 40 pixels tall.

namespace {

const int textHeight = 40;

OxObj::CArray<int> Values(std::initializer_list<int> list) {
    OxObj::CArray<int> values;
    for (const int v : list) {
        values.Add(v);
    }
    return values;
}

// A fully ruled grid with one word in every cell, drawn like a printed table.
void DrawRuledTable(CDrawnTablePage& page, std::initializer_list<int> xs, std::initializer_list<int> ys) {
    for (const int y : ys) {
        page.HorzRule(*xs.begin() - 2, y, *(xs.end() - 1) + 2);
    }
    for (const int x : xs) {
        page.VertRule(x, *ys.begin() - 2, *(ys.end() - 1) + 2);
    }
    FillCells(page, xs, ys, textHeight, 200);
}

// Running text: lines of words across the whole width, the usual word and line gaps.
void DrawParagraphs(CDrawnTablePage& page, const CRectangularArea& area) {
    for (int y = area.top + 10; y + textHeight <= area.bottom - 10; y += 60) {
        OxObj::CArray<CImageObject*> words;
        int x = area.left + 10;
        int n = 0;
        while (x + 60 <= area.right - 10) {
            const int width = 60 + (n * 37) % 90;
            if (x + width > area.right - 10) {
                break;
            }
            words.Add(page.Word(CRectangularArea(x, y, x + width, y + textHeight)));
            x += width + 18;
            n++;
        }
        CLineImageObject* line = CLineImageObject::Create();
        CRectangularArea rect;
        for (CImageObject* word : words) {
            line->Words.Add(word);
            rect.Union(rect, word->Rect());
        }
        line->SetRect(rect);
        page.lines.AddLast(line);
    }
}

} // namespace

TEST(TableQualityCalculator, GridQualityOfRowsColumnsAndCells) {
    struct Case {
        const char* name;
        std::initializer_list<int> columns;
        std::initializer_list<int> rows;
        std::uint32_t innerKind;
        std::uint32_t borderKind;
        int expected;
    } cases[] = {
            {"one column", {}, {300}, SPK_White, 0, 0},
            // Rows 512, size 512 (3 over [-2, 8]) and few cells 512 (2 over [0, 4]).
            {"one row of two columns", {500}, {}, SPK_White, 0, 128},
            {"unruled 2 x 2", {500}, {300}, SPK_White, 0, 614},
            {"fully ruled 2 x 2 with borders", {500}, {300}, SPK_Black, SPK_Black, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDrawnTablePage page;
        const CTableStructurePtr s = MakeGrid(page, CRectangularArea(100, 100, 900, 500), textHeight,
                                              CGridLines{c.columns, c.rows, c.innerKind, c.borderKind});
        EXPECT_EQ(int(CTableQualityCalculator(*s, false, false).CalculateGridQuality()), c.expected);
    }
}

TEST(TableQualityCalculator, FullyRuledFramedGridKeepsItsLayoutFactors) {
    CDrawnTablePage page;
    FillCells(page, {100, 500, 900}, {100, 300, 500}, textHeight, 200);
    const CTableStructurePtr s = MakeGrid(page, CRectangularArea(100, 100, 900, 500), textHeight,
                                          CGridLines{{500}, {300}, SPK_Black, SPK_Black});
    const CTableQualityCalculator calculator(*s, false, false);
    EXPECT_EQ(int(calculator.CalculateFrameQuality()), 1024);
    EXPECT_EQ(int(calculator.CalculateEmptyRowsAndColumnsQuality()), 1024);
    EXPECT_EQ(int(calculator.CalculateNonTextCellsQuality()), 1024);
    EXPECT_EQ(int(calculator.CalculateSpanningCellsQuality()), 1024);
    // The product of the factors in their order: never above the smallest factor.
    const int total = calculator.CalculateTotalQuality();
    EXPECT_GT(total, 0);
    EXPECT_LE(total, int(calculator.CalculateCellsGeometryQuality()));
}

TEST(TableQualityCalculator, EmptyRowCostsOnlyAnUnruledTable) {
    // Three rows, the middle one empty: ruled rows forgive one empty row.
    for (const bool ruled : {true, false}) {
        SCOPED_TRACE(ruled ? "ruled rows" : "white rows");
        CDrawnTablePage page;
        page.TextAt(CRectangularArea(200, 130, 400, 170));
        page.TextAt(CRectangularArea(600, 130, 800, 170));
        page.TextAt(CRectangularArea(200, 530, 400, 570));
        page.TextAt(CRectangularArea(600, 530, 800, 570));
        const CTableStructurePtr s = MakeGrid(page, CRectangularArea(100, 100, 900, 600), textHeight,
                                              CGridLines{{500}, {200, 500}, ruled ? SPK_Black : SPK_White, 0});
        const int expected = ruled ? 1024 : int(FallingQualityOver(1, 0, 3 / 2 + 1));
        EXPECT_EQ(int(CTableQualityCalculator(*s, false, false).CalculateEmptyRowsAndColumnsQuality()), expected);
    }
}

// Boxes drawn apart (the boxes of a diagram, two rows of three with white and arrows
// between them) make a fully ruled grid whose narrow columns and row between the boxes
// are empty: that is a drawing, whatever its other factors. Text cells that meet along
// a line of the grid, or boxes that are not closed by rules, are left to the others.
TEST(TableQualityCalculator, BoxesDrawnApartAreNoTable) {
    const CRectangularArea table(100, 100, 1300, 700);
    const int boxColumns[] = {100, 500, 900};
    const int boxRows[] = {100, 400};
    // Two words on one line of text, from (left, top).
    const auto text = [](CDrawnTablePage& page, int left, int top) {
        page.Line({page.Word(CRectangularArea(left, top, left + 70, top + textHeight)),
                   page.Word(CRectangularArea(left + 85, top, left + 160, top + textHeight))});
    };
    struct Case {
        const char* name;
        std::uint32_t innerKind;
        bool boxes; // two words in each of the six boxes
        std::vector<std::pair<int, int>> more;
        int expected;
    } cases[] = {
            {"six boxes apart", SPK_Black, true, {}, 0},
            {"two boxes apart", SPK_Black, false, {{160, 180}, {960, 480}}, 0},
            {"words in the column between two boxes", SPK_Black, true, {{410, 180}}, 1024},
            {"words in the row under a box", SPK_Black, true, {{160, 330}}, 1024},
            {"one box", SPK_Black, false, {{560, 180}}, 1024},
            {"words apart in an unruled grid", SPK_White, true, {}, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDrawnTablePage page;
        if (c.boxes) {
            for (const int top : boxRows) {
                for (const int left : boxColumns) {
                    text(page, left + 60, top + 80);
                }
            }
        }
        for (const auto& [left, top] : c.more) {
            text(page, left, top);
        }
        const CTableStructurePtr s =
                MakeGrid(page, table, textHeight, CGridLines{{400, 500, 800, 900}, {300, 400}, c.innerKind, SPK_Black});
        const CTableQualityCalculator calculator(*s, false, false);
        EXPECT_EQ(int(calculator.CalculateSeparateBoxesQuality()), c.expected);
        if (c.expected == 0) {
            EXPECT_EQ(int(calculator.CalculateTotalQuality()), 0);
        }
    }
}

TEST(TableQualityCalculator, DeepValleysNeedTwoRunsAndAQuarterDepth) {
    struct Case {
        const char* name;
        OxObj::CArray<int> profile;
        int valleys;
    } cases[] = {
            {"one run", Values({0, 6, 7, 6, 0}), 0},
            {"deep valley", Values({6, 8, 6, 1, 1, 6, 9, 6}), 1},
            {"shallow valley", Values({6, 8, 6, 2, 2, 6, 8, 6}), 0},
            {"two valleys", Values({6, 6, 0, 6, 6, 0, 6, 6}), 2},
            {"nothing tall", Values({5, 5, 0, 5}), 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CTableQualityCalculator::CountDeepValleys(c.profile), c.valleys);
    }
}

TEST(TableQualityCalculator, WordGapsAreInnerGapsWiderThanTheMinimum) {
    CDrawnTablePage page;
    CLineImageObject* line =
            page.Line({page.Word(CRectangularArea(0, 0, 50, 40)), page.Word(CRectangularArea(60, 0, 100, 40)),
                       page.Word(CRectangularArea(111, 0, 150, 40))});
    OxObj::CArray<int> gaps;
    // The 10-pixel gap equals the minimum and is left out; the 11-pixel one counts.
    CTableQualityCalculator::CollectWordGaps(*line, 10, gaps);
    ASSERT_EQ(gaps.Size(), 1);
    EXPECT_EQ(gaps[0], 11);
    gaps.SetSize(0);
    CTableQualityCalculator::CollectWordGaps(*page.TextAt(CRectangularArea(0, 100, 80, 140)), 1, gaps);
    EXPECT_EQ(gaps.Size(), 0);
    EXPECT_EQ(InternalErrorSourceOf([&] { CTableQualityCalculator::CollectWordGaps(*line, 0, gaps); }),
              "TableQualityCalculator");
}

TEST(TableQualityCalculator, BandMaximaRateEmptyBandsAgainstTheMedian) {
    struct Case {
        const char* name;
        OxObj::CArray<int> values;
        int expected;
    } cases[] = {
            // Median 0: a = 1, an occupied band is full, an empty one half; each value
            // counts once, and the first and the last once more.
            {"median 0, all empty", Values({0, 0, 0}), 32},
            {"median 0, occupied", Values({1, 1, 1}), 1024},
            // Median 16: a = 2; an empty middle band gives 1/3.
            {"empty middle band", Values({16, 0, 16}), 341},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(int(CTableQualityCalculator::RateBandMaxima(c.values)), c.expected);
    }
}

TEST(TableQualityCalculator, RuledTableRatesClearlyAboveParagraphsAndPictures) {
    CDrawnTablePage tablePage;
    DrawRuledTable(tablePage, {200, 600, 1000, 1400}, {300, 400, 500, 600, 700, 800});
    const CTableStructurePtr table = tablePage.Analyze(CRectangularArea(180, 280, 1420, 820));
    ASSERT_TRUE(table);
    const int tableQuality = table->TotalQuality;

    // The best structure the analysis finds in running text, if any, rates low.
    CDrawnTablePage textPage;
    DrawParagraphs(textPage, CRectangularArea(200, 300, 1400, 800));
    const CTableStructurePtr text = textPage.Analyze(CRectangularArea(200, 300, 1400, 800));
    const int textQuality = text ? int(text->TotalQuality) : 0;
    // Running text forced into a grid: a column cut through the lines and a row cut
    // between every two lines.
    CDrawnTablePage cutPage;
    DrawParagraphs(cutPage, CRectangularArea(200, 300, 1400, 800));
    const CTableStructurePtr cut = MakeGrid(cutPage, CRectangularArea(200, 300, 1400, 800), textHeight,
                                            CGridLines{{800}, {365, 425, 485, 545, 605, 665, 725}, SPK_White, 0});
    const int cutQuality = RateTableStructure(*cut, false);

    // A picture: one big non-text blob with a caption line under it.
    CDrawnTablePage picturePage;
    auto* blob = new CSimpleImageObject();
    blob->SetRect(CRectangularArea(300, 300, 1300, 700));
    CComponentStatistics statistics;
    statistics.blackPixels = 1000 * 400 / 2;
    blob->SetStatistics(statistics);
    picturePage.objects->Objects().AddLast(blob);
    picturePage.TextAt(CRectangularArea(300, 730, 900, 770));
    const CTableStructurePtr picture = picturePage.Analyze(CRectangularArea(280, 280, 1320, 790));
    const int pictureQuality = picture ? int(picture->TotalQuality) : 0;

    EXPECT_GE(tableQuality, 512);
    EXPECT_GT(tableQuality, 2 * textQuality);
    EXPECT_GT(tableQuality, 2 * pictureQuality);
    // Wide lines filling their cells over white row cuts read as running text.
    EXPECT_LT(cutQuality, 128);
}

TEST(TableQualityCalculator, FindSplitLineIndexNeedsALineOfTheArray) {
    CDrawnTablePage page;
    const CTableStructurePtr s =
            MakeGrid(page, CRectangularArea(100, 100, 900, 500), textHeight, CGridLines{{300, 600}, {}, SPK_White, 0});
    EXPECT_EQ(FindSplitLineIndex(s->GetVertSplitLines(), s->GetVertSplitLines()[1]), 1);
    EXPECT_EQ(InternalErrorSourceOf([&] { FindSplitLineIndex(s->GetVertSplitLines(), nullptr); }),
              "TableQualityCalculator");
    EXPECT_EQ(InternalErrorSourceOf([&] { FindSplitLineIndex(s->GetHorzSplitLines(), s->GetVertSplitLines()[0]); }),
              "TableQualityCalculator");
}

TEST(TableQualityCalculator, SeparatorsInsideAndAlongTheTable) {
    CDrawnTablePage page;
    const CTableStructurePtr s = MakeGrid(page, CRectangularArea(100, 100, 900, 500), textHeight,
                                          CGridLines{{500}, {300}, SPK_Black, SPK_Black});
    page.HorzRule(100, 300, 900);                         // the grid's own row rule
    page.HorzRule(150, 200, 450);                         // a rule inside a cell: foreign
    page.Rule(CRectangularArea(102, 40, 106, 560), true); // runs on along the left side
    auto* dotted = new CDottedSeparatorImageObject();     // vertical dotted lines never count
    dotted->SetRect(CRectangularArea(700, 120, 704, 480));
    dotted->SetFlags(ImageObjectVerticalFlag);
    page.objects->DottedSeparators().AddLast(dotted);
    CQuality inside;
    CQuality border;
    CTableQualityCalculator(*s, false, false).CalculateSeparatorsQuality(*page.objects, nullptr, inside, border);
    // One black separator each: weight 4.
    EXPECT_EQ(int(inside), int(FallingQualityOver(4, 3, 16)));
    EXPECT_EQ(int(border), int(FallingQualityOver(4, 2, 16)));
    CTableQualityCalculator(*s, true, false).CalculateSeparatorsQuality(*page.objects, nullptr, inside, border);
    EXPECT_EQ(int(inside), 1024);
}

TEST(TableQualityCalculator, ForeignObjectsCrossingTheBorderAndZonesCuttingCells) {
    struct Case {
        const char* name;
        CRectangularArea word;
        CRectangularArea zone;
        bool modeFlag;
        bool crossingLowered;
        bool nonTextLowered;
    } cases[] = {
            {"nothing foreign", CRectangularArea(150, 180, 350, 220), CRectangularArea(), false, false, false},
            {"text line across the border", CRectangularArea(20, 180, 350, 220), CRectangularArea(), false, true,
             false},
            {"relaxed by the mode flag", CRectangularArea(20, 180, 350, 220), CRectangularArea(), true, false, false},
            {"zone covering the first row", CRectangularArea(150, 180, 350, 220), CRectangularArea(100, 100, 900, 300),
             false, false, false},
            {"zone edge through the middle of a row", CRectangularArea(150, 180, 350, 220),
             CRectangularArea(100, 100, 900, 200), false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDrawnTablePage page;
        page.Word(c.word);
        if (!c.zone.IsEmpty()) {
            auto* zone = new CInvertedZoneImageObject();
            zone->SetRect(c.zone);
            page.objects->InvertedZones().AddLast(zone);
        }
        CDrawnTablePage structurePage;
        FillCells(structurePage, {100, 500, 900}, {100, 300, 500}, textHeight, 200);
        const CTableStructurePtr s = MakeGrid(structurePage, CRectangularArea(100, 100, 900, 500), textHeight,
                                              CGridLines{{500}, {300}, SPK_White, 0});
        const OxObj::CArray<Rgn::CRegion> regions;
        CQuality crossing;
        CQuality nonText;
        CTableQualityCalculator(*s, false, c.modeFlag)
                .CalculateForeignObjectsQuality(regions, *page.objects, crossing, nonText);
        EXPECT_EQ(int(crossing) < 1024, c.crossingLowered) << int(crossing);
        EXPECT_EQ(int(nonText) < 1024, c.nonTextLowered) << int(nonText);
        // A cut zone costs each cell at most down to 960.
        EXPECT_GE(int(nonText), 960 * 960 >> 10);
    }
}
