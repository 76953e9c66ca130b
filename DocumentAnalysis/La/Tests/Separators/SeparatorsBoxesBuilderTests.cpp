/*
 * Checks which closed boxes CSeparatorsBoxesBuilder finds among horizontal and vertical rules.
 * Each case draws its rules into a fresh CRules; Boxes hands them to a builder made for one region
 * and reduces the result to rectangles, which are compared in order. The region matters as well,
 * since rules lying mostly outside it are ignored.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Core/Objects/QualifiedImageObject.h"
#include "Stages/Separators/SeparatorsBoxesBuilder.h"

namespace {

struct CRules {
    CImageObjectList list;
    void Add(int left, int top, int right, int bottom, bool vertical) {
        CBlackSeparatorImageObject* rule = new CBlackSeparatorImageObject();
        rule->SetRect(CRectangularArea(left, top, right, bottom));
        rule->SetRegion(Rgn::CRegion(OxObj::CRect(left, top, right, bottom)));
        // The direction is given by the caller and not derived from the shape, so the argument has
        // to agree with the coordinates.
        rule->SetFlags(vertical ? ImageObjectVerticalFlag : 0);
        list.AddLast(rule);
    }
    // Horizontal and vertical rules both run to the outer corners, so they overlap there in
    // squares of 3 x 3 and the frame has no openings.
    void Frame(int left, int top, int right, int bottom) {
        Add(left, top, right, top + 3, false);
        Add(left, bottom - 3, right, bottom, false);
        Add(left, top, left + 3, bottom, true);
        Add(right - 3, top, right, bottom, true);
    }
};

std::vector<CRectangularArea> Boxes(const CRules& rules, const OxObj::CRect& area = OxObj::CRect(0, 0, 2000, 2000)) {
    const Rgn::CRegion region(area);
    CSeparatorsBoxesBuilder builder(region, nullptr, 300);
    builder.AddSeparators(rules.list);
    OxObj::CArray<CSeparatorsBoxesBuilder::CBox> boxes;
    builder.BuildBoxes(boxes);
    std::vector<CRectangularArea> rects;
    for (const CSeparatorsBoxesBuilder::CBox& box : boxes) {
        rects.push_back(box.rect);
    }
    return rects;
}

} // namespace

TEST(SeparatorsBoxesBuilder, FramesGridsAndCuts) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas below cannot capture anything and draw only
        // through their argument.
        void (*draw)(CRules&);
        std::vector<CRectangularArea> expected;
    };
    const Case cases[] = {
            {"a framed box", [](CRules& r) { r.Frame(100, 100, 500, 400); }, {{100, 100, 500, 400}}},
            {"a dashed top rule of three pieces 20 apart",
             [](CRules& r) {
                 // The pieces leave gaps of 240 - 220 = 20 and 380 - 360 = 20, which the builder
                 // has to bridge to close the top side.
                 r.Add(100, 100, 220, 103, false);
                 r.Add(240, 100, 360, 103, false);
                 r.Add(380, 100, 500, 103, false);
                 r.Add(100, 397, 500, 400, false);
                 r.Add(100, 100, 103, 400, true);
                 r.Add(497, 100, 500, 400, true);
             },
             {{100, 100, 500, 400}}},
            {"a ruled grid: only the outer frame",
             [](CRules& r) {
                 // The inner rules end exactly on the frame, forming four closed cells that are
                 // not reported on their own.
                 r.Frame(100, 100, 500, 400);
                 r.Add(100, 250, 500, 253, false);
                 r.Add(300, 100, 303, 400, true);
             },
             {{100, 100, 500, 400}}},
            {"a rule crossing the frame 50 beyond it",
             [](CRules& r) {
                 r.Frame(100, 100, 500, 400);
                 // Ending at 550 instead of 500, this one rule is enough to lose the whole box,
                 // although the four sides are complete.
                 r.Add(100, 250, 550, 253, false);
             },
             {}},
            {"nested frames: the larger stays",
             [](CRules& r) {
                 r.Frame(100, 100, 500, 400);
                 r.Frame(200, 200, 300, 300);
             },
             {{100, 100, 500, 400}}},
            {"a missing right border",
             [](CRules& r) {
                 r.Add(100, 100, 500, 103, false);
                 r.Add(100, 397, 500, 400, false);
                 r.Add(100, 100, 103, 400, true);
             },
             {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRules rules;
        c.draw(rules);
        EXPECT_EQ(Boxes(rules), c.expected);
    }
}

// A separator counts when at least half of it lies in the region.
TEST(SeparatorsBoxesBuilder, SeparatorsMostlyOutsideTheRegionAreLeftOut) {
    CRules rules;
    // Cutting the region at 498 drops the right rule, which leaves the open shape of the missing
    // right border case above. The top and bottom rules lose just 1 or 2 of their 400 columns and
    // still count.
    rules.Frame(100, 100, 500, 400);
    // The region ends at x = 499: the right rule (497..500) has two thirds inside.
    EXPECT_EQ(Boxes(rules, OxObj::CRect(0, 0, 499, 2000)).size(), 1u);
    // At x = 498 only a third of it is inside.
    EXPECT_TRUE(Boxes(rules, OxObj::CRect(0, 0, 498, 2000)).empty());
}
