#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Page/Results/FoundBlock.h"
#include "Stages/ResultCreation/ColumnFlowOrder.h"

namespace {

using CItem = CColumnFlowOrder::CItem;

CItem Text(int l, int t, int r, int b) { return {OxObj::CRect(l, t, r, b), true}; }
CItem Picture(int l, int t, int r, int b) { return {OxObj::CRect(l, t, r, b), false}; }
CItem RunningTitle(int l, int t, int r, int b) { return {OxObj::CRect(l, t, r, b), true, true}; }
CItem Table(int l, int t, int r, int b) {
    CItem item = Picture(l, t, r, b);
    item.Table = true;
    return item;
}
// A text block whose lines of ink are counted.
CItem Lines(int l, int t, int r, int b, int lines, int step) {
    CItem item = Text(l, t, r, b);
    item.Lines = lines;
    item.LineStep = step;
    return item;
}

struct CFlowCase {
    const char* name;
    std::vector<CItem> items; // in the order a page model gave them
    std::vector<int> expected;
    std::vector<OxObj::CRect> rules = {}; // the page's horizontal rules
};

// Two columns 1000 wide at x 200 and 1300, text from y 500 to 3000.
const CItem header = Text(200, 100, 800, 150);
const CItem footer = Text(200, 3100, 500, 3150);
const CItem pageNumber = Text(2250, 3100, 2300, 3150);

// A front page of five columns 500 wide from x 200: a lead story over the first three, a second story
// down the last two from the top, and a third story under a rule across the first three.
const CItem masthead = Text(1000, 100, 2300, 200);
const CItem leadTitle = Text(200, 300, 1700, 400);
const CItem lead[] = {Text(200, 500, 700, 2000), Text(800, 500, 1300, 2000), Text(1400, 500, 1900, 2000)};
const OxObj::CRect ruleUnderTheLead(200, 2090, 1900, 2110);
const CItem thirdTitle = Text(200, 2150, 1100, 2250);
const CItem third[] = {Text(200, 2300, 700, 3000), Text(800, 2300, 1300, 3000), Text(1400, 2300, 1900, 3000)};
const CItem secondTitle = Text(2000, 300, 3100, 400);
const CItem second[] = {Text(2000, 500, 2500, 3000), Text(2600, 500, 3100, 3000)};

// A row of three framed charts at 300 dpi under a title, over two columns, each chart's caption set off by a
// white of 139 (three and a half of its line steps); the right chart's scale figures were found as a text
// block of their own beside its box, so its caption starts left of the box.
const CItem chartTitle = Text(264, 215, 946, 281);
const CItem charts[] = {Picture(278, 408, 834, 834), Picture(963, 408, 1519, 834), Picture(1713, 408, 2204, 838)};
const CItem scaleFigures = Text(1641, 488, 1679, 506);
const CItem chartCaptions[] = {Lines(267, 973, 782, 1046, 2, 42), Lines(952, 973, 1487, 1013, 1, 40),
                               Lines(1636, 973, 2134, 1046, 2, 42)};
const CItem underCharts[] = {Text(264, 1147, 1224, 3208), Text(1284, 1147, 2220, 3217)};

class ColumnFlowOrder : public testing::TestWithParam<CFlowCase> {};

TEST_P(ColumnFlowOrder, ReadsEachColumnDownToItsFoot) {
    EXPECT_EQ(CColumnFlowOrder::Order(GetParam().items, GetParam().rules), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
        Pages, ColumnFlowOrder,
        testing::Values(
                // A photograph across both columns: each column goes on below it; the photograph follows
                // the first column's upper part.
                CFlowCase{"PhotoAcrossTwoColumns",
                          {header, Text(200, 500, 1200, 1200), Text(1300, 500, 2300, 1200),
                           Picture(200, 1300, 2300, 2000), Text(200, 2100, 1190, 3000), Text(1300, 2100, 2300, 3000),
                           footer},
                          {0, 1, 3, 4, 2, 5, 6}},
                // A pull quote across the middle two of four columns: the second and third columns each
                // go on below it, and the quote comes after the second column's upper part.
                CFlowCase{"PullQuoteOverTwoOfFourColumns",
                          {Text(100, 500, 600, 3000), Text(700, 500, 1200, 1400), Text(1300, 500, 1800, 1400),
                           Text(750, 1500, 1750, 1700), Text(700, 1800, 1200, 3000), Text(1300, 1800, 1800, 3000),
                           Text(1900, 500, 2400, 3000)},
                          {0, 1, 3, 4, 2, 5, 6}},
                // The same on a skewed scan, the quote narrower than the columns: the right column's
                // upper part ends a little above the left one's, and each column still goes on below
                // the quote.
                CFlowCase{"PullQuoteAcrossTwoColumnsOfASkewedScan",
                          {Text(200, 520, 1200, 1210), Text(1300, 500, 2300, 1195), Text(500, 1300, 2000, 1450),
                           Text(1300, 1580, 2300, 2990), Text(200, 1600, 1200, 3010)},
                          {0, 2, 4, 1, 3}},
                // A headline across both columns ends the story above it: the next story's columns stay
                // below it.
                CFlowCase{"HeadlineOverTheNextStory",
                          {Text(200, 500, 1200, 1200), Text(1300, 500, 2300, 1200), Text(200, 1300, 2300, 1400),
                           Text(200, 1500, 1200, 3000), Text(1300, 1500, 2300, 3000)},
                          {0, 1, 2, 3, 4}},
                // Narrower text inside a column without a picture is that column's own next part: the
                // order stays.
                CFlowCase{"IndentedQuoteInOneColumn",
                          {Text(200, 500, 2300, 1200), Text(400, 1300, 2100, 1500), Text(200, 1600, 2300, 3000)},
                          {0, 1, 2}},
                // A title over the last two columns comes right before the first column it heads, after
                // the columns left of it; the header comes first and the footer and page number last.
                CFlowCase{"TitleOverPartOfTheColumns",
                          {pageNumber, Text(1300, 500, 2300, 600), footer, Text(200, 500, 1200, 3000),
                           Text(1300, 700, 1750, 3000), Text(1850, 700, 2300, 3000), header},
                          {6, 3, 1, 4, 5, 2, 0}},
                // A byline under the title over the last two columns: the title, then its byline, come
                // right before the column they head.
                CFlowCase{"TitleAndBylineOverPartOfTheColumns",
                          {Text(1300, 400, 2300, 520), Text(1300, 560, 1600, 610), Text(200, 400, 1200, 3000),
                           Text(1300, 700, 1750, 3000), Text(1850, 700, 2300, 3000)},
                          {2, 0, 1, 3, 4}},
                // A rule across the page under a three-column story, the next story's headline over only
                // two of its columns and a photo over the third: each column of the story above ends at
                // the rule, and the story under it is read after them in the model's order.
                CFlowCase{"RuleOverTheNextStoryUnderAShortHeadline",
                          {Text(200, 500, 900, 1500), Text(200, 1650, 1200, 1750), Text(200, 1800, 900, 3000),
                           Text(1000, 500, 1700, 1500), Text(1000, 1800, 1700, 3000), Text(1800, 500, 2500, 1500),
                           Picture(1800, 1800, 2500, 2200), Text(1800, 2300, 2500, 3000)},
                          {0, 3, 5, 1, 2, 4, 6, 7},
                          {OxObj::CRect(200, 1590, 2500, 1610)}},
                // On a skewed scan the rule under a two-column story is drawn along the ink, well inside
                // the columns' boxes, which widen by the drift over their height: it still ends them.
                CFlowCase{"RuleOfASkewedScanInsideTheColumnsBoxes",
                          {Text(200, 500, 900, 1500), Text(200, 1650, 1100, 1750), Text(200, 1800, 900, 3000),
                           Text(1000, 500, 1700, 1500), Text(1000, 1800, 1700, 3000)},
                          {0, 3, 1, 2, 4},
                          {OxObj::CRect(270, 1590, 1630, 1615)}},
                // The front page as a model that reads each column down gives it: the lead's columns end at
                // the rule; the second story, its headline higher, comes before the third.
                CFlowCase{"RuleUnderTheLeadStoryBesideASecondStory",
                          {masthead, leadTitle, lead[0], thirdTitle, third[0], lead[1], third[1], lead[2], third[2],
                           secondTitle, second[0], second[1]},
                          {0, 1, 2, 5, 7, 9, 10, 11, 3, 4, 6, 8},
                          {ruleUnderTheLead}},
                // The same page as a model that reads across the page band by band gives it: the third
                // story still waits for the second, which starts higher.
                CFlowCase{"RuleUnderTheLeadStoryBesideASecondStoryReadBandByBand",
                          {masthead, leadTitle, lead[0], lead[1], lead[2], thirdTitle, third[0], third[1], third[2],
                           secondTitle, second[0], second[1]},
                          {0, 1, 2, 3, 4, 9, 10, 11, 5, 6, 7, 8},
                          {ruleUnderTheLead}},
                // A rule over a pull quote in the first of three columns holds none of the column's text
                // under it back behind the columns beside.
                CFlowCase{"RuleOverAPullQuoteInOneColumn",
                          {Text(200, 500, 900, 1400), Text(200, 1500, 900, 1700), Text(200, 1800, 900, 3000),
                           Text(1000, 500, 1700, 3000), Text(1800, 500, 2500, 3000)},
                          {0, 1, 2, 3, 4},
                          {OxObj::CRect(200, 1440, 900, 1460)}},
                // A pull quote between two rules in the middle of three columns, flush with its column:
                // the column's foot under the lower rule comes right after the quote, which heads it.
                CFlowCase{"PullQuoteBetweenRulesHeadingItsColumnsFoot",
                          {Text(200, 500, 900, 3000), Text(1000, 500, 1700, 1400), Text(1010, 1500, 1500, 1700),
                           Text(1000, 1800, 1700, 3000), Text(1800, 500, 2500, 3000)},
                          {0, 1, 2, 3, 4},
                          {OxObj::CRect(1000, 1440, 1700, 1460), OxObj::CRect(1000, 1740, 1700, 1760)}},
                // A pull quote set off between two rules across both columns: each column goes on below it.
                CFlowCase{"PullQuoteBetweenRulesAcrossBothColumns",
                          {Text(200, 500, 1200, 1200), Text(1300, 500, 2300, 1200), Text(500, 1300, 2000, 1450),
                           Text(200, 1550, 1200, 3000), Text(1300, 1550, 2300, 3000)},
                          {0, 2, 3, 1, 4},
                          {OxObj::CRect(200, 1255, 2300, 1265), OxObj::CRect(200, 1490, 2300, 1500)}},
                // A photograph on the gutter of the last two of three columns, the second column one block
                // beside it and the third broken by it: its caption, wider than the third column, stands in
                // that column's interruption, and comes right after the photograph, before the column goes on.
                CFlowCase{"CaptionUnderAPhotographOnTheGutterOfThreeColumnsFollowsIt",
                          {Text(200, 500, 900, 3000), Text(1000, 500, 1700, 3000), Text(1800, 500, 2500, 1200),
                           Text(1300, 1650, 2250, 1700), Text(1800, 1800, 2500, 3000), Picture(1300, 900, 2300, 1600)},
                          {0, 1, 2, 5, 3, 4}},
                // A photograph set into one column, its caption centred under it given before it: the caption follows it.
                CFlowCase{"CaptionGivenBeforeItsPhotographInAColumnFollowsIt",
                          {Text(200, 500, 900, 1200), Text(300, 1850, 800, 1900), Picture(200, 1300, 900, 1800),
                           Text(200, 2000, 900, 3000), Text(1000, 500, 1700, 3000)},
                          {0, 2, 1, 3, 4}},
                // A picture of photographs side by side, a label under each: the labels follow it left to
                // right, the text under them after them.
                CFlowCase{"LabelsUnderAPictureFollowItLeftToRight",
                          {Text(200, 200, 2300, 400), Picture(200, 500, 2300, 1500), Text(1300, 1520, 1500, 1560),
                           Text(400, 1520, 600, 1560), Text(200, 1700, 2300, 3000)},
                          {0, 1, 3, 2, 4}},
                // The labels along a chart's axis under a piece of the chart, the row running past the piece
                // on both sides: no label is its caption, the row keeps its order.
                CFlowCase{"AxisLabelsRunningPastAPieceOfAChartAreNoCaptions",
                          {Text(200, 200, 2300, 400), Picture(700, 500, 1700, 1000), Text(500, 1010, 650, 1050),
                           Text(800, 1010, 950, 1050), Text(1100, 1010, 1250, 1050), Text(1400, 1010, 1550, 1050),
                           Text(1700, 1010, 1850, 1050), Text(200, 1200, 2300, 3000)},
                          {0, 1, 2, 3, 4, 5, 6, 7}},
                // The row of charts given pictures first, then the captions: each caption follows its chart.
                CFlowCase{"CaptionsSetOffUnderARowOfChartsFollowTheirCharts",
                          {chartTitle, charts[1], charts[0], charts[2], scaleFigures, chartCaptions[1],
                           chartCaptions[0], chartCaptions[2], underCharts[0], underCharts[1]},
                          {0, 1, 5, 2, 6, 3, 4, 7, 8, 9}},
                // Blocks of three lines as far under the charts are no captions: the charts are read one after
                // the other, the blocks after them, the left one as the heading of the column under it.
                CFlowCase{"BlocksOfThreeLinesAsFarUnderChartsAreNoCaptions",
                          {chartTitle, charts[0], charts[1], charts[2], Lines(267, 973, 782, 1100, 3, 42),
                           Lines(952, 973, 1487, 1100, 3, 42), Lines(1713, 973, 2134, 1100, 3, 42), underCharts[0],
                           underCharts[1]},
                          {0, 1, 2, 3, 5, 6, 4, 7, 8}},
                // Text of two lines farther than four of its line steps under a chart is no caption: the left
                // one is read as the heading of the column under it.
                CFlowCase{"ShortTextFarUnderAChartIsNoCaption",
                          {chartTitle, charts[0], charts[1], Lines(300, 1020, 800, 1100, 2, 40),
                           Lines(1000, 1020, 1500, 1100, 2, 40), underCharts[0], underCharts[1]},
                          {0, 1, 2, 4, 3, 5, 6}},
                // A form scanned skewed at 200 dpi, read at 300: a title, a paragraph, a table of costs, a
                // heading, a table of fields to fill, a row of three boxes to tick with their labels, the middle
                // one's box read as a second line, set off under the table by under two of their line steps, and a
                // paragraph. The labels are no captions of the table: the row is read left to right.
                CFlowCase{"ARowOfLabelsUnderATableIsNoCaption",
                          {Lines(596, 217, 1885, 299, 1, 54), Lines(224, 299, 2253, 458, 3, 50),
                           Table(211, 452, 2215, 712), Lines(225, 765, 629, 816, 1, 54), Table(211, 816, 2215, 1083),
                           Lines(226, 1153, 404, 1200, 1, 42), Lines(727, 1155, 871, 1200, 2, 12),
                           Lines(1226, 1155, 1361, 1209, 1, 54), Lines(226, 1276, 2251, 1376, 2, 50)},
                          {0, 1, 2, 3, 4, 5, 6, 7, 8}},
                // Text under a photograph but apart from it by more than its own height is no caption.
                CFlowCase{"TextFarUnderAPictureIsNoCaption",
                          {Text(200, 500, 900, 3000), Text(1300, 2400, 2000, 2450), Text(1000, 500, 1700, 1100),
                           Picture(1100, 1200, 2200, 1800), Text(1000, 2600, 1700, 3000)},
                          {0, 1, 2, 3, 4}},
                // Two stories side by side under a header, each title over two of four columns, the second
                // one's photograph and caption over its columns, given band by band: each story is read
                // whole, its title, then its columns, before the story right of it.
                CFlowCase{"TwoStoriesSideBySideReadOneAfterTheOther",
                          {header, Text(200, 300, 1200, 400), Text(1300, 300, 2000, 480),
                           Picture(1300, 500, 2300, 1200), Text(1300, 1220, 1750, 1260), Text(200, 450, 700, 3000),
                           Text(750, 450, 1200, 3000), Text(1300, 1300, 1750, 3000), Text(1850, 1300, 2300, 3000)},
                          {0, 1, 5, 6, 2, 3, 4, 7, 8}},
                // The same stories down to a box across the foot of all four columns: each story is read down
                // to the box, which comes after both, then the footer and page number.
                CFlowCase{"TwoStoriesSideBySideOverABoxAcrossThem",
                          {header, Text(1300, 300, 2300, 400), Text(200, 300, 1200, 400), Text(1300, 450, 1750, 2400),
                           Text(200, 450, 700, 2400), Text(1850, 450, 2300, 2400), Text(750, 450, 1200, 2400),
                           Text(200, 2500, 2300, 3000), footer, pageNumber},
                          {0, 2, 4, 6, 1, 3, 5, 7, 8, 9}},
                // Two stories side by side with no running header above their titles, which stand over
                // all the other blocks (the first story's photograph and caption over its first column, the
                // second's figure and caption across its columns), given title row first: each title
                // comes before its own story's columns.
                CFlowCase{"TwoStoriesSideBySideUnderTheirTitlesAtThePageHead",
                          {Text(96, 141, 654, 188), Text(745, 141, 1368, 180), Picture(99, 214, 397, 516),
                           Text(94, 521, 306, 541), Text(94, 564, 404, 1956), Text(417, 217, 729, 1933),
                           Text(745, 217, 1057, 745), Picture(796, 809, 1368, 1097), Text(745, 1103, 1123, 1156),
                           Text(745, 1181, 1056, 1955), Text(1071, 217, 1377, 745), Text(1071, 1181, 1377, 1952),
                           Text(718, 1998, 733, 2018)},
                          {0, 2, 3, 4, 5, 1, 6, 7, 8, 9, 10, 11, 12}},
                // A running header and a page number alone over two columns: no titles, the band comes first.
                CFlowCase{"HeaderAndPageNumberOverTwoColumnsAreNoTitles",
                          {Text(200, 100, 500, 150), Text(2250, 100, 2300, 150), Text(200, 300, 1200, 3000),
                           Text(1300, 300, 2300, 3000), footer},
                          {0, 1, 2, 3, 4}},
                // A running header in runs, each a column wide over its column, over the page's title:
                // the runs are the header band, read first, though each column goes on under its run.
                CFlowCase{"RunningHeaderRunsEachOverItsColumn",
                          {RunningTitle(176, 98, 1189, 143), RunningTitle(1294, 98, 2307, 143),
                           Text(499, 290, 1984, 383), Text(175, 483, 1198, 2426), Text(1280, 483, 2304, 2417),
                           RunningTitle(1178, 2849, 1302, 2893)},
                          {0, 1, 2, 3, 4, 5}},
                // Blocks only in a header band and a footer band, no body between them: the bands keep
                // their order.
                CFlowCase{"OnlyAHeaderBandAndAFooterBand",
                          {Text(200, 100, 700, 150), Text(800, 100, 1300, 150), Text(1400, 100, 1900, 150),
                           Text(200, 3000, 700, 3050), Text(800, 3000, 1300, 3050)},
                          {0, 1, 2, 3, 4}},
                // A glossary of two columns whose entries (a short term over its definition) line up across
                // the columns, given row by row, some terms read into their definitions' blocks: each column
                // is read down, every term right before its definition, and the last row is no footer.
                CFlowCase{"GlossaryEntriesAlignedAcrossTwoColumns",
                          {Text(147, 163, 841, 238), Text(144, 397, 776, 664), Text(875, 397, 1505, 664),
                           Text(147, 744, 325, 779), Text(145, 802, 776, 1002), Text(877, 744, 983, 779),
                           Text(875, 803, 1506, 1004), Text(875, 1083, 1507, 1344), Text(146, 1083, 274, 1119),
                           Text(145, 1141, 777, 1344), Text(145, 1423, 775, 1682), Text(875, 1423, 1006, 1459),
                           Text(875, 1483, 1506, 1684)},
                          {0, 1, 3, 4, 8, 9, 10, 2, 5, 6, 7, 11, 12}},
                // Questions of three columns, each over its answer, in rows across the columns, given row by
                // row: each column is read down, question and answer.
                CFlowCase{"QuestionsOverAnswersInRowsOfThreeColumns",
                          {Text(100, 300, 350, 340), Text(100, 360, 700, 560), Text(800, 300, 1200, 340),
                           Text(800, 360, 1400, 560), Text(1500, 300, 1700, 340), Text(1500, 360, 2100, 560),
                           Text(100, 660, 500, 700), Text(100, 720, 700, 920), Text(800, 660, 1000, 700),
                           Text(800, 720, 1400, 980), Text(1500, 660, 1900, 700), Text(1500, 720, 2100, 920),
                           Text(100, 1080, 280, 1120), Text(100, 1140, 700, 1340), Text(800, 1080, 1300, 1120),
                           Text(800, 1140, 1400, 1300), Text(1500, 1080, 1750, 1120), Text(1500, 1140, 2100, 1400)},
                          {0, 1, 6, 7, 12, 13, 2, 3, 8, 9, 14, 15, 4, 5, 10, 11, 16, 17}},
                // Columns the model already reads down, and no band apart: nothing moves.
                CFlowCase{"PlainColumnsStay", {Text(200, 500, 1200, 3000), Text(1300, 500, 2300, 3000)}, {0, 1}}),
        [](const testing::TestParamInfo<CFlowCase>& info) { return std::string(info.param.name); });

TEST(ColumnFlowOrderResult, AppliesTheOrderToTheBlocksAndLeavesADoublePageAlone) {
    const auto block = [](int l, int t, int r, int b, TFoundBlockKind kind) {
        return new CFoundBlock(CRect16::FromRect(OxObj::CRect(l, t, r, b)), kind);
    };
    const auto build = [&](CDocumentAnalysisResult& result) {
        result.AddBlock(block(200, 500, 1200, 1200, FBK_Text));
        result.AddBlock(block(1300, 500, 2300, 1200, FBK_Text));
        result.AddBlock(block(200, 1300, 2300, 2000, FBK_Picture));
        result.AddBlock(block(200, 2100, 1200, 3000, FBK_Text));
        result.AddBlock(block(1300, 2100, 2300, 3000, FBK_Text));
    };
    CDocumentAnalysisResult page;
    build(page);
    CFoundBlock* lowerLeft = page.GetBlock(3);
    CColumnFlowOrder::Apply(page);
    ASSERT_EQ(page.GetBlockCount(), 5);
    EXPECT_EQ(page.GetBlock(2), lowerLeft);
    EXPECT_EQ(page.GetBlock(1)->GetKind(), FBK_Picture);

    CDocumentAnalysisResult facing;
    build(facing);
    facing.PageSplitPosition = 1250;
    CFoundBlock* second = facing.GetBlock(1);
    CColumnFlowOrder::Apply(facing);
    EXPECT_EQ(facing.GetBlock(1), second);
}

} // namespace

TEST(ColumnFlowOrderLines, CountsTheLinesOfTheWordsInABlock) {
    struct CCase {
        std::vector<OxObj::CRect> words;
        int lines;
        int step;
    };
    const CCase cases[] = {
            // Two lines, their ink 37 apart from middle to middle, a letter with a descender and the dot of an i (too low to be a line) among
            // them, and a word outside the block.
            {{OxObj::CRect(100, 100, 130, 130), OxObj::CRect(140, 105, 160, 130), OxObj::CRect(170, 108, 180, 140),
              OxObj::CRect(185, 96, 190, 100), OxObj::CRect(100, 142, 130, 172), OxObj::CRect(140, 147, 160, 172),
              OxObj::CRect(900, 100, 930, 130)},
             2,
             37},
            // One line: its step a little more than its height.
            {{OxObj::CRect(100, 100, 130, 130), OxObj::CRect(140, 100, 160, 130)}, 1, 36},
            // No word in the block: nothing known.
            {{OxObj::CRect(900, 100, 930, 130)}, 0, 0},
    };
    for (const CCase& c : cases) {
        CItem item = Text(90, 90, 500, 200);
        CColumnFlowOrder::CountLines(item, c.words);
        EXPECT_EQ(item.Lines, c.lines);
        EXPECT_EQ(item.LineStep, c.step);
    }
}
