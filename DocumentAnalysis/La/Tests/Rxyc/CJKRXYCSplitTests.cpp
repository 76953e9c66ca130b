// The X-Y cut of CJK pages: blocks of one text direction stay whole, a block of
// both directions is parted between its horizontal and its vertical text, tables
// go with their captions, and no split may cut a table in two.
#include <gtest/gtest.h>

#include <vector>

#include "Stages/BlockSplitting/CJKRXYCSplitter.h"
#include "Stages/BlockSplitting/RXYCSplitterByLines.h"
#include "Stages/BlockSplitting/RXYCSplitterByTables.h"
#include "Stages/BlockSplitting/RXYCTools.h"
#include "Tests/RXYCTestPage.h"

namespace {

const std::uint32_t bothDirections = CRXYCBlock::HorizontalFlag | CRXYCBlock::VerticalFlag;

// A page of CJK text: its words and the CJK lines of both directions, and the
// page turned (the store the driver cuts vertical text on).
struct CCJKTestPage {
    CRXYCTestPage page;
    CRXYCTestPage turned{CRXYCTestPage::Height, CRXYCTestPage::Width};
    CImageObjectList horizontalLines;
    CImageObjectList verticalLines;
    OxObj::CArray<CRectangularArea> tables;

    ~CCJKTestPage() {
        horizontalLines.DeleteAll();
        verticalLines.DeleteAll();
    }
    // A horizontal line of square letters 30 high, 36 apart (the line ends with its
    // last letter).
    void HorizontalLine(int left, int top, int right) {
        CRectangularArea line;
        for (int x = left; x + 30 <= right; x += 36) {
            line.Union(line, page.Word(CRectangularArea(x, top, x + 30, top + 30))->Rect());
        }
        horizontalLines.AddLast(new CAnchorImageObject(line));
    }
    // A vertical line of square letters 30 wide.
    void VerticalLine(int left, int top, int bottom) {
        CRectangularArea rect;
        for (int y = top; y + 30 <= bottom; y += 36) {
            rect.Union(rect, page.Word(CRectangularArea(left, y, left + 30, y + 30))->Rect());
        }
        auto* line = new CAnchorImageObject(rect);
        line->SetFlags(ImageObjectVerticalFlag);
        verticalLines.AddLast(line);
    }
    std::vector<CRXYCBlock*> Split(CRXYCPage& tree) {
        CCJKRXYCSplitter splitter(page.Objects(), *turned.store, tree, horizontalLines, verticalLines, tables);
        splitter.Split();
        std::vector<CRXYCBlock*> leaves;
        CollectLeaves(*tree.Root(), leaves);
        return leaves;
    }
};

TEST(CJKRXYCSplitter, HorizontalTextAboveVerticalTextIsCutInTheGap) {
    CCJKTestPage cjk;
    for (int i = 0; i < 3; i++) {
        cjk.HorizontalLine(200, 200 + 60 * i, 2000);
    }
    for (int i = 0; i < 4; i++) {
        cjk.VerticalLine(1800 - 80 * i, 1000, 2500);
    }
    OxObj::CPtr<CRXYCPage> tree = cjk.page.Page();
    const std::vector<CRXYCBlock*> leaves = cjk.Split(*tree);
    ASSERT_EQ(leaves.size(), 2u);
    EXPECT_EQ(leaves[0]->Flags() & bothDirections, CRXYCBlock::HorizontalFlag);
    EXPECT_EQ(leaves[1]->Flags() & bothDirections, CRXYCBlock::VerticalFlag);
    EXPECT_LE(leaves[0]->bottom, 1000);
    EXPECT_GE(leaves[1]->top, 330);
    // Blocks of one direction are not tried further and so are not final.
    EXPECT_FALSE(leaves[0]->HasFlag(CRXYCBlock::FinalFlag));
    EXPECT_FALSE(leaves[1]->HasFlag(CRXYCBlock::FinalFlag));
    EXPECT_EQ(tree->UsedSplitPoints().Size(), 1);
}

TEST(CJKRXYCSplitter, TextOfOneDirectionStaysOneLeaf) {
    for (const bool vertical : {false, true}) {
        CCJKTestPage cjk;
        // Two columns far apart: the generic cut would part them.
        for (int i = 0; i < 5; i++) {
            if (vertical) {
                cjk.VerticalLine(2000 - 80 * i, 200, 1400);
                cjk.VerticalLine(900 - 80 * i, 200, 1400);
            } else {
                cjk.HorizontalLine(200, 200 + 60 * i, 1000);
                cjk.HorizontalLine(1500, 200 + 60 * i, 2300);
            }
        }
        OxObj::CPtr<CRXYCPage> tree = cjk.page.Page();
        const std::vector<CRXYCBlock*> leaves = cjk.Split(*tree);
        ASSERT_EQ(leaves.size(), 1u) << vertical;
        EXPECT_EQ(leaves[0]->Flags() & bothDirections,
                  vertical ? CRXYCBlock::VerticalFlag : CRXYCBlock::HorizontalFlag);
        EXPECT_FALSE(leaves[0]->HasFlag(CRXYCBlock::FinalFlag));
    }
}

TEST(CJKRXYCSplitter, EmptyRootIsLeftAlone) {
    CCJKTestPage cjk;
    OxObj::CPtr<CRXYCPage> tree = cjk.page.Page();
    const std::vector<CRXYCBlock*> leaves = cjk.Split(*tree);
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_FALSE(leaves[0]->IsDirectionKnown());
}

TEST(CJKRXYCSplitter, ASplitThatCutsATableIsUndone) {
    CCJKTestPage cjk;
    cjk.HorizontalLine(200, 200, 2000);
    cjk.VerticalLine(1800, 1000, 2500);
    // Text in the table on both sides of the cut at y = 600.
    cjk.HorizontalLine(400, 450, 1400);
    cjk.HorizontalLine(400, 800, 1400);
    cjk.tables.Add(CRectangularArea(300, 400, 1500, 900));
    OxObj::CPtr<CRXYCPage> tree = cjk.page.Page(&cjk.tables);
    CRXYCBlock& root = *tree->Root();
    CCJKRXYCSplitter splitter(cjk.page.Objects(), *cjk.turned.store, *tree, cjk.horizontalLines, cjk.verticalLines,
                              cjk.tables);
    const auto halves = [&](CRXYCSplitResult& result) {
        result.NewBlocks.Add(new CRXYCBlock(tree.Get(), CRectangularArea(root.left, root.top, root.right, 600)));
        result.NewBlocks.Add(new CRXYCBlock(tree.Get(), CRectangularArea(root.left, 600, root.right, root.bottom)));
        DistributeObjects(root, result);
    };
    {
        CRXYCSplitResult result;
        halves(result);
        EXPECT_FALSE(splitter.ApplySplit(root, result, false));
        EXPECT_TRUE(root.IsLeaf());
    }
    {
        // The split by tables may cut them; a table inside a block keeps it at its size.
        CRXYCSplitResult result;
        halves(result);
        EXPECT_TRUE(splitter.ApplySplit(root, result, true));
        EXPECT_EQ(root.NumberOfChildren(), 2);
    }
}

TEST(CRXYCSplitterByLines, GapNarrowsToItsLongestFreeRun) {
    CRXYCTestPage page;
    page.Word(CRectangularArea(100, 100, 200, 130));
    // Objects reaching into the gap [130, 400] from above and standing in it.
    page.Word(CRectangularArea(300, 120, 400, 160));
    page.Word(CRectangularArea(300, 250, 400, 280));
    OxObj::CPtr<CRXYCPage> tree = page.Page();
    int start = 130;
    int end = 400;
    CRXYCSplitterByLines::NarrowGap(*tree->Root(), true, start, end);
    EXPECT_EQ(start, 280);
    EXPECT_EQ(end, 400);
    // A gap of two positions is not narrowed.
    start = 150;
    end = 151;
    CRXYCSplitterByLines::NarrowGap(*tree->Root(), true, start, end);
    EXPECT_EQ(start, 150);
    EXPECT_EQ(end, 151);
}

TEST(CRXYCSplitterByLines, TextRectsCountVerticalLinesInTablesAsHorizontal) {
    CCJKTestPage cjk;
    cjk.HorizontalLine(200, 200, 800);
    cjk.VerticalLine(1500, 1000, 1600);
    cjk.VerticalLine(400, 1000, 1300);
    cjk.tables.Add(CRectangularArea(350, 950, 700, 1400));
    OxObj::CPtr<CRXYCPage> tree = cjk.page.Page();
    CRectangularArea h;
    CRectangularArea v;
    GetTextRectsByDirection(*tree->Root(), cjk.horizontalLines, cjk.verticalLines, cjk.tables, h, v);
    // The horizontal letters end at 770, the vertical ones at 1570; the table reaches lower.
    EXPECT_EQ(h, CRectangularArea(200, 200, 770, 1400));
    EXPECT_EQ(v, CRectangularArea(1500, 1000, 1530, 1570));
}

TEST(CRXYCSplitterByLines, OverlappingAreasAreLeftToTheAdditionalSplit) {
    CCJKTestPage cjk;
    // A heading above vertical columns, with a column left of it that reaches above
    // the heading: the two areas overlap on both axes.
    for (int i = 0; i < 4; i++) {
        cjk.VerticalLine(1800 - 80 * i, 400, 2000);
    }
    cjk.VerticalLine(100, 50, 2000);
    cjk.HorizontalLine(200, 100, 2000);
    OxObj::CPtr<CRXYCPage> tree = cjk.page.Page();
    CRXYCBlock& root = *tree->Root();
    const CRXYCLinesSplitParams params{cjk.page.Objects(), root, cjk.horizontalLines, cjk.verticalLines, cjk.tables};
    CRXYCSplitResult byLines;
    EXPECT_FALSE(CRXYCSplitterByLines(params).Split(byLines));
    CRXYCSplitResult additional;
    ASSERT_TRUE(CAdditionalRXYCSplitterByLines(params).Split(additional));
    ASSERT_EQ(additional.NewBlocks.Size(), 2);
    // The heading's rectangle stretched up to the block's top, one pixel wider.
    EXPECT_EQ(additional.NewBlocks[0]->Rect(),
              CRectangularArea::IntersectionOf(CRectangularArea(199, root.top - 1, 1995, 131), root.Rect()));
    EXPECT_EQ(additional.NewBlocks[1]->Cutouts().Size(), 1);
    EXPECT_TRUE(additional.SplitPoints.IsEmpty());
}

TEST(CRXYCSplitterByTables, TablesGrowOverTheirCaptionsAndFreeBands) {
    CCJKTestPage cjk;
    // Vertical text on the right keeps the table's band from reaching it.
    cjk.VerticalLine(2000, 100, 3000);
    cjk.HorizontalLine(300, 840, 1200);
    cjk.tables.Add(CRectangularArea(300, 900, 1200, 1500));
    // A table beyond the page's text is not the block's.
    cjk.tables.Add(CRectangularArea(300, 3300, 2400, 3600));
    OxObj::CPtr<CRXYCPage> tree = cjk.page.Page();
    CRXYCBlock& root = *tree->Root();
    CRXYCSplitterByTables step(root, cjk.tables, cjk.horizontalLines, cjk.verticalLines);
    ASSERT_EQ(step.Tables().Size(), 1);
    CRXYCSplitResult result;
    ASSERT_TRUE(step.Split(result));
    ASSERT_EQ(result.NewBlocks.Size(), 2);
    const CRectangularArea& grown = result.NewBlocks[0]->Rect();
    // The caption went with the table, then the bands to the block's top, bottom
    // and left; the right band meets the vertical line.
    EXPECT_EQ(grown, CRectangularArea(root.left, root.top, 1200, root.bottom));
    EXPECT_EQ(result.NewBlocks[1]->Cutouts().Size(), 1);
    EXPECT_TRUE(result.SplitPoints.IsEmpty());
}

TEST(CRXYCSplitterByTables, NoTableNoSplit) {
    CCJKTestPage cjk;
    cjk.HorizontalLine(300, 840, 1200);
    OxObj::CPtr<CRXYCPage> tree = cjk.page.Page();
    CRXYCSplitterByTables step(*tree->Root(), cjk.tables, cjk.horizontalLines, cjk.verticalLines);
    CRXYCSplitResult result;
    EXPECT_FALSE(step.Split(result));
}

} // namespace
