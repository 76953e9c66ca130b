/*
 * Joins neighbouring cells when text of one reaches across the side between them. MergeCells
 * repeats MergeNextPair, which goes through the cells and their sides and asks ShouldMerge. That
 * needs a side free of solid split points, then weighs each line by its overhang and by whether
 * the neighbour lists it too. After a merge the search starts again from the first cell, because
 * the neighbours have changed.
 */
#include "Stages/Tables/Generators/CommonTextTableCellsMerger.h"

#include <algorithm>

#include "OxObj/Exception.h"
#include "Stages/Tables/TableGeneratorSplitPoints.h"
#include "Stages/Tables/TableTextLines.h"

namespace {

// A solid kind on the side rules a merge out; an explicit one only makes the tests in ShouldMerge
// stricter.
const std::uint32_t solidMask = SPK_Black | SPK_Dotted | SPK_Inversion;
const std::uint32_t explicitMask = SPK_Explicit;

bool HasLine(const CTableCell& cell, const CImageObject* line) {
    for (const CImageObject* object : cell.Objects) {
        if (object == line) {
            return true;
        }
    }
    return false;
}

// Positive when the line sticks out past the side: a cell ending at 200 and a line ending at 212
// give 12 on the right.
int Overhang(const CTableCell& cell, const CImageObject& line, int side) {
    switch (side) {
    case CS_Left:
        return cell.left - line.left;
    case CS_Right:
        return line.right - cell.right;
    case CS_Top:
        return cell.top - line.top;
    default:
        return line.bottom - cell.bottom;
    }
}

} // namespace

void MergeCommonTextCells(CTableStructure& structure) { CCommonTextTableCellsMerger().MergeCells(structure); }

void CCommonTextTableCellsMerger::MergeCells(CTableStructure& structure) {
    const TableStructureKind kind = structure.GetKind();
    if (kind == TableStructureKind::TwoTextColumns) {
        return;
    }
    scratch.SetBufferSize(std::max(structure.GetHorzSplitLines().Size(), structure.GetVertSplitLines().Size()) + 1);
    while (MergeNextPair(structure)) {
    }
}

bool CCommonTextTableCellsMerger::MergeNextPair(CTableStructure& structure) {
    CTableCellsStructure& cells = structure.GetCells();
    for (CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
        for (int side : {CS_Left, CS_Right, CS_Top, CS_Bottom}) {
            if (cell->GetNeighbourCount(side) != 1 || !cell->IsSideSpannedByNeighbours(side) ||
                !ShouldMerge(structure, *cell, side)) {
                continue;
            }
            structure.FrameRectValid = false;
            cells.MergeWithNeighbours(cell, side);
            return true;
        }
    }
    return false;
}

const CSplitPoint& CCommonTextTableCellsMerger::SidePoint(const CTableCell& cell, int side) const {
    static const int missingLines[4] = {650, 690, 670, 710};
    const CSplitLine* line = cell.GetSplitLine(side);
    if (line == nullptr || line->Point.IsNull()) {
        OX_INTERNAL_ERROR_AT("CommonTextTableCellsMerger", missingLines[side]);
    }
    const CSplitPoint& point = *line->Point;
    const bool horizontalSide = side == CS_Top || side == CS_Bottom;
    if (point.IsHorizontal != horizontalSide) {
        OX_INTERNAL_ERROR_AT("CommonTextTableCellsMerger", missingLines[side] + 2);
    }
    return point;
}

// A point of the masked kind closes the side only where one of its pieces meets the cell,
// shortened by e/4 at both ends. With e = 20 a cell from 100 to 140 is tested from 105 to 135, so
// a piece ending at 105 leaves it open. For the explicit mask, a cell holding a line with flag 0x1
// is judged by the point's flags alone.
bool CCommonTextTableCellsMerger::IsSideOpen(const CTableCell& cell, int side, std::uint32_t mask, int e) const {
    const CSplitPoint& point = SidePoint(cell, side);
    if (mask == explicitMask) {
        for (const CImageObject* line : cell.Objects) {
            if ((line->Flags() & 0x1) != 0) {
                return (point.Flags & explicitMask) == 0;
            }
        }
    }
    if ((point.Flags & mask) == 0) {
        return true;
    }
    const int shrink = e / 4;
    const bool vertical = side == CS_Left || side == CS_Right;
    const int start = (vertical ? cell.top : cell.left) + shrink;
    const int end = (vertical ? cell.bottom : cell.right) - shrink;
    for (const CSplitInterval& piece : point.Intervals) {
        if ((piece.flags & mask) == 0) {
            continue;
        }
        const int a = vertical ? piece.rect.top : piece.rect.left;
        const int b = vertical ? piece.rect.bottom : piece.rect.right;
        if (a < end && start < b) {
            return false;
        }
    }
    return true;
}

// With e = 32 the tolerance is 5 sideways and 10 up or down; an explicit point halves these,
// rounded up, to 3 and 5.
int CCommonTextTableCellsMerger::GetOverhangTolerance(const CTableCell& cell, int side, int e) const {
    int c = side == CS_Left || side == CS_Right ? e / 6 : e / 3;
    if ((SidePoint(cell, side).Flags & explicitMask) != 0) {
        c = c > 0 ? (c + 1) / 2 : (c - 1) / 2;
    }
    return c;
}

bool CCommonTextTableCellsMerger::ShouldMerge(CTableStructure& structure, CTableCell& cell, int side) {
    const CTableCell& neighbour = *cell.GetSingleNeighbour(side);
    const int e = structure.GetTextHeight();
    if (cell.Objects.IsEmpty() || !IsSideOpen(cell, side, solidMask, e)) {
        return false;
    }
    if (side == CS_Top || side == CS_Bottom) {
        scratch.Empty();
        cell.GetNeighbours(CS_Top, scratch);
        // When this test holds, a vertical merge is possible only into an empty neighbour, which
        // keeps filled rows apart.
        if (IsInBodyRect(&cell, structure, scratch) && !neighbour.Objects.IsEmpty()) {
            return false;
        }
    }
    const bool loose = IsSideOpen(cell, side, explicitMask, e);
    const int c = GetOverhangTolerance(cell, side, e);
    for (const CImageObject* line : cell.Objects) {
        const int overhang = Overhang(cell, *line, side);
        if (!IsPlausibleTableLine(*line, e)) {
            // An implausible line counts only if it is thicker than e/4, overhangs by more than
            // twice the tolerance and is listed in both cells.
            if (e < 4 * line->MinSide() && overhang > 2 * c && HasLine(neighbour, line)) {
                return true;
            }
        } else if (loose) {
            // With e = 24 and no explicit point, c is 4 sideways: an overhang of 5 merges, one of
            // 2 only into an empty neighbour.
            if (overhang > c || (overhang > 0 && neighbour.Objects.IsEmpty())) {
                return true;
            }
        } else if (HasLine(neighbour, line)) {
            // Across a closed explicit side the overhang is not asked; the line must be listed in
            // both cells.
            return true;
        }
    }
    return false;
}
