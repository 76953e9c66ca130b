/*
 * Runs the La7 line builder and then the layout builder over a made-up page and compares the
 * rectangles left in the object list. Both builders work on that one list in place: the first
 * joins words, fragments and marks, the second goes on with its result, and both consult the same
 * separators. Further cases call the layout builder alone, to pin down when two pieces continue
 * one line and how a text block takes in a piece beside one of its lines. The default parameters
 * depend on the resolution, so a global context has to exist before they are constructed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Core/Objects/OldObjectLists.h"
#include "Legacy/La7/GlobalContextScope.h"
#include "Legacy/La7/ImagePar.h"
#include "Legacy/La7/LayoutBuilder.h"
#include "Legacy/La7/La7LineBuilder.h"
#include "Tests/ComponentStatisticsOf.h"
#include "Tests/OldObjectOf.h"
#include "Tests/ObjectRectsOf.h"

namespace {

constexpr std::uint32_t WordBits = 0x1000;
constexpr std::uint32_t FragmentBits = 0x800;
constexpr std::uint32_t LineBits = 0x2000 | 0x1000;

// A word of 200 x 40 at (left, top) and a fragment of its stroke beside it.
void WordWithFragment(CImageObjectList& objects, int left, int top) {
    // The fragment starts 10 columns after the word and 2 rows lower, so a joined pair at (0, 0)
    // covers (0, 0, 400, 42).
    objects.AddLast(OldObjectOf(CRectangularArea(left, top, left + 200, top + 40), WordBits,
                                ComponentStatisticsOf(3000, 300, 300, 0, 12)));
    objects.AddLast(OldObjectOf(CRectangularArea(left + 210, top + 2, left + 400, top + 42), FragmentBits,
                                ComponentStatisticsOf(2800, 280, 280, 0, 12)));
}

// The legacy context at 144 dpi (gap limit 28, line reach 72) and a page of old
// objects: two columns of line pieces, a vertical rule between two pieces, a dotted
// leader, a dot, a comma and a word with marks above and below.
class La7LayoutBuilder : public testing::Test {
protected:
    void SetUp() override {
        WordWithFragment(objects, 0, 0);
        // This pair starts 40 columns after the first one ends at 400, well inside the line reach
        // of 72. The pair at 1000 starts 160 columns after 840 and is out of reach.
        WordWithFragment(objects, 440, 0);
        WordWithFragment(objects, 1000, 0); // the second column
        WordWithFragment(objects, 0, 100);
        WordWithFragment(objects, 460, 100);
        // The rule stands in the gap from 400 to 460 of the second row. That gap is 60, below the
        // line reach, so distance alone would not keep the pieces apart. It ends at row 200, where
        // the leader's row begins, and so does not cut that row.
        separators.AddLast(
                OldObjectOf(CRectangularArea(428, 60, 432, 200), 0x8, ComponentStatisticsOf(560, 140, 4, 0, 4)));
        WordWithFragment(objects, 0, 200);
        objects.AddLast(OldObjectOf(CRectangularArea(800, 202, 1000, 242), WordBits | FragmentBits,
                                    ComponentStatisticsOf(2800, 290, 290, 0, 12)));
        // The leader fills columns 410 to 790 of the 400 wide gap, leaving 10 columns on either
        // side.
        separators.AddLast(OldObjectOf(CRectangularArea(410, 232, 790, 236), 0x4 | 0x40,
                                       ComponentStatisticsOf(400, 40, 40, 0, 4)));
        objects.AddLast(
                OldObjectOf(CRectangularArea(0, 300, 100, 340), WordBits, ComponentStatisticsOf(1200, 80, 200, 0, 10)));
        objects.AddLast(OldObjectOf(CRectangularArea(105, 330, 115, 340), 0, ComponentStatisticsOf(78, 20, 15, 0, 10)));
        objects.AddLast(
                OldObjectOf(CRectangularArea(0, 400, 100, 440), WordBits, ComponentStatisticsOf(1200, 80, 200, 0, 10)));
        objects.AddLast(OldObjectOf(CRectangularArea(103, 425, 111, 441), 0, ComponentStatisticsOf(60, 16, 10, 0, 8)));
        // This mark ends 2 rows above the word at row 520, and the one added after the word
        // reaches 2 rows below its bottom at 550. Taken together the three cover rows 508 to 552.
        objects.AddLast(OldObjectOf(CRectangularArea(40, 508, 50, 518), 0, ComponentStatisticsOf(0, 0, 0, 0, 0)));
        objects.AddLast(OldObjectOf(CRectangularArea(0, 520, 100, 550), WordBits | 0x8000,
                                    ComponentStatisticsOf(1500, 60, 150, 0, 10)));
        objects.AddLast(OldObjectOf(CRectangularArea(40, 546, 50, 552), 0, ComponentStatisticsOf(0, 0, 0, 0, 0)));
        // The objects were added pair by pair, so the fragment at (210, 2) stands before the word
        // at (440, 0). Sorting restores the order by position before the builders run.
        LA7::SortObjectsByTopLeft(objects);
    }

    // The lines of the line builder joined by the layout builder.
    void Build(bool thai) {
        // The defaults are read from the current context, so both parameter objects are made here
        // while the fixture's 144 dpi scope is alive.
        const LA7::CLineBuilderParameters lineParams;
        const CImageObjectList noRules;
        LA7::CLineBuilder lineBuilder(objects, separators, noRules, lineParams);
        // The languages must be set before Build, since they decide whether marks above and below
        // a word are taken in.
        lineBuilder.SetLanguages(false, thai);
        lineBuilder.Build();
        const LA7::CLayoutBuilderParameters layoutParams;
        LA7::CLayoutBuilder(objects, separators, layoutParams).Build();
    }

    // Declared first, so the context is constructed before the lists and destroyed after them.
    LA7::CGlobalContextScope context{144};
    CImageObjectList objects;
    CImageObjectList separators;
};

} // namespace

TEST_F(La7LayoutBuilder, LinesGrowFromWordsAcrossLeadersButNotAcrossRulesOrColumns) {
    for (const bool thai : {false, true}) {
        SCOPED_TRACE(thai ? "Thai" : "no Thai");
        // The framework has already run SetUp once, and Build changes the lists in place. Emptying
        // and refilling them gives both passes the same untouched page.
        TearDown();
        objects.DeleteAll();
        separators.DeleteAll();
        SetUp();
        Build(thai);
        std::vector<CRectangularArea> expected{
                {0, 0, 840, 42},      // two pieces of one line
                {1000, 0, 1400, 42},  // the second column stays apart
                {0, 100, 400, 142},   // a vertical rule between
                {460, 100, 860, 142}, //
                {0, 200, 1000, 242},  // joined by the dotted leader
                {0, 300, 115, 340},   // the dot attached
                {0, 400, 111, 441},   // the comma attached
        };
        if (thai) {
            // The word and its two marks become one object in the Thai pass. Without Thai they
            // stay three, listed by their top rows.
            expected.push_back({0, 508, 100, 552}); // marks above and below taken in
        } else {
            expected.insert(expected.end(), {{40, 508, 50, 518}, {0, 520, 100, 550}, {40, 546, 50, 552}});
        }
        EXPECT_EQ(RectsOf(objects), expected);
    }
}

TEST_F(La7LayoutBuilder, PiecesOfTooDifferentHeightsOrInvertedNeverJoin) {
    const LA7::CLayoutBuilderParameters params;
    CImageObjectList none;
    const LA7::CLayoutBuilder builder(none, none, params);
    struct Case {
        int height, otherTop, otherHeight;
        bool joins;
    };
    // Rows shared by both pieces are compared with the rows covered by either. In the second case
    // 25 of 35 is about 0.71, above 2/3; in the last 19 of 41 is about 0.46. The third and fourth
    // reach only 10 of 20 and 10 of 19.
    const Case cases[] = {{30, 0, 29, true},
                          {30, 5, 30, true},
                          {10, 0, 20, false},
                          {10, 0, 19, false},
                          {30, 11, 30, false}}; // the last overlaps by less than 2/3 of the union
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " beside " << c.otherHeight << " at " << c.otherTop);
        std::unique_ptr<COldImageObject> p(OldObjectOf(CRectangularArea(0, 0, 100, c.height), LineBits, {}));
        std::unique_ptr<COldImageObject> n(
                OldObjectOf(CRectangularArea(110, c.otherTop, 200, c.otherTop + c.otherHeight), LineBits, {}));
        EXPECT_EQ(builder.ContinuesLine(*p, *n, 50), c.joins);
        // The pieces are 10 columns apart, from 100 to 110, so a limit of 50 admits them and 9
        // does not, whatever their heights.
        EXPECT_EQ(builder.ContinuesLine(*p, *n, 9), false); // beyond the gap
    }

    // These two have equal rows and a gap of 10, so they would join but for bit 0x800000, which
    // only the second one carries.
    CImageObjectList pieces;
    pieces.AddLast(OldObjectOf(CRectangularArea(0, 0, 100, 30), LineBits, {}));
    pieces.AddLast(OldObjectOf(CRectangularArea(110, 0, 200, 30), LineBits | 0x800000, {}));
    LA7::CLayoutBuilder(pieces, none, params).Build();
    EXPECT_EQ(pieces.NumberOfChildren(), 2);
}

TEST_F(La7LayoutBuilder, ATextBlockTakesInAPieceContinuingOneOfItsLines) {
    CImageObjectList pieces;
    auto* block = new LA7::CImageParagraph(OldObjectOf(CRectangularArea(0, 0, 300, 30), LineBits, {}),
                                           OldObjectOf(CRectangularArea(0, 45, 300, 75), LineBits, {}), 45);
    pieces.AddLast(block);
    // The piece starts 20 columns after the block's second line and shares 29 of 31 rows with it.
    // The next one, at row 400, continues neither line.
    pieces.AddLast(OldObjectOf(CRectangularArea(320, 46, 420, 76), LineBits, {}));
    pieces.AddLast(OldObjectOf(CRectangularArea(0, 400, 300, 430), LineBits, {}));
    CImageObjectList rules;
    const LA7::CLayoutBuilderParameters params;
    {
        CImageObjectList copy;
        // Build changes its list, so the case with the rule runs on clones. The originals, and the
        // block pointer compared below, stay as they were for the second run.
        CloneObjectsOfClass(pieces, copy, AllClassBits);
        rules.AddLast(OldObjectOf(CRectangularArea(308, 0, 312, 100), 0x8, {})); // a rule over both rows
        LA7::CLayoutBuilder(copy, rules, params).Build();
        EXPECT_EQ(copy.NumberOfChildren(), 3);
    }
    // The temporary empty list lives until the end of the full expression, so it is still there
    // while Build runs.
    LA7::CLayoutBuilder(pieces, CImageObjectList(), params).Build();
    ASSERT_EQ(pieces.NumberOfChildren(), 2);
    // The same block object remains and grows in place. The piece becomes a third part and widens
    // the rectangle to column 420 and row 76.
    EXPECT_EQ(pieces.First(), block);
    EXPECT_EQ(block->Rect(), CRectangularArea(0, 0, 420, 76));
    EXPECT_EQ(block->Parts().NumberOfChildren(), 3);
}
