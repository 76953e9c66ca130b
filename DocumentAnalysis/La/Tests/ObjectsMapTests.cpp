/*
 * Checks the object map's rectangle and band queries against a direct overlap test on each object,
 * and pins down its numbering, grid size and error behaviour. A test adds objects to a map, calls
 * Build once with the map rectangle, and only then queries. Numbers are assigned by the map, not
 * by insertion, so results are compared through the built body. With fewer than eight objects the
 * answers must be exact; from eight on the grid may return extra neighbours, and the checks allow
 * for that.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "ImageObject.h"
#include "InternalErrorCatcher.h"
#include "ObjectsMap.h"

namespace {

// Collects the set bits in ascending order until the search returns a negative number, so an empty
// bit set gives an empty result.
std::set<int> NumbersOf(const OxObj::CDynamicPagedBitSet& set)
{
	std::set<int> numbers;
	for (int n = set.FindFirst(); n >= 0; n = set.FindNext(n)) {
		numbers.insert(n);
	}
	return numbers;
}

// Edges are half-open: an object ending at x = 10 does not meet a query starting at 10. An empty q
// lying inside an object still passes, so callers must rule out empty rectangles themselves.
bool Meets(const CRectangularArea& object, const OxObj::CRect& q)
{
	return object.left < q.right && q.left < object.right && object.top < q.bottom && q.top < object.bottom;
}

// Objects of random size and place, some reaching outside the map rectangle.
void AddRandomObjects(CObjectsMap<CImageObject>& map, CImageObjectList& owner, int count, std::mt19937& random)
{
	// Starts from -30 to 630 with sides of 1 to 61 also give objects wholly outside the 600 x 600
	// map, which no query may return. The added 1 keeps every object non-empty.
	std::uniform_int_distribution<int> position(-30, 630);
	std::uniform_int_distribution<int> size(0, 60);
	for (int i = 0; i < count; i++) {
		const int left = position(random);
		const int top = position(random);
		CAnchorImageObject* object = new CAnchorImageObject(CRectangularArea(left, top, left + size(random) + 1,
			top + size(random) + 1));
		owner.AddLast(object);
		map.AddObject(object);
	}
}

// Queries are never empty, but they may miss the map completely, for example when left is 620.
OxObj::CRect RandomQuery(std::mt19937& random)
{
	std::uniform_int_distribution<int> position(-50, 650);
	std::uniform_int_distribution<int> size(1, 200);
	const int left = position(random);
	const int top = position(random);
	return OxObj::CRect(left, top, left + size(random), top + size(random));
}

} // namespace

// The grid answer holds every object that meets the query, and any further object
// lies within one grid cell of it; small sets are scanned and exact.
TEST(ObjectsMap, QueriesAgreeWithBruteForceScan)
{
	// The fixed seed makes failures repeatable. One generator runs through all rounds, so changing
	// a count also changes the data of the later rounds.
	std::mt19937 random(20261215);
	const OxObj::CRect mapRect(0, 0, 600, 600);
	// 7 and 8 stand on either side of the point where the grid comes into use.
	for (int objectCount : {3, 7, 8, 40, 400}) {
		CImageObjectList owner;
		CObjectsMap<CImageObject> map;
		AddRandomObjects(map, owner, objectCount, random);
		map.Build(mapRect);
		const CObjectsMapBody& body = map.Body();
		EXPECT_EQ(body.IsGridUsed(), objectCount >= 8);
		// A grid cell spans two of the body's cells on each axis, which sets how far an extra
		// object may lie from the query.
		const int gridCellWidth = 2 * body.CellWidth();
		const int gridCellHeight = 2 * body.CellHeight();
		for (int query = 0; query < 200; query++) {
			const OxObj::CRect q = RandomQuery(random);
			// A query outside the map turns inside out here: 620 to 700 becomes left 620 and right
			// 600. The completeness checks below skip such rectangles.
			const OxObj::CRect clipped(std::max(q.left, 0), std::max(q.top, 0), std::min(q.right, 600),
				std::min(q.bottom, 600));
			const OxObj::CRect tolerated(clipped.left - gridCellWidth, clipped.top - gridCellHeight,
				clipped.right + gridCellWidth, clipped.bottom + gridCellHeight);
			const OxObj::CRect band(mapRect.left, clipped.top, mapRect.right, clipped.bottom);
			const OxObj::CRect toleratedBand(mapRect.left, tolerated.top, mapRect.right, tolerated.bottom);
			const std::set<int> inRect = NumbersOf(body.GetObjectsInRect(q));
			const std::set<int> inBand = NumbersOf(body.GetObjectsInBand(q.top, q.bottom));
			// Objects are fetched by their number in the body, because the order of adding says
			// nothing about the bits in the results.
			for (int n = 0; n < body.ObjectCount(); n++) {
				const CRectangularArea& object = *body.Object(n);
				const bool meetsMap = Meets(object, mapRect);
				// First direction: whatever overlaps the visible part of the query must be in the
				// answer.
				if (meetsMap && clipped.left < clipped.right && clipped.top < clipped.bottom) {
					if (Meets(object, clipped)) {
						EXPECT_TRUE(inRect.count(n)) << "rect query misses object " << n;
					}
					if (Meets(object, band)) {
						EXPECT_TRUE(inBand.count(n)) << "band query misses object " << n;
					}
				}
				// Second direction: whatever is in the answer must overlap the map and the query,
				// widened by one grid cell if the grid is in use.
				if (inRect.count(n)) {
					EXPECT_TRUE(meetsMap && Meets(object, body.IsGridUsed() ? tolerated : clipped));
				}
				if (inBand.count(n)) {
					EXPECT_TRUE(meetsMap && Meets(object, body.IsGridUsed() ? toleratedBand : band));
				}
			}
		}
	}
}

TEST(ObjectsMap, FindObjectsReturnsObjectsInNumberOrder)
{
	CImageObjectList owner;
	CObjectsMap<CImageObject> map;
	// Added out of order: numbers follow (top, left).
	const CRectangularArea rects[] = {{50, 10, 60, 20}, {10, 10, 20, 20}, {10, 0, 20, 5}, {80, 80, 90, 90}};
	for (const CRectangularArea& rect : rects) {
		CAnchorImageObject* object = new CAnchorImageObject(rect);
		owner.AddLast(object);
		map.AddObject(object);
	}
	map.Build(OxObj::CRect(0, 0, 100, 100));
	OxObj::CArray<CImageObject*> found;
	// The query ends at x = 70 and y = 30, which leaves out the object at (80, 80). Four objects
	// are too few for the grid, so exactly three must come back.
	map.FindObjects(OxObj::CRect(0, 0, 70, 30), found);
	ASSERT_EQ(found.Size(), 3);
	EXPECT_EQ(found[0]->Rect(), CRectangularArea(10, 0, 20, 5));
	EXPECT_EQ(found[1]->Rect(), CRectangularArea(10, 10, 20, 20));
	EXPECT_EQ(found[2]->Rect(), CRectangularArea(50, 10, 60, 20));
}

// Eight objects are the fewest that switch the grid on. With cells of 10 a grid cell is 20 wide,
// so the first grid has 300 / 20 = 15 columns and 200 / 20 = 10 rows; the second has one more of
// each.
TEST(ObjectsMap, GridGeometryOfSmallMap)
{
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
	EXPECT_EQ(body.FirstGrid().Columns(), 15);
	EXPECT_EQ(body.FirstGrid().Rows(), 10);
	EXPECT_EQ(body.SecondGrid().Columns(), 16);
	EXPECT_EQ(body.SecondGrid().Rows(), 11);
	EXPECT_TRUE(body.GetObjectsInRect(OxObj::CRect(400, 400, 500, 500)).IsEmpty());
}

TEST(ObjectsMap, ObjectOutsideMapIsNeverFound)
{
	CImageObjectList owner;
	CObjectsMap<CImageObject> map;
	// Ten objects bring the grid into use, so this covers the case where objects beyond the edge
	// could be taken into border cells.
	for (int i = 0; i < 10; i++) {
		CAnchorImageObject* object = new CAnchorImageObject(CRectangularArea(200 + i, 200, 210 + i, 210));
		owner.AddLast(object);
		map.AddObject(object);
	}
	map.Build(OxObj::CRect(0, 0, 100, 100));
	EXPECT_TRUE(map.Body().GetObjectsInRect(OxObj::CRect(0, 0, 100, 100)).IsEmpty());
	EXPECT_TRUE(map.Body().GetObjectsInBand(0, 100).IsEmpty());
}

TEST(ObjectsMap, MisuseRaisesInternalErrors)
{
	CObjectsMap<CImageObject> map;
	OxObj::CArray<CImageObject*> found;
	// The map reports a query before Build under its own name, not that of the body it wraps.
	EXPECT_EQ(InternalErrorSourceOf([&] { map.FindObjects(OxObj::CRect(0, 0, 1, 1), found); }), "ObjectsMap");
	CObjectsMapBody body;
	EXPECT_EQ(InternalErrorSourceOf([&] { body.GetObjectsInRect(OxObj::CRect(0, 0, 1, 1)); }), "ObjectsMapBody");
	EXPECT_EQ(InternalErrorSourceOf([&] { body.GetObjectsInBand(0, 1); }), "ObjectsMapBody");
	body.Build(OxObj::CRect(0, 0, 10, 10));
	// Building without objects succeeds, but a second Build without a Reset in between is refused.
	EXPECT_EQ(InternalErrorSourceOf([&] { body.Build(OxObj::CRect(0, 0, 10, 10)); }), "ObjectsMapBody");
	CObjectsMapBody emptyBody;
	// The rectangle has zero width, and a map needs an area.
	EXPECT_EQ(InternalErrorSourceOf([&] { emptyBody.Build(OxObj::CRect(5, 5, 5, 9)); }), "ObjectsMapBody");
	body.Reset();
	EXPECT_FALSE(body.IsBuilt());
	EXPECT_EQ(body.CellWidth(), -1);
}
