/*
 * Checks the La7 line builder, which joins words, fragments and marks into line pieces, and the
 * mark filter, which moves small objects to a second list. The builder's single decisions (reach,
 * rules between, attaching a mark) are called directly on pairs of objects, while other cases run
 * Build and look at what is left in the list. Limits are derived from the resolution of the global
 * context, so the pixel sizes used here are chosen right at the edges for that resolution. Classes
 * are given as bits, and some results show in the bits rather than in the rectangles.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Legacy/La7/GlobalContextScope.h"
#include "Legacy/La7/La7LineBuilder.h"
#include "Tests/ComponentStatisticsOf.h"
#include "Tests/OldObjectOf.h"
#include "Tests/ObjectRectsOf.h"

namespace {

constexpr std::uint32_t WordBits = 0x1000;
constexpr std::uint32_t LineBits = 0x2000 | 0x1000;
constexpr std::uint32_t FragmentBits = 0x800;

// A text line piece 200 x 40 with two runs a row.
COldImageObject* LinePiece(int left, std::uint32_t classBits = LineBits) {
    return OldObjectOf(CRectangularArea(left, 0, left + 200, 40), classBits,
                       ComponentStatisticsOf(3000, 80, 300, 0, 12));
}

// The list must not be empty, because the first object is dereferenced unchecked. Callers assert
// the number of objects beforehand.
const COldImageObject& OldAt(const CImageObjectList& list) {
    return *static_cast<const COldImageObject*>(list.First());
}

// The legacy context at 144 dpi: line reach 72, line-piece height 24, word gap 12.
class La7LineBuilder : public testing::Test {
protected:
    // The order of these members matters: the parameters take their defaults from the context, so
    // the context has to be constructed first.
    LA7::CGlobalContextScope context{144};
    LA7::CLineBuilderParameters params;
    CImageObjectList separators;
    CImageObjectList rules;
};

} // namespace

TEST_F(La7LineBuilder, DefaultsFollowTheResolution) {
    // At 144 dpi the reach of 72 is half an inch, the piece height of 24 a sixth and the word gap
    // of 12 a twelfth.
    EXPECT_EQ(params.lineReach, 72);
    EXPECT_EQ(params.minimumLinePieceHeight, 24);
    EXPECT_EQ(params.wordGapLimit, 12);
    EXPECT_EQ(params.markReachFactor, OxObj::rational(2)); // outside legacy-only mode
    EXPECT_EQ(LA7::TwelfthOfInch(), 12);
    const LA7::CMarkFilterParameters filter;
    EXPECT_EQ(filter.pictureSide, 48);
    EXPECT_EQ(filter.legacySmallHeight, 7);
}

TEST_F(La7LineBuilder, ReachEndsStrictlyAtTheLineReach) {
    CImageObjectList objects;
    const LA7::CLineBuilder builder(objects, separators, rules, params);
    std::unique_ptr<COldImageObject> q(LinePiece(0));
    for (const int gap : {71, 72}) {
        SCOPED_TRACE(gap);
        // The first piece ends at column 200, so this one starts at 271 or 272. A gap of 71 is
        // within reach, and a gap equal to the limit is already outside.
        std::unique_ptr<COldImageObject> o(LinePiece(200 + gap));
        EXPECT_EQ(builder.WithinReach(*q, *o), gap < 72);
    }
}

TEST_F(La7LineBuilder, OnlyATallVerticalSeparatorKeepsPiecesApart) {
    std::unique_ptr<COldImageObject> q(LinePiece(0));
    std::unique_ptr<COldImageObject> o(LinePiece(230));
    // A horizontal rule (bit 0x4) in the gap: not a rule of the rule list, nothing separates.
    separators.AddLast(OldObjectOf(CRectangularArea(205, 10, 225, 12), 0x4, ComponentStatisticsOf(40, 2, 20, 0, 20)));
    {
        CImageObjectList objects;
        const LA7::CLineBuilder builder(objects, separators, rules, params);
        EXPECT_TRUE(builder.NoRuleBetween(*q, *o)); // empty rule list
        EXPECT_TRUE(builder.NoVerticalRuleBetween(*q, *o));
    }
    struct Case {
        int height;
        bool separates;
    };
    // The pieces are 40 rows high. Both rules start at row -20 and cover those rows completely,
    // ending at 59 or 60, so only the rule's own height decides: 79 is ignored and 80 separates.
    for (const Case c : {Case{79, false}, Case{80, true}}) {
        SCOPED_TRACE(c.height);
        CImageObjectList verticals;
        verticals.AddLast(OldObjectOf(CRectangularArea(214, -20, 216, -20 + c.height), 0x8,
                                      ComponentStatisticsOf(160, 80, 2, 0, 2)));
        CImageObjectList objects;
        const LA7::CLineBuilder builder(objects, verticals, rules, params);
        EXPECT_EQ(builder.NoVerticalRuleBetween(*q, *o), !c.separates);
        // The gap of 30 is far below the reach of 72, so a refusal here comes from the rule.
        // WithinReach therefore includes the check for vertical rules.
        EXPECT_EQ(builder.WithinReach(*q, *o), !c.separates);
    }
}

TEST_F(La7LineBuilder, AlignedFragmentInReachJoinsAndTheWordBecomesALine) {
    CImageObjectList objects;
    objects.AddLast(
            OldObjectOf(CRectangularArea(0, 0, 200, 40), WordBits, ComponentStatisticsOf(3000, 300, 300, 0, 12)));
    objects.AddLast(
            OldObjectOf(CRectangularArea(210, 2, 400, 42), FragmentBits, ComponentStatisticsOf(2800, 280, 280, 0, 12)));
    objects.AddLast(OldObjectOf(CRectangularArea(210, 300, 400, 340), FragmentBits,
                                ComponentStatisticsOf(2800, 280, 280, 0, 12))); // far below: stays
    LA7::CLineBuilder(objects, separators, rules, params).Build();
    ASSERT_EQ(RectsOf(objects), (std::vector<CRectangularArea>{{0, 0, 400, 42}, {210, 300, 400, 340}}));
    // For the joined piece h is 42 and w is 400, so 3h = 126 is below w. The runs of both parts
    // add up to 300 + 280 = 580, between 400 and 1200.
    EXPECT_TRUE(OldAt(objects).ClassBits().HasAll(0x2000)); // 3h < w and w < rr < 3w, cr < 3w
}

// The geometry and statistics are those of the pair that joins in the previous case. Only bit
// 0x800000 on the fragment differs, so that bit alone prevents the join.
TEST_F(La7LineBuilder, InvertedAndNormalPiecesNeverJoin) {
    CImageObjectList objects;
    objects.AddLast(
            OldObjectOf(CRectangularArea(0, 0, 200, 40), WordBits, ComponentStatisticsOf(3000, 300, 300, 0, 12)));
    objects.AddLast(OldObjectOf(CRectangularArea(210, 2, 400, 42), FragmentBits | 0x800000,
                                ComponentStatisticsOf(2800, 280, 280, 0, 12)));
    LA7::CLineBuilder(objects, separators, rules, params).Build();
    EXPECT_EQ(objects.NumberOfChildren(), 2);
}

// A plain test without the fixture, because each pass needs a context of its own resolution.
TEST(La7LineBuilderMarks, ADotAttachesUpToTwoFifthsOfAnInchHigh) {
    // A 10 x 10 dot after a word of height 40: at 25 dpi it is 0.4 inch high, at 24 dpi more.
    for (const int dpi : {25, 24}) {
        SCOPED_TRACE(dpi);
        // The scope must come before the parameters, which read their defaults from it. Ten rows
        // are 10 / 25 = 0.4 inch, still accepted, while 10 / 24 is about 0.417 inch and refused.
        LA7::CGlobalContextScope context(dpi);
        const LA7::CLineBuilderParameters params;
        const CImageObjectList none;
        CImageObjectList objects;
        const LA7::CLineBuilder builder(objects, none, none, params);
        std::unique_ptr<COldImageObject> word(
                OldObjectOf(CRectangularArea(0, 0, 100, 40), WordBits, ComponentStatisticsOf(1200, 80, 200, 0, 10)));
        std::unique_ptr<COldImageObject> dot(
                OldObjectOf(CRectangularArea(105, 30, 115, 40), 0, ComponentStatisticsOf(78, 20, 15, 0, 10)));
        EXPECT_EQ(builder.AttachMark(*word, *dot), dpi == 25);
    }
}

TEST_F(La7LineBuilder, ThaiMarksAboveAWordAreTakenInOnlyWithThai) {
    for (const bool thai : {false, true}) {
        SCOPED_TRACE(thai);
        CImageObjectList objects;
        // The mark ends at row 12, 8 rows above the word, and lies within the word's columns.
        // Taking it in raises the word's top from 20 to 0.
        objects.AddLast(OldObjectOf(CRectangularArea(40, 0, 50, 12), 0, ComponentStatisticsOf(0, 0, 0, 0, 0)));
        objects.AddLast(OldObjectOf(CRectangularArea(0, 20, 100, 50), WordBits | 0x8000,
                                    ComponentStatisticsOf(1500, 60, 150, 0, 10)));
        LA7::CLineBuilder builder(objects, separators, rules, params);
        builder.SetLanguages(false, thai);
        builder.Build();
        if (thai) {
            EXPECT_EQ(RectsOf(objects), (std::vector<CRectangularArea>{{0, 0, 100, 50}}));
            // Bit 0x8000, set on the word beforehand, is gone once the marks have been taken in.
            EXPECT_FALSE(OldAt(objects).ClassBits().HasAny(0x8000));
        } else {
            EXPECT_EQ(objects.NumberOfChildren(), 2);
        }
    }
}

TEST_F(La7LineBuilder, WordHeightIsTheWidthWeightedMedian) {
    CImageObjectList objects;
    // An empty list has no median, which is reported as -1.
    EXPECT_EQ(LA7::CLineBuilder::EstimateWordHeight(objects), -1);
    // A word counts with twice its width and a fragment with its width once. In order of height
    // the weights are 150 for 10 rows and 200 for 30 rows; half of 350 is 175, which is passed
    // only at 30. With plain widths, 150 against 100, the answer would be 10.
    objects.AddLast(OldObjectOf(CRectangularArea(0, 0, 100, 30), WordBits, {}));             // weight 200
    objects.AddLast(OldObjectOf(CRectangularArea(0, 50, 150, 60), FragmentBits, {}));        // weight 150
    // This object and the next would weigh 1000 each and pull the median away from 30, so the
    // result shows that both are skipped.
    objects.AddLast(OldObjectOf(CRectangularArea(0, 70, 500, 90), WordBits | 0x1, {}));      // a picture: left out
    objects.AddLast(OldObjectOf(CRectangularArea(0, 90, 500, 190), WordBits | 0x40000, {})); // blocked: left out
    EXPECT_EQ(LA7::CLineBuilder::EstimateWordHeight(objects), 30);
}

TEST_F(La7LineBuilder, MarkFilterMovesMarksAndSmallWordsAndMakesPictures) {
    // At 144 dpi: picture side 48, word width limit 12, small height 9.
    const LA7::CMarkFilterParameters filterParams;
    struct Case {
        const char* name;
        CRectangularArea rect;
        std::uint32_t bits;
        CComponentStatistics statistics;
        bool moves;
        std::uint32_t bitsAfter;
    };
    const CComponentStatistics dense = ComponentStatisticsOf(5000, 200, 200, 0, 50);
    // The statistics are the same in each row, so the outcome depends on rectangle and bits alone.
    // The narrow word is 10 wide, under the limit of 12. The 100 x 100 object exceeds the picture
    // side of 48 both ways and gains bit 0x1, while the thin one is only 40 high and keeps its
    // bits. The table stays although it is small.
    const Case cases[] = {
            {"set aside", {0, 0, 20, 20}, 0x2, dense, true, 0x2},
            {"narrow word", {0, 0, 10, 20}, WordBits, dense, true, WordBits},
            {"wide word", {0, 0, 60, 20}, WordBits, dense, false, WordBits},
            {"table", {0, 0, 10, 10}, 0x20000, dense, false, 0x20000},
            {"small noise", {0, 0, 20, 20}, 0x0, dense, true, 0x0},
            {"large object", {0, 0, 100, 100}, 0x40, dense, false, 0x41},
            {"thin large object", {0, 0, 300, 40}, 0x4, dense, false, 0x4},
            {"inverted large object", {0, 0, 100, 100}, 0x800000, dense, false, 0x800000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImageObjectList objects;
        CImageObjectList target;
        objects.AddLast(OldObjectOf(c.rect, c.bits, c.statistics));
        LA7::CMarkFilter(target, filterParams).Filter(objects);
        // The object is looked for in the list where it should have ended up. The count is
        // asserted first because OldAt needs a first object.
        const CImageObjectList& holder = c.moves ? target : objects;
        ASSERT_EQ(holder.NumberOfChildren(), 1);
        EXPECT_EQ(static_cast<std::uint32_t>(OldAt(holder).ClassBits()), c.bitsAfter);
    }
}

// Both words are 10 wide and so narrow enough to be moved. The first stands 5 columns after a line
// of the same 20 rows and stays; the second is 200 rows lower with no line beside it and goes to
// the target.
TEST_F(La7LineBuilder, AWordBesideALineOfItsHeightIsKept) {
    const LA7::CMarkFilterParameters filterParams;
    CImageObjectList objects;
    CImageObjectList target;
    objects.AddLast(
            OldObjectOf(CRectangularArea(0, 0, 300, 20), LineBits, ComponentStatisticsOf(3000, 80, 300, 0, 12)));
    objects.AddLast(OldObjectOf(CRectangularArea(305, 0, 315, 20), WordBits, ComponentStatisticsOf(100, 20, 10, 0, 5)));
    objects.AddLast(
            OldObjectOf(CRectangularArea(305, 200, 315, 220), WordBits, ComponentStatisticsOf(100, 20, 10, 0, 5)));
    LA7::CMarkFilter(target, filterParams).Filter(objects);
    EXPECT_EQ(RectsOf(objects), (std::vector<CRectangularArea>{{0, 0, 300, 20}, {305, 0, 315, 20}}));
    EXPECT_EQ(RectsOf(target), (std::vector<CRectangularArea>{{305, 200, 315, 220}}));
}
