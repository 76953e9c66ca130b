/*
 * Exercises LA7::CImageParagraph, a text block that takes over line objects as its parts and keeps
 * a line count with rounded means of line height and spacing. Lines reach it in pairs at
 * construction, singly through the absorb and append calls, or together with another block. A line
 * standing in an object list leaves that list when the block takes it, so some cases count both
 * the list and the parts. The expected means use integer arithmetic, with the fraction dropped
 * after rounding.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Legacy/La7/ImagePar.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "Tests/ComponentStatisticsOf.h"
#include "Tests/ObjectRectsOf.h"

namespace {

constexpr std::uint32_t LineBits = 0x2000 | 0x1000;

// The returned object has no owner until the caller hands it to a list, a block or a smart
// pointer. The statistics are the same for each line, so a sum over two lines is twice one value,
// as in the 200 black pixels below.
COldImageObject* Line(int left, int top, int right, int bottom, std::uint32_t classBits = LineBits) {
    auto* line = new COldImageObject(CRectangularArea(left, top, right, bottom));
    line->ClassBitsForUpdate() = classBits;
    line->SetStatistics(ComponentStatisticsOf(100, 10, 20, 1, 5));
    return line;
}

} // namespace

TEST(La7ImageParagraph, TwoLinesMakeABlockInTheFirstLinesPlace) {
    CImageObjectList list;
    list.AddLast(Line(0, 0, 50, 10));
    COldImageObject* first = Line(0, 20, 100, 32, LineBits | 0x800000 | 0x8);
    COldImageObject* second = Line(0, 40, 90, 50);
    list.AddLast(first);
    list.AddLast(second);
    // Both lines are already linked in the list behind another line. The block takes the place of
    // the first and the second drops out, so three entries become two.
    auto* block = new LA7::CImageParagraph(first, second, 21);
    ASSERT_EQ(list.NumberOfChildren(), 2); // the first line, then the block
    EXPECT_EQ(CImageObjectList::Next(list.First()), block);
    EXPECT_EQ(block->Rect(), CRectangularArea(0, 20, 100, 50));
    // Only the inherited bits of the lines join the text block bit.
    EXPECT_EQ(static_cast<std::uint32_t>(block->ClassBits()), 0x40000u | 0x800000u);
    // The heights are 12 and 10, so the mean is 22 / 2 = 11.
    EXPECT_EQ(block->LineHeight(), 11);
    EXPECT_EQ(block->LineSpacing(), 21);
    EXPECT_EQ(block->LineCount(), 2);
    EXPECT_EQ(block->Statistics().blackPixels, 200);
    EXPECT_EQ(block->Parts().NumberOfChildren(), 2);

    // A third line with its spacing: the rounded running means.
    COldImageObject* third = Line(0, 61, 80, 75);
    list.AddLast(third);
    block->AbsorbLineWithSpacing(third, 20);
    EXPECT_EQ(block->LineCount(), 3);
    // The old mean stands for two lines and so counts twice: 37 / 3 gives 12. Three lines have
    // just two spacings, so below the old spacing counts once: 42 / 2 gives 21.
    EXPECT_EQ(block->LineHeight(), (11 * 2 + 14 + 1) / 3);
    EXPECT_EQ(block->LineSpacing(), (20 + 21 + 1) / 2);
    EXPECT_EQ(list.NumberOfChildren(), 2);
}

TEST(La7ImageParagraph, DetachedLinesGoHigherFirstWithHalfTheirCentreDistance) {
    // The lower line is passed first and neither line is in a list, so the block has to order its
    // parts by position itself.
    auto block = std::make_unique<LA7::CImageParagraph>(Line(0, 40, 90, 50), Line(0, 0, 100, 12));
    EXPECT_EQ(RectsOf(block->Parts()), (std::vector<CRectangularArea>{{0, 0, 100, 12}, {0, 40, 90, 50}}));
    // Top plus bottom is twice a centre. The difference 90 - 12 = 78 halves to 39, the distance
    // between the centres 45 and 6.
    EXPECT_EQ(block->LineSpacing(), ((40 + 50) - (0 + 12)) / 2);
    EXPECT_EQ(block->LineHeight(), 11);
}

TEST(La7ImageParagraph, LinesBelowUpdateTheMeansAndLinesBesideDoNot) {
    LA7::CImageParagraph block(Line(0, 0, 100, 10), Line(0, 20, 100, 30), 20);
    block.AppendLineBelow(Line(120, 21, 200, 31)); // beside the last line
    EXPECT_EQ(block.LineCount(), 2);
    EXPECT_EQ(block.LineHeight(), 10);
    EXPECT_EQ(block.LineSpacing(), 20);
    EXPECT_EQ(block.Parts().NumberOfChildren(), 3);
    // The distance is taken from the piece appended last, centre 26, even though that piece did
    // not count as a line. The height becomes 35 / 3 = 11 and the spacing 46 / 2 = 23.
    block.AppendLineBelow(Line(0, 44, 100, 58)); // centre 51 against 26: 25 below
    EXPECT_EQ(block.LineCount(), 3);
    EXPECT_EQ(block.LineHeight(), (2 * 10 + 14 + 1) / 3);
    EXPECT_EQ(block.LineSpacing(), (1 * 20 + 25 + 1) / 2);
    EXPECT_EQ(block.Rect(), CRectangularArea(0, 0, 200, 58));
}

TEST(La7ImageParagraph, AbsorbingABlockTakesItsLinesAndBlendsTheMeans) {
    CImageObjectList list;
    // Despite its name this block starts at row 100 and the other at row 10, so the absorbing
    // block has to grow upwards.
    auto* upper = new LA7::CImageParagraph();
    list.AddLast(upper);
    upper->AbsorbLine(Line(0, 100, 50, 110));
    upper->SetLineMeasures(10, 30, 1);
    auto* lower = new LA7::CImageParagraph();
    list.AddLast(lower);
    lower->AbsorbLine(Line(0, 10, 50, 24));
    lower->SetLineMeasures(14, 20, 1);
    upper->AbsorbBlock(lower);
    // One line each: the simple rounded means; the block moved before the higher one.
    EXPECT_EQ(upper->LineHeight(), (10 + 14 + 1) / 2);
    EXPECT_EQ(upper->LineSpacing(), (30 + 20 + 1) / 2);
    EXPECT_EQ(upper->LineCount(), 2);
    ASSERT_EQ(list.NumberOfChildren(), 1);
    EXPECT_EQ(upper->Rect(), CRectangularArea(0, 10, 50, 110));
    upper->AbsorbBlock(upper); // itself: nothing
    EXPECT_EQ(upper->LineCount(), 2);
    // The test keeps ownership of both refused objects, so the error must come before the block
    // takes them over.
    const std::unique_ptr<COldImageObject> plain(Line(0, 0, 5, 5));
    EXPECT_EQ(InternalErrorSourceOf([&] { upper->AbsorbBlock(plain.get()); }), "ImagePar");
    LA7::CImageParagraph blockAsLine;
    EXPECT_EQ(InternalErrorSourceOf([&] { upper->AbsorbLine(&blockAsLine); }), "ImagePar");
}

TEST(La7ImageParagraph, TransposedCloneSwapsTheRectangleAndKeepsTheMeans) {
    LA7::CImageParagraph block(Line(0, 0, 100, 10), Line(0, 20, 100, 30), 20);
    std::unique_ptr<CImageObject> copy(block.Clone(true));
    auto* clone = dynamic_cast<LA7::CImageParagraph*>(copy.get());
    ASSERT_NE(clone, nullptr);
    // Transposing swaps x and y: (0, 0, 100, 30) becomes (0, 0, 30, 100), and the line at rows 20
    // to 30 becomes columns 20 to 30.
    EXPECT_EQ(clone->Rect(), CRectangularArea(0, 0, 30, 100));
    EXPECT_EQ(clone->LineHeight(), 10);
    EXPECT_EQ(clone->LineSpacing(), 20);
    EXPECT_EQ(clone->Statistics().horizontalRuns, 40); // the column runs of the lines
    EXPECT_EQ(RectsOf(clone->Parts()), (std::vector<CRectangularArea>{{0, 0, 10, 100}, {20, 0, 30, 100}}));
}
