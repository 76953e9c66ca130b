/*
 * Holds the geometry of a found table and works out which cells touch each other. The caller sets
 * the borders and separators, then adds cells, whose enclosing split points are turned into
 * boundary indexes, and finally builds the grid. The grid keeps one record per interior boundary,
 * at the same index as the boundary itself, with the cells that end and start there. Neighbour
 * queries pick the records on a cell's sides and keep the cells whose spans overlap it.
 */
#include "Page/Results/FoundTableBlock.h"

#include "OxObj/QuickSort.h"

// The separate known flag is needed because false is also the initial value, so the value alone
// can't tell "not inverted" from "not yet set".
bool CFoundTableCell::IsInverted() const {
    if (!invertedKnown) {
        OX_INTERNAL_ERROR_AT("FoundTableCell", __LINE__);
    }
    return inverted;
}

// Zero is both the initial value and a possible answer, so the known flag decides whether it may
// be read.
int CFoundTableCell::GetOrientation() const {
    if (!orientationKnown) {
        OX_INTERNAL_ERROR_AT("FoundTableCell", __LINE__);
    }
    return orientation;
}

void CFoundTableCell::SetInverted(bool value) {
    inverted = value;
    invertedKnown = true;
}

void CFoundTableCell::SetOrientation(int value) {
    orientation = value;
    orientationKnown = true;
}

CFoundTableBlock::CFoundTableBlock(const CRect16& rect) : CFoundBlock(rect, FBK_Table), tableRect(rect) {}

// The grid records are raw pointers owned by this block, so they are deleted by hand. They go
// first because they point at boundaries and cells that the arrays below hold.
CFoundTableBlock::~CFoundTableBlock() {
    for (CFoundTableBoundary* record : columnGrid) {
        delete record;
    }
    columnGrid.Empty();
    for (CFoundTableBoundary* record : rowGrid) {
        delete record;
    }
    rowGrid.Empty();
    columnBoundaries.Empty();
    rowBoundaries.Empty();
    bottomBorder.Release();
    rightBorder.Release();
    topBorder.Release();
    leftBorder.Release();
    cells.Empty();
}

void CFoundTableBlock::SetBorders(CSplitPoint* left, CSplitPoint* top, CSplitPoint* right, CSplitPoint* bottom) {
    leftBorder = left;
    topBorder = top;
    rightBorder = right;
    bottomBorder = bottom;
}

// Only the first and last separators are compared with the table edges, so the check covers the
// whole list only when it is sorted by ascending position. A separator lying exactly on an edge is
// refused, and an empty list is accepted.
void CFoundTableBlock::SetHorizontalSeparators(const OxObj::CArray<OxObj::CPtr<CSplitPoint>>& separators) {
    if (separators.Size() > 0 &&
        (separators[0]->Position <= tableRect.Top || separators[separators.Size() - 1]->Position >= tableRect.Bottom)) {
        OX_INTERNAL_ERROR();
        return;
    }
    rowBoundaries = separators;
}

void CFoundTableBlock::SetVerticalSeparators(const OxObj::CArray<OxObj::CPtr<CSplitPoint>>& separators) {
    if (separators.Size() > 0 &&
        (separators[0]->Position <= tableRect.Left || separators[separators.Size() - 1]->Position >= tableRect.Right)) {
        OX_INTERNAL_ERROR();
        return;
    }
    columnBoundaries = separators;
}

// Matches by pointer, not by position: two split points at the same coordinate are still different
// boundaries. The result -1 stands for the border of the side being looked up, so passing the
// right border as a left side is reported.
int CFoundTableBlock::IndexOf(const OxObj::CArray<OxObj::CPtr<CSplitPoint>>& boundaries, CSplitPoint* point,
                              CSplitPoint* border) const {
    for (int i = 0; i < boundaries.Size(); i++) {
        if (boundaries[i].Get() == point) {
            return i;
        }
    }
    if (point != border) {
        OX_INTERNAL_ERROR();
    }
    return -1;
}

// Borders and separators must be set before this call, because the indexes are resolved here and
// stored in the cell. With column boundaries A and B, a cell from the left border to A gets Left
// -1 and Right 0, and one from B to the right border gets Left 1 and Right -1.
void CFoundTableBlock::AddCellBySeparators(const CRect16& content, CSplitPoint* left, CSplitPoint* top,
                                           CSplitPoint* right, CSplitPoint* bottom) {
    const int leftIndex = IndexOf(columnBoundaries, left, leftBorder.Get());
    const int topIndex = IndexOf(rowBoundaries, top, topBorder.Get());
    const int rightIndex = IndexOf(columnBoundaries, right, rightBorder.Get());
    const int bottomIndex = IndexOf(rowBoundaries, bottom, bottomBorder.Get());
    cells.Add(OxObj::CPtr<CFoundTableCell>(new CFoundTableCell(content, leftIndex, topIndex, rightIndex, bottomIndex)));
}

// Records are appended in boundary order, so a cell's index also selects its record. A second call
// would append another set and break that match. Cells added or separators replaced afterwards are
// not reflected in the grid.
void CFoundTableBlock::BuildGrid() {
    for (const OxObj::CPtr<CSplitPoint>& boundary : rowBoundaries) {
        CFoundTableBoundary* record = new CFoundTableBoundary;
        record->Boundary = boundary.Get();
        rowGrid.Add(record);
    }
    for (const OxObj::CPtr<CSplitPoint>& boundary : columnBoundaries) {
        CFoundTableBoundary* record = new CFoundTableBoundary;
        record->Boundary = boundary.Get();
        columnGrid.Add(record);
    }
    for (const OxObj::CPtr<CFoundTableCell>& cell : cells) {
        // A side on the table's border has no record, as no cell can lie beyond it.
        if (cell->Left != -1) {
            columnGrid[cell->Left]->StartingCells.Add(cell.Get());
        }
        if (cell->Right != -1) {
            columnGrid[cell->Right]->EndingCells.Add(cell.Get());
        }
        if (cell->Top != -1) {
            rowGrid[cell->Top]->StartingCells.Add(cell.Get());
        }
        if (cell->Bottom != -1) {
            rowGrid[cell->Bottom]->EndingCells.Add(cell.Get());
        }
    }
    // The neighbour searches stop at the first cell that lies too far along, so they depend on
    // this order. Index -1 sorts first, which is right for a left or top border.
    auto byLeft = [](CFoundTableCell* a, CFoundTableCell* b) { return a->Left < b->Left; };
    auto byTop = [](CFoundTableCell* a, CFoundTableCell* b) { return a->Top < b->Top; };
    for (CFoundTableBoundary* record : rowGrid) {
        OxObj::QuickSort(record->EndingCells.Ptr(), record->EndingCells.Size(), byLeft);
        OxObj::QuickSort(record->StartingCells.Ptr(), record->StartingCells.Size(), byLeft);
    }
    for (CFoundTableBoundary* record : columnGrid) {
        OxObj::QuickSort(record->EndingCells.Ptr(), record->EndingCells.Size(), byTop);
        OxObj::QuickSort(record->StartingCells.Ptr(), record->StartingCells.Size(), byTop);
    }
}

int CFoundTableBlock::GetRowBoundaryPosition(int index) const {
    if (rowBoundaries[index].IsNull()) {
        OX_INTERNAL_ERROR();
        return 0;
    }
    return rowBoundaries[index]->Position;
}

int CFoundTableBlock::GetColumnBoundaryPosition(int index) const {
    if (columnBoundaries[index].IsNull()) {
        OX_INTERNAL_ERROR();
        return 0;
    }
    return columnBoundaries[index]->Position;
}

// For a side on the border the edge comes from the table rectangle, not from the border's split
// point, so it works for a table whose border is null.
CRect16 CFoundTableBlock::GetCellRect(const CFoundTableCell& cell) const {
    CRect16 rect;
    rect.Left = static_cast<std::int16_t>(cell.Left == -1 ? tableRect.Left : GetColumnBoundaryPosition(cell.Left));
    rect.Top = static_cast<std::int16_t>(cell.Top == -1 ? tableRect.Top : GetRowBoundaryPosition(cell.Top));
    rect.Right = static_cast<std::int16_t>(cell.Right == -1 ? tableRect.Right : GetColumnBoundaryPosition(cell.Right));
    rect.Bottom = static_cast<std::int16_t>(cell.Bottom == -1 ? tableRect.Bottom : GetRowBoundaryPosition(cell.Bottom));
    return rect;
}

// Here -1 means two different things: 0 on the left or top, count + 1 on the right or bottom. With
// two column boundaries, Left -1 and Right 0 give the span 0 to 1, while Left 1 and Right -1 give
// 2 to 3.
CCellGridSpan CFoundTableBlock::GetCellGridSpan(const CFoundTableCell& cell) const {
    CCellGridSpan span;
    span.Left = cell.Left == -1 ? 0 : cell.Left + 1;
    span.Top = cell.Top == -1 ? 0 : cell.Top + 1;
    span.Right = cell.Right == -1 ? columnBoundaries.Size() + 1 : cell.Right + 1;
    span.Bottom = cell.Bottom == -1 ? rowBoundaries.Size() + 1 : cell.Bottom + 1;
    if (span.Left >= span.Right || span.Top >= span.Bottom) {
        OX_INTERNAL_ERROR();
    }
    return span;
}

// Detects a grid that no longer matches its boundaries, for example when the grid was not built or
// the separators were replaced after it. Callers must rule out -1 first.
const CFoundTableBoundary& CFoundTableBlock::CheckedRecord(const OxObj::CArray<CFoundTableBoundary*>& grid,
                                                           const OxObj::CArray<OxObj::CPtr<CSplitPoint>>& boundaries,
                                                           int index) const {
    if (grid.Size() != boundaries.Size() || index >= grid.Size() || grid[index]->Boundary != boundaries[index].Get()) {
        OX_INTERNAL_ERROR();
    }
    return *grid[index];
}

// Spans are compared as half-open ranges, so cells meeting only at a corner are not neighbours.
// For a cell spanning 1 to 3, another at 0 to 1 is skipped, 2 to 4 is added, and 3 to 4 ends the
// search.
void CFoundTableBlock::AddRowNeighbours(const CFoundTableBoundary& record, const CFoundTableCell& cell,
                                        OxObj::CArray<CFoundTableCell*>& neighbours, bool endingCells) const {
    const CCellGridSpan span = GetCellGridSpan(cell);
    for (CFoundTableCell* other : endingCells ? record.EndingCells : record.StartingCells) {
        const CCellGridSpan otherSpan = GetCellGridSpan(*other);
        // The list is sorted by left side, so the cells that follow start at least as far right.
        if (otherSpan.Left >= span.Right) {
            break;
        }
        if (otherSpan.Right > span.Left) {
            neighbours.Add(other);
        }
    }
}

// The same overlap test as for rows, turned to the vertical direction; it relies on the column
// lists being sorted by top.
void CFoundTableBlock::AddColumnNeighbours(const CFoundTableBoundary& record, const CFoundTableCell& cell,
                                           OxObj::CArray<CFoundTableCell*>& neighbours, bool endingCells) const {
    const CCellGridSpan span = GetCellGridSpan(cell);
    for (CFoundTableCell* other : endingCells ? record.EndingCells : record.StartingCells) {
        const CCellGridSpan otherSpan = GetCellGridSpan(*other);
        if (otherSpan.Top >= span.Bottom) {
            break;
        }
        if (otherSpan.Bottom > span.Top) {
            neighbours.Add(other);
        }
    }
}

// Cells above end at this cell's top boundary and cells below start at its bottom one, hence the
// alternating flag. Results are appended without emptying the array, in the order above, below,
// left, right.
void CFoundTableBlock::GetCellNeighbours(const CFoundTableCell& cell,
                                         OxObj::CArray<CFoundTableCell*>& neighbours) const {
    if (cell.Top != -1) {
        AddRowNeighbours(CheckedRecord(rowGrid, rowBoundaries, cell.Top), cell, neighbours, true);
    }
    if (cell.Bottom != -1) {
        AddRowNeighbours(CheckedRecord(rowGrid, rowBoundaries, cell.Bottom), cell, neighbours, false);
    }
    if (cell.Left != -1) {
        AddColumnNeighbours(CheckedRecord(columnGrid, columnBoundaries, cell.Left), cell, neighbours, true);
    }
    if (cell.Right != -1) {
        AddColumnNeighbours(CheckedRecord(columnGrid, columnBoundaries, cell.Right), cell, neighbours, false);
    }
}
