#pragma once

// One grid of the objects map: cells over a rectangle, each holding the numbers of
// the objects whose rectangle reaches into it as a paged bit set.

#include "OxObj/Array.h"
#include "OxObj/BitSet.h"
#include "OxObj/Geometry.h"
#include "OxObj/Memory.h"

// The pool the pages of object sets come from: fixed-size blocks carved from large
// chunks, so that the many small pages of the grids' cells and of the query results
// cost little. Each thread makes one when it first asks for the installed pool
// and installs it for itself; sets made while none is installed take their pages
// from the current memory manager. Not locked: an analysis call makes and frees
// its object sets on its own thread.
class CObjectsSetPageAllocator {
public:
    // Installs the new pool for the calling thread; internal error
    // "ObjectsMapBodyGrid" 34 when the thread has one installed already.
    CObjectsSetPageAllocator();
    // Uninstalls the pool.
    ~CObjectsSetPageAllocator();
    CObjectsSetPageAllocator(const CObjectsSetPageAllocator&) = delete;
    CObjectsSetPageAllocator& operator=(const CObjectsSetPageAllocator&) = delete;

    // The calling thread's pool (made on the first call); null once it is gone.
    static CObjectsSetPageAllocator* Installed();
    OxObj::CBlockManager& Blocks() { return *blocks; }

private:
    OxObj::CBlockManager* blocks;
};

// An empty object set whose pages come from the installed pool.
OxObj::CDynamicPagedBitSet NewObjectSet();

class CObjectsMapBodyGrid {
public:
    CObjectsMapBodyGrid() = default;

    // Cells of cellWidth x cellHeight over the rectangle, every cell empty. Internal
    // errors "ObjectsMapBodyGrid" 77 for a grid without rows, 78 without columns.
    void Create(const OxObj::CRect& rect, int cellHeight, int cellWidth);
    // No cells any more.
    void Reset();

    int Rows() const { return rows; }
    int Columns() const { return columns; }
    // Row and column of a point; internal error "ObjectsMapBodyGrid" 96 outside the grid.
    void CellOf(int x, int y, int& row, int& column) const;
    // Internal errors 105 / 106 for a row / column outside the grid.
    const OxObj::CDynamicPagedBitSet& Cell(int row, int column) const;
    // Internal errors 114 / 115 for a row / column outside the grid.
    OxObj::CDynamicPagedBitSet& CellForUpdate(int row, int column);
    // Sets the number in every cell of the block from (row1, column1) to (row2, column2).
    void SetInBlock(int number, int row1, int column1, int row2, int column2);
    // Adds the cells of one row from column1 to column2 to the set.
    void AddRowCells(OxObj::CDynamicPagedBitSet& set, int row, int column1, int column2) const;
    // Adds the cells of one column from row1 to row2 to the set.
    void AddColumnCells(OxObj::CDynamicPagedBitSet& set, int column, int row1, int row2) const;

private:
    OxObj::CRect rect;
    int cellHeight = 0;
    int cellWidth = 0;
    int rows = 0;
    int columns = 0;
    OxObj::CArray<OxObj::CDynamicPagedBitSet> cells;
};

// Keeps in the set only the numbers that are also in the other set.
void IntersectObjectSets(OxObj::CDynamicPagedBitSet& set, const OxObj::CDynamicPagedBitSet& other);
