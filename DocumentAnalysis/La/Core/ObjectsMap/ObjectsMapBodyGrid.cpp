#include "Core/ObjectsMap/ObjectsMapBodyGrid.h"

#include <cstdint>
#include <utility>

#include "OxObj/Exception.h"
#include "OxObj/Memory.h"
#include "Export/RoundingDivisions.h"

namespace {

// Pages of 128 bits with their number and link, in chunks of 64 KiB.
const int setPageBlockSize = 36;
const int setPageChunkSize = 0x10000;

// One pool per thread: the sets of an analysis call are made and dropped on
// its thread, so calls on several threads never share a pool.
constinit thread_local CObjectsSetPageAllocator* installedAllocator = nullptr;

} // namespace

CObjectsSetPageAllocator::CObjectsSetPageAllocator() {
    static_assert(sizeof(OxObj::CDynamicPagedBitSet::CPage) <= setPageBlockSize);
    if (installedAllocator != nullptr) {
        OX_INTERNAL_ERROR_AT("ObjectsMapBodyGrid", 34);
    }
    // A thread makes its pool when it first asks, perhaps inside a call: the
    // pool outlives the call's private memory.
    OxObj::CMemoryManagerSwitcher defaultManager(nullptr);
    blocks = new OxObj::CBlockManager(setPageBlockSize, setPageChunkSize);
    installedAllocator = this;
}

CObjectsSetPageAllocator::~CObjectsSetPageAllocator() {
    if (installedAllocator == this) {
        installedAllocator = nullptr;
    }
    // Sets still alive at shutdown (static objects of their own) give their pages back
    // later: the pool is then left to the end of the process rather than freed under them.
    if (blocks->BytesInUse() == 0) {
        delete blocks;
    }
}

CObjectsSetPageAllocator* CObjectsSetPageAllocator::Installed() {
    // The thread's pool, made and installed when the thread first asks.
    thread_local CObjectsSetPageAllocator threadAllocator;
    return installedAllocator;
}

OxObj::CDynamicPagedBitSet NewObjectSet() {
    CObjectsSetPageAllocator* allocator = CObjectsSetPageAllocator::Installed();
    return OxObj::CDynamicPagedBitSet(allocator != nullptr ? &allocator->Blocks() : nullptr);
}

void CObjectsMapBodyGrid::Create(const OxObj::CRect& gridRect, int newCellHeight, int newCellWidth) {
    Reset();
    rect = gridRect;
    cellHeight = newCellHeight;
    cellWidth = newCellWidth;
    rows = static_cast<int>(DivideCeiling(rect.bottom - rect.top, cellHeight));
    columns = static_cast<int>(DivideCeiling(rect.right - rect.left, cellWidth));
    if (rows <= 0) {
        OX_INTERNAL_ERROR_AT("ObjectsMapBodyGrid", 77);
    }
    if (columns <= 0) {
        OX_INTERNAL_ERROR_AT("ObjectsMapBodyGrid", 78);
    }
    cells.SetSize(rows * columns);
    for (int i = 0; i < cells.Size(); i++) {
        cells[i] = NewObjectSet();
    }
}

void CObjectsMapBodyGrid::Reset() {
    cells.FreeBuffer();
    rect = OxObj::CRect();
    cellHeight = 0;
    cellWidth = 0;
    rows = 0;
    columns = 0;
}

void CObjectsMapBodyGrid::CellOf(int x, int y, int& row, int& column) const {
    if (x < rect.left || x >= rect.right || y < rect.top || y >= rect.bottom) {
        OX_INTERNAL_ERROR_AT("ObjectsMapBodyGrid", 96);
    }
    row = (y - rect.top) / cellHeight;
    column = (x - rect.left) / cellWidth;
}

const OxObj::CDynamicPagedBitSet& CObjectsMapBodyGrid::Cell(int row, int column) const {
    if (row < 0 || row >= rows) {
        OX_INTERNAL_ERROR_AT("ObjectsMapBodyGrid", 105);
    }
    if (column < 0 || column >= columns) {
        OX_INTERNAL_ERROR_AT("ObjectsMapBodyGrid", 106);
    }
    return cells[row * columns + column];
}

OxObj::CDynamicPagedBitSet& CObjectsMapBodyGrid::CellForUpdate(int row, int column) {
    if (row < 0 || row >= rows) {
        OX_INTERNAL_ERROR_AT("ObjectsMapBodyGrid", 114);
    }
    if (column < 0 || column >= columns) {
        OX_INTERNAL_ERROR_AT("ObjectsMapBodyGrid", 115);
    }
    return cells[row * columns + column];
}

void CObjectsMapBodyGrid::SetInBlock(int number, int row1, int column1, int row2, int column2) {
    for (int row = row1; row <= row2; row++) {
        for (int column = column1; column <= column2; column++) {
            CellForUpdate(row, column).Set(number);
        }
    }
}

void CObjectsMapBodyGrid::AddRowCells(OxObj::CDynamicPagedBitSet& set, int row, int column1, int column2) const {
    for (int column = column1; column <= column2; column++) {
        set |= Cell(row, column);
    }
}

void CObjectsMapBodyGrid::AddColumnCells(OxObj::CDynamicPagedBitSet& set, int column, int row1, int row2) const {
    for (int row = row1; row <= row2; row++) {
        set |= Cell(row, column);
    }
}

void IntersectObjectSets(OxObj::CDynamicPagedBitSet& set, const OxObj::CDynamicPagedBitSet& other) {
    // Both page lists are sorted by page number: walk them side by side and keep the
    // bits of the pages present in both.
    OxObj::CDynamicPagedBitSet result = NewObjectSet();
    const OxObj::CDynamicPagedBitSet::CPage* page = set.FirstPage();
    const OxObj::CDynamicPagedBitSet::CPage* otherPage = other.FirstPage();
    const int bitsPerWord = 32;
    while (page != nullptr && otherPage != nullptr) {
        if (page->number < otherPage->number) {
            page = page->next;
        } else if (otherPage->number < page->number) {
            otherPage = otherPage->next;
        } else {
            for (int word = 0; word < 4; word++) {
                std::uint32_t common = page->bits[word] & otherPage->bits[word];
                for (int bit = 0; common != 0; bit++, common >>= 1) {
                    if ((common & 1) != 0) {
                        result.Set(page->number * OxObj::CDynamicPagedBitSet::BitsPerPage + word * bitsPerWord + bit);
                    }
                }
            }
            page = page->next;
            otherPage = otherPage->next;
        }
    }
    set = std::move(result);
}
