// A line chart in colour as the engine prepares a scanned page for the layout
// analysis (made level, its paper cleaned): the section of the page around the
// chart, its three series with their dots, its two axes and its row of years.
// The plotted lines leave tall white gaps between their pieces, gaps with no text
// on either side: they part no columns of text, and the chart is one picture. A
// diagram of boxes and arrows is one picture too, not a table of its boxes.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineHost/EngineHost.h"
#include "FrameTests/FrameTestSupport.h"
#include "FrameTests/PageRoads/DrawnPages.h"
#include "Host/Blocks.h"
#include "HostTestSupport.h"

namespace {

using OxObj::CPtr;
using OxObj::CRect;

// The page flags of a conversion of a scan: tables and pictures in text columns
// (0x18), the orientation check (0x1), textured zones on the image and on its
// negative (0x300000).
const std::uint32_t conversionFlags = 0x300019;

} // namespace

TEST(LineChartPageTest, AColourLineChartWithWhiteGapsBetweenItsLinesIsOnePicture) {
    // The chart from the top of its upright axis to the foot of its years, from the
    // first year's left to the last year's right.
    const CRect chart(19, 46, 1702, 772);
    const std::vector<CLayoutBlockFound> blocks = SampleLayoutBlocks("line-chart-in-colour.png", conversionFlags);
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    // One picture, and none of it text: not its years, its dots, its pieces of line.
    ExpectOnePictureOver(blocks, chart, 0.9);
}

TEST(LineChartPageTest, AScatterPlotWithAFramedKeyBesideTextIsOnePictureWithItsScales) {
    // A 150 dpi colour scan: a scatter of dots and squares over two axes with their
    // figures, a framed key over the plot, a column of text at its left, its
    // caption under it. The dots stand as high as letters and the line building
    // strings a row of them into a "line"; the chart is one picture from the top
    // figure of its scale to the foot of the figures under it, the text beside and
    // under it stays text.
    const CRect chart(657, 74, 1099, 404);
    const CRect caption(630, 465, 1081, 494);
    const std::vector<CLayoutBlockFound> blocks =
            SampleLayoutBlocks("scatter-plot-with-a-framed-key-beside-text-colour-150-dpi-scan.jpg", conversionFlags);
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    ExpectOnePictureOver(blocks, chart, 0.9);
    bool captionRead = false;
    bool columnRead = false;
    for (const CLayoutBlockFound& block : blocks) {
        CRect common;
        captionRead = captionRead || (block.kind == LBK_Text && common.Intersect(block.rect, caption) &&
                                      common.Width() * 10 >= caption.Width() * 9);
        columnRead =
                columnRead || (block.kind == LBK_Text && block.rect.right < chart.left && block.rect.Height() > 700);
    }
    EXPECT_TRUE(captionRead);
    EXPECT_TRUE(columnRead);
}

TEST(LineChartPageTest, ASparseBarChartOverTwoColumnsOfAStraightenedScanIsOnePicture) {
    // A grey page scanned turned over and slightly skewed, as the engine hands it to
    // the layout once it is turned upright and made level: a bar chart of three bars
    // over two axes, its scale's figures and its row of names under the bars, over
    // two columns of prose. Read as text, the chart's figures and names make good
    // lines while its bars fall to the noise; the chart is one picture all the same,
    // and the columns under it stay text, each a block of its own.
    const CRect chart(600, 320, 1900, 890);
    const CRect firstColumnLine(300, 1150, 700, 1180);
    const CRect secondColumnLine(1320, 1150, 1720, 1180);
    const std::vector<CLayoutBlockFound> blocks = SampleLayoutBlocks(
            "sparse-bar-chart-over-two-columns-turned-and-straightened-300-dpi-scan.jpg", conversionFlags);
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    ExpectOnePictureOver(blocks, chart, 0.9);
    const int first = BlockOf(blocks, firstColumnLine);
    const int second = BlockOf(blocks, secondColumnLine);
    EXPECT_GE(first, 0);
    EXPECT_GE(second, 0);
    EXPECT_NE(first, second);
}

TEST(LineChartPageTest, TheTurnedAxisTitleLeftBesideAChartsScaleIsThePicturesNoBodyText) {
    // The head of a grey page scanned turned a quarter and straightened: a bar chart
    // whose scale's figures stand beside its upright axis, the axis's title turned
    // beside them, its caption under it, two columns of prose below. The picture
    // grown over the figures cuts through their first digits, and what it leaves
    // of the text block beside them (the title and the slivers of the digits) is
    // narrower than a word: it is the chart's own edge, never a paragraph of the
    // body between the chart and its caption.
    const CRect axisTitle(522, 512, 560, 622);
    const CRect chartRows(0, 300, 2550, 890);
    const CRect captionLine(522, 1040, 856, 1078);
    const CRect firstColumnLine(300, 1150, 700, 1180);
    const std::vector<CLayoutBlockFound> blocks = SampleLayoutBlocks(
            "bar-chart-with-a-turned-axis-title-over-two-columns-turned-and-straightened-300-dpi-scan.jpg",
            conversionFlags);
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    bool titleInPicture = false;
    for (const CLayoutBlockFound& block : blocks) {
        CRect common;
        titleInPicture = titleInPicture ||
                         (block.kind == LBK_Picture && common.Intersect(block.rect, axisTitle) && common == axisTitle);
        if (block.kind == LBK_Text && block.textType == 0) {
            EXPECT_FALSE(common.Intersect(block.rect, chartRows))
                    << "body text beside the chart at " << block.rect.left << ", " << block.rect.top;
        }
    }
    EXPECT_TRUE(titleInPicture);
    EXPECT_GE(BlockOf(blocks, captionLine), 0);
    EXPECT_GE(BlockOf(blocks, firstColumnLine), 0);
}

TEST(LineChartPageTest, ADiagramOfBoxesAndArrowsIsOnePictureNotATable) {
    // A straight black-and-white 300 dpi page: six rounded boxes in two rows of three,
    // a word in each, arrows through the white between them; a column of text beside
    // and lines under. The boxes' sides line up into a ruled grid, but no two boxes
    // holding words meet: the drawing is a picture, its words no table's cells.
    const CRect diagram(275, 382, 1625, 1022);
    const std::vector<CLayoutBlockFound> blocks =
            SampleLayoutBlocks("box-and-arrow-diagram-beside-text-black-and-white-300-dpi-scan.png", conversionFlags);
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    for (const CLayoutBlockFound& block : blocks) {
        EXPECT_NE(block.kind, LBK_Table) << "a table at " << block.rect.left << ", " << block.rect.top;
    }
    ExpectOnePictureOver(blocks, diagram, 0.9);
}
