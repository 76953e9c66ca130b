/*
 * Checks how a table structure cuts its area into cells, links neighbouring cells and merges them,
 * using small grids with known coordinates. Split lines go in through SetSplitLines, after which
 * the cells can be walked in order with GetFirstCell and GetNextCell. The merging tests then call
 * one merging step directly and compare the number of cells left, with IsValid confirming that the
 * cells still fit together. Words are placed to fall just inside or outside a rule's limit, so
 * moving a coordinate by a few pixels can change the expected count.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "Tests/DrawnTablePage.h"
#include "Stages/Tables/TableSplitPointMerging.h"
#include "TestSupport/InternalErrorCatcher.h"

namespace {

// A structure over (0, 0, 400, 200) cut by a white row line at y = 100 and a column
// line at x = 200 (ruled when asked).
struct CGrid {
    // The structure is built from the objects and bands, so they are declared before it: members
    // are destroyed in reverse order, and the structure goes first.
    CImageObjectList objects;
    CTableBandArray bands;
    CTableStructurePtr structure;

    explicit CGrid(bool ruledColumn, std::initializer_list<CImageObject*> words = {}) {
        for (CImageObject* word : words) {
            objects.AddLast(word);
        }
        structure = new CTableStructure(CRectangularArea(0, 0, 400, 200), 40, TableStructureKind::General, objects,
                                        bands, bands, nullptr, nullptr, nullptr, nullptr);
        CSplitLineOwner none[4];
        CSplitLineArray rows;
        CSplitLineArray columns;
        // Cells meet at the middle of a split line whatever its thickness: this one covers 90 to
        // 110 and cuts at 100, and the column line covers 198 to 202 and cuts at 200.
        rows.Add(NewSplitLine(new CSplitPoint(true, CRectangularArea(0, 90, 400, 110), SPK_White)));
        columns.Add(NewSplitLine(
                new CSplitPoint(false, CRectangularArea(198, 0, 202, 200), ruledColumn ? SPK_Black : SPK_White)));
        structure->SetSplitLines(none[0], none[1], none[2], none[3], rows, columns);
    }
};

} // namespace

TEST(TableCellsStructure, CutGridListsCellsRowByRowWithTheirNeighbours) {
    CGrid grid(false);
    const CTableCellsStructure& cells = grid.structure->GetCells();
    // An ASSERT, because the walk below dereferences four cells in a row.
    ASSERT_EQ(cells.GetCellCount(), 4);
    const CTableCell* topLeft = cells.GetFirstCell();
    const CTableCell* topRight = cells.GetNextCell(topLeft);
    const CTableCell* bottomLeft = cells.GetNextCell(topRight);
    const CTableCell* bottomRight = cells.GetNextCell(bottomLeft);
    EXPECT_EQ(*topLeft, CRectangularArea(0, 0, 200, 100));
    EXPECT_EQ(*topRight, CRectangularArea(200, 0, 400, 100));
    EXPECT_EQ(*bottomLeft, CRectangularArea(0, 100, 200, 200));
    EXPECT_EQ(*bottomRight, CRectangularArea(200, 100, 400, 200));
    EXPECT_TRUE(cells.IsValid());
    EXPECT_EQ(topLeft->GetSingleNeighbour(CS_Right), topRight);
    EXPECT_EQ(topLeft->GetSingleNeighbour(CS_Bottom), bottomLeft);
    // The left and top sides lie on the table's edge, where there is no neighbour to count.
    EXPECT_EQ(topLeft->GetNeighbourCount(CS_Left), 0);
    EXPECT_EQ(topLeft->GetNeighbourCount(CS_Top), 0);
    EXPECT_FALSE(grid.structure->HasMergedCells());
}

TEST(TableCellsStructure, MergingWithTheRightNeighbourUpdatesTheCellsBelow) {
    CGrid grid(false);
    CTableCellsStructure& cells = grid.structure->GetCells();
    CTableCell* topLeft = cells.GetFirstCell();
    // The top left cell takes in its right neighbour and keeps its address, so topLeft stays
    // usable; the walk then goes straight on to the lower row.
    cells.MergeWithNeighbours(topLeft, CS_Right);
    ASSERT_EQ(cells.GetCellCount(), 3);
    EXPECT_TRUE(cells.IsValid());
    EXPECT_EQ(*topLeft, CRectangularArea(0, 0, 400, 100));
    EXPECT_EQ(topLeft->GetNeighbourCount(CS_Bottom), 2);
    const CTableCell* bottomLeft = cells.GetNextCell(topLeft);
    EXPECT_EQ(bottomLeft->GetSingleNeighbour(CS_Top), topLeft);
    EXPECT_EQ(cells.GetNextCell(bottomLeft)->GetSingleNeighbour(CS_Top), topLeft);
    // There is nothing above the merged cell to span its top, while the two lower cells together
    // cover its whole bottom side from 0 to 400.
    EXPECT_FALSE(topLeft->IsSideSpannedByNeighbours(CS_Top));
    EXPECT_TRUE(topLeft->IsSideSpannedByNeighbours(CS_Bottom));
    // The column line now bounds only the lower cells; cleaning keeps it.
    grid.structure->RemoveUnusedSplitLines();
    grid.structure->Finish();
    EXPECT_EQ(grid.structure->GetColumnCount(), 2);
    EXPECT_TRUE(grid.structure->HasMergedCells());
    // Only the lower right cell still begins at the column line, since the merged cell above runs
    // across it.
    ASSERT_EQ(grid.structure->GetVertSplitLines()[0]->CellsAfter.Size(), 1);
}

TEST(TableCellsStructure, WordStraddlingACutStaysWhereEnoughOfItLies) {
    CDrawnTablePage page;
    // The words end 8 and 4 pixels past the cut at 200. With a limit of 5, the first counts for
    // both cells and the second for the left cell alone.
    struct Case {
        int right;
        bool inRight;
    } cases[] = {{208, true}, {204, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right);
        // 40 wide and 10 high: dx = min(10, 5) = 5.
        CImageObject* word = page.Word(CRectangularArea(c.right - 40, 40, c.right, 50))->Clone(false);
        CGrid grid(false, {word});
        const CTableCell* topLeft = grid.structure->GetCells().GetFirstCell();
        const CTableCell* topRight = grid.structure->GetCells().GetNextCell(topLeft);
        EXPECT_EQ(topLeft->Objects.Size(), 1);
        EXPECT_EQ(topRight->Objects.Size(), c.inRight ? 1 : 0);
    }
}

TEST(TableStructure, AHeadCentredOverAnEmptyCellBesideItSpansIt) {
    CDrawnTablePage page;
    // The head always fits in the left cell, so the right one is empty. At 160 its middle is 178,
    // nearer to the table's middle at 200 than to the cell's at 100; at 82 its middle is exactly
    // 100 and it stays alone. The last two cases keep the first position and change one other
    // condition, which is enough to stop the merge.
    struct Case {
        const char* name;
        int headLeft; // the head is 36 wide, in the top left cell
        bool ruledColumn;
        bool contentsBelowRight;
        int cells;
    } cases[] = {
            {"centred over both columns", 160, false, true, 3},
            {"centred in its own cell", 82, false, true, 4},
            {"a rule parts the cells", 160, true, true, 4},
            {"nothing below the empty cell", 160, false, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImageObject* head = page.Word(CRectangularArea(c.headLeft, 40, c.headLeft + 36, 50))->Clone(false);
        CImageObject* belowLeft = page.Word(CRectangularArea(20, 140, 60, 150))->Clone(false);
        CImageObject* belowRight = page.Word(CRectangularArea(320, 140, 360, 150))->Clone(false);
        // Both arms spell out the list type because a bare braced list cannot be an operand of the
        // conditional operator.
        CGrid grid(c.ruledColumn, c.contentsBelowRight
                                          ? std::initializer_list<CImageObject*>{head, belowLeft, belowRight}
                                          : std::initializer_list<CImageObject*>{head, belowLeft});
        grid.structure->MergeSpanningHeads();
        const CTableCellsStructure& cells = grid.structure->GetCells();
        EXPECT_EQ(cells.GetCellCount(), c.cells);
        EXPECT_TRUE(cells.IsValid());
        // When merged, the head's cell has to cover the full width of the upper row, not just
        // lower the count.
        if (c.cells == 3) {
            EXPECT_EQ(*cells.GetFirstCell(), CRectangularArea(0, 0, 400, 100));
        }
    }
}

TEST(TableStructure, LinesOfWrappedCellsCloserThanTheRowsJoinTheirRow) {
    // Two columns of 10-high lines; a row line midway between each two lines.
    // The rows stand 20 apart; a wrapped line 3 below its row.
    CDrawnTablePage page;
    // Without joining there are two cells a line, so five lines make 10 cells and three make 6;
    // one joined pair of lines leaves 8. At an even pitch of 13 every gap is 3, so no gap stands
    // out as a wrapped line.
    struct Case {
        const char* name;
        std::vector<int> tops;
        bool rightCellsBelowFirst; // false: only the left cell of line 2 holds text
        int ruledLine;             // the row line drawn as a rule, or -1
        int cells;
    } cases[] = {
            {"a header over two lines", {0, 13, 43, 73, 103}, true, -1, 8},
            {"a label going on below", {0, 30, 43, 73, 103}, false, -1, 8},
            {"rows at one line pitch", {0, 13, 26, 39, 52}, true, -1, 10},
            {"a rule under the first line", {0, 13, 43, 73, 103}, true, 0, 10},
            {"too few rows to tell", {0, 13, 43}, true, -1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves 5 below the last word, as much as there is above the first.
        const int bottom = c.tops.back() + 20;
        CImageObjectList objects;
        for (size_t i = 0; i < c.tops.size(); i++) {
            const int top = c.tops[i];
            objects.AddLast(page.Word(CRectangularArea(20, top + 5, 80, top + 15))->Clone(false));
            // In the label case the third line has no right-hand word, which marks it as the rest
            // of the label above it.
            if (c.rightCellsBelowFirst || i != 2) {
                objects.AddLast(page.Word(CRectangularArea(320, top + 5, 360, top + 15))->Clone(false));
            }
        }
        CTableBandArray bands;
        CTableStructurePtr structure = new CTableStructure(
                CRectangularArea(0, 0, 400, static_cast<std::int16_t>(bottom)), 10, TableStructureKind::General,
                objects, bands, bands, nullptr, nullptr, nullptr, nullptr);
        CSplitLineOwner none[4];
        CSplitLineArray rows;
        CSplitLineArray columns;
        for (size_t i = 0; i + 1 < c.tops.size(); i++) {
            // Halfway between the bottom of one word and the top of the next: tops 0 and 13 give
            // words at 5 to 15 and 18 to 28, so y = 33 / 2 = 16.
            const int y = (c.tops[i] + 15 + c.tops[i + 1] + 5) / 2;
            rows.Add(NewSplitLine(new CSplitPoint(true, CRectangularArea(0, y - 1, 400, y + 1),
                                                  static_cast<int>(i) == c.ruledLine ? SPK_Black : SPK_White)));
        }
        columns.Add(NewSplitLine(new CSplitPoint(false, CRectangularArea(198, 0, 202, bottom), SPK_White)));
        structure->SetSplitLines(none[0], none[1], none[2], none[3], rows, columns);
        structure->MergeWrappedRows();
        const CTableCellsStructure& cells = structure->GetCells();
        EXPECT_EQ(cells.GetCellCount(), c.cells);
        EXPECT_TRUE(cells.IsValid());
        if (c.cells == 8) {
            // The joined cells span the first two lines (the label: its line and
            // the one below).
            const int joinedTop = c.rightCellsBelowFirst ? 0 : 1;
            const CTableCell* cell = cells.GetFirstCell();
            // Rows above the joined one still have two cells each, so skipping two per row lands
            // on the joined row's left cell.
            for (int skip = 0; skip < 2 * joinedTop; skip++) {
                cell = cells.GetNextCell(cell);
            }
            // One neighbour below shows that the join kept the columns apart; the two objects are
            // the words of both lines.
            EXPECT_EQ(cell->GetNeighbourCount(CS_Bottom), 1);
            EXPECT_EQ(cell->Objects.Size(), 2);
        }
    }
}

TEST(TableCellsStructure, SideRuledByFractionAndCellSideErrors) {
    CGrid grid(true);
    const CTableCell* topLeft = grid.structure->GetCells().GetFirstCell();
    // The rule runs along the whole side, so even the fraction 1/1 holds, while the white row line
    // fails at 1/2.
    EXPECT_TRUE(topLeft->IsSideRuled(CS_Right, OxObj::rational(1, 1)));
    EXPECT_FALSE(topLeft->IsSideRuled(CS_Bottom, OxObj::rational(1, 2)));
    // The inner rectangle stops at the near edge of the rule, 198 rather than 200, but the white
    // row line takes nothing off the bottom.
    EXPECT_EQ(topLeft->GetInnerRect(), CRectangularArea(0, 0, 198, 100));
    // A fraction above one and a side number of 4 are refused with an internal error; the check
    // accepts whichever source it names.
    EXPECT_FALSE(InternalErrorSourceOf([&] { topLeft->IsSideRuled(CS_Right, OxObj::rational(3, 2)); }).empty());
    EXPECT_FALSE(InternalErrorSourceOf([] { OppositeSide(4); }).empty());
    EXPECT_EQ(OppositeSide(CS_Top), CS_Bottom);
}

TEST(TableStructure, BodyRectangleLeavesOutHeaderRows) {
    CImageObjectList objects;
    CTableBandArray bands;
    CTableStructurePtr structure(new CTableStructure(CRectangularArea(0, 0, 400, 500), 40,
                                                     TableStructureKind::SingleLine, objects, bands, bands, nullptr,
                                                     nullptr, nullptr, nullptr));
    // Until body bounds are set, the body is the whole table.
    EXPECT_EQ(structure->GetBodyRect(), CRectangularArea(0, 0, 400, 500));
    CSplitLineOwner none[4];
    CSplitLineArray rows;
    CSplitLineArray columns;
    for (const int y : {100, 200, 300, 400}) {
        rows.Add(NewSplitLine(new CSplitPoint(true, CRectangularArea(0, y - 2, 400, y + 2), SPK_Black)));
    }
    structure->SetSplitLines(none[0], none[1], none[2], none[3], rows, columns);
    structure->SetBodyBounds(0, 1, 0, 1);
    // Four row lines make five rows. The body leaves out the first and the last, and keeps the
    // full width because there are no column lines.
    EXPECT_EQ(structure->GetBodyRect(), CRectangularArea(0, 100, 400, 400));
    // SetSplitLines takes the lines out of the caller's array, so rows cannot be used afterwards
    // to reach them.
    EXPECT_TRUE(rows.IsEmpty());
}
