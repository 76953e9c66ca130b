#pragma once

// The split by tables of the CJK order: the tables that lie whole in a block of text
// of both directions are cut out of it, each grown first over the neighbouring
// horizontal text lines (its captions) and over the free bands between it and the
// block's edges, so that a table goes with its surroundings. The rest of the block
// becomes one remainder block with the tables as cut-outs.

#include "Stages/BlockSplitting/RXYCSplitter.h"

class CRXYCSplitterByTables {
public:
    // Keeps the tables inside the block's rectangle (edges may touch) that its
    // region holds whole.
    CRXYCSplitterByTables(CRXYCBlock& block, const OxObj::CArray<CRectangularArea>& tableRects,
                          const CImageObjectList& horizontalLines, const CImageObjectList& verticalLines);

    // One block per grown table and the remainder last; false without tables.
    bool Split(CRXYCSplitResult& result);

    const OxObj::CArray<CRectangularArea>& Tables() const { return tables; }

private:
    CRXYCBlock& block;
    OxObj::CArray<CRectangularArea> tables;
    const CImageObjectList& horizontalLines;
    const CImageObjectList& verticalLines;

    OxObj::CArray<CImageObject*> horizontalOutside;
    OxObj::CArray<CImageObject*> verticalOutside;

    void CollectLinesOutside(const CImageObjectList& lines, OxObj::CArray<CImageObject*>& out) const;
    // Whether the table may take the line: their union meets no other table and no
    // vertical line outside tables.
    bool Accepts(const OxObj::CArray<CRectangularArea>& grown, int index, const CImageObject& line) const;
    void AbsorbLines(OxObj::CArray<CRectangularArea>& grown, int index);
    void GrowIntoBand(OxObj::CArray<CRectangularArea>& grown, int index, int side) const;
};
