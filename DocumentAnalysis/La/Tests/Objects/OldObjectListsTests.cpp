/*
 * Checks the operations on lists and trees of old image objects: selecting by class bits,
 * measuring, cloning, moving, sorting and intersecting. The tests build small sets of rectangles
 * whose results can be worked out by hand and use the class word as a label, so that an order can
 * be read back as a list of numbers. List and tree versions are tested apart because they treat an
 * object with the class word 0 differently. Parts and region rectangles, where an object has them,
 * replace its plain rectangle in the area sums.
 */
#include <gtest/gtest.h>

#include "Core/Objects/OldObjectLists.h"
#include "Core/Objects/OldObjectOrders.h"
#include "TestSupport/InternalErrorCatcher.h"

namespace {

// Makes a heap object for a list or a parts list to take; the tests never delete these themselves.
COldImageObject* Old(const CRectangularArea& rect, std::uint32_t classBits = 0) {
    COldImageObject* object = new COldImageObject(rect);
    object->ClassBitsForUpdate() = classBits;
    return object;
}

// The class words of the list in order (the tests use them as labels).
std::vector<std::uint32_t> ClassWordsOf(const CImageObjectList& list) {
    std::vector<std::uint32_t> words;
    for (const CImageObject* o = list.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        words.push_back(static_cast<const COldImageObject*>(o)->ClassBits());
    }
    return words;
}

} // namespace

TEST(OldObjectLists, ClassSelectionCountsAndMeasures) {
    CImageObjectList list;
    list.AddLast(Old(CRectangularArea(0, 0, 10, 5), 0));
    list.AddLast(Old(CRectangularArea(20, 10, 30, 30), ClassBit7));
    list.AddLast(Old(CRectangularArea(5, 40, 8, 44), ClassBit7 | ClassBit9));

    EXPECT_EQ(CountObjectsOfClass(list, AllClassBits), 3); // the class word 0 counts too
    EXPECT_EQ(CountObjectsOfClass(list, ClassBit7), 2);
    EXPECT_EQ(CountObjectsOfClass(list, ClassBit20), 0);
    // One shared bit selects an object, so the third one, which also carries ClassBit9, widens the
    // bounds to the left and the bottom.
    EXPECT_EQ(BoundingRectOfClass(list, ClassBit7), CRectangularArea(5, 10, 30, 44));
    EXPECT_TRUE(BoundingRectOfClass(list, ClassBit20).IsEmpty());
    // The second object ends exactly at the limits of 30 and still counts as inside; the third
    // starts at row 40 and is left out.
    EXPECT_EQ(BoundingRectOfClassInside(list, CRectangularArea(0, 0, 30, 30), ClassBit7),
              CRectangularArea(20, 10, 30, 30));
    EXPECT_EQ(TotalAreaOfClass(list, AllClassBits), 50 + 200 + 12);
    // The widths are added up, 10 + 3, with no regard to where the objects lie.
    EXPECT_EQ(TotalWidthOfClass(list, ClassBit7), 13);
    EXPECT_EQ(TotalHeightOfClass(list, ClassBit9), 4);
}

TEST(OldObjectLists, CloneAndMoveOfClassSortTheDestination) {
    CImageObjectList source;
    source.AddLast(Old(CRectangularArea(0, 50, 10, 60), ClassBit7));
    source.AddLast(Old(CRectangularArea(0, 0, 10, 10), ClassBit9));
    source.AddLast(Old(CRectangularArea(0, 20, 10, 30), ClassBit7 | ClassBit2));
    CImageObjectList clones;
    CloneObjectsOfClass(source, clones, ClassBit7);
    // The clones come out by top, 20 before 50, although the source holds them the other way
    // round.
    EXPECT_EQ(ClassWordsOf(clones), (std::vector<std::uint32_t>{ClassBit7 | ClassBit2, ClassBit7}));
    EXPECT_EQ(source.NumberOfChildren(), 3);

    CImageObjectList moved;
    moved.AddLast(Old(CRectangularArea(0, 30, 10, 40), ClassBit20));
    MoveObjectsOfClass(source, moved, ClassBit7);
    // The whole destination is sorted, not just the arrivals: the object already there at top 30
    // ends up between those from 20 and 50.
    EXPECT_EQ(ClassWordsOf(moved), (std::vector<std::uint32_t>{ClassBit7 | ClassBit2, ClassBit20, ClassBit7}));
    EXPECT_EQ(ClassWordsOf(source), (std::vector<std::uint32_t>{ClassBit9}));
}

TEST(OldObjectLists, SortByTopLeftIsStable) {
    CImageObjectList list;
    list.AddLast(Old(CRectangularArea(5, 10, 9, 12), 1));
    list.AddLast(Old(CRectangularArea(0, 10, 4, 12), 2));
    list.AddLast(Old(CRectangularArea(5, 10, 9, 12), 3));
    list.AddLast(Old(CRectangularArea(0, 0, 4, 2), 4));
    list.AddLast(Old(CRectangularArea(5, 10, 9, 12), 5));
    LA7::SortObjectsByTopLeft(list);
    // Labels 1, 3 and 5 share one rectangle and must keep the order in which they were added.
    EXPECT_EQ(ClassWordsOf(list), (std::vector<std::uint32_t>{4, 2, 1, 3, 5}));
}

TEST(OldObjectLists, SortByTopLeftKeepsTheOrderOfEqualObjectsInALongList) {
    // A page's worth of objects in no order, four to a place: each object's
    // class word is its place in the list, so equal objects must come out in
    // rising class words and the places in rising top, then left.
    CImageObjectList list;
    const int count = 1200;
    for (int i = 0; i < count; i++) {
        // 7919 has no common factor with 300, so each run of 300 objects visits every place once,
        // and i, i + 300, i + 600 and i + 900 share a place. Place 123 gives top 36 and left 15.
        // The largest product is about 9.5 million, well within an int.
        const int place = (i * 7919) % (count / 4);
        const int top = place / 10 * 3;
        const int left = place % 10 * 5;
        list.AddLast(Old(CRectangularArea(left, top, left + 4, top + 2), static_cast<std::uint32_t>(i)));
    }
    LA7::SortObjectsByTopLeft(list);
    const std::vector<std::uint32_t> words = ClassWordsOf(list);
    ASSERT_EQ(words.size(), static_cast<size_t>(count));
    const CImageObject* previous = nullptr;
    int index = 0;
    for (const CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (previous != nullptr) {
            const CRectangularArea& a = previous->Rect();
            const CRectangularArea& b = object->Rect();
            ASSERT_TRUE(a.top < b.top || (a.top == b.top && a.left <= b.left)) << "at " << index;
            if (a.top == b.top && a.left == b.left) {
                // Rising labels at one place prove stability, since a label is the object's
                // position before the sort.
                ASSERT_LT(words[index - 1], words[index]) << "equal objects swapped at " << index;
            }
        }
        previous = object;
        index++;
    }
}

TEST(OldObjectLists, SortObjectListOrdersShortAndLongListsAndParts) {
    for (int count : {3, 300}) {
        SCOPED_TRACE(count);
        CImageObjectList list;
        for (int i = 0; i < count; i++) {
            // This needs a count that shares no factor with 7919, as 3 and 300 do not. For 3 the
            // tops come out as 0, 2, 1. No two are equal, so the test says nothing about ties.
            const int top = (i * 7919) % count; // a permutation of 0..count-1
            COldImageObject* object = Old(CRectangularArea(0, top, 5, top + 1), static_cast<std::uint32_t>(top));
            // The lower part goes in first, so the parts read 1, 2 only if the sort also descends
            // into them.
            object->Parts().AddLast(Old(CRectangularArea(0, top + 1, 5, top + 2), 2));
            object->Parts().AddLast(Old(CRectangularArea(0, top, 5, top + 1), 1));
            list.AddLast(object);
        }
        SortObjectListRecursive(list, CompareByTopThenLeft);
        std::vector<std::uint32_t> expected;
        for (int i = 0; i < count; i++) {
            expected.push_back(static_cast<std::uint32_t>(i));
        }
        EXPECT_EQ(ClassWordsOf(list), expected);
        EXPECT_EQ(ClassWordsOf(static_cast<COldImageObject*>(list.First())->Parts()),
                  (std::vector<std::uint32_t>{1, 2}));
    }
}

TEST(OldObjectLists, IntersectionAreasWalkPartsAndRegion) {
    COldImageObject plain(CRectangularArea(0, 0, 10, 10));
    EXPECT_EQ(IntersectionAreaWithRect(plain, CRectangularArea(5, 5, 20, 20)), 25);
    EXPECT_EQ(IntersectionAreaWithRect(plain, CRectangularArea(20, 20, 30, 30)), 0);

    COldImageObject withParts(CRectangularArea(0, 0, 10, 30));
    withParts.Parts().AddLast(Old(CRectangularArea(0, 0, 10, 5)));
    withParts.Parts().AddLast(Old(CRectangularArea(0, 10, 4, 20)));
    withParts.Parts().AddLast(Old(CRectangularArea(0, 25, 10, 30)));
    // Only the parts inside the rectangle's rows count, not the gaps between them.
    EXPECT_EQ(IntersectionAreaWithRect(withParts, CRectangularArea(0, 3, 10, 27)), 20 + 40 + 20);
    // The second part starts at row 10, where the plain object ends, so it adds nothing.
    EXPECT_EQ(PartsIntersectionArea(withParts, plain), 50 + 0);
    // An object without parts against one with parts is measured by its rectangle.
    EXPECT_EQ(PartsIntersectionArea(plain, withParts), 50);

    COldImageObject other(CRectangularArea(0, 0, 10, 30));
    other.Parts().AddLast(Old(CRectangularArea(2, 4, 6, 12)));
    // The part of the other object spans 2 to 6 across and 4 to 12 down. It shares 4 x 1 with the
    // first part and 2 x 2 with the second.
    EXPECT_EQ(PartsIntersectionArea(withParts, other), 4 * 1 + 2 * 2);

    // An object without region rectangles is refused here; there is no fallback to its own
    // rectangle.
    EXPECT_EQ(InternalErrorSourceOf([&] { RegionIntersectionAreaWithRect(plain, CRectangularArea(0, 0, 5, 5)); }),
              "OldObjectLists");
    withParts.RegionRects().Add(OxObj::CRect(0, 0, 10, 5));
    withParts.RegionRects().Add(OxObj::CRect(0, 5, 4, 25));
    EXPECT_EQ(RegionIntersectionAreaWithRect(withParts, CRectangularArea(0, 0, 10, 10)), 50 + 20);
    EXPECT_EQ(withParts.RegionIntersectionArea(plain), 50 + 20);
    // The other object is measured by its part, not its rectangle: 4 x 1 in the first region
    // rectangle and 2 x 7 in the second. Its full rectangle would give 50 + 80.
    EXPECT_EQ(withParts.RegionIntersectionArea(other), 4 * 1 + 2 * 7);
}

// One centre within the other's rows is enough. In the last case the tall object's centre at 50
// misses 70 to 80, but the small one's at 75 lies within 0 to 100. In the third case both centres,
// 20 and 10, fall exactly on an edge and do not count. Each pair is tried both ways round because
// the answer must not depend on the order.
TEST(OldObjectLists, ObjectsOnOneLineNeedACentreStrictlyInside) {
    struct Case {
        const char* name;
        CRectangularArea a, b;
        bool expected;
    };
    const Case cases[] = {
            {"side by side", {0, 0, 10, 10}, {20, 2, 30, 12}, true},
            {"one above the other", {0, 0, 10, 10}, {0, 20, 10, 30}, false},
            {"centre on the other's edge", {0, 10, 10, 30}, {20, 0, 30, 20}, false},
            {"small one inside a tall one", {0, 0, 10, 100}, {20, 70, 30, 80}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OldImageObjectsOnOneLine(COldImageObject(c.a), COldImageObject(c.b)), c.expected);
        EXPECT_EQ(OldImageObjectsOnOneLine(COldImageObject(c.b), COldImageObject(c.a)), c.expected);
    }
}

TEST(OldObjectLists, WeightedAverageRoundsAndFallsBackToTheMean) {
    struct Case {
        int value, weight, other, otherWeight, expected;
    };
    // The second case is (30 + 20) / 4 = 12.5, rounded up to 13. A weight of 0 leaves the value
    // alone. In the last case the weights cancel to 0, so the plain mean 15.5 is taken instead and
    // rounded to 16.
    const Case cases[] = {{10, 1, 20, 1, 15}, {10, 3, 20, 1, 13}, {10, 1, 21, 0, 10}, {10, 1, 21, -1, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << "," << c.weight << "," << c.other << "," << c.otherWeight);
        int value = c.value;
        UpdateWeightedAverage(value, c.weight, c.other, c.otherWeight);
        EXPECT_EQ(value, c.expected);
    }
}

namespace {

// A node of an object tree that carries a class word and a rectangle.
class CTestTreeNode : public OxObj::CTree<CTestTreeNode> {
public:
    CTestTreeNode(const CRectangularArea& rect, std::uint32_t classBits) : rect(rect), classBits(classBits) {}
    const CRectangularArea& Rect() const { return rect; }
    CImageObjectClassBits ClassBits() const { return classBits; }

private:
    CRectangularArea rect;
    CImageObjectClassBits classBits;
};

std::vector<std::uint32_t> ChildClassWordsOf(const CTestTreeNode& node) {
    std::vector<std::uint32_t> words;
    for (const CTestTreeNode* child = node.First(); child != nullptr; child = child->Next()) {
        words.push_back(child->ClassBits());
    }
    return words;
}

} // namespace

TEST(OldObjectLists, TreeChildrenCountOnlyWithAClassBitOfTheMask) {
    CTestTreeNode root(CRectangularArea(0, 0, 100, 100), 0);
    root.AddLast(new CTestTreeNode(CRectangularArea(0, 0, 10, 5), 0));
    root.AddLast(new CTestTreeNode(CRectangularArea(20, 10, 30, 30), ClassBit7));
    root.AddLast(new CTestTreeNode(CRectangularArea(5, 40, 8, 44), ClassBit7 | ClassBit9));

    // The list version above counts 3 for the same three objects and mask.
    EXPECT_EQ(CountChildrenOfClass(root, AllClassBits), 2); // the class word 0 does not count here
    EXPECT_EQ(CountChildrenOfClass(root, ClassBit9), 1);
    EXPECT_EQ(BoundingRectOfChildrenOfClass(root, ClassBit7), CRectangularArea(5, 10, 30, 44));
    EXPECT_TRUE(BoundingRectOfChildrenOfClass(root, ClassBit20).IsEmpty());
    EXPECT_EQ(TotalHeightOfChildrenOfClass(root, AllClassBits), 20 + 4);
}

TEST(OldObjectLists, TreeChildrenSortByTopThenLeft) {
    CTestTreeNode root(CRectangularArea(0, 0, 100, 100), 0);
    root.AddLast(new CTestTreeNode(CRectangularArea(50, 20, 60, 30), 1));
    root.AddLast(new CTestTreeNode(CRectangularArea(10, 20, 20, 30), 2));
    root.AddLast(new CTestTreeNode(CRectangularArea(10, 20, 15, 25), 3)); // equal to 2 by top and left
    root.AddLast(new CTestTreeNode(CRectangularArea(90, 5, 95, 10), 4));

    SortTreeChildrenByTopLeft(root);
    EXPECT_EQ(ChildClassWordsOf(root), (std::vector<std::uint32_t>{4, 2, 3, 1})); // stable: 2 before 3

    CTestTreeNode other(CRectangularArea(0, 0, 100, 100), 0);
    other.AddLast(new CTestTreeNode(CRectangularArea(50, 20, 60, 30), 1));
    other.AddLast(new CTestTreeNode(CRectangularArea(90, 5, 95, 10), 4));
    other.AddLast(new CTestTreeNode(CRectangularArea(10, 20, 20, 30), 2));
    SortTreeChildren(other);
    // Called without an order, this sort gives the order by top and then left here too.
    EXPECT_EQ(ChildClassWordsOf(other), (std::vector<std::uint32_t>{4, 2, 1}));
}

// A rectangle is contained if each of its rows is covered by the stacked rectangle at that height.
// In the first check rows 5 to 10 fit in 0..10 and rows 10 to 15 in 0..20; in the second the right
// edge at 12 passes the upper limit of 10.
TEST(OldObjectLists, RectStackContainmentAndArea) {
    CRectStack stack;
    stack.AddRect(OxObj::CRect(0, 0, 10, 10));
    stack.AddRect(OxObj::CRect(0, 10, 20, 20));
    EXPECT_EQ(stack.Area(), 100 + 200);
    EXPECT_TRUE(stack.ContainsRect(OxObj::CRect(2, 5, 8, 15)));   // across both rows
    EXPECT_FALSE(stack.ContainsRect(OxObj::CRect(2, 5, 12, 15))); // past the upper right
    EXPECT_FALSE(stack.ContainsRect(OxObj::CRect(2, 15, 8, 25))); // below the stack
    EXPECT_TRUE(stack.ContainsRect(OxObj::CRect(5, 5, 5, 5)));    // empty
    stack.AddRect(OxObj::CRect(0, 30, 20, 40));
    EXPECT_FALSE(stack.ContainsRect(OxObj::CRect(2, 15, 8, 35))); // over the gap
}
