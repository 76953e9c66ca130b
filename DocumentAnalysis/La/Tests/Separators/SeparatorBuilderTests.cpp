/*
 * Checks which black separators CSeparatorBuilder merges, on hand-made lists whose gaps can be
 * read against the limits set in MakeBuilder. Build edits the list in place, so the tests look at
 * the number of objects left and at the rectangle of the seed that absorbed its neighbours.
 */
#include <gtest/gtest.h>

#include "Stages/Separators/SeparatorBuilder.h"
#include "Core/Objects/QualifiedImageObject.h"

namespace {

CImageObject* AddSeparator(CImageObjectList& list, const CRectangularArea& rect) {
    CBlackSeparatorImageObject* separator = new CBlackSeparatorImageObject();
    separator->SetRect(rect);
    separator->SetRegion(Rgn::CRegion(rect.ToRect()));
    list.AddLast(separator);
    return separator;
}

CSeparatorBuilder MakeBuilder(CImageObjectList& list) {
    CSeparatorBuilder builder(list, true);
    builder.alignmentTolerance = 2;
    builder.gapLimit = 10;
    builder.overlapLimit = 3;
    builder.minimumLength = 20;
    return builder;
}

} // namespace

TEST(SeparatorBuilder, JoinsAlignedPiecesWithSmallGaps) {
    CImageObjectList list;
    CImageObject* seed = AddSeparator(list, CRectangularArea(0, 10, 30, 12));
    AddSeparator(list, CRectangularArea(35, 10, 50, 12));   // gap 5: joins
    // Measured from the seed as first added the gap would be 55 - 30 = 25, over the limit of 10;
    // it is 5 only because the seed already reaches 50.
    AddSeparator(list, CRectangularArea(55, 11, 60, 13));   // aligned within 2: joins the grown seed
    AddSeparator(list, CRectangularArea(100, 10, 110, 12)); // gap 40: stays
    CSeparatorBuilder builder = MakeBuilder(list);
    builder.Build();
    ASSERT_EQ(list.NumberOfChildren(), 2);
    EXPECT_EQ(list.First(), seed);
    // The last joined piece sets both far sides: right 60, and bottom 13 because it lies one pixel
    // lower.
    EXPECT_EQ(seed->Rect(), CRectangularArea(0, 10, 60, 13));
}

TEST(SeparatorBuilder, EmptyListAndListWithoutSeeds) {
    CImageObjectList empty;
    CSeparatorBuilder builder = MakeBuilder(empty);
    builder.Build();
    EXPECT_TRUE(empty.IsEmpty());

    CImageObjectList shortPieces;
    AddSeparator(shortPieces, CRectangularArea(0, 10, 10, 12));
    // The gap of 2 would allow a join, but the lengths 10 and 7 are below minimumLength 20, so
    // neither piece can act as a seed.
    AddSeparator(shortPieces, CRectangularArea(12, 10, 22 - 3, 12));
    CSeparatorBuilder shortBuilder = MakeBuilder(shortPieces);
    shortBuilder.Build();
    EXPECT_EQ(shortPieces.NumberOfChildren(), 2);
}

// The forward scan stops at the first element out of range, even when a later one
// would merge.
TEST(SeparatorBuilder, ForwardScanStopsAtFirstElementOutOfRange) {
    CImageObjectList list;
    AddSeparator(list, CRectangularArea(0, 10, 30, 12));
    AddSeparator(list, CRectangularArea(200, 30, 300, 32)); // starts below seed bottom + tolerance
    AddSeparator(list, CRectangularArea(35, 10, 50, 12));   // would merge, but is not reached
    CSeparatorBuilder builder = MakeBuilder(list);
    builder.Build();
    EXPECT_EQ(list.NumberOfChildren(), 3);
}
