/*
 * Checks how text lines are gathered into larger blocks. Each line starts as its own block; the
 * builder scans forward for candidates in range, and a separate merge test decides whether the
 * pair is joined. A merged block grows to the common rectangle and takes a new text height, which
 * affects how later candidates are judged. The tests cover both decisions on their own as well as
 * a complete Build.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Core/Objects/LineImageObject.h"
#include "Stages/Paragraphs/AdditionalTextBlockBuilder.h"
#include "TestSupport/InternalErrorCatcher.h"

namespace {

// One block per line rectangle, in the given order, built; the rectangles after.
std::vector<CRectangularArea> BuildBlocks(std::initializer_list<CRectangularArea> rects) {
    OxObj::CList<CAdditionalTextBlockObject> blocks;
    for (const CRectangularArea& rect : rects) {
        std::unique_ptr<CLineImageObject> line(CLineImageObject::Create());
        line->SetRect(rect);
        // The line is destroyed at the end of this loop pass, so the block has to hold its own
        // copy of the rectangle.
        blocks.AddLast(new CAdditionalTextBlockObject(*line));
    }
    CAdditionalTextBlockBuilder builder(blocks);
    builder.Build();
    std::vector<CRectangularArea> result;
    for (const CAdditionalTextBlockObject* block = blocks.First(); block != nullptr;
         block = OxObj::CList<CAdditionalTextBlockObject>::Next(block)) {
        result.push_back(*block);
    }
    // Frees the blocks that are left after merging; their rectangles were copied into the result
    // first.
    blocks.DeleteAll();
    return result;
}

} // namespace

// Both decisions must agree before blocks join, so they are checked separately. Qualities run up
// to 1024 and their product must exceed 512: 682 * 750 / 1024 is 499 and fails, 682 * 910 / 1024
// is 606 and passes. In the sideways case the overlap is 200 of a shorter width of 500, below the
// needed 250.
TEST(AdditionalTextBlockBuilder, MergeAndScanTestsOfACandidateBelow) {
    struct Case {
        const char* name;
        CRectangularArea candidate;
        bool inRange;
        bool merges;
    };
    // A block 100..130 (height 30, range {15, 60}) and a candidate over the same x extent.
    const Case cases[] = {
            {"height 30, 10 below", {0, 140, 500, 170}, true, true},
            // The merge test would take it (gap quality 682); the scan never offers it.
            {"30 below: outside the scan", {0, 160, 500, 190}, false, true},
            {"height 60, 27 below: 682 x 750 is not above one half", {0, 157, 500, 217}, true, false},
            {"height 60, 20 below: 682 x 910 is", {0, 150, 500, 210}, true, true},
            {"overlapping by less than half the shorter width", {300, 140, 900, 170}, true, false},
            {"mostly covering the block", {0, 105, 400, 135}, true, true},
    };
    std::unique_ptr<CLineImageObject> line(CLineImageObject::Create());
    line->SetRect(CRectangularArea(0, 100, 500, 130));
    const CAdditionalTextBlockObject block(*line);
    OxObj::CList<CAdditionalTextBlockObject> none;
    const CAdditionalTextBlockBuilder builder(none);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reusing the line leaves the block built earlier unchanged, because that block keeps its
        // own rectangle.
        line->SetRect(c.candidate);
        const CAdditionalTextBlockObject candidate(*line);
        EXPECT_EQ(builder.IsInForwardRange(&block, &candidate), c.inRange);
        EXPECT_EQ(CAdditionalTextBlockBuilder::ShouldMerge(block, candidate), c.merges);
    }
}

// The first three lines are 10 pixels apart and end up in one block, whose width is that of the
// widest line. The fourth starts 190 below it and stays alone.
TEST(AdditionalTextBlockBuilder, BuildJoinsARunOfLinesAndLeavesADistantOne) {
    const std::vector<CRectangularArea> blocks =
            BuildBlocks({{0, 100, 500, 130}, {0, 140, 480, 170}, {0, 180, 300, 210}, {0, 400, 500, 430}});
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0], CRectangularArea(0, 100, 500, 210));
    EXPECT_EQ(blocks[1], CRectangularArea(0, 400, 500, 430));
}

TEST(AdditionalTextBlockBuilder, LaterCandidatesMeetTheAreaWeightedMeanHeight) {
    // Heights 30 and 60 of equal width: the merged block's height becomes 50, so a
    // 30-high line below is farther off in height than it was from the first line.
    std::unique_ptr<CLineImageObject> first(CLineImageObject::Create());
    first->SetRect(CRectangularArea(0, 100, 500, 130));
    std::unique_ptr<CLineImageObject> second(CLineImageObject::Create());
    second->SetRect(CRectangularArea(0, 150, 500, 210));
    CAdditionalTextBlockObject block(*first);
    block.Absorb(CAdditionalTextBlockObject(*second));
    // The weights are the areas 500 * 30 and 500 * 60. The result, 50, differs from the height of
    // the merged rectangle, 110, which also includes the gap of 20.
    EXPECT_EQ(block.TextHeight(), (30 * 15000 + 60 * 30000) / 45000);
    EXPECT_EQ(block, CRectangularArea(0, 100, 500, 210));
}

// An object that is not a text line is refused in the block's constructor, and the error names the
// builder as its source.
TEST(AdditionalTextBlockBuilder, OnlyTextLinesMakeBlocks) {
    CAnchorImageObject word(CRectangularArea(0, 0, 10, 10));
    EXPECT_EQ(InternalErrorSourceOf([&] { CAdditionalTextBlockObject block(word); }), "AdditionalTextBlockBuilder");
}
