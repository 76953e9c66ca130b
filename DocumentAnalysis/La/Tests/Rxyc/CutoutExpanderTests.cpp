/*
 * Checks that a cut-out lying loose inside a block is stretched to the nearest block edge, and
 * that the stretch is refused when an object lies in the strip it would cross. The fixture adds
 * its object to the block by address, so a test can move it with SetRect and ask again without
 * adding it anew. The rule is tested on rectangles first and then on regions.
 */
#include <gtest/gtest.h>

#include "Stages/BlockSplitting/CutoutExpander.h"

namespace {

// A block 0..1000 x 0..800 without cut-outs.
class CExpanderBlock {
public:
    CExpanderBlock() : block(nullptr, CRectangularArea(0, 0, 1000, 800)) {}

    CRectangularArea Expand(const CRectangularArea& cutout) {
        CCutoutExpander expander(block);
        return expander.ExpandCutoutRect(cutout);
    }

    CRXYCBlock block;
    CAnchorImageObject object{CRectangularArea(0, 0, 0, 0)};
};

} // namespace

TEST(CutoutExpander, PushesACutoutToTheNearestEdge) {
    struct Case {
        const char* name;
        CRectangularArea cutout;
        CRectangularArea expected;
    };
    // The cut-out {50, 300, 200, 400} is 50 from the left edge, 300 from the top, 800 from the
    // right and 400 from the bottom, so only its left side moves, to 0.
    const Case cases[] = {
            {"left", {50, 300, 200, 400}, {0, 300, 200, 400}},
            {"top", {400, 30, 500, 100}, {400, 0, 500, 100}},
            {"right", {900, 300, 950, 400}, {900, 300, 1000, 400}},
            {"bottom", {400, 700, 500, 780}, {400, 700, 500, 800}},
            {"as far from the top as from the left: top", {100, 100, 300, 200}, {100, 0, 300, 200}},
            {"as far from the right as from the bottom: bottom", {700, 500, 900, 700}, {700, 500, 900, 800}},
            {"touching the boundary stays", {0, 300, 200, 400}, {0, 300, 200, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CExpanderBlock block;
        EXPECT_EQ(block.Expand(c.cutout), c.expected);
    }
}

TEST(CutoutExpander, AnObjectInTheWayRefusesThePush) {
    CExpanderBlock block;
    block.object.SetRect(CRectangularArea(10, 340, 20, 350));
    block.block.HorizontalObjects().Add(&block.object);
    // The push would cover columns 0 to 50 in rows 300 to 400, where the object lies; an empty
    // rectangle reports the refusal.
    EXPECT_TRUE(block.Expand(CRectangularArea(50, 300, 200, 400)).IsEmpty());
    // An object beside the strip does not matter.
    block.object.SetRect(CRectangularArea(10, 500, 20, 510));
    EXPECT_EQ(block.Expand(CRectangularArea(50, 300, 200, 400)), CRectangularArea(0, 300, 200, 400));
}

TEST(CutoutExpander, ARegionGrowsByItsStrip) {
    CExpanderBlock block;
    CCutoutExpander expander(block.block);
    const Rgn::CRegion cutout(OxObj::CRect(50, 300, 200, 400));
    const Rgn::CRegion expanded = expander.ExpandRegion(cutout);
    EXPECT_TRUE(expanded.IsEqual(Rgn::CRegion(OxObj::CRect(0, 300, 200, 400))));
    // Touching the boundary: unchanged.
    const Rgn::CRegion touching(OxObj::CRect(0, 300, 200, 400));
    EXPECT_TRUE(expander.ExpandRegion(touching).IsEqual(touching));
    block.object.SetRect(CRectangularArea(10, 340, 20, 350));
    // The expander was built before this object was added, so it has to look at the block's
    // objects when called. The vertical list stops a push just as the horizontal one does.
    block.block.VerticalObjects().Add(&block.object);
    EXPECT_TRUE(expander.ExpandRegion(cutout).IsEmpty());
}
