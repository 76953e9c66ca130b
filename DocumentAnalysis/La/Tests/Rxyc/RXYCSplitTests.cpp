/*
 * Checks how a page is cut into a tree of blocks and how a coverage picks blocks from that tree.
 * Some tests build trees or blocks by hand to isolate one rule, others draw a synthetic page and
 * let the tree split itself when a coverage is requested. A single step either only chooses its
 * cuts with ChooseSplitPoints or fills a result with new blocks through Split; ApplySplit then
 * filters those blocks, shrinks them to their objects and hangs them under the parent. Expected
 * rectangles therefore depend on the stage: a bare step keeps the cut geometry, while an applied
 * split shows the text's extent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Stages/BlockSplitting/RXYCSplitter.h"
#include "Stages/BlockSplitting/RXYCSplitterByBlackSeparators.h"
#include "Stages/BlockSplitting/RXYCSplitterByInversion.h"
#include "Stages/BlockSplitting/RXYCSplitterByObjects.h"
#include "Stages/BlockSplitting/RXYCSplitterByWhiteSeparators.h"
#include "Stages/BlockSplitting/RXYCTools.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "Tests/RXYCTestPage.h"

namespace {

OxObj::CPtr<CSplitPoint> Cut(bool horizontal, const CRectangularArea& rect, CQuality quality) {
    OxObj::CPtr<CSplitPoint> point(new CSplitPoint(horizontal, rect, WhiteSeparatorBit));
    // The constructor takes no quality, so it is set afterwards; the coverage tests depend on it.
    point->Quality = quality;
    return point;
}

std::vector<CRectangularArea> RectsOf(const CRXYCCoverage& coverage) {
    std::vector<CRectangularArea> rects;
    for (int i = 0; i < coverage.GetBlockCount(); i++) {
        // The coverage's order is kept, so comparisons with these lists check the order of the
        // blocks as well.
        rects.push_back(coverage.GetBlock(i)->Rect());
    }
    return rects;
}

// A tree of hand-made blocks: root cut at y = 500 by a strong cut into a top and a
// bottom part, the bottom cut at x = 500 by a weak one into two halves.
struct CHandTree {
    CHandTree() : root(new CRXYCBlock(nullptr, CRectangularArea(0, 0, 1000, 1000))) {
        // The band from 490 to 510 is the cut's own extent; the blocks on its two sides meet at
        // its middle, y = 500.
        strong = Cut(true, CRectangularArea(0, 490, 1000, 510), 900);
        weak = Cut(false, CRectangularArea(490, 500, 510, 1000), 300);
        top = Child(*root, CRectangularArea(0, 0, 1000, 500));
        top->BottomSplitPoint = strong.Get();
        bottom = Child(*root, CRectangularArea(0, 500, 1000, 1000));
        bottom->TopSplitPoint = strong.Get();
        left = Child(*bottom, CRectangularArea(0, 500, 500, 1000));
        // The halves also touch y = 500, so they carry the strong cut on top in addition to the
        // weak one between them, just as their parent does.
        left->TopSplitPoint = strong.Get();
        left->RightSplitPoint = weak.Get();
        right = Child(*bottom, CRectangularArea(500, 500, 1000, 1000));
        right->TopSplitPoint = strong.Get();
        right->LeftSplitPoint = weak.Get();
    }
    static CRXYCBlock* Child(CRXYCBlock& parent, const CRectangularArea& rect) {
        // Only the root is held by a smart pointer. Children are handed to their parent, and the
        // plain pointers in the struct merely give the tests access to them.
        CRXYCBlock* child = new CRXYCBlock(nullptr, rect);
        parent.AddLast(child);
        return child;
    }
    // Members are destroyed in reverse order, so the cuts declared before the root outlive the
    // blocks that refer to them.
    OxObj::CPtr<CSplitPoint> strong;
    OxObj::CPtr<CSplitPoint> weak;
    std::unique_ptr<CRXYCBlock> root;
    CRXYCBlock* top;
    CRXYCBlock* bottom;
    CRXYCBlock* left;
    CRXYCBlock* right;
};

// The page of the generic order: four full-width lines, a rule below them and two
// columns of twenty lines under the rule.
void DrawRuledTwoColumnPage(CRXYCTestPage& page) {
    // The lines end at 200 + 3 * 50 + 30 = 380 and the columns run from 500 to 500 + 19 * 50 + 30
    // = 1480. The rule at 420 lies in the gap between them, and the columns are 200 pixels apart.
    page.Column(200, 200, 2200, 4);
    page.Rule(CRectangularArea(200, 420, 2200, 424));
    page.Column(200, 500, 1100, 20, 3);
    page.Column(1300, 500, 2200, 20, 11);
}

} // namespace

TEST(RXYCCoverage, StrengthDecidesWhichCutsAreOpened) {
    CHandTree tree;
    const Rgn::CRegion all(OxObj::CRect(0, 0, 1000, 1000));
    // A cut is opened when its quality is at least the strength. The weak cut of 300 opens the
    // bottom part at 300 but not at 301; the strong one of 900 opens the root at 900, and at 901
    // the root stays alone.
    struct {
        int strength;
        std::vector<CRXYCBlock*> expected;
    } cases[] = {
            {0, {tree.top, tree.left, tree.right}},
            {300, {tree.top, tree.left, tree.right}},
            {301, {tree.top, tree.bottom}},
            {900, {tree.top, tree.bottom}},
            {901, {tree.root.get()}},
    };
    for (const auto& c : cases) {
        CRXYCCoverage coverage;
        // The region holds the entire root, so the strength alone decides what is opened.
        coverage.Build(tree.root.get(), all, c.strength);
        std::vector<CRXYCBlock*> blocks;
        for (int i = 0; i < coverage.GetBlockCount(); i++) {
            blocks.push_back(coverage.GetBlock(i));
        }
        EXPECT_EQ(blocks, c.expected) << c.strength;
    }
}

TEST(RXYCCoverage, ARegionCollectsTheBlocksThatMeetIt) {
    CHandTree tree;
    CRXYCCoverage coverage;
    // Partly over the root and the bottom: their descendants that meet it; the top
    // leaf is only partly covered and stays whole.
    coverage.Build(tree.root.get(), Rgn::CRegion(OxObj::CRect(0, 400, 400, 1000)), CQuality::Maximum + 1);
    EXPECT_EQ(RectsOf(coverage), (std::vector<CRectangularArea>{tree.top->Rect(), tree.left->Rect()}));
    // A block with a cut-out counts as inside when the region holds its region.
    OxObj::CArray<CRectangularArea> cut;
    cut.Add(CRectangularArea(900, 0, 1000, 100));
    tree.top->SetCutouts(cut);
    Rgn::CRegion region(OxObj::CRect(0, 0, 1000, 1000));
    // The region gets the same hole as the top block. The root has no such cut-out, is not fully
    // inside and is opened; the bottom part is fully inside and stays whole.
    region.Combine(Rgn::CRegion(OxObj::CRect(900, 0, 1000, 100)), Rgn::SubtractRuns);
    // Building again replaces the earlier contents; the expected list holds nothing of the first
    // build.
    coverage.Build(tree.root.get(), region, CQuality::Maximum + 1);
    EXPECT_EQ(RectsOf(coverage), (std::vector<CRectangularArea>{tree.top->Rect(), tree.bottom->Rect()}));
}

TEST(RXYCCoverage, ExpandingAppendsTheChildrenAndLeavesCannotBeExpanded) {
    CHandTree tree;
    CRXYCCoverage coverage;
    // Strength 901 is above both cuts, so the list starts with the root alone.
    coverage.Build(tree.root.get(), 901);
    coverage.ExpandBlock(0);
    // After the first call the list is top, bottom. Expanding index 1 removes the bottom part and
    // puts its halves at the end, so indices kept from before a call may point to other blocks
    // afterwards.
    coverage.ExpandBlock(1);
    EXPECT_EQ(RectsOf(coverage),
              (std::vector<CRectangularArea>{tree.top->Rect(), tree.left->Rect(), tree.right->Rect()}));
    // The region belongs to the list as built; changing the list by hand invalidates it.
    EXPECT_FALSE(coverage.IsRegionValid());
    // Index 0 now holds the top part, a leaf. Having no children to put in its place is reported
    // as an internal error, not ignored.
    EXPECT_EQ(InternalErrorSourceOf([&] { coverage.ExpandBlock(0); }), "RXYCCoverage");
    coverage.RemoveBlock(0);
    // Removing an entry moves the later ones down by one.
    EXPECT_EQ(coverage.GetBlock(0), tree.left);
    // A coverage can only be built from a root: a block with a parent is refused, and so is a null
    // pointer.
    EXPECT_EQ(InternalErrorSourceOf([&] { coverage.Build(tree.bottom, 0); }), "RXYCCoverage");
    EXPECT_EQ(InternalErrorSourceOf([&] { coverage.Build(nullptr, WholePage(), 0); }), "RXYCCoverage");
}

TEST(RXYCPage, AnEmptyPageKeepsItsEmptyRootInEveryCoverage) {
    CRXYCTestPage page;
    const OxObj::CPtr<CRXYCPage> tree = page.Page();
    EXPECT_TRUE(tree->Root()->Rect().IsEmpty());
    const std::unique_ptr<CRXYCCoverage> coverage(tree->GetCoverage(WholePage(), 0));
    // Asked after the coverage was requested, since that request is what makes the tree split.
    EXPECT_FALSE(tree->NeedsSplit());
    // An empty rectangle meets no region, yet the root is still listed, so callers get one block
    // even for a blank page.
    ASSERT_EQ(coverage->GetBlockCount(), 1);
    EXPECT_EQ(coverage->GetBlock(0), tree->Root());
}

TEST(RXYCPage, TheRootCoversObjectsZonesAndExtraRectanglesWithinTheRegion) {
    CRXYCTestPage page;
    page.Word(CRectangularArea(300, 300, 400, 330));
    page.Zone(CRectangularArea(500, 600, 900, 800));
    OxObj::CArray<CRectangularArea> extra;
    extra.Add(CRectangularArea(100, 900, 3000, 1000));
    const OxObj::CPtr<CRXYCPage> tree = page.Page(Rgn::CRegion(OxObj::CRect(0, 0, 1500, 1500)), &extra);
    // The union of the three rectangles is 100 to 3000 by 300 to 1000; the region then cuts the
    // right side back to 1500.
    EXPECT_EQ(tree->Root()->Rect(), CRectangularArea(100, 300, 1500, 1000));
    // The zone and the extra rectangle widen the root but do not count as its objects.
    EXPECT_EQ(tree->Root()->HorizontalObjects().Size(), 1);
    EXPECT_EQ(tree->Root()->VerticalObjects().Size(), 0);
}

TEST(RXYCPage, TheGenericOrderCutsAtTheRuleAndBetweenTheColumnsOnce) {
    CRXYCTestPage page;
    DrawRuledTwoColumnPage(page);
    const OxObj::CPtr<CRXYCPage> tree = page.Page();
    // The first request does the splitting; the numbers of used points below are those it leaves
    // behind.
    const std::unique_ptr<CRXYCCoverage> leaves(tree->GetCoverage(WholePage(), 0));
    const std::vector<CRectangularArea> expected = {CRectangularArea(200, 200, 2200, 380),
                                                    CRectangularArea(200, 500, 1100, 1480),
                                                    CRectangularArea(1300, 500, 2200, 1480)};
    EXPECT_EQ(RectsOf(*leaves), expected);
    const int usedPoints = tree->UsedSplitPoints().Size();
    // One point for the rule and one for the column gap. A wider count would mean that a cut was
    // recorded twice or that the lines of a column were parted.
    EXPECT_EQ(usedPoints, 2);
    // The rule is the root's cut, the column gap the cut of the lower part.
    CRXYCBlock* lower = tree->Root()->Last();
    // A fatal check, because the pointer is used right below.
    ASSERT_NE(lower, nullptr);
    EXPECT_TRUE(lower->TopSplitPoint->IsHorizontal);
    EXPECT_EQ(lower->TopSplitPoint->Flags, BlackSeparatorBit);
    EXPECT_FALSE(lower->First()->RightSplitPoint->IsHorizontal);
    // A second request, over another region, reuses the tree.
    const std::unique_ptr<CRXYCCoverage> again(
            tree->GetCoverage(Rgn::CRegion(OxObj::CRect(0, 0, 1200, 3508)), CQuality::Maximum + 1));
    // An unchanged number of points shows that nothing was split again.
    EXPECT_EQ(tree->UsedSplitPoints().Size(), usedPoints);
    // The region ends at x = 1200. The heading lines are only partly covered but form a leaf and
    // stay whole; the right column starts at 1300 and is left out.
    EXPECT_EQ(RectsOf(*again), (std::vector<CRectangularArea>{expected[0], expected[1]}));
}

TEST(RXYCSplitter, ApplySplitKeepsOnlyBlocksThatChangeSomething) {
    CRXYCTestPage page;
    CTestWord word(CRectangularArea(100, 100, 400, 130), CQuality::Maximum);
    CTestWord turned(CRectangularArea(600, 100, 630, 400), CQuality::Maximum);
    turned.SetFlags(ImageObjectVerticalFlag);
    // The tree is null here: ApplySplit is tried on blocks made by hand that belong to no page
    // tree.
    CRXYCSplitter splitter(&page.Objects(), nullptr);
    CRXYCBlock parent(nullptr, CRectangularArea(100, 100, 400, 130));
    parent.HorizontalObjects().Add(&word);
    {
        // One block equal to its parent: no split, and the child is gone again.
        CRXYCSplitResult result;
        result.NewBlocks.Add(new CRXYCBlock(nullptr, parent.Rect()));
        result.NewBlocks[0]->HorizontalObjects().Add(&word);
        EXPECT_FALSE(splitter.ApplySplit(parent, result));
        EXPECT_TRUE(parent.IsLeaf());
    }
    // The parent now has to be larger than the new block, otherwise the rule tested above would
    // reject this split too.
    parent.SetRect(CRectangularArea(0, 0, 1000, 500));
    parent.SetFlags(CRXYCBlock::InvertedFlag);
    {
        // One smaller block: a split; its flags come from the parent. A block with
        // only vertical objects and one inside its own cut's band are dropped.
        const OxObj::CPtr<CSplitPoint> band = Cut(true, CRectangularArea(0, 90, 1000, 140), 700);
        CRXYCSplitResult result;
        result.NewBlocks.Add(new CRXYCBlock(nullptr, CRectangularArea(0, 0, 500, 500)));
        result.NewBlocks[0]->HorizontalObjects().Add(&word);
        result.NewBlocks.Add(new CRXYCBlock(nullptr, CRectangularArea(500, 0, 1000, 500)));
        result.NewBlocks[1]->VerticalObjects().Add(&turned);
        result.NewBlocks[0]->TopSplitPoint = band.Get();
        EXPECT_TRUE(parent.IsLeaf());
        // Both blocks fall away for different reasons, the first through its top cut's band, the
        // second for lack of horizontal objects. With none left there is no split, and the parent
        // remains a leaf.
        EXPECT_FALSE(splitter.ApplySplit(parent, result));
        EXPECT_TRUE(parent.IsLeaf());
        // The second attempt uses the same word in a block without a cut on its side, so the band
        // no longer removes it.
        result.NewBlocks.Empty();
        result.NewBlocks.Add(new CRXYCBlock(nullptr, CRectangularArea(0, 0, 500, 500)));
        result.NewBlocks[0]->HorizontalObjects().Add(&word);
        result.SplitPoints.Add(band);
        EXPECT_TRUE(splitter.ApplySplit(parent, result));
        ASSERT_EQ(parent.NumberOfChildren(), 1);
        // The block was added as 0 to 500 in both directions and has shrunk to its only word.
        EXPECT_EQ(parent.First()->Rect(), word.Rect());
        EXPECT_TRUE(parent.First()->HasFlag(CRXYCBlock::InvertedFlag));
        // The size statistics are computed for the new child as well: the word is 130 - 100 = 30
        // high.
        EXPECT_EQ(parent.First()->MedianObjectHeight(), 30);
        // A successful split empties the result's list of points, so callers must not look for
        // them there afterwards.
        EXPECT_TRUE(result.SplitPoints.IsEmpty());
    }
}

TEST(RXYCSplitter, AStepThatReproducesItsBlockIsNotTriedAgainOnIt) {
    CRXYCTestPage page;
    // The whole text lies in one zone: the zone block equals the root; the remainder
    // has nothing left and goes.
    page.Zone(CRectangularArea(100, 100, 1100, 400));
    page.Column(150, 150, 1050, 4);
    const OxObj::CPtr<CRXYCPage> tree = page.Page();
    CRXYCSplitter splitter(&page.Objects(), tree.Get());
    CRXYCBlock& root = *tree->Root();
    // The zone from 100 to 1100 encloses the text, so the root has the zone's rectangle and the
    // step gives back its own block. It still counts as a split because the block becomes
    // inverted.
    EXPECT_TRUE(splitter.TrySplitByInversion(root));
    ASSERT_EQ(root.NumberOfChildren(), 1);
    CRXYCBlock& zone = *root.First();
    EXPECT_TRUE(zone.HasFlag(CRXYCBlock::InvertedFlag));
    // The flag refers to the rectangle before shrinking; the child ends up with the text's extent,
    // 150 to 150 + 3 * 50 + 30 = 330 in height.
    EXPECT_TRUE(zone.HasFlag(CRXYCBlock::SameRectByInversionFlag));
    EXPECT_EQ(zone.Rect(), CRectangularArea(150, 150, 1050, 330));
    // Without the flag the same zone could be found again on its own child, and the splitting
    // would not come to an end.
    EXPECT_FALSE(splitter.TrySplitByInversion(zone));
    EXPECT_FALSE(splitter.TrySplit(zone));
    // When TrySplit finds no step that cuts, it marks the block as final.
    EXPECT_TRUE(zone.HasFlag(CRXYCBlock::FinalFlag));
}

TEST(RXYCSplitterByInversion, ZonesInsideTheBlockBecomeInvertedBlocks) {
    CRXYCTestPage page;
    CRXYCBlock block(nullptr, CRectangularArea(0, 0, 2000, 1000));
    page.Zone(CRectangularArea(1000, 200, 1600, 600));
    page.Zone(CRectangularArea(1900, 800, 2100, 900)); // reaches outside: ignored
    CTestWord inside(CRectangularArea(1100, 300, 1200, 330), CQuality::Maximum);
    // This word crosses the zone's left side at x = 1000.
    CTestWord straddling(CRectangularArea(950, 400, 1050, 430), CQuality::Maximum);
    CTestWord outside(CRectangularArea(100, 100, 200, 130), CQuality::Maximum);
    for (CImageObject* object : {static_cast<CImageObject*>(&inside), static_cast<CImageObject*>(&straddling),
                                 static_cast<CImageObject*>(&outside)}) {
        block.HorizontalObjects().Add(object);
    }
    CRXYCSplitterByInversion step(&page.Objects(), &block);
    CRXYCSplitResult result;
    ASSERT_TRUE(step.Split(result));
    ASSERT_EQ(result.NewBlocks.Size(), 2);
    const CRXYCBlock& zone = *result.NewBlocks[0];
    const CRXYCBlock& remainder = *result.NewBlocks[1];
    // Taken straight from the step, the block keeps the zone's rectangle; it is not shrunk to its
    // words here.
    EXPECT_EQ(zone.Rect(), CRectangularArea(1000, 200, 1600, 600));
    EXPECT_TRUE(zone.HasFlag(CRXYCBlock::InvertedFlag));
    // The straddling word goes to the zone and to the remainder, so three words give two entries
    // in each block.
    EXPECT_EQ(zone.HorizontalObjects().Size(), 2);
    EXPECT_EQ(remainder.Rect(), block.Rect());
    ASSERT_EQ(remainder.Cutouts().Size(), 1);
    EXPECT_EQ(remainder.Cutouts()[0], zone.Rect());
    ASSERT_EQ(remainder.HorizontalObjects().Size(), 2);
    EXPECT_EQ(remainder.HorizontalObjects()[0], &straddling);
    EXPECT_EQ(remainder.HorizontalObjects()[1], &outside);
    // A zone partly inside a cut-out of the block is not the block's.
    OxObj::CArray<CRectangularArea> cut;
    // The cut-out shares only the corner from 1500 to 1600 by 500 to 600 with the zone, and that
    // is enough to reject it.
    cut.Add(CRectangularArea(1500, 500, 1700, 700));
    block.SetCutouts(cut);
    CRXYCSplitResult none;
    EXPECT_FALSE(CRXYCSplitterByInversion(&page.Objects(), &block).Split(none));
}

TEST(RXYCSplitterByRegionParts, TwoPartsKeepTheParentsCutsOnTheirOwnSides) {
    const OxObj::CPtr<CSplitPoint> top = Cut(true, CRectangularArea(0, 0, 1000, 2), 1024);
    const OxObj::CPtr<CSplitPoint> bottom = Cut(true, CRectangularArea(0, 998, 1000, 1000), 1024);
    CRXYCBlock block(nullptr, CRectangularArea(0, 0, 1000, 1000));
    block.TopSplitPoint = top.Get();
    block.BottomSplitPoint = bottom.Get();
    OxObj::CArray<CRectangularArea> cut;
    // The cut-out spans the full width, so what remains of the block falls into two separate
    // rectangles.
    cut.Add(CRectangularArea(0, 400, 1000, 500));
    block.SetCutouts(cut);
    CRXYCSplitResult result;
    ASSERT_TRUE(CRXYCSplitterByRegionParts(&block).Split(result));
    ASSERT_EQ(result.NewBlocks.Size(), 2);
    EXPECT_EQ(result.NewBlocks[0]->Rect(), CRectangularArea(0, 0, 1000, 400));
    EXPECT_EQ(result.NewBlocks[0]->TopSplitPoint, top.Get());
    // The side facing the cut-out was not made by either of the parent's cuts, so it carries none.
    EXPECT_EQ(result.NewBlocks[0]->BottomSplitPoint, nullptr);
    EXPECT_EQ(result.NewBlocks[1]->Rect(), CRectangularArea(0, 500, 1000, 1000));
    EXPECT_EQ(result.NewBlocks[1]->TopSplitPoint, nullptr);
    EXPECT_EQ(result.NewBlocks[1]->BottomSplitPoint, bottom.Get());
    CRXYCBlock whole(nullptr, CRectangularArea(0, 0, 10, 10));
    CRXYCSplitResult none;
    // A block without cut-outs is a single part, and there is nothing to divide.
    EXPECT_FALSE(CRXYCSplitterByRegionParts(&whole).Split(none));
}

namespace {

// A block over a column of text with its statistics.
std::unique_ptr<CRXYCBlock> TextBlock(CRXYCTestPage& page, const CRectangularArea& rect) {
    auto block = std::make_unique<CRXYCBlock>(nullptr, rect);
    for (CImageObject* object = page.Objects().Objects().First(); object != nullptr; object = object->Next()) {
        // Touching the rectangle is enough; an object need not lie fully inside to be taken.
        if (object->Intersects(rect)) {
            block->HorizontalObjects().Add(object);
        }
    }
    // The steps measure gaps and lengths in text heights, so the statistics have to be ready
    // before a step is built on the block.
    block->CalculateSizeStatistics(page.Objects(), false);
    return block;
}

} // namespace

TEST(RXYCSplitterByBlackSeparators, OnlyRulesAcrossTheTextCut) {
    // Two paragraphs of ten lines, 30 high every 50, with a rule in the gap between them.
    struct {
        // The width is that of the text, which starts at x = 40. In the fourth case the rule
        // leaves 540 - 40 = 500 pixels free, more than 15 * 30 = 450; in the last it leaves only
        // 60.
        int width;
        CRectangularArea rule;
        bool cuts;
    } cases[] = {
            {1000, CRectangularArea(40, 620, 1040, 624), true},
            {1000, CRectangularArea(40, 620, 540, 624), false},   // half of the free width
            {1000, CRectangularArea(40, 620, 1040, 654), true},   // touches the line below
            {2400, CRectangularArea(540, 620, 2440, 624), false}, // 3/4 covered, but 500 more than 15 heights short
            {2400, CRectangularArea(100, 620, 2440, 624), true},
    };
    for (const auto& c : cases) {
        CRXYCTestPage page;
        page.Column(40, 100, 40 + c.width, 10);
        // The first paragraph ends at 580 and the second starts at 650, so a rule from 620 to 624
        // is clear of both, while one down to 654 reaches 4 pixels into the second.
        page.Column(40, 650, 40 + c.width, 10, 5);
        page.Rule(c.rule);
        std::unique_ptr<CRXYCBlock> block = TextBlock(page, CRectangularArea(40, 100, 40 + c.width, 1130));
        OxObj::CArray<OxObj::CPtr<CSplitPoint>> points;
        CRXYCSplitterByBlackSeparators step(&page.Objects(), block.get(), false, false, OxObj::rational(1, 4));
        EXPECT_EQ(step.ChooseSplitPoints(points), c.cuts) << c.rule.left << "-" << c.rule.right;
    }
}

TEST(RXYCSplitterByBlackSeparators, DashesOfOneDottedLineMergeIntoOneCut) {
    CRXYCTestPage page;
    page.Column(40, 100, 1040, 10);
    page.Column(40, 650, 1040, 10, 5);
    page.Dotted(CRectangularArea(40, 620, 500, 624));
    // The second dash starts 60 pixels after the first and lies one pixel lower; neither keeps it
    // from joining the same line.
    page.Dotted(CRectangularArea(560, 621, 1040, 625));
    std::unique_ptr<CRXYCBlock> block = TextBlock(page, CRectangularArea(40, 100, 1040, 1130));
    CRXYCSplitterByBlackSeparators step(&page.Objects(), block.get(), false, false, OxObj::rational(1, 4));
    CRXYCSplitResult result;
    ASSERT_TRUE(step.Split(result));
    ASSERT_EQ(result.SplitPoints.Size(), 1);
    // The merged cut still records each dash as an interval of its own.
    EXPECT_EQ(result.SplitPoints[0]->Intervals.Size(), 2);
    EXPECT_EQ(result.SplitPoints[0]->Flags, DottedSeparatorBit);
    ASSERT_EQ(result.NewBlocks.Size(), 2);
    EXPECT_EQ(result.NewBlocks[0]->HorizontalObjects().Size() + result.NewBlocks[1]->HorizontalObjects().Size(),
              block->HorizontalObjects().Size());
}

TEST(RXYCSplitterByWhiteSeparators, ConfidentGapsClearOfTheEdgesCutColumns) {
    // Two columns of twenty lines with a white gap between them; h + g = 50, so the
    // edge margin is 13.
    struct {
        // The quality limit lies exactly at 768. The last gap is rated 900 but starts on the
        // block's left side at 30 and ends at 38, within the margin that reaches to 43.
        CRectangularArea gap;
        int quality;
        bool cuts;
    } cases[] = {
            {CRectangularArea(1060, 100, 1240, 1080), 768, true},
            {CRectangularArea(1060, 100, 1240, 1080), 767, false},
            {CRectangularArea(1060, 100, 1240, 640), 900, false}, // only the upper half of the text
            {CRectangularArea(30, 100, 38, 1080), 900, false},    // in the margin, near the edge
    };
    for (const auto& c : cases) {
        CRXYCTestPage page;
        page.Column(40, 100, 1040, 20);
        page.Column(1260, 100, 2260, 20, 7);
        page.WhiteGap(c.gap, c.quality);
        // The block starts 10 pixels before the text so that the gap at the edge lies inside it.
        std::unique_ptr<CRXYCBlock> block = TextBlock(page, CRectangularArea(30, 100, 2260, 1080));
        CRXYCSplitterByWhiteSeparators step(&page.Objects(), block.get());
        CRXYCSplitResult result;
        ASSERT_EQ(step.Split(result), c.cuts) << c.gap.left << " " << c.quality;
        if (c.cuts) {
            ASSERT_EQ(result.NewBlocks.Size(), 2);
            // Before any shrinking the two blocks meet in one x, with no strip lost between them.
            EXPECT_EQ(result.NewBlocks[0]->right, result.NewBlocks[1]->left);
            EXPECT_FALSE(result.SplitPoints[0]->IsHorizontal);
        }
    }
}

TEST(RXYCSplitterByWhiteSeparators, AGapCrossedByARuleIsNotUsed) {
    CRXYCTestPage page;
    page.Column(40, 100, 1040, 20);
    page.Column(1260, 100, 2260, 20, 7);
    page.WhiteGap(CRectangularArea(1060, 100, 1240, 1080), 900);
    // The rule runs 10 pixels below the gap's rectangle, but the block reaches down to 1100, so a
    // cut through its whole height would cross it. With a quality of 900 the gap would otherwise
    // pass.
    page.Rule(CRectangularArea(40, 1090, 2260, 1094));
    std::unique_ptr<CRXYCBlock> block = TextBlock(page, CRectangularArea(40, 100, 2260, 1100));
    OxObj::CArray<OxObj::CPtr<CSplitPoint>> points;
    EXPECT_FALSE(CRXYCSplitterByWhiteSeparators(&page.Objects(), block.get()).ChooseSplitPoints(points));
}

TEST(RXYCSplitterByObjects, ColumnsOfTextArePartedAtTheirGap) {
    CRXYCTestPage page;
    page.Column(40, 100, 1040, 20);
    page.Column(1240, 100, 2240, 20, 7);
    std::unique_ptr<CRXYCBlock> block = TextBlock(page, CRectangularArea(40, 100, 2240, 1080));
    CRXYCSplitterByObjects step(&page.Objects(), block.get(), false, false, false, false);
    CRXYCSplitResult result;
    ASSERT_TRUE(step.Split(result));
    ASSERT_EQ(result.SplitPoints.Size(), 1);
    EXPECT_FALSE(result.SplitPoints[0]->IsHorizontal);
    int leftEnd = 0;
    for (const CImageObject* word : block->HorizontalObjects()) {
        // The cut starts at the longest line of the left column, which may end before 1040, so the
        // position is read from the words.
        leftEnd = word->right <= 1040 ? std::max<int>(leftEnd, word->right) : leftEnd;
    }
    // The cut covers the free space itself, from the last ink on the left to 1240, over the
    // block's full height.
    EXPECT_EQ(result.SplitPoints[0]->BoundingRect, CRectangularArea(leftEnd, 100, 1240, 1080));
    ASSERT_EQ(result.NewBlocks.Size(), 2);
}

TEST(RXYCSplitterByObjects, ANarrowGapBesideAShortLineIsNotSupported) {
    // A column of twenty lines and, beside it at 40 pixels, one short line: the gap is
    // narrower than 4 word gaps and the one side less than 3 heights high.
    CRXYCTestPage page;
    page.Column(40, 100, 1040, 20);
    // The free space is 1080 - 1040 = 40 pixels, and the line is 30 high against the 3 * 30 = 90
    // needed.
    page.Line(1080, 100, 1300, 3);
    std::unique_ptr<CRXYCBlock> block = TextBlock(page, CRectangularArea(40, 100, 1300, 1080));
    OxObj::CArray<OxObj::CPtr<CSplitPoint>> points;
    CRXYCSplitterByObjects step(&page.Objects(), block.get(), false, false, false, false);
    EXPECT_FALSE(step.ChooseSplitPoints(points));
}

TEST(RXYCSplitterByObjects, AHeadingOverSmallerTextIsCutOffAtItsGap) {
    // A heading line of 60 pixel words over body lines of 30: the gap where the size
    // changes is the only cut, although plain line gaps are as wide as the row minimum.
    CRXYCTestPage page;
    for (int k = 0; k < 5; k++) {
        // Five words, each 180 wide with 20 between them, from 40 to 4 * 200 + 220 = 1020.
        page.Word(CRectangularArea(40 + 200 * k, 100, 220 + 200 * k, 160));
    }
    page.Column(40, 200, 1040, 10);
    std::unique_ptr<CRXYCBlock> block = TextBlock(page, CRectangularArea(40, 100, 1040, 680));
    CRXYCSplitterByObjects step(&page.Objects(), block.get(), false, false, false, false);
    OxObj::CArray<OxObj::CPtr<CSplitPoint>> points;
    ASSERT_TRUE(step.ChooseSplitPoints(points));
    ASSERT_EQ(points.Size(), 1);
    EXPECT_TRUE(points[0]->IsHorizontal);
    // The cut takes the 40 pixels between the heading's bottom and the first body line; the gaps
    // within the body are 20.
    EXPECT_EQ(points[0]->BoundingRect.top, 160);
    EXPECT_EQ(points[0]->BoundingRect.bottom, 200);
}

TEST(RXYCSplitterByObjects, EmptyRunsOfAProfile) {
    const std::vector<int> profile = {0, 0, 3, 1, 0, 2, 0, 0};
    std::vector<CShortInterval> runs;
    // The ends are exclusive: positions 0 and 1 give a run ending at 2, and the last run ends at
    // the profile's size of 8.
    FindEmptyRuns(0, 8, profile, 0, runs);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].end, 2);
    EXPECT_EQ(runs[1].start, 4);
    EXPECT_EQ(runs[2].start, 6);
    EXPECT_EQ(runs[2].end, 8);
    runs.clear();
    // With a limit of 1, values up to 1 count as empty. Between 1 and 6 this gives position 1
    // alone, then 3 and 4, as the values 3 and 2 interrupt the runs.
    FindEmptyRuns(1, 6, profile, 1, runs);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].start, 3);
    EXPECT_EQ(runs[1].end, 5);
    // A range whose start lies after its end is an internal error, not an empty result.
    EXPECT_EQ(InternalErrorSourceOf([&] { FindEmptyRuns(5, 4, profile, 0, runs); }), "RXYCSplitterByObjects");
}
