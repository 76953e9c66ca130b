// The rows that head a table's columns: the leading rows without figures
// over rows of figures, which the DOCX and RTF writers mark to repeat where
// the table breaks over pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Export/Model/DocumentModel.h"

namespace EngineTesting {

using namespace Engine::Export;

namespace {

// A table of one-line cells from rows of texts; "<" continues the cell on
// its left, "^" the cell above.
CDocTable TableOf(const std::vector<std::vector<std::u16string>>& rows) {
    // The first row sets the number of columns and the cells are read without a bounds check, so
    // there must be a first row and no later row may be shorter than it.
    CDocTable table;
    table.Rows = static_cast<int>(rows.size());
    table.Columns = static_cast<int>(rows.front().size());
    for (int row = 0; row < table.Rows; row++) {
        for (int column = 0; column < table.Columns; column++) {
            const std::u16string& text = rows[row][column];
            // A covered place gets no cell of its own; the spans of the cell that covers it
            // account for it.
            if (text == u"<" || text == u"^") {
                continue;
            }
            CDocCell cell;
            cell.Row = row;
            cell.Column = column;
            // In the row "", "2019", "<", "2020", "<" the cell at column 1 takes in column 2 and
            // stops at "2020". The width is tested first, so the last column is never overrun.
            while (cell.Column + cell.ColumnSpan < table.Columns && rows[row][cell.Column + cell.ColumnSpan] == u"<") {
                cell.ColumnSpan++;
            }
            // Looks down the cell's first column only, so a cell that spans both ways needs its
            // "^" there.
            while (cell.Row + cell.RowSpan < table.Rows && rows[cell.Row + cell.RowSpan][column] == u"^") {
                cell.RowSpan++;
            }
            // An empty text still makes a cell, but one without paragraphs.
            if (!text.empty()) {
                CDocParagraph paragraph;
                paragraph.Lines.push_back({{{text, {}, {}}}, {}, 0});
                cell.Paragraphs.push_back(paragraph);
            }
            table.Cells.push_back(cell);
        }
    }
    return table;
}

} // namespace

TEST(TableHeaderRows, LeadingRowsWithoutFiguresHeadTheColumns) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::u16string>> rows;
        // The number of leading rows expected to count as heads, 0 where the table has none.
        int headers;
    };
    // The cases fix the limits of the rule. Years such as 2019 may head a column although they are
    // digits. Three rows of words over a single row with a figure give 0, not 3. "Product"
    // reaching over two head rows gives 2, but "Group" reaching down into the row of 12.1 and 13.4
    // gives 0, as a head cannot be cut off there.
    const std::vector<Case> cases = {
            {"one header row",
             {{u"Country", u"Population", u"Share %"}, {u"Austria", u"8,901", u"1.5"}, {u"Belgium", u"11,522", u"2.6"}},
             1},
            {"years as column heads",
             {{u"Region", u"2019", u"2020"}, {u"North", u"1,234", u"1,301"}, {u"South", u"998", u"1,010"}},
             1},
            {"two levels, the years spanning their quarters",
             {{u"", u"2019", u"<", u"2020", u"<"},
              {u"Product", u"Q1", u"Q2", u"Q1", u"Q2"},
              {u"Wheat", u"1,204", u"1,311", u"1,187", u"1,290"},
              {u"Barley", u"804", u"790", u"812", u"833"}},
             2},
            {"a head over two rows beside a spanning one",
             {{u"Product", u"2019", u"<"},
              {u"^", u"Q1", u"Q2"},
              {u"Wheat", u"1,204", u"1,311"},
              {u"Barley", u"804", u"790"}},
             2},
            {"figures in the first row", {{u"North", u"1,234"}, {u"South", u"998"}, {u"East", u"12.5"}}, 0},
            {"no figures anywhere", {{u"Name", u"Role"}, {u"Ann", u"Chair"}, {u"Bob", u"Clerk"}}, 0},
            {"more heads than rows of figures",
             {{u"Name", u"Role"}, {u"Ann", u"Chair"}, {u"Bob", u"Clerk"}, {u"Total", u"3"}},
             0},
            {"a label reaching from the heads into the figures",
             {{u"Group", u"Men", u"Women"}, {u"^", u"12.1", u"13.4"}, {u"Old", u"8.0", u"9.2"}},
             0},
            {"an empty first row is no head", {{u"", u""}, {u"North", u"1,234"}, {u"South", u"998"}}, 0},
    };
    for (const Case& test : cases) {
        // Names the table in a failure, since the cases share one check and the loop goes on after
        // a mismatch.
        SCOPED_TRACE(test.name);
        EXPECT_EQ(TableOf(test.rows).HeaderRowCount(), test.headers);
    }
}

} // namespace EngineTesting
