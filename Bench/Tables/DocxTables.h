// The tables of a DOCX document as grids of cells: a cell's place, its
// spans (w:gridSpan, w:vMerge) and its text (its paragraphs joined by
// spaces).
#pragma once

#include <string>
#include <vector>

#include "TablePageSet.h"

namespace TablesBench {

// The tables of the document in their order; none when it does not open.
std::vector<EngineTesting::CTruthTable> DocxTables(const std::string& path);

} // namespace TablesBench
