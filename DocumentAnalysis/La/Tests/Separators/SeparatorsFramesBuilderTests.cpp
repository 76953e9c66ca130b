/*
 * Tests how CSeparatorsFramesBuilder forms frames from vertical rules and, for simple frames, from
 * the content around them. CFramePage collects rules and text, and its Build runs the builder for
 * a mask of frame kinds and returns the kind found: 1 for simple, 2 for extended, 3 for zigzag and
 * 0 for none. The cases vary the offset of the rule ends, the text near an edge and the mask.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Core/Objects/QualifiedImageObject.h"
#include "Stages/Separators/SeparatorsFramesBuilder.h"

namespace {

struct CFramePage {
    CImageObjectList rules;
    CImageObjectList content;
    // Points to the same words that content holds, because the builder takes an array of pointers
    // and not a list.
    OxObj::CArray<CImageObject*> objects;

    void Rule(int left, int top, int right, int bottom) {
        CBlackSeparatorImageObject* rule = new CBlackSeparatorImageObject();
        rule->SetRect(CRectangularArea(left, top, right, bottom));
        rule->SetFlags(ImageObjectVerticalFlag);
        rules.AddLast(rule);
    }
    void Text(int left, int top, int right, int bottom) {
        CImageObject* word = new CAnchorImageObject(CRectangularArea(left, top, right, bottom));
        content.AddLast(word);
        objects.Add(word);
    }
    // Builds the frames of the mask over the page (0, 0, 1000, 1000).
    int Build(int mask, int unit, std::vector<CRectangularArea>* rects = nullptr) {
        const Rgn::CRegion area(OxObj::CRect(0, 0, 1000, 1000));
        CSeparatorsFramesBuilder builder(area, &objects, 300, unit);
        builder.AddSeparators(rules);
        OxObj::CArray<CSeparatorsFrame*> frames;
        // The frames come back on the heap and belong to the caller, so the loop copies each
        // rectangle before deleting its frame.
        const int kind = builder.BuildFrames(frames, mask);
        for (CSeparatorsFrame* frame : frames) {
            EXPECT_EQ(frame->Kind(), kind);
            if (rects != nullptr) {
                rects->push_back(*frame);
            }
            delete frame;
        }
        return kind;
    }
};

} // namespace

TEST(SeparatorsFramesBuilder, SimpleFramesNeedAlignedEndsAndFreeEdges) {
    struct Case {
        const char* name;
        int shift;
        bool textAcrossTop;
        int unit;
        int expected;
    };
    const Case cases[] = {
            {"ends 20 apart with L = 20: a frame", 20, false, 20, 1},
            {"ends 30 apart: a hypothesis but no frame", 30, false, 20, 0},
            {"text across the top edge", 20, true, 20, 0},
            {"L = -1: ends must coincide", 20, false, -1, 0},
            {"L = -1 and coinciding ends", 0, false, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFramePage page;
        page.Rule(100, 200, 103, 600);
        // The shift moves both ends of the right rule, so top and bottom are misaligned by the
        // same amount.
        page.Rule(400, 200 + c.shift, 403, 600 + c.shift);
        page.Text(150, 100, 350, 150);
        if (c.textAcrossTop) {
            // With a shift of 20 the lines cover y = 208 to 216 and 224 to 232, 4 pixels either
            // side of 220, where the right rule begins.
            page.Text(150, 200 + c.shift - 12, 350, 200 + c.shift - 4);
            page.Text(150, 200 + c.shift + 4, 350, 200 + c.shift + 12);
        }
        EXPECT_EQ(page.Build(SimpleFramesMask, c.unit), c.expected);
    }
    // Without content above or below there is no frame to bound anything.
    CFramePage empty;
    // The same coinciding rules as in the last case, so only the lack of text can turn the result
    // into 0.
    empty.Rule(100, 200, 103, 600);
    empty.Rule(400, 200, 403, 600);
    EXPECT_EQ(empty.Build(SimpleFramesMask, 20), 0);
}

TEST(SeparatorsFramesBuilder, ExtendedFramesComeBeforeSimpleOnes) {
    CFramePage page;
    page.Rule(100, 300, 103, 700);
    page.Rule(500, 300, 503, 700);
    // The middle rules overlap the outer pair by 30 rows each, 300 to 330 and 670 to 700, and
    // extend the frame up to 100 and down to 950.
    page.Rule(300, 100, 303, 330);
    page.Rule(300, 670, 303, 950);
    page.Text(150, 20, 250, 60);
    std::vector<CRectangularArea> rects;
    EXPECT_EQ(page.Build(0x1E, 20, &rects), 2);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0], CRectangularArea(100, 100, 503, 950));
    // With the simple mask the same rules do give a simple frame, so the result above shows a
    // preference and not a lack of choice.
    EXPECT_EQ(page.Build(SimpleFramesMask, 20), 1);
}

TEST(SeparatorsFramesBuilder, ZigzagBridgesABrokenRule) {
    CFramePage page;
    page.Rule(100, 100, 103, 500);
    page.Rule(100, 540, 103, 900);
    // Spans the break from 500 to 540, running beside the upper piece for 50 rows and the lower
    // for 60. No text is needed on this page, unlike for simple frames.
    page.Rule(300, 450, 303, 600);
    std::vector<CRectangularArea> rects;
    EXPECT_EQ(page.Build(ZigzagFramesMask, 20, &rects), 3);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0], CRectangularArea(100, 100, 303, 900));
    // Horizontal rules make no frames.
    CFramePage horizontal;
    // Built by hand because Rule sets the vertical flag on whatever it adds.
    CBlackSeparatorImageObject* rule = new CBlackSeparatorImageObject();
    rule->SetRect(CRectangularArea(100, 100, 900, 103));
    horizontal.rules.AddLast(rule);
    EXPECT_EQ(horizontal.Build(0x1E, 20), 0);
}
