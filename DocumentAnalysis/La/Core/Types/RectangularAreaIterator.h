#pragma once

// Sweeps a line across a set of rectangles and keeps the rectangles that the line
// crosses at the current position, ordered by where they end. Row walk: for each row
// y, MoveStartTo(y + 1) then MoveEndTo(y); the active areas are then exactly those
// with start <= y < end.

#include "OxObj/Array.h"
#include "Export/RectangularArea.h"

class CRectangularAreaIterator {
public:
    virtual ~CRectangularAreaIterator() = default;

    // Drops every active area that ends at or before the position; true when one was
    // dropped. Internal error unless the position is beyond the last one.
    virtual bool MoveEndTo(int position);
    // Enters every area that starts before the position; true when one was entered.
    // Internal error unless the position is beyond the last one.
    virtual bool MoveStartTo(int position);

    // The areas the line crosses, ordered by end; equal ends in entering order.
    const OxObj::CArray<const CRectangularArea*>& ActiveAreas() const { return activeAreas; }

protected:
    // Copies the array of areas (not the areas) and sorts it by start.
    CRectangularAreaIterator(const OxObj::CArray<const CRectangularArea*>& areas, bool vertical);

private:
    bool vertical;
    int lastEndPosition;
    int lastStartPosition;
    OxObj::CArray<const CRectangularArea*> allAreas;
    int nextArea = 0;
    OxObj::CArray<const CRectangularArea*> activeAreas;

    int StartOf(const CRectangularArea& area) const { return vertical ? area.top : area.left; }
    int EndOf(const CRectangularArea& area) const { return vertical ? area.bottom : area.right; }
};

// Sweeps downwards over rows: start is top, end is bottom.
class CRectangularAreaVertIterator : public CRectangularAreaIterator {
public:
    explicit CRectangularAreaVertIterator(const OxObj::CArray<const CRectangularArea*>& areas)
        : CRectangularAreaIterator(areas, true) {}
};

// Sweeps rightwards over columns: start is left, end is right.
class CRectangularAreaHorzIterator : public CRectangularAreaIterator {
public:
    explicit CRectangularAreaHorzIterator(const OxObj::CArray<const CRectangularArea*>& areas)
        : CRectangularAreaIterator(areas, false) {}
};
