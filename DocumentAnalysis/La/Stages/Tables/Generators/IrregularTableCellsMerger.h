#pragma once

// Undoes the cuts a split line makes through a cell where the table has no rule: two
// neighbouring grid cells join when the side between them is open and the two are
// ruled alike along the join, so that the spanning cells of ruled tables come back.
// Works on explicit-separators, single-line and digit-body structures; in the last two
// it never merges sideways a cell within the body's columns nor downwards one within
// the body's rows.

#include "Stages/Tables/TableStructure.h"

class CIrregularTableCellsMerger {
public:
    void Merge(CTableStructure& structure);
    bool CanMergeRight(CTableStructure& structure, CTableCell* cell);
    bool CanMergeDown(CTableStructure& structure, CTableCell* cell);
    // True when the side has no rule worth keeping the cells apart.
    static bool IsSideOpen(const CTableStructure& structure, const CTableCell* cell, int side);

private:
    OxObj::CArray<CTableCell*> scratch;

    bool CanMerge(CTableStructure& structure, CTableCell* cell, int side);
    void MergePass(CTableStructure& structure, int side);
};
