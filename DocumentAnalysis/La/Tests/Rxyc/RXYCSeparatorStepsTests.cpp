// The split steps by separator boxes and by separator frames, and their place in the
// generic split order.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Stages/BlockSplitting/RXYCSplitter.h"
#include "Stages/BlockSplitting/RXYCSplitterBySeparatorsBoxes.h"
#include "Stages/BlockSplitting/RXYCSplitterBySeparatorsFrames.h"
#include "Stages/BlockSplitting/RXYCTools.h"
#include "Tests/RXYCTestPage.h"

namespace {

// Text above, inside and below a box of four rules; topRuleRight leaves a gap before
// the right rule when it is less than 1600.
void DrawBoxedParagraph(CRXYCTestPage& page, int topRuleRight = 1600) {
    // Lines are 30 high and start every 50, so eight of them end at 200 + 7 * 50 + 30 = 580, well
    // above the box at 800.
    page.Column(200, 200, 2200, 8);
    // The right rule starts at 1596, so a top rule ending at 1540 leaves 1596 - 1540 = 56 pixels
    // open at that corner; the other three corners stay closed.
    page.Rule(CRectangularArea(600, 800, topRuleRight, 804));
    page.Rule(CRectangularArea(600, 1100, 1600, 1104));
    page.Rule(CRectangularArea(600, 800, 604, 1104));
    page.Rule(CRectangularArea(1596, 800, 1600, 1104));
    // Four lines end at 850 + 3 * 50 + 30 = 1030. That bottom edge, not the box's 1104, is what
    // the tests expect of the finished block.
    page.Column(650, 850, 1550, 4, 5);
    page.Column(200, 1200, 2200, 8, 9);
}

std::vector<CRectangularArea> ChildRects(const CRXYCBlock& block) {
    std::vector<CRectangularArea> rects;
    for (const CRXYCBlock* child = block.First(); child != nullptr; child = child->Next()) {
        rects.push_back(child->Rect());
    }
    return rects;
}

std::vector<CRectangularArea> Cutouts(const CRXYCBlock& block) {
    // Copied into a vector so that EXPECT_EQ compares the cut-outs one by one, their order
    // included.
    return std::vector<CRectangularArea>(block.Cutouts().begin(), block.Cutouts().end());
}

// A vertical black separator of the page.
CBlackSeparatorImageObject* VerticalRule(CRXYCTestPage& page, int x, int top, int bottom) {
    // The rule is 4 wide, so its middle lies at x + 2. The strip tests below expect their edges
    // there.
    return page.Rule(CRectangularArea(x, top, x + 4, bottom));
}

} // namespace

TEST(RXYCSplitterBySeparatorsBoxes, ABoxBecomesABlockAndACutOutOfTheRest) {
    CRXYCTestPage page;
    DrawBoxedParagraph(page);
    const OxObj::CPtr<CRXYCPage> tree = page.Page();
    CRXYCSplitter splitter(&page.Objects(), tree.Get());
    CRXYCBlock& root = *tree->Root();
    // Mode 0 is the normal mode. The splitter applies the step to the tree, which is why the
    // children can be read from the root afterwards.
    ASSERT_TRUE(splitter.TrySplitBySeparatorsBoxes(root, 0));
    ASSERT_EQ(root.NumberOfChildren(), 2);
    const CRXYCBlock& box = *root.First();
    const CRXYCBlock& rest = *root.Last();
    // The box block shrinks to its paragraph; the rest keeps the box as a cut-out.
    EXPECT_EQ(box.Rect(), CRectangularArea(650, 850, 1550, 1030));
    EXPECT_EQ(rest.Rect(), CRectangularArea(200, 200, 2200, 1580));
    // The cut-out is the outer extent of the four rules, not the shrunken paragraph, so the strip
    // between text and rules belongs to neither block.
    EXPECT_EQ(Cutouts(rest), std::vector<CRectangularArea>{CRectangularArea(600, 800, 1600, 1104)});
    // The four sides are split points along the rules, of full quality.
    const CSplitPoint* sides[] = {box.LeftSplitPoint, box.TopSplitPoint, box.RightSplitPoint, box.BottomSplitPoint};
    for (const CSplitPoint* side : sides) {
        ASSERT_NE(side, nullptr);
        EXPECT_EQ(side->Quality, CQuality::Maximum);
        EXPECT_EQ(side->Flags, BlackSeparatorBit);
    }
    EXPECT_FALSE(box.LeftSplitPoint->IsHorizontal);
    EXPECT_TRUE(box.TopSplitPoint->IsHorizontal);
    // The point keeps the rule's own rectangle, although the block's top has moved from 800 down
    // to the text at 850.
    EXPECT_EQ(box.TopSplitPoint->BoundingRect, CRectangularArea(600, 800, 1600, 804));
    EXPECT_EQ(tree->UsedSplitPoints().Size(), 4);
    // Neither box mode is tried again on a block the step reproduced.
    EXPECT_FALSE(box.HasFlag(CRXYCBlock::SameRectByBoxesFlag));
}

TEST(RXYCSplitterBySeparatorsBoxes, LooseModeClosesCornersTheNormalModeLeavesOpen) {
    struct Case {
        const char* name;
        int topRuleRight;
        bool normal;
        bool loose;
    };
    // The corners meet within 19/2 points (39 pixels), loosely within twice that.
    const Case cases[] = {{"closed box", 1600, true, true},
                          {"56 pixels open", 1540, false, true},
                          {"130 pixels open: four times the distance", 1466, false, true},
                          {"300 pixels open", 1296, false, false}};
    // The normal mode already refuses 56 pixels, while the loose one accepts 130 and refuses 300.
    // Changing either tolerance must keep these four rows true or move them along.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRXYCTestPage page;
        DrawBoxedParagraph(page, c.topRuleRight);
        const OxObj::CPtr<CRXYCPage> tree = page.Page();
        // Each step only fills a local result that is not applied to the tree, so both modes start
        // from the same undivided root.
        for (int mode = 0; mode < 2; mode++) {
            CRXYCSplitterBySeparatorsBoxes step(&page.Objects(), tree->Root(), mode, false, false);
            CRXYCSplitResult result;
            EXPECT_EQ(step.Split(result), mode == 0 ? c.normal : c.loose) << "mode " << mode;
        }
    }
}

TEST(RXYCSplitterBySeparatorsBoxes, TheGenericOrderCutsTheBoxOutBeforeTheWhiteGaps) {
    CRXYCTestPage page;
    DrawBoxedParagraph(page);
    const OxObj::CPtr<CRXYCPage> tree = page.Page();
    // Strength 0 opens the cuts whatever their quality, so the coverage lists the leaves of the
    // finished tree. The caller owns the returned coverage.
    const std::unique_ptr<CRXYCCoverage> leaves(tree->GetCoverage(WholePage(), 0));
    bool boxFound = false;
    for (int i = 0; i < leaves->GetBlockCount(); i++) {
        // The whole list is searched because the test is about the box being a leaf, not about its
        // position among the leaves.
        boxFound = boxFound || leaves->GetBlock(i)->Rect() == CRectangularArea(650, 850, 1550, 1030);
    }
    EXPECT_TRUE(boxFound);
}

TEST(RXYCSplitterBySeparatorsFrames, AZigzagRuleCutsTwoNotchedStripsAlongOneSplitPoint) {
    CRXYCTestPage page;
    page.Column(200, 200, 900, 20);
    page.Column(1300, 200, 2200, 20, 4);
    // Neighbouring rules overlap by 40 pixels in height: 560 to 600 for the upper pair and 800 to
    // 840 for the lower one. In both overlaps the expected strips follow the bridge, so the
    // boundary changes its x at 560 and 840.
    CImageObject* upper = VerticalRule(page, 1000, 200, 600);
    CImageObject* bridge = VerticalRule(page, 1100, 560, 840);
    CImageObject* lower = VerticalRule(page, 1200, 800, 1180);
    const OxObj::CPtr<CRXYCPage> tree = page.Page();
    CRXYCBlock& root = *tree->Root();
    // The strips take their outer edges from the root, so the numbers below hold only while the
    // root has this rectangle.
    ASSERT_EQ(root.Rect(), CRectangularArea(200, 200, 2200, 1180));
    CZigzagSeparatorsFrame frame(upper, bridge, lower);
    OxObj::CArray<CSeparatorsFrame*> frames;
    // The array holds plain pointers; the frame on the stack has to live until BuildBlocks is
    // done.
    frames.Add(&frame);
    CRXYCSplitterBySeparatorsFrames step(&page.Objects(), &root, false, true);
    CRXYCSplitResult result;
    // The number matches the count of separators given to the frame's constructor: 3 here, 4 for
    // the shifted pair.
    step.BuildBlocks(frames, 3, result);
    ASSERT_EQ(result.NewBlocks.Size(), 2);
    ASSERT_EQ(result.SplitPoints.Size(), 1);
    const CSplitPoint* rule = result.SplitPoints[0].Get();
    EXPECT_FALSE(rule->IsHorizontal);
    EXPECT_EQ(rule->Intervals.Size(), 3);
    const CRXYCBlock& left = *result.NewBlocks[0];
    const CRXYCBlock& right = *result.NewBlocks[1];
    // The rule's middles lie at 1002, 1102 and 1202.
    EXPECT_EQ(left.Rect(), CRectangularArea(200, 200, 1202, 1180));
    // The strip's rectangle reaches to the rightmost middle, and the cut-outs take back what lies
    // beyond the boundary. Between 200 and 560 the strip ends at 1002, down to 840 at 1102, and
    // below that at 1202, where nothing has to be removed.
    EXPECT_EQ(Cutouts(left), (std::vector<CRectangularArea>{CRectangularArea(1002, 200, 1202, 560),
                                                            CRectangularArea(1102, 560, 1202, 840)}));
    EXPECT_EQ(right.Rect(), CRectangularArea(1002, 200, 2200, 1180));
    // The mirror image: the strip starts at 1002, loses 100 pixels in the bridge's range and 200
    // below it. The two strips therefore meet along the boundary without overlapping.
    EXPECT_EQ(Cutouts(right), (std::vector<CRectangularArea>{CRectangularArea(1002, 560, 1102, 840),
                                                             CRectangularArea(1002, 840, 1202, 1180)}));
    // Pointers are compared, so both strips must refer to the very same point and not to equal
    // copies.
    EXPECT_EQ(left.RightSplitPoint, rule);
    EXPECT_EQ(right.LeftSplitPoint, rule);
    // Each column goes to its strip.
    EXPECT_EQ(left.HorizontalObjects().Size() + right.HorizontalObjects().Size(), root.HorizontalObjects().Size());
    // The sum above shows that the number of words is kept; this loop shows that no word of the
    // right column, which starts at 1300, got into the left strip.
    for (const CImageObject* word : left.HorizontalObjects()) {
        EXPECT_LT(word->right, 1000);
    }
}

TEST(RXYCSplitterBySeparatorsFrames, AShiftedPairGivesTheBoxAndTwoStripsAroundIt) {
    CRXYCTestPage page;
    page.Column(200, 200, 900, 20);
    page.Column(1300, 200, 2200, 20, 4);
    // Five lines from 520 to 750 lie between the rules where their heights overlap, 500 to 800, so
    // the box has text of its own.
    page.Column(1030, 520, 1170, 5, 2);
    CImageObject* left = VerticalRule(page, 1000, 200, 800);
    CImageObject* right = VerticalRule(page, 1200, 500, 1180);
    const OxObj::CPtr<CRXYCPage> tree = page.Page();
    CRXYCBlock& root = *tree->Root();
    struct Case {
        const char* name;
        bool gradient;
    };
    for (const Case& c : {Case{"plain", false}, Case{"gradient mode", true}}) {
        SCOPED_TRACE(c.name);
        // The left rule is free above, the right one below.
        CShiftedSeparatorsFrame frame(left, right, left, right);
        OxObj::CArray<CSeparatorsFrame*> frames;
        frames.Add(&frame);
        CRXYCSplitterBySeparatorsFrames step(&page.Objects(), &root, c.gradient, false);
        CRXYCSplitResult result;
        // BuildBlocks writes into the result and leaves the root undivided, so both cases can use
        // one tree.
        step.BuildBlocks(frames, 4, result);
        ASSERT_EQ(result.NewBlocks.Size(), 3);
        // Two points for the box's sides, one per boundary.
        EXPECT_EQ(result.SplitPoints.Size(), 4);
        const CRXYCBlock& box = *result.NewBlocks[0];
        // The box spans the rules' outer edges, 1000 to 1204, and their common height, 500 to 800.
        // The strips below are measured from the rules' middles instead.
        EXPECT_EQ(box.Rect(), CRectangularArea(1000, 500, 1204, 800));
        int inBox = 0;
        for (const CImageObject* word : root.HorizontalObjects()) {
            inBox += box.Rect().ContainsWithTolerance(word->Rect(), 0, 0) ? 1 : 0;
        }
        // Without a word inside, the comparison of the two counts would hold as 0 == 0 and prove
        // nothing.
        EXPECT_GT(inBox, 0);
        EXPECT_EQ(box.HorizontalObjects().Size(), inBox);
        const CRXYCBlock& leftStrip = *result.NewBlocks[1];
        EXPECT_EQ(leftStrip.Rect(), CRectangularArea(200, 200, 1202, 1180));
        // The left strip ends at 1002 down to 800 and at 1202 below. The right strip starts at
        // 1002 above 500 and at 1202 from there on, so the space between the rules is left to the
        // box.
        EXPECT_EQ(Cutouts(leftStrip), std::vector<CRectangularArea>{CRectangularArea(1002, 200, 1202, 800)});
        const CRXYCBlock& rightStrip = *result.NewBlocks[2];
        EXPECT_EQ(rightStrip.Rect(), CRectangularArea(1002, 200, 2200, 1180));
        EXPECT_EQ(Cutouts(rightStrip), std::vector<CRectangularArea>{CRectangularArea(1002, 500, 1202, 1180)});
        for (CRXYCBlock* block : result.NewBlocks) {
            EXPECT_EQ(block->HasFlag(CRXYCBlock::FinalFlag), c.gradient);
        }
    }
}

TEST(RXYCSplitterBySeparatorsFrames, FramesAreTakenFromLeftToRight) {
    CRXYCTestPage page;
    page.Column(200, 200, 2200, 20);
    // Given from right to left on purpose: the expected blocks come out in ascending x only if the
    // step orders the frames itself.
    const int xs[] = {1500, 800};
    std::vector<std::unique_ptr<CZigzagSeparatorsFrame>> owned;
    OxObj::CArray<CSeparatorsFrame*> frames;
    for (int x : xs) {
        // C++ leaves the evaluation order of arguments open, so the three rules may be added to
        // the page in any order; the frame still gets them by position.
        owned.push_back(std::make_unique<CZigzagSeparatorsFrame>(VerticalRule(page, x, 200, 600),
                                                                 VerticalRule(page, x + 50, 560, 840),
                                                                 VerticalRule(page, x + 100, 800, 1180)));
        // The array borrows the frame. Growing the owning vector moves the smart pointers, not the
        // frames, so earlier entries stay valid.
        frames.Add(owned.back().get());
    }
    const OxObj::CPtr<CRXYCPage> tree = page.Page();
    CRXYCSplitterBySeparatorsFrames step(&page.Objects(), tree->Root(), false, true);
    CRXYCSplitResult result;
    step.BuildBlocks(frames, 3, result);
    ASSERT_EQ(result.NewBlocks.Size(), 3);
    // The middles of the frame at 800 are 802, 852 and 902, those of the frame at 1500 are 1502,
    // 1552 and 1602. A strip's rectangle takes the outermost of them, so neighbours overlap, here
    // from 802 to 902.
    EXPECT_EQ(result.NewBlocks[0]->Rect(), CRectangularArea(200, 200, 902, 1180));
    EXPECT_EQ(result.NewBlocks[1]->Rect(), CRectangularArea(802, 200, 1602, 1180));
    EXPECT_EQ(result.NewBlocks[2]->Rect(), CRectangularArea(1502, 200, 2200, 1180));
}
