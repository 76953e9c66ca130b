/*
 * Adapts an analysed table structure to the model interface by translating its split lines into
 * the split points they carry. The constructor copies the row and column points into arrays, while
 * the rectangle, borders and cells are read from the structure on each call. AnalyzeAgain runs a
 * new analysis over the same rectangle and wraps its result in another object of this class.
 */
#include "Stages/TableFinder/FoundTableStructure.h"

#include "Stages/Tables/TableAnalyzer.h"

namespace {

// Cells and borders may lack a split line, and a missing line becomes a null point.
CSplitPoint* PointOf(const CSplitLine* line) { return line != nullptr ? line->Point.Get() : nullptr; }

} // namespace

CFoundTableStructure::CFoundTableStructure(CTableStructure* structure) : structure(structure) {
    // The arrays are filled once, so split lines added to the structure later will not appear in
    // them.
    for (const CSplitLine* line : structure->GetHorzSplitLines()) {
        horizontal.Add(line->Point);
    }
    for (const CSplitLine* line : structure->GetVertSplitLines()) {
        vertical.Add(line->Point);
    }
}

CRectangularArea CFoundTableStructure::GetRect() const { return *structure; }

int CFoundTableStructure::GetSizeCount() const { return structure->GetHorzSplitLines().Size(); }

CSplitPoint* CFoundTableStructure::GetBorder(TTableBorderSide side) const {
    switch (side) {
    case TBS_Left:
        return PointOf(structure->GetLeftBorder());
    case TBS_Top:
        return PointOf(structure->GetTopBorder());
    case TBS_Right:
        return PointOf(structure->GetRightBorder());
    case TBS_Bottom:
        return PointOf(structure->GetBottomBorder());
    }
    return nullptr;
}

// Cells are appended and the array is not cleared first, so a caller reusing an array keeps its
// earlier entries.
void CFoundTableStructure::GetCells(OxObj::CArray<CTableModelCell>& cells) const {
    const CTableCellsStructure& all = structure->GetCells();
    for (const CTableCell* cell = all.GetFirstCell(); cell != nullptr; cell = all.GetNextCell(cell)) {
        CTableModelCell out;
        out.ContentRect = cell->ContentRect;
        out.Left = PointOf(cell->GetSplitLine(CS_Left));
        out.Top = PointOf(cell->GetSplitLine(CS_Top));
        out.Right = PointOf(cell->GetSplitLine(CS_Right));
        out.Bottom = PointOf(cell->GetSplitLine(CS_Bottom));
        cells.Add(out);
    }
}

OxObj::CPtr<CTableModelStructure> CFoundTableStructure::AnalyzeAgain(CExtractedImageObjects& objects) const {
    const CRectangularArea rect = *structure;
    CImageObjectList lines;
    CImageObjectList additional;
    CObjectsMap<CImageObject> map;
    // The line lists and the map start empty and are prepared here, so this call must come before
    // the analyzer is built from them. Only the rectangle is carried over from the present
    // structure.
    PrepareTableLines(rect, objects, lines, additional, map);
    CTableAnalyzer analyzer(rect, objects, false, lines, additional, map);
    CTableStructurePtr again = analyzer.Analyze(AllTableStructureKinds, false, true);
    if (again.IsNull()) {
        return nullptr;
    }
    // The new wrapper keeps its own reference, so the structure outlives the local pointer.
    return OxObj::CPtr<CTableModelStructure>(new CFoundTableStructure(again.Get()));
}
