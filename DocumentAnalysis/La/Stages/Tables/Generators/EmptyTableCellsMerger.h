#pragma once

// Joins grid cells where the table's real cells span several of them, in three ways
// driven by the ruling and by which cells hold objects: a run of grid cells inside one
// ruled frame whose inner sides are open becomes one cell; a band of mostly empty
// cells merges into the row above; a band of cells empty over most of the table's
// height merges into its left or right neighbours. Works on general,
// explicit-separators, single-line and digit-body structures.

#include "Stages/Tables/TableStructure.h"

class CEmptyTableCellsMerger {
public:
    void Merge(CTableStructure& structure);
    // The merged cell to continue from, or the given cell when nothing merged.
    CTableCell* MergeBox(CTableStructure& structure, CTableCell* cell);
    bool CanMergeRect(CTableStructure& structure, const CRectangularArea& rect);
    bool MergeEmptyRow(CTableStructure& structure, CSplitLine* top, CSplitLine* bottom);
    bool MergeEmptyColumn(CTableStructure& structure, CSplitLine* left, CSplitLine* right);
    // True when the side's split line carries no explicit ruling along the middle of the side.
    static bool IsSideOpen(const CTableStructure& structure, const CTableCell* cell, int side);

private:
    OxObj::CArray<CTableCell*> scratch;

    // Walks along a ruled outline from the cell (Algorithms 2) and returns the last cell reached.
    CTableCell* Walk(const CTableStructure& structure, CTableCell* cell, int ruledSide, int stepSide) const;
    bool MergeRowPass(CTableStructure& structure);
    bool MergeColumnPass(CTableStructure& structure);
};
