/*
 * Compares the split lines of two arrays by level and pairs them up. Two lines belong together
 * when AreAtSameLevel holds, and the marking, matching and pairing functions all rest on that one
 * test. Marks are indexed like the first array passed to the marking call, so marks for both sides
 * take two calls with the arrays swapped. The row and column variants run the same code, and only
 * PairColumnLines compares the directions of the lines.
 */
#include "Stages/Tables/TableSplitLinePairs.h"

#include <algorithm>

#include "OxObj/Exception.h"

namespace {


// The end is exclusive, so a band of zero width holds no position.
bool InRange(int value, int start, int end) { return start <= value && value < end; }


// Each position inside the other's band.
bool AreAtSameLevel(const CSplitLine& a, const CSplitLine& b) {
    return InRange(a.Position(), BandStart(*b.Point), BandEnd(*b.Point)) &&
           InRange(b.Position(), BandStart(*a.Point), BandEnd(*a.Point));
}


bool HasPartner(const CSplitLine& line, const CSplitLineArray& lines) {
    for (const CSplitLine* other : lines) {
        if (AreAtSameLevel(line, *other)) {
            return true;
        }
    }
    return false;
}


void MarkWithPartner(const CSplitLineArray& a, const CSplitLineArray& b, CBitMarks& marks) {
    marks.SetSize(a.Size());
    for (int i = 0; i < a.Size(); i++) {
        marks[i] = HasPartner(*a[i], b) ? 1 : 0;
    }
}


int NextSetBit(const CBitMarks& marks, int from) {
    for (int i = from; i < marks.Size(); i++) {
        if (marks[i] != 0) {
            return i;
        }
    }
    return -1;
}


bool DoMarkedLinesMatch(const CSplitLineArray& a, const CSplitLineArray& b, const CBitMarks& bitsA,
                        const CBitMarks& bitsB) {
    int countA = 0;
    int countB = 0;
    for (const char bit : bitsA) {
        countA += bit != 0;
    }
    for (const char bit : bitsB) {
        countB += bit != 0;
    }
    if (countA != countB) {
        return false;
    }
    int i = NextSetBit(bitsA, 0);
    int j = NextSetBit(bitsB, 0);
    while (i >= 0 || j >= 0) {
        if (i < 0 || j < 0) {
            OX_INTERNAL_ERROR();
            return false;
        }
        if (!AreAtSameLevel(*a[i], *b[j])) {
            return false;
        }
        i = NextSetBit(bitsA, i + 1);
        j = NextSetBit(bitsB, j + 1);
    }
    return true;
}

} // namespace


bool HasSameRowPartner(const CSplitLine& line, const CSplitLineArray& lines) { return HasPartner(line, lines); }


bool HasSameColumnPartner(const CSplitLine& line, const CSplitLineArray& lines) { return HasPartner(line, lines); }


void MarkRowLinesWithPartner(const CSplitLineArray& a, const CSplitLineArray& b, CBitMarks& marks) {
    MarkWithPartner(a, b, marks);
}


void MarkColumnLinesWithPartner(const CSplitLineArray& a, const CSplitLineArray& b, CBitMarks& marks) {
    MarkWithPartner(a, b, marks);
}


bool DoMarkedRowLinesMatch(const CSplitLineArray& a, const CSplitLineArray& b, const CBitMarks& bitsA,
                           const CBitMarks& bitsB) {
    return DoMarkedLinesMatch(a, b, bitsA, bitsB);
}


bool DoMarkedColumnLinesMatch(const CSplitLineArray& a, const CSplitLineArray& b, const CBitMarks& bitsA,
                              const CBitMarks& bitsB) {
    return DoMarkedLinesMatch(a, b, bitsA, bitsB);
}


// Both arrays must be ordered by position. Lines without a partner get -1 on the other side, and
// pairs are appended to what the array already holds. Lines at 10 and 50 against 10, 30 and 50,
// with only equal positions at the same level, give (0,0), (-1,1), (1,2).
void PairColumnLines(const CSplitLineArray& a, const CSplitLineArray& b, OxObj::CArray<CLinePair>& pairs) {
    int i = 0;
    int j = 0;
    while (i < a.Size() && j < b.Size()) {
        if (a[i]->IsHorizontal() != b[j]->IsHorizontal()) {
            OX_INTERNAL_ERROR();
            return;
        }
        if (AreAtSameLevel(*a[i], *b[j])) {
            pairs.Add(CLinePair{i++, j++});
        } else if (b[j]->Position() <= a[i]->Position()) {
            pairs.Add(CLinePair{-1, j++});
        } else {
            pairs.Add(CLinePair{i++, -1});
        }
    }
    for (; i < a.Size(); i++) {
        pairs.Add(CLinePair{i, -1});
    }
    for (; j < b.Size(); j++) {
        pairs.Add(CLinePair{-1, j});
    }
}
