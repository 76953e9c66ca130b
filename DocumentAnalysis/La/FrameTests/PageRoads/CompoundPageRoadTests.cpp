// Pages made of differently laid-out parts, drawn with Qt at 300 dpi and analysed by
// the analyzer of LA.so as the host runs it: a title band over two columns over a
// note, a white-on-black box in a top corner beside the text, and a narrow column of
// side notes beside the main text. Each part must come out on its own: the sections
// in order with their columns, the box as a text block, the side notes as blocks of
// their own that no body block reaches into.
#include <gtest/gtest.h>

#include "FrameTests/PageRoads/DrawnPages.h"

using OxObj::CPtr;

TEST(CompoundPageRoadTest, TitleBandTwoColumnsAndNoteComeOutSectionBySection) {
    CRenderedTextPage page(DrawnPageWidth, DrawnPageHeight);
    const CDrawnText title = DrawProse(page, 500, 200, 1500, 24, 2, 1);
    const CDrawnText left = DrawProse(page, 200, 700, 980, 10, 36, 2);
    const CDrawnText right = DrawProse(page, 1300, 700, 980, 10, 36, 3);
    const CDrawnText note = DrawProse(page, 200, 3050, 2080, 9, 3, 4);
    CPtr<IAnalysisPage> host = HostPage(page, {&title, &left, &right, &note}, "compound");
    const std::vector<CLayoutBlockFound> blocks = AnalyseDrawnPage(host.Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    const auto [titleFirst, titleLast] = BlocksOfPart(blocks, title, "title");
    const auto [leftFirst, leftLast] = BlocksOfPart(blocks, left, "left column");
    const auto [rightFirst, rightLast] = BlocksOfPart(blocks, right, "right column");
    const auto [noteFirst, noteLast] = BlocksOfPart(blocks, note, "note");
    // The title, then the left column, then the right one, then the note.
    EXPECT_LT(titleLast, leftFirst);
    EXPECT_LT(leftLast, rightFirst);
    EXPECT_LT(rightLast, noteFirst);
    ExpectApart(blocks, left, right, "the columns");
    ExpectApart(blocks, title, left, "title and column");
    ExpectApart(blocks, note, right, "note and column");
}

TEST(CompoundPageRoadTest, AWhiteOnBlackBoxInATopCornerIsATextBlockApartFromTheBody) {
    CRenderedTextPage page(DrawnPageWidth, DrawnPageHeight);
    page.Box(1500, 200, 2280, 760);
    const CDrawnText box = DrawProse(page, 1560, 260, 660, 12, 6, 5, true);
    const CDrawnText beside = DrawProse(page, 200, 200, 1200, 10, 11, 6);
    const CDrawnText below = DrawProse(page, 200, 1000, 2080, 10, 30, 7);
    CPtr<IAnalysisPage> host = HostPage(page, {&beside, &box, &below}, "compound");
    const std::vector<CLayoutBlockFound> blocks = AnalyseDrawnPage(host.Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    BlocksOfPart(blocks, box, "box");
    BlocksOfPart(blocks, beside, "text beside the box");
    BlocksOfPart(blocks, below, "text below the box");
    ExpectApart(blocks, box, beside, "box and text beside it");
    ExpectApart(blocks, box, below, "box and text below it");
    // The box's block stays inside the box.
    const int index = BlockOf(blocks, box.lines.front());
    ASSERT_GE(index, 0);
    EXPECT_GE(blocks[index].rect.left, 1500 - 20);
    EXPECT_LE(blocks[index].rect.bottom, 760 + 20);
}

TEST(CompoundPageRoadTest, SideNotesBesideTheMainTextAreABlockOfTheirOwn) {
    CRenderedTextPage page(DrawnPageWidth, DrawnPageHeight);
    // The notes column, in a smaller font, is half as wide as the main text.
    const CDrawnText body = DrawProse(page, 200, 300, 1300, 10, 40, 8);
    const CDrawnText notes = DrawProse(page, 1650, 320, 650, 8, 20, 9);
    CPtr<IAnalysisPage> host = HostPage(page, {&body, &notes}, "compound");
    const std::vector<CLayoutBlockFound> blocks = AnalyseDrawnPage(host.Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    BlocksOfPart(blocks, body, "main text");
    BlocksOfPart(blocks, notes, "side notes");
    ExpectApart(blocks, body, notes, "main text and side notes");
}
