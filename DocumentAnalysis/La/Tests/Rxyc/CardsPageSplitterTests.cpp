#include <gtest/gtest.h>

#include <vector>

#include "Stages/PageSplitting/CardsPageSplitter.h"
#include "Stages/PageSplitting/RunConnectedAreaExtractor.h"
#include "TestSupport/SyntheticPageBody.h"

namespace {

const int dpi = 300;

// A 300 dpi sheet with cards of 3.5 x 2 inches in two columns and three rows, each
// printed with lines of glyphs inside a margin of a fifth of an inch.
const CRectangularArea sheetCards[] = {
        {150, 200, 1200, 800},  {150, 900, 1200, 1500},  {150, 1600, 1200, 2200},
        {1280, 200, 2330, 800}, {1280, 900, 2330, 1500}, {1280, 1600, 2330, 2200},
};

void DrawCard(CSyntheticPage& page, const CRectangularArea& card, int seed) {
    for (int y = card.top + 60; y + 24 < card.bottom - 60; y += 52) {
        page.TextLine(card.left + 60 + (y * 7) % 40, y, card.right - 60, 24, seed + y);
    }
}

std::vector<RLELine::CRun> RowOf(std::initializer_list<std::pair<int, int>> runs) {
    std::vector<RLELine::CRun> row;
    for (const auto& run : runs) {
        row.push_back(RLELine::CRun{static_cast<std::int16_t>(run.first), static_cast<std::int16_t>(run.second)});
    }
    row.push_back(RLELine::Terminator);
    return row;
}

} // namespace

TEST(CardsPageSplitter, ASheetOfCardsIsCutIntoItsCardsColumnByColumn) {
    CSyntheticPage page(2480, 3508);
    int seed = 0;
    for (const CRectangularArea& card : sheetCards) {
        DrawCard(page, card, seed++);
    }
    CCardsPageSplitter splitter(BodyOfPage(page), dpi);
    std::vector<CRectangularArea> cards;
    ASSERT_TRUE(splitter.Split(cards));
    ASSERT_EQ(cards.size(), 6u);
    for (std::size_t i = 0; i < cards.size(); i++) {
        // Each rectangle holds its card's print and stays clear of the other cards.
        const CRectangularArea& print = sheetCards[i];
        EXPECT_TRUE(cards[i].ContainsWithTolerance(
                CRectangularArea(print.left + 60, print.top + 60, print.right - 60, print.bottom - 60), 0, 0))
                << i;
        for (std::size_t k = 0; k < cards.size(); k++) {
            if (k != i) {
                EXPECT_FALSE(cards[i].Intersects(CRectangularArea(sheetCards[k].left + 60, sheetCards[k].top + 60,
                                                                  sheetCards[k].right - 60, sheetCards[k].bottom - 60)))
                        << i << " " << k;
            }
        }
    }
}

TEST(CardsPageSplitter, ABlankSheetHasNoCards) {
    CSyntheticPage page(2480, 3508);
    CCardsPageSplitter splitter(BodyOfPage(page), dpi);
    std::vector<CRectangularArea> cards{CRectangularArea(1, 1, 2, 2)};
    EXPECT_FALSE(splitter.Split(cards));
    EXPECT_TRUE(cards.empty());
}

TEST(RunConnectedAreaExtractor, RingsCountLoopsAndDiagonalsJoin) {
    const CExtractionObjectInfoPool pool;
    {
        // A ring: two runs that the second row closes, then a run touching it diagonally.
        CExtractionObjectInfoList found;
        CRunConnectedAreaExtractor extractor(found, 16);
        const auto row0 = RowOf({{0, 2}, {5, 7}});
        const auto row1 = RowOf({{0, 7}});
        const auto row2 = RowOf({{7, 9}});
        extractor.ProcessLine(row0.data());
        extractor.ProcessLine(row1.data());
        extractor.ProcessLine(row2.data());
        ASSERT_EQ(found.NumberOfChildren(), 1);
        EXPECT_EQ(extractor.AreaCount(), 1);
        const CExtractionObjectInfo& area = *found.First();
        EXPECT_EQ(area.rect, CRectangularArea(0, 0, 9, 3));
        EXPECT_EQ(area.pixelCount, 2 + 2 + 7 + 2);
        EXPECT_EQ(area.runCount, 4);
        EXPECT_EQ(area.loopCount, 0);
        EXPECT_EQ(area.longestRun, 7);
        // Row 1 covers 4 pixels of row 0; the diagonal run covers none.
        EXPECT_EQ(area.newPixelCount, 4 + 3 + 2);
    }
    {
        // A run under two runs of one area closes a loop.
        CExtractionObjectInfoList found;
        CRunConnectedAreaExtractor extractor(found, 16);
        const auto top = RowOf({{0, 10}});
        const auto legs = RowOf({{0, 2}, {8, 10}});
        const auto bottom = RowOf({{0, 10}});
        extractor.ProcessLine(top.data());
        extractor.ProcessLine(legs.data());
        extractor.ProcessLine(bottom.data());
        ASSERT_EQ(found.NumberOfChildren(), 1);
        EXPECT_EQ(found.First()->loopCount, 1);
        EXPECT_EQ(SumRunLengthsInRange(top.data(), 3, 5), 2);
        EXPECT_EQ(SumRunLengthsInRange(legs.data(), 1, 9), 2);
    }
}
