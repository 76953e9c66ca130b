#pragma once

// The table hypotheses of a region's ruling lines: closed frames of rules, groups of
// rules that cross one another, and parallel rules stacked at regular distances (with
// white gaps closed by two rules). Every length is a multiple or fraction of the mean
// line height h.

#include "Stages/TableFinder/TableObjectHypothesesFinder.h"

class CSeparatorsConglomerate;

// Runs the frame, orthogonal and parallel searches and appends their hypotheses, in
// this order, to out through the finder.
void FindSeparatorsHypotheses(CTableObjectHypothesesFinder& finder, const OxObj::CArray<CImageObject*>& black,
                              const OxObj::CArray<CImageObject*>& white, int h, CTableHypothesisArray& out);

// The rectangle cut to where the conglomerate's horizontal and then vertical
// separators cover it at least (most / 8 + 1) times; empty when nothing covers it.
CRectangularArea TrimToSeparatorCoverage(const CSeparatorsConglomerate& conglomerate, const CRectangularArea& rect);
