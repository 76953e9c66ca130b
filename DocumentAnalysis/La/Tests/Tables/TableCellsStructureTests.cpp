#include <gtest/gtest.h>

#include <initializer_list>

#include "Tests/DrawnTablePage.h"
#include "Stages/Tables/TableSplitPointMerging.h"
#include "TestSupport/InternalErrorCatcher.h"

namespace {

// A structure over (0, 0, 400, 200) cut by a white row line at y = 100 and a column
// line at x = 200 (ruled when asked).
struct CGrid {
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
    EXPECT_EQ(topLeft->GetNeighbourCount(CS_Left), 0);
    EXPECT_EQ(topLeft->GetNeighbourCount(CS_Top), 0);
    EXPECT_FALSE(grid.structure->HasMergedCells());
}

TEST(TableCellsStructure, MergingWithTheRightNeighbourUpdatesTheCellsBelow) {
    CGrid grid(false);
    CTableCellsStructure& cells = grid.structure->GetCells();
    CTableCell* topLeft = cells.GetFirstCell();
    cells.MergeWithNeighbours(topLeft, CS_Right);
    ASSERT_EQ(cells.GetCellCount(), 3);
    EXPECT_TRUE(cells.IsValid());
    EXPECT_EQ(*topLeft, CRectangularArea(0, 0, 400, 100));
    EXPECT_EQ(topLeft->GetNeighbourCount(CS_Bottom), 2);
    const CTableCell* bottomLeft = cells.GetNextCell(topLeft);
    EXPECT_EQ(bottomLeft->GetSingleNeighbour(CS_Top), topLeft);
    EXPECT_EQ(cells.GetNextCell(bottomLeft)->GetSingleNeighbour(CS_Top), topLeft);
    EXPECT_FALSE(topLeft->IsSideSpannedByNeighbours(CS_Top));
    EXPECT_TRUE(topLeft->IsSideSpannedByNeighbours(CS_Bottom));
    // The column line now bounds only the lower cells; cleaning keeps it.
    grid.structure->RemoveUnusedSplitLines();
    grid.structure->Finish();
    EXPECT_EQ(grid.structure->GetColumnCount(), 2);
    EXPECT_TRUE(grid.structure->HasMergedCells());
    ASSERT_EQ(grid.structure->GetVertSplitLines()[0]->CellsAfter.Size(), 1);
}

TEST(TableCellsStructure, WordStraddlingACutStaysWhereEnoughOfItLies) {
    CDrawnTablePage page;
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
        CGrid grid(c.ruledColumn, c.contentsBelowRight
                                          ? std::initializer_list<CImageObject*>{head, belowLeft, belowRight}
                                          : std::initializer_list<CImageObject*>{head, belowLeft});
        grid.structure->MergeSpanningHeads();
        const CTableCellsStructure& cells = grid.structure->GetCells();
        EXPECT_EQ(cells.GetCellCount(), c.cells);
        EXPECT_TRUE(cells.IsValid());
        if (c.cells == 3) {
            EXPECT_EQ(*cells.GetFirstCell(), CRectangularArea(0, 0, 400, 100));
        }
    }
}

TEST(TableCellsStructure, SideRuledByFractionAndCellSideErrors) {
    CGrid grid(true);
    const CTableCell* topLeft = grid.structure->GetCells().GetFirstCell();
    EXPECT_TRUE(topLeft->IsSideRuled(CS_Right, OxObj::rational(1, 1)));
    EXPECT_FALSE(topLeft->IsSideRuled(CS_Bottom, OxObj::rational(1, 2)));
    EXPECT_EQ(topLeft->GetInnerRect(), CRectangularArea(0, 0, 198, 100));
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
    EXPECT_EQ(structure->GetBodyRect(), CRectangularArea(0, 0, 400, 500));
    CSplitLineOwner none[4];
    CSplitLineArray rows;
    CSplitLineArray columns;
    for (const int y : {100, 200, 300, 400}) {
        rows.Add(NewSplitLine(new CSplitPoint(true, CRectangularArea(0, y - 2, 400, y + 2), SPK_Black)));
    }
    structure->SetSplitLines(none[0], none[1], none[2], none[3], rows, columns);
    structure->SetBodyBounds(0, 1, 0, 1);
    EXPECT_EQ(structure->GetBodyRect(), CRectangularArea(0, 100, 400, 400));
    EXPECT_TRUE(rows.IsEmpty());
}
