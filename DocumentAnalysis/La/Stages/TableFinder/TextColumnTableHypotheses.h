#pragma once

// The table hypotheses of narrow text columns standing side by side: zones grown from
// every narrow, tall seed column over the neighbouring columns that fit it, accepted
// with at least three columns (or two with a vertical rule among them).

#include "Stages/TableFinder/TableObjectHypothesesFinder.h"

// One text column of the region and the text lines assigned to it.
struct TableTextColumn {
    CRectangularArea rect;
    std::int32_t alignment = 0;
    std::int32_t position = 0;
    OxObj::CArray<CImageObject*> lines;
};
using CTableTextColumnArray = OxObj::CArray<TableTextColumn>;

// Adds the hypotheses of the zones through the finder.
void FindTextHypotheses(CTableObjectHypothesesFinder& finder, const OxObj::CArray<CImageObject*>& black,
                        const OxObj::CArray<CImageObject*>& white, const CImageObjectList& lines, int h,
                        CTableHypothesisArray& out);

// How consistently the rows of two columns line up: lowered by the lines of either
// that span two rows of the other.
CQuality RateColumnPairConsistency(const TableTextColumn& a, const TableTextColumn& b, int h);
