/*
 * Selects, measures, sorts and intersects old image objects held in linked lists. The class
 * helpers share one filter, IsOfClass, and mostly one walk, ForEachOfClass, which differ only in
 * what is done with each match. The overlap functions reduce an object to its rectangle, its parts
 * or its region rectangles and add up pairwise overlaps, so pixels covered by several pairs count
 * several times. Their early exits depend on rectangles sorted by top, so parts must be in that
 * order before they are measured.
 */
#include "Core/Objects/OldObjectLists.h"

#include <algorithm>
#include <array>
#include <vector>

#include "OxObj/Exception.h"

namespace {

// The list element as an old object; any other kind is an internal error.
const COldImageObject& AsOld(const CImageObject* object) {
    const COldImageObject* old = dynamic_cast<const COldImageObject*>(object);
    if (old == nullptr) {
        OX_INTERNAL_ERROR();
    }
    return *old;
}

// AllClassBits is tested before the cast, so it also accepts objects whose class word is 0, and
// the kind of the object is not checked in that case.
bool IsOfClass(const CImageObject* object, std::uint32_t mask) {
    return mask == AllClassBits || AsOld(object).ClassBits().HasAny(mask);
}

// Calls visit for every object of the class, in list order.
template <class TVisit>
void ForEachOfClass(const CImageObjectList& list, std::uint32_t mask, TVisit visit) {
    for (const CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (IsOfClass(object, mask)) {
            visit(*object);
        }
    }
}

// (min bottom - max top) x (min right - max left) when both are at least 0, else 0.
int OverlapArea(int left, int top, int right, int bottom, const CRectangularArea& other) {
    const int height = std::min(bottom, static_cast<int>(other.bottom)) - std::max(top, static_cast<int>(other.top));
    const int width = std::min(right, static_cast<int>(other.right)) - std::max(left, static_cast<int>(other.left));
    // Both signs must be checked before multiplying: rectangles apart on both axes, say by 2 and 3
    // pixels, would otherwise yield an area of 6.
    return height >= 0 && width >= 0 ? height * width : 0;
}

int OverlapArea(const CRectangularArea& a, const CRectangularArea& b) {
    return OverlapArea(a.left, a.top, a.right, a.bottom, b);
}

// Merge walk of rectangles sorted by top against other rectangles sorted by top.
int MergeWalkArea(const std::vector<CRectangularArea>& items, const std::vector<CRectangularArea>& against) {
    int area = 0;
    size_t first = 0;
    for (const CRectangularArea& item : items) {
        // A rectangle that ends at or above this item's top cannot meet later items either, since
        // they start no higher, so first never moves back.
        while (first < against.size() && against[first].bottom <= item.top) {
            first++;
        }
        // The inner walk restarts at first for each item because one rectangle may span several.
        // With items on rows 0-10 and 10-20, a rectangle on rows 8-12 adds 2 rows to each of them.
        for (size_t j = first; j < against.size() && against[j].top < item.bottom; j++) {
            area += OverlapArea(item, against[j]);
        }
    }
    return area;
}

// Keeps the list order and does not sort, so the merge walk gets rectangles sorted by top only if
// the parts already are.
std::vector<CRectangularArea> RectsOfParts(const COldImageObject& object) {
    std::vector<CRectangularArea> rects;
    for (const CImageObject* part = object.Parts().First(); part != nullptr; part = CImageObjectList::Next(part)) {
        rects.push_back(part->Rect());
    }
    return rects;
}

} // namespace

void CloneObjectsOfClass(const CImageObjectList& source, CImageObjectList& destination, std::uint32_t mask) {
    ForEachOfClass(source, mask, [&](const CImageObject& object) { destination.AddLast(object.Clone(false)); });
    // The whole destination is sorted, including objects that were there before the call.
    LA7::SortObjectsByTopLeft(destination);
}

void MoveObjectsOfClass(CImageObjectList& source, CImageObjectList& destination, std::uint32_t mask) {
    CImageObject* object = source.First();
    while (object != nullptr) {
        // The successor is read first, because detaching the object and appending it to the
        // destination changes its links.
        CImageObject* next = CImageObjectList::Next(object);
        if (IsOfClass(object, mask)) {
            object->Detach();
            destination.AddLast(object);
        }
        object = next;
    }
    LA7::SortObjectsByTopLeft(destination);
}

int CountObjectsOfClass(const CImageObjectList& list, std::uint32_t mask) {
    int count = 0;
    ForEachOfClass(list, mask, [&](const CImageObject&) { count++; });
    return count;
}

CRectangularArea BoundingRectOfClass(const CImageObjectList& list, std::uint32_t mask) {
    CRectangularArea bounds;
    ForEachOfClass(list, mask, [&](const CImageObject& object) { bounds.Union(bounds, object.Rect()); });
    return bounds;
}

CRectangularArea BoundingRectOfClassInside(const CImageObjectList& list, const CRectangularArea& inside,
                                           std::uint32_t mask) {
    CRectangularArea bounds;
    ForEachOfClass(list, mask, [&](const CImageObject& object) {
        // Shared edges count as inside, while an object that sticks out on any side is left out
        // entirely rather than clipped.
        if (object.left >= inside.left && object.right <= inside.right && object.top >= inside.top &&
            object.bottom <= inside.bottom) {
            bounds.Union(bounds, object.Rect());
        }
    });
    return bounds;
}

int TotalAreaOfClass(const CImageObjectList& list, std::uint32_t mask) {
    int area = 0;
    // Each object counts with its full rectangle, so overlapping objects make the sum larger than
    // the area they cover together.
    ForEachOfClass(list, mask, [&](const CImageObject& object) { area += object.Width() * object.Height(); });
    return area;
}

int TotalWidthOfClass(const CImageObjectList& list, std::uint32_t mask) {
    int width = 0;
    ForEachOfClass(list, mask, [&](const CImageObject& object) { width += object.Width(); });
    return width;
}

int TotalHeightOfClass(const CImageObjectList& list, std::uint32_t mask) {
    int height = 0;
    ForEachOfClass(list, mask, [&](const CImageObject& object) { height += object.Height(); });
    return height;
}

namespace LA7 {

void SortObjectsByTopLeft(CImageObjectList& list) {
    OldObjectListsDetail::SortNodesByTopLeft<CImageObject>(
            list, [](const CImageObject* n) -> const CRectangularArea& { return n->Rect(); });
}

} // namespace LA7

// Only the sign of the comparator matters. It must order the rectangles consistently, as std::sort
// requires, and the nodes are relinked, not copied.
void SortObjectList(CImageObjectList& list, TOldObjectComparator compare) {
    OldObjectListsDetail::SortNodes<CImageObject>(
            list, compare, [](const CImageObject* n) -> const CRectangularArea& { return n->Rect(); });
}

void SortObjectListRecursive(CImageObjectList& list, TOldObjectComparator compare) {
    SortObjectList(list, compare);
    for (CImageObject* node = list.First(); node != nullptr; node = CImageObjectList::Next(node)) {
        // AsOld hands out a const reference, but the node comes from a modifiable list, so its
        // parts may be reordered. This also requires old objects at every level; an empty parts
        // list ends the recursion.
        COldImageObject& old = const_cast<COldImageObject&>(AsOld(node));
        SortObjectListRecursive(old.Parts(), compare);
    }
}

int IntersectionAreaWithRect(const COldImageObject& object, const CRectangularArea& rect) {
    if (object.Parts().IsEmpty()) {
        return OverlapArea(object.Rect(), rect);
    }
    int area = 0;
    // The walk stops at the first part starting at or below the rectangle's bottom. For rows 10-20
    // and parts on rows 0-8, 12-18 and 20-30, the first is skipped, the second counts with 6 rows
    // and the third ends the loop.
    for (const CImageObject* part = object.Parts().First(); part != nullptr && part->top < rect.bottom;
         part = CImageObjectList::Next(part)) {
        if (part->bottom > rect.top) {
            area += OverlapArea(part->Rect(), rect);
        }
    }
    return area;
}

int RegionIntersectionAreaWithRect(const COldImageObject& object, const CRectangularArea& rect) {
    if (object.RegionRects().IsEmpty()) {
        OX_INTERNAL_ERROR();
    }
    int area = 0;
    for (const OxObj::CRect& regionRect : object.RegionRects()) {
        // Stopping here needs region rectangles sorted by top. Unlike missing parts, an empty
        // region has no fallback to the object's rectangle.
        if (regionRect.top >= rect.bottom) {
            break;
        }
        area += OverlapArea(regionRect.left, regionRect.top, regionRect.right, regionRect.bottom, rect);
    }
    return area;
}

// The stack's rectangles are converted to the type the merge walk takes. An object without parts
// gives 0 here, whereas PartsIntersectionArea falls back to its rectangle.
int PartsIntersectionAreaWithRects(const COldImageObject& object, const CRectStack& rects) {
    std::vector<CRectangularArea> against;
    for (const OxObj::CRect& rect : rects) {
        against.emplace_back(rect.left, rect.top, rect.right, rect.bottom);
    }
    return MergeWalkArea(RectsOfParts(object), against);
}

int PartsIntersectionArea(const COldImageObject& object, const COldImageObject& other) {
    // This case also covers two objects without parts, as IntersectionAreaWithRect then compares
    // the two rectangles.
    if (other.Parts().IsEmpty()) {
        return IntersectionAreaWithRect(object, other.Rect());
    }
    // An object without parts is measured by its rectangle, like the other side.
    if (object.Parts().IsEmpty()) {
        return IntersectionAreaWithRect(other, object.Rect());
    }
    return MergeWalkArea(RectsOfParts(object), RectsOfParts(other));
}

bool OldImageObjectsOnOneLine(const COldImageObject& a, const COldImageObject& b) {
    // Either centre is enough, so a small object beside a tall one still matches: for rows 10-20
    // and 14-40 the centre 27 misses the first, but 15 lies within the second.
    const int centreOfA = (a.top + a.bottom) / 2;
    const int centreOfB = (b.top + b.bottom) / 2;
    return (a.top < centreOfB && centreOfB < a.bottom) || (b.top < centreOfA && centreOfA < b.bottom);
}

void UpdateWeightedAverage(int& value, int weight, int other, int otherWeight) {
    const int totalWeight = weight + otherWeight;
    if (totalWeight != 0) {
        // Half the total weight rounds non-negative averages to the nearest integer: 10 with
        // weight 1 and 11 with weight 2 give 33 / 3 = 11. The weights are passed by value, so a
        // caller that keeps averaging must add them up itself.
        value = (weight * value + otherWeight * other + totalWeight / 2) / totalWeight;
    } else {
        value = (value + other + 1) / 2;
    }
}
