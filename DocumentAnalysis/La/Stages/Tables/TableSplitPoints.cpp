/*
 * Answers questions about split points: whether they are sorted, cross, overlap or may merge, and
 * how much length they cover. The counting and searching functions pass a pairwise test to CountIf
 * or FindSingle, while the covered lengths come from intervals projected along the line and
 * measured by UnionLength. Crossing and the position counts use Position, whereas the overlap
 * functions look only at bounding rectangles and accept either direction. The array is left
 * unchanged by these functions, and wrong directions are reported as internal errors where
 * direction matters.
 */
#include "Stages/Tables/TableSplitPoints.h"

#include <algorithm>

#include "OxObj/Exception.h"
#include "OxObj/QuickSort.h"

namespace {


bool InRange(int value, int start, int end) { return start <= value && value < end; }


int CountIf(const CSplitPointArray& points, bool (*test)(const CSplitPoint&, const CSplitPoint&, int),
            const CSplitPoint& a, int tol) {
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
    // A negative tol can shrink the span past zero, and the end is then held at the start. With 10
    // to 20 and tol -8, both become 18, and a point from 15 to 25 still overlaps because 18 lies
    // strictly inside it. Rectangles that merely touch at tol 0 do not overlap.
    const int end = std::max(a.BoundingRect.right + tol, start);
    return p.BoundingRect.left < end && start < p.BoundingRect.right;
}


bool OverlapsVertSpan(const CSplitPoint& a, const CSplitPoint& p, int tol) {
    const int start = a.BoundingRect.top - tol;
    const int end = std::max(a.BoundingRect.bottom + tol, start);
    return p.BoundingRect.top < end && start < p.BoundingRect.bottom;
}


// Null means either no match or more than one; the search stops at the second match.
CSplitPoint* FindSingle(const CSplitPoint& a, const CSplitPointArray& points, int tol,
                        bool (*test)(const CSplitPoint&, const CSplitPoint&, int)) {
    CSplitPoint* found = nullptr;
    for (const CSplitPointPtr& p : points) {
        if (test(a, *p, tol)) {
            if (found != nullptr) {
                return nullptr;
            }
            found = p.Get();
        }
    }
    return found;
}


// The union length of (start, end) pairs; touching pairs join when the flag is set.
int UnionLength(OxObj::CArray<CTableBand>& spans, bool joinTouching) {
    // Sorting by start lets one pass build the runs, and it reorders the caller's array. Spans 0
    // to 10, 5 to 20 and 30 to 40 form runs of 20 and 10, so the total is 30.
    OxObj::QuickSort(spans.Ptr(), spans.Size(),
                     [](const CTableBand& a, const CTableBand& b) { return a.start < b.start; });
    int total = 0;
    int runStart = 0;
    int runEnd = 0;
    bool open = false;
    for (const CTableBand& span : spans) {
        // For spans that do not end before they start, the flag leaves the total the same: 0 to 10
        // and 10 to 20 give 20 as one run or as two.
        if (open && (joinTouching ? span.start <= runEnd : span.start < runEnd)) {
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
    // A run is added when the next one opens, so the last is still pending here. Without spans the
    // total stays 0.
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

} // namespace


// The order is by band start, with equal starts allowed. Null pointers are noticed only in arrays
// of two or more points.
bool AreSplitPointsSorted(const CSplitPointArray& points) {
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


// Each position must lie in the other's span widened by tol, with the far end excluded: a span of
// 0 to 100 with tol 5 takes positions -5 to 104.
bool AreSplitPointsCrossing(const CSplitPoint& a, const CSplitPoint& b, int tol) {
    if (a.IsHorizontal == b.IsHorizontal) {
        OX_INTERNAL_ERROR();
        return false;
    }
    return InRange(b.Position, SpanStart(a) - tol, SpanEnd(a) + tol) &&
           InRange(a.Position, SpanStart(b) - tol, SpanEnd(b) + tol);
}


int CountCrossingSplitPoints(const CSplitPoint& a, const CSplitPointArray& points, int tol) {
    return CountIf(points, AreSplitPointsCrossing, a, tol);
}


// Only the position across the span is tested. Unlike a crossing count, this also counts a
// vertical point that ends far above or below h.
int CountVertPositionsInHorzSpan(const CSplitPoint& h, const CSplitPointArray& points, int tol) {
    if (!h.IsHorizontal) {
        OX_INTERNAL_ERROR();
        return 0;
    }
    CheckSplitPointsDirection(points, false);
    int count = 0;
    for (const CSplitPointPtr& p : points) {
        count += InRange(p->Position, h.BoundingRect.left - tol, h.BoundingRect.right + tol);
    }
    return count;
}


int CountHorzPositionsInVertSpan(const CSplitPoint& v, const CSplitPointArray& points, int tol) {
    if (v.IsHorizontal) {
        OX_INTERNAL_ERROR();
        return 0;
    }
    CheckSplitPointsDirection(points, true);
    int count = 0;
    for (const CSplitPointPtr& p : points) {
        count += InRange(p->Position, v.BoundingRect.top - tol, v.BoundingRect.bottom + tol);
    }
    return count;
}


int CountHorzOverlapping(const CSplitPoint& a, const CSplitPointArray& points, int tol) {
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
    // The gap between the bands must be smaller than this margin. With tol 4 it is 3, so after a
    // band ending at 12 one starting at 14 is close and one at 15 is not. At tol 0 the margin is
    // 1, and touching bands still count.
    const int margin = tol / 2 + 1;
    return BandStart(b) - margin < BandEnd(a) && BandStart(a) < BandEnd(b) + margin;
}


bool AreSplitPointsMergeable(const CSplitPoint& a, const CSplitPoint& b, int tol, int rule) {
    // Rule 0 ignores the flags, rule 1 needs them equal, and rule 2 needs at least one bit in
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
    // Either test is enough. With tol 10, thin bands 10 to 11 and 19 to 20 fail the first, as
    // their gap of 8 exceeds the margin of 6, but positions 10 and 19 pass the second.
    return AreSplitPointBandsClose(a, b, tol) || std::abs(a.Position - b.Position) < tol;
}


int GetExplicitCoverage(const CSplitPoint& p) {
    if (!IsExplicit(p)) {
        return 0;
    }
    OxObj::CArray<CTableBand> spans;
    for (const CSplitInterval& interval : p.Intervals) {
        // An explicit point can also hold intervals of other kinds, and these add nothing here.
        // Stretches where explicit intervals overlap count once.
        if ((interval.flags & SPK_Explicit) != 0) {
            spans.Add(CTableBand{IntervalStartAlong(p, interval), IntervalEndAlong(p, interval)});
        }
    }
    return UnionLength(spans, true);
}


int GetCoveredLength(const CSplitPoint& p, std::uint32_t kinds) {
    OxObj::CArray<CTableBand> spans;
    for (const CSplitInterval& interval : p.Intervals) {
        // An interval without any flag is left out even under the default mask.
        if ((interval.flags & kinds) != 0) {
            spans.Add(CTableBand{IntervalStartAlong(p, interval), IntervalEndAlong(p, interval)});
        }
    }
    return UnionLength(spans, false);
}


int GetSplitLineSegmentsLength(const CSplitLine& line) {
    int length = 0;
    // CellsAfter is filled by CTableStructure::Finish, so the measure is meaningful only after
    // that call. A cell that spans the line is listed as crossing and adds no length, and a right
    // or bottom border gets no cells after it and measures 0.
    for (const CTableCell* cell : line.CellsAfter) {
        length += line.IsHorizontal() ? cell->Width() : cell->Height();
    }
    return length;
}


// Both totals are reset first, so results do not add up over several calls.
void SumSplitLineLengths(const CSplitLineArray& lines, int& coverage, int& length) {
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


void CheckSplitPointsDirection(const CSplitPointArray& points, bool horizontal) {
    for (const CSplitPointPtr& p : points) {
        // The check stops at the first bad point, and an empty array passes.
        if (p.Get() == nullptr || p->IsHorizontal != horizontal) {
            OX_INTERNAL_ERROR();
            return;
        }
    }
}
