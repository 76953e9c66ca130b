#pragma once

// Helpers over lists of old image objects (kind 10) for the older block analysis:
// select, count and measure the objects of a class, sort lists, measure overlaps,
// and two small measures of pairs of objects.
//
// "Of class m" means: m is AllClassBits, or the object's class word has a bit of m.
// A list handed to these helpers holds old objects only; any other kind is an
// internal error ("OldObjectLists").

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "OxObj/Tree.h"
#include "Core/Objects/ImageObjectLegacy.h"
#include "Core/Objects/OldObjectOrders.h"
#include "Core/Objects/RectStack.h"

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
// Stable sort by top, then left: equal objects keep their order.
void SortObjectsByTopLeft(CImageObjectList& list);
} // namespace LA7

// A comparison of the old-object orders: negative, zero or positive.
using TOldObjectComparator = int (*)(const CRectangularArea*, const CRectangularArea*);
// Sorts the list by the comparator (the order of equal objects is unspecified).
void SortObjectList(CImageObjectList& list, TOldObjectComparator compare);

namespace OldObjectListsDetail {

// The stable sort by top, then left of any list whose nodes are T; rectOf gives
// a node's rectangle. Equal nodes keep their order. The node pointers are
// merge-sorted in a buffer and the nodes appended back in that order, so that
// a long list in no order (a page's components) costs n log n, not n squared;
// a list already in order is left as it stands.
template <class T, class TRectOf>
void SortNodesByTopLeft(OxObj::CListBase& list, TRectOf rectOf) {
    const auto before = [&](const T* n, const T* m) {
        const CRectangularArea& a = rectOf(n);
        const CRectangularArea& b = rectOf(m);
        return a.top < b.top || (a.top == b.top && a.left < b.left);
    };
    std::vector<T*> nodes;
    for (OxObj::CListNodeBase* node = list.First(); node != nullptr; node = node->Next()) {
        nodes.push_back(static_cast<T*>(node));
    }
    if (std::is_sorted(nodes.begin(), nodes.end(), before)) {
        return;
    }
    std::stable_sort(nodes.begin(), nodes.end(), before);
    for (T* node : nodes) {
        node->OxObj::CListNodeBase::Detach();
        list.AddLast(node);
    }
}

// The general sort of any list whose nodes are T: the node pointers are sorted in a
// buffer (inline for up to 256 nodes, else on the heap with at least 512 entries) and
// the nodes appended back in that order.
template <class T, class TRectOf>
void SortNodes(OxObj::CListBase& list, TOldObjectComparator compare, TRectOf rectOf) {
    const int count = list.NumberOfChildren();
    if (count < 2) {
        return;
    }
    constexpr int inlineEntries = 256;
    constexpr int leastHeapEntries = 512;
    std::array<T*, inlineEntries> inlineBuffer;
    std::vector<T*> heapBuffer;
    T** nodes = inlineBuffer.data();
    if (count > inlineEntries) {
        heapBuffer.resize(std::max(count, leastHeapEntries));
        nodes = heapBuffer.data();
    }
    int index = 0;
    for (OxObj::CListNodeBase* node = list.First(); node != nullptr; node = node->Next()) {
        nodes[index++] = static_cast<T*>(node);
    }
    std::sort(nodes, nodes + count, [&](const T* a, const T* b) { return compare(&rectOf(a), &rectOf(b)) < 0; });
    for (int i = 0; i < count; i++) {
        nodes[i]->OxObj::CListNodeBase::Detach();
        list.AddLast(nodes[i]);
    }
}

// A child counts for a mask when its class word has a bit of it (no special case for
// AllClassBits: a child with class word 0 never counts).
template <class TNode>
bool ChildIsOfClass(const TNode& child, std::uint32_t mask) {
    return (static_cast<std::uint32_t>(child.ClassBits()) & mask) != 0;
}

} // namespace OldObjectListsDetail

// The helpers over the children of an object-tree node. TNode derives from
// OxObj::CTree<TNode> and carries a class word (ClassBits()) and a 16-bit rectangle
// (Rect()), as the nodes of the legacy trees do.
template <class TNode>
int CountChildrenOfClass(const TNode& node, std::uint32_t mask) {
    int count = 0;
    for (const TNode* child = node.First(); child != nullptr; child = child->Next()) {
        count += OldObjectListsDetail::ChildIsOfClass(*child, mask) ? 1 : 0;
    }
    return count;
}

template <class TNode>
CRectangularArea BoundingRectOfChildrenOfClass(const TNode& node, std::uint32_t mask) {
    CRectangularArea bounds;
    for (const TNode* child = node.First(); child != nullptr; child = child->Next()) {
        if (OldObjectListsDetail::ChildIsOfClass(*child, mask)) {
            bounds.Union(bounds, child->Rect());
        }
    }
    return bounds;
}

template <class TNode>
int TotalHeightOfChildrenOfClass(const TNode& node, std::uint32_t mask) {
    int height = 0;
    for (const TNode* child = node.First(); child != nullptr; child = child->Next()) {
        if (OldObjectListsDetail::ChildIsOfClass(*child, mask)) {
            height += child->Rect().Height();
        }
    }
    return height;
}

// The children in the stable order by top, then left.
template <class TNode>
void SortTreeChildrenByTopLeft(TNode& node) {
    OldObjectListsDetail::SortNodesByTopLeft<TNode>(
            node.Children(), [](const TNode* n) -> const CRectangularArea& { return n->Rect(); });
}

// The children sorted with CompareTreeChildren (equal children in unspecified order).
template <class TNode>
void SortTreeChildren(TNode& node) {
    OldObjectListsDetail::SortNodes<TNode>(node.Children(), CompareTreeChildren,
                                           [](const TNode* n) -> const CRectangularArea& { return n->Rect(); });
}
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
