#pragma once

// The free functions every table-structure stage shares: predicates and counts over
// split points, the merging of split points into clean row and column lines, their
// separation by kind and direction, the edge split points of a table, comparisons of
// the split lines of two structures, and small helpers over text lines and objects.
// "tol" is a tolerance in pixels. None of them keeps state; misuse (a wrong
// direction, an unknown kind rule, unsorted input where sorting is required) is an
// internal error.

#include "OxObj/Array.h"
#include "Core/Objects/ImageObject.h"
#include "Core/Objects/LineImageObject.h"
#include "Stages/Tables/TableStructure.h"
#include "Stages/Tables/TableTypes.h"

using CBitMarks = OxObj::CArray<char>;

// Predicates and counts.
bool AreSplitPointsSorted(const CSplitPointArray& points);
bool AreSplitPointsCrossing(const CSplitPoint& a, const CSplitPoint& b, int tol);
int CountCrossingSplitPoints(const CSplitPoint& a, const CSplitPointArray& points, int tol);
int CountVertPositionsInHorzSpan(const CSplitPoint& h, const CSplitPointArray& points, int tol);
int CountHorzPositionsInVertSpan(const CSplitPoint& v, const CSplitPointArray& points, int tol);
int CountHorzOverlapping(const CSplitPoint& a, const CSplitPointArray& points, int tol);
int CountVertOverlapping(const CSplitPoint& a, const CSplitPointArray& points, int tol);
CSplitPoint* FindSingleHorzOverlapping(const CSplitPoint& a, const CSplitPointArray& points, int tol);
CSplitPoint* FindSingleVertOverlapping(const CSplitPoint& a, const CSplitPointArray& points, int tol);
bool AreSplitPointBandsClose(const CSplitPoint& a, const CSplitPoint& b, int tol);
bool AreSplitPointsMergeable(int rule, int tol, const CSplitPoint& a, const CSplitPoint& b);
int GetExplicitCoverage(const CSplitPoint& p);
int GetSplitLineSegmentsLength(const CSplitLine& line);
void SumSplitLineLengths(const CSplitLineArray& lines, int& coverage, int& length);
void GetSplitPointPositions(const CSplitPointArray& points, OxObj::CArray<int>& out);
// The measure along the line of the union of the intervals (of those with a bit of
// the mask).
int GetCoveredLength(const CSplitPoint& p, std::uint32_t kinds = 0xFFFFFFFFu);

// Array operations.
void SplitByKinds(const CSplitPointArray& points, CSplitPointArray& explicitOut, CSplitPointArray& whiteOut);
void SplitByDirection(CSplitPointArray& horzOut, const CSplitPointArray& points, CSplitPointArray& vertOut);
void MoveExplicitSplitPoints(CSplitPointArray& points, CSplitPointArray& out);
void MergeSortedByPosition(CSplitPointArray& points, const CSplitPointArray& other);
CSplitLine* NewSplitLine(CSplitPoint* point);
void MakeSplitLines(const CSplitPointArray& points, CSplitLineArray& lines);
void RemoveGapsAtTableEdges(int start, CTableGapArray& gaps, int end);
void SortSplitPointsByUnionStart(CSplitPointArray& points);

// Merging.
CSplitPointPtr MergeWithMatchingSplitPoints(int tol, const CSplitPoint& p, CSplitPointArray& points, int rule);
void MergeMatchingSplitPoints(CSplitPointArray& points, int tol, int rule, bool explicitMode);
void MergeSplitPointsOfOneDirection(CSplitPointArray& points, int rule, int tol);
void RemoveWhiteSplitPointsBetweenExplicit(CSplitPointArray& white, const CSplitPointArray& explicitPoints, int tol);
void MergeSplitPoints(CSplitPointArray& points, int tol, int rule);
void MergeSplitPointsByLineHeight(CSplitPointArray& points, int h);

// Edge split points: the borders of a table taken out of sorted arrays.
void TakeRowEdgeSplitPoints(const CRectangularArea& table, int x, CSplitPointArray& points, CSplitPointPtr& top,
                            CSplitPointPtr& bottom);
void TakeColumnEdgeSplitPoints(const CRectangularArea& table, int x, CSplitPointArray& points, CSplitPointPtr& left,
                               CSplitPointPtr& right);

// Split lines of two structures.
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

// Helpers of the table finder's structure generators.
bool IsWeakSplitPoint(const CSplitPoint& p, int black, int dotted, int inversion, int gradient, int white);
void FilterWhiteByExplicit(const CSplitPointArray& explicitPoints, CSplitPointArray& white);
bool IsInBodyRect(const CTableCell* cell, CTableStructure& structure, const OxObj::CArray<CTableCell*>& cells);
// A row split point a generator does not take: shorter than h; or, unless it is
// explicit and crosses an explicit column split point exactly (or two within h/8),
// shorter than half the table or covering less than a quarter of it.
bool IsGeneratorHorzSplitPointDropped(const CRectangularArea& table, int h, const CSplitPoint& point,
                                      const CSplitPointArray& vertInput);
// The row split points of a generator: the explicit ones merged within [h/2], both
// kinds filtered, the white ones near two explicit ones dropped, merged within
// [3h/4] and filtered again; explicit first, then white.
CSplitPointArray PrepareGeneratorHorzSplitPoints(const CRectangularArea& table, int h, const CSplitPointArray& points,
                                                 const CSplitPointArray& vertInput);
// The column split points of a generator alike: short or weak ones (thresholds for
// black, dotted, inversion, gradient and white) dropped, white ones merged within [2h/3].
CSplitPointArray PrepareGeneratorVertSplitPoints(int h, const CSplitPointArray& points, const int (&weakLevels)[5]);

// Text lines and objects.
bool IsGoodWord(const CImageObject& word);
bool IsGoodSingleWordLine(const CImageObject& line);
bool IsPlausibleTableLine(const CImageObject& line, int h);
void CloneObjectsInRect(const CImageObjectList& list, const CRectangularArea& rect, CImageObjectList& out);
void CloneObjectsOffSplitLines(const CImageObjectList& list, const CRectangularArea& rect, const CSplitPointArray& horz,
                               const CSplitPointArray& vert, CImageObjectList& out);

// The word references of a text line: the smallest valid upper and the largest valid
// lower reference of its words, counted only strictly inside the line's extent
// across its direction; -1 when there is none.
int GetHighestWordReference(const CImageObject& line);
int GetLowestWordReference(const CImageObject& line);
int GetReferenceHeight(const CImageObject& line);
// A word's upper and lower reference across its line; -1 when it has none.
int GetUpperReference(const CImageObject& word);
int GetLowerReference(const CImageObject& word);
// The letter likeness of a word; 0 for an object that is not a word.
CQuality GetClassQuality(const CImageObject& object);
