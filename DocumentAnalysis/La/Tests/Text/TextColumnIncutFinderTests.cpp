/*
 * Tests the search for incuts, the areas at a column's left or right side that its text runs
 * beside. Candidates come from split points, separators or line gaps. A candidate's side comes
 * from its own hint or from weighing the lines, noise and free rows beside it, and the incut then
 * reaches from the candidate to the column's edge. Merging and filtering are tested on bare
 * arrays, the steps before them on a hand-made column, and some tests run the whole search.
 * Objects have to be placed on the column before a finder is made from it, and the finder made
 * with lines allows one more source than the one made without.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Core/Objects/SimpleImageObject.h"
#include "Stages/Paragraphs/TextColumnIncutFinder.h"
#include "Tests/RXYCTestPage.h"
#include "OxObj/Exception.h"

namespace {

// Left incuts take x 0 to 300 and right ones 700 to 1000, so opposite sides never share columns
// and only their rows decide the outcome.
CTextColumnIncut Incut(int top, int bottom, int side, int margin = 0) {
    const CRectangularArea rect =
            side == IS_Left ? CRectangularArea(0, top, 300, bottom) : CRectangularArea(700, top, 1000, bottom);
    return CTextColumnIncut(rect, margin, side, ISRC_LineGaps);
}

std::vector<int> Tops(const CTextColumnIncutArray& incuts) {
    std::vector<int> tops;
    for (const CTextColumnIncut& incut : incuts) {
        tops.push_back(incut.rect.top);
    }
    return tops;
}

} // namespace

TEST(TextColumnIncutFinder, IncutsOfOneSideThatOverlapMerge) {
    CTextColumnIncutArray incuts;
    incuts.Add(Incut(100, 300, IS_Right, 20));
    incuts.Add(Incut(250, 400, IS_Right, 50));
    incuts.Add(Incut(600, 700, IS_Right));
    // Rows 100-300 and 250-400 overlap, so they become 100-400, and the margin is the larger of 20
    // and 50, not their sum. The incut from 600 starts below 400 and stays separate.
    CTextColumnIncutFinder::MergeIncuts(incuts);
    ASSERT_EQ(incuts.Size(), 2);
    EXPECT_EQ(incuts[0].rect, CRectangularArea(700, 100, 1000, 400));
    EXPECT_EQ(incuts[0].margin, 50);
    EXPECT_EQ(incuts[1].rect.top, 600);
}

TEST(TextColumnIncutFinder, FilterDropsCrossingRangesAndKeepsEnclosingOnes) {
    struct Case {
        const char* name;
        std::vector<CTextColumnIncut> incuts;
        std::vector<int> tops;
    };
    // In the last case rows 350-500 cross only 200-400, which is itself dropped for crossing
    // 100-300. It goes all the same, so a dropped incut still counts against its neighbours. In
    // the enclosing case just the inner incut, 200-300, is removed.
    const Case cases[] = {
            {"opposite sides crossing", {Incut(100, 300, IS_Left), Incut(200, 400, IS_Right)}, {}},
            {"one inside the other's range", {Incut(100, 400, IS_Left), Incut(200, 300, IS_Right)}, {100}},
            {"apart", {Incut(100, 200, IS_Left), Incut(300, 400, IS_Right)}, {100, 300}},
            {"a crossing pair and a later one",
             {Incut(100, 300, IS_Left), Incut(200, 400, IS_Right), Incut(350, 500, IS_Left), Incut(700, 800, IS_Left)},
             {700}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTextColumnIncutArray incuts;
        for (const CTextColumnIncut& incut : c.incuts) {
            incuts.Add(incut);
        }
        CTextColumnIncutFinder::FilterIncuts(incuts);
        EXPECT_EQ(Tops(incuts), c.tops);
    }
}

namespace {

// A column 0-1000 wide and 0-1000 tall on a page of hand-made objects, with
// hand-made lines, noise objects and split points.
class CIncutColumn {
public:
    Rgn::CRegion region{OxObj::CRect(0, 0, 1000, 1000)};
    CRXYCTestPage page{1000, 1000};
    // Bound to the page's own objects, so page has to be declared before this member;
    // initialisation follows the order of declaration.
    CExtractedImageObjects& objects = page.Objects();
    CLineArray lines;
    CDropCapArray dropCaps;
    OxObj::CArray<CImageObject*> noise;
    OxObj::CArray<CLineInterval> failures;
    CImageObjectList owned;
    CSplitPointArray splitPoints;

    // A line of one word; its text band is the word's rows.
    void Line(int left, int top, int right, int bottom) {
        CLineDocumentModelObject* line = CLineDocumentModelObject::Create(bottom, top, true);
        line->ExtendRect(CRectangularArea(left, top, right, bottom));
        auto* word = new CSimpleImageObject();
        word->SetRect(CRectangularArea(left, top, right, bottom));
        owned.AddLast(word);
        line->AddWord(word);
        int at = 0;
        // Keeps the lines ordered by lower bound whatever the order of the calls, and a line with
        // an equal bound goes after those already there. A line ending at 470 that is added last,
        // for example, lands between those ending at 450 and 490.
        while (at < lines.Size() && lines[at]->LowerBound() <= bottom) {
            at++;
        }
        lines.InsertAt(at, line);
    }
    void Noise(int left, int top, int right, int bottom) {
        auto* object = new CSimpleImageObject();
        object->SetRect(CRectangularArea(left, top, right, bottom));
        // The object is entered in two containers: this list beside the words, and the noise array
        // that is passed to the finder.
        owned.AddLast(object);
        noise.Add(object);
    }
    // Rows of page words from top to bottom, every 40 pixels, between left and right.
    void WordRows(int left, int right, int top = 100, int bottom = 500) {
        // The bottom limits where a row starts, not where it ends: with the defaults the last row
        // covers 460-484. Across, only whole words fit, so 20 to 580 holds four words ending at
        // 480, and 620 to 980 holds three ending at 960.
        for (int y = top; y < bottom; y += 40) {
            for (int x = left; x + 100 <= right; x += 120) {
                page.Word(CRectangularArea(x, y, x + 100, y + 24));
            }
        }
    }
    void SplitPoint(const CRectangularArea& rect, bool horizontal, int quality) {
        OxObj::CPtr<CSplitPoint> point(new CSplitPoint(horizontal, rect, 1));
        point->Quality = CQuality(quality);
        splitPoints.Add(point);
    }

    CTextColumnIncutFinder WithLines() {
        return CTextColumnIncutFinder(region, &splitPoints, objects, lines, dropCaps, noise, failures);
    }
    // This constructor gets a line height in place of lines, drop caps, noise and failures. The
    // default of 30 is the height of the text lines most tests here draw.
    CTextColumnIncutFinder WithoutLines(int lineHeight = 30) {
        return CTextColumnIncutFinder(region, &splitPoints, objects, lineHeight);
    }
};

// The line of the internal error a call raises, 0 when it raises none.
template <class TCall>
int InternalErrorLineOf(TCall call) {
    try {
        call();
    } catch (OxObj::CInternalError* error) {
        // The error is thrown as a pointer and has to be released with Delete, so its line is read
        // out first.
        const int line = error->Line();
        error->Delete();
        return line;
    }
    return 0;
}

} // namespace

TEST(TextColumnIncutFinder, FlagsAndLimitsCheckTheirPreconditions) {
    CIncutColumn column;
    CTextColumnIncutFinder plain = column.WithoutLines();
    EXPECT_EQ(plain.Flags(), 0x3F);
    // The line gaps need the lines.
    EXPECT_EQ(InternalErrorLineOf([&] { plain.SetFlags(0x7F); }), 982);
    // Clears the single bit 0x02 of the default 0x3F, showing that a subset of the allowed flags
    // is accepted.
    plain.SetFlags(0x3D);
    EXPECT_EQ(plain.Flags(), 0x3D);
    CTextColumnIncutFinder full = column.WithLines();
    EXPECT_EQ(full.Flags(), 0x7F);
    full.SetFlags(0x40);
    EXPECT_EQ(full.Flags(), 0x40);
    // The expected values are the source lines the errors report, so moving the checks that raise
    // them means updating these numbers. Both setters refuse negative values; zero is accepted, as
    // the next test shows.
    EXPECT_EQ(InternalErrorLineOf([&] { plain.SetMinimumGap(-1); }), 211);
    EXPECT_EQ(InternalErrorLineOf([&] { plain.SetWidthRatio(OxObj::rational(-1, 2)); }), 229);

    CTextColumnIncutFinder::CCandidate candidate;
    candidate.rect = CRectangularArea(600, 100, 604, 500);
    // Not one of the accepted side values. The call has to fail before it adds anything, which the
    // empty array confirms.
    candidate.sideHint = 3;
    CTextColumnIncutArray incuts;
    EXPECT_EQ(InternalErrorLineOf([&] { plain.AddCandidateIncut(candidate, incuts); }), 1554);
    EXPECT_TRUE(incuts.IsEmpty());
}

TEST(TextColumnIncutFinder, ASidedCandidateBecomesAnIncutWithinTheLimits) {
    // A rule at x 600-604 from row 100 to 500 that belongs to an incut on the right.
    const struct {
        const char* name;
        int side;
        bool useLimits;
        int minimumGap;
        int maximumDepth;
        int widthRatio;
        CRectangularArea rect;
        int margin;
    } cases[] = {
            {"right", IS_Right, false, 0, INT32_MAX, 0, {600, 100, 1000, 500}, 396},
            {"left", IS_Left, false, 0, INT32_MAX, 0, {0, 100, 604, 500}, 600},
            {"right with limits", IS_Right, true, 0, INT32_MAX, 0, {600, 78, 1000, 530}, 396},
            {"gap just met", IS_Right, false, 396, INT32_MAX, 0, {600, 100, 1000, 500}, 396},
            {"gap too small", IS_Right, false, 397, INT32_MAX, 0, {}, -1},
            {"too deep", IS_Right, false, 0, 399, 0, {}, -1},
            {"too narrow a depth for the width", IS_Right, false, 0, INT32_MAX, 101, {}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CIncutColumn column;
        CTextColumnIncutFinder finder = column.WithoutLines();
        finder.SetMinimumGap(c.minimumGap);
        finder.SetMaximumDepth(c.maximumDepth);
        finder.SetWidthRatio(OxObj::rational(c.widthRatio));
        CTextColumnIncutFinder::CCandidate candidate;
        candidate.rect = CRectangularArea(600, 100, 604, 500);
        candidate.sideHint = c.side;
        candidate.useLimits = c.useLimits;
        // The limits are filled in for each case but count only with useLimits: the plain right
        // case keeps rows 100-500, the one with limits widens to 78-530.
        candidate.topLimit = 78;
        candidate.bottomLimit = 530;
        candidate.source = ISRC_BlackSeparators;
        CTextColumnIncutArray incuts;
        finder.AddCandidateIncut(candidate, incuts);
        // A margin of -1 marks the cases in which the candidate must be rejected.
        if (c.margin == -1) {
            EXPECT_TRUE(incuts.IsEmpty());
            continue;
        }
        ASSERT_EQ(incuts.Size(), 1);
        EXPECT_EQ(incuts[0].rect, c.rect);
        EXPECT_EQ(incuts[0].margin, c.margin);
        EXPECT_EQ(incuts[0].side, c.side);
        EXPECT_EQ(incuts[0].source, ISRC_BlackSeparators);
    }
}

TEST(TextColumnIncutFinder, TheAreaDecisionWeighsLinesAgainstNoiseBesideTheCandidate) {
    // The candidate: x 400-410, rows 100-300; lines and noise over those rows.
    struct Box {
        int left, top, right, bottom;
    };
    // The expected side is the one where noise outweighs text. In the last case the left holds 390
    // x 100 = 39000 of noise against 190 x 10 = 1900 of line, and the right 100 of noise against
    // 580 x 30 = 17400 of line, so the left wins although both sides have noise. Equal amounts on
    // both sides give no decision. A line starting at -50, outside the column, points to the left
    // even without noise.
    const struct {
        const char* name;
        std::vector<Box> lines;
        std::vector<Box> noise;
        int side;
    } cases[] = {
            {"lines on both sides and no noise", {{0, 100, 390, 130}, {420, 100, 1000, 130}}, {}, IS_None},
            {"noise left, lines right", {{420, 100, 1000, 130}, {420, 200, 1000, 230}}, {{0, 100, 390, 300}}, IS_Left},
            {"noise right, lines left", {{0, 100, 390, 130}, {0, 200, 390, 230}}, {{420, 100, 1000, 300}}, IS_Right},
            {"a line beyond the left edge", {{-50, 100, 390, 130}, {420, 100, 1000, 130}}, {}, IS_Left},
            {"the same on both sides",
             {{0, 100, 390, 130}, {420, 100, 810, 130}},
             {{0, 200, 390, 260}, {420, 200, 810, 260}},
             IS_None},
            {"noise on both sides, lines wider right",
             {{200, 100, 390, 110}, {420, 100, 1000, 130}},
             {{0, 200, 390, 300}, {420, 200, 430, 210}},
             IS_Left},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CIncutColumn column;
        for (const Box& b : c.lines) {
            column.Line(b.left, b.top, b.right, b.bottom);
        }
        for (const Box& b : c.noise) {
            column.Noise(b.left, b.top, b.right, b.bottom);
        }
        EXPECT_EQ(column.WithLines().AreaDecision(CRectangularArea(400, 100, 410, 300)), c.side);
    }
}

TEST(TextColumnIncutFinder, TheGapDecisionLooksForFreeRowsAboveAndBelowTheCandidate) {
    // The candidate: x 400-410, rows 200-400. Each band is filled with lines 30 tall
    // every 40 rows except where the case leaves rows free.
    const struct {
        const char* name;
        int leftFreeFrom, leftFreeTo;
        int rightFreeFrom, rightFreeTo;
        bool leftEmpty;
        int side;
    } cases[] = {
            {"free rows around the candidate on the right", 0, 0, 150, 450, false, IS_Right},
            {"free rows around the candidate on the left", 150, 450, 0, 0, false, IS_Left},
            {"no text at all on the left", 0, 0, 150, 450, true, IS_Right},
            {"dense text on both sides", 0, 0, 0, 0, false, IS_None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CIncutColumn column;
        for (int y = 0; y < 700; y += 40) {
            if (!c.leftEmpty && (y + 30 <= c.leftFreeFrom || y >= c.leftFreeTo)) {
                column.Line(0, y, 390, y + 30);
            }
            if (y + 30 <= c.rightFreeFrom || y >= c.rightFreeTo) {
                // The right lines sit 5 rows lower than the left ones, so the two bands are not
                // level; their free rows run from 155 to 485.
                column.Line(420, y + 5, 1000, y + 35);
            }
        }
        EXPECT_EQ(column.WithLines().GapDecision(CRectangularArea(400, 200, 410, 400)), c.side);
    }
}

TEST(TextColumnIncutFinder, SplitPointsGiveCandidatesWithoutSide) {
    CIncutColumn column;
    // The reference for the points that follow. A rival in the same rows would need 1000 * 896 /
    // 1024 = 875, and the next one has 870. Each later point fails on a different ground, so one
    // candidate remains.
    column.SplitPoint(CRectangularArea(600, 100, 610, 500), false, 1000);
    // Overlaps the first one and is weaker than 896/1024 of it.
    column.SplitPoint(CRectangularArea(300, 150, 310, 450), false, 870);
    column.SplitPoint(CRectangularArea(100, 700, 900, 710), true, 1000);   // horizontal
    column.SplitPoint(CRectangularArea(500, 600, 510, 900), false, 500);   // weak
    column.SplitPoint(CRectangularArea(990, 600, 1010, 900), false, 1000); // leaves the region
    // Crossed by a long horizontal rule.
    column.SplitPoint(CRectangularArea(200, 550, 210, 590), false, 1000);
    // Runs through rows 570-574, inside the 550-590 of the last split point, and far past it on
    // both sides.
    column.page.Rule(CRectangularArea(50, 570, 950, 574));
    const std::vector<CTextColumnIncutFinder::CCandidate> candidates = column.WithoutLines().SplitPointCandidates();
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].rect, CRectangularArea(600, 100, 610, 500));
    EXPECT_EQ(candidates[0].sideHint, IS_None);
    EXPECT_FALSE(candidates[0].useLimits);

    // The default flags without line data leave a candidate without side alone; with the
    // lines, the area decision puts the incut on the side of the noise.
    CTextColumnIncutArray incuts;
    column.WithoutLines().FindIncuts(incuts);
    // The array is still empty here and is used again below, so the size of 1 checked there comes
    // from the second search alone.
    EXPECT_TRUE(incuts.IsEmpty());
    for (int y = 100; y < 500; y += 40) {
        column.Line(0, y, 590, y + 30);
    }
    for (int y = 100; y < 500; y += 40) {
        column.Noise(620, y, 990, y + 30);
    }
    CTextColumnIncutFinder finder = column.WithLines();
    // The separators are left out of this search. The incut still reports the split point as its
    // source, though it is the lines and noise that settle its side.
    finder.SetFlags(CTextColumnIncutFinder::SplitPoints | CTextColumnIncutFinder::LineGaps);
    finder.SetHeightRatio(OxObj::rational(2));
    finder.FindIncuts(incuts);
    ASSERT_EQ(incuts.Size(), 1);
    EXPECT_EQ(incuts[0].side, IS_Right);
    EXPECT_EQ(incuts[0].source, ISRC_SplitPoints);
    EXPECT_EQ(incuts[0].rect, CRectangularArea(600, 100, 1000, 500));
}

TEST(TextColumnIncutFinder, AVerticalRuleNeedsTextOnBothSidesAndCornersOnOneSide) {
    // The rule V: x 600-604, rows 100-500; the column's line height is 30.
    enum Text { BothSides, LeftOnly };
    struct Rule {
        int left, top, right, bottom;
    };
    // Corner rules touch the vertical one at its ends, in rows 96-100 or 500-504. One corner is
    // enough to give a side, but corners on opposite sides, a rule that crosses or one that meets
    // the middle reject the candidate altogether. With corners that stop at 800 the words running
    // on to 960 lie beyond the box, and that rejects it too.
    const struct {
        const char* name;
        Text text;
        std::vector<Rule> horizontal;
        bool candidate;
        int side;
    } cases[] = {
            {"no corners", BothSides, {}, true, IS_None},
            {"text on the left only", LeftOnly, {}, false, IS_None},
            {"corners to the right at both ends",
             BothSides,
             {{600, 96, 1000, 100}, {600, 500, 1000, 504}},
             true,
             IS_Right},
            {"a corner to the left at the top", BothSides, {{0, 96, 604, 100}}, true, IS_Left},
            {"a rule across it", BothSides, {{0, 96, 1000, 100}}, false, IS_None},
            {"a rule meeting its middle", BothSides, {{604, 300, 1000, 304}}, false, IS_None},
            {"a rule too short for a corner", BothSides, {{600, 96, 620, 100}}, false, IS_None},
            {"corners on both sides", BothSides, {{600, 96, 1000, 100}, {0, 500, 604, 504}}, false, IS_None},
            {"text beyond the corners' ends", BothSides, {{600, 96, 800, 100}, {600, 500, 800, 504}}, false, IS_None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CIncutColumn column;
        // The words end at 480 here and start at 620 on the other side, so none touches the rule
        // at 600-604.
        column.WordRows(20, 580);
        if (c.text == BothSides) {
            column.WordRows(620, 980);
        }
        column.page.Rule(CRectangularArea(600, 100, 604, 500));
        for (const Rule& r : c.horizontal) {
            column.page.Rule(CRectangularArea(r.left, r.top, r.right, r.bottom));
        }
        const std::vector<CTextColumnIncutFinder::CCandidate> candidates =
                column.WithoutLines().SeparatorCandidates(column.objects.BlackSeparators(), ISRC_BlackSeparators);
        // The horizontal rules give no candidates of their own, and the rectangle stays that of
        // the vertical rule even when corners are found.
        ASSERT_EQ(candidates.size(), c.candidate ? 1u : 0u);
        if (c.candidate) {
            EXPECT_EQ(candidates[0].rect, CRectangularArea(600, 100, 604, 500));
            EXPECT_EQ(candidates[0].sideHint, c.side);
            EXPECT_TRUE(candidates[0].useLimits);
        }
    }
}

TEST(TextColumnIncutFinder, ARuleWithCornersIsLimitedByTheFreeRowsBeyondItsEnds) {
    CIncutColumn column;
    column.WordRows(20, 580);
    column.WordRows(620, 980);
    // A row of words above the box at rows 40-60 on its side and none below it.
    column.page.Word(CRectangularArea(700, 40, 800, 60));
    column.page.Rule(CRectangularArea(600, 100, 604, 500));
    column.page.Rule(CRectangularArea(600, 96, 1000, 100));
    column.page.Rule(CRectangularArea(600, 500, 1000, 504));
    const std::vector<CTextColumnIncutFinder::CCandidate> candidates =
            column.WithoutLines().SeparatorCandidates(column.objects.BlackSeparators(), ISRC_BlackSeparators);
    ASSERT_EQ(candidates.size(), 1u);
    // Above: rows 6-97 searched, the free runs 6-39 and 60-97, the longer one's middle.
    EXPECT_EQ(candidates[0].topLimit, 78);
    // Below: rows 503-594 searched, all free but the last row of words (460-484 lies above).
    EXPECT_EQ(candidates[0].bottomLimit, (503 + 594) / 2);

    // A corner at the top only: the bottom edge is searched among the rules near the
    // end on the incut's side (a dotted one here, just below the rule's end).
    CIncutColumn leftBox;
    leftBox.WordRows(20, 580);
    leftBox.WordRows(620, 980);
    leftBox.page.Rule(CRectangularArea(600, 100, 604, 500));
    leftBox.page.Rule(CRectangularArea(0, 96, 604, 100));
    const struct {
        bool dottedEdge;
        int bottomLimit;
    } edgeCases[] = {{false, (485 + 590) / 2}, {true, (507 + 598) / 2}};
    // Both cases share one column and the dotted edge is never taken away again, so the case
    // without it has to come first.
    for (const auto& c : edgeCases) {
        SCOPED_TRACE(c.dottedEdge);
        if (c.dottedEdge) {
            // With this edge the rows examined start at 507, at the edge itself, rather than right
            // below the words at 485, which moves the limit from 537 to 552.
            leftBox.page.Dotted(CRectangularArea(0, 505, 590, 508));
        }
        const std::vector<CTextColumnIncutFinder::CCandidate> found =
                leftBox.WithoutLines().SeparatorCandidates(leftBox.objects.BlackSeparators(), ISRC_BlackSeparators);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].sideHint, IS_Left);
        // Below: without an edge rows 440-590, free from 485 on.
        EXPECT_EQ(found[0].bottomLimit, c.bottomLimit);
    }

    // Through the whole search the rule gives the incut on the right with those limits.
    CTextColumnIncutArray incuts;
    // The limits replace the rule's own rows: the incut covers 78 to 548 instead of 100 to 500.
    column.WithoutLines().FindIncuts(incuts);
    ASSERT_EQ(incuts.Size(), 1);
    EXPECT_EQ(incuts[0].rect, CRectangularArea(600, 78, 1000, (503 + 594) / 2));
    EXPECT_EQ(incuts[0].side, IS_Right);
    EXPECT_EQ(incuts[0].margin, 396);
}

TEST(TextColumnIncutFinder, TallNoiseAboveAndUnderALightBandIsOneIncutWhenItsSidesRunOnLevel) {
    // Text lines at the right of the column; at the left an object whose parts stand apart
    // above and under a light band (rows 400-520), the lower part parted again by a light
    // stripe down its middle.
    struct Case {
        const char* name;
        int lowerRight;   // the right side of the lower part
        bool lineBetween; // a caption line in the band
        std::vector<int> tops;
    };
    // The upper part ends at x = 400. A lower part ending there too continues its side, so the
    // band of 120 rows is bridged; one ending at 300 falls 100 short and starts an incut of its
    // own at row 520. A caption line inside the band also keeps the two apart.
    for (const Case& c : {Case{"the sides run on across the band", 400, false, {100}},
                          Case{"a caption line in the band", 400, true, {100, 520}},
                          Case{"the lower part much narrower", 300, false, {100, 520}}}) {
        SCOPED_TRACE(c.name);
        CIncutColumn column;
        for (int y = 100; y < 900; y += 40) {
            column.Line(500, y, 990, y + 30);
        }
        if (c.lineBetween) {
            // Added after the text on the right, yet it takes its place among those lines because
            // the fixture inserts by lower bound.
            column.Line(100, 440, 390, 470);
        }
        column.Noise(100, 100, 400, 400);
        // The lower part is two objects with a stripe 40 wide between them, from 230 to 270, which
        // must not split the incut or narrow it.
        column.Noise(100, 520, 230, 820);
        column.Noise(270, 520, c.lowerRight, 820);
        CTextColumnIncutFinder finder = column.WithLines();
        // Line gaps are the only source switched on, so the incuts found here can't come from
        // separators or split points.
        finder.SetFlags(CTextColumnIncutFinder::LineGaps);
        finder.SetHeightRatio(OxObj::rational(2));
        CTextColumnIncutArray incuts;
        finder.FindIncuts(incuts);
        EXPECT_EQ(Tops(incuts), c.tops);
        for (const CTextColumnIncut& incut : incuts) {
            EXPECT_EQ(incut.side, IS_Left);
        }
        if (c.tops.size() == 1) {
            // The incut reaches the column's edge at 0 although the noise starts at 100, and its
            // rows run from the top of the upper part to the bottom of the lower one.
            EXPECT_EQ(incuts[0].rect, CRectangularArea(0, 100, 400, 820));
        }
    }
}
