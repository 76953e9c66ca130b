#pragma once

// Predicates, counts and measures of a table's split points (the row and column
// lines a table structure is cut along). "tol" is a tolerance in pixels; unsorted
// input or a wrong direction is an internal error.

#include "OxObj/Array.h"
#include "Core/Objects/ImageObject.h"
#include "Core/Objects/LineImageObject.h"
#include "Stages/Tables/TableStructure.h"
#include "Stages/Tables/TableTypes.h"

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
bool AreSplitPointsMergeable(const CSplitPoint& a, const CSplitPoint& b, int tol, int rule);
int GetExplicitCoverage(const CSplitPoint& p);
int GetSplitLineSegmentsLength(const CSplitLine& line);
void SumSplitLineLengths(const CSplitLineArray& lines, int& coverage, int& length);
void GetSplitPointPositions(const CSplitPointArray& points, OxObj::CArray<int>& out);
// The measure along the line of the union of the intervals (of those with a bit of
// the mask).
int GetCoveredLength(const CSplitPoint& p, std::uint32_t kinds = 0xFFFFFFFFu);
// An internal error unless every split point is set and runs the given direction.
void CheckSplitPointsDirection(const CSplitPointArray& points, bool horizontal);
