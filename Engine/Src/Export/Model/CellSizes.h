// The type size of a table's cells read from a page image. A table is set in
// one size: the median of the sizes measured in its cells. A cell of a few
// worn figures, or one whose letters meet a rule, measures far off its
// neighbours (20 points in a 9-point table, or a column of figures 7.5), and
// a table set cell by cell or column by column at such sizes reads as a
// patchwork. Only a row whose cells measure plainly larger than the table
// (a heading row in larger type) keeps its own median. Sizes given by the
// page's own words stay as they are.
#pragma once

#include <vector>

#include "DocumentModel.h"

namespace Engine::Export {

// `measured` holds, for each of the table's cells in their order, whether
// its size was measured on the image.
void EvenMeasuredCellSizes(CDocTable& table, const std::vector<bool>& measured);

// Whether a size is plainly larger than the table's size (a heading row's).
bool PlainlyLargerCellSize(double points, double tableSize);

} // namespace Engine::Export
