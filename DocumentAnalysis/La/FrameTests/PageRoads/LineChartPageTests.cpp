// A line chart in colour as the engine prepares a scanned page for the layout
// analysis (made level, its paper cleaned): the section of the page around the
// chart, its three series with their dots, its two axes and its row of years.
// The plotted lines leave tall white gaps between their pieces, gaps with no text
// on either side: they part no columns of text, and the chart is one picture. A
// diagram of boxes and arrows is one picture too, not a table of its boxes.

#include <algorithm>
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

// The lines of the two columns under a chart are text, each column a block of its own.
void ExpectColumnsApart(const std::vector<CLayoutBlockFound>& blocks, const CRect& firstColumnLine,
                        const CRect& secondColumnLine) {
    const int first = BlockOf(blocks, firstColumnLine);
    const int second = BlockOf(blocks, secondColumnLine);
    EXPECT_GE(first, 0);
    EXPECT_GE(second, 0);
    EXPECT_NE(first, second);
}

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

TEST(LineChartPageTest, ASparseScatterOverThinAxesBesideAColumnIsOnePictureWithItsScales) {
    // The head of a grey page scanned at 200 dpi slightly skewed, as the engine hands
    // it to the layout at 300 dpi once made level: a title across both columns, a
    // column of prose at the left, and at the right a scatter of twenty dots, none of
    // them larger than a letter and most far apart, over two hairline axes with their
    // figures, the caption under it and prose below. No mark of the chart is a picture
    // on its own, and the dots too far apart to join as parts of one drawing; taken
    // together they are one picture from its top figure to the foot of the figures
    // under it, and the title, the caption and the columns stay text.
    const CRect chart(1300, 445, 2210, 1105);
    const CRect title(270, 215, 1389, 288);
    const CRect caption(1258, 1232, 2125, 1277);
    const CRect leftColumnLine(270, 400, 1190, 430);
    const std::vector<CLayoutBlockFound> blocks = SampleLayoutBlocks(
            "sparse-scatter-over-thin-axes-beside-text-turned-and-straightened-300-dpi-grey-scan.jpg", conversionFlags);
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    ExpectOnePictureOver(blocks, chart, 0.9);
    for (const CRect& text : {title, caption, leftColumnLine}) {
        EXPECT_GE(BlockOf(blocks, text), 0) << "no text block holds the line at " << text.left << ", " << text.top;
    }
    EXPECT_NE(BlockOf(blocks, title), BlockOf(blocks, leftColumnLine));
}

TEST(LineChartPageTest, TheUnframedKeyOverAScatterIsPartOfItsPictureAndTheCaptionUnderItStaysText) {
    // A 150 dpi colour scan (the page of a scatter without axes drawn by
    // Samples/pictures/make-scatter-heat-pages.py): a column of text at the left, at
    // the right a scatter of red and blue dots with its key at its top right, two
    // entries each a dot of the chart's with a word, set over the plot, and the
    // sentence of its caption under it. The key is the chart's, not a heading over
    // the picture: the picture reaches up over it and no text block holds it, while
    // the caption stays text.
    const CRect chart(704, 231, 1069, 496);
    const CRect key(983, 232, 1042, 270);
    const CRect caption(632, 615, 1064, 643);
    const std::vector<CLayoutBlockFound> blocks =
            SampleLayoutBlocks("scatter-with-an-unframed-key-beside-text-colour-150-dpi-scan.jpg", conversionFlags);
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    ExpectOnePictureOver(blocks, chart, 0.9);
    for (const CLayoutBlockFound& block : blocks) {
        CRect common;
        EXPECT_FALSE(block.kind == LBK_Text && common.Intersect(block.rect, key))
                << "a text block holds the key at " << block.rect.left << ", " << block.rect.top;
    }
    EXPECT_GE(BlockOf(blocks, caption), 0) << "no text block holds the caption";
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
    ExpectColumnsApart(blocks, firstColumnLine, secondColumnLine);
}

TEST(LineChartPageTest, ARowOfFramedChartsOverTwoColumnsOfAStraightenedScanIsOnePictureEachWithItsLabels) {
    // Pages scanned slightly skewed, as the engine hands them to the layout once they
    // are made level: charts side by side over two columns of prose, each plot in a
    // frame with its scale's figures beside it and the names and the axis's title set
    // close under it, the captions a row further down. The rows under the frames run
    // on from chart to chart as lines of text; the band over the columns holds nothing
    // but the pictures, each taking its own labels, and that band is as good a reading
    // as the columns under it.
    struct Case {
        const char* sample;
        std::vector<CRect> charts;
        std::vector<CRect> captions;
        CRect firstColumnLine;
        CRect secondColumnLine;
    };
    const Case cases[] = {
            // Grey at 300 dpi: bars, a line and points, the three captions on one row.
            {"three-charts-in-a-row-over-two-columns-turned-and-straightened-300-dpi-scan.jpg",
             {{300, 300, 800, 775}, {980, 300, 1478, 772}, {1660, 300, 2130, 778}},
             {{290, 922, 1910, 952}},
             {300, 1070, 700, 1100},
             {1320, 1070, 1720, 1100}},
            // Black and white at 200 dpi: bars and lines, each with a framed key of its
            // two series inside the plot and its title up the left edge.
            {"two-framed-charts-with-keys-over-two-columns-turned-and-straightened-200-dpi-black-and-white-scan.png",
             {{187, 276, 777, 607}, {872, 276, 1462, 607}},
             {{180, 722, 500, 742}, {866, 722, 1180, 742}},
             {180, 840, 580, 870},
             {860, 840, 1260, 870}},
    };
    const auto area = [](const CRect& r) { return 1.0 * std::max(0, r.Width()) * std::max(0, r.Height()); };
    for (const Case& c : cases) {
        const std::vector<CLayoutBlockFound> blocks = SampleLayoutBlocks(c.sample, conversionFlags);
        SCOPED_TRACE(std::string(c.sample) + "\n" + DescribeLayoutBlocks(blocks));
        for (const CRect& chart : c.charts) {
            int over = 0;
            for (const CLayoutBlockFound& block : blocks) {
                CRect common;
                const double shared = common.Intersect(block.rect, chart) ? area(common) : 0.0;
                if (block.kind == LBK_Picture && shared > 0) {
                    // One picture per chart, as large as the chart with its labels.
                    EXPECT_GE(shared / (area(block.rect) + area(chart) - shared), 0.9)
                            << "a picture at " << block.rect.left << ", " << block.rect.top;
                    over++;
                }
                EXPECT_FALSE(block.kind == LBK_Text && 2 * shared > area(block.rect))
                        << "a text block inside the chart at " << block.rect.left << ", " << block.rect.top;
            }
            EXPECT_EQ(over, 1) << "chart at " << chart.left;
        }
        for (const CRect& caption : c.captions) {
            EXPECT_GE(BlockOf(blocks, caption), 0) << "caption at " << caption.left;
        }
        ExpectColumnsApart(blocks, c.firstColumnLine, c.secondColumnLine);
    }
}

// A row of three narrow framed charts with keys over two columns of a grey 200 dpi
// scan made level, the captions of two of them running on to a second line.
constexpr const char* threeChartRowSample =
        "three-framed-charts-with-keys-and-captions-of-two-lines-over-two-columns-turned-and-straightened-200-dpi-"
        "scan.png";

TEST(LineChartPageTest, ARowOfThreeChartsWhoseCaptionsRunToTwoLinesKeepsItsPicturesOverTheColumns) {
    // Three narrow framed charts with keys over two columns, grey at 200 dpi, made level:
    // two of the captions run on to a second line, so the row of captions is a low band
    // whose short cuts between them the coverage does not trust. That row still reads,
    // and with it the page: each chart is a picture holding its plot, the columns text.
    const std::vector<CLayoutBlockFound> blocks = SampleLayoutBlocks(threeChartRowSample, conversionFlags);
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));
    // Each chart with its labels, and its plot's frame.
    const struct {
        CRect chart;
        CRect plot;
    } charts[] = {
            {{185, 273, 556, 559}, {267, 284, 545, 479}},
            {{642, 273, 1013, 556}, {724, 284, 1002, 479}},
            {{1098, 273, 1469, 556}, {1180, 284, 1458, 479}},
    };
    const auto area = [](const CRect& r) { return 1.0 * std::max(0, r.Width()) * std::max(0, r.Height()); };
    for (const auto& c : charts) {
        int pictures = 0;
        for (const CLayoutBlockFound& block : blocks) {
            CRect common;
            const double shared = common.Intersect(block.rect, c.chart) ? area(common) : 0.0;
            if (block.kind == LBK_Picture && shared > 0) {
                CRect plot;
                EXPECT_TRUE(plot.Intersect(block.rect, c.plot) && plot == c.plot)
                        << "a picture at " << block.rect.left << ", " << block.rect.top << " short of its plot";
                pictures++;
            }
            EXPECT_FALSE(block.kind == LBK_Text && 2 * shared > area(block.rect))
                    << "a text block inside the chart at " << block.rect.left << ", " << block.rect.top;
        }
        EXPECT_EQ(pictures, 1) << "chart at " << c.chart.left;
    }
    ExpectColumnsApart(blocks, {180, 770, 580, 790}, {860, 770, 1260, 790});
}

TEST(LineChartPageTest, EachCaptionOfARowOfChartsIsABlockOfItsOwn) {
    // The captions under the row of three charts stand on one low band, two of them
    // running on to a second line. Read as one column, the band's lines run from one
    // caption into the next; its columns of ink stand apart, and each caption is one
    // block of its own, its second line with its first.
    const std::vector<CLayoutBlockFound> blocks = SampleLayoutBlocks(threeChartRowSample, conversionFlags);
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));
    // Each caption's first line and its second (none for the third, of one line).
    const struct {
        CRect firstLine;
        CRect secondLine;
    } captions[] = {
            {{182, 652, 500, 668}, {182, 682, 238, 696}},
            {{638, 652, 970, 668}, {638, 682, 716, 696}},
            {{1095, 652, 1440, 668}, {}},
    };
    std::vector<int> held;
    for (const auto& c : captions) {
        const int first = BlockOf(blocks, c.firstLine);
        EXPECT_GE(first, 0) << "caption at " << c.firstLine.left;
        if (!c.secondLine.IsEmpty()) {
            EXPECT_EQ(BlockOf(blocks, c.secondLine), first) << "caption at " << c.firstLine.left;
        }
        if (first >= 0) {
            const CRect& rect = blocks[first].rect;
            EXPECT_LT(rect.right, c.firstLine.left + 400) << "the caption at " << c.firstLine.left << " runs on";
            EXPECT_TRUE(std::find(held.begin(), held.end(), first) == held.end())
                    << "the caption at " << c.firstLine.left << " shares its block";
            held.push_back(first);
        }
    }
}

TEST(LineChartPageTest, EachChartOfARowTakesInTheTitleTurnedBesideItsScale) {
    // The same row of three framed charts: each upright axis's title, turned up beside
    // the figures of its scale, is its chart's, though the line building joined the
    // foot of one of them to the scale's lowest figure.
    const std::vector<CLayoutBlockFound> blocks = SampleLayoutBlocks(threeChartRowSample, conversionFlags);
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));
    const struct {
        const char* title;
        CRect ink;
    } titles[] = {
            {"Delay (min)", {185, 330, 203, 438}},
            {"Tonnes", {642, 352, 656, 417}},
            {"Fares", {1098, 360, 1112, 407}},
    };
    for (const auto& t : titles) {
        for (const CLayoutBlockFound& block : blocks) {
            CRect common;
            EXPECT_FALSE(block.kind == LBK_Text && common.Intersect(block.rect, t.ink))
                    << t.title << " in a text block at " << block.rect.left << ", " << block.rect.top;
        }
        EXPECT_TRUE(HeldByAPicture(blocks, t.ink)) << t.title << " outside its chart's picture";
    }
}

TEST(LineChartPageTest, EachChartOfARowTakesInTheTitleUnderTheFiguresOfItsFoot) {
    // Rows of three framed charts in grey, made level: under each plot's foot its
    // figures, and a little further under them the axis's title. Each title is its
    // chart's, so the titles make no line of text across the row; and a chart of small
    // type that holds its titles is still a picture (at 300 dpi the head of a page).
    struct Case {
        const char* sample;
        std::vector<CRect> titles;
    };
    const Case cases[] = {
            {threeChartRowSample, {{351, 542, 469, 559}, {839, 542, 896, 556}, {1303, 542, 1344, 556}}},
            {"three-framed-charts-with-keys-over-two-columns-head-of-a-page-turned-and-straightened-300-dpi-scan.png",
             {{573, 812, 658, 834}, {1270, 813, 1331, 834}, {1894, 812, 2075, 838}}},
    };
    for (const Case& c : cases) {
        const std::vector<CLayoutBlockFound> blocks = SampleLayoutBlocks(c.sample, conversionFlags);
        SCOPED_TRACE(std::string(c.sample) + "\n" + DescribeLayoutBlocks(blocks));
        for (const CRect& title : c.titles) {
            for (const CLayoutBlockFound& block : blocks) {
                CRect common;
                EXPECT_FALSE(block.kind == LBK_Text && common.Intersect(block.rect, title))
                        << "a text block at " << block.rect.left << ", " << block.rect.top << " over the title at "
                        << title.left;
            }
            EXPECT_TRUE(HeldByAPicture(blocks, title))
                    << "the title at " << title.left << " outside its chart's picture";
        }
    }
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

    for (const CLayoutBlockFound& block : blocks) {
        CRect common;
        if (block.kind == LBK_Text && block.textType == 0) {
            EXPECT_FALSE(common.Intersect(block.rect, chartRows))
                    << "body text beside the chart at " << block.rect.left << ", " << block.rect.top;
        }
    }
    EXPECT_TRUE(HeldByAPicture(blocks, axisTitle));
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

TEST(LineChartPageTest, ChartsOfBoxesJoinedByLinesAreOnePictureWithTheirLabels) {
    // Line drawings on white, drawn by Samples/pictures/make-line-drawing-pages.py and
    // saved as JPEG: an organisation chart across the page between two paragraphs (a
    // box at the head, three under it, five under those, joined by elbowed lines, a
    // name in each box two lines of text high), and a flow diagram beside a column on
    // grey paper (steps in boxes, a decision in a diamond, arrows, one of them bent
    // round into the side of a box above). Each is one picture with all its boxes and
    // their names, none of them text; the caption under it and the text around stay text.
    struct CCase {
        const char* page;
        CRect drawing;
        CRect caption;
    };
    const CCase cases[] = {
            {"organisation-chart-between-paragraphs-200-dpi-scan.jpg", CRect(270, 654, 1429, 1266),
             CRect(200, 1304, 623, 1341)},
            {"flow-diagram-beside-text-grey-150-dpi-scan.jpg", CRect(752, 226, 1125, 740), CRect(675, 766, 1000, 790)},
    };
    for (const CCase& one : cases) {
        SCOPED_TRACE(one.page);
        const std::vector<CLayoutBlockFound> blocks = SampleLayoutBlocks(one.page, conversionFlags);
        SCOPED_TRACE(DescribeLayoutBlocks(blocks));

        ExpectOnePictureOver(blocks, one.drawing, 0.9);
        EXPECT_GE(BlockOf(blocks, one.caption), 0) << "the caption is no text";
    }
}

TEST(LineChartPageTest, AChartsLabelsAndKeyOverItsDrawingArePartOfItsPictureAndTheCaptionUnderItStaysText) {
    // Pages scanned at 150 dpi as a conversion hands them to the layout: made level
    // and at 300 dpi, with the conversion's page flags. A pie (grey, drawn by
    // Samples/pictures/make-chart-pages.py) with the name and share of each slice
    // round it, the top one touching the pie's edge; a scatter without axes (colour,
    // make-scatter-heat-pages.py) whose topmost points stand apart over the rest, its
    // unframed key of a dot and a word an entry over them. The label and the key are
    // the chart's: its picture reaches over them and no text block holds them, so
    // that no caption search takes them for the chart's caption; the sentence of the
    // caption under the chart stays text.
    const std::uint32_t convertedPageFlags = 0x302018;
    struct CCase {
        const char* page;
        CRect chart;
        CRect label;
        CRect caption;
    };
    const CCase cases[] = {
            {"pie-with-labels-round-it-straightened-grey-150-dpi-scan-at-300-dpi.jpg", CRect(746, 1209, 1684, 1872),
             CRect(985, 1182, 1110, 1206), CRect(537, 2024, 1381, 2070)},
            {"scatter-with-an-unframed-key-straightened-colour-150-dpi-scan-at-300-dpi.jpg",
             CRect(1408, 462, 2122, 980), CRect(1956, 465, 2066, 525), CRect(1258, 1230, 2122, 1276)},
    };
    for (const CCase& one : cases) {
        SCOPED_TRACE(one.page);
        const std::vector<CLayoutBlockFound> blocks = SampleLayoutBlocks(one.page, convertedPageFlags);
        SCOPED_TRACE(DescribeLayoutBlocks(blocks));

        ExpectOnePictureOver(blocks, one.chart, 0.9);
        bool labelInPicture = false;
        for (const CLayoutBlockFound& block : blocks) {
            CRect common;
            const bool meets = common.Intersect(block.rect, one.label);
            EXPECT_FALSE(block.kind == LBK_Text && meets)
                    << "a text block holds the chart's label at " << block.rect.left << ", " << block.rect.top;
            labelInPicture = labelInPicture || (block.kind == LBK_Picture && meets && common == one.label);
        }
        EXPECT_TRUE(labelInPicture) << "the picture leaves out the chart's label";
        EXPECT_GE(BlockOf(blocks, one.caption), 0) << "no text block holds the caption";
    }
}
