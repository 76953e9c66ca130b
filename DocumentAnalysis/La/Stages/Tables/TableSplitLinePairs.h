#pragma once

// Comparisons of the split lines of two table structures: partners at the same
// level, marked lines that match, and pairs of column lines.

#include "OxObj/Array.h"
#include "Core/Objects/ImageObject.h"
#include "Core/Objects/LineImageObject.h"
#include "Stages/Tables/TableStructure.h"
#include "Stages/Tables/TableTypes.h"

using CBitMarks = OxObj::CArray<char>;

bool HasSameRowPartner(const CSplitLine& line, const CSplitLineArray& lines);
bool HasSameColumnPartner(const CSplitLine& line, const CSplitLineArray& lines);
void MarkRowLinesWithPartner(const CSplitLineArray& a, const CSplitLineArray& b, CBitMarks& marks);
void MarkColumnLinesWithPartner(const CSplitLineArray& a, const CSplitLineArray& b, CBitMarks& marks);
bool DoMarkedRowLinesMatch(const CSplitLineArray& a, const CSplitLineArray& b, const CBitMarks& bitsA,
                           const CBitMarks& bitsB);
bool DoMarkedColumnLinesMatch(const CSplitLineArray& a, const CSplitLineArray& b, const CBitMarks& bitsA,
                              const CBitMarks& bitsB);
struct CLinePair {
    int first;
    int second;
};
void PairColumnLines(const CSplitLineArray& a, const CSplitLineArray& b, OxObj::CArray<CLinePair>& pairs);
