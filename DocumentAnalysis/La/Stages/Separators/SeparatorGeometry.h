#pragma once

// Small geometry, arithmetic and sorting helpers of the separator stages and of the
// stages that read separators: rectangle comparators along a direction (the byte is
// true for horizontal), extents, unions of rectangle arrays, the rounded mean, the
// nearest side of a block and rectangle-array queries.

#include <cstdint>

#include "OxObj/Array.h"
#include "OxObj/List.h"
#include "Export/RectangularArea.h"
#include "Core/Objects/ImageObject.h"
#include "Core/Regions/RegionN.h"

// a.top < b.top when horizontal, a.left < b.left otherwise.
bool ComparePrimaryStarts(bool horizontal, const CRectangularArea& a, const CRectangularArea& b);
// a.bottom < b.bottom when horizontal, a.right < b.right otherwise.
bool ComparePrimaryEnds(bool horizontal, const CRectangularArea& a, const CRectangularArea& b);
// a.right < b.right when horizontal, a.bottom < b.bottom otherwise.
bool CompareSecondaryEnds(bool horizontal, const CRectangularArea& a, const CRectangularArea& b);

// Extent along the direction: the width when horizontal, the height otherwise.
inline int PrimaryExtent(bool horizontal, const CRectangularArea& r) { return horizontal ? r.Width() : r.Height(); }
// Extent across the direction: the height when horizontal, the width otherwise.
inline int SecondaryExtent(bool horizontal, const CRectangularArea& r) { return horizontal ? r.Height() : r.Width(); }

// The bounding union of all rectangles; the empty rectangle for an empty array.
CRectangularArea UnionOfRects(const OxObj::CArray<CRectangularArea>& rects);

// The mean of a sum over a count rounded to nearest, halves away from zero; 0 for no count.
int RoundedMean(std::int64_t sum, int count);

// The side of the block a rectangle inside it lies nearest to: 0 left, 1 top, 2 right, 3 bottom.
int NearestSide(const CRectangularArea& block, const CRectangularArea& rect);

// Whether a rectangle of the array meets the rectangle.
bool AnyRectMeets(const OxObj::CArray<CRectangularArea>& rects, const CRectangularArea& rect);
// Whether a rectangle of the array meets the rectangle and, as a rectangle, the region.
bool AnyRectMeetsInRegion(const OxObj::CArray<CRectangularArea>& rects, const CRectangularArea& rect,
                          const Rgn::CRegion& region);

// Whether an object overlaps the area's bounding rectangle and has at least half of
// its area in the area's region (the test of the box and frame builders).
bool LiesMostlyInArea(const CImageObject& object, const CRectangularArea& areaRect, const Rgn::CRegion& area);

// Sorts a list of image objects by position along the direction: by top, then left
// when horizontal; by left, then top otherwise.
void SortByPosition(OxObj::CList<CImageObject>& list, bool horizontal);
// Sorts an array of object pointers by ComparePrimaryStarts.
void SortByPrimaryStart(OxObj::CArray<CImageObject*>& objects, bool horizontal);
