// A table found on the page: its border split points, the interior row and
// column boundaries, the cells with the boundaries that enclose them, and
// the grid that answers which cells touch a cell on each side.
#pragma once

#include "Page/Results/FoundBlock.h"
#include "OxObj/Array.h"
#include "Core/Types/SplitPoint.h"

class CFoundTableCell : public OxObj::CFastObject {
public:
    // Indexes into the column (left, right) and row (top, bottom) boundaries;
    // -1 is the table's own border.
    CFoundTableCell(const CRect16& content, int left, int top, int right, int bottom)
        : ContentRect(content), Left(left), Top(top), Right(right), Bottom(bottom) {}

    // Reading either before it is set is an internal error ("FoundTableCell").
    bool IsInverted() const;
    int GetOrientation() const;
    void SetInverted(bool value);
    void SetOrientation(int value);

    CRect16 ContentRect;
    int Left;
    int Top;
    int Right;
    int Bottom;

private:
    bool inverted = false;
    int orientation = 0;
    bool invertedKnown = false;
    bool orientationKnown = false;
};

// The cells that end and start at one row or column boundary.
struct CFoundTableBoundary {
    CSplitPoint* Boundary = nullptr;
    OxObj::CArray<CFoundTableCell*> EndingCells;
    OxObj::CArray<CFoundTableCell*> StartingCells;
};

// Grid positions of a cell: 0 is the left (top) border, k the boundary k - 1,
// count + 1 the right (bottom) border.
struct CCellGridSpan {
    int Left;
    int Top;
    int Right;
    int Bottom;
};

class CFoundTableBlock : public CFoundBlock {
public:
    explicit CFoundTableBlock(const CRect16& rect);
    ~CFoundTableBlock() override;

    void SetBorders(CSplitPoint* left, CSplitPoint* top, CSplitPoint* right, CSplitPoint* bottom);
    // Interior boundaries strictly inside the table (internal error otherwise).
    void SetHorizontalSeparators(const OxObj::CArray<OxObj::CPtr<CSplitPoint>>& separators);
    void SetVerticalSeparators(const OxObj::CArray<OxObj::CPtr<CSplitPoint>>& separators);
    // A cell enclosed by the given split points: each is a boundary of its
    // direction or the table's border on that side (internal error otherwise).
    void AddCellBySeparators(const CRect16& content, CSplitPoint* left, CSplitPoint* top, CSplitPoint* right,
                             CSplitPoint* bottom);
    // Builds the row and column grids, once, after all cells were added.
    void BuildGrid();

    int GetCellCount() const { return cells.Size(); }
    CFoundTableCell* GetCell(int index) const { return cells[index].Get(); }
    int GetRowBoundaryCount() const { return rowBoundaries.Size(); }
    int GetColumnBoundaryCount() const { return columnBoundaries.Size(); }
    int GetRowBoundaryPosition(int index) const;
    int GetColumnBoundaryPosition(int index) const;
    const CRect16& GetTableRect() const { return tableRect; }
    // The outer borders (null where the table has none) and the interior boundaries.
    CSplitPoint* GetLeftBorder() const { return leftBorder.Get(); }
    CSplitPoint* GetTopBorder() const { return topBorder.Get(); }
    CSplitPoint* GetRightBorder() const { return rightBorder.Get(); }
    CSplitPoint* GetBottomBorder() const { return bottomBorder.Get(); }
    const OxObj::CArray<OxObj::CPtr<CSplitPoint>>& GetRowBoundaries() const { return rowBoundaries; }
    const OxObj::CArray<OxObj::CPtr<CSplitPoint>>& GetColumnBoundaries() const { return columnBoundaries; }

    CRect16 GetCellRect(const CFoundTableCell& cell) const;
    // An empty or reversed span is an internal error.
    CCellGridSpan GetCellGridSpan(const CFoundTableCell& cell) const;
    // Appends the cells above, below, left and right of the cell (not counted).
    void GetCellNeighbours(const CFoundTableCell& cell, OxObj::CArray<CFoundTableCell*>& neighbours) const;

private:
    int IndexOf(const OxObj::CArray<OxObj::CPtr<CSplitPoint>>& boundaries, CSplitPoint* point,
                CSplitPoint* border) const;
    void AddRowNeighbours(const CFoundTableBoundary& record, const CFoundTableCell& cell,
                          OxObj::CArray<CFoundTableCell*>& neighbours, bool endingCells) const;
    void AddColumnNeighbours(const CFoundTableBoundary& record, const CFoundTableCell& cell,
                             OxObj::CArray<CFoundTableCell*>& neighbours, bool endingCells) const;
    const CFoundTableBoundary& CheckedRecord(const OxObj::CArray<CFoundTableBoundary*>& grid,
                                             const OxObj::CArray<OxObj::CPtr<CSplitPoint>>& boundaries,
                                             int index) const;

    CRect16 tableRect;
    OxObj::CArray<OxObj::CPtr<CFoundTableCell>> cells;
    OxObj::CPtr<CSplitPoint> leftBorder;
    OxObj::CPtr<CSplitPoint> topBorder;
    OxObj::CPtr<CSplitPoint> rightBorder;
    OxObj::CPtr<CSplitPoint> bottomBorder;
    OxObj::CArray<OxObj::CPtr<CSplitPoint>> rowBoundaries;
    OxObj::CArray<OxObj::CPtr<CSplitPoint>> columnBoundaries;
    OxObj::CArray<CFoundTableBoundary*> rowGrid;
    OxObj::CArray<CFoundTableBoundary*> columnGrid;
};
