/*
 * Tests the block tree of the page splitter and the helpers that cut it. Blocks are built by hand
 * with cut-outs, objects and split points, then asked for free space, split strength and size
 * statistics. The helpers are followed through a split: choosing a cut position around cut-outs,
 * slicing a block at its cuts, rating the set of cuts and handing the objects on to the new
 * blocks. Blocks keep plain pointers to split points and objects, so each test keeps those alive
 * in its own scope while it reads the blocks.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Stages/BlockSplitting/RXYCSplitter.h"
#include "Stages/BlockSplitting/RXYCTools.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "TestSupport/RectangleLists.h"
#include "Tests/RXYCTestPage.h"

namespace {

// The position is derived from the rectangle, halfway across its thickness: rows 400 to 500 give
// 450. The caller must hold the returned pointer as long as a block refers to the point through
// Get().
OxObj::CPtr<CSplitPoint> Point(bool horizontal, const CRectangularArea& rect, CQuality quality = CQuality::Maximum) {
    OxObj::CPtr<CSplitPoint> point(new CSplitPoint(horizontal, rect, BlackSeparatorBit));
    point->Quality = quality;
    return point;
}

} // namespace

TEST(RXYCBlock, CutoutsThatOnlyTouchTheBlockAreDroppedAndOverlapsCountOnce) {
    CRXYCBlock block(nullptr, CRectangularArea(100, 100, 500, 400));
    block.SetCutouts(Rects({CRectangularArea(150, 150, 250, 250), CRectangularArea(200, 200, 300, 300),
                            CRectangularArea(500, 100, 600, 400), CRectangularArea(0, 0, 100, 100)}));
    // The third cut-out shares only the edge x = 500 with the block and the fourth only the corner
    // (100, 100), so two of the four remain.
    ASSERT_EQ(block.Cutouts().Size(), 2);
    // At row 220 both cut-outs meet: [150, 300) is cut, 250 free pixels stay.
    EXPECT_EQ(block.GetFreeWidthAtRow(220), 250);
    EXPECT_EQ(block.GetFreeWidthAtRow(120), 400);
    // The bottom of the block is exclusive: row 400 is already outside and has no free width.
    EXPECT_EQ(block.GetFreeWidthAtRow(400), 0);
    EXPECT_EQ(block.GetFreeHeightAtColumn(220), 150);
    // The query is first clipped to the block, leaving columns 100 to 260, which is 160 wide; the
    // joined cut-outs take 150 to 260 of that, which is 110.
    EXPECT_EQ(block.GetFreeWidthInRect(CRectangularArea(0, 210, 260, 230)), 160 - 110);
    EXPECT_EQ(block.GetRegion().Area(), 400 * 300 - (100 * 100 + 100 * 100 - 50 * 50));
    // The region follows a changed rectangle.
    block.SetRect(CRectangularArea(100, 100, 200, 200));
    // Only the first cut-out still reaches into the smaller block, with its 50 x 50 corner; the
    // second now just touches it at (200, 200).
    EXPECT_EQ(block.GetRegion().Area(), 100 * 100 - 50 * 50);
}

TEST(RXYCBlock, MergedIntervalsJoinTouchingAndSwallowContained) {
    OxObj::CArray<CShortInterval> intervals;
    AddMergedInterval(intervals, 10, 20);
    AddMergedInterval(intervals, 30, 40);
    // This interval starts where [10, 20) ends and extends it to [10, 25). The next one covers
    // both stored intervals, so they collapse into a single [0, 50).
    AddMergedInterval(intervals, 20, 25);
    AddMergedInterval(intervals, 0, 50);
    ASSERT_EQ(intervals.Size(), 1);
    EXPECT_EQ(intervals[0].start, 0);
    EXPECT_EQ(intervals[0].end, 50);
    AddMergedInterval(intervals, 45, 60);
    ASSERT_EQ(intervals.Size(), 1);
    EXPECT_EQ(intervals[0].end, 60);
}

TEST(RXYCBlock, SplitStrengthIsTheWeakestCutBetweenTheChildren) {
    const OxObj::CPtr<CSplitPoint> parentTop = Point(true, CRectangularArea(0, 0, 100, 2));
    const OxObj::CPtr<CSplitPoint> strong = Point(true, CRectangularArea(0, 49, 100, 51), 900);
    const OxObj::CPtr<CSplitPoint> weak = Point(true, CRectangularArea(0, 69, 100, 71), 300);
    CRXYCBlock parent(nullptr, CRectangularArea(0, 0, 100, 100));
    parent.TopSplitPoint = parentTop.Get();
    // A block without children has no split to rate and gives the minimum.
    EXPECT_EQ(parent.GetSplitStrength(), CQuality::Minimum);
    CRXYCBlock* first = new CRXYCBlock(nullptr, CRectangularArea(0, 0, 100, 50));
    first->TopSplitPoint = parentTop.Get();
    parent.AddLast(first);
    // The only cut of this child is the parent's own top side, which does not count as a cut
    // between children, so nothing lowers the maximum.
    EXPECT_EQ(parent.GetSplitStrength(), CQuality::Maximum);
    first->BottomSplitPoint = strong.Get();
    CRXYCBlock* second = new CRXYCBlock(nullptr, CRectangularArea(0, 50, 100, 70));
    second->TopSplitPoint = strong.Get();
    second->BottomSplitPoint = weak.Get();
    parent.AddLast(second);
    // The cuts of 900 and 300 are both inside the parent, and the smaller decides. The weak one
    // counts although no child follows below it, because it is not a side of the parent.
    EXPECT_EQ(parent.GetSplitStrength(), 300);
}

TEST(RXYCBlock, DirectionQueriesNeedAKnownDirection) {
    CRXYCBlock block(nullptr, CRectangularArea(0, 0, 10, 10));
    // Asking for the direction before it is marked as known is an internal error, not a default
    // answer.
    EXPECT_EQ(InternalErrorSourceOf([&] { block.IsHorizontal(); }), "RXYCBlock");
    block.SetDirectionKnown(true);
    block.SetFlags(CRXYCBlock::VerticalFlag);
    EXPECT_TRUE(block.IsVertical());
    EXPECT_FALSE(block.IsHorizontal());
}

TEST(RXYCTools, CutPositionAvoidsCutoutsInTheBand) {
    const CRectangularArea blockRect(0, 0, 1000, 1000);
    const OxObj::CPtr<CSplitPoint> point = Point(true, CRectangularArea(0, 400, 1000, 500));
    ASSERT_EQ(point->Position, 450);
    struct {
        CRectangularArea cutout;
        int expected;
    } cases[] = {
            {CRectangularArea(100, 300, 400, 600), 450}, // straddles the whole band: own position
            {CRectangularArea(100, 380, 400, 470), 470}, // covers the upper half: into the lower part
            {CRectangularArea(100, 430, 400, 700), 430}, // covers the lower part: above it
            {CRectangularArea(100, 700, 400, 800), 450}, // outside the band
    };
    // A cut-out that covers the middle at 450 and has an edge inside the band moves the cut to
    // that edge: one ending at 470 gives 470, one starting at 430 gives 430.
    for (const auto& c : cases) {
        EXPECT_EQ(GetCutPosition(Rects({c.cutout}), *point, blockRect), c.expected)
                << c.cutout.top << "-" << c.cutout.bottom;
    }
}

TEST(RXYCTools, SlabsGetTheCutsAsSidesAndCoincidingCutsMakeNoBlock) {
    CRXYCBlock block(nullptr, CRectangularArea(0, 0, 1000, 900));
    const OxObj::CPtr<CSplitPoint> top = Point(true, CRectangularArea(0, 0, 1000, 2));
    block.TopSplitPoint = top.Get();
    OxObj::CArray<OxObj::CPtr<CSplitPoint>> points;
    // The points are added out of order, and two of them lie at row 300 with different widths.
    points.Add(Point(true, CRectangularArea(0, 598, 1000, 602)));
    points.Add(Point(true, CRectangularArea(0, 298, 1000, 302)));
    points.Add(Point(true, CRectangularArea(100, 298, 900, 302)));
    OxObj::CArray<CRXYCBlock*> out;
    // The call also sorts the points in place by position, to 300, 300, 600, which is why the
    // indices below differ from the order of adding. The empty slab between the two cuts at 300 is
    // skipped.
    CutBlockAtSplitPoints(block, true, OxObj::CArray<CRectangularArea>(), points, out);
    // The new blocks belong to the caller, so they are wrapped here to be freed even if an
    // assertion ends the test early.
    std::vector<std::unique_ptr<CRXYCBlock>> owned(out.begin(), out.end());
    ASSERT_EQ(owned.size(), 3u);
    EXPECT_EQ(owned[0]->Rect(), CRectangularArea(0, 0, 1000, 300));
    EXPECT_EQ(owned[1]->Rect(), CRectangularArea(0, 300, 1000, 600));
    EXPECT_EQ(owned[2]->Rect(), CRectangularArea(0, 600, 1000, 900));
    EXPECT_EQ(owned[0]->TopSplitPoint, top.Get());
    EXPECT_EQ(owned[0]->BottomSplitPoint, points[0].Get());
    // With two cuts at row 300, the block above ends at the first of them and the block below
    // starts at the second.
    EXPECT_EQ(owned[1]->TopSplitPoint, points[1].Get());
    EXPECT_EQ(owned[2]->TopSplitPoint, points[2].Get());
    // The outer slabs inherit the sides of the cut block, which has a top point but no bottom
    // point.
    EXPECT_EQ(owned[2]->BottomSplitPoint, nullptr);
}

TEST(RXYCTools, SplitSetQualityRewardsThickCleanCuts) {
    CTestWord word(CRectangularArea(0, 0, 100, 30), CQuality::Maximum);
    CRXYCBlock block(nullptr, CRectangularArea(0, 0, 800, 800));
    block.HorizontalObjects().Add(&word);
    OxObj::CArray<OxObj::CPtr<CSplitPoint>> points;
    EXPECT_EQ(SplitSetQuality(block, points), CQuality::Minimum);
    points.Add(Point(true, CRectangularArea(0, 300, 800, 400)));
    EXPECT_EQ(SplitSetQuality(block, points), CQuality::Maximum);
    points[0] = Point(true, CRectangularArea(0, 300, 800, 350));
    // With the word out of the way only thickness matters: 50 rows score 512 where 100 rows reach
    // the maximum.
    EXPECT_EQ(SplitSetQuality(block, points), 512);
    // Crossing the word costs: 3000 of a reference of 40000 pixels.
    points[0] = Point(true, CRectangularArea(0, 0, 800, 100));
    // This cut is 100 rows thick like the one rated maximum, so the whole loss comes from the 100
    // x 30 word inside it.
    EXPECT_EQ(SplitSetQuality(block, points), CQuality::FromRatio(37000, 40000));
}

TEST(RXYCTools, SizeStatisticsOfEvenlySpacedLines) {
    CRXYCTestPage page;
    page.Column(100, 100, 1000, 12);
    OxObj::CArray<CImageObject*> words;
    CollectListNodes(page.Objects().Objects(), words);
    const int height = GetMedianObjectHeight(words, true);
    EXPECT_EQ(height, CRXYCTestPage::WordHeight);
    EXPECT_EQ(CRXYCBlock::EstimateSizeStatistic(words, height, false, true), 20);
    // The overload taking a second object list gives 16 for the same words, even with that list
    // empty, so the two overloads are not interchangeable.
    EXPECT_EQ(CRXYCBlock::EstimateSizeStatistic(words, OxObj::CArray<CImageObject*>(), height, false, true), 16);
    // Three lines give only two gaps across: not reliable.
    OxObj::CArray<CImageObject*> few;
    for (CImageObject* word : words) {
        // Keeps the first word of each of the top three lines; the size check below guards this
        // choice against a changed page layout.
        if (word->left == 100 && word->top < 250) {
            few.Add(word);
        }
    }
    ASSERT_EQ(few.Size(), 3);
    EXPECT_EQ(CRXYCBlock::EstimateSizeStatistic(few, height, false, true), -1);
    EXPECT_EQ(CRXYCBlock::EstimateSizeStatistic(few, OxObj::CArray<CImageObject*>(), height, false, true), -1);
}

TEST(RXYCTools, BlockStatisticsWithoutTextStayUnknown) {
    CRXYCTestPage page;
    CTestWord speck(CRectangularArea(10, 10, 14, 14), 100);
    CRXYCBlock block(nullptr, CRectangularArea(0, 0, 100, 100));
    block.HorizontalObjects().Add(&speck);
    block.CalculateSizeStatistics(page.Objects(), false);
    // A speck of 4 x 4 pixels with quality 100 does not count as text, so the object rectangle
    // stays empty and each statistic keeps -1, the mark for unknown.
    EXPECT_TRUE(block.ObjectsRect().IsEmpty());
    EXPECT_EQ(block.MedianObjectHeight(), -1);
    EXPECT_EQ(block.GapAcrossLines(), -1);
    EXPECT_EQ(block.GapAlongLines(), -1);
}

TEST(RXYCTools, AnObjectOverANewBlocksBorderAlsoGoesToTheRemainder) {
    CTestWord inside(CRectangularArea(120, 120, 180, 150), CQuality::Maximum);
    CTestWord straddling(CRectangularArea(180, 160, 260, 190), CQuality::Maximum);
    CTestWord outside(CRectangularArea(400, 400, 460, 430), CQuality::Maximum);
    CRXYCBlock parent(nullptr, CRectangularArea(0, 0, 600, 600));
    for (CImageObject* object : {static_cast<CImageObject*>(&inside), static_cast<CImageObject*>(&straddling),
                                 static_cast<CImageObject*>(&outside)}) {
        parent.HorizontalObjects().Add(object);
    }
    CRXYCSplitResult result;
    result.NewBlocks.Add(new CRXYCBlock(nullptr, CRectangularArea(100, 100, 200, 200)));
    CRXYCBlock remainder(nullptr, parent.Rect());
    // The straddling word spans columns 180 to 260 across the new block's right side at 200, so it
    // must appear in both lists; each list keeps the parent's order.
    DistributeObjectsWithRemainder(parent, result, remainder);
    const OxObj::CArray<CImageObject*>& box = result.NewBlocks[0]->HorizontalObjects();
    ASSERT_EQ(box.Size(), 2);
    EXPECT_EQ(box[0], &inside);
    EXPECT_EQ(box[1], &straddling);
    ASSERT_EQ(remainder.HorizontalObjects().Size(), 2);
    EXPECT_EQ(remainder.HorizontalObjects()[0], &straddling);
    EXPECT_EQ(remainder.HorizontalObjects()[1], &outside);
}

TEST(RXYCTools, SeparatorIntervalsCarryTheirKindBit) {
    CRXYCTestPage page;
    EXPECT_EQ(MakeSeparatorInterval(*page.Rule(CRectangularArea(0, 0, 100, 3))).flags, BlackSeparatorBit);
    EXPECT_EQ(MakeSeparatorInterval(*page.Dotted(CRectangularArea(0, 0, 100, 3))).flags, DottedSeparatorBit);
    EXPECT_EQ(MakeSeparatorInterval(*page.WhiteGap(CRectangularArea(0, 0, 30, 300), 900)).flags, WhiteSeparatorBit);
    CTestWord word(CRectangularArea(0, 0, 10, 10), CQuality::Maximum);
    // A plain word is no separator and has no kind bit, so passing one is an internal error.
    EXPECT_EQ(InternalErrorSourceOf([&] { MakeSeparatorInterval(word); }), "RXYCTools");
}
