// The type size of a table read from a page image: one size for the table
// from its cells' measured sizes, whatever a misread cell or a column of
// figures measured; a heading row in larger type keeps its own.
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

// A worn 9-point table of four columns: its column of prices measured 7.5
// points, a depth 9.5, a header cell near the top rule 20. The table is set
// in 9 points throughout, its last column too. The same table under a
// heading row in 12 points, one of whose cells measured 9.5: the heading
// row keeps 12, the rest 9.
TEST(CellSizes, ATableTakesOneSizeAndAPlainlyLargerRowKeepsItsOwn) {
    for (const double heading : {9.0, 12.0}) {
        SCOPED_TRACE(heading);
        CDocTable table = TableOf(6, 4, 9);
        for (int c = 0; c < 4; c++) {
            table.Cells[static_cast<size_t>(c)].Paragraphs[0].FontSize = heading;
        }
        for (int r = 1; r < 6; r++) {
            table.Cells[static_cast<size_t>(r * 4 + 3)].Paragraphs[0].FontSize = 7.5;
        }
        table.Cells[6].Paragraphs[0].FontSize = 9.5;
        table.Cells[heading > 9 ? 1 : 0].Paragraphs[0].FontSize = heading > 9 ? 9.5 : 20;
        EvenMeasuredCellSizes(table, std::vector<bool>(table.Cells.size(), true));
        for (int r = 0; r < 6; r++) {
            for (int c = 0; c < 4; c++) {
                EXPECT_EQ(SizeAt(table, r, c), r == 0 ? heading : 9) << "row " << r << " column " << c;
            }
        }
    }
}

// Cells whose sizes the page's own words gave keep them; a cell across
// columns, and a row of one cell measured large beside a plain one, take the
// table's median.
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
    // Row 1 holds a 9 and a misread 18: the table's median, 9.
    EXPECT_EQ(SizeAt(table, 1, 1), 9);
    EXPECT_EQ(SizeAt(table, 4, 0), 9);
    EXPECT_EQ(table.Cells.back().Paragraphs[1].FontSize, 9);
    EXPECT_EQ(SizeAt(table, 3, 0), 9);
}

} // namespace EngineTesting
