/*
 * Checks how common left, right and centre positions are found in a run of lines and turned into
 * alignment records. CTestLines lays out lines with given edges, computes their statistics and
 * passes both to MakeAlignmentRecords. The remaining tests call the lower steps directly: finding
 * stops, filtering indents, and testing whether a line fits a record. Most edges sit right at a
 * tolerance, so the text height, the resolution and the coordinates belong together.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Stages/Paragraphs/AlignmentStops.h"
#include "Tests/ModelObjectFixtures.h"

namespace {

const int dpi = 300;
// Text height of the test lines; its alignment tolerance at 300 dpi is 45 pixels.
const int height = 30;

struct CLineEdges {
    int left;
    int right;
};

// Lines 50 pixels apart with the given edges, one word each.
class CTestLines {
public:
    // Tops advance by 50 and lines are 30 high, which leaves the gap of 20 that the records report
    // as lineGap.
    explicit CTestLines(std::initializer_list<CLineEdges> edges) {
        int top = 100;
        for (const CLineEdges& edge : edges) {
            lines.Add(objects.Line(words, top, top + height, {edge.left, edge.right}));
            top += 50;
        }
    }

    CLineStatistics Statistics() const { return ComputeLineStatistics(lines, 0, lines.Size(), 440, 2416); }
    // Covers the full range of lines, with statistics computed afresh from the same range.
    OxObj::CArray<CAlignmentHypothesis> Records() const {
        OxObj::CArray<CAlignmentHypothesis> records;
        MakeAlignmentRecords(lines, 0, lines.Size(), Statistics(), dpi, records);
        return records;
    }

    // Members are destroyed in reverse order, so the array of line pointers goes before the
    // objects and words the lines were made from.
    CTestWords words;
    CTestModelObjects objects;
    OxObj::CArray<CLineDocumentModelObject*> lines;
};

// Copies into a standard vector, which can be compared with a literal list in one expectation.
std::vector<int> Values(const OxObj::CArray<int>& array) { return std::vector<int>(array.begin(), array.end()); }

} // namespace

// The record spans the extremes of the run: the shared left edge 100, the largest right edge 1000,
// and their middle 550. The fallback record for two lines still carries such bounds, 100, 900 and
// 500, although it names no alignment.
TEST(AlignmentStops, SevenLeftAlignedLinesGiveOneLeftRecordAndTwoLinesNone) {
    const CTestLines seven({{100, 900}, {100, 700}, {100, 1000}, {100, 800}, {100, 650}, {100, 950}, {100, 720}});
    const OxObj::CArray<CAlignmentHypothesis> records = seven.Records();
    ASSERT_EQ(records.Size(), 1);
    EXPECT_EQ(records[0].type, TA_Left);
    EXPECT_EQ(records[0].left, 100);
    EXPECT_EQ(records[0].right, 1000);
    EXPECT_EQ(records[0].center, 550);
    EXPECT_EQ(records[0].textHeight, height);
    EXPECT_EQ(records[0].lineGap, 20);
    EXPECT_TRUE(records[0].indentStops.IsEmpty());

    // Two lines are below the minimum run of three: the range falls back to type 0.
    const CTestLines two({{100, 900}, {100, 700}});
    const OxObj::CArray<CAlignmentHypothesis> fallback = two.Records();
    ASSERT_EQ(fallback.Size(), 1);
    EXPECT_EQ(fallback[0].type, TA_None);
    EXPECT_EQ(fallback[0].left, 100);
    EXPECT_EQ(fallback[0].right, 900);
    EXPECT_EQ(fallback[0].center, 500);
}

TEST(AlignmentStops, BothEdgesGiveOnlyJustifiedRecordsWithTheFirstLineIndent) {
    // The centres agree as well, yet left and right stops together leave only type 3.
    const CTestLines lines({{160, 1000}, {100, 1000}, {100, 1000}, {100, 1000}, {100, 1000}, {100, 1000}});
    const OxObj::CArray<CAlignmentHypothesis> records = lines.Records();
    ASSERT_EQ(records.Size(), 1);
    EXPECT_EQ(records[0].type, TA_Justified);
    EXPECT_EQ(records[0].left, 100);
    EXPECT_EQ(records[0].right, 1000);
    EXPECT_EQ(Values(records[0].indentStops), std::vector<int>({60}));
    // The first line starts 60 to the right of the edge, beyond the tolerance of 45, so it fits
    // through the indent stop.
    EXPECT_TRUE(AllLinesFit(records[0], lines.lines, 0, lines.lines.Size(), dpi));
}

// Four lines start at 100 and four at 300. Right edges differ by 100 and centres by at least 50,
// so neither forms a stop of its own. Each record measures the other stop from its own left edge,
// which gives 200 for the first and -200 for the second.
TEST(AlignmentStops, TwoLeftStopsGiveEachOtherAsIndentStops) {
    const CTestLines lines(
            {{100, 1200}, {100, 1300}, {100, 1400}, {100, 1500}, {300, 1600}, {300, 1700}, {300, 1800}, {300, 1900}});
    const OxObj::CArray<CAlignmentHypothesis> records = lines.Records();
    ASSERT_EQ(records.Size(), 2);
    EXPECT_EQ(records[0].type, TA_Left);
    EXPECT_EQ(records[0].left, 100);
    EXPECT_EQ(Values(records[0].indentStops), std::vector<int>({200}));
    EXPECT_EQ(records[1].left, 300);
    EXPECT_EQ(Values(records[1].indentStops), std::vector<int>({-200}));
}

TEST(AlignmentStops, CentreStopsUseAQuarterOfTheEdgeTolerance) {
    // Centres 500, 505, 510 and 520: at a quarter of 45 the last one stays apart.
    const CTestLines lines({{300, 700}, {305, 705}, {310, 710}, {320, 720}});
    OxObj::CArray<int> stops;
    // A quarter of 45 is about 11. The centres 500, 505 and 510 give the stop 505, while 520 is
    // already 15 away from it.
    EXPECT_TRUE(FindAlignmentStops(lines.lines, 0, 4, height, AS_Centre, dpi, stops));
    EXPECT_EQ(Values(stops), std::vector<int>({505}));
}

// Sizes are compared without their sign, and both limits are exclusive. The upper limit is the
// smaller of eight text heights, 240, and a quarter of the width: at width 1000 the quarter is 250
// and the heights decide, at width 400 it is 100 and the width decides.
TEST(AlignmentStops, IndentStopsKeepOnlySizesBetweenTheTextHeightAndTheirLimit) {
    struct Case {
        const char* name;
        int right;
        std::vector<int> stops;
        std::vector<int> kept;
    };
    const Case cases[] = {
            {"one text height is dropped", 1000, {30, 31, -31}, {31, -31}},
            {"eight text heights are dropped", 1000, {239, 240, -240}, {239}},
            {"a quarter of the width limits", 400, {99, 100, -101}, {99}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OxObj::CArray<int> stops;
        for (int stop : c.stops) {
            stops.Add(stop);
        }
        // Filters the array in place and keeps the order of the remaining stops.
        FilterIndentStops(c.right, 0, height, stops);
        EXPECT_EQ(Values(stops), c.kept);
    }
}

// Tolerances are exclusive: with the edge at 100 and a tolerance of 45, a start at 144 fits and
// one at 145 does not. An indent stop extends the accepted range on its own side only.
TEST(AlignmentStops, LineTestsOfEdgesAndStops) {
    CTestWords words;
    CTestModelObjects objects;
    const auto line = [&](int left, int right) { return objects.Line(words, 100, 100 + height, {left, right}); };
    OxObj::CArray<int> noStops;
    OxObj::CArray<int> indent;
    indent.Add(60);
    OxObj::CArray<int> hanging;
    hanging.Add(-60);
    EXPECT_TRUE(LeftFits(*line(144, 900), 45, 100, noStops));
    EXPECT_FALSE(LeftFits(*line(145, 900), 45, 100, noStops));
    // An indent stop of 60 admits starts from 55 up to 205 (exclusive).
    EXPECT_TRUE(LeftFits(*line(204, 900), 45, 100, indent));
    EXPECT_FALSE(LeftFits(*line(205, 900), 45, 100, indent));
    EXPECT_FALSE(LeftFits(*line(55, 900), 45, 100, indent));
    // The hanging stop lies at 40, so the range reaches down to -5 and a start at 0 fits.
    EXPECT_TRUE(LeftFits(*line(0, 900), 45, 100, hanging));

    CAlignmentHypothesis centred;
    centred.textHeight = height;
    centred.type = TA_Centred;
    centred.left = 0;
    centred.center = 500;
    centred.right = 1000;
    // The centre is 520, which is 20 from the reference. That passes because the full 45 applies
    // here, not the quarter used when stops are searched.
    EXPECT_TRUE(FitsAlignment(*line(310, 730), centred, 45));
    // The centre is 545, exactly 45 away, and the limit itself no longer fits.
    EXPECT_FALSE(FitsAlignment(*line(300, 790), centred, 45));
    centred.type = TA_None;
    // This line is centred exactly on 500, yet a record without an alignment type accepts no line
    // on that ground.
    EXPECT_FALSE(FitsAlignment(*line(300, 700), centred, 45));
}
