/*
 * Tests LA7::CRXYCBlock, a node of a tree that cuts a page area into child blocks and shares out
 * its objects and separators among them. A cut needs a direction and a position set on the block
 * before SplitAtCut, while SplitOffRect takes the rectangle of the first child directly. The
 * children are then narrowed to their content, and empty ones are removed. Character height, line
 * gap and word gap are estimated from the objects of a block, each step using the results of the
 * one before, or carried over from the parent.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Core/Objects/OldObjectLists.h"
#include "Legacy/La7/GlobalContextScope.h"
#include "Legacy/La7/LA7RXYCBlock.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "Tests/ComponentStatisticsOf.h"
#include "Tests/ObjectRectsOf.h"

namespace {

using LA7::CRXYCBlock;

constexpr std::uint32_t WordBit = 0x1000;

COldImageObject* Object(int left, int top, int right, int bottom, std::uint32_t classBits = WordBit) {
    auto* object = new COldImageObject(CRectangularArea(left, top, right, bottom));
    object->ClassBitsForUpdate() = classBits;
    object->SetStatistics(ComponentStatisticsOf(100, 10, 10, 0, 5));
    return object;
}

// Collects the children in sibling order. The vector only borrows them, so the block has to
// outlive it.
std::vector<const CRXYCBlock*> ChildrenOf(const CRXYCBlock& block) {
    std::vector<const CRXYCBlock*> children;
    for (const CRXYCBlock* child = block.First(); child != nullptr; child = child->Next()) {
        children.push_back(child);
    }
    return children;
}

class La7RXYCBlock : public testing::Test {
protected:
    LA7::CGlobalContextScope context{300};
    const OxObj::rational half{1, 2};
};

} // namespace

TEST_F(La7RXYCBlock, AnObjectOnTheCutStaysUnlessTheFirstChildIsPreferred) {
    for (const bool splitOff : {false, true}) {
        SCOPED_TRACE(splitOff ? "split off" : "cut");
        CRXYCBlock root(CRectangularArea(0, 0, 200, 100));
        root.objects.AddLast(Object(10, 10, 50, 20));
        // Ten of its 20 columns lie on each side of the cut at 100, exactly the share of one half
        // passed to the split. SplitAtCut leaves such an object with the parent, and SplitOffRect
        // gives it to the first child.
        root.objects.AddLast(Object(90, 10, 110, 20)); // half in each child
        root.objects.AddLast(Object(150, 10, 190, 20));
        root.cutDirection = LA7::CutAlongVerticalLine;
        root.cutPosition = 100;
        ASSERT_TRUE(splitOff ? root.SplitOffRect(CRectangularArea(0, 0, 100, 100), half) : root.SplitAtCut(half));
        const std::vector<const CRXYCBlock*> children = ChildrenOf(root);
        ASSERT_EQ(children.size(), 2u);
        if (splitOff) {
            EXPECT_TRUE(root.objects.IsEmpty());
            EXPECT_EQ(RectsOf(children[0]->objects),
                      (std::vector<CRectangularArea>{{10, 10, 50, 20}, {90, 10, 110, 20}}));
        } else {
            EXPECT_EQ(RectsOf(root.objects), (std::vector<CRectangularArea>{{90, 10, 110, 20}}));
            EXPECT_EQ(RectsOf(children[0]->objects), (std::vector<CRectangularArea>{{10, 10, 50, 20}}));
            // The first child ends at the cut, its rows narrowed to its text and a tenth of an inch.
            EXPECT_EQ(children[0]->Rect(), CRectangularArea(0, 0, 100, 50));
            EXPECT_EQ(children[0]->rightLimit, 100);
            EXPECT_EQ(children[1]->Rect(), CRectangularArea(100, 0, 200, 50));
        }
        EXPECT_EQ(RectsOf(children[1]->objects), (std::vector<CRectangularArea>{{150, 10, 190, 20}}));
        EXPECT_FALSE(children[0]->finalFlag);
    }
}

TEST_F(La7RXYCBlock, EmptyChildrenAreDeletedAndALoneSurvivorIsFinal) {
    CRXYCBlock root(CRectangularArea(0, 0, 200, 100));
    // The only object lies right of the cut, so the left child gets nothing and is deleted. The
    // survivor starts at the cut and is marked final.
    root.objects.AddLast(Object(150, 10, 190, 20));
    root.cutDirection = LA7::CutAlongVerticalLine;
    root.cutPosition = 100;
    ASSERT_TRUE(root.SplitAtCut(half));
    const std::vector<const CRXYCBlock*> children = ChildrenOf(root);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0]->left, 100);
    EXPECT_TRUE(children[0]->finalFlag);

    CRXYCBlock empty(CRectangularArea(0, 0, 200, 100));
    empty.cutDirection = LA7::CutAlongHorizontalLine;
    empty.cutPosition = 50;
    // With no objects at all both children go, and the result is false rather than an error.
    EXPECT_FALSE(empty.SplitAtCut(half));
    EXPECT_FALSE(empty.HasChildren());

    CRXYCBlock uncut(CRectangularArea(0, 0, 200, 100));
    // No direction has been set here. Below, the direction is set but the position 32767 is
    // refused in the same way.
    EXPECT_EQ(InternalErrorSourceOf([&] { uncut.SplitAtCut(half); }), "LA7RXYCBlock");
    uncut.cutDirection = LA7::CutAlongVerticalLine;
    uncut.cutPosition = 32767;
    EXPECT_EQ(InternalErrorSourceOf([&] { uncut.SplitAtCut(half); }), "LA7RXYCBlock");
}

TEST_F(La7RXYCBlock, ChildrenWithoutTextKeepTheParentsStatistics) {
    CRXYCBlock root(CRectangularArea(0, 0, 400, 300));
    root.charHeight = 20;
    root.lineGap = 10;
    root.wordGap = 30;
    // Each half gets one object, so both children survive. Neither has words to measure, and the
    // three values must come from the parent.
    root.objects.AddLast(Object(10, 10, 100, 100, 0x1)); // pictures only
    root.objects.AddLast(Object(10, 210, 100, 290, 0x1));
    root.cutDirection = LA7::CutAlongHorizontalLine;
    root.cutPosition = 150;
    ASSERT_TRUE(root.SplitAtCut(half));
    for (const CRXYCBlock* child : ChildrenOf(root)) {
        EXPECT_EQ(child->charHeight, 20);
        EXPECT_EQ(child->lineGap, 10);
        EXPECT_EQ(child->wordGap, 30);
    }
}

TEST_F(La7RXYCBlock, StatisticsOfAGridOfWords) {
    // Six rows of five words 60 x 30, 20 pixels apart both ways.
    CRXYCBlock block(CRectangularArea(0, 0, 400, 300));
    for (int row = 0; row < 6; row++) {
        for (int k = 0; k < 5; k++) {
            // Words repeat every 80 columns and 50 rows. The last one ends at column 390 and row
            // 290, inside the block.
            block.objects.AddLast(Object(10 + 80 * k, 10 + 50 * row, 70 + 80 * k, 40 + 50 * row));
        }
    }
    // The order matters: the word gap is worked out from the line gap and character height found
    // before. Here (28 + 30) / 2 = 29, above the minimum of 8.
    block.EstimateCharHeight(0);
    EXPECT_EQ(block.charHeight, 30);
    block.EstimateLineGap(0);
    EXPECT_EQ(block.lineGap, 28); // the gap 20 x 14/10 by the weighted mean
    block.EstimateWordGap(8);
    EXPECT_EQ(block.wordGap, 29); // (line gap + character height) / 2 is above the measured gap's valley

    // Few measured neighbours: the histogram is not read, the minimum holds.
    CRXYCBlock column(CRectangularArea(0, 0, 400, 3000));
    for (int row = 0; row < 40; row++) {
        column.objects.AddLast(Object(10, 10 + 70 * row, 70, 40 + 70 * row));
    }
    column.objects.AddLast(Object(90, 10, 150, 40)); // one pair in 41 objects
    // The last object added belongs to the first row. Sorting moves it up next to its only
    // neighbour, 20 columns to the left.
    LA7::SortObjectsByTopLeft(column.objects);
    column.charHeight = 30;
    column.lineGap = 10;
    column.EstimateWordGap(40);
    // Half of 10 + 30 would be just 20, so the minimum of 40 passed in decides.
    EXPECT_EQ(column.wordGap, 40);
}

TEST_F(La7RXYCBlock, SeparatorsFollowTheChildrenTheyRunAlong) {
    CRXYCBlock root(CRectangularArea(0, 0, 400, 300));
    // One object on either side of column 200 keeps both children alive, since an empty one would
    // be deleted along with its separators.
    root.objects.AddLast(Object(10, 10, 100, 40));
    root.objects.AddLast(Object(250, 10, 390, 40));
    root.separators.AddLast(Object(150, 10, 152, 290, 0x8));  // wholly inside the split-off rectangle
    root.separators.AddLast(Object(10, 200, 390, 203, 0x4));  // across both
    root.separators.AddLast(Object(10, 250, 390, 252, 0x40)); // no plain bit: stays
    ASSERT_TRUE(root.SplitOffRect(CRectangularArea(0, 0, 200, 300), half));
    const std::vector<const CRXYCBlock*> children = ChildrenOf(root);
    ASSERT_EQ(children.size(), 2u);
    // The separator across both halves appears in each child with its full rectangle from 10 to
    // 390, not clipped to the child. The one with bit 0x40 goes to neither.
    EXPECT_EQ(RectsOf(children[0]->separators),
              (std::vector<CRectangularArea>{{150, 10, 152, 290}, {10, 200, 390, 203}}));
    EXPECT_EQ(RectsOf(children[1]->separators), (std::vector<CRectangularArea>{{10, 200, 390, 203}}));
    // The root keeps its separators: they were cloned.
    EXPECT_EQ(root.separators.NumberOfChildren(), 3);
}
