// Letter-size pages of statistics tables drawn as a report writer draws them
// (ruled and borderless tables, headers over several lines and spanning
// columns, narrow figure columns, notes and a second table below a table, a
// chart beside a table, a table inside two-column text, a statistics release
// with two-line headers and notes, row labels over two lines), each with the
// cells of its tables as they should be found.
#pragma once

#include <string>
#include <vector>

#include "TestPdfWriter.h"

namespace EngineTesting {

// A cell as it should be found: its place in the grid and its text (the
// lines of a cell of several lines joined by spaces).
struct CTruthCell {
    int Row = 0;
    int Column = 0;
    int RowSpan = 1;
    int ColumnSpan = 1;
    std::string Text;
};

struct CTruthTable {
    std::vector<CTruthCell> Cells;
};

struct CTablePage {
    std::string Name;
    CTestPage Page;
    std::vector<CTruthTable> Tables; // in reading order
};

// The pages of the set.
std::vector<CTablePage> TablePageSet();

} // namespace EngineTesting
