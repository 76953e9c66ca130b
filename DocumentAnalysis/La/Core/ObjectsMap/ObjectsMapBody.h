#pragma once

// The untyped objects map: numbers a fixed set of rectangles by (top, left) and
// answers which of them meet a rectangle or a band of rows. Sets of fewer than 8
// objects are scanned; larger ones are indexed by two staggered grids whose cells
// are twice the step of max(10, side / 40) pixels.

#include "Core/ObjectsMap/ObjectsMapBodyGrid.h"
#include "OxObj/Array.h"
#include "OxObj/BitSet.h"
#include "OxObj/Geometry.h"
#include "Export/RectangularArea.h"

class CObjectsMapBody {
public:
    // The smallest set indexed by the grids.
    static constexpr int MinimumObjectsForGrid = 8;

    CObjectsMapBody() = default;
    CObjectsMapBody(const CObjectsMapBody&) = delete;
    CObjectsMapBody& operator=(const CObjectsMapBody&) = delete;

    // Appends an object before the map is built (the object must outlive the map).
    void AddObject(const CRectangularArea* object) { objects.Add(object); }
    int ObjectCount() const { return objects.Size(); }
    // The object of a number (its index after the sort of Build).
    const CRectangularArea* Object(int number) const { return objects[number]; }

    // Sorts the objects by (top, left) and indexes them over the rectangle. Internal
    // errors "ObjectsMapBody" 76 when already built, 80 for an empty rectangle.
    void Build(const OxObj::CRect& rect);
    // Back to the state after construction: not built, no objects, no grids.
    void Reset();

    bool IsBuilt() const { return built; }
    bool IsGridUsed() const { return gridUsed; }
    const OxObj::CRect& Rect() const { return rect; }
    int CellWidth() const { return cellWidth; }
    int CellHeight() const { return cellHeight; }
    const CObjectsMapBodyGrid& FirstGrid() const { return firstGrid; }
    const CObjectsMapBodyGrid& SecondGrid() const { return secondGrid; }

    // The numbers of exactly the objects meeting the rectangle's part inside the map.
    // Internal error "ObjectsMapBody" 99 before Build.
    OxObj::CDynamicPagedBitSet GetObjectsInRect(const OxObj::CRect& query) const;
    // The numbers of exactly the objects meeting the rows [top, bottom) of the map.
    // Internal error "ObjectsMapBody" 119 before Build.
    OxObj::CDynamicPagedBitSet GetObjectsInBand(int top, int bottom) const;

private:
    OxObj::CRect rect;
    bool built = false;
    bool gridUsed = false;
    int cellWidth = -1;
    int cellHeight = -1;
    CObjectsMapBodyGrid firstGrid;
    CObjectsMapBodyGrid secondGrid;
    OxObj::CArray<const CRectangularArea*> objects;

    void RegisterObjects();
    // The objects meeting q (inside the map), by a scan of the sorted objects.
    OxObj::CDynamicPagedBitSet ScanObjectsMeeting(const OxObj::CRect& q) const;
    // The candidates from the grids that really meet q.
    OxObj::CDynamicPagedBitSet KeepObjectsMeeting(const OxObj::CDynamicPagedBitSet& candidates,
                                                  const OxObj::CRect& q) const;
    // Adds the boundary rows (top and bottom) of a query whose cells span rows
    // r1..r2 and columns c1..c2 of the first grid and s1..s2, d1..d2 of the second.
    void AddBoundaryRows(OxObj::CDynamicPagedBitSet& result, int r1, int r2, int c1, int c2, int s1, int s2, int d1,
                         int d2) const;
    void AddBoundaryColumns(OxObj::CDynamicPagedBitSet& result, int r1, int r2, int c1, int c2, int s1, int s2, int d1,
                            int d2) const;
};
