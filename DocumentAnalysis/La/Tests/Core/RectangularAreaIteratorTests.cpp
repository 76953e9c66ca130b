/*
 * Checks the iterators that sweep over rectangles by row or by column, and the views that present
 * regions, image objects and model objects as areas. A sweep advances two positions: the start
 * position lets areas in and the end position lets them out, and what remains between the two
 * calls is the active list. The view tests compare the bounding rectangle, the rectangular flag
 * and the region with the shape put in.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TestSupport/InternalErrorCatcher.h"
#include "Core/Types/RectangularAreaIterator.h"
#include "Core/RegionForming/RegionArea.h"
#include "Core/Objects/QualifiedImageObject.h"

namespace {

std::vector<const CRectangularArea*> ActiveOf(const CRectangularAreaIterator& iterator) {
    std::vector<const CRectangularArea*> active;
    for (int i = 0; i < iterator.ActiveAreas().Size(); i++) {
        active.push_back(iterator.ActiveAreas()[i]);
    }
    return active;
}

} // namespace

// The row walk keeps exactly the areas crossing each row, ordered by bottom with
// equal bottoms in entering order; a zero-height area is never active.
TEST(RectangularAreaIterator, RowWalkKeepsCrossingAreasOrderedByEnd) {
    const CRectangularArea a(0, 0, 5, 4);
    const CRectangularArea b(0, 1, 5, 3);
    const CRectangularArea c(0, 2, 5, 4);
    const CRectangularArea flat(0, 2, 5, 2);
    OxObj::CArray<const CRectangularArea*> areas;
    // The areas are added out of order, so the iterator must sort them itself. Area c is added
    // before a but enters later, and therefore follows a although both end at 4.
    areas.Add(&c);
    areas.Add(&flat);
    areas.Add(&a);
    areas.Add(&b);
    CRectangularAreaVertIterator iterator(areas);
    const std::vector<std::vector<const CRectangularArea*>> expected = {{&a}, {&b, &a}, {&b, &a, &c}, {&a, &c}, {}};
    for (int y = 0; y < 5; y++) {
        // An area enters once its top is less than the start position and leaves once its bottom
        // is not greater than the end position. Passing y + 1 and y therefore leaves exactly the
        // areas that cover row y; b, with bottom 3, is gone at row 3.
        iterator.MoveStartTo(y + 1);
        iterator.MoveEndTo(y);
        EXPECT_EQ(ActiveOf(iterator), expected[y]) << "row " << y;
    }
}

TEST(RectangularAreaIterator, ColumnWalkAndEmptySet) {
    const CRectangularArea a(2, 0, 4, 9);
    OxObj::CArray<const CRectangularArea*> areas;
    areas.Add(&a);
    CRectangularAreaHorzIterator iterator(areas);
    // The result tells whether the active list changed. The area starts at column 2, so it enters
    // only when the start position passes 2, and it leaves at its exclusive end, 4.
    EXPECT_FALSE(iterator.MoveStartTo(2));
    EXPECT_TRUE(iterator.MoveStartTo(3));
    EXPECT_FALSE(iterator.MoveEndTo(3));
    EXPECT_TRUE(iterator.MoveEndTo(4));

    CRectangularAreaVertIterator none(OxObj::CArray<const CRectangularArea*>{});
    EXPECT_FALSE(none.MoveStartTo(1));
    EXPECT_FALSE(none.MoveEndTo(0));
    // Positions have to move forward even when there are no areas: repeating end position 0 raises
    // an internal error, and so does taking the start back from 1 to 0.
    EXPECT_NE(InternalErrorSourceOf([&] { none.MoveEndTo(0); }), "");
    EXPECT_NE(InternalErrorSourceOf([&] { none.MoveStartTo(0); }), "");
}

TEST(RegionArea, ViewsOfRegionsAndObjects) {
    OxObj::CArray<OxObj::CRect> rects;
    rects.Add(OxObj::CRect(0, 0, 10, 2));
    // The two rectangles form an L, whose bounding rectangle is 10 by 10 although the shape does
    // not fill it.
    rects.Add(OxObj::CRect(0, 2, 2, 10));
    const Rgn::CRegion shape(rects);
    CIndirectRegionArea indirect(shape);
    EXPECT_FALSE(indirect.IsRectangular());
    EXPECT_EQ(indirect.GetRect(), CRectangularArea(0, 0, 10, 10));
    EXPECT_TRUE(indirect.GetRegion().IsEqual(shape));
    // An empty region counts as rectangular, as does the empty model object at the end.
    EXPECT_TRUE(CIndirectRegionArea(Rgn::CRegion()).IsRectangular());

    CInvertedZoneImageObject zone;
    zone.SetRect(CRectangularArea(0, 0, 10, 10));
    zone.SetRegion(shape);
    // The object has both a rectangle and a region; the view must report the L shape and not the
    // full rectangle.
    CImageObjectRegionArea objectArea(&zone);
    EXPECT_FALSE(objectArea.IsRectangular());
    EXPECT_TRUE(objectArea.GetRegion().IsEqual(shape));

    struct CModelObject {
        CRectangularArea rect;
        const CRectangularArea& Rect() const { return rect; }
    };
    const CModelObject empty{CRectangularArea(3, 3, 3, 3)};
    EXPECT_TRUE(CDocumentModelObjectRegionArea<CModelObject>(&empty).IsRectangular());
}
