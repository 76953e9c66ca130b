#pragma once

// Table structures built by hand for the rating tests: a rectangle cut by row and
// column lines of chosen kinds, the page's text lines moved into its cells, and each
// cell's content the union of its lines.

#include <initializer_list>

#include "DrawnTablePage.h"
#include "Stages/Tables/TableStructure.h"
#include "Stages/Tables/TableSplitPointMerging.h"

struct CGridLines {
    std::initializer_list<int> columns;
    std::initializer_list<int> rows;
    // The kind of every inner line and of the borders; 0 leaves the borders out.
    std::uint32_t innerKind = SPK_White;
    std::uint32_t borderKind = 0;
};

inline CSplitLine* GridLine(bool horizontal, int position, int from, int to, std::uint32_t kind) {
    const CRectangularArea band = horizontal ? CRectangularArea(from, position - 2, to, position + 2)
                                             : CRectangularArea(position - 2, from, position + 2, to);
    return NewSplitLine(new CSplitPoint(horizontal, band, kind));
}

// The structure over the rectangle; the page's lines move into it. Fully ruled when
// every line and border is explicit.
inline CTableStructurePtr MakeGrid(CDrawnTablePage& page, const CRectangularArea& table, int textHeight,
                                   const CGridLines& grid, TableStructureKind kind = TableStructureKind::General) {
    const CTableBandArray bands;
    CSplitLineOwner borders[4];
    if (grid.borderKind != 0) {
        borders[CS_Left].reset(GridLine(false, table.left, table.top, table.bottom, grid.borderKind));
        borders[CS_Top].reset(GridLine(true, table.top, table.left, table.right, grid.borderKind));
        borders[CS_Right].reset(GridLine(false, table.right, table.top, table.bottom, grid.borderKind));
        borders[CS_Bottom].reset(GridLine(true, table.bottom, table.left, table.right, grid.borderKind));
    }
    CTableStructurePtr structure(new CTableStructure(table, textHeight, kind, page.lines, bands, bands,
                                                     borders[CS_Left].get(), borders[CS_Top].get(),
                                                     borders[CS_Right].get(), borders[CS_Bottom].get()));
    CSplitLineArray rows;
    CSplitLineArray columns;
    for (const int y : grid.rows) {
        rows.Add(GridLine(true, y, table.left, table.right, grid.innerKind));
    }
    for (const int x : grid.columns) {
        columns.Add(GridLine(false, x, table.top, table.bottom, grid.innerKind));
    }
    structure->SetSplitLines(borders[CS_Left], borders[CS_Top], borders[CS_Right], borders[CS_Bottom], rows, columns);
    structure->Finish();
    CTableCellsStructure& cells = structure->GetCells();
    for (CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
        for (const CImageObject* object : cell->Objects) {
            cell->ContentRect.Union(cell->ContentRect, object->Rect());
        }
    }
    const bool ruled = (grid.innerKind & SPK_Explicit) != 0 && (grid.borderKind & SPK_Explicit) != 0;
    structure->Flags = ruled ? TSF_FullyRuled : 0;
    return structure;
}

// One word line of the text height centred in each cell of the grid positions.
inline void FillCells(CDrawnTablePage& page, std::initializer_list<int> xs, std::initializer_list<int> ys,
                      int textHeight, int wordWidth) {
    for (auto y = ys.begin(); y + 1 != ys.end(); ++y) {
        for (auto x = xs.begin(); x + 1 != xs.end(); ++x) {
            const int left = (*x + *(x + 1) - wordWidth) / 2;
            const int top = (*y + *(y + 1) - textHeight) / 2;
            page.TextAt(CRectangularArea(left, top, left + wordWidth, top + textHeight));
        }
    }
}
