#pragma once

// Merges the neighbouring cells of a table structure that share one piece of text: a
// heading spanning two columns, a number spilling over a column boundary, a wrapped
// cell. Pairs are merged one at a time, always the first qualifying pair in cell
// order, until none qualifies. Structures of two text columns are left alone.

#include "OxObj/Array.h"
#include "Stages/Tables/TableStructure.h"

class CCommonTextTableCellsMerger {
public:
    void MergeCells(CTableStructure& structure);
    // Merges the first qualifying pair; false when there is none.
    bool MergeNextPair(CTableStructure& structure);

    // Whether the split point on the cell's side lets text through, for the kind mask
    // (7 solid, 15 explicit). Internal error for a side without a split point of its
    // direction.
    bool IsSideOpen(const CTableCell& cell, int side, std::uint32_t mask, int e) const;
    int GetOverhangTolerance(const CTableCell& cell, int side, int e) const;
    bool ShouldMerge(CTableStructure& structure, CTableCell& cell, int side);

private:
    OxObj::CArray<CTableCell*> scratch;

    const CSplitPoint& SidePoint(const CTableCell& cell, int side) const;
};

// The merger as the structure's merging sequence calls it.
void MergeCommonTextCells(CTableStructure& structure);
