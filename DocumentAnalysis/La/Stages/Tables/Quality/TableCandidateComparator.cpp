/*
 * Scores one table candidate against another through a table of criterion functions that Compare
 * walks and adds up, a positive part speaking for the first candidate. The plain criteria subtract
 * qualities or compare counts, and the edge criterion lays one table's edges on the other's grid.
 * The three inclusion criteria first settle which table is the outer one, pass the pair to a
 * directed score, and give the result its sign by which candidate that was. No state is kept
 * between calls; the structures are read and not changed.
 */
#include "Stages/Tables/Quality/TableCandidateComparator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "OxObj/Exception.h"
#include "Stages/Tables/Quality/TableContinuationBonusCalculator.h"
#include "Stages/Tables/Quality/TableQualityCalculator.h"
#include "Stages/Tables/TableSplitPoints.h"
#include "UnSup/Histogram.h"

namespace {

// The extent of a rectangle along an axis: x for the horizontal axis, y for the vertical.
int StartOn(const CRectangularArea& r, bool vertical) { return vertical ? r.top : r.left; }
int EndOn(const CRectangularArea& r, bool vertical) { return vertical ? r.bottom : r.right; }

// A missing border counts as not explicit, so callers may pass a border pointer without testing it
// for null first.
bool IsExplicitLine(const CSplitLine* line) { return line != nullptr && IsExplicit(*line->Point); }

// Inclusion by the explicit grid and the content: the last test of IsTableIncluded.
bool HasGridAndContentWithin(const CTableStructure& outer, const CTableStructure& inner) {
    // Vertical lines are tested on the horizontal axis alone, so an inner rule may stick out above
    // or below the outer table and still pass. A null or white line passes too, since it draws
    // nothing that could lie outside.
    const auto withinHorizontally = [&outer](const CSplitLine* line) {
        return !IsExplicitLine(line) || outer.ContainsHorizontally(line->Point->BoundingRect, 0);
    };
    const auto withinVertically = [&outer](const CSplitLine* line) {
        return !IsExplicitLine(line) || outer.ContainsVertically(line->Point->BoundingRect, 0);
    };
    if (!withinHorizontally(inner.GetLeftBorder()) || !withinHorizontally(inner.GetRightBorder())) {
        return false;
    }
    for (const CSplitLine* line : inner.GetVertSplitLines()) {
        const CRectangularArea& u = line->Point->BoundingRect;
        if (IsExplicit(*line->Point) && (u.left < outer.left || u.right > outer.right)) {
            return false;
        }
    }
    if (!withinVertically(inner.GetTopBorder()) || !withinVertically(inner.GetBottomBorder())) {
        return false;
    }
    for (const CSplitLine* line : inner.GetHorzSplitLines()) {
        const CRectangularArea& u = line->Point->BoundingRect;
        if (IsExplicit(*line->Point) && (u.top < outer.top || u.bottom > outer.bottom)) {
            return false;
        }
    }
    const CTableCellsStructure& cells = inner.GetCells();
    for (const CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
        // A cell passes when its own rectangle lies inside, when it has no content, or when its
        // content lies inside. A cell may therefore overhang the outer table as long as what is in
        // it does not.
        if (!outer.ContainsWithTolerance(*cell, 0, 0) && !cell->ContentRect.IsEmpty() &&
            !outer.ContainsWithTolerance(cell->ContentRect, 0, 0)) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------
// Edge scores of "CompareByBound".

const CSplitLine* FindSplitLineAt(const CSplitLineArray& lines, int x) {
    // Both band ends count as hits, and where bands overlap the earlier line in the array wins.
    // Null means that x falls inside a column or row, not on a line.
    for (const CSplitLine* line : lines) {
        if (BandStart(*line->Point) <= x && x <= BandEnd(*line->Point)) {
            return line;
        }
    }
    return nullptr;
}

// The extent across the line of the union of its explicit intervals exceeds twice th.
bool IsThickRuled(const CSplitLine& line, int th) {
    CRectangularArea ruled;
    for (const CSplitInterval& interval : line.Point->Intervals) {
        if ((interval.flags & SPK_Explicit) != 0) {
            ruled.Union(ruled, interval.rect);
        }
    }
    // The union spans the white between parallel rules, so a double rule counts with its full
    // spread. With th = 10 the explicit part must be more than 20 across; a line without explicit
    // intervals has thickness 0 and fails.
    const int thickness = ruled.IsEmpty() ? 0 : (line.IsHorizontal() ? ruled.Height() : ruled.Width());
    return thickness > 2 * th;
}

// The score of table t's grid against the other table's edge at x: rows (horizontal
// lines, x a y coordinate) when byRows, else columns.
int GetBoundScore(const CTableStructure& t, bool byRows, int x, bool startEdge, bool noBorder) {
    // The result is 4 when the edge falls on a thick rule or beside an empty strip of t, 0 when
    // content of t fills that strip or x is outside t, and slightly negative when t has no line
    // there although its own border is close by.
    const bool vertical = byRows;
    const int tStart = StartOn(t, vertical);
    const int tEnd = EndOn(t, vertical);
    // The range is half open: an edge exactly at the start of t is still judged, one exactly at
    // its end is not.
    if (x < tStart || x >= tEnd) {
        return 0;
    }
    const int th = t.GetTextHeight();
    const CSplitLineArray& lines = byRows ? t.GetHorzSplitLines() : t.GetVertSplitLines();
    const CSplitLine* line = FindSplitLineAt(lines, x);
    if (line == nullptr) {
        const CSplitLine* ownBorder = byRows ? (startEdge ? t.GetTopBorder() : t.GetBottomBorder())
                                             : (startEdge ? t.GetLeftBorder() : t.GetRightBorder());
        // A penalty needs both facts: the other table lacks a border at this edge, and t has one
        // on the same side. Otherwise a missing line says nothing.
        if (!noBorder || ownBorder == nullptr) {
            return 0;
        }
        // d is how far the edge lies inside t's own border. At most 2 points are taken off, graded
        // over the range from th / 4 to th / 2, which is 5 to 10 for a text height of 20.
        const int d = startEdge ? x - tStart : tEnd - x;
        return -CQuality::DecreasingInRange(d, CQualityRange<int>(th / 4, th / 2)).Interpolate(0, 2);
    }
    // A thick rule settles the matter, so the contents around it are not looked at.
    if (IsThickRuled(*line, th)) {
        return 4;
    }
    const int index = FindSplitLineIndex(lines, line);
    const auto endAcross = [byRows](const CRectangularArea& r) { return byRows ? r.bottom : r.right; };
    const auto startAcross = [byRows](const CRectangularArea& r) { return byRows ? r.top : r.left; };
    if (startEdge) {
        // c is the far side of the strip just before the line: the previous split line, or the
        // table's start for the first line. Content reaching past c lies in that strip, which
        // means the other table's edge cuts off filled cells of t.
        const int c = index > 0 ? lines[index - 1]->Position() : tStart;
        for (const CTableCell* cell : line->CellsBefore) {
            if (!cell->ContentRect.IsEmpty() && endAcross(cell->ContentRect) > c) {
                return 0;
            }
        }
        // Cells crossing the line belong to both sides, so their content counts against the edge
        // only if it overlaps the stretch between c and x.
        for (const CTableCell* cell : line->CellsCrossing) {
            if (!cell->ContentRect.IsEmpty() && endAcross(cell->ContentRect) > c &&
                startAcross(cell->ContentRect) < x) {
                return 0;
            }
        }
        return 4;
    }
    // The mirror case for an end edge: the strip runs from the line to the next split line, or to
    // the table's end after the last one.
    const int c = index + 1 < lines.Size() ? lines[index + 1]->Position() : tEnd;
    for (const CTableCell* cell : line->CellsAfter) {
        if (!cell->ContentRect.IsEmpty() && startAcross(cell->ContentRect) < c) {
            return 0;
        }
    }
    for (const CTableCell* cell : line->CellsCrossing) {
        if (!cell->ContentRect.IsEmpty() && endAcross(cell->ContentRect) > x && startAcross(cell->ContentRect) < c) {
            return 0;
        }
    }
    return 4;
}

// How well table t's grid meets the four edges of table u.
int SumBoundScores(const CTableStructure& t, const CTableStructure& u) {
    // The border flag comes from u, whose edges are being tested, while the lines come from t.
    // Four edges at up to 4 points give at most 16.
    return GetBoundScore(t, true, u.bottom, false, u.GetBottomBorder() == nullptr) +
           GetBoundScore(t, true, u.top, true, u.GetTopBorder() == nullptr) +
           GetBoundScore(t, false, u.right, false, u.GetRightBorder() == nullptr) +
           GetBoundScore(t, false, u.left, true, u.GetLeftBorder() == nullptr);
}

// ---------------------------------------------------------------------------------
// White inclusion.

int GetMedianGap(const CSplitLineArray& lines) {
    OxObj::CArray<int> gaps;
    for (const CSplitLine* line : lines) {
        const int gap = GetGapAtSplitLine(*line);
        // Lines with content on one side only have no gap and are left out, so they do not pull
        // the median down. If none remains the result is the same -1 marker.
        if (gap != -1) {
            gaps.Add(gap);
        }
    }
    return gaps.Size() > 0 ? GetMedianValue(gaps) : -1;
}

// Whether the outer table reaches beyond the inner one on the axis (vertical: above
// and below) only through white structure.
bool IsWhiteExtension(const CTableStructure& inner, const CTableStructure& outer, bool vertical) {
    // Half a text height of slack on both sides. An outer table that does not reach further than
    // this has no extension to judge, hence the early false.
    const int a = inner.GetTextHeight() / 2;
    const int iStart = StartOn(inner, vertical);
    const int iEnd = EndOn(inner, vertical);
    const int oStart = StartOn(outer, vertical);
    const int oEnd = EndOn(outer, vertical);
    if (oStart >= iStart - a && oEnd <= iEnd + a) {
        return false;
    }
    const CSplitLineArray& lines = vertical ? outer.GetHorzSplitLines() : outer.GetVertSplitLines();
    // A side is examined only if the outer table really goes beyond it. There an explicit outer
    // border or an explicit line past the slack rules out a white extension; a rule on the inner
    // table's own edge falls within the slack and does no harm.
    if (oStart < iStart - a) {
        if (IsExplicitLine(vertical ? outer.GetTopBorder() : outer.GetLeftBorder())) {
            return false;
        }
        for (const CSplitLine* line : lines) {
            if (line->Position() <= iStart - a && IsExplicit(*line->Point)) {
                return false;
            }
        }
    }
    if (oEnd > iEnd + a) {
        if (IsExplicitLine(vertical ? outer.GetBottomBorder() : outer.GetRightBorder())) {
            return false;
        }
        for (const CSplitLine* line : lines) {
            if (line->Position() >= iEnd + a && IsExplicit(*line->Point)) {
                return false;
            }
        }
    }
    // The lines that run along the axis are tested as well, because a rule continuing out of the
    // inner table's widened span means the part outside is drawn, not white.
    const auto leaves = [&](const CSplitLine* line) {
        return line != nullptr && HasIntervalLeaving(*line->Point, iStart - a, iEnd + a);
    };
    if (leaves(vertical ? outer.GetLeftBorder() : outer.GetTopBorder()) ||
        leaves(vertical ? outer.GetRightBorder() : outer.GetBottomBorder())) {
        return false;
    }
    for (const CSplitLine* line : vertical ? outer.GetVertSplitLines() : outer.GetHorzSplitLines()) {
        if (leaves(line)) {
            return false;
        }
    }
    return true;
}

const CSplitLine* FindNearestSplitLine(const CTableStructure& outer, int p, bool vertical) {
    // e is the distance from p to the closer outer edge, and a line must be nearer than that. With
    // an outer table from 0 to 100 and p = 90, e is 10: a line at 82 qualifies, one at 79 does
    // not. When p is on or past an edge nothing qualifies, and on a tie the earlier line stays.
    const int e = std::min(p - StartOn(outer, vertical), EndOn(outer, vertical) - p);
    const CSplitLine* nearest = nullptr;
    for (const CSplitLine* line : vertical ? outer.GetHorzSplitLines() : outer.GetVertSplitLines()) {
        const int d = std::abs(line->Position() - p);
        if (d < e && (nearest == nullptr || d < std::abs(nearest->Position() - p))) {
            nearest = line;
        }
    }
    return nearest;
}

int GetWhiteExtensionScore(const CTableStructure& outer, const CTableStructure& inner, bool vertical, int rowGap,
                           int columnGap) {
    // The score on one axis is the sum of two signs of separation: how wide the gaps at the inner
    // table's edges are (up to 12 for each edge) and how tightly the content outside is packed (up
    // to 8). The caller must ensure a positive inner text height, which is a divisor below.
    if (!IsWhiteExtension(inner, outer, vertical)) {
        return 0;
    }
    const int f = vertical ? rowGap : columnGap;
    const int comparisonGap = vertical ? columnGap : rowGap;
    const CSplitLine* nearStart = FindNearestSplitLine(outer, StartOn(inner, vertical), vertical);
    const CSplitLine* nearEnd = FindNearestSplitLine(outer, EndOn(inner, vertical), vertical);
    if (nearStart == nullptr && nearEnd == nullptr) {
        return 0;
    }
    int g = 0;
    for (const CSplitLine* line : {nearStart, nearEnd}) {
        if (line == nullptr) {
            continue;
        }
        const int gap = GetGapAtSplitLine(*line);
        if (gap == -1) {
            g += 12;
        } else if (f > 0) {
            // Measures how much wider the gap is than the inner table's usual one on this axis. A
            // gap of 30 against a usual 12 gives (2.5 - 1) * 4 = 6, and four times the usual gap
            // reaches the cap of 12. Narrower gaps give 0, not a negative value.
            const double widening = std::max(0.0, static_cast<double>(gap) / f - 1) * 4;
            g += std::min(12, static_cast<int>(std::round(widening)));
        } else {
            // Lines of the inner table without any gap: every open gap is wide.
            g += gap > 0 ? 12 : 0;
        }
    }
    // The contents outside are measured across the other axis: for parts above and below, towards
    // the right neighbour; for parts at the sides, towards the cell beneath. h starts large, so
    // having no filled neighbours adds nothing.
    const int side = vertical ? CS_Right : CS_Bottom;
    int h = 32767;
    const CTableCellsStructure& cells = outer.GetCells();
    for (const CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
        const CRectangularArea& content = cell->ContentRect;
        if (content.IsEmpty()) {
            continue;
        }
        const int centre = (StartOn(*cell, vertical) + EndOn(*cell, vertical)) / 2;
        // Cells whose centre lies within the inner table's span are not part of the extension.
        if (centre >= StartOn(inner, vertical) && centre <= EndOn(inner, vertical)) {
            continue;
        }
        OxObj::CArray<CTableCell*> neighbours;
        cell->GetNeighbours(side, neighbours);
        for (const CTableCell* n : neighbours) {
            if (!n->ContentRect.IsEmpty()) {
                h = std::min(h, side == CS_Right ? n->ContentRect.left - content.right
                                                 : n->ContentRect.top - content.bottom);
            }
        }
    }
    const int l = inner.GetTextHeight();
    // Content closer than o is too tight for separate columns or rows of the inner table's kind.
    // With a usual gap of 40 and text height 10, o is min(30, 20) = 20; a smallest distance of 8
    // then adds (4 * 12 + 5) / 10 = 5.
    const int o = std::min(3 * comparisonGap / 4, 2 * l);
    if (h >= o) {
        return g;
    }
    return g + std::min((4 * (o - h) + l / 2) / l, 8);
}

// ---------------------------------------------------------------------------------
// Vertical continuation behind explicit row rules.

int SumExplicitCoverage(const OxObj::CArray<const CSplitLine*>& lines, int& length) {
    int coverage = 0;
    length = 0;
    for (const CSplitLine* line : lines) {
        coverage += GetExplicitCoverage(*line->Point);
        length += GetSplitLineSegmentsLength(*line);
    }
    return coverage;
}

int GetSeparatedContinuationScore(const CTableStructure& b, const CTableStructure& a) {
    const int th = a.GetTextHeight();
    // b is the taller table and a the one it contains vertically. Their side edges must agree: up
    // to th / 2 apart costs nothing, th + 1 apart ends with 0. For th = 20 and m = 15 the quality
    // is 6 / 11.
    const int m = std::max(std::abs(b.left - a.left), std::abs(b.right - a.right));
    CQuality q1 = CQuality::Maximum;
    if (m >= th + 1) {
        return 0;
    }
    if (m > th / 2) {
        if (th + 1 < th / 2) {
            OX_INTERNAL_ERROR_AT("Quality", 512);
            return 0;
        }
        q1 = CQuality::FromRatio(th + 1 - m, th + 1 - th / 2);
    }
    OxObj::CArray<const CSplitLine*> innerRows;
    for (const CSplitLine* line : a.GetHorzSplitLines()) {
        innerRows.Add(line);
    }
    int y = 0;
    const int x = SumExplicitCoverage(innerRows, y);
    const int upper = 3 * y / 4 + 1;
    CQuality q2 = CQuality::Maximum;
    // The rows of a must be ruled over more than half their length, with full quality from about
    // three quarters. For y = 100 and x = 60 the quality is 10 / 26. A table without inner rows
    // has x = y = 0, lands here, and so scores 0.
    if (x <= y / 2) {
        q2 = CQuality::Minimum;
    } else if (x < upper) {
        if (upper < y / 2) {
            OX_INTERNAL_ERROR_AT("Quality", 512);
            return 0;
        }
        q2 = CQuality::FromRatio(x - y / 2, upper - y / 2);
    }
    const CQuality q = QualityProduct(q1, q2);
    if (q <= 0) {
        return 0;
    }
    // Row lines and borders of b count as its continuation only when more than half a text height
    // above or below a.
    const int low = a.top - th / 2;
    const int high = a.bottom + th / 2;
    OxObj::CArray<const CSplitLine*> beyond;
    if (b.GetTopBorder() != nullptr && b.GetTopBorder()->Position() < low) {
        beyond.Add(b.GetTopBorder());
    }
    if (b.GetBottomBorder() != nullptr && b.GetBottomBorder()->Position() > high) {
        beyond.Add(b.GetBottomBorder());
    }
    for (const CSplitLine* line : b.GetHorzSplitLines()) {
        if (line->Position() < low || line->Position() > high) {
            beyond.Add(line);
        }
    }
    if (beyond.Size() == 0) {
        return 0;
    }
    // The weight grows with the number of lines beyond: 3 for one, 6 for two, 8 from three on,
    // scaled by the quality.
    const int r = q.Interpolate(0, std::min(3 * beyond.Size(), 8));
    int y2 = 0;
    const int x2 = SumExplicitCoverage(beyond, y2);
    // The factor runs from about -1 to 1 with the ruled share. For r = 8 and y2 = 200, full ruling
    // gives 1600 / 201 = 7, half ruling 0 and no ruling -7. The added 1 also keeps the divisor
    // above zero for zero length.
    return r * (2 * x2 - y2) / (y2 + 1);
}

} // namespace

bool IsTableIncluded(const CTableStructure& outer, const CTableStructure& inner) {
    if (outer.ContainsWithTolerance(inner, 0, 0)) {
        return true;
    }
    // This must come before the widened test; otherwise a table slightly smaller than the inner
    // one would pass as its container. Identical tables have already returned true, whichever is
    // named outer.
    if (inner.ContainsWithTolerance(outer, 0, 0)) {
        return false;
    }
    const int w = (inner.GetTextHeight() + outer.GetTextHeight()) / 2;
    if (outer.ContainsWithTolerance(inner, w, w)) {
        return true;
    }
    return HasGridAndContentWithin(outer, inner);
}

int GetGapAtSplitLine(const CSplitLine& line) {
    const bool horizontal = line.IsHorizontal();
    bool before = false;
    bool after = false;
    int a = 0;
    int b = 0;
    for (const CTableCell* cell : line.CellsBefore) {
        if (!cell->ContentRect.IsEmpty()) {
            const int end = horizontal ? cell->ContentRect.bottom : cell->ContentRect.right;
            a = before ? std::max(a, end) : end;
            before = true;
        }
    }
    for (const CTableCell* cell : line.CellsAfter) {
        if (!cell->ContentRect.IsEmpty()) {
            const int start = horizontal ? cell->ContentRect.top : cell->ContentRect.left;
            b = after ? std::min(b, start) : start;
            after = true;
        }
    }
    if (!before || !after) {
        return -1;
    }
    const CRectangularArea& u = line.Point->BoundingRect;
    // Measured from the furthest content end before the line to the nearest content start after
    // it: ends at 100 and 104 with a start at 120 give 16. Overlapping contents make the
    // difference negative, and the line's own thickness then takes over.
    return std::max(b - a, horizontal ? u.Height() : u.Width());
}

int GetWhiteInclusionScore(const CTableStructure& inner, const CTableStructure& outer) {
    // The score is measured in the inner table's text heights: without one it has no
    // measure and stays neutral.
    if (inner.GetTextHeight() <= 0) {
        return 0;
    }
    // Both medians are needed even for one axis, because the other one serves there as the
    // yardstick for content outside.
    const int columnGap = GetMedianGap(inner.GetVertSplitLines());
    const int rowGap = GetMedianGap(inner.GetHorzSplitLines());
    if (columnGap == -1 || rowGap == -1) {
        return 0;
    }
    return GetWhiteExtensionScore(outer, inner, true, rowGap, columnGap) +
           GetWhiteExtensionScore(outer, inner, false, rowGap, columnGap);
}

int CompareByQuality(const CTableCandidate& first, const CTableCandidate& second) {
    return first.quality.Interpolate(0, 100) - second.quality.Interpolate(0, 100);
}

int CompareByGap(const CTableCandidate& first, const CTableCandidate& second) {
    return first.occupancyQuality.Interpolate(0, 64) - second.occupancyQuality.Interpolate(0, 64);
}

int CompareBySize(const CTableCandidate& first, const CTableCandidate& second) {
    const int lr = first.structure->GetRowCount();
    const int lc = first.structure->GetColumnCount();
    const int rr = second.structure->GetRowCount();
    const int rc = second.structure->GetColumnCount();
    // Whole-number division makes a count matter only from twice the other's: 7 rows against 3
    // give 1, 5 against 3 give 0. Rows and columns can speak for different tables; 8 by 2 against
    // 2 by 6 gives 3 - 2 = 1. Every count must be at least 1, since each serves as a divisor.
    const int e = std::max(0, lr / rr - 1) + std::max(0, lc / rc - 1);
    const int f = std::max(0, rr / lr - 1) + std::max(0, rc / lc - 1);
    return std::min(e, 16) - std::min(f, 16);
}

int CompareByBound(const CTableCandidate& first, const CTableCandidate& second) {
    // The arguments are crossed on purpose: a candidate earns points when its edges fit the other
    // one's grid.
    return SumBoundScores(*second.structure, *first.structure) - SumBoundScores(*first.structure, *second.structure);
}

int CompareIncludingByDivision(const CTableCandidate& first, const CTableCandidate& second) {
    const CTableStructure& l = *first.structure;
    const CTableStructure& r = *second.structure;
    if (IsTableIncluded(l, r)) {
        return GetContinuationBonus(l, r);
    }
    if (IsTableIncluded(r, l)) {
        return -GetContinuationBonus(r, l);
    }
    // Neither table includes the other, but two that share top and bottom, or left and right, are
    // still comparable, so the bonus is taken both ways. The allowance is a quarter of the mean
    // text height plus 1: heights 10 and 14 give 4.
    const int b = (r.GetTextHeight() + l.GetTextHeight()) / 8 + 1;
    if ((std::abs(r.top - l.top) < b && std::abs(r.bottom - l.bottom) < b) ||
        (std::abs(r.left - l.left) < b && std::abs(r.right - l.right) < b)) {
        return GetContinuationBonus(l, r) - GetContinuationBonus(r, l);
    }
    return 0;
}

int CompareWhiteTableIncludesBlack(const CTableCandidate& first, const CTableCandidate& second) {
    const CTableStructure& l = *first.structure;
    const CTableStructure& r = *second.structure;
    if (IsTableIncluded(l, r)) {
        // The sign is the reverse of the division criterion: a high score here speaks for the
        // inner table.
        return -GetWhiteInclusionScore(r, l);
    }
    if (IsTableIncluded(r, l)) {
        return GetWhiteInclusionScore(l, r);
    }
    return 0;
}

int compareExplHorzSepTableAndVertCont(const CTableCandidate& first, const CTableCandidate& second) {
    const CTableStructure& l = *first.structure;
    const CTableStructure& r = *second.structure;
    if (l.GetTextHeight() == -1 || r.GetTextHeight() == -1) {
        return 0;
    }
    // t is half the mean text height, 6 for heights 10 and 14. Tables that agree within it at top
    // and bottom have no vertical continuation to judge.
    const int t = (l.GetTextHeight() + r.GetTextHeight()) / 4;
    if (std::abs(l.top - r.top) < t && std::abs(l.bottom - r.bottom) < t) {
        return 0;
    }
    if (l.ContainsVertically(r, t)) {
        return GetSeparatedContinuationScore(l, r);
    }
    if (r.ContainsVertically(l, t)) {
        return -GetSeparatedContinuationScore(r, l);
    }
    return 0;
}

// The loop in Compare stops at a null function, so new criteria belong before the last entry.
// Their order does not change the sum.
const CTableCandidateCriterion TableCandidateCriteria[] = {
        {u"CompareByQuality", CompareByQuality},
        {u"CompareBySize", CompareBySize},
        {u"CompareByGap", CompareByGap},
        {u"CompareByBound", CompareByBound},
        {u"CompareIncludingByDivision", CompareIncludingByDivision},
        {u"CompareWhiteTableIncludesBlack", CompareWhiteTableIncludesBlack},
        {u"compareExplHorzSepTableAndVertCont", compareExplHorzSepTableAndVertCont},
        {nullptr, nullptr},
};

// Swapping the arguments need not exactly negate the sum, because the inclusion criteria test the
// first candidate as the outer one first.
int TableCandidateComparator::Compare(const CTableCandidate& first, const CTableCandidate& second) {
    int sum = 0;
    for (const CTableCandidateCriterion* criterion = TableCandidateCriteria; criterion->function != nullptr;
         criterion++) {
        sum += criterion->function(first, second);
    }
    return sum;
}

bool TableCandidateComparator::IsBetter(const CTableCandidate& first, const CTableCandidate& second) {
    return Compare(first, second) >= 0;
}
