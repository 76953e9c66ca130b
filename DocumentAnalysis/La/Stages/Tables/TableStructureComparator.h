#pragma once

// Decides which of two structures of the same table is the better one: the sum of
// seven named criteria, each positive when the first structure looks better; a sum of
// 0 is settled by the total qualities. The first weighs the total qualities, two rate
// each structure as a whole (the shapes of its cells, the blocks of text in them) and
// four look at what the two do differently: the lines and rows only one of them has
// and the empty cells those lines produce.

#include "OxObj/Array.h"
#include "Stages/Tables/TableStructure.h"

using TTableStructureCriterion = int (*)(const CTableStructure& first, const CTableStructure& second);

struct CTableStructureCriterion {
    const char16_t* name;
    TTableStructureCriterion function;
};

// The criteria in the order they are summed, ended by a null entry.
extern const CTableStructureCriterion TableStructureCriteria[];

class CTableStructureComparator {
public:
    virtual ~CTableStructureComparator() = default;
    int Compare(const CTableStructure& first, const CTableStructure& second) const;
    // Compare > 0; on a tie, a greater total quality of the first.
    bool IsBetter(const CTableStructure& first, const CTableStructure& second) const;
};

int CompareByQuality(const CTableStructure& first, const CTableStructure& second);
int CompareBySplitPointsThickness(const CTableStructure& first, const CTableStructure& second);
int CompareByEmptyCells(const CTableStructure& first, const CTableStructure& second);
int CompareByCellsDimension(const CTableStructure& first, const CTableStructure& second);
int CompareByTextDimension(const CTableStructure& first, const CTableStructure& second);
int CompareByGeometry(const CTableStructure& first, const CTableStructure& second);
int CompareByVerticalSplits(const CTableStructure& first, const CTableStructure& second);

struct CValueRange {
    int low;
    int high;
};
// The band in which most of the ascending values lie; false when there is none.
bool FindDominantRange(const OxObj::CArray<int>& values, CValueRange& range);
// The mark of each row of a structure whose both bounding lines are matched.
void MarkMatchedRows(int firstLines, int secondLines, const OxObj::CArray<char>& firstMarks,
                     const OxObj::CArray<char>& secondMarks, OxObj::CArray<char>& rows);
// 0 or a negative score for badly shaped blocks of text in the cells.
int RateCellsText(int h, const CTableStructure& structure);
int GetLargestHorizontalGap(const OxObj::CArray<CImageObject*>& objects);
int CountTextRows(const OxObj::CArray<CImageObject*>& objects);
