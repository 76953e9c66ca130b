#include "Stages/Tables/TableStructure.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

#include "OxObj/Exception.h"
#include "OxObj/QuickSort.h"
#include "Core/Session/UniqueIdGenerator.h"
#include "Stages/Tables/Generators/EmptyTableCellsMerger.h"
#include "Stages/Tables/Generators/IrregularTableCellsMerger.h"
#include "Stages/Tables/TableConnections.h"

namespace {

CUniqueIdGenerator& StructureIds() {
    thread_local CUniqueIdGenerator generator;
    return generator;
}
// Registered at start-up, so that every session resets it.
const bool structureIdsRegistered = (StructureIds(), true);

int FindLine(const CSplitLineArray& lines, const CSplitLine* line) {
    for (int i = 0; i < lines.Size(); i++) {
        if (lines[i] == line) {
            return i;
        }
    }
    return -1;
}

void SortAlong(OxObj::CArray<CTableCell*>& cells, bool byLeft) {
    OxObj::QuickSort(cells.Ptr(), cells.Size(), [byLeft](const CTableCell* a, const CTableCell* b) {
        return byLeft ? a->left < b->left : a->top < b->top;
    });
}

void ClearLists(CSplitLine* line) {
    if (line != nullptr) {
        line->CellsBefore.SetSize(0);
        line->CellsAfter.SetSize(0);
        line->CellsCrossing.SetSize(0);
    }
}

void SortLists(CSplitLine* line) {
    if (line != nullptr) {
        const bool byLeft = line->IsHorizontal();
        SortAlong(line->CellsBefore, byLeft);
        SortAlong(line->CellsAfter, byLeft);
        SortAlong(line->CellsCrossing, byLeft);
    }
}

// Removes the inner lines that are not in the set, from the last to the first.
void RemoveUnused(CSplitLineArray& lines, const std::unordered_set<const CSplitLine*>& used) {
    for (int i = lines.Size() - 1; i >= 0; i--) {
        if (used.count(lines[i]) == 0) {
            lines.DeleteAt(i);
        }
    }
}

} // namespace

CTableStructure::CTableStructure(const CRectangularArea& table, int textHeight, TableStructureKind kind,
                                 CImageObjectList& objectsIn, const CTableBandArray& rowBandsIn,
                                 const CTableBandArray& columnBandsIn, CSplitLine* leftBorder, CSplitLine* topBorder,
                                 CSplitLine* rightBorder, CSplitLine* bottomBorder)
    : CRectangularArea(table), id(StructureIds().GetNextId()), textHeight(textHeight), kind(kind), rowBands(rowBandsIn),
      columnBands(columnBandsIn) {
    cells = std::make_unique<CTableCellsStructure>(table, objectsIn, leftBorder, topBorder, rightBorder, bottomBorder);
    objects.AddListLast(objectsIn);
}

CTableStructure::~CTableStructure() {
    // The cells refer to the objects and the split lines: they go first.
    cells.reset();
}

void CTableStructure::SetSplitLines(CSplitLineOwner& leftIn, CSplitLineOwner& topIn, CSplitLineOwner& rightIn,
                                    CSplitLineOwner& bottomIn, CSplitLineArray& horizontalIn,
                                    CSplitLineArray& verticalIn) {
    for (CSplitLine* line : horizontalIn) {
        CTableCell* next = nullptr;
        for (CTableCell* cell = cells->GetFirstCell(); cell != nullptr; cell = next) {
            next = cells->GetNextCell(cell);
            if (cell->top <= line->Position() && line->Position() < cell->bottom) {
                cells->CutHorizontally(cell, line);
            }
        }
    }
    for (CSplitLine* line : verticalIn) {
        CTableCell* next = nullptr;
        for (CTableCell* cell = cells->GetFirstCell(); cell != nullptr; cell = next) {
            next = cells->GetNextCell(cell);
            if (cell->left <= line->Position() && line->Position() < cell->right) {
                cells->CutVertically(cell, line);
            }
        }
    }
    leftBorder = std::move(leftIn);
    topBorder = std::move(topIn);
    rightBorder = std::move(rightIn);
    bottomBorder = std::move(bottomIn);
    horizontal.Empty();
    vertical.Empty();
    horizontalIn.MoveTo(horizontal);
    verticalIn.MoveTo(vertical);
}

namespace {

// The union of the cell's objects; empty without objects.
CRectangularArea ObjectsRect(const CTableCell& cell) {
    CRectangularArea rect;
    for (const CImageObject* object : cell.Objects) {
        rect.Union(rect, object->Rect());
    }
    return rect;
}

// Whether a cell below the cell holds objects: its column has contents.
bool HasContentsBelow(const CTableCell& cell) {
    OxObj::CArray<CTableCell*> below;
    cell.GetNeighbours(CS_Bottom, below);
    for (const CTableCell* neighbour : below) {
        if (!neighbour->Objects.IsEmpty()) {
            return true;
        }
    }
    return false;
}

// Whether the head in the cell spans its neighbour on the side: the
// neighbour is empty over a column with contents, no rule parts them, and
// the head's middle lies nearer to the middle of the two than to its own
// cell's.
bool SpansNeighbour(const CTableCell& cell, const CRectangularArea& head, int side) {
    if (cell.GetNeighbourCount(side) != 1 || !cell.IsSideSpannedByNeighbours(side) ||
        cell.IsSideRuled(side, OxObj::rational(1, 2))) {
        return false;
    }
    const CTableCell& neighbour = *cell.GetSingleNeighbour(side);
    if (!neighbour.Objects.IsEmpty() || !HasContentsBelow(neighbour)) {
        return false;
    }
    // Middles doubled, so that they stay whole.
    const int headMiddle = head.left + head.right;
    const int ownMiddle = cell.left + cell.right;
    const int joinedMiddle = std::min(cell.left, neighbour.left) + std::max(cell.right, neighbour.right);
    return std::abs(headMiddle - joinedMiddle) < std::abs(headMiddle - ownMiddle);
}

// The cells whose bottom side is the line, in list order.
OxObj::CArray<CTableCell*> CellsAbove(const CTableCellsStructure& cells, const CSplitLine* line) {
    OxObj::CArray<CTableCell*> above;
    for (CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
        if (cell->GetSplitLine(CS_Bottom) == line) {
            above.Add(cell);
        }
    }
    return above;
}

// The white between the text above the line and the text below it, where a
// cell above and the one cell below it both hold text; -1 when no column has
// text on both sides, or when a cell above meets more than one cell below or
// one of another width (a head over several columns), or the line is ruled.
int WhiteAcrossLine(const OxObj::CArray<CTableCell*>& above) {
    int white = -1;
    for (const CTableCell* cell : above) {
        if (cell->GetNeighbourCount(CS_Bottom) != 1 || cell->IsSideRuled(CS_Bottom, OxObj::rational(1, 2))) {
            return -1;
        }
        const CTableCell& below = *cell->GetSingleNeighbour(CS_Bottom);
        if (below.left != cell->left || below.right != cell->right) {
            return -1;
        }
        const CRectangularArea upper = ObjectsRect(*cell);
        const CRectangularArea lower = ObjectsRect(below);
        if (!upper.IsEmpty() && !lower.IsEmpty()) {
            const int gap = std::max(0, lower.top - upper.bottom);
            white = white == -1 ? gap : std::min(white, gap);
        }
    }
    return white;
}

} // namespace

void CTableStructure::MergeWrappedRows() {
    // Rows of text as far apart as the lines of a paragraph, where the table's
    // rows stand more than twice as far apart, are the lines of wrapped cells
    // (a header over two lines, a label that goes on below): their cells join.
    // A table set at one line pitch throughout keeps every row.
    constexpr int fewestGaps = 3;
    OxObj::CArray<int> whites;
    for (const CSplitLine* line : horizontal) {
        whites.Add(WhiteAcrossLine(CellsAbove(*cells, line)));
    }
    OxObj::CArray<int> known;
    for (const int white : whites) {
        if (white >= 0) {
            known.Add(white);
        }
    }
    if (known.Size() < fewestGaps) {
        return;
    }
    OxObj::QuickSort(known.Ptr(), known.Size());
    const int median = known[known.Size() / 2];
    for (int i = 0; i < horizontal.Size(); i++) {
        if (whites[i] < 0 || 2 * whites[i] >= median) {
            continue;
        }
        // Measured again: the rows above may have joined already.
        const OxObj::CArray<CTableCell*> above = CellsAbove(*cells, horizontal[i]);
        if (above.IsEmpty() || WhiteAcrossLine(above) < 0) {
            continue;
        }
        for (CTableCell* cell : above) {
            FrameRectValid = false;
            cells->MergeWithNeighbours(cell, CS_Bottom);
        }
    }
}

void CTableStructure::MergeSpanningHeads() {
    for (CTableCell* cell = cells->GetFirstCell(); cell != nullptr; cell = cells->GetNextCell(cell)) {
        if (cell->top != top || cell->bottom >= bottom || !HasContentsBelow(*cell)) {
            continue;
        }
        const CRectangularArea head = ObjectsRect(*cell);
        if (head.IsEmpty()) {
            continue;
        }
        for (const int side : {CS_Right, CS_Left}) {
            while (SpansNeighbour(*cell, head, side)) {
                FrameRectValid = false;
                cells->MergeWithNeighbours(cell, side);
            }
        }
    }
}

void CTableStructure::MergeCells() {
    CIrregularTableCellsMerger().Merge(*this);
    if (TableConnections().mergeCommonTextCells != nullptr) {
        TableConnections().mergeCommonTextCells(*this);
    }
    MergeSpanningHeads();
    MergeWrappedRows();
    CEmptyTableCellsMerger().Merge(*this);
}

void CTableStructure::RemoveUnusedSplitLines() {
    std::unordered_set<const CSplitLine*> used;
    for (const CTableCell* cell = cells->GetFirstCell(); cell != nullptr; cell = cells->GetNextCell(cell)) {
        for (int side = CS_Left; side <= CS_Bottom; side++) {
            used.insert(cell->GetSplitLine(side));
        }
    }
    const auto checkBorder = [&used](const CSplitLineOwner& border) {
        if (border && used.count(border.get()) == 0) {
            OX_INTERNAL_ERROR();
        }
    };
    checkBorder(leftBorder);
    RemoveUnused(vertical, used);
    checkBorder(rightBorder);
    checkBorder(topBorder);
    RemoveUnused(horizontal, used);
    checkBorder(bottomBorder);
    BodyRectValid = false;
}

void CTableStructure::AddCellToSplitLines(CTableCell* cell, CSplitLine* nearLine, CSplitLine* farLine,
                                          const CSplitLineArray& inner, CSplitLine* nearBorder, CSplitLine* farBorder) {
    int scanStart = 0;
    const int nearIndex = FindLine(inner, nearLine);
    if (nearIndex >= 0) {
        nearLine->CellsAfter.Add(cell);
        scanStart = nearIndex + 1;
    } else if (nearLine != nearBorder) {
        OX_INTERNAL_ERROR();
        return;
    } else if (nearBorder != nullptr) {
        nearBorder->CellsAfter.Add(cell);
    }
    int scanEnd = inner.Size();
    const int farIndex = FindLine(inner, farLine);
    if (farIndex >= 0) {
        farLine->CellsBefore.Add(cell);
        scanEnd = farIndex;
    } else if (farLine != farBorder) {
        OX_INTERNAL_ERROR();
        return;
    } else if (farBorder != nullptr) {
        farBorder->CellsBefore.Add(cell);
    }
    for (int i = scanStart; i < scanEnd; i++) {
        inner[i]->CellsCrossing.Add(cell);
    }
}

void CTableStructure::Finish() {
    CSplitLine* borders[4] = {leftBorder.get(), rightBorder.get(), topBorder.get(), bottomBorder.get()};
    for (CSplitLine* line : borders) {
        ClearLists(line);
    }
    for (CSplitLine* line : horizontal) {
        ClearLists(line);
    }
    for (CSplitLine* line : vertical) {
        ClearLists(line);
    }
    for (CTableCell* cell = cells->GetFirstCell(); cell != nullptr; cell = cells->GetNextCell(cell)) {
        AddCellToSplitLines(cell, cell->GetSplitLine(CS_Left), cell->GetSplitLine(CS_Right), vertical, leftBorder.get(),
                            rightBorder.get());
        AddCellToSplitLines(cell, cell->GetSplitLine(CS_Top), cell->GetSplitLine(CS_Bottom), horizontal,
                            topBorder.get(), bottomBorder.get());
    }
    for (CSplitLine* line : borders) {
        SortLists(line);
    }
    for (CSplitLine* line : horizontal) {
        SortLists(line);
    }
    for (CSplitLine* line : vertical) {
        SortLists(line);
    }
}

void CTableStructure::SetBodyBounds(int leadingColumnsIn, int leadingRowsIn, int trailingColumnsIn,
                                    int trailingRowsIn) {
    leadingColumns = leadingColumnsIn;
    leadingRows = leadingRowsIn;
    trailingColumns = trailingColumnsIn;
    trailingRows = trailingRowsIn;
    BodyRectValid = false;
}

CRectangularArea CTableStructure::GetBodyRect() const {
    CRectangularArea body = *this;
    const auto position = [](const CSplitLineArray& lines, int index, int fallback) {
        return (index >= 0 && index < lines.Size() && lines[index] != nullptr) ? lines[index]->Position() : fallback;
    };
    if (leadingColumns > 0) {
        body.left = static_cast<std::int16_t>(position(vertical, leadingColumns - 1, left));
    }
    if (leadingRows > 0) {
        body.top = static_cast<std::int16_t>(position(horizontal, leadingRows - 1, top));
    }
    if (trailingColumns > 0) {
        body.right = static_cast<std::int16_t>(position(vertical, vertical.Size() - trailingColumns, right));
    }
    if (trailingRows > 0) {
        body.bottom = static_cast<std::int16_t>(position(horizontal, horizontal.Size() - trailingRows, bottom));
    }
    return body;
}

const CRectangularArea& CTableStructure::CachedBodyRect() {
    if (!BodyRectValid) {
        BodyRect = GetBodyRect();
        BodyRectValid = true;
    }
    return BodyRect;
}

CRectangularArea CTableStructure::GetFrameRect() const { return cells->GetContentRect(); }

bool CTableStructure::HasMergedCells() const {
    return cells->GetCellCount() != (horizontal.Size() + 1) * (vertical.Size() + 1);
}
