// The type size of a table read from a page image: one size per column from
// its cells' measured sizes, whatever one misread cell measured.
#include <gtest/gtest.h>

#include <vector>

#include "Export/Model/CellSizes.h"

namespace EngineTesting {

using namespace Engine::Export;

namespace {

// A table of rows x columns cells, each with one paragraph at `points`.
CDocTable TableOf(int rows, int columns, double points) {
    CDocTable table;
    table.Rows = rows;
    table.Columns = columns;
    for (int r = 0; r < rows; r++) {
        for (int c = 0; c < columns; c++) {
            CDocCell cell;
            cell.Row = r;
            cell.Column = c;
            cell.Paragraphs.resize(1);
            cell.Paragraphs[0].FontSize = points;
            table.Cells.push_back(cell);
        }
    }
    return table;
}

double SizeAt(const CDocTable& table, int row, int column) {
    const CDocCell* cell = table.CellAt(row, column);
    return cell != nullptr && !cell->Paragraphs.empty() ? cell->Paragraphs[0].FontSize : -1;
}

} // namespace

// A worn 9-point table: a header cell near the top rule measured 20 points,
// a figure cell 8; each column is set at its own cells' size.
TEST(CellSizes, EachColumnTakesItsCellsMedianSize) {
    CDocTable table = TableOf(5, 3, 9);
    for (int r = 0; r < 5; r++) {
        table.Cells[static_cast<size_t>(r * 3 + 2)].Paragraphs[0].FontSize = 10.5; // a column set larger
    }
    table.Cells[0].Paragraphs[0].FontSize = 20;
    table.Cells[4].Paragraphs[0].FontSize = 8;
    table.Cells[14].Paragraphs[0].FontSize = 19.5;
    EvenMeasuredCellSizes(table, std::vector<bool>(table.Cells.size(), true));
    for (int r = 0; r < 5; r++) {
        EXPECT_EQ(SizeAt(table, r, 0), 9) << "row " << r;
        EXPECT_EQ(SizeAt(table, r, 1), 9) << "row " << r;
        EXPECT_EQ(SizeAt(table, r, 2), 10.5) << "row " << r;
    }
}

// Cells whose sizes the page's own words gave keep them; a cell across
// columns, and a column of too few measured cells, take the table's median.
TEST(CellSizes, OwnSizesStayAndSpanningOrSparseCellsTakeTheTablesSize) {
    CDocTable table = TableOf(4, 2, 9);
    std::vector<bool> measured(table.Cells.size(), true);
    table.Cells[1].Paragraphs[0].FontSize = 14; // own words of a title
    measured[1] = false;
    table.Cells[3].Paragraphs[0].FontSize = 18; // a misread height
    measured[5] = false;
    measured[7] = false;
    CDocCell across;
    across.Row = 4;
    across.ColumnSpan = 2;
    across.Paragraphs.resize(2);
    across.Paragraphs[0].FontSize = 16;
    across.Paragraphs[1].FontSize = 7;
    table.Rows = 5;
    table.Cells.push_back(across);
    measured.push_back(true);
    EvenMeasuredCellSizes(table, measured);
    EXPECT_EQ(SizeAt(table, 0, 1), 14);
    // Column 1 has one measured cell left (18): the table's median, 9.
    EXPECT_EQ(SizeAt(table, 1, 1), 9);
    EXPECT_EQ(SizeAt(table, 4, 0), 9);
    EXPECT_EQ(table.Cells.back().Paragraphs[1].FontSize, 9);
    EXPECT_EQ(SizeAt(table, 3, 0), 9);
}

} // namespace EngineTesting
