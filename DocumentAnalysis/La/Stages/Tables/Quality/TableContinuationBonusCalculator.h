#pragma once

// The continuation bonus of an outer table over an inner table that lies inside it:
// whether the inner table is only a division of the outer one (a positive bonus,
// keep the outer) or a table of its own (negative, keep the inner).
//
// The vertical term pairs the column lines of both tables and asks whether the outer
// column lines run on above and below the inner table between cells with content on
// both sides, and whether the unpaired lines of either table are well founded. The
// horizontal term does the same for the row lines over the outer columns beside the
// inner table, or, when the inner table spans all the outer columns, counts the
// objects the inner table's left and right edges cut through. Both structures are
// only read.

#include "OxObj/Array.h"
#include "Stages/Tables/TableStructure.h"

class CTableContinuationBonusCalculator {
public:
    // Both structures stay the caller's; the unit t is the mean of their text heights.
    CTableContinuationBonusCalculator(const CTableStructure& outer, const CTableStructure& inner);

    int GetVerticalBonus() const;
    int GetHorizontalBonus() const;

    // Two lines of one direction whose bands lie within t/2 of each other; false when
    // either is null. Internal error for lines of different directions.
    bool IsSamePosition(const CSplitLine* a, const CSplitLine* b) const;

    // A column (vertical) or row line of the outer table with its partner in the inner
    // table; either may be null, not both.
    struct CLinePair {
        const CSplitLine* outer;
        const CSplitLine* inner;
    };
    // The lines of one direction of both tables, paired, merged and filtered.
    void PairSplitLines(bool vertical, OxObj::CArray<CLinePair>& out) const;

    int ScoreVerticalLine(const CSplitLine& line, int from, int to, bool counting) const;
    int ScoreRowLine(const CSplitLine& line, int a, int b, bool counting) const;
    bool IsRuledOutside(const CSplitLine& line, int a, int b, std::uint32_t kinds) const;

private:
    const CTableStructure& outer;
    const CTableStructure& inner;
    int t;

    void MergeLinePairs(OxObj::CArray<CLinePair>& pairs) const;
    bool MoveOuterLine(CLinePair& x, CLinePair& y) const;
    bool MoveInnerLine(CLinePair& x, CLinePair& y) const;
    bool MoveLine(CLinePair& x, CLinePair& y, const CSplitLine* CLinePair::*moved,
                  const CSplitLine* CLinePair::*partner, int errorLine) const;
    void FilterLinePairs(bool vertical, OxObj::CArray<CLinePair>& pairs) const;
    int CountLinesBefore(int x) const;
    int CountLinesAfter(int x) const;
    void CollectBorderCells(bool left, OxObj::CArray<CTableCell*>& out) const;
    int GetCellContinuation(const CSplitLine& line, const CTableCell& cell, int a, int b, bool ignoreRuling) const;
    bool IsBlankEdgeCell(int side, const CTableCell& cell) const;
};

// The vertical plus the horizontal bonus of the outer table over the inner one,
// clamped to [-56, 56].
int GetContinuationBonus(const CTableStructure& outer, const CTableStructure& inner);

// The table's border lines and inner lines of one direction, in order: the start
// border, the inner lines, the end border; empty when the table has neither a start
// border nor inner lines of that direction.
void GetLineSequence(const CTableStructure& table, bool vertical, OxObj::CArray<const CSplitLine*>& out,
                     int& endBorderIndex);
// The extent across the line that all its intervals share, as [start, end].
int GetCommonBandHeight(const CSplitLine& line);
