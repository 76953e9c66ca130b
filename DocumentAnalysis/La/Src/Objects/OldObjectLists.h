#pragma once

// Helpers over lists of old image objects (kind 10) for the older block analysis:
// select, count and measure the objects of a class, sort lists, measure overlaps,
// and two small measures of pairs of objects.
//
// "Of class m" means: m is AllClassBits, or the object's class word has a bit of m.
// A list handed to these helpers holds old objects only; any other kind is an
// internal error ("OldObjectLists").

#include <cstdint>

#include "Src/Objects/ImageObjectLegacy.h"
#include "Src/Objects/RectStack.h"

// Appends a clone (not transposed) of each source object of the class to the
// destination, then sorts the destination by top, then left.
void CloneObjectsOfClass(const CImageObjectList& source, CImageObjectList& destination, std::uint32_t mask);
// Moves each source object of the class to the end of the destination, then sorts
// the destination by top, then left.
void MoveObjectsOfClass(CImageObjectList& source, CImageObjectList& destination, std::uint32_t mask);
int CountObjectsOfClass(const CImageObjectList& list, std::uint32_t mask);
// The union of the rectangles of the objects of the class (empty for none).
CRectangularArea BoundingRectOfClass(const CImageObjectList& list, std::uint32_t mask);
// The same over the objects of the class that lie inside the rectangle.
CRectangularArea BoundingRectOfClassInside(const CImageObjectList& list, const CRectangularArea& inside,
                                           std::uint32_t mask);
// Sums of width x height, of the widths and of the heights of the objects of the class.
int TotalAreaOfClass(const CImageObjectList& list, std::uint32_t mask);
int TotalWidthOfClass(const CImageObjectList& list, std::uint32_t mask);
int TotalHeightOfClass(const CImageObjectList& list, std::uint32_t mask);

namespace LA7 {
// Stable insertion sort by top, then left: equal objects keep their order.
void SortObjectsByTopLeft(CImageObjectList& list);
} // namespace LA7

// A comparison of the old-object orders: negative, zero or positive.
using TOldObjectComparator = int (*)(const CRectangularArea*, const CRectangularArea*);
// Sorts the list by the comparator (the order of equal objects is unspecified).
void SortObjectList(CImageObjectList& list, TOldObjectComparator compare);
// Sorts the list, then the parts of each object, recursively.
void SortObjectListRecursive(CImageObjectList& list, TOldObjectComparator compare);

// Pixels of the object inside the rectangle: the object's rectangle without parts,
// else the sum over its parts (sorted by top).
int IntersectionAreaWithRect(const COldImageObject& object, const CRectangularArea& rect);
// Pixels of the object's region rectangles inside the rectangle; internal error for
// an empty region.
int RegionIntersectionAreaWithRect(const COldImageObject& object, const CRectangularArea& rect);
// Overlap of the object's parts (sorted by top) with a rectangle stack sorted by top.
int PartsIntersectionAreaWithRects(const COldImageObject& object, const CRectStack& rects);
// Overlap of two objects, each taken as its parts, or as its rectangle when it has none.
int PartsIntersectionArea(const COldImageObject& object, const COldImageObject& other);

// True when one object's vertical centre lies strictly between the other's top and bottom.
bool OldImageObjectsOnOneLine(const COldImageObject& a, const COldImageObject& b);
// value becomes the weighted average (w1 x value + w2 x other + (w1 + w2) / 2) / (w1 + w2),
// or (value + other + 1) / 2 when the weights add up to 0; 32-bit, truncating.
void UpdateWeightedAverage(int& value, int weight, int other, int otherWeight);
