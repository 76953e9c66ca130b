#pragma once

// One hypothesis of how a table rectangle divides into rows, columns and cells. Every
// boundary, outer or inner, is a split line: a split point with the cells before,
// after and across it. A generator makes and finishes a structure in one fixed
// sequence: construction, SetSplitLines, MergeCells, RemoveUnusedSplitLines, Finish.
// After that only the rating fields (total quality, flags, body bounds), the two
// cached rectangles and the cells' content rectangles change.

#include <memory>

#include "OxObj/Array.h"
#include "OxObj/Object.h"
#include "Core/Objects/ImageObject.h"
#include "Stages/Tables/TableCellsStructure.h"
#include "Stages/Tables/TableTypes.h"

class CSplitLine {
public:
    explicit CSplitLine(CSplitPoint* point) : Point(point) {}
    CSplitPointPtr Point;
    // Cells whose bottom (row line) or right (column line) side lies on the line.
    OxObj::CArray<CTableCell*> CellsBefore;
    // Cells whose top or left side lies on the line.
    OxObj::CArray<CTableCell*> CellsAfter;
    // Cells spanning across the line; always empty for a border.
    OxObj::CArray<CTableCell*> CellsCrossing;

    bool IsHorizontal() const { return Point->IsHorizontal; }
    int Position() const { return Point->Position; }
};

using CSplitLineOwner = std::unique_ptr<CSplitLine>;
using CSplitLineArray = OxObj::CPointerArray<CSplitLine>;

class CTableStructure : public OxObj::CFastObject, public CRectangularArea {
public:
    // One cell over the rectangle bounded by the four borders (each may be null, and
    // not yet owned); the objects move from the caller's list into the structure's.
    CTableStructure(const CRectangularArea& table, int textHeight, TableStructureKind kind, CImageObjectList& objects,
                    const CTableBandArray& rowBands, const CTableBandArray& columnBands, CSplitLine* left,
                    CSplitLine* top, CSplitLine* right, CSplitLine* bottom);
    ~CTableStructure() override;

    // Cuts the cells along every inner line and takes ownership of the borders and of
    // the inner lines (the caller's slots and arrays end empty).
    void SetSplitLines(CSplitLineOwner& left, CSplitLineOwner& top, CSplitLineOwner& right, CSplitLineOwner& bottom,
                       CSplitLineArray& horizontal, CSplitLineArray& vertical);
    // The irregular-cells and common-text mergers, the joining of spanning
    // heads and of wrapped rows, and the empty-cells merger, in this order.
    void MergeCells();
    // A head in the table's top row that stands centred over the empty cells
    // beside it (a year over its quarters) takes them in, where no rule
    // parts them and the columns below hold contents.
    void MergeSpanningHeads();
    // Rows whose text stands much closer to the row above than the table's rows
    // stand to each other (the lines of a wrapped header or label) join it, cell
    // by cell, where no rule parts them and each cell meets one cell of its width.
    void MergeWrappedRows();
    // Drops the inner lines no cell bounds any more. Internal error for an unused border.
    void RemoveUnusedSplitLines();
    // Rebuilds every split line's lists of cells before, after and across it.
    void Finish();
    void SetBodyBounds(int leadingColumns, int leadingRows, int trailingColumns, int trailingRows);
    // The table rectangle without the leading and trailing rows and columns.
    CRectangularArea GetBodyRect() const;
    // The body rectangle through the structure's cache.
    const CRectangularArea& CachedBodyRect();
    // The union of the cells' content rectangles.
    CRectangularArea GetFrameRect() const;
    // True when the number of cells differs from (rows) x (columns).
    bool HasMergedCells() const;

    int GetId() const { return id; }
    int GetTextHeight() const { return textHeight; }
    TableStructureKind GetKind() const { return kind; }
    CImageObjectList& GetObjects() { return objects; }
    CTableCellsStructure& GetCells() { return *cells; }
    const CTableCellsStructure& GetCells() const { return *cells; }
    CSplitLine* GetLeftBorder() const { return leftBorder.get(); }
    CSplitLine* GetTopBorder() const { return topBorder.get(); }
    CSplitLine* GetRightBorder() const { return rightBorder.get(); }
    CSplitLine* GetBottomBorder() const { return bottomBorder.get(); }
    const CSplitLineArray& GetHorzSplitLines() const { return horizontal; }
    const CSplitLineArray& GetVertSplitLines() const { return vertical; }
    int GetRowCount() const { return horizontal.Size() + 1; }
    int GetColumnCount() const { return vertical.Size() + 1; }
    int GetLeadingColumns() const { return leadingColumns; }
    int GetLeadingRows() const { return leadingRows; }
    int GetTrailingColumns() const { return trailingColumns; }
    int GetTrailingRows() const { return trailingRows; }
    const CTableBandArray& GetRowBands() const { return rowBands; }
    const CTableBandArray& GetColumnBands() const { return columnBands; }

    CQuality TotalQuality;
    std::uint32_t Flags = 0;
    CRectangularArea FrameRect;
    bool FrameRectValid = false;
    CRectangularArea BodyRect;
    bool BodyRectValid = false;

private:
    int id;
    int textHeight;
    TableStructureKind kind;
    CImageObjectList objects;
    std::unique_ptr<CTableCellsStructure> cells;
    CSplitLineOwner leftBorder;
    CSplitLineOwner topBorder;
    CSplitLineOwner rightBorder;
    CSplitLineOwner bottomBorder;
    CSplitLineArray horizontal;
    CSplitLineArray vertical;
    int leadingColumns = 0;
    int leadingRows = 0;
    int trailingColumns = 0;
    int trailingRows = 0;
    CTableBandArray rowBands;
    CTableBandArray columnBands;

    void AddCellToSplitLines(CTableCell* cell, CSplitLine* nearLine, CSplitLine* farLine, const CSplitLineArray& inner,
                             CSplitLine* nearBorder, CSplitLine* farBorder);
};

using CTableStructurePtr = OxObj::CPtr<CTableStructure>;
using CTableStructureArray = OxObj::CArray<CTableStructurePtr>;
