/*
 * Coarsens a grid of table cells by merging neighbours, going by the drawn rulings and by which
 * cells hold objects. Merge tries boxes along the cell list first, then row bands until none
 * merges, then column bands likewise, so each step works on the cells left by the one before.
 * IsSideOpen is the test they share: cells are joined just across sides it finds open. The merging
 * methods clear FrameRectValid before they change cells.
 */
#include "Stages/Tables/Generators/EmptyTableCellsMerger.h"

#include <algorithm>

#include "OxObj/Exception.h"
#include "OxObj/QuickSort.h"
#include "Stages/Tables/TableGeneratorSplitPoints.h"

namespace {

bool IsMergedKind(TableStructureKind kind) {
    return kind == TableStructureKind::General || kind == TableStructureKind::ExplicitSeparators ||
           kind == TableStructureKind::SingleLine || kind == TableStructureKind::DigitBody;
}

} // namespace

// Without the explicit flag on the split point the side is open at once; otherwise the explicit
// intervals beside this cell decide, so one line can be closed for one cell and open for the next.
bool CEmptyTableCellsMerger::IsSideOpen(const CTableStructure& structure, const CTableCell* cell, int side) {
    const CSplitLine* line = cell->GetSplitLine(side);
    const bool columnSide = side == CS_Left || side == CS_Right;
    if (line == nullptr || columnSide == line->IsHorizontal()) {
        OX_INTERNAL_ERROR();
        return true;
    }
    const CSplitPoint& point = *line->Point;
    if ((point.Flags & SPK_Explicit) == 0) {
        return true;
    }
    // Trimming both ends keeps a ruling that barely passes a corner from closing the side. With
    // text height 20 and a cell from 100 to 140, the tested span is 105 to 135: a ruling from 130
    // to 160 closes it, one from 136 to 180 does not.
    const int margin = structure.GetTextHeight() / 4;
    const int start = (columnSide ? cell->top : cell->left) + margin;
    const int end = (columnSide ? cell->bottom : cell->right) - margin;
    for (const CSplitInterval& interval : point.Intervals) {
        if ((interval.flags & SPK_Explicit) == 0) {
            continue;
        }
        const int from = columnSide ? interval.rect.top : interval.rect.left;
        const int to = columnSide ? interval.rect.bottom : interval.rect.right;
        if (from < end && to > start) {
            return false;
        }
    }
    return true;
}

// Steps on while the ruled side is closed or on the table's edge and the step side is open. The
// cell reached last may itself be open on the ruled side; CanMergeRect checks the outline
// afterwards.
CTableCell* CEmptyTableCellsMerger::Walk(const CTableStructure& structure, CTableCell* cell, int ruledSide,
                                         int stepSide) const {
    const CTableCellsStructure& cells = structure.GetCells();
    const bool stepRight = stepSide == CS_Right;
    while ((cells.IsOnTableSide(cell, ruledSide) || !IsSideOpen(structure, cell, ruledSide)) &&
           !cells.IsOnTableSide(cell, stepSide) && IsSideOpen(structure, cell, stepSide)) {
        CTableCell* next = nullptr;
        for (int i = 0; i < cell->GetNeighbourCount(stepSide); i++) {
            OxObj::CArray<CTableCell*> neighbours;
            cell->GetNeighbours(stepSide, neighbours);
            CTableCell* candidate = neighbours[i];
            if (SideCoordinate(*candidate, ruledSide) == SideCoordinate(*cell, ruledSide)) {
                next = candidate;
                break;
            }
        }
        (void)stepRight;
        if (next == nullptr) {
            break;
        }
        cell = next;
    }
    return cell;
}

CTableCell* CEmptyTableCellsMerger::MergeBox(CTableStructure& structure, CTableCell* cell) {
    // One walk follows the top and then the right side, the other the left and then the bottom. In
    // a closed box both end in the same bottom right cell; different ends, or no movement, mean no
    // merge.
    CTableCell* p = Walk(structure, Walk(structure, cell, CS_Top, CS_Right), CS_Right, CS_Bottom);
    CTableCell* q = Walk(structure, Walk(structure, cell, CS_Left, CS_Bottom), CS_Bottom, CS_Right);
    if (p != q || p == cell || (p->top != cell->top && p->bottom != cell->bottom)) {
        return cell;
    }
    const CRectangularArea rect = CRectangularArea::UnionOf(*cell, *p);
    if (!CanMergeRect(structure, rect)) {
        return cell;
    }
    structure.FrameRectValid = false;
    CTableCell* merged = structure.GetCells().MergeCellsInRect(rect);
    if (merged == nullptr) {
        OX_INTERNAL_ERROR();
        return cell;
    }
    return merged;
}

bool CEmptyTableCellsMerger::CanMergeRect(CTableStructure& structure, const CRectangularArea& rect) {
    const CTableCellsStructure& cells = structure.GetCells();
    if (!cells.IsUnionOfCells(rect)) {
        return false;
    }
    int filled = 0;
    for (const CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
        if (!cell->Intersects(rect)) {
            continue;
        }
        if (!rect.ContainsWithTolerance(*cell, 0, 0)) {
            OX_INTERNAL_ERROR();
            return false;
        }
        for (int side = CS_Left; side <= CS_Bottom; side++) {
            if (cells.IsOnTableSide(cell, side)) {
                continue;
            }
            // A side off the rectangle's own edge is an inner one and must be open; an outer one
            // must be ruled. For cells 0 to 100 and 100 to 200 merged into 0 to 200, the sides at
            // 100 must be open and the one at 200 closed.
            const bool inside = SideCoordinate(*cell, side) != SideCoordinate(rect, side);
            if (inside != IsSideOpen(structure, cell, side)) {
                return false;
            }
        }
        if (!cell->Objects.IsEmpty() && ++filled > 1) {
            return false;
        }
    }
    return true;
}

bool CEmptyTableCellsMerger::MergeEmptyRow(CTableStructure& structure, CSplitLine* top, CSplitLine* bottom) {
    structure.FrameRectValid = false;
    CTableCellsStructure& cells = structure.GetCells();
    OxObj::CArray<CTableCell*> row;
    int width = 0;
    for (CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
        const bool startsHere = cell->GetSplitLine(CS_Top) == top;
        const bool endsHere = cell->GetSplitLine(CS_Bottom) == bottom;
        if (startsHere != endsHere) {
            return false;
        }
        if (startsHere) {
            row.Add(cell);
            width += cell->Width();
        }
    }
    // A cell passing right through the band touches neither line and was not collected, so the
    // widths fall short: in a table 300 wide, a through cell of 100 leaves 200.
    if (row.IsEmpty() || width != structure.Width()) {
        return false;
    }
    OxObj::QuickSort(row.Ptr(), row.Size(), [](const CTableCell* a, const CTableCell* b) { return a->left < b->left; });
    bool inBody = false;
    int empty = 0;
    // This needs the order from left to right: a filled cell is accepted only after an empty one
    // that has a filled cell above it, as when text runs on beside a label that is not repeated. A
    // band starting with a filled cell is refused.
    bool noFilledAbove = true;
    for (CTableCell* cell : row) {
        if (cell->GetNeighbourCount(CS_Top) != 1 || !cell->IsSideSpannedByNeighbours(CS_Top) ||
            !IsSideOpen(structure, cell, CS_Top)) {
            return false;
        }
        CTableCell* above = cell->GetSingleNeighbour(CS_Top);
        OxObj::CArray<CTableCell*> pair;
        pair.Add(above);
        if (IsInBodyRect(cell, structure, pair)) {
            inBody = true;
        }
        if (cell->Objects.IsEmpty()) {
            empty++;
            if (!above->Objects.IsEmpty()) {
                noFilledAbove = false;
            }
        } else if (noFilledAbove) {
            return false;
        }
    }
    // If IsInBodyRect held for any cell, the whole band must be empty; otherwise half is enough,
    // so a band of 5 needs 3 empty cells.
    if ((inBody && empty != row.Size()) || 2 * empty < row.Size()) {
        return false;
    }
    // All cells have passed by now, so a refused band leaves the cells as they were.
    for (CTableCell* cell : row) {
        cells.MergeWithNeighbours(cell, CS_Top);
    }
    return true;
}

bool CEmptyTableCellsMerger::MergeEmptyColumn(CTableStructure& structure, CSplitLine* left, CSplitLine* right) {
    const auto isRuled = [](const CSplitLine* line) {
        return line != nullptr && (line->Point->Flags & SPK_Explicit) != 0;
    };
    // An explicitly ruled line may still be open beside single cells, and only there can a cell
    // merge across it below.
    if ((left != structure.GetLeftBorder() && !isRuled(left)) ||
        (right != structure.GetRightBorder() && !isRuled(right))) {
        return false;
    }
    structure.FrameRectValid = false;
    CTableCellsStructure& cells = structure.GetCells();
    OxObj::CArray<CTableCell*> column;
    int height = 0;
    for (CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
        if (cell->Objects.IsEmpty() && cell->GetSplitLine(CS_Left) == left && cell->GetSplitLine(CS_Right) == right) {
            column.Add(cell);
            height += cell->Height();
        }
    }
    // The empty cells must cover three quarters of the height and number four fifths of the rows,
    // counted as split lines plus one. With 9 lines and a height of 400, that is 8 cells and 300.
    if (4 * height < 3 * structure.Height() || 5 * column.Size() < 4 * structure.GetHorzSplitLines().Size() + 4) {
        return false;
    }
    OxObj::QuickSort(column.Ptr(), column.Size(),
                     [](const CTableCell* a, const CTableCell* b) { return a->top < b->top; });
    OxObj::CArray<CTableCell*> toLeft;
    OxObj::CArray<CTableCell*> toRight;
    OxObj::CArray<CTableCell*> undecided;
    int leftSum = 0;
    int rightSum = 0;
    const auto canMerge = [&](CTableCell* cell, int side) {
        return !cells.IsOnTableSide(cell, side) && cell->GetNeighbourCount(side) == 1 &&
               cell->IsSideSpannedByNeighbours(side) && IsSideOpen(structure, cell, side);
    };
    for (int i = column.Size() - 1; i >= 0; i--) {
        CTableCell* cell = column[i];
        const bool canLeft = canMerge(cell, CS_Left);
        const bool canRight = canMerge(cell, CS_Right);
        if (canLeft && canRight) {
            undecided.Add(cell);
        } else if (canLeft) {
            toLeft.Add(cell);
            leftSum += cell->Height();
        } else if (canRight) {
            toRight.Add(cell);
            rightSum += cell->Height();
        }
    }
    // Cells free to go either way all follow the side with more height, as the sums stay unchanged
    // here: 120 left against 200 right sends them right, and a tie sends them left.
    for (CTableCell* cell : undecided) {
        (leftSum < rightSum ? toRight : toLeft).Add(cell);
    }
    // True must mean that something merged, because Merge repeats the column pass for as long as
    // it gets true.
    if (toLeft.IsEmpty() && toRight.IsEmpty()) {
        return false;
    }
    for (CTableCell* cell : toLeft) {
        cells.MergeWithNeighbours(cell, CS_Left);
    }
    for (CTableCell* cell : toRight) {
        cells.MergeWithNeighbours(cell, CS_Right);
    }
    return true;
}

bool CEmptyTableCellsMerger::MergeRowPass(CTableStructure& structure) {
    const CSplitLineArray& lines = structure.GetHorzSplitLines();
    for (int i = 0; i <= lines.Size() && !lines.IsEmpty(); i++) {
        CSplitLine* top = i == 0 ? structure.GetTopBorder() : lines[i - 1];
        CSplitLine* bottom = i == lines.Size() ? structure.GetBottomBorder() : lines[i];
        // Stops at the first merge, since the cells have changed; Merge then starts again from the
        // top band.
        if (MergeEmptyRow(structure, top, bottom)) {
            return true;
        }
    }
    return false;
}

bool CEmptyTableCellsMerger::MergeColumnPass(CTableStructure& structure) {
    const CSplitLineArray& lines = structure.GetVertSplitLines();
    for (int i = 0; i <= lines.Size() && !lines.IsEmpty(); i++) {
        CSplitLine* left = i == 0 ? structure.GetLeftBorder() : lines[i - 1];
        CSplitLine* right = i == lines.Size() ? structure.GetRightBorder() : lines[i];
        if (MergeEmptyColumn(structure, left, right)) {
            return true;
        }
    }
    return false;
}

void CEmptyTableCellsMerger::Merge(CTableStructure& structure) {
    if (!IsMergedKind(structure.GetKind())) {
        return;
    }
    scratch.SetBufferSize(std::max(structure.GetColumnCount(), structure.GetRowCount()));
    CTableCellsStructure& cells = structure.GetCells();
    for (CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
        // Carries on from the returned cell, as the one passed in may have been absorbed by the
        // merge.
        cell = MergeBox(structure, cell);
    }
    while (MergeRowPass(structure)) {
    }
    while (MergeColumnPass(structure)) {
    }
}
