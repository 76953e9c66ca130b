#pragma once

// The operations over arrays of split points: separation by kind and direction,
// sorted merges, the merging of matching split points into clean row and column
// lines, and the edge split points of a table taken out of sorted arrays. Inputs come
// first, then tolerances and rules, then the arrays the call changes or fills.

#include "OxObj/Array.h"
#include "Core/Objects/ImageObject.h"
#include "Core/Objects/LineImageObject.h"
#include "Stages/Tables/TableStructure.h"
#include "Stages/Tables/TableTypes.h"

// Array operations.
void SplitByKinds(const CSplitPointArray& points, CSplitPointArray& explicitOut, CSplitPointArray& whiteOut);
void SplitByDirection(const CSplitPointArray& points, CSplitPointArray& horzOut, CSplitPointArray& vertOut);
void MoveExplicitSplitPoints(CSplitPointArray& points, CSplitPointArray& out);
void MergeSortedByPosition(const CSplitPointArray& other, CSplitPointArray& points);
CSplitLine* NewSplitLine(CSplitPoint* point);
void MakeSplitLines(const CSplitPointArray& points, CSplitLineArray& lines);
void RemoveGapsAtTableEdges(int start, int end, CTableGapArray& gaps);
void SortSplitPointsByUnionStart(CSplitPointArray& points);

// Merging.
CSplitPointPtr MergeWithMatchingSplitPoints(const CSplitPoint& p, int tol, int rule, CSplitPointArray& points);
void MergeMatchingSplitPoints(int tol, int rule, bool explicitMode, CSplitPointArray& points);
void MergeSplitPointsOfOneDirection(int tol, int rule, CSplitPointArray& points);
void RemoveWhiteSplitPointsBetweenExplicit(const CSplitPointArray& explicitPoints, int tol, CSplitPointArray& white);
void MergeSplitPoints(int tol, int rule, CSplitPointArray& points);
void MergeSplitPointsByLineHeight(int h, CSplitPointArray& points);

// Edge split points: the borders of a table taken out of sorted arrays.
void TakeRowEdgeSplitPoints(const CRectangularArea& table, int x, CSplitPointArray& points, CSplitPointPtr& top,
                            CSplitPointPtr& bottom);
void TakeColumnEdgeSplitPoints(const CRectangularArea& table, int x, CSplitPointArray& points, CSplitPointPtr& left,
                               CSplitPointPtr& right);
