/*
 * Reduces arrays of split points to fewer, cleaner ones and takes the points at a table's edges
 * out of them. MergeSplitPoints separates the directions and runs the same steps on each: explicit
 * points merge among themselves, then the others, and a last pass lets the others join explicit
 * ones. MergeMatchingSplitPoints drives such a pass, and MergeWithMatchingSplitPoints builds each
 * merged point. The edge functions need an array of one direction that is sorted both by band
 * start and by position.
 */
#include "Stages/Tables/TableSplitPointMerging.h"

#include <algorithm>

#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "OxObj/QuickSort.h"
#include "Stages/Tables/TableSplitPoints.h"

namespace {


void RemoveAt(CSplitPointArray& points, int index) { points.DeleteAt(index); }


bool AreSortedByPosition(const CSplitPointArray& points) {
    for (int i = 1; i < points.Size(); i++) {
        if (points[i]->Position < points[i - 1]->Position) {
            return false;
        }
    }
    return true;
}


// An edge point is sought first by a band that contains the table edge, both ends included, and
// only then by a position closer than f to it. Both band tests run before the distance tests, so a
// lone point whose band covers the far edge becomes last even if it is also near the start. A
// point taken leaves the array and cannot serve as both edges.
void TakeEdgeSplitPoints(int tableStart, int tableEnd, int f, CSplitPointArray& points, CSplitPointPtr& first,
                         CSplitPointPtr& last) {
    // On unsorted input the outputs keep the values the caller gave them, since they are reset
    // only below.
    if (!AreSplitPointsSorted(points) || !AreSortedByPosition(points)) {
        OX_INTERNAL_ERROR();
        return;
    }
    first = nullptr;
    last = nullptr;
    if (!points.IsEmpty() && BandStart(*points[0]) <= tableStart && tableStart <= BandEnd(*points[0])) {
        first = points[0];
        RemoveAt(points, 0);
    }
    if (!points.IsEmpty() && BandStart(*points.Last()) <= tableEnd && tableEnd <= BandEnd(*points.Last())) {
        last = points.Last();
        RemoveAt(points, points.Size() - 1);
    }
    if (!first && !points.IsEmpty() && points[0]->Position < tableStart + f) {
        first = points[0];
        RemoveAt(points, 0);
    }
    if (!last && !points.IsEmpty() && points.Last()->Position > tableEnd - f) {
        last = points.Last();
        RemoveAt(points, points.Size() - 1);
    }
}

} // namespace


// A point that is both explicit and white goes to the explicit output alone, and a point that is
// neither goes nowhere. Both outputs are appended to.
void SplitByKinds(const CSplitPointArray& points, CSplitPointArray& explicitOut, CSplitPointArray& whiteOut) {
    for (const CSplitPointPtr& p : points) {
        if (IsExplicit(*p)) {
            explicitOut.Add(p);
        } else if (IsWhite(*p)) {
            whiteOut.Add(p);
        }
    }
}


void SplitByDirection(const CSplitPointArray& points, CSplitPointArray& horzOut, CSplitPointArray& vertOut) {
    for (const CSplitPointPtr& p : points) {
        (p->IsHorizontal ? horzOut : vertOut).Add(p);
    }
}


void MoveExplicitSplitPoints(CSplitPointArray& points, CSplitPointArray& out) {
    CSplitPointArray kept;
    for (const CSplitPointPtr& p : points) {
        (IsExplicit(*p) ? out : kept).Add(p);
    }
    points.Swap(kept);
}


// Both arrays must be sorted by position. On equal positions the point from other comes first: 10
// and 20 merged into 10 and 30 give other's 10, the array's own 10, then 20 and 30.
void MergeSortedByPosition(const CSplitPointArray& other, CSplitPointArray& points) {
    CSplitPointArray merged;
    int i = 0;
    int j = 0;
    while (i < points.Size() || j < other.Size()) {
        if (j < other.Size() && (i >= points.Size() || other[j]->Position <= points[i]->Position)) {
            merged.Add(other[j++]);
        } else {
            merged.Add(points[i++]);
        }
    }
    points.Swap(merged);
}


CSplitLine* NewSplitLine(CSplitPoint* point) { return new CSplitLine(point); }


void MakeSplitLines(const CSplitPointArray& points, CSplitLineArray& lines) {
    lines.Empty();
    for (const CSplitPointPtr& p : points) {
        lines.Add(NewSplitLine(p.Get()));
    }
}


void RemoveGapsAtTableEdges(int start, int end, CTableGapArray& gaps) {
    // Going backwards keeps the indices still to be visited valid after a deletion. With edges 0
    // and 100, gaps 0 to 5 and 95 to 100 go, and 40 to 45 stays.
    for (int i = gaps.Size() - 1; i >= 0; i--) {
        if (gaps[i].start <= start || gaps[i].end >= end) {
            gaps.DeleteAt(i);
        }
    }
}


// This is the order that AreSplitPointsSorted checks, which can differ from the order by position.
void SortSplitPointsByUnionStart(CSplitPointArray& points) {
    OxObj::QuickSort(points.Ptr(), points.Size(),
                     [](const CSplitPointPtr& a, const CSplitPointPtr& b) { return BandStart(*a) < BandStart(*b); });
}


// Returns the merged point after removing its matches from the array, or null with the array
// unchanged. The caller must have taken p out of the array first, or p would match itself, and
// must add the result.
CSplitPointPtr MergeWithMatchingSplitPoints(const CSplitPoint& p, int tol, int rule, CSplitPointArray& points) {
    OxObj::CArray<char> marked;
    marked.SetSize(points.Size());
    int markedCount = 0;
    int markedExplicit = 0;
    for (int i = 0; i < points.Size(); i++) {
        marked[i] = AreSplitPointsMergeable(*points[i], p, tol, rule) ? 1 : 0;
        if (IsExplicit(p) && !IsExplicit(*points[i])) {
            OX_INTERNAL_ERROR();
            return CSplitPointPtr();
        }
        if (marked[i] != 0) {
            markedCount++;
            markedExplicit += IsExplicit(*points[i]) ? 1 : 0;
        }
    }
    // A point that is not explicit but matches two or more explicit ones is left alone, because
    // merging it would join separate explicit lines into one.
    if (markedCount == 0 || (!IsExplicit(p) && markedExplicit >= 2)) {
        return CSplitPointPtr();
    }
    OxObj::CArray<CSplitInterval> intervals(p.Intervals);
    int64_t weightedQuality = static_cast<int64_t>(p.Quality) * (SpanEnd(p) - SpanStart(p));
    int64_t weights = SpanEnd(p) - SpanStart(p);
    for (int i = points.Size() - 1; i >= 0; i--) {
        if (marked[i] == 0) {
            continue;
        }
        const CSplitPoint& s = *points[i];
        // Once an explicit point matches, only it and p supply intervals and quality. Other
        // matches that are not explicit are still removed below, without a contribution.
        if (markedExplicit == 0 || IsExplicit(s)) {
            for (const CSplitInterval& interval : s.Intervals) {
                intervals.Add(interval);
            }
            weightedQuality += static_cast<int64_t>(s.Quality) * (SpanEnd(s) - SpanStart(s));
            weights += SpanEnd(s) - SpanStart(s);
        }
        RemoveAt(points, i);
    }
    CSplitPointPtr merged(new CSplitPoint(p.IsHorizontal, intervals));
    // Quality is the mean weighted by span length: 80 over 100 pixels and 50 over 200 give 18000 /
    // 300 = 60. With no length at all, p's own quality stands.
    merged->Quality = weights > 0 ? CQuality(static_cast<int>(weightedQuality / weights)) : p.Quality;
    return merged;
}


void MergeMatchingSplitPoints(int tol, int rule, bool explicitMode, CSplitPointArray& points) {
    SortSplitPointsByPosition(points);
    CSplitPointArray side;
    int index = points.Size() - 1;
    while (index >= 0) {
        // The pointer is copied because the point leaves the array before it is compared with the
        // rest.
        const CSplitPointPtr p = points[index];
        if (p->IsHorizontal != points[0]->IsHorizontal) {
            OX_INTERNAL_ERROR();
            return;
        }
        if (explicitMode && !IsExplicit(*p)) {
            OX_INTERNAL_ERROR();
            return;
        }
        if (!explicitMode && IsExplicit(*p)) {
            index--;
            continue;
        }
        RemoveAt(points, index);
        const CSplitPointPtr merged = MergeWithMatchingSplitPoints(*p, tol, rule, points);
        if (merged) {
            // The merged point goes to the end and the scan restarts there, so it can merge again
            // over its wider extent. The loop still ends, as a merge replaces at least two points
            // with one.
            points.Add(merged);
            index = points.Size() - 1;
        } else {
            // A point without a match is set aside and takes no part in later comparisons of this
            // pass.
            side.Add(p);
            index = std::min(index - 1, points.Size() - 1);
        }
    }
    for (const CSplitPointPtr& p : side) {
        points.Add(p);
    }
    SortSplitPointsByPosition(points);
}


void RemoveWhiteSplitPointsBetweenExplicit(const CSplitPointArray& explicitPoints, int tol, CSplitPointArray& white) {
    int scan = explicitPoints.Size() - 1;
    for (int w = white.Size() - 1; w >= 0 && scan >= 0; w--) {
        const CSplitPoint& point = *white[w];
        // Explicit points that start too late to overlap the widened white band are passed over.
        // The index never moves back up, which relies on both arrays being sorted by band start.
        while (scan >= 0 && BandStart(*explicitPoints[scan]) > BandEnd(point) + tol - 1) {
            scan--;
        }
        if (scan < 0) {
            break;
        }
        const bool horizontal = point.IsHorizontal;
        const auto overlaps = [&](const CSplitPoint& x) {
            const int start = BandStart(point) - tol;
            const int end = BandEnd(point) + tol;
            return std::min(end, BandEnd(x)) - std::max(start, BandStart(x)) >= 1;
        };
        (void)horizontal;
        // Two neighbouring explicit points must each overlap the widened band by at least one
        // pixel; on which side they lie is not tested. With tol 2, a white band 10 to 14 widens to
        // 8 to 16, and explicit bands 7 to 9 and 15 to 17 each overlap it by 1, so it goes.
        if (overlaps(*explicitPoints[scan]) &&
            ((scan > 0 && overlaps(*explicitPoints[scan - 1])) ||
             (scan + 1 < explicitPoints.Size() && overlaps(*explicitPoints[scan + 1])))) {
            RemoveAt(white, w);
        }
    }
}


void MergeSplitPointsOfOneDirection(int tol, int rule, CSplitPointArray& points) {
    if (points.Size() < 2) {
        return;
    }
    SortSplitPointsByPosition(points);
    CSplitPointArray explicitPoints;
    MoveExplicitSplitPoints(points, explicitPoints);
    // Explicit points merge on their own because MergeWithMatchingSplitPoints treats an explicit
    // point meeting a different kind as an internal error.
    MergeMatchingSplitPoints(tol, rule, true, explicitPoints);
    MergeMatchingSplitPoints(tol, rule, false, points);
    if (rule == 0) {
        if (!AreSplitPointsSorted(explicitPoints) || !AreSplitPointsSorted(points)) {
            OX_INTERNAL_ERROR();
            return;
        }
        RemoveWhiteSplitPointsBetweenExplicit(explicitPoints, tol, points);
    }
    MergeSortedByPosition(explicitPoints, points);
    MergeMatchingSplitPoints(tol, rule, false, points);
    // Only rule 0 ignores flags. Under the other rules, close points with different flags stay
    // apart, and their overlapping bands may start in another order than their positions.
    if (rule == 0 && !AreSplitPointsSorted(points)) {
        OX_INTERNAL_ERROR();
    }
}


void MergeSplitPoints(int tol, int rule, CSplitPointArray& points) {
    CSplitPointArray horizontal;
    CSplitPointArray vertical;
    SplitByDirection(points, horizontal, vertical);
    MergeSplitPointsOfOneDirection(tol, rule, horizontal);
    MergeSplitPointsOfOneDirection(tol, rule, vertical);
    // The result holds all horizontal points and then all vertical ones, so the array as a whole
    // is not in position order.
    points.SetSize(0);
    for (const CSplitPointPtr& p : horizontal) {
        points.Add(p);
    }
    for (const CSplitPointPtr& p : vertical) {
        points.Add(p);
    }
}


// The division drops the remainder: a height of 30 gives a tolerance of 7.
void MergeSplitPointsByLineHeight(int h, CSplitPointArray& points) { MergeSplitPoints(h / 4, 0, points); }


void TakeRowEdgeSplitPoints(const CRectangularArea& table, int x, CSplitPointArray& points, CSplitPointPtr& top,
                            CSplitPointPtr& bottom) {
    CheckSplitPointsDirection(points, true);
    // The reach is four fifths of x for rows, so 10 gives 8; for columns it is two thirds, so 9
    // gives 6.
    TakeEdgeSplitPoints(table.top, table.bottom, DivideRoundedAwayFromZero(4 * x, 5), points, top, bottom);
}


void TakeColumnEdgeSplitPoints(const CRectangularArea& table, int x, CSplitPointArray& points, CSplitPointPtr& left,
                               CSplitPointPtr& right) {
    CheckSplitPointsDirection(points, false);
    TakeEdgeSplitPoints(table.left, table.right, DivideRoundedAwayFromZero(2 * x, 3), points, left, right);
}
