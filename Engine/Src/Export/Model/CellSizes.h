// The type size of a table's cells read from a page image: one size per
// column, the median of the sizes measured in the column's cells. A cell of a
// few worn figures, or one whose letters meet a rule, measures far off its
// neighbours (20 points in a 9-point table), and a table set cell by cell at
// such sizes reads as a patchwork. A column with fewer measured cells than a
// few, and a cell across columns, take the median of the whole table. Sizes
// given by the page's own words stay as they are.
#pragma once

#include <vector>

#include "DocumentModel.h"

namespace Engine::Export {

// `measured` holds, for each of the table's cells in their order, whether
// its size was measured on the image.
void EvenMeasuredCellSizes(CDocTable& table, const std::vector<bool>& measured);

} // namespace Engine::Export
