/*
 * Checks the spatial index that answers which objects meet a rectangle or a horizontal band.
 * Objects are added to a map, Build fixes the map rectangle and numbers them, and queries return
 * sets of these numbers or the objects themselves. The main tests compare the answers with a plain
 * scan over the objects, both for small maps that scan and for larger ones that use grids. The
 * others pin down numbering, grid geometry, the use of the page pool and the errors raised on
 * calls in the wrong state.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "Core/Objects/ImageObject.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "Core/ObjectsMap/ObjectsMap.h"

namespace {

// Walks the set by its own iteration, where a negative number marks the end, so the result can be
// compared with a std::set.
std::set<int> NumbersOf(const OxObj::CDynamicPagedBitSet& set) {
    std::set<int> numbers;
    for (int n = set.FindFirst(); n >= 0; n = set.FindNext(n)) {
        numbers.insert(n);
    }
    return numbers;
}

// The reference test for the queries. Rectangles are half-open, so objects that merely touch the
// query do not meet it. The check for an empty query matters after clipping: a query from 640 to
// 700 clipped to a map of 600 becomes 640 to 600 and must meet nothing.
bool Meets(const CRectangularArea& object, const OxObj::CRect& q) {
    const bool queryEmpty = q.left >= q.right || q.top >= q.bottom;
    return !queryEmpty && object.left < q.right && q.left < object.right && object.top < q.bottom &&
           q.top < object.bottom;
}

// Objects of random size and place, some reaching outside the map rectangle.
void AddRandomObjects(CObjectsMap<CImageObject>& map, CImageObjectList& owner, int count, std::mt19937& random) {
    std::uniform_int_distribution<int> position(-30, 630);
    std::uniform_int_distribution<int> size(0, 60);
    for (int i = 0; i < count; i++) {
        const int left = position(random);
        const int top = position(random);
        // The added 1 keeps every object non-empty, with sides of 1 to 61 pixels. The expected
        // answers are worked out from the objects actually made, so the exact random values do not
        // matter.
        CAnchorImageObject* object =
                new CAnchorImageObject(CRectangularArea(left, top, left + size(random) + 1, top + size(random) + 1));
        owner.AddLast(object);
        map.AddObject(object);
    }
}

OxObj::CRect RandomQuery(std::mt19937& random) {
    std::uniform_int_distribution<int> position(-50, 650);
    std::uniform_int_distribution<int> size(1, 200);
    const int left = position(random);
    const int top = position(random);
    return OxObj::CRect(left, top, left + size(random), top + size(random));
}

} // namespace

// Rectangle and band queries, with the grids or by scanning, give exactly the
// objects a brute-force scan finds meeting the query's part inside the map.
TEST(ObjectsMap, QueriesAgreeWithBruteForceScan) {
    std::mt19937 random(20261215);
    const OxObj::CRect mapRect(0, 0, 600, 600);
    // 7 and 8 stand on either side of the count at which Build starts to use the grids.
    for (int objectCount : {3, 7, 8, 40, 400}) {
        // The owner is declared before the map and so is destroyed after it; the objects outlive
        // the map that refers to them.
        CImageObjectList owner;
        CObjectsMap<CImageObject> map;
        AddRandomObjects(map, owner, objectCount, random);
        map.Build(mapRect);
        const CObjectsMapBody& body = map.Body();
        EXPECT_EQ(body.IsGridUsed(), objectCount >= 8);
        for (int query = 0; query < 300; query++) {
            const OxObj::CRect q = RandomQuery(random);
            const OxObj::CRect clipped(std::max(q.left, 0), std::max(q.top, 0), std::min(q.right, 600),
                                       std::min(q.bottom, 600));
            // A band has no left and right limits of its own, so it takes the full map width.
            // Objects wholly to the left or right of the map must still be left out.
            const OxObj::CRect band(mapRect.left, clipped.top, mapRect.right, clipped.bottom);
            std::vector<CImageObject*> expectedObjects;
            std::set<int> expectedInRect;
            std::set<int> expectedInBand;
            for (int n = 0; n < body.ObjectCount(); n++) {
                if (Meets(*body.Object(n), clipped)) {
                    expectedInRect.insert(n);
                    // Filled in rising number, so the comparison with FindObjects below checks the
                    // order of the result as well as its content.
                    expectedObjects.push_back(map.Object(n));
                }
                if (Meets(*body.Object(n), band)) {
                    expectedInBand.insert(n);
                }
            }
            ASSERT_EQ(NumbersOf(body.GetObjectsInRect(q)), expectedInRect)
                    << objectCount << " objects, query " << query;
            ASSERT_EQ(NumbersOf(body.GetObjectsInBand(q.top, q.bottom)), expectedInBand) << objectCount << " objects";
            OxObj::CArray<CImageObject*> found;
            map.FindObjects(q, found);
            ASSERT_EQ(std::vector<CImageObject*>(found.Ptr(), found.Ptr() + found.Size()), expectedObjects);
        }
    }
}

// Queries whose edges fall anywhere within the grid cells around a few objects.
TEST(ObjectsMap, QueriesAreExactAtEveryEdgePosition) {
    CImageObjectList owner;
    CObjectsMap<CImageObject> map;
    // Eight objects are just enough for the grids to be used, which the assertion after Build
    // confirms. They are 4 x 4 and lie on a diagonal, the last one ending at (273, 180), inside
    // the map.
    for (int i = 0; i < 8; i++) {
        CAnchorImageObject* object =
                new CAnchorImageObject(CRectangularArea(10 + 37 * i, 15 + 23 * i, 14 + 37 * i, 19 + 23 * i));
        owner.AddLast(object);
        map.AddObject(object);
    }
    const OxObj::CRect mapRect(0, 0, 300, 200);
    map.Build(mapRect);
    const CObjectsMapBody& body = map.Body();
    ASSERT_TRUE(body.IsGridUsed());
    for (int edge = 0; edge < 120; edge++) {
        // The left edge moves by one pixel a step and the top by one every second step. Object 0
        // spans 10 to 14 across, so it is found at edge 13 and no longer at edge 14. The last
        // query ends at (160, 88), so no clipping is involved.
        const OxObj::CRect q(edge, edge / 2, edge + 41, edge / 2 + 29);
        std::set<int> expected;
        for (int n = 0; n < body.ObjectCount(); n++) {
            if (Meets(*body.Object(n), q)) {
                expected.insert(n);
            }
        }
        EXPECT_EQ(NumbersOf(body.GetObjectsInRect(q)), expected) << "edge " << edge;
    }
}

TEST(ObjectsMap, SetPagesComeFromTheLibraryPool) {
    CObjectsSetPageAllocator* pool = CObjectsSetPageAllocator::Installed();
    ASSERT_NE(pool, nullptr);
    // Compared against this starting level rather than zero, so that pages already in use do not
    // matter.
    const int inUse = pool->Blocks().BytesInUse();
    {
        CImageObjectList owner;
        CObjectsMap<CImageObject> map;
        std::mt19937 random(34);
        AddRandomObjects(map, owner, 50, random);
        map.Build(OxObj::CRect(0, 0, 600, 600));
        EXPECT_GT(pool->Blocks().BytesInUse(), inUse);
        // Query results take their pages from the pool too.
        const int afterBuild = pool->Blocks().BytesInUse();
        {
            // The result is held in a named variable so that its pages are still in use when they
            // are counted; leaving the inner scope gives them back.
            const OxObj::CDynamicPagedBitSet found = map.Body().GetObjectsInRect(OxObj::CRect(0, 0, 600, 600));
            EXPECT_FALSE(found.IsEmpty());
            EXPECT_GT(pool->Blocks().BytesInUse(), afterBuild);
        }
        EXPECT_EQ(pool->Blocks().BytesInUse(), afterBuild);
        map.Reset();
    }
    EXPECT_EQ(pool->Blocks().BytesInUse(), inUse);
    // One pool for the library: a second one is refused.
    EXPECT_EQ(InternalErrorSourceOf([] { CObjectsSetPageAllocator second; }), "ObjectsMapBodyGrid");
    EXPECT_EQ(CObjectsSetPageAllocator::Installed(), pool);
}

TEST(ObjectsMap, FindObjectsReturnsObjectsInNumberOrder) {
    CImageObjectList owner;
    CObjectsMap<CImageObject> map;
    // Added out of order: numbers follow (top, left).
    const CRectangularArea rects[] = {{50, 10, 60, 20}, {10, 10, 20, 20}, {10, 0, 20, 5}, {80, 80, 90, 90}};
    // By (top, left) these get the numbers 2, 1, 0 and 3. The query ends at (70, 30), so it leaves
    // out number 3 at (80, 80).
    for (const CRectangularArea& rect : rects) {
        CAnchorImageObject* object = new CAnchorImageObject(rect);
        owner.AddLast(object);
        map.AddObject(object);
    }
    map.Build(OxObj::CRect(0, 0, 100, 100));
    OxObj::CArray<CImageObject*> found;
    map.FindObjects(OxObj::CRect(0, 0, 70, 30), found);
    ASSERT_EQ(found.Size(), 3);
    EXPECT_EQ(found[0]->Rect(), CRectangularArea(10, 0, 20, 5));
    EXPECT_EQ(found[1]->Rect(), CRectangularArea(10, 10, 20, 20));
    EXPECT_EQ(found[2]->Rect(), CRectangularArea(50, 10, 60, 20));
}

TEST(ObjectsMap, GridGeometryOfSmallMap) {
    CImageObjectList owner;
    CObjectsMap<CImageObject> map;
    for (int i = 0; i < 8; i++) {
        CAnchorImageObject* object = new CAnchorImageObject(CRectangularArea(i * 30, 0, i * 30 + 10, 10));
        owner.AddLast(object);
        map.AddObject(object);
    }
    map.Build(OxObj::CRect(0, 0, 300, 200));
    const CObjectsMapBody& body = map.Body();
    EXPECT_EQ(body.CellWidth(), 10);
    EXPECT_EQ(body.CellHeight(), 10);
    // 300 / 15 and 200 / 10 both give 20, twice the cell side of 10. The second grid has one
    // column and one row more than the first.
    EXPECT_EQ(body.FirstGrid().Columns(), 15);
    EXPECT_EQ(body.FirstGrid().Rows(), 10);
    EXPECT_EQ(body.SecondGrid().Columns(), 16);
    EXPECT_EQ(body.SecondGrid().Rows(), 11);
    EXPECT_TRUE(body.GetObjectsInRect(OxObj::CRect(400, 400, 500, 500)).IsEmpty());
}

TEST(ObjectsMap, ObjectOutsideMapIsNeverFound) {
    CImageObjectList owner;
    CObjectsMap<CImageObject> map;
    // Ten objects are enough for the grids, so this covers the grid path and not the scan.
    for (int i = 0; i < 10; i++) {
        CAnchorImageObject* object = new CAnchorImageObject(CRectangularArea(200 + i, 200, 210 + i, 210));
        owner.AddLast(object);
        map.AddObject(object);
    }
    map.Build(OxObj::CRect(0, 0, 100, 100));
    EXPECT_TRUE(map.Body().GetObjectsInRect(OxObj::CRect(0, 0, 100, 100)).IsEmpty());
    EXPECT_TRUE(map.Body().GetObjectsInBand(0, 100).IsEmpty());
}

TEST(ObjectsMap, MisuseRaisesInternalErrors) {
    CObjectsMap<CImageObject> map;
    OxObj::CArray<CImageObject*> found;
    EXPECT_EQ(InternalErrorSourceOf([&] { map.FindObjects(OxObj::CRect(0, 0, 1, 1), found); }), "ObjectsMap");
    CObjectsMapBody body;
    EXPECT_EQ(InternalErrorSourceOf([&] { body.GetObjectsInRect(OxObj::CRect(0, 0, 1, 1)); }), "ObjectsMapBody");
    EXPECT_EQ(InternalErrorSourceOf([&] { body.GetObjectsInBand(0, 1); }), "ObjectsMapBody");
    // A body may be built without objects, but not twice without a Reset in between.
    body.Build(OxObj::CRect(0, 0, 10, 10));
    EXPECT_EQ(InternalErrorSourceOf([&] { body.Build(OxObj::CRect(0, 0, 10, 10)); }), "ObjectsMapBody");
    CObjectsMapBody emptyBody;
    // The rectangle has a height of 4 but no width, which is enough to refuse it as empty.
    EXPECT_EQ(InternalErrorSourceOf([&] { emptyBody.Build(OxObj::CRect(5, 5, 5, 9)); }), "ObjectsMapBody");
    body.Reset();
    EXPECT_FALSE(body.IsBuilt());
    EXPECT_EQ(body.CellWidth(), -1);
}
