/*
 * Judges by the grid lines whether an outer table is a real continuation of an inner one; positive
 * values speak for the outer table. GetContinuationBonus makes a calculator for one call and adds
 * a vertical part, from column lines followed above and below the inner table, to a horizontal
 * part, from row lines followed beside it. Both parts can draw on PairSplitLines, which matches
 * the lines of the two tables in order, repairs the matches and drops stray ones. Lines found in
 * both tables, in the outer one or in the inner one are then scored differently from the cells
 * around them.
 */
#include "Stages/Tables/Quality/TableContinuationBonusCalculator.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "OxObj/Exception.h"
#include "Stages/Tables/Quality/TableQualityCalculator.h"

namespace {

const char* const sourceName = "TableContinuationBonusCalculator";
// The final bonus is held within plus or minus this value, so that the sum over many lines cannot
// grow without bound.
const int bonusLimit = 56;

int PositionOf(const CSplitLine* line) { return line->Position(); }

// The common band of a line across it: [start, end], empty when the intervals share none.
int CommonBandStart(const CSplitLine& line) {
    const CRectangularArea& c = line.Point->Corridor;
    return line.IsHorizontal() ? c.top : c.left;
}
int CommonBandEnd(const CSplitLine& line) {
    const CRectangularArea& c = line.Point->Corridor;
    return line.IsHorizontal() ? c.bottom : c.right;
}

// A missing or white border has no thickness. For an explicit one an eighth of its common band is
// taken: a band from 0 to 23 gives 24 / 8 = 3.
int GetFrameThickness(const CSplitLine* line) {
    if (line == nullptr || !IsExplicit(*line->Point)) {
        return 0;
    }
    return (CommonBandEnd(*line) - CommonBandStart(*line) + 1) / 8;
}

bool HasObjects(const CTableCell& cell) { return cell.Objects.Size() > 0; }

// The neighbours across the side that lie within the rows of the band cell.
void GetNeighboursInBand(const CTableCell& cell, int side, const CTableCell& band, OxObj::CArray<CTableCell*>& out) {
    out.SetSize(0);
    OxObj::CArray<CTableCell*> all;
    cell.GetNeighbours(side, all);
    for (CTableCell* n : all) {
        // A neighbour that reaches above or below the band is dropped whole, so a tall merged cell
        // does not bring content from other rows into the answer.
        if (n->top >= band.top && n->bottom <= band.bottom) {
            out.Add(n);
        }
    }
}

// Without flood only the direct neighbours are checked; with it the search goes on cell by cell in
// the same direction to the table's end. Having no neighbours counts as empty.
bool AreNeighboursEmpty(const CTableCell& start, int side, bool flood) {
    OxObj::CArray<CTableCell*> neighbours;
    if (!flood) {
        GetNeighboursInBand(start, side, start, neighbours);
        for (const CTableCell* n : neighbours) {
            if (HasObjects(*n)) {
                return false;
            }
        }
        return true;
    }
    std::unordered_set<const CTableCell*> visited;
    std::vector<const CTableCell*> frontier{&start};
    while (!frontier.empty()) {
        std::vector<const CTableCell*> next;
        for (const CTableCell* cell : frontier) {
            // The band stays that of the start cell, not of the cell reached, so the search cannot
            // spread to other rows on its way.
            GetNeighboursInBand(*cell, side, start, neighbours);
            for (const CTableCell* n : neighbours) {
                if (HasObjects(*n)) {
                    return false;
                }
                // A cell can be reached through several neighbours; the set lets it enter the next
                // round once.
                if (visited.insert(n).second) {
                    next.push_back(n);
                }
            }
        }
        frontier.swap(next);
    }
    return true;
}

// True when an explicit interval of the line overlaps [from, to) along it.
bool IsRuledOver(const CSplitLine& line, int from, int to) { return CoversWithKinds(*line.Point, from, to, 0, 1); }

} // namespace

// For a vertical line this is the band's width. There is no added 1 here, unlike in
// GetFrameThickness.
int GetCommonBandHeight(const CSplitLine& line) { return CommonBandEnd(line) - CommonBandStart(line); }

void GetLineSequence(const CTableStructure& table, bool vertical, OxObj::CArray<const CSplitLine*>& out,
                     int& endBorderIndex) {
    // The order is start border, inner lines, end border, which the pairing relies on when it
    // walks both sequences by position.
    out.SetSize(0);
    endBorderIndex = -1;
    const CSplitLine* start = vertical ? table.GetLeftBorder() : table.GetTopBorder();
    const CSplitLine* end = vertical ? table.GetRightBorder() : table.GetBottomBorder();
    const CSplitLineArray& lines = vertical ? table.GetVertSplitLines() : table.GetHorzSplitLines();
    if (start != nullptr) {
        out.Add(start);
    }
    for (const CSplitLine* line : lines) {
        out.Add(line);
    }
    // The end border is added only after some other line, so a table with nothing but an end
    // border gives an empty sequence. An index of -1 tells the caller that the last entry is not a
    // border.
    if (out.Size() > 0 && end != nullptr) {
        endBorderIndex = out.Size();
        out.Add(end);
    }
}

int GetContinuationBonus(const CTableStructure& outer, const CTableStructure& inner) {
    const CTableContinuationBonusCalculator calculator(outer, inner);
    // The limit applies to the sum, so a strong vertical part can be offset by a negative
    // horizontal one before the cut.
    return std::clamp(calculator.GetVerticalBonus() + calculator.GetHorizontalBonus(), -bonusLimit, bonusLimit);
}

CTableContinuationBonusCalculator::CTableContinuationBonusCalculator(const CTableStructure& outer,
                                                                     const CTableStructure& inner)
    : outer(outer), inner(inner), t((outer.GetTextHeight() + inner.GetTextHeight()) / 2) {}

bool CTableContinuationBonusCalculator::IsSamePosition(const CSplitLine* a, const CSplitLine* b) const {
    if (a == nullptr || b == nullptr) {
        return false;
    }
    if (a->IsHorizontal() != b->IsHorizontal()) {
        OX_INTERNAL_ERROR_AT(sourceName, 251);
        return false;
    }
    const int h = t / 2;
    // The bands count as one position when they overlap after half a text height of widening. With
    // t = 12, bands 10 to 12 and 17 to 19 match, since 11 < 12; a second band starting at 18 does
    // not, since 12 < 12 fails.
    return BandStart(*a->Point) < BandEnd(*b->Point) + h && BandStart(*b->Point) - h < BandEnd(*a->Point);
}

// Walks both ascending sequences side by side and emits a pair for each step, leaving one side
// null where only one table has the line. For outer lines at 0, 50, 100, 150 and inner ones at 50
// and 100, with thin bands and a small t, the result is the pairs at 50 and 100.
void CTableContinuationBonusCalculator::PairSplitLines(bool vertical, OxObj::CArray<CLinePair>& out) const {
    out.SetSize(0);
    OxObj::CArray<const CSplitLine*> outerLines;
    OxObj::CArray<const CSplitLine*> innerLines;
    int outerEnd = -1;
    int innerEnd = -1;
    GetLineSequence(outer, vertical, outerLines, outerEnd);
    GetLineSequence(inner, vertical, innerLines, innerEnd);
    const int innerStart = vertical ? inner.left : inner.top;
    const int innerStop = vertical ? inner.right : inner.bottom;
    const CSplitLine* innerEndBorder = vertical ? inner.GetRightBorder() : inner.GetBottomBorder();
    int o = 0;
    int i = 0;
    bool ended = false;
    while (!ended && o < outerLines.Size() && i < innerLines.Size()) {
        const CSplitLine* ol = outerLines[o];
        const CSplitLine* il = innerLines[i];
        // Outer lines before the inner table are passed over without a pair, unless they match the
        // current inner line within the tolerance.
        if (PositionOf(ol) < innerStart && !IsSamePosition(il, ol)) {
            ended = o == outerEnd;
            o++;
        } else if (IsSamePosition(il, ol)) {
            out.Add(CLinePair{ol, il});
            o++;
            i++;
        } else if (PositionOf(il) < PositionOf(ol)) {
            out.Add(CLinePair{nullptr, il});
            // Once an end border is used up without a partner, that table is over and the rest of
            // the other sequence has nothing to be compared with. The index must be tested before
            // it is advanced.
            ended = i == innerEnd;
            i++;
        } else {
            out.Add(CLinePair{ol, nullptr});
            ended = o == outerEnd;
            o++;
        }
    }
    // With the inner lines used up, the remaining outer lines still matter while they lie before
    // the inner table's end or on its end border; those further out are left out.
    if (!ended && i >= innerLines.Size()) {
        for (; o < outerLines.Size(); o++) {
            const CSplitLine* ol = outerLines[o];
            if (PositionOf(ol) < innerStop || IsSamePosition(innerEndBorder, ol)) {
                out.Add(CLinePair{ol, nullptr});
            }
        }
    } else if (!ended && o >= outerLines.Size()) {
        for (; i < innerLines.Size(); i++) {
            // A lone inner end border is the table's edge and not a division that the outer table
            // lacks, so it gets no pair.
            if (i != innerEnd) {
                out.Add(CLinePair{nullptr, innerLines[i]});
            }
        }
    }
    // Merging comes first, because filtering looks at lines without a partner and would otherwise
    // delete some that can still find one.
    MergeLinePairs(out);
    FilterLinePairs(vertical, out);
}

// The walk pairs lines greedily, so a line may have taken a partner although the next one is
// closer. Neighbouring pairs are compared from the back, again and again, until a pass changes
// nothing.
void CTableContinuationBonusCalculator::MergeLinePairs(OxObj::CArray<CLinePair>& pairs) const {
    const auto isEmpty = [](const CLinePair& p) { return p.outer == nullptr && p.inner == nullptr; };
    const auto isComplete = [](const CLinePair& p) { return p.outer != nullptr && p.inner != nullptr; };
    bool changed = pairs.Size() >= 2;
    while (changed) {
        changed = false;
        for (int k = pairs.Size() - 1; k >= 1; k--) {
            if (k >= pairs.Size()) {
                continue;
            }
            CLinePair& p = pairs[k - 1];
            CLinePair& q = pairs[k];
            const bool hasInner = p.inner != nullptr || q.inner != nullptr;
            // A move needs at least one outer and one inner line among the two pairs, and nothing
            // can improve when both are complete.
            const bool worth = (p.outer != nullptr && !(isComplete(p) && isComplete(q))) ||
                               (p.outer == nullptr && q.outer != nullptr);
            if (!hasInner || !worth) {
                continue;
            }
            // Each move, when it succeeds, may leave one pair without lines; that pair
            // goes at once and the rest of the moves wait for the next pass.
            if (MoveOuterLine(p, q)) {
                changed = true;
                if (isEmpty(q)) {
                    pairs.DeleteAt(k);
                    // The rest of the moves must be skipped here, because p and q refer to
                    // elements of the array that was just shortened.
                    continue;
                }
            }
            if (MoveOuterLine(q, p)) {
                changed = true;
                if (isEmpty(p)) {
                    pairs.DeleteAt(k - 1);
                    continue;
                }
            }
            if (MoveInnerLine(p, q)) {
                changed = true;
                if (isEmpty(q)) {
                    pairs.DeleteAt(k);
                    continue;
                }
            }
            if (MoveInnerLine(q, p)) {
                changed = true;
                if (isEmpty(p)) {
                    pairs.DeleteAt(k - 1);
                    continue;
                }
            }
        }
    }
}

bool CTableContinuationBonusCalculator::MoveOuterLine(CLinePair& x, CLinePair& y) const {
    // Both directions share MoveLine; the member pointers say which side moves and which side is
    // its partner.
    return MoveLine(x, y, &CLinePair::outer, &CLinePair::inner, 412);
}

bool CTableContinuationBonusCalculator::MoveInnerLine(CLinePair& x, CLinePair& y) const {
    return MoveLine(x, y, &CLinePair::inner, &CLinePair::outer, 443);
}

bool CTableContinuationBonusCalculator::MoveLine(CLinePair& x, CLinePair& y, const CSplitLine* CLinePair::*moved,
                                                 const CSplitLine* CLinePair::*partner, int errorLine) const {
    // A move needs a line in x and a free place in y, so no line is overwritten.
    if (x.*moved == nullptr || y.*moved != nullptr) {
        return false;
    }
    // A pair without any line should have been deleted by MergeLinePairs already; meeting one is
    // reported as an internal error and changes nothing.
    if (y.*partner == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, errorLine);
        return false;
    }
    // X's line goes to Y when it lies nearer Y's partner than its own, at the same
    // position; a lone line takes Y's partner when they share the position.
    if (x.*partner != nullptr) {
        const int own = std::abs(PositionOf(x.*partner) - PositionOf(x.*moved));
        const int other = std::abs(PositionOf(y.*partner) - PositionOf(x.*moved));
        // For a line at 20 whose partner is at 26, a lone partner at 18 is nearer (2 against 6)
        // and takes it, leaving 26 alone. The strict comparison keeps a line from moving back and
        // forth, so the passes come to an end.
        if (other < own && IsSamePosition(y.*partner, x.*moved)) {
            y.*moved = x.*moved;
            x.*moved = nullptr;
            return true;
        }
        return false;
    }
    // Here both pairs have one line, and joining them in x leaves y empty for the caller to
    // delete.
    if (IsSamePosition(y.*partner, x.*moved)) {
        x.*partner = y.*partner;
        y.*partner = nullptr;
        return true;
    }
    return false;
}

void CTableContinuationBonusCalculator::FilterLinePairs(bool vertical, OxObj::CArray<CLinePair>& pairs) const {
    // lo and hi bound the stretch that both tables cover. A line without a partner beyond it tells
    // nothing, as the other table could not have one there: with an outer table from 0 to 200 and
    // an inner one from 40 to 120, a lone line at 150 goes.
    const int lo = vertical ? std::max(outer.left, inner.left) : std::max(outer.top, inner.top);
    const int hi = vertical ? std::min(outer.right, inner.right) : std::min(outer.bottom, inner.bottom);
    // Running backwards keeps the remaining indices valid after a deletion.
    for (int k = pairs.Size() - 1; k >= 0; k--) {
        const CLinePair& p = pairs[k];
        if (p.outer != nullptr && p.inner != nullptr) {
            continue;
        }
        const int position = PositionOf(p.outer != nullptr ? p.outer : p.inner);
        if (position < lo || position > hi) {
            pairs.DeleteAt(k);
        }
    }
}

int CTableContinuationBonusCalculator::GetVerticalBonus() const {
    const int a = GetFrameThickness(outer.GetTopBorder());
    const int b = GetFrameThickness(inner.GetTopBorder());
    const int c = GetFrameThickness(outer.GetBottomBorder());
    const int d = GetFrameThickness(inner.GetBottomBorder());
    // When the outer table goes beyond the inner one at neither top nor bottom by more than the
    // thicker frame, nothing is continued vertically, and the bonus is 0.
    if (outer.top + std::max(a, b) >= inner.top && inner.bottom >= outer.bottom - std::max(c, d)) {
        return 0;
    }
    OxObj::CArray<CLinePair> pairs;
    PairSplitLines(true, pairs);
    int sum = 0;
    for (const CLinePair& p : pairs) {
        if (p.outer != nullptr && p.inner != nullptr) {
            // A shared line is scored in the two strips above and below the inner table, where it
            // should go on dividing content. A strip that does not exist has to <= from and gives
            // 0.
            sum += ScoreVerticalLine(*p.outer, outer.top, inner.top, true) +
                   ScoreVerticalLine(*p.outer, inner.bottom, outer.bottom, true);
        } else if (p.outer != nullptr) {
            // A column line that the inner table lacks is checked over the inner table's height.
            // Without counting the result cannot be positive, so it can only cost the outer table.
            sum += ScoreVerticalLine(*p.outer, inner.top, inner.bottom, false);
        } else {
            // A division found only in the inner table gives 0 or less, and subtracting it turns
            // objects cut by that line into points for the outer table.
            sum -= ScoreVerticalLine(*p.inner, outer.top, outer.bottom, false);
        }
    }
    return sum;
}

int CTableContinuationBonusCalculator::ScoreVerticalLine(const CSplitLine& line, int from, int to,
                                                         bool counting) const {
    if (to <= from) {
        return 0;
    }
    // With cells on one side only and none crossing, the line separates nothing and is left out.
    if (line.CellsCrossing.Size() == 0 && (line.CellsBefore.Size() == 0 || line.CellsAfter.Size() == 0)) {
        return 0;
    }
    const int lo = from - t / 2;
    const int hi = to + t / 2;
    // A cell must lie in the strip as a whole, with half a text height of slack at both ends.
    const auto takesPart = [lo, hi](const CTableCell* cell) { return cell->top >= lo && cell->bottom <= hi; };
    int good = 0;
    int bad = 0;
    const auto judge = [&](const OxObj::CArray<CTableCell*>& cells, int side) {
        for (const CTableCell* cell : cells) {
            if (!takesPart(cell)) {
                continue;
            }
            if (HasObjects(*cell)) {
                // A filled cell supports the line when there is something across it in the same
                // rows, however far away. An empty cell counts against it when its direct
                // neighbours are empty too and no rule runs beside it.
                good += AreNeighboursEmpty(*cell, side, true) ? 0 : 1;
            } else if (!IsRuledOver(line, cell->top, cell->bottom) && AreNeighboursEmpty(*cell, side, false)) {
                bad++;
            }
        }
    };
    judge(line.CellsBefore, CS_Right);
    judge(line.CellsAfter, CS_Left);
    int crossed = 0;
    for (const CTableCell* cell : line.CellsCrossing) {
        if (!takesPart(cell)) {
            continue;
        }
        CRectangularArea box;
        for (const CImageObject* object : cell->Objects) {
            box.Union(box, object->Rect());
        }
        // The objects' common box must enclose the line's position; a merged cell whose objects
        // all stay on one side does not count as crossed.
        if (!box.IsEmpty() && box.left <= line.Position() && line.Position() < box.right) {
            crossed++;
        }
    }
    const int g = counting ? 4 * good : 0;
    if (IsRuledOver(line, from, to)) {
        // A rule makes crossing cheaper (2 instead of 8) and doubles a positive result. With good
        // = 2, bad = 1 and crossed = 1 while counting, a ruled line gives 8 - 1 - 2 = 5, doubled
        // to 10; an unruled one gives 8 - 1 - 8 = -1.
        const int r = g - bad - 2 * crossed;
        return r >= 1 ? 2 * r : r;
    }
    return g - bad - 8 * crossed;
}

int CTableContinuationBonusCalculator::GetHorizontalBonus() const {
    // a is the number of outer columns that lie to the left and right of the inner table.
    const int a = CountLinesBefore(inner.left) + CountLinesAfter(inner.right);
    const int outerHeight = outer.GetTextHeight();
    if (a == 0) {
        // The inner table spans the outer columns: objects its side edges cut through
        // speak for the outer table.
        const auto crossingObjects = [this](bool left, int x) {
            OxObj::CArray<CTableCell*> cells;
            CollectBorderCells(left, cells);
            int count = 0;
            for (const CTableCell* cell : cells) {
                for (const CImageObject* object : cell->Objects) {
                    // The object must stick out on both sides of the edge; one that merely touches
                    // it is not cut.
                    count += (object->left < x && x < object->right) ? 1 : 0;
                }
            }
            return count;
        };
        int r = 0;
        // The outer table must go more than one text height further before its cut objects count,
        // 3 points for each.
        if (outer.left < inner.left - outerHeight) {
            r += 3 * crossingObjects(true, inner.left);
        }
        if (outer.right > inner.right + outerHeight) {
            r += 3 * crossingObjects(false, inner.right);
        }
        return r;
    }
    const int h = outerHeight / 2;
    OxObj::CArray<CLinePair> pairs;
    PairSplitLines(false, pairs);
    int sum = 0;
    for (const CLinePair& p : pairs) {
        if (p.outer != nullptr && p.inner != nullptr) {
            const int c = ScoreRowLine(*p.outer, inner.left, inner.right, true);
            // A faint shared row line, white and in a narrow band, may add points but not take any
            // away; its failure to continue proves little.
            if (c > 0 || IsExplicit(*p.outer->Point) || GetCommonBandHeight(*p.outer) > h) {
                sum += c;
            }
        } else if (p.outer != nullptr) {
            sum += ScoreRowLine(*p.outer, inner.left, inner.right, false);
        } else if (IsExplicit(*p.inner->Point) || GetCommonBandHeight(*p.inner) > h) {
            // A row line missing from the outer table costs 3 points for each extra outer column,
            // up to 12: two columns cost 6, five cost 12. Faint inner lines are ignored.
            sum += std::max(-3 * a, -12);
        }
    }
    return sum;
}

// Counts the outer columns that end at or before x. For lines at 30 and 60 and x = 50, the line at
// 30 counts; the one at 60 counts as well if no content of the cells before it goes past 50.
int CTableContinuationBonusCalculator::CountLinesBefore(int x) const {
    const CSplitLineArray& lines = outer.GetVertSplitLines();
    if (outer.left >= x || lines.Size() == 0) {
        return 0;
    }
    int n = 0;
    const CSplitLine* next = nullptr;
    for (const CSplitLine* line : lines) {
        if (BandStart(*line->Point) <= x) {
            n++;
        } else if (next == nullptr || BandStart(*line->Point) < BandStart(*next->Point)) {
            // Of the lines after x, only the nearest can still close a column whose content stays
            // before x.
            next = line;
        }
    }
    if (next == nullptr) {
        return n;
    }
    for (const CTableCell* cell : next->CellsBefore) {
        if (!cell->ContentRect.IsEmpty() && cell->ContentRect.right > x) {
            return n;
        }
    }
    return n + 1;
}

// The mirror of CountLinesBefore for the right side: band ends replace band starts, and the cells
// after the nearest line must have no content starting before x.
int CTableContinuationBonusCalculator::CountLinesAfter(int x) const {
    const CSplitLineArray& lines = outer.GetVertSplitLines();
    if (x >= outer.right || lines.Size() == 0) {
        return 0;
    }
    int n = 0;
    const CSplitLine* next = nullptr;
    for (const CSplitLine* line : lines) {
        if (BandEnd(*line->Point) >= x) {
            n++;
        } else if (next == nullptr || BandEnd(*line->Point) > BandEnd(*next->Point)) {
            next = line;
        }
    }
    if (next == nullptr) {
        return n;
    }
    for (const CTableCell* cell : next->CellsAfter) {
        if (!cell->ContentRect.IsEmpty() && cell->ContentRect.left < x) {
            return n;
        }
    }
    return n + 1;
}

void CTableContinuationBonusCalculator::CollectBorderCells(bool left, OxObj::CArray<CTableCell*>& out) const {
    OxObj::CArray<CTableCell*> cells;
    const CSplitLineArray& lines = outer.GetVertSplitLines();
    // Without column lines the table is a single column, so its cells are on both sides at once.
    if (lines.Size() == 0) {
        const CTableCellsStructure& all = outer.GetCells();
        for (CTableCell* cell = all.GetFirstCell(); cell != nullptr; cell = all.GetNextCell(cell)) {
            cells.Add(cell);
        }
    } else {
        const CSplitLine* border = left ? outer.GetLeftBorder() : outer.GetRightBorder();
        if (border != nullptr) {
            for (CTableCell* cell : left ? border->CellsAfter : border->CellsBefore) {
                cells.Add(cell);
            }
        } else {
            // Where the border is missing, the outermost split line stands in for it, and merged
            // cells crossing that line reach the table's side as well.
            const CSplitLine* line = left ? lines[0] : lines[lines.Size() - 1];
            for (CTableCell* cell : left ? line->CellsBefore : line->CellsAfter) {
                cells.Add(cell);
            }
            for (CTableCell* cell : line->CellsCrossing) {
                cells.Add(cell);
            }
        }
    }
    out.SetSize(0);
    for (CTableCell* cell : cells) {
        // Only cells whose centre lies in the inner table's rows are kept; objects higher or lower
        // are not cut by its side edges.
        const int centre = (cell->top + cell->bottom) / 2;
        if (centre >= inner.top && centre <= inner.bottom) {
            out.Add(cell);
        }
    }
}

// With counting, the cells outside a to b are judged, which asks whether a shared line goes on
// beside the inner table. Without it, the cells inside are judged, for a line that only the outer
// table has.
int CTableContinuationBonusCalculator::ScoreRowLine(const CSplitLine& line, int a, int b, bool counting) const {
    const auto isInside = [a, b](const CTableCell* cell) {
        const int centre = (cell->left + cell->right) / 2;
        return a < centre && centre < b;
    };
    const auto takesPart = [&](const CTableCell* cell) { return counting ? !isInside(cell) : isInside(cell); };
    const int position = line.Position();
    int n = 0;
    const bool continues = line.CellsCrossing.Size() > 0 || line.CellsAfter.Size() > 0;
    for (const CTableCell* cell : line.CellsBefore) {
        if (!takesPart(cell)) {
            continue;
        }
        const int k = GetCellContinuation(line, *cell, a, b, !counting);
        // With nothing after or across the line, it has no second side to confirm it, so findings
        // in its favour are skipped and only penalties remain.
        if (!continues && k != 0 && k != 3) {
            continue;
        }
        switch (k) {
        // The codes come from GetCellContinuation: 0 for content running over the line, 1 for a
        // clear separation, 2 for content on one side only, 3 for nothing on either side.
        case 0:
            n -= 5;
            break;
        case 1:
            n += 5;
            break;
        case 2:
            n += line.IsHorizontal() ? 3 : 1;
            break;
        case 3:
            n -= 1;
            break;
        default:
            OX_INTERNAL_ERROR_AT(sourceName, 44);
            break;
        }
    }
    // A line with cells only after it went through the first loop without result, so those cells
    // are checked here, again for penalties alone.
    if (line.CellsCrossing.Size() == 0 && line.CellsBefore.Size() == 0) {
        for (const CTableCell* cell : line.CellsAfter) {
            if (!takesPart(cell)) {
                continue;
            }
            if (cell->ContentRect.IsEmpty()) {
                n -= 1;
            } else if (cell->ContentRect.top < position) {
                n -= 5;
            }
        }
    }
    for (const CTableCell* cell : line.CellsCrossing) {
        const bool within = a <= cell->left && cell->right <= b;
        // Crossing cells are sorted by their full extent and not by their centre: with counting,
        // those wholly inside a to b are passed over, and without it the others are.
        if (within == counting) {
            continue;
        }
        const CRectangularArea& content = cell->ContentRect;
        if (!content.IsEmpty() && content.top < position && position < content.bottom) {
            n -= 5;
        } else if ((content.right < b && a < content.left) == within) {
            n -= 1;
        }
    }
    if (n <= 0) {
        // Limits of -12 and 16 keep a line with many cells from outweighing the others.
        return std::max(n, -12);
    }
    n = std::min(n, 16);
    if (!counting) {
        return n;
    }
    // A rule that really continues outside raises a shared line's points: n = 10 becomes 40 for
    // black, 20 for gradient and stays 10 otherwise. Black is tested first, so a line with both
    // gets the higher factor.
    if (IsRuledOutside(line, a, b, SPK_Black)) {
        return 4 * n;
    }
    return IsRuledOutside(line, a, b, SPK_Gradient) ? 2 * n : n;
}

int CTableContinuationBonusCalculator::GetCellContinuation(const CSplitLine& line, const CTableCell& cell, int a, int b,
                                                           bool ignoreRuling) const {
    const bool horizontal = line.IsHorizontal();
    const int side = horizontal ? CS_Bottom : CS_Right;
    if (!ignoreRuling && IsExplicit(*line.Point)) {
        // Ruled beside the cell: an explicit interval overlaps the middle half of the
        // cell's extent along the line outside [a, b].
        const int c0 = horizontal ? cell.left : cell.top;
        const int c1 = horizontal ? cell.right : cell.bottom;
        const int w = (c1 - c0) / 4;
        for (const CSplitInterval& interval : line.Point->Intervals) {
            if ((interval.flags & SPK_Explicit) == 0) {
                continue;
            }
            const int s = horizontal ? interval.rect.left : interval.rect.top;
            const int e = horizontal ? interval.rect.right : interval.rect.bottom;
            // For a cell from 100 to 180, w is 20, and the interval must start before 160 and end
            // after 120. An interval wholly within a to b is no sign of continuation, because the
            // inner table has that part too.
            if (s + w < c1 && c0 < e - w && !(a <= s && e <= b)) {
                return 1;
            }
        }
    }
    // This precedes the content tests, so that a blank, undrawn cell at the table's edge gets the
    // mild code 3 even if there is content across the line.
    if (IsBlankEdgeCell(side, cell)) {
        return 3;
    }
    OxObj::CArray<CTableCell*> neighbours;
    cell.GetNeighbours(side, neighbours);
    for (const CTableCell* n : neighbours) {
        if (IsBlankEdgeCell(OppositeSide(side), *n)) {
            return 3;
        }
    }
    const auto clip = [&](CRectangularArea r) {
        const int start = horizontal ? r.left : r.top;
        const int end = horizontal ? r.right : r.bottom;
        // The rectangle is not cut but kept or dropped whole. When the inside is judged, content
        // entirely outside a to b is dropped; when the outside is judged, content entirely inside
        // is.
        const bool drop = ignoreRuling ? (end < a || b < start) : (a < start && end < b);
        return drop ? CRectangularArea() : r;
    };
    const int position = line.Position();
    const CRectangularArea own = cell.ContentRect.IsEmpty() ? CRectangularArea() : clip(cell.ContentRect);
    // Content that goes past the line shows that the line cuts through it, and this outweighs
    // whatever lies on the other side.
    if (!own.IsEmpty() && (horizontal ? own.bottom : own.right) > position) {
        return 0;
    }
    CRectangularArea across;
    for (const CTableCell* n : neighbours) {
        if (!n->ContentRect.IsEmpty()) {
            across.Union(across, n->ContentRect);
        }
    }
    across = across.IsEmpty() ? across : clip(across);
    if (!across.IsEmpty() && (horizontal ? across.top : across.left) < position) {
        return 0;
    }
    if (!own.IsEmpty() && !across.IsEmpty()) {
        return 1;
    }
    return (!own.IsEmpty() || !across.IsEmpty()) ? 2 : 3;
}

bool CTableContinuationBonusCalculator::IsBlankEdgeCell(int side, const CTableCell& cell) const {
    const OxObj::rational quarter(1, 4);
    if (!outer.GetCells().IsOnTableSide(&cell, OppositeSide(side)) || !cell.ContentRect.IsEmpty()) {
        return false;
    }
    const bool leftOrRight = side == CS_Left || side == CS_Right;
    const int first = leftOrRight ? CS_Top : CS_Left;
    const int second = leftOrRight ? CS_Bottom : CS_Right;
    // The two sides tested are those at right angles to the given one. A rule along either of them
    // means the cell is drawn and therefore not just blank margin.
    return !cell.IsSideRuled(first, quarter) && !cell.IsSideRuled(second, quarter);
}

bool CTableContinuationBonusCalculator::IsRuledOutside(const CSplitLine& line, int a, int b,
                                                       std::uint32_t kinds) const {
    // A quick way out: if no interval of the wanted kinds goes beyond a to b, the cells need not
    // be searched.
    if (!HasIntervalLeaving(*line.Point, a, b, kinds)) {
        return false;
    }
    const bool horizontal = line.IsHorizontal();
    const int q = t / 4;
    const CTableCell* best = nullptr;
    const auto centreOf = [horizontal](const CTableCell* c) {
        return horizontal ? (c->left + c->right) / 2 : (c->top + c->bottom) / 2;
    };
    const auto consider = [&](const OxObj::CArray<CTableCell*>& cells) {
        for (const CTableCell* cell : cells) {
            const int centre = centreOf(cell);
            if (centre < a - q && (best == nullptr || centre > centreOf(best))) {
                best = cell;
            }
            if (centre > b + q && (best == nullptr || centre < centreOf(best))) {
                best = cell;
            }
        }
    };
    consider(line.CellsBefore);
    consider(line.CellsAfter);
    consider(line.CellsCrossing);
    if (best == nullptr) {
        return false;
    }
    const int start = horizontal ? best->left : best->top;
    if (start >= a) {
        return false;
    }
    return CoversWithKinds(*line.Point, start, a, 1, 6, kinds);
}
