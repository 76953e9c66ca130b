/*
 * Checks two helpers for arrays of rectangles: one adds up areas in a type wider than 32 bits, the
 * other moves an array's contents into another array.
 */
#include <gtest/gtest.h>

#include "Core/Types/RectangleArrays.h"
#include "TestSupport/RectangleLists.h"

// Overlaps count twice; a degenerate rectangle adds nothing; an empty array sums to 0.
TEST(RectangleArrays, TotalAreaSumsEveryRectangle) {
    EXPECT_EQ(TotalRectArea(Rects({})), 0);
    EXPECT_EQ(TotalRectArea(Rects({{0, 0, 10, 10}, {5, 5, 15, 15}, {3, 3, 3, 9}})), 200);
    // Large pages do not overflow 32 bits.
    EXPECT_EQ(TotalRectArea(Rects({{0, 0, 30000, 30000}, {0, 0, 30000, 30000}, {0, 0, 30000, 30000}})), 2700000000LL);
}

TEST(RectangleArrays, MoveHandsTheBufferOverAndIgnoresSelf) {
    OxObj::CArray<CRectangularArea> source = Rects({{0, 0, 1, 1}, {2, 2, 4, 4}});
    OxObj::CArray<CRectangularArea> destination = Rects({{9, 9, 10, 10}});
    // The address and capacity are noted before the move, since source gives both up. Finding them
    // again in destination shows that the buffer itself changed hands and no elements were copied.
    const CRectangularArea* buffer = &source[0];
    const int capacity = source.Capacity();
    MoveRectArray(source, destination);
    EXPECT_EQ(source.Size(), 0);
    EXPECT_EQ(source.Capacity(), 0);
    ASSERT_EQ(destination.Size(), 2);
    EXPECT_EQ(&destination[0], buffer);
    EXPECT_EQ(destination.Capacity(), capacity);
    EXPECT_EQ(destination[1].right, 4);

    // Emptying the source after the handover would lose both rectangles if the two arguments were
    // the same array.
    MoveRectArray(destination, destination);
    EXPECT_EQ(destination.Size(), 2);
}
