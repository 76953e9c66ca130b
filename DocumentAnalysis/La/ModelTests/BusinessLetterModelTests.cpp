// The rules of the business-letter model that stand on their own: the body-line
// rating, the separator groups, the rows read side by side, the placement of the
// additional paragraphs, the geometric text test, the merging of picture candidates
// and the reading order around the body.
#include <gtest/gtest.h>

#include <iterator>

#include "Models/SpecialPages/BusinessLetterDocumentModel.h"
#include "TestSupport/InternalErrorCatcher.h"

namespace {

using CGenerator = CBusinessLetterDocumentModelGenerator;
using CShape = CGenerator::CParagraphShape;

CRectArray Rects(std::initializer_list<CRectangularArea> rects) {
    CRectArray array;
    for (const CRectangularArea& rect : rects) {
        array.Add(rect);
    }
    return array;
}

} // namespace

// The largest word gap keeps the full line quality up to 4t and makes any line bad
// from 7t on; between, the quality falls linearly.
TEST(BusinessLetterModel, BodyLineRatingFallsWithItsLargestWordGap) {
    const int t = 30;
    struct {
        int gap;
        int quality;
    } cases[] = {{0, 1000}, {4 * t, 1000}, {4 * t + 45, 500}, {7 * t, 0}, {20 * t, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<int>(CGenerator::RateBodyLine(CQuality(1000), t, c.gap)), c.quality) << c.gap;
    }
    EXPECT_GE(CGenerator::RateBodyLine(CQuality(1024), t, 4 * t), CQuality::Level(819));
    EXPECT_LT(CGenerator::RateBodyLine(CQuality(1024), t, 7 * t - 1), CQuality::Level(819));
}

// The signature search leaves out the body's printed text: a paragraph by its line
// step (text height and gap), a block of one line by its text height. A signature
// read as one line has a text band about twice the letter height and stays open.
TEST(BusinessLetterModel, PrintedTextBlocksAreKeptOutOfTheSignatureSearch) {
    const int h = 25;
    struct {
        const char* name;
        int height;
        bool oneLine;
        bool printed;
    } cases[] = {
            {"a paragraph of body text", 52, false, true},   {"a paragraph of large type", 59, false, false},
            {"a line of body text", 26, true, true},         {"a line a little larger than the body", 29, true, true},
            {"a signature read as a line", 53, true, false}, {"a heading line", 42, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CGenerator::IsPrintedTextBlock(c.height, c.oneLine, h), c.printed) << c.name;
    }
}

// Two separators on a line cost nothing; three free ones 768/1024, each further free one
// another 896/1024; bound separators do not count as free.
TEST(BusinessLetterModel, SeparatorGroupsCostByTheirFreeSeparators) {
    struct {
        int n;
        int bound;
        int quality;
    } cases[] = {{1, 0, 1024}, {2, 0, 1024}, {3, 0, 768},  {4, 0, 672},
                 {5, 0, 588},  {4, 1, 768},  {5, 3, 1024}, {3, 1, 1024}};
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<int>(CGenerator::RateSeparatorGroup(c.n, c.bound)), c.quality)
                << c.n << " separators, " << c.bound << " bound";
    }
}

// Rows covered by two rectangles or more, clipped to the context's rows.
TEST(BusinessLetterModel, SideBySideRowsAreThoseCoveredTwice) {
    EXPECT_EQ(CGenerator::CountSideBySideRows(Rects({{0, 0, 10, 100}, {20, 50, 30, 120}}), 0, 200), 50);
    EXPECT_EQ(CGenerator::CountSideBySideRows(Rects({{0, 0, 10, 100}, {20, 100, 30, 120}}), 0, 200), 0);
    EXPECT_EQ(CGenerator::CountSideBySideRows(Rects({{0, 0, 10, 100}, {20, 0, 30, 100}, {40, 0, 50, 100}}), 10, 60),
              50);
    EXPECT_EQ(CGenerator::CountSideBySideRows(Rects({}), 0, 100), 0);
}

// A paragraph right on the body (gap -d) gets only the floor 896/1024; from 1.5 d on
// it is Max.
TEST(BusinessLetterModel, PlacementGapRisesToTheLineSpacing) {
    const int d = 40;
    EXPECT_EQ(static_cast<int>(CGenerator::RatePlacementGap(-d, d)), 896);
    EXPECT_EQ(static_cast<int>(CGenerator::RatePlacementGap(-5 * d, d)), 896);
    EXPECT_EQ(static_cast<int>(CGenerator::RatePlacementGap(60, d)), 1024);
    const int middle = CGenerator::RatePlacementGap(10, d);
    EXPECT_GT(middle, 896);
    EXPECT_LT(middle, 1024);
}

// The geometric rules of the text test of an additional paragraph.
TEST(BusinessLetterModel, TextTestOfAnAdditionalParagraph) {
    const int h = 30;
    auto shape = [](int quality, CRectangularArea rect, int lines, int good, int height, int gap, bool beside) {
        CShape s;
        s.Quality = quality;
        s.Rect = rect;
        s.LineCount = lines;
        s.GoodLineCount = good;
        s.TextHeight = height;
        s.WordGap = gap;
        s.BesideSignature = beside;
        return s;
    };
    struct {
        CShape shape;
        int verdict;
        const char* what;
    } cases[] = {
            {shape(511, {0, 0, 2000, 40}, 3, 3, 30, 10, false), 0, "quality below 512"},
            {shape(897, {0, 0, 700, 40}, 1, 0, 10, 10, false), 1, "a long line of good quality"},
            {shape(896, {0, 0, 700, 40}, 1, 0, 10, 10, false), -1, "896 is not above 896"},
            {shape(600, {0, 0, 300, 100}, 3, 3, 10, 10, false), 1, "good lines"},
            {shape(600, {0, 0, 300, 100}, 1, 1, 10, 10, false), -1, "one line has no good lines"},
            {shape(600, {0, 0, 300, 200}, 5, 3, 10, 10, false), -1, "three good lines of five"},
            {shape(600, {0, 0, 300, 200}, 5, 4, 10, 10, false), 1, "four good lines of five"},
            {shape(900, {0, 0, 300, 100}, 1, 0, 30, 10, false), 1, "text-sized and of high quality"},
            {shape(900, {0, 0, 300, 100}, 1, 0, 30, 10, true), -1, "beside a signature"},
            {shape(800, {0, 0, 300, 100}, 1, 0, 30, 10, false), 1, "wide with small word gaps"},
            {shape(800, {0, 0, 300, 100}, 1, 0, 30, 4 * h, false), -1, "word gaps of 4h"},
            {shape(900, {0, 0, 300, 100}, 1, 0, 4 * h, 10, false), -1, "text four times too large"},
            // Type far larger than the letter's is rated as a picture's shape: a
            // silhouette the line builder read as two letters goes to no recogniser.
            {shape(950, {0, 0, 600, 500}, 1, 1, 6 * h, -1, false), -1, "type six times the letter's"},
            {shape(950, {0, 0, 600, 500}, 1, 1, 10 * h, -1, false), 0, "type ten times the letter's"},
            {shape(950, {0, 0, 600, 500}, 1, 1, 15 * h, -1, false), 0, "type fifteen times the letter's"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CGenerator::ClassifyParagraphShape(c.shape, h), c.verdict) << c.what;
    }
}

// Overlapping by more than 40 % of the smaller area merges at once; exactly 40 % merges
// only as near candidates. Apart by more than h, a piece too small to be a picture joins
// a neighbour within its own height of it unless a large additional paragraph lies
// between them; two candidates that are pictures of their own stay two.
TEST(BusinessLetterModel, PictureCandidatesMergeUnlessAParagraphSeparatesThem) {
    const int h = 10;
    const CRectangularArea p(0, 0, 100, 100);
    struct {
        CRectArray candidates;
        CRectArray paragraphs;
        int merged;
        const char* what;
    } cases[] = {
            {Rects({p, {60, 0, 160, 100}}), Rects({}), 1, "overlapping by 40 %, near"},
            {Rects({p, {0, 105, 100, 200}}), Rects({}), 1, "two pictures a gap below h apart"},
            {Rects({p, {110, 40, 125, 55}}), Rects({}), 1, "a piece within its height of a picture"},
            {Rects({p, {110, 40, 125, 55}}), Rects({{100, 0, 110, 120}}), 2, "a paragraph between them"},
            {Rects({p, {110, 40, 125, 55}}), Rects({{100, 40, 110, 60}}), 1, "a paragraph of 10h x h or less"},
            {Rects({p, {130, 40, 145, 55}}), Rects({}), 2, "a piece further than its height from a tall picture"},
            {Rects({p, {150, 0, 250, 100}}), Rects({}), 2, "two pictures side by side, a gutter apart"},
            {Rects({p, {0, 400, 100, 500}, {400, 0, 500, 100}}), Rects({}), 3, "far apart"},
    };
    for (auto& c : cases) {
        CGenerator::MergePictureCandidates(c.candidates, c.paragraphs, h);
        EXPECT_EQ(c.candidates.Size(), c.merged) << c.what;
    }
    CRectArray joined = Rects({p, {60, 0, 160, 100}});
    CGenerator::MergePictureCandidates(joined, Rects({}), h);
    ASSERT_EQ(joined.Size(), 1);
    EXPECT_EQ(joined[0], CRectangularArea(0, 0, 160, 100));
}

// Blocks starting above the body come first (even one reaching below it), those
// ending below it last, the rest beside it; rows of blocks side by side read from the
// left whatever their tops, blocks stacked within such a row from the top.
TEST(BusinessLetterModel, ReadingOrderAroundTheBody) {
    const CRectArray rects = Rects({
            {1200, 320, 2000, 600},  // recipient, right, starts lower
            {200, 300, 1000, 560},   // sender, left
            {200, 100, 2000, 200},   // letterhead
            {2100, 900, 2400, 2000}, // beside the body
            {200, 3000, 2000, 3100}, // footer
            {100, 800, 180, 3200},   // a rule from above the body to below it
            {200, 2600, 800, 2700},  // closing below the body
    });
    const auto groups = CBusinessLetterModelInstance::OrderAroundBody(rects, 800, 2500);
    EXPECT_EQ(groups.Before, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(groups.Beside, (std::vector<int>{3}));
    EXPECT_EQ(groups.After, (std::vector<int>{5, 6, 4}));

    // A sender's name over the address, both beside a logo as tall as the two:
    // the logo, then the name, then the address, though the address starts a
    // little further left.
    const CRectArray head = Rects({
            {1240, 384, 1851, 471}, // address
            {280, 278, 538, 537},   // logo
            {1246, 304, 1935, 382}, // name
    });
    EXPECT_EQ(CBusinessLetterModelInstance::OrderAroundBody(head, 800, 2500).Before, (std::vector<int>{1, 2, 0}));
}

// The lines of an address, a closing or a footer keep their breaks: a paragraph of
// several lines narrower than two thirds of the body is written a block a line; a
// single line, or a paragraph with a line of running-text width, stays one block.
TEST(BusinessLetterModel, ParagraphsOfShortLinesAreSetLineByLine) {
    struct {
        CRectArray lines;
        bool lineByLine;
    } cases[] = {
            {Rects({{200, 700, 530, 745}, {200, 770, 625, 820}, {200, 840, 525, 880}, {200, 910, 600, 950}}), true},
            {Rects({{200, 700, 530, 745}}), false},
            {Rects({{200, 3280, 1386, 3325}, {200, 3330, 1100, 3375}}), true},
            {Rects({{200, 700, 1580, 745}, {200, 770, 900, 820}}), false}, // 1380 of a 2070 body
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CBusinessLetterModelInstance::IsSetLineByLine(c.lines, 2070), c.lineByLine) << c.lines.Size();
    }
}
