/*
 * Keeps the state of a page's layout blocks: table grids with their cells, pictures, barcodes,
 * checkmarks and the lists holding them. For a table, SetGrid checks the boundaries, fills both
 * boundary lists and resets the cells to one covering the whole grid; AddCell then replaces cells
 * piece by piece, passing recognition parameters on from an earlier cell. Pictures keep a region
 * of their own, copied from the source. The GetItem methods return plain pointers to objects the
 * list itself still holds.
 */
#include "HostBlocks.h"

#include <algorithm>

#include "OxObj/Exception.h"

namespace EngineHost {

using OxObj::CPtr;
using OxObj::CRect;

void CBlockProperties::SetRotation(int code) {
    if (code < 0 || code > 3) {
        OX_INTERNAL_ERROR();
    }
    rotation = code;
}

// The flag is held twice, in the base and as 1 or 0 in params; setting it here keeps the two in
// step.
void CCellProperties::SetInverted(bool value) {
    CBlockProperties::SetInverted(value);
    params.SetInversion(value ? 1 : 0);
}

void CCellProperties::SetRotation(int code) {
    CBlockProperties::SetRotation(code);
    params.SetRotation(GetRotation());
}

int CTableBoundaryLine::GetCellType(int cellIndex) const {
    if (cellIndex < 0) {
        OX_INTERNAL_ERROR();
    }
    // Types are stored only as far as they were set, and later cells read 0. After SetCellTypes(5,
    // 2, 3) the list is 0 0 5 5 5, so cell 7 gives 0.
    return static_cast<size_t>(cellIndex) < types.size() ? types[cellIndex] : 0;
}

void CTableBoundaryLine::SetCellTypes(int type, int firstCell, int count) {
    if (firstCell < 0 || count < 0) {
        OX_INTERNAL_ERROR();
    }
    if (types.size() < static_cast<size_t>(firstCell + count)) {
        types.resize(firstCell + count, 0);
    }
    for (int i = firstCell; i < firstCell + count; i++) {
        types[i] = type;
    }
}

ITableBoundaryLine* CTableBoundaryList::GetItem(int index) {
    if (index < 0 || index >= GetCount()) {
        OX_INTERNAL_ERROR();
    }
    return lines[index].Get();
}

// Every line is made anew from its position, so cell types set on the earlier lines do not carry
// over.
void CTableBoundaryList::Set(const OxObj::CArray<int>& positions) {
    lines.clear();
    for (int position : positions) {
        lines.emplace_back(new CTableBoundaryLine(position));
    }
}

int CTableBoundaryList::Position(int index) const { return lines[index]->GetPosition(); }

ITableCell* CTableCellList::GetItem(int index) {
    if (index < 0 || index >= GetCount()) {
        OX_INTERNAL_ERROR();
    }
    return cells[index].Get();
}

void CTableCell::CopyParamsFrom(ITableCell* other) {
    // Casts across from the parameters' interface, so the object in recognizerParams must
    // implement IParamsCopy as well.
    dynamic_cast<IParamsCopy*>(recognizerParams.Get())->CopyFrom(other->GetRecognizerParams());
}

// A grid rectangle spans boundary indexes: (left, top) inclusive to (right,
// bottom) exclusive, inside the grid. The new cell replaces the cells it
// overlaps and takes the recognition parameters of the first of them, so
// the parameters given to a new table's one cell reach every cell.
int CTableCellList::AddCell(const CRect& gridRect) {
    if (gridRect.IsEmpty() || gridRect.left < 0 || gridRect.top < 0 || gridRect.right > columns ||
        gridRect.bottom > rows) {
        OX_INTERNAL_ERROR();
    }
    CPtr<CTableCell> cell(new CTableCell(gridRect));
    CPtr<ITableCell> model;
    if (!cells.empty()) {
        // A rectangle that overlaps no cell still gets parameters, those of the first cell.
        model = cells.front();
    }
    bool replaced = false;
    for (auto other = cells.begin(); other != cells.end();) {
        CRect overlap;
        if (overlap.Intersect((*other)->GetGridRect(), gridRect)) {
            if (!replaced) {
                // model keeps the replaced cell alive after the erase below, until its parameters
                // are copied.
                model = *other;
            }
            replaced = true;
            // A cell goes whole even when only partly overlapped: adding (0, 0, 1, 1) to a 2 x 2
            // grid of one cell leaves three positions uncovered until cells are added there.
            other = cells.erase(other);
        } else {
            ++other;
        }
    }
    if (!model.IsNull()) {
        cell->CopyParamsFrom(model.Get());
    }
    cells.emplace_back(cell.Get());
    // The index holds only until a later AddCell erases a cell before this one.
    return GetCount() - 1;
}

ITableCell* CTableCellList::FindAt(int column, int row) {
    for (const auto& cell : cells) {
        if (cell->GetGridRect().PtInRect(OxObj::CPoint(column, row))) {
            return cell.Get();
        }
    }
    // No cell covers this position, as can happen while a grid is being divided.
    return nullptr;
}

void CTableCellList::Reset(int newColumns, int newRows) {
    // SetGrid passes -1 for an empty boundary list, which becomes 1 here.
    columns = std::max(newColumns, 1);
    rows = std::max(newRows, 1);
    CPtr<CTableCell> cell(new CTableCell(CRect(0, 0, columns, rows)));
    if (!cells.empty()) {
        // Must come before the clear, which drops the cell the parameters are read from.
        cell->CopyParamsFrom(cells.front().Get());
    }
    cells.clear();
    cells.emplace_back(cell.Get());
}

CLATableBlock::CLATableBlock() { cells->Reset(1, 1); }

// n boundaries make n - 1 cells along an axis (a grid of at least one cell).
void CLATableBlock::SetGrid(const OxObj::CArray<int>& rows, const OxObj::CArray<int>& columns) {
    // Both axes are checked before either list is changed; equal neighbours are accepted.
    for (int i = 1; i < rows.Size(); i++) {
        if (rows[i] < rows[i - 1]) {
            OX_INTERNAL_ERROR();
        }
    }
    for (int i = 1; i < columns.Size(); i++) {
        if (columns[i] < columns[i - 1]) {
            OX_INTERNAL_ERROR();
        }
    }
    rowLines->Set(rows);
    columnLines->Set(columns);
    // Rows {0, 40, 90} and columns {0, 100} give Reset(1, 2): one cell spanning one column and two
    // rows.
    cells->Reset(columns.Size() - 1, rows.Size() - 1);
}

void CPictureObject::CopyFrom(const IPictureObject* other) {
    if (other == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    SetOwnRegion(const_cast<IPictureObject*>(other)->GetRegion());
}

CRect CPictureObject::GetRect() const { return region.IsNull() ? CRect() : region->GetBoundingRect(); }

void CPictureObject::SetOwnRegion(const Image::IRegion* value) {
    if (value == nullptr) {
        region.Release();
        return;
    }
    // A new region is made instead of refilling the old one, so whoever still holds the old one
    // sees no change.
    region = CPtr<Image::IRegion>(new CHostRegion);
    region->Assign(value);
}

void CLAPictureBlock::SetPicture(const IPictureObject* value) {
    if (value == nullptr) {
        // Only the picture is dropped; the enhancement parameters stay as they were.
        picture.Release();
        return;
    }
    CPtr<IPictureObject> copy(new CPictureObject);
    copy->CopyFrom(value);
    picture = copy;
    // A picture that carries enhancement findings (the levels and colour kind
    // the analysis measured for it) hands them to the block, whose parameters
    // make its enhanced image; the block's region stays its own.
    if (const auto* findings = dynamic_cast<const CEnhancementParams*>(value)) {
        // Holds the block's region across CopyFrom so that it can be put back afterwards.
        CPtr<Image::IRegion> region(enhancement->GetRegion());
        enhancement->CopyFrom(findings);
        enhancement->SetRegion(region.Get());
    }
}

int CLABarcodeBlock::GetValue(int which) const {
    if (which < 1 || which > 3) {
        OX_INTERNAL_ERROR();
    }
    return values[which - 1];
}

// Built afresh from the rectangle at each call: changes made to the returned region do not reach
// the rectangle, and the next call replaces it.
Image::IRegion* CLARasterPicture::GetRegion() {
    region = CPtr<Image::IRegion>(new CHostRegion(rect->GetRect()));
    return region.Get();
}

void CLARasterPicture::CopyFrom(const IPictureObject* other) {
    if (other == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    // Only the rectangle is taken over, so a region of another shape is reduced to its bounds.
    rect->SetRect(other->GetRect());
}

void CLACheckmarkBlock::SetCheckState(int state) {
    if (state < 0 || state > 3) {
        OX_INTERNAL_ERROR(); // not a state
    }
    checkState = state;
}

void CLACheckmarkBlock::SetCheckmarkRect(const CRect& value) {
    rect = value;
    // The block's region follows the mark's rectangle, so both describe the same area.
    GetRegion()->SetRect(value);
}

void CLACheckmarkBlock::SetPassThrough(int first, int second, int newValue) {
    firstPassThrough = first;
    secondPassThrough = second;
    value = newValue;
}

ILACheckmarkBlock* CLAGroupCheckmarkBlock::GetItem(int index) {
    if (index < 0 || index >= GetItemCount()) {
        OX_INTERNAL_ERROR();
    }
    return items[index].Get();
}

void CLAGroupCheckmarkBlock::AddItem(ILACheckmarkBlock* mark) {
    if (mark == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    items.emplace_back(mark);
    // The mark's rectangle is read once, here, so it must be set before the mark is added; a later
    // change does not reach the group's region.
    GetRegion()->AddRect(mark->GetCheckmarkRect());
}

CLAForAnalysisBlock::CLAForAnalysisBlock() : params(new CPageProcessingParams) {}

ILABlock* CLABlockArray::GetItem(int index) {
    if (index < 0 || index >= GetCount()) {
        OX_INTERNAL_ERROR();
    }
    return blocks[index].Get();
}

void CLABlockArray::Add(ILABlock* block) {
    if (block == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    // The block itself is held, not a copy, and adding it twice gives two entries.
    blocks.emplace_back(block);
}

} // namespace EngineHost
