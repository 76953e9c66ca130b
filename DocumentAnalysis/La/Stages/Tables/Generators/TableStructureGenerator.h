#pragma once

// The base of the structure generators: their inputs, and the way a generator turns
// its alternative sets of row and column split points into structures. For every
// pair of a horizontal and a vertical set, BuildStructure takes the table's borders
// out of copies of the sets and MakeStructure cuts a new structure along the rest,
// collects the table's objects (text lines cut at the column lines), merges its cells
// and finishes it.

#include <memory>

#include "OxObj/Array.h"
#include "Core/Extraction/ExtractedImageObjects.h"
#include "Stages/Tables/TableStructure.h"

using CSplitPointSets = OxObj::CPointerArray<CSplitPointArray>;

class CTableStructureGenerator {
public:
    CTableStructureGenerator(const CRectangularArea& table, CExtractedImageObjects& objects,
                             const CTableBandArray& rowBands, const CTableBandArray& columnBands,
                             const CImageObjectList& lines, const CImageObjectList& additional, int h,
                             TableStructureKind kind);
    virtual ~CTableStructureGenerator() = default;

    // Empties out and appends the structures proposed for the split points (which are
    // not changed).
    virtual void Generate(const CSplitPointArray& horz, const CSplitPointArray& vert, CTableStructureArray& out) = 0;
    // One structure per pair of sets. Internal error when either list is empty.
    void GenerateForPairs(const CSplitPointSets& horz, const CSplitPointSets& vert, CTableStructureArray& out);
    CTableStructurePtr BuildStructure(const CSplitPointArray& horz, const CSplitPointArray& vert);
    // Takes the table's border split points out of the sorted arrays.
    void TakeBorders(CSplitPointArray& horz, CSplitPointArray& vert, CSplitPointPtr& left, CSplitPointPtr& top,
                     CSplitPointPtr& right, CSplitPointPtr& bottom) const;
    // Null unless the borders and inner points are enough for the generator's kind.
    CTableStructurePtr MakeStructure(const CSplitPointPtr& left, const CSplitPointPtr& top, const CSplitPointPtr& right,
                                     const CSplitPointPtr& bottom, const CSplitPointArray& horz,
                                     const CSplitPointArray& vert);
    // The same over table objects the caller prepared (they move into the structure).
    CTableStructurePtr MakeStructureOf(const CSplitPointPtr& left, const CSplitPointPtr& top,
                                       const CSplitPointPtr& right, const CSplitPointPtr& bottom,
                                       const CSplitPointArray& horz, const CSplitPointArray& vert,
                                       CImageObjectList& tableObjects);
    bool HasEnoughSplitPoints(const CSplitPointPtr& left, const CSplitPointPtr& top, const CSplitPointPtr& right,
                              const CSplitPointPtr& bottom, const CSplitPointArray& horz,
                              const CSplitPointArray& vert) const;

protected:
    CRectangularArea table;
    CExtractedImageObjects& objects;
    const CTableBandArray& rowBands;
    const CTableBandArray& columnBands;
    const CImageObjectList& lines;
    const CImageObjectList& additional;
    int h;
    TableStructureKind kind;

    // Filters the copies of a pair before the borders are taken.
    virtual void PrepareCopies(CSplitPointArray& /*horz*/, CSplitPointArray& /*vert*/) {}
    // Called after the cuts and again after the structure is finished.
    virtual void AfterCuts(CTableStructure& /*structure*/) {}
    virtual void AfterFinish(CTableStructure& /*structure*/) {}
    // Appends a copy of the points, merged with the tolerance and sorted by position,
    // as a new set unless it is empty.
    static void AddMergedSet(const CSplitPointArray& points, int tolerance, CSplitPointSets& sets);
};

// A copy of the array.
CSplitPointArray CopySplitPoints(const CSplitPointArray& points);
// Removes the points for which the test holds, from the last to the first.
template <class TTest>
void RemoveSplitPointsIf(CSplitPointArray& points, TTest test) {
    for (int i = points.Size() - 1; i >= 0; i--) {
        if (test(*points[i])) {
            points.DeleteAt(i);
        }
    }
}
// Removes the points of each direction that meet no point of the other, as
// the count says (count(point, other direction) == 0); both directions are
// judged before either loses a point.
template <class TCountHorz, class TCountVert>
void RemoveUnmetSplitPoints(CSplitPointArray& horz, CSplitPointArray& vert, TCountHorz countHorz,
                            TCountVert countVert) {
    OxObj::CArray<char> horzMarks;
    OxObj::CArray<char> vertMarks;
    for (const CSplitPointPtr& p : horz) {
        horzMarks.Add(countHorz(*p, vert) == 0);
    }
    for (const CSplitPointPtr& p : vert) {
        vertMarks.Add(countVert(*p, horz) == 0);
    }
    for (int i = horz.Size() - 1; i >= 0; i--) {
        if (horzMarks[i] != 0) {
            horz.DeleteAt(i);
        }
    }
    for (int i = vert.Size() - 1; i >= 0; i--) {
        if (vertMarks[i] != 0) {
            vert.DeleteAt(i);
        }
    }
}
// The extent of a split point along its line.
inline int ExtentLength(const CSplitPoint& p) { return SpanEnd(p) - SpanStart(p); }
