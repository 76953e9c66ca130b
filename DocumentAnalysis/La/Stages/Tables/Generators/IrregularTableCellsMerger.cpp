/*
 * Joins neighbouring cells of a finished grid in two passes, first rightwards and then downwards.
 * Each pass walks the cells, and CanMerge decides from the rules on the shared side, the body
 * rectangle and the sides along the join. The passes share the scratch array, which Merge sizes
 * beforehand.
 */
#include "Stages/Tables/Generators/IrregularTableCellsMerger.h"

#include <algorithm>

#include "OxObj/Exception.h"

namespace {

bool HoldsInvertedObject(const CTableCell* cell) {
    for (const CImageObject* object : cell->Objects) {
        if ((object->Flags() & 0x1) != 0) {
            return true;
        }
    }
    return false;
}

} // namespace

// Judged from the given cell: its own objects and its own stretch of the line count, so two cells
// on one line can get different answers.
bool CIrregularTableCellsMerger::IsSideOpen(const CTableStructure& structure, const CTableCell* cell, int side) {
    const CSplitLine* line = cell->GetSplitLine(side);
    if (line == nullptr) {
        return true;
    }
    const bool columnSide = side == CS_Left || side == CS_Right;
    // A left or right side must lie on a vertical line, a top or bottom side on a horizontal one.
    if (columnSide == line->IsHorizontal()) {
        OX_INTERNAL_ERROR();
        return true;
    }
    const CSplitPoint& point = *line->Point;
    if ((point.Flags & SPK_Explicit) == 0) {
        return true;
    }
    if (HoldsInvertedObject(cell)) {
        return false;
    }
    // A pure gradient edge closes the side whatever length it covers.
    if (point.Flags == SPK_Gradient) {
        return false;
    }
    const int start = columnSide ? cell->top : cell->left;
    const int end = columnSide ? cell->bottom : cell->right;
    int covered = 0;
    for (const CSplitInterval& interval : point.Intervals) {
        if ((interval.flags & SPK_Explicit) == 0) {
            continue;
        }
        const int from = std::max(start, columnSide ? int(interval.rect.top) : int(interval.rect.left));
        const int to = std::min(end, columnSide ? int(interval.rect.bottom) : int(interval.rect.right));
        covered += std::max(0, to - from);
    }
    // With a side of 100 and a text height of 40 the limit is min(50, 10) = 10, so 10 covered
    // pixels leave the side open and 11 close it.
    return covered <= std::min((end - start) / 2, structure.GetTextHeight() / 4);
}

bool CIrregularTableCellsMerger::CanMerge(CTableStructure& structure, CTableCell* cell, int side) {
    if (!IsSideOpen(structure, cell, side)) {
        return false;
    }
    cell->GetNeighbours(side, scratch);
    const bool sideways = side == CS_Right;
    const TableStructureKind kind = structure.GetKind();
    if (kind == TableStructureKind::SingleLine || kind == TableStructureKind::DigitBody) {
        const CRectangularArea& body = structure.CachedBodyRect();
        const auto withinBody = [&body, sideways](const CTableCell* c) {
            return sideways ? (c->left >= body.left && c->right <= body.right)
                            : (c->top >= body.top && c->bottom <= body.bottom);
        };
        // In the join direction, neither the cell nor a neighbour may lie within the body; the
        // other direction is not looked at.
        if (withinBody(cell)) {
            return false;
        }
        for (const CTableCell* neighbour : scratch) {
            if (withinBody(neighbour)) {
                return false;
            }
        }
    }
    const CTableCell* neighbour = cell->GetSingleNeighbour(side);
    const int along[2] = {sideways ? CS_Top : CS_Left, sideways ? CS_Bottom : CS_Right};
    // Both cells must agree on each side along the join, or the merged cell would be ruled along
    // just a part of its edge.
    for (const int s : along) {
        if (IsSideOpen(structure, cell, s) != IsSideOpen(structure, neighbour, s)) {
            return false;
        }
    }
    return true;
}

// Expects exactly one neighbour on that side. MergePass checks this before it calls CanMerge; a
// direct caller has to do so itself.
bool CIrregularTableCellsMerger::CanMergeRight(CTableStructure& structure, CTableCell* cell) {
    return CanMerge(structure, cell, CS_Right);
}

bool CIrregularTableCellsMerger::CanMergeDown(CTableStructure& structure, CTableCell* cell) {
    return CanMerge(structure, cell, CS_Bottom);
}

void CIrregularTableCellsMerger::MergePass(CTableStructure& structure, int side) {
    structure.FrameRectValid = false;
    CTableCellsStructure& cells = structure.GetCells();
    CTableCell* cell = cells.GetFirstCell();
    while (cell != nullptr) {
        if (cell->GetNeighbourCount(side) == 1 && cell->IsSideSpannedByNeighbours(side) &&
            CanMerge(structure, cell, side)) {
            structure.FrameRectValid = false;
            cells.MergeWithNeighbours(cell, side);
            // The grown cell is tested again before moving on, so a run of three open cells joins
            // in one visit.
            continue;
        }
        cell = cells.GetNextCell(cell);
    }
}

void CIrregularTableCellsMerger::Merge(CTableStructure& structure) {
    const TableStructureKind kind = structure.GetKind();
    if (kind != TableStructureKind::ExplicitSeparators && kind != TableStructureKind::SingleLine &&
        kind != TableStructureKind::DigitBody) {
        return;
    }
    scratch.SetBufferSize(std::max(structure.GetColumnCount(), structure.GetRowCount()));
    // Rightward joins come first so that widened cells can match below: an open block of two by
    // two becomes two wide cells, then one.
    MergePass(structure, CS_Right);
    MergePass(structure, CS_Bottom);
}
