/*
 * Measures, merges, filters and pairs the split points and split lines that divide a table into
 * rows and columns, and prepares the split points for a structure generator. A split point has a
 * band across its direction, a position, a span along it, and intervals with kind flags. Merging
 * handles each direction alone: explicit points first, then the others, then the leftovers of both
 * together. Several steps walk sorted arrays and raise an internal error when the order they rely
 * on is broken. The merging, filtering and edge-taking functions change the caller's arrays in
 * place. The remaining functions judge the words and text lines of a table and clone objects from
 * it.
 */
#include "Stages/Tables/TableTools.h"

#include <algorithm>

#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "OxObj/QuickSort.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Stages/Tables/Generators/TableStructureGenerator.h"

namespace {

bool InRange(int value, int start, int end) { return start <= value && value < end; }

int CountIf(const CSplitPointArray& points, bool (*test)(const CSplitPoint&, const CSplitPoint&, int),
            const CSplitPoint& a, int tol) {
    // No identity check is made, so if a is itself in the array and passes the test, it is counted
    // too.
    int count = 0;
    for (const CSplitPointPtr& p : points) {
        if (test(a, *p, tol)) {
            count++;
        }
    }
    return count;
}

bool OverlapsHorzSpan(const CSplitPoint& a, const CSplitPoint& p, int tol) {
    const int start = a.BoundingRect.left - tol;
    // A negative tol shrinks the span, and the maximum keeps it from turning inside out. A span of
    // 100 to 110 with tol -8 becomes the single place 108, which a point running from 90 to 120
    // still overlaps.
    const int end = std::max(a.BoundingRect.right + tol, start);
    return p.BoundingRect.left < end && start < p.BoundingRect.right;
}

bool OverlapsVertSpan(const CSplitPoint& a, const CSplitPoint& p, int tol) {
    const int start = a.BoundingRect.top - tol;
    const int end = std::max(a.BoundingRect.bottom + tol, start);
    return p.BoundingRect.top < end && start < p.BoundingRect.bottom;
}

CSplitPoint* FindSingle(const CSplitPoint& a, const CSplitPointArray& points, int tol,
                        bool (*test)(const CSplitPoint&, const CSplitPoint&, int)) {
    CSplitPoint* found = nullptr;
    for (const CSplitPointPtr& p : points) {
        if (test(a, *p, tol)) {
            if (found != nullptr) {
                // A second match makes the answer null, the same as no match, so callers cannot
                // tell the two cases apart.
                return nullptr;
            }
            found = p.Get();
        }
    }
    return found;
}

// Each position inside the other's band.
bool AreAtSameLevel(const CSplitLine& a, const CSplitLine& b) {
    // The test has to hold both ways. A line at 110 with band 100 to 120 and one at 106 with band
    // 104 to 109 do not match: 106 lies in the wide band, but 110 lies outside the narrow one.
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
        // Partners are not used up: one line of b can be the partner of several lines of a, so
        // marking both sides may give different counts.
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
    // Marks are used as indexes into the lines, so each mark array must be no longer than its line
    // array.
    int countA = 0;
    int countB = 0;
    for (const char bit : bitsA) {
        countA += bit != 0;
    }
    for (const char bit : bitsB) {
        countB += bit != 0;
    }
    // Equal counts let the loop below step through both sides together; one side running out first
    // is then an internal error.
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
        // Marked lines are compared by rank, the first with the first and so on, so both arrays
        // must run in the same order.
        if (!AreAtSameLevel(*a[i], *b[j])) {
            return false;
        }
        i = NextSetBit(bitsA, i + 1);
        j = NextSetBit(bitsB, j + 1);
    }
    return true;
}

// The union length of (start, end) pairs; touching pairs join when the flag is set.
int UnionLength(OxObj::CArray<CTableBand>& spans, bool joinTouching) {
    // The caller's array is reordered here. Sorting by start lets one pass find every overlap by
    // looking only at the current run.
    OxObj::QuickSort(spans.Ptr(), spans.Size(),
                     [](const CTableBand& a, const CTableBand& b) { return a.start < b.start; });
    // Pairs 0 to 10, 5 to 20 and 30 to 40 form the runs 0 to 20 and 30 to 40, which gives 30.
    int total = 0;
    int runStart = 0;
    int runEnd = 0;
    // Keeps the first pair from being compared with the initial run of 0 to 0; a pair starting at
    // -5 would otherwise be counted from 0.
    bool open = false;
    for (const CTableBand& span : spans) {
        if (open && (joinTouching ? span.start <= runEnd : span.start < runEnd)) {
            // The maximum matters when a pair lies wholly inside the run: 0 to 30 followed by 5 to
            // 10 must still end at 30.
            runEnd = std::max(runEnd, span.end);
            continue;
        }
        if (open) {
            total += runEnd - runStart;
        }
        runStart = span.start;
        runEnd = span.end;
        open = true;
    }
    if (open) {
        total += runEnd - runStart;
    }
    return total;
}

int IntervalStartAlong(const CSplitPoint& p, const CSplitInterval& interval) {
    return p.IsHorizontal ? interval.rect.left : interval.rect.top;
}
int IntervalEndAlong(const CSplitPoint& p, const CSplitInterval& interval) {
    return p.IsHorizontal ? interval.rect.right : interval.rect.bottom;
}

void RemoveAt(CSplitPointArray& points, int index) { points.DeleteAt(index); }

void CheckDirection(const CSplitPointArray& points, bool horizontal) {
    for (const CSplitPointPtr& p : points) {
        if (p.Get() == nullptr || p->IsHorizontal != horizontal) {
            OX_INTERNAL_ERROR();
            return;
        }
    }
}

bool AreSortedByPosition(const CSplitPointArray& points) {
    for (int i = 1; i < points.Size(); i++) {
        if (points[i]->Position < points[i - 1]->Position) {
            return false;
        }
    }
    return true;
}

void TakeEdgeSplitPoints(int tableStart, int tableEnd, int f, CSplitPointArray& points, CSplitPointPtr& first,
                         CSplitPointPtr& last) {
    // Both orders are needed: the code below looks only at the two ends of the array, by band in
    // the first round and by position in the second.
    if (!AreSplitPointsSorted(points) || !AreSortedByPosition(points)) {
        OX_INTERNAL_ERROR();
        return;
    }
    first = nullptr;
    last = nullptr;
    // First round: a band that contains the table's edge, ends included, is the surest edge and is
    // taken at both ends before the looser distance test runs.
    if (!points.IsEmpty() && BandStart(*points[0]) <= tableStart && tableStart <= BandEnd(*points[0])) {
        first = points[0];
        RemoveAt(points, 0);
    }
    if (!points.IsEmpty() && BandStart(*points.Last()) <= tableEnd && tableEnd <= BandEnd(*points.Last())) {
        last = points.Last();
        RemoveAt(points, points.Size() - 1);
    }
    // Second round: a position less than f inside the edge, or anywhere outside it, will do. In a
    // table from 100 to 130 with f = 40, a lone point at 128 with band 125 to 131 would pass as
    // the first edge here, but the band round has already taken it as the last.
    if (!first && !points.IsEmpty() && points[0]->Position < tableStart + f) {
        first = points[0];
        RemoveAt(points, 0);
    }
    if (!last && !points.IsEmpty() && points.Last()->Position > tableEnd - f) {
        last = points.Last();
        RemoveAt(points, points.Size() - 1);
    }
}

int LineAcross(const CImageObject& line) { return line.IsVertical() ? line.Width() : line.Height(); }

} // namespace

bool AreSplitPointsSorted(const CSplitPointArray& points) {
    // Arrays of no or one element count as sorted without a look at the element. Equal band starts
    // are in order too.
    for (int i = 1; i < points.Size(); i++) {
        if (points[i].Get() == nullptr || points[i - 1].Get() == nullptr) {
            OX_INTERNAL_ERROR();
            return false;
        }
        if (BandStart(*points[i]) < BandStart(*points[i - 1])) {
            return false;
        }
    }
    return true;
}

bool AreSplitPointsCrossing(const CSplitPoint& a, const CSplitPoint& b, int tol) {
    if (a.IsHorizontal == b.IsHorizontal) {
        OX_INTERNAL_ERROR();
        return false;
    }
    // Each position must lie in the other's span, widened by tol at both ends. A horizontal point
    // spanning 0 to 100 and a vertical one at 103 can cross with tol 4, since 103 < 104, but not
    // with tol 3.
    return InRange(b.Position, SpanStart(a) - tol, SpanEnd(a) + tol) &&
           InRange(a.Position, SpanStart(b) - tol, SpanEnd(b) + tol);
}

int CountCrossingSplitPoints(const CSplitPoint& a, const CSplitPointArray& points, int tol) {
    return CountIf(points, AreSplitPointsCrossing, a, tol);
}

int CountVertPositionsInHorzSpan(const CSplitPoint& h, const CSplitPointArray& points, int tol) {
    if (!h.IsHorizontal) {
        OX_INTERNAL_ERROR();
        return 0;
    }
    CheckDirection(points, false);
    int count = 0;
    for (const CSplitPointPtr& p : points) {
        // Only the vertical point's position is tested, not whether it reaches the height of h;
        // CountCrossingSplitPoints asks for both.
        count += InRange(p->Position, h.BoundingRect.left - tol, h.BoundingRect.right + tol);
    }
    return count;
}

int CountHorzPositionsInVertSpan(const CSplitPoint& v, const CSplitPointArray& points, int tol) {
    if (v.IsHorizontal) {
        OX_INTERNAL_ERROR();
        return 0;
    }
    CheckDirection(points, true);
    int count = 0;
    for (const CSplitPointPtr& p : points) {
        // The mirror of the count above: a horizontal point counts even when its own span stops
        // short of v.
        count += InRange(p->Position, v.BoundingRect.top - tol, v.BoundingRect.bottom + tol);
    }
    return count;
}

int CountHorzOverlapping(const CSplitPoint& a, const CSplitPointArray& points, int tol) {
    // Directions are not checked here: the bounding rectangles are compared, whatever way the
    // points run.
    return CountIf(points, OverlapsHorzSpan, a, tol);
}

int CountVertOverlapping(const CSplitPoint& a, const CSplitPointArray& points, int tol) {
    return CountIf(points, OverlapsVertSpan, a, tol);
}

CSplitPoint* FindSingleHorzOverlapping(const CSplitPoint& a, const CSplitPointArray& points, int tol) {
    return FindSingle(a, points, tol, OverlapsHorzSpan);
}

CSplitPoint* FindSingleVertOverlapping(const CSplitPoint& a, const CSplitPointArray& points, int tol) {
    return FindSingle(a, points, tol, OverlapsVertSpan);
}

bool AreSplitPointBandsClose(const CSplitPoint& a, const CSplitPoint& b, int tol) {
    if (a.IsHorizontal != b.IsHorizontal) {
        OX_INTERNAL_ERROR();
        return false;
    }
    // A gap of up to tol / 2 between the bands still counts as close. With tol 10 the margin is 6,
    // so a gap of 5 passes and 6 fails; with tol 0 touching bands pass.
    const int margin = tol / 2 + 1;
    return BandStart(b) - margin < BandEnd(a) && BandStart(a) < BandEnd(b) + margin;
}

bool AreSplitPointsMergeable(int rule, int tol, const CSplitPoint& a, const CSplitPoint& b) {
    // Rule 0 ignores the kinds, rule 1 wants identical flags and rule 2 at least one flag in
    // common.
    switch (rule) {
    case 0:
        break;
    case 1:
        if (a.Flags != b.Flags) {
            return false;
        }
        break;
    case 2:
        if ((a.Flags & b.Flags) == 0) {
            return false;
        }
        break;
    default:
        OX_INTERNAL_ERROR();
        return false;
    }
    // Either test is enough. With tol 10, bands 99 to 101 and 108 to 110 lie 7 apart and are not
    // close, but positions 100 and 109 differ by 9 and make them mergeable.
    return AreSplitPointBandsClose(a, b, tol) || std::abs(a.Position - b.Position) < tol;
}

int GetExplicitCoverage(const CSplitPoint& p) {
    if (!IsExplicit(p)) {
        return 0;
    }
    OxObj::CArray<CTableBand> spans;
    // A merged point can hold intervals of several kinds, so the flag is tested on each interval
    // and other kinds add nothing to the length.
    for (const CSplitInterval& interval : p.Intervals) {
        if ((interval.flags & SPK_Explicit) != 0) {
            spans.Add(CTableBand{IntervalStartAlong(p, interval), IntervalEndAlong(p, interval)});
        }
    }
    return UnionLength(spans, true);
}

int GetCoveredLength(const CSplitPoint& p, std::uint32_t kinds) {
    OxObj::CArray<CTableBand> spans;
    for (const CSplitInterval& interval : p.Intervals) {
        // One shared bit is enough, so kinds may combine several flags. Overlapping intervals are
        // then counted once by the union.
        if ((interval.flags & kinds) != 0) {
            spans.Add(CTableBand{IntervalStartAlong(p, interval), IntervalEndAlong(p, interval)});
        }
    }
    return UnionLength(spans, false);
}

int GetSplitLineSegmentsLength(const CSplitLine& line) {
    int length = 0;
    // The length comes from the cells stored after the line, not from the split point's span; a
    // line with no such cells has length 0.
    for (const CTableCell* cell : line.CellsAfter) {
        length += line.IsHorizontal() ? cell->Width() : cell->Height();
    }
    return length;
}

void SumSplitLineLengths(const CSplitLineArray& lines, int& coverage, int& length) {
    // Both results start afresh, so calls for several arrays do not add up by themselves.
    coverage = 0;
    length = 0;
    for (const CSplitLine* line : lines) {
        coverage += GetExplicitCoverage(*line->Point);
        length += GetSplitLineSegmentsLength(*line);
    }
}

void GetSplitPointPositions(const CSplitPointArray& points, OxObj::CArray<int>& out) {
    out.SetSize(0);
    for (const CSplitPointPtr& p : points) {
        out.Add(p->Position);
    }
}

void SplitByKinds(const CSplitPointArray& points, CSplitPointArray& explicitOut, CSplitPointArray& whiteOut) {
    // The explicit test comes first and decides for a point that would pass both. A point that
    // passes neither goes to neither array. The outputs are appended to, not cleared.
    for (const CSplitPointPtr& p : points) {
        if (IsExplicit(*p)) {
            explicitOut.Add(p);
        } else if (IsWhite(*p)) {
            whiteOut.Add(p);
        }
    }
}

void SplitByDirection(CSplitPointArray& horzOut, const CSplitPointArray& points, CSplitPointArray& vertOut) {
    for (const CSplitPointPtr& p : points) {
        (p->IsHorizontal ? horzOut : vertOut).Add(p);
    }
}

void MoveExplicitSplitPoints(CSplitPointArray& points, CSplitPointArray& out) {
    // The points that stay are gathered apart and swapped in at the end, so nothing is deleted
    // during the walk and both arrays keep the original order.
    CSplitPointArray kept;
    for (const CSplitPointPtr& p : points) {
        (IsExplicit(*p) ? out : kept).Add(p);
    }
    points.Swap(kept);
}

void MergeSortedByPosition(CSplitPointArray& points, const CSplitPointArray& other) {
    CSplitPointArray merged;
    int i = 0;
    int j = 0;
    while (i < points.Size() || j < other.Size()) {
        // Both inputs must be sorted by position. On equal positions the point from other goes
        // first: 10, 20 merged with 20, 30 gives 10, other's 20, own 20, 30.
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

void RemoveGapsAtTableEdges(int start, CTableGapArray& gaps, int end) {
    // Going backwards keeps the indexes still to be visited valid after a deletion.
    for (int i = gaps.Size() - 1; i >= 0; i--) {
        // Touching the edge is enough to go: between 0 and 100, a gap from 0 to 10 is removed and
        // one from 1 to 99 stays.
        if (gaps[i].start <= start || gaps[i].end >= end) {
            gaps.DeleteAt(i);
        }
    }
}

void SortSplitPointsByUnionStart(CSplitPointArray& points) {
    OxObj::QuickSort(points.Ptr(), points.Size(),
                     [](const CSplitPointPtr& a, const CSplitPointPtr& b) { return BandStart(*a) < BandStart(*b); });
}

CSplitPointPtr MergeWithMatchingSplitPoints(int tol, const CSplitPoint& p, CSplitPointArray& points, int rule) {
    OxObj::CArray<char> marked;
    marked.SetSize(points.Size());
    int markedCount = 0;
    int markedExplicit = 0;
    for (int i = 0; i < points.Size(); i++) {
        // p must not be in the array any more, or it would match itself; MergeMatchingSplitPoints
        // takes it out before the call.
        marked[i] = AreSplitPointsMergeable(rule, tol, *points[i], p) ? 1 : 0;
        // An explicit p may be merged only among explicit points, so any other point in the array
        // is an error, matching or not.
        if (IsExplicit(p) && !IsExplicit(*points[i])) {
            OX_INTERNAL_ERROR();
            return CSplitPointPtr();
        }
        if (marked[i] != 0) {
            markedCount++;
            markedExplicit += IsExplicit(*points[i]) ? 1 : 0;
        }
    }
    // An empty result means no merge, and the array is untouched. A point that is not explicit but
    // matches two or more explicit ones is refused, because merging would join separate explicit
    // points through it.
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
        // Once an explicit point matches, only explicit matches pass on their intervals and
        // quality. The other matches are still removed below, so they are absorbed without a
        // trace. The intervals of p itself are kept in either case.
        if (markedExplicit == 0 || IsExplicit(s)) {
            for (const CSplitInterval& interval : s.Intervals) {
                intervals.Add(interval);
            }
            // Quality is averaged by span length: 600 over 100 and 900 over 200 give (60000 +
            // 180000) / 300 = 800. The sums are 64-bit because the products can outgrow an int.
            weightedQuality += static_cast<int64_t>(s.Quality) * (SpanEnd(s) - SpanStart(s));
            weights += SpanEnd(s) - SpanStart(s);
        }
        RemoveAt(points, i);
    }
    CSplitPointPtr merged(new CSplitPoint(p.IsHorizontal, intervals));
    // With a total span of zero there is nothing to divide by, so p's own quality is kept.
    merged->Quality = weights > 0 ? CQuality(static_cast<int>(weightedQuality / weights)) : p.Quality;
    return merged;
}

void MergeMatchingSplitPoints(CSplitPointArray& points, int tol, int rule, bool explicitMode) {
    SortSplitPointsByPosition(points);
    CSplitPointArray side;
    int index = points.Size() - 1;
    while (index >= 0) {
        // A copy of the pointer, because the array's own entry is removed before the merge uses
        // the point.
        const CSplitPointPtr p = points[index];
        if (p->IsHorizontal != points[0]->IsHorizontal) {
            OX_INTERNAL_ERROR();
            return;
        }
        if (explicitMode && !IsExplicit(*p)) {
            OX_INTERNAL_ERROR();
            return;
        }
        // Explicit points stay in the array as merge partners for the others, but no merge starts
        // from them in this mode.
        if (!explicitMode && IsExplicit(*p)) {
            index--;
            continue;
        }
        RemoveAt(points, index);
        const CSplitPointPtr merged = MergeWithMatchingSplitPoints(tol, *p, points, rule);
        if (merged) {
            // The merged point goes to the end and the walk restarts there, so it can take in
            // further points that its wider band now reaches. This ends because each merge leaves
            // at least one point fewer.
            points.Add(merged);
            index = points.Size() - 1;
        } else {
            // A point without a match leaves the array until the walk is over, so later points are
            // not compared with it.
            side.Add(p);
            index = std::min(index - 1, points.Size() - 1);
        }
    }
    for (const CSplitPointPtr& p : side) {
        points.Add(p);
    }
    // Merged and set-aside points were appended out of order, and callers go on to merge by
    // position.
    SortSplitPointsByPosition(points);
}

void RemoveWhiteSplitPointsBetweenExplicit(CSplitPointArray& white, const CSplitPointArray& explicitPoints, int tol) {
    // Both arrays are walked from the end with one shared index, which works only if both are
    // sorted by band start.
    int scan = explicitPoints.Size() - 1;
    for (int w = white.Size() - 1; w >= 0 && scan >= 0; w--) {
        const CSplitPoint& point = *white[w];
        // Skips explicit points that begin too far beyond this one's band to overlap it, even with
        // the tolerance.
        while (scan >= 0 && BandStart(*explicitPoints[scan]) > BandEnd(point) + tol - 1) {
            scan--;
        }
        if (scan < 0) {
            // No explicit point is left to compare with, so the remaining white points stay.
            break;
        }
        const bool horizontal = point.IsHorizontal;
        const auto overlaps = [&](const CSplitPoint& x) {
            const int start = BandStart(point) - tol;
            const int end = BandEnd(point) + tol;
            return std::min(end, BandEnd(x)) - std::max(start, BandStart(x)) >= 1;
        };
        (void)horizontal;
        // One explicit neighbour is not enough. With tol 5, a white band of 40 to 60 is widened to
        // 35 to 65, which overlaps explicit bands 30 to 38 and 62 to 64, so the white point is
        // removed.
        if (overlaps(*explicitPoints[scan]) &&
            ((scan > 0 && overlaps(*explicitPoints[scan - 1])) ||
             (scan + 1 < explicitPoints.Size() && overlaps(*explicitPoints[scan + 1])))) {
            RemoveAt(white, w);
        }
    }
}

void MergeSplitPointsOfOneDirection(CSplitPointArray& points, int rule, int tol) {
    if (points.Size() < 2) {
        return;
    }
    SortSplitPointsByPosition(points);
    CSplitPointArray explicitPoints;
    // Explicit points are merged among themselves first, so that the others later meet finished
    // explicit points and not their pieces.
    MoveExplicitSplitPoints(points, explicitPoints);
    MergeMatchingSplitPoints(explicitPoints, tol, rule, true);
    MergeMatchingSplitPoints(points, tol, rule, false);
    // Rule 0 has no flag condition that keeps near points apart, so after merging, order by
    // position is expected to be order by band start too. The removal step relies on that; the
    // other rules skip both.
    if (rule == 0) {
        if (!AreSplitPointsSorted(explicitPoints) || !AreSplitPointsSorted(points)) {
            OX_INTERNAL_ERROR();
            return;
        }
        RemoveWhiteSplitPointsBetweenExplicit(points, explicitPoints, tol);
    }
    MergeSortedByPosition(points, explicitPoints);
    // With both kinds in one array again, a point that is not explicit can now be absorbed by a
    // single explicit one nearby.
    MergeMatchingSplitPoints(points, tol, rule, false);
    if (rule == 0 && !AreSplitPointsSorted(points)) {
        OX_INTERNAL_ERROR();
    }
}

void MergeSplitPoints(CSplitPointArray& points, int tol, int rule) {
    CSplitPointArray horizontal;
    CSplitPointArray vertical;
    SplitByDirection(horizontal, points, vertical);
    MergeSplitPointsOfOneDirection(horizontal, rule, tol);
    MergeSplitPointsOfOneDirection(vertical, rule, tol);
    // The result holds the horizontal points, then the vertical ones, so the array as a whole is
    // not sorted by position.
    points.SetSize(0);
    for (const CSplitPointPtr& p : horizontal) {
        points.Add(p);
    }
    for (const CSplitPointPtr& p : vertical) {
        points.Add(p);
    }
}

// The tolerance is a quarter of h, rounded down, so h = 20 merges with 5; kinds are ignored.
void MergeSplitPointsByLineHeight(CSplitPointArray& points, int h) { MergeSplitPoints(points, h / 4, 0); }

void TakeRowEdgeSplitPoints(const CRectangularArea& table, int x, CSplitPointArray& points, CSplitPointPtr& top,
                            CSplitPointPtr& bottom) {
    CheckDirection(points, true);
    // Rows get a wider edge margin than columns: x = 30 gives 24 here and 20 for columns.
    TakeEdgeSplitPoints(table.top, table.bottom, DivideRoundedAwayFromZero(4 * x, 5), points, top, bottom);
}

void TakeColumnEdgeSplitPoints(const CRectangularArea& table, int x, CSplitPointArray& points, CSplitPointPtr& left,
                               CSplitPointPtr& right) {
    CheckDirection(points, false);
    TakeEdgeSplitPoints(table.left, table.right, DivideRoundedAwayFromZero(2 * x, 3), points, left, right);
}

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

void PairColumnLines(const CSplitLineArray& a, const CSplitLineArray& b, OxObj::CArray<CLinePair>& pairs) {
    // Walks both arrays like a merge, so both must be sorted by position. Every line ends up in
    // exactly one pair, with -1 for a missing partner. Thin lines at 10 and 50 against 50 and 90
    // give (0, -1), (1, 0), (-1, 1).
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
            // The line further back cannot match anything later in the other array, so it is
            // paired with nothing and its side moves on.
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

bool IsWeakSplitPoint(const CSplitPoint& p, int black, int dotted, int inversion, int gradient, int white) {
    // The order of the kinds matters: the first one present decides alone, so a point that is both
    // black and white is held to the black threshold.
    const std::uint32_t kinds[5] = {SPK_Black, SPK_Dotted, SPK_Inversion, SPK_Gradient, SPK_White};
    const int thresholds[5] = {black, dotted, inversion, gradient, white};
    for (int i = 0; i < 5; i++) {
        if ((p.Flags & kinds[i]) != 0) {
            return p.Quality < thresholds[i];
        }
    }
    // A point with none of the five kinds has no threshold and is not called weak.
    return false;
}

void FilterWhiteByExplicit(const CSplitPointArray& explicitPoints, CSplitPointArray& white) {
    for (int w = white.Size() - 1; w >= 0; w--) {
        int overlapping = 0;
        for (const CSplitPointPtr& e : explicitPoints) {
            // The margin of 1 makes touching bands count. A white band of 50 to 60 meets both 45
            // to 50 and 60 to 63, and two such explicit bands remove it. Neither array needs to be
            // sorted.
            if (BandStart(*white[w]) - 1 < BandEnd(*e) && BandStart(*e) < BandEnd(*white[w]) + 1) {
                overlapping++;
            }
        }
        if (overlapping > 1) {
            RemoveAt(white, w);
        }
    }
}

bool IsInBodyRect(const CTableCell* cell, CTableStructure& structure, const OxObj::CArray<CTableCell*>& cells) {
    // Only these two kinds of structure are asked for a body rectangle; for the others the answer
    // is false at once.
    if (structure.GetKind() != TableStructureKind::SingleLine && structure.GetKind() != TableStructureKind::DigitBody) {
        return false;
    }
    const CRectangularArea& body = structure.CachedBodyRect();
    if (body.ContainsWithTolerance(*cell, 0, 0)) {
        return true;
    }
    // The cells are judged as a group: one of them inside the body is enough, even if the given
    // cell lies outside.
    for (const CTableCell* other : cells) {
        if (body.ContainsWithTolerance(*other, 0, 0)) {
            return true;
        }
    }
    return false;
}

CQuality GetClassQuality(const CImageObject& object) {
    const auto* word = dynamic_cast<const CWordImageObject*>(&object);
    return word != nullptr ? word->GetLetterQuality() : CQuality(CQuality::Minimum);
}

bool IsGoodWord(const CImageObject& word) {
    const auto* w = dynamic_cast<const CWordImageObject*>(&word);
    // Both qualities must reach 512; 700 and 511 is not enough.
    return w != nullptr && w->GetLetterQuality() >= 512 && w->GetBit15Quality() >= 512;
}

bool IsGoodSingleWordLine(const CImageObject& line) {
    const auto* l = dynamic_cast<const CLineImageObject*>(&line);
    if (l == nullptr || l->Words.Size() != 1) {
        return true;
    }
    return IsGoodWord(*l->Words[0]);
}

bool IsPlausibleTableLine(const CImageObject& line, int h) {
    const int reference = GetReferenceHeight(line);
    const int height = LineAcross(line);
    if (reference == -1) {
        // The limits without references are half of h and sixteen times h. With references they
        // are a third of h and ten times h, each limit itself still allowed.
        if (2 * height < h || 16 * h < height) {
            return false;
        }
    } else if (3 * reference < h || 10 * h < reference) {
        return false;
    }
    return IsGoodSingleWordLine(line);
}

void CloneObjectsInRect(const CImageObjectList& list, const CRectangularArea& rect, CImageObjectList& out) {
    for (const CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        // Partly covered objects are taken too, and nothing here cuts the copy to the rectangle.
        if (object->Intersects(rect)) {
            out.AddLast(object->Clone(false));
        }
    }
}

void CloneObjectsOffSplitLines(const CImageObjectList& list, const CRectangularArea& rect, const CSplitPointArray& horz,
                               const CSplitPointArray& vert, CImageObjectList& out) {
    for (const CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (!object->Rect().Intersects(rect)) {
            continue;
        }
        // One crossing in either direction is enough to leave the object out; the rectangle only
        // chooses which objects are looked at.
        bool crossed = false;
        for (const CSplitPointPtr& p : vert) {
            crossed = crossed || InRange(p->Position, object->left, object->right);
        }
        for (const CSplitPointPtr& p : horz) {
            crossed = crossed || InRange(p->Position, object->top, object->bottom);
        }
        if (!crossed) {
            out.AddLast(object->Clone(false));
        }
    }
}

int GetUpperReference(const CImageObject& word) {
    const auto* w = dynamic_cast<const CWordImageObject*>(&word);
    return w != nullptr ? w->GetTopBound() : -1;
}

int GetLowerReference(const CImageObject& word) {
    const auto* w = dynamic_cast<const CWordImageObject*>(&word);
    return w != nullptr ? w->GetBottomBound() : -1;
}

// The line object caches its references; every table stage that changes a line's
// words makes a new line (the cutter's pieces) before the references are read.
int GetHighestWordReference(const CImageObject& line) {
    const auto* l = dynamic_cast<const CLineImageObject*>(&line);
    bool supplied = false;
    return l != nullptr ? l->GetHighestWordReference(supplied) : -1;
}

int GetLowestWordReference(const CImageObject& line) {
    const auto* l = dynamic_cast<const CLineImageObject*>(&line);
    bool supplied = false;
    return l != nullptr ? l->GetLowestWordReference(supplied) : -1;
}

int GetReferenceHeight(const CImageObject& line) {
    const int highest = GetHighestWordReference(line);
    const int lowest = GetLowestWordReference(line);
    // Both references are needed, so a missing one must not enter the subtraction, where -1 would
    // pass for a coordinate.
    return (highest == -1 || lowest == -1) ? -1 : lowest - highest;
}

bool IsGeneratorHorzSplitPointDropped(const CRectangularArea& table, int h, const CSplitPoint& point,
                                      const CSplitPointArray& vertInput) {
    // Comes before the crossing test, so a point shorter than h is dropped even if it crosses
    // explicit vertical ones.
    if (ExtentLength(point) < h) {
        return true;
    }
    if (IsExplicit(point)) {
        // Explicit points can be saved from the width tests below by explicit vertical ones: one
        // true crossing is enough, or two that miss by no more than about h / 8.
        int nearCrossings = 0;
        for (const CSplitPointPtr& v : vertInput) {
            if (!IsExplicit(*v)) {
                continue;
            }
            if (AreSplitPointsCrossing(point, *v, 0)) {
                return false;
            }
            if (AreSplitPointsCrossing(point, *v, h / 8) && ++nearCrossings >= 2) {
                return false;
            }
        }
    }
    // Without such support the point must reach across half the table, and its intervals must
    // cover a quarter of it. In a table 400 wide, an extent of 200 with 100 covered is the least
    // that stays.
    if (ExtentLength(point) * 2 < table.Width()) {
        return true;
    }
    return GetCoveredLength(point) * 4 < table.Width();
}

namespace {

// Explicit split points merged within [h/2]; both kinds filtered by the test; white
// ones near two explicit ones dropped, merged within the distance and filtered again.
template <class TDropped>
CSplitPointArray PrepareGeneratorSplitPoints(int h, const CSplitPointArray& points, TDropped dropped,
                                             int whiteDistance) {
    CSplitPointArray explicitPoints;
    CSplitPointArray white;
    SplitByKinds(points, explicitPoints, white);
    // Merging comes before the filter, so short pieces of one explicit line can join and then pass
    // the length test. White points are filtered first and have to pass on their own.
    MergeSplitPoints(explicitPoints, (h + 1) / 2, 0);
    RemoveSplitPointsIf(explicitPoints, dropped);
    RemoveSplitPointsIf(white, dropped);
    FilterWhiteByExplicit(explicitPoints, white);
    MergeSplitPoints(white, whiteDistance, 0);
    // Merged white points have wider bands and may now touch two explicit points that their parts
    // did not, so the filter runs again.
    FilterWhiteByExplicit(explicitPoints, white);
    // White points are appended after the explicit ones, so the result is not in order of
    // position.
    for (const CSplitPointPtr& p : white) {
        explicitPoints.Add(p);
    }
    return explicitPoints;
}

} // namespace

CSplitPointArray PrepareGeneratorHorzSplitPoints(const CRectangularArea& table, int h, const CSplitPointArray& points,
                                                 const CSplitPointArray& vertInput) {
    const auto dropped = [&](const CSplitPoint& p) { return IsGeneratorHorzSplitPointDropped(table, h, p, vertInput); };
    // White rows merge within about three quarters of h: h = 20 gives 62 / 4 = 15, against 10 for
    // explicit ones.
    return PrepareGeneratorSplitPoints(h, points, dropped, (3 * h + 2) / 4);
}

CSplitPointArray PrepareGeneratorVertSplitPoints(int h, const CSplitPointArray& points, const int (&weakLevels)[5]) {
    // Vertical points have no rescue by crossings: a short or weak one is dropped whatever it
    // meets. The levels are read in the order black, dotted, inversion, gradient, white.
    const auto dropped = [&](const CSplitPoint& p) {
        return ExtentLength(p) < h ||
               IsWeakSplitPoint(p, weakLevels[0], weakLevels[1], weakLevels[2], weakLevels[3], weakLevels[4]);
    };
    // White columns merge within about two thirds of h, a little less than rows: h = 20 gives 41 /
    // 3 = 13.
    return PrepareGeneratorSplitPoints(h, points, dropped, (2 * h + 1) / 3);
}
