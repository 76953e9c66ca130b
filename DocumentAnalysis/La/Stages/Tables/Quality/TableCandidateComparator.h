#pragma once

// Decides which of two overlapping table candidates of the table finder to keep: the
// sum of seven named criteria, each a signed score of the first candidate against
// the second (positive favours the first); the first wins when the sum is 0 or more.
// The criteria weigh the candidates' qualities, their row and column counts, how
// their edges meet the other's grid, and, when one lies inside the other, whether the
// inner one is only a division of the outer one, whether a white outer table merely
// wraps a ruled inner one, and whether an outer table with explicit row rules merely
// continues a narrower inner one downwards.

#include "Stages/Tables/TableStructure.h"
#include "UnSup/Quality.h"

// One candidate of a comparison: its structure (the caller's) and two qualities.
struct CTableCandidate {
    CTableCandidate(const CTableStructure* structure, CQuality quality, CQuality occupancyQuality)
        : structure(structure), quality(quality), occupancyQuality(occupancyQuality) {}
    const CTableStructure* structure;
    CQuality quality;
    CQuality occupancyQuality;
};

using TTableCandidateCriterion = int (*)(const CTableCandidate& first, const CTableCandidate& second);

struct CTableCandidateCriterion {
    const char16_t* name;
    TTableCandidateCriterion function;
};

// The criteria in the order they are summed, ended by a null entry.
extern const CTableCandidateCriterion TableCandidateCriteria[];

class TableCandidateComparator {
public:
    static int Compare(const CTableCandidate& first, const CTableCandidate& second);
    // Compare >= 0: equal candidates keep the first.
    static bool IsBetter(const CTableCandidate& first, const CTableCandidate& second);
};

int CompareByQuality(const CTableCandidate& first, const CTableCandidate& second);
int CompareBySize(const CTableCandidate& first, const CTableCandidate& second);
int CompareByGap(const CTableCandidate& first, const CTableCandidate& second);
int CompareByBound(const CTableCandidate& first, const CTableCandidate& second);
int CompareIncludingByDivision(const CTableCandidate& first, const CTableCandidate& second);
int CompareWhiteTableIncludesBlack(const CTableCandidate& first, const CTableCandidate& second);
int compareExplHorzSepTableAndVertCont(const CTableCandidate& first, const CTableCandidate& second);

// Whether table outer includes table inner: inside it, inside it widened by their
// mean text height, or with all its explicit grid and content inside it.
bool IsTableIncluded(const CTableStructure& outer, const CTableStructure& inner);
// The score of an inner table that a white outer table merely wraps; 0 (neutral)
// when the inner table has no row or column gaps or no positive text height.
int GetWhiteInclusionScore(const CTableStructure& inner, const CTableStructure& outer);
// The gap between the contents before and after the line, at least its thickness;
// -1 when either side has no content.
int GetGapAtSplitLine(const CSplitLine& line);
