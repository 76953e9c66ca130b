#pragma once

// The cells of one table structure. They start as one cell over the table rectangle
// and change by three operations only: cutting a cell along a row or column split
// line, merging a cell with its neighbours on one side, and replacing the cells
// inside a rectangle by one cell. Through every change each cell knows, per side,
// the split line its side lies on and the cells across that side, and keeps the
// table objects lying in it.
//
// Invariants (IsValid): a side on the table's edge has no neighbours; any other side
// has neighbours, all of which name the same split line on their opposite side (the
// cell's own split line of that side), touch the side and list the cell back; the
// cells' areas add up to the table's area.

#include "OxObj/Array.h"
#include "OxObj/List.h"
#include "OxObj/Rational.h"
#include "Core/Objects/ImageObject.h"
#include "Stages/Tables/TableTypes.h"

class CSplitLine;

enum TCellSide { CS_Left = 0, CS_Top = 1, CS_Right = 2, CS_Bottom = 3 };

// The opposite side: left and right, top and bottom. Internal error outside 0..3.
TCellSide OppositeSide(int side);
// The coordinate of a rectangle's side (the bottom for any other value).
int SideCoordinate(const CRectangularArea& rect, int side);

class CTableCell : public CRectangularArea {
public:
    // The table objects lying in the cell; owned by the structure's object list.
    OxObj::CArray<CImageObject*> Objects;
    // The union of the text the analyzer assigned to the cell; empty at first.
    CRectangularArea ContentRect;

    CSplitLine* GetSplitLine(int side) const { return splitLines[side]; }
    int GetNeighbourCount(int side) const { return neighbours[side].Size(); }
    // The only neighbour of the side; internal error unless there is exactly one.
    CTableCell* GetSingleNeighbour(int side) const;
    void GetNeighbours(int side, OxObj::CArray<CTableCell*>& out) const;
    // True when the neighbours of the side share their extent across it and together
    // run exactly along the side. False without neighbours.
    bool IsSideSpannedByNeighbours(int side) const;
    // True when one explicit interval of the side's split point overlaps the side by
    // at least its length x fraction (rounded, at least 1). Internal error unless
    // 0 < fraction <= 1.
    bool IsSideRuled(int side, const OxObj::rational& fraction) const;
    // The cell without the explicit rules on its sides; the cell itself when that
    // leaves nothing.
    CRectangularArea GetInnerRect() const;

protected:
    friend class CTableCellsStructure;
    CSplitLine* splitLines[4] = {nullptr, nullptr, nullptr, nullptr};
    OxObj::CArray<CTableCell*> neighbours[4];

    void AddNeighbour(int side, CTableCell* cell);
    void RemoveNeighbour(int side, CTableCell* cell);
};

class CTableCellsStructure {
public:
    class CCell : public CTableCell, public OxObj::CListNode<CCell> {
    public:
        ~CCell() override = default;
    };

    // One cell over the rectangle holding every object of the list (the list keeps
    // them), bounded by the four split lines (each may be null). Internal error for an
    // empty rectangle.
    CTableCellsStructure(const CRectangularArea& table, const CImageObjectList& objects, CSplitLine* left,
                         CSplitLine* top, CSplitLine* right, CSplitLine* bottom);
    CTableCellsStructure(const CTableCellsStructure&) = delete;
    CTableCellsStructure& operator=(const CTableCellsStructure&) = delete;

    // Cuts the cell at the horizontal line's position (inside the cell); the lower part
    // is inserted right after the cell.
    void CutHorizontally(CTableCell* cell, CSplitLine* line);
    // Cuts the cell at the vertical line's position; the right part follows the cell.
    void CutVertically(CTableCell* cell, CSplitLine* line);
    // Absorbs every neighbour of the side into the cell. Internal error when the
    // neighbours disagree on their split line of that side.
    void MergeWithNeighbours(CTableCell* cell, int side);
    // Replaces the cells inside the rectangle (a union of whole cells) by one new cell
    // placed before the first of them, and returns it.
    CTableCell* MergeCellsInRect(const CRectangularArea& rect);

    CTableCell* GetFirstCell() const { return cells.First(); }
    CTableCell* GetNextCell(const CTableCell* cell) const;
    int GetCellCount() const { return cells.NumberOfChildren(); }
    const CRectangularArea& TableRect() const { return table; }
    bool IsOnTableSide(const CTableCell* cell, int side) const;
    // False when some cell overlaps the rectangle without lying inside it.
    bool IsUnionOfCells(const CRectangularArea& rect) const;
    // The union of the cells' content rectangles.
    CRectangularArea GetContentRect() const;
    bool IsValid() const;

private:
    CRectangularArea table;
    OxObj::CList<CCell> cells;

    static CCell* AsCell(CTableCell* cell) { return static_cast<CCell*>(cell); }
    void Cut(CTableCell* cell, CSplitLine* line, bool horizontally);
    void RedistributeObjects(CTableCell& kept, CTableCell& added);
    // Removes the cell from the opposite lists of all its neighbours.
    static void Unlink(CTableCell* cell);
};
