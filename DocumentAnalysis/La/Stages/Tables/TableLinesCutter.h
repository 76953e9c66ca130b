#pragma once

// Cuts the text lines of a table at its column lines (and vertical lines at its row
// lines) where the lines around the cut, within the cell, form a block at least three
// times as tall as the line; a line that stands alone in its rows keeps its length.
// The pieces replace the cut line at the end of the list and hold their words in line
// order.

#include "OxObj/Array.h"
#include "Core/Objects/ImageObject.h"
#include "Core/Objects/LineImageObject.h"
#include "Core/ObjectsMap/ObjectsMap.h"
#include "Stages/Tables/TableTypes.h"

class CTableLinesCutter {
public:
    // The positions are copied, sorted and stripped of repeated values. The length is
    // kept for the caller and not used.
    CTableLinesCutter(const CRectangularArea& table, int length, const OxObj::CArray<int>& columns,
                      const OxObj::CArray<int>& rows);
    // Cuts the lines of the list in place.
    void Cut(CImageObjectList& lines);
    // A new line per position from the largest down (each with the words starting at or
    // after it, in line order), then one with the words left; appended to the pieces.
    static void CutLine(const CLineImageObject& line, const OxObj::CArray<int>& positions, CImageObjectList& pieces);

private:
    struct CCut {
        CLineImageObject* line;
        int position;
    };

    CRectangularArea table;
    int length;
    OxObj::CArray<int> columns;
    OxObj::CArray<int> rows;

    static void CollectCutPositions(const OxObj::CArray<int>& from, OxObj::CArray<int>& to);
    void CollectCuts(CImageObjectList& lines, bool vertical, OxObj::CArray<CCut>& cuts) const;
    bool IsCutCancelled(const CCut& cut, bool vertical, const CObjectsMap<CImageObject>& map) const;
    void CutLines(OxObj::CArray<CCut>& cuts, CImageObjectList& lines) const;
};

// Cuts the lines of the list at the positions of the split points.
void CutObjectsBySplitLines(const CRectangularArea& table, int length, const CSplitPointArray& horz,
                            const CSplitPointArray& vert, CImageObjectList& lines);

// The line's rectangle narrowed across its direction to its word references.
CRectangularArea GetLineReferenceBand(const CImageObject& line);
