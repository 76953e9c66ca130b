/*
 * Checks the geometry of the integer rectangle: intersection and containment with tolerances,
 * overlap measures, resizing, intersection and union, ordering, and swapping of axes. Right and
 * bottom edges are exclusive throughout, so rectangles that only share an edge do not intersect.
 * Many cases come in pairs one unit apart, which pins down whether a limit itself is included.
 */
#include <gtest/gtest.h>

#include "OxObj/QuickSort.h"
#include "Export/RectangularArea.h"

namespace {

void ExpectRect(const CRectangularArea& rect, int left, int top, int right, int bottom) {
    EXPECT_EQ(rect, CRectangularArea(left, top, right, bottom))
            << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
}

} // namespace

TEST(RectangularArea, EmptyRectanglesIntersectNothingButMayPassTheToleranceTest) {
    const CRectangularArea empty(5, 5, 5, 9);
    const CRectangularArea box(0, 0, 10, 10);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_FALSE(empty.Intersects(box));
    EXPECT_FALSE(box.Intersects(empty));
    // The tolerance test compares edges only: the zero-width rectangle at column 5 lies strictly
    // between 0 and 10, so it passes, while Intersects rejects it for being empty.
    EXPECT_TRUE(empty.IntersectsWithTolerance(box, 0, 0));
    EXPECT_TRUE(box.Intersects(CRectangularArea(9, 9, 12, 12)));
    EXPECT_FALSE(box.Intersects(CRectangularArea(10, 0, 12, 10)));
}

TEST(RectangularArea, ToleranceTestsWidenThisRectangle) {
    const CRectangularArea a(10, 10, 20, 20);
    const CRectangularArea b(22, 10, 30, 20);
    // Widened by 2, the right edge is 22 and merely touches b, which starts at 22. It takes 3 to
    // overlap.
    EXPECT_FALSE(a.IntersectsHorizontally(b, 2));
    EXPECT_TRUE(a.IntersectsHorizontally(b, 3));
    EXPECT_TRUE(a.IntersectsWithTolerance(b, 3, 0));
    // A negative tolerance shrinks the rectangle. With -4 the rows 10 to 20 become 14 to 16 and
    // still meet b; with -10 they become 20 to 10 and meet nothing.
    EXPECT_TRUE(a.IntersectsWithTolerance(b, 3, -4));
    EXPECT_FALSE(a.IntersectsWithTolerance(b, 3, -5 - 5));
    EXPECT_TRUE(a.IntersectsVertically(CRectangularArea(0, 21, 5, 25), 2));
    // Containment accepts equal edges: 10 - 2 = 8 and 20 + 2 = 22 match the other rectangle
    // exactly.
    EXPECT_TRUE(a.ContainsHorizontally(CRectangularArea(8, 0, 22, 1), 2));
    EXPECT_FALSE(a.ContainsHorizontally(CRectangularArea(8, 0, 22, 1), 1));
    EXPECT_TRUE(a.ContainsVertically(CRectangularArea(0, 9, 1, 21), 1));
    EXPECT_TRUE(a.ContainsWithTolerance(CRectangularArea(9, 9, 21, 21), 1, 1));
    EXPECT_FALSE(a.ContainsWithTolerance(CRectangularArea(9, 9, 21, 21), 1, 0));
    // Here the number is a margin that must remain on both sides: 5 + 5 <= 10 and 20 + 5 <= 25
    // hold, but a margin of 6 does not fit.
    EXPECT_TRUE(a.IsWithinHorizontally(CRectangularArea(5, 0, 25, 1), 5));
    EXPECT_FALSE(a.IsWithinHorizontally(CRectangularArea(5, 0, 25, 1), 6));
    // The horizontal margin comes first and the vertical one second. Top 7 plus 3 just reaches 10,
    // and 4 is too much.
    EXPECT_TRUE(a.IsWithinWithMargins(CRectangularArea(8, 7, 22, 23), 2, 3));
    EXPECT_FALSE(a.IsWithinWithMargins(CRectangularArea(8, 7, 22, 23), 2, 4));
}

TEST(RectangularArea, OverlapsAndMeasures) {
    const CRectangularArea a(10, 10, 20, 30);
    const CRectangularArea b(15, 25, 40, 50);
    EXPECT_EQ(a.GetHorizontalOverlap(b, 0), 5);
    // Only this rectangle is widened, so the overlap grows from 20 - 15 = 5 to 22 - 15 = 7 and not
    // to 9.
    EXPECT_EQ(a.GetHorizontalOverlap(b, 2), 7);
    EXPECT_EQ(a.GetHorizontalOverlap(CRectangularArea(30, 0, 40, 1), 0), 0);
    EXPECT_EQ(a.GetVerticalOverlap(b, 0), 5);
    EXPECT_EQ(a.GetIntersectionArea(b, 0, 0), 25);
    // A tolerance of 1 makes both overlaps 6, hence 36. Without any overlap the measures are
    // clamped to 0 and do not go negative.
    EXPECT_EQ(a.GetIntersectionArea(b, 1, 1), 36);
    EXPECT_EQ(a.GetIntersectionArea(CRectangularArea(30, 0, 40, 1), 0, 0), 0);
    EXPECT_EQ(a.MaxSide(), 20);
    EXPECT_EQ(a.MinSide(), 10);
    EXPECT_EQ(a.Area(), 200);
    // The right edge lies left of the left edge, so a plain product would give -2 * 4 = -8.
    EXPECT_EQ(CRectangularArea(5, 5, 3, 9).Area(), 0);
    EXPECT_EQ(a.ToRect(), OxObj::CRect(10, 10, 20, 30));
}

TEST(RectangularArea, InflateNeverTurnsInsideOut) {
    CRectangularArea rect(10, 0, 14, 5);
    // Shrinking a width of 4 by 3 on both sides would put the left edge at 13 and the right one at
    // 11. The right edge stops at the left one, which leaves an empty rectangle at 13.
    rect.Inflate(-3, 0);
    ExpectRect(rect, 13, 0, 13, 5);
    rect = CRectangularArea(10, 10, 20, 20);
    rect.Inflate(2, 3);
    ExpectRect(rect, 8, 7, 22, 23);
}

TEST(RectangularArea, IntersectionAndUnionGiveTheCanonicalEmptyRectangle) {
    // An empty intersection is returned as all zeros, not as the degenerate strip at column 5, so
    // callers can compare empty results directly.
    ExpectRect(CRectangularArea::IntersectionOf(CRectangularArea(0, 0, 5, 5), CRectangularArea(5, 0, 10, 5)), 0, 0, 0,
               0);
    ExpectRect(CRectangularArea::IntersectionOf(CRectangularArea(0, 0, 5, 5), CRectangularArea(2, 3, 10, 10)), 2, 3, 5,
               5);
    ExpectRect(CRectangularArea::IntersectionOf(CRectangularArea(3, 3, 3, 9), CRectangularArea(0, 0, 10, 10)), 0, 0, 0,
               0);
    // An empty operand is ignored, whichever side it is on; otherwise its edges would stretch the
    // union to column 5 and row 9.
    ExpectRect(CRectangularArea::UnionOf(CRectangularArea(5, 5, 5, 9), CRectangularArea(1, 1, 2, 2)), 1, 1, 2, 2);
    ExpectRect(CRectangularArea::UnionOf(CRectangularArea(0, 0, 0, 0), CRectangularArea(2, 2, 3, 3)), 2, 2, 3, 3);
    ExpectRect(CRectangularArea::UnionOf(CRectangularArea(1, 1, 2, 2), CRectangularArea(5, 5, 5, 9)), 1, 1, 2, 2);
    ExpectRect(CRectangularArea::UnionOf(CRectangularArea(1, 1, 2, 2), CRectangularArea(4, 0, 6, 1)), 1, 0, 6, 2);
    // Two empty operands give a copy of the second.
    ExpectRect(CRectangularArea::UnionOf(CRectangularArea(1, 1, 1, 1), CRectangularArea(5, 5, 5, 9)), 5, 5, 5, 9);
    CRectangularArea target;
    target.Intersection(CRectangularArea(0, 0, 4, 4), CRectangularArea(2, 2, 6, 6));
    ExpectRect(target, 2, 2, 4, 4);
    target.Union(CRectangularArea(0, 0, 4, 4), CRectangularArea(2, 2, 6, 6));
    ExpectRect(target, 0, 0, 6, 6);
}

TEST(RectangularArea, ComparatorsOrderByTheirDirection) {
    const CRectangularArea upperRight(5, 1, 6, 2);
    const CRectangularArea lowerLeft(1, 2, 2, 3);
    // With true the order is by top and then by left; with false left comes first.
    EXPECT_TRUE(CRectangularArea::CompareByPosition(true)(upperRight, lowerLeft));
    EXPECT_FALSE(CRectangularArea::CompareByPosition(true)(lowerLeft, upperRight));
    EXPECT_TRUE(CRectangularArea::CompareByPosition(false)(lowerLeft, upperRight));
    // A rectangle is not less than itself, as a sorting comparator requires.
    EXPECT_FALSE(CRectangularArea::CompareByPosition(true)(upperRight, upperRight));
    // The flag picks the other axis here: true compares left edges and false compares top edges,
    // opposite to the first key of CompareByPosition.
    EXPECT_TRUE(CRectangularArea::CompareByStart(true)(lowerLeft, upperRight));
    EXPECT_TRUE(CRectangularArea::CompareByStart(false)(upperRight, lowerLeft));
    EXPECT_TRUE(CRectangularArea::IsSamePosition(true)(CRectangularArea(1, 2, 5, 5), CRectangularArea(1, 2, 9, 9)));
    EXPECT_FALSE(CRectangularArea::IsSamePosition(false)(upperRight, lowerLeft));

    // Two rectangles have top 3, so their order is settled by left: 0 comes before 3.
    CRectangularArea rects[] = {{3, 3, 4, 4}, {1, 5, 2, 6}, {2, 1, 3, 2}, {0, 3, 1, 4}};
    OxObj::QuickSort(rects, 4, CRectangularArea::CompareByPosition(true));
    ExpectRect(rects[0], 2, 1, 3, 2);
    ExpectRect(rects[1], 0, 3, 1, 4);
    ExpectRect(rects[2], 3, 3, 4, 4);
    ExpectRect(rects[3], 1, 5, 2, 6);
}

TEST(RectangularArea, TransposeIfVerticalSwapsAxesOnlyForVertical) {
    const CRectangularArea rect(1, 2, 3, 4);
    // The flag is false for the vertical case: true returns the rectangle unchanged, false swaps
    // left with top and right with bottom.
    ExpectRect(TransposeIfVertical(true, rect), 1, 2, 3, 4);
    ExpectRect(TransposeIfVertical(false, rect), 2, 1, 4, 3);
}
