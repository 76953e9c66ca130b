/*
 * Rates how far a found table structure looks like a real table, as a product of qualities in
 * which one poor factor pulls the whole result down. RateTableStructure builds a calculator and
 * multiplies the grid quality, which looks only at counts of rows, columns and cells, by the total
 * quality, which runs through a list of layout factors. Those factors mostly walk the cells, turn
 * them into grid spans or measure how much of a side its split line covers, and pass the counts to
 * a rising or falling ramp. Fully ruled tables and two-column text take their own branches in
 * several factors.
 */
#include "Stages/Tables/Quality/TableQualityCalculator.h"

#include <algorithm>
#include <cstdlib>

#include "Export/RationalFunctions.h"
#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "Core/Objects/LineImageObject.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Stages/Tables/TableSplitPoints.h"
#include "UnSup/Histogram.h"
#include "UnSup/ProfileFunctions.h"

namespace {

const char* const sourceName = "TableQualityCalculator";

const CWordImageObject* AsWord(const CImageObject* object) { return AsWordObject(object); }

// An object that is not a word gets Minimum, so it fails the lower limit of 512 in IsTextLine
// without a separate type check.
CQuality ClassQualityOf(const CImageObject& object) {
    const CWordImageObject* word = AsWord(&object);
    return word != nullptr ? word->GetLetterQuality() : CQuality(CQuality::Minimum);
}

// Here Minimum for an object that is not a word passes the upper limit in IsTextLine; it is the
// class quality that turns such an object down there.
CQuality ClassMatchOf(const CImageObject& object) {
    const CWordImageObject* word = AsWord(&object);
    return word != nullptr ? word->GetBit15Quality() : CQuality(CQuality::Minimum);
}

// Start and end of an interval along its split point's line.
int AlongStart(const CSplitPoint& p, const CRectangularArea& r) { return p.IsHorizontal ? r.left : r.top; }
int AlongEnd(const CSplitPoint& p, const CRectangularArea& r) { return p.IsHorizontal ? r.right : r.bottom; }

} // namespace

CQuality RisingQualityOver(int x, int low, int high) { return CQualityRange<int>(low, high).RisingQuality(x); }

CQuality FallingQualityOver(int x, int low, int high) { return CQualityRange<int>(low, high).FallingQuality(x); }

CQuality RisingQualityOver(const OxObj::rational& x, const OxObj::rational& low, const OxObj::rational& high) {
    return CQualityRange<OxObj::rational>(low, high).RisingQuality(x);
}

CQuality FallingQualityOver(const OxObj::rational& x, const OxObj::rational& low, const OxObj::rational& high) {
    return CQualityRange<OxObj::rational>(low, high).FallingQuality(x);
}

namespace {
// The cast comes before the division, so 3/4 gives 0.75 and is not cut to 0.
double AsDouble(const OxObj::rational& r) { return static_cast<double>(r.numerator) / r.denominator; }
} // namespace

namespace {
// The rising (or falling) quality of a real value over rational bounds.
CQuality RealRamp(double x, const OxObj::rational& low, const OxObj::rational& high, bool rising) {
    // Swapped bounds are an internal error and rate Minimum in both directions; equal bounds are
    // accepted.
    if (high < low) {
        OX_INTERNAL_ERROR();
        return CQuality::Minimum;
    }
    const double lo = AsDouble(low);
    const double hi = AsDouble(high);
    // With equal bounds this test and the next one catch every ordinary value, so the ratio below
    // is not formed with a zero length. A value exactly on both bounds is settled here: Minimum
    // when rising, Maximum when falling.
    if (x <= lo) {
        return rising ? CQuality::Minimum : CQuality::Maximum;
    }
    if (x >= hi) {
        return rising ? CQuality::Maximum : CQuality::Minimum;
    }
    // Linear between the bounds: 3 over 2 to 6 gives 1/4 when rising and 3/4 when falling.
    return rising ? CQuality::FromRatio(x - lo, hi - lo) : CQuality::FromRatio(hi - x, hi - lo);
}
} // namespace

CQuality RisingQualityOver(double x, const OxObj::rational& low, const OxObj::rational& high) {
    return RealRamp(x, low, high, true);
}

CQuality FallingQualityOver(double x, const OxObj::rational& low, const OxObj::rational& high) {
    return RealRamp(x, low, high, false);
}

// Adds up the parts of the matching intervals that lie within start and end. For 10 to 50,
// intervals 0 to 20 and 40 to 70 give 10 + 10 = 20. The lengths are simply summed, so the result
// is a true coverage only where the intervals do not overlap one another.
int GetKindOverlap(const CSplitPoint& point, int start, int end, std::uint32_t kinds) {
    int covered = 0;
    for (const CSplitInterval& interval : point.Intervals) {
        if ((interval.flags & kinds) != 0) {
            // An interval wholly outside the range gives a negative length, which the outer max
            // turns into 0 so that it takes nothing from the others.
            covered += std::max(0, std::min(end, AlongEnd(point, interval.rect)) -
                                           std::max(start, AlongStart(point, interval.rect)));
        }
    }
    return covered;
}

// Tells whether intervals of the given kinds cover at least numerator/denominator of the range; a
// numerator of 0 asks for any coverage at all.
bool CoversWithKinds(const CSplitPoint& point, int start, int end, int numerator, int denominator,
                     std::uint32_t kinds) {
    // The point's own flags are asked first, so a kind must be set on the point as well as on an
    // interval to count.
    if ((point.Flags & kinds) == 0) {
        return false;
    }
    const int covered = GetKindOverlap(point, start, end, kinds);
    // Without this case the needed length would be 0 and a line that covers nothing of the range
    // would pass.
    if (numerator == 0) {
        return covered > 0;
    }
    // A quarter of a range of 42 is 10.5, so 11 are needed.
    const int needed = DivideRoundedAwayFromZero((end - start) * numerator, denominator);
    return covered >= needed;
}

// An interval that ends exactly on a bound does not leave the range. One that lies wholly outside
// it does count, since only the two ends are compared and no overlap is asked for.
bool HasIntervalLeaving(const CSplitPoint& point, int start, int end, std::uint32_t kinds) {
    for (const CSplitInterval& interval : point.Intervals) {
        if ((interval.flags & kinds) != 0 &&
            (AlongStart(point, interval.rect) < start || AlongEnd(point, interval.rect) > end)) {
            return true;
        }
    }
    return false;
}

bool AreMostlyRuled(const CSplitLineArray& lines) {
    int ruled = 0;
    int total = 0;
    SumSplitLineLengths(lines, ruled, total);
    // Strictly more than three quarters: 75 ruled of 100 fails, 76 passes. Multiplying out avoids
    // a division, so a total of 0 needs no special case and gives false.
    return 4 * ruled > 3 * total;
}

// Lines are matched by address, not by position, so the pointer must come from this very array.
// Null or a line that is not in it is an internal error and gives -1, which callers such as
// GetGridSpan use without checking.
int FindSplitLineIndex(const CSplitLineArray& lines, const CSplitLine* line) {
    if (line == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 160);
        return -1;
    }
    for (int i = 0; i < lines.Size(); i++) {
        if (lines[i] == line) {
            return i;
        }
    }
    OX_INTERNAL_ERROR_AT(sourceName, 167);
    return -1;
}

CQuality RateTableStructure(const CTableStructure& structure, bool modeFlag) {
    const CTableQualityCalculator calculator(structure, false, modeFlag);
    return QualityProduct(calculator.CalculateGridQuality(), calculator.CalculateTotalQuality());
}

// The text height and the cell count are read once here, so a calculator must be made anew after
// the structure's cells change. The text height th is the unit for the size limits below.
CTableQualityCalculator::CTableQualityCalculator(const CTableStructure& structure, bool rescoreFlag, bool modeFlag)
    : structure(structure), th(structure.GetTextHeight()), modeFlag(modeFlag),
      cellCount(structure.GetCells().GetCellCount()), rescoreFlag(rescoreFlag) {}

// ---------------------------------------------------------------------------------
// Cell measures.

bool CTableQualityCalculator::IsLineObject(const CImageObject& object) const {
    return dynamic_cast<const CLineImageObject*>(&object) != nullptr;
}

bool CTableQualityCalculator::HasTextLineHeight(const CImageObject& object) const {
    // With th = 20 the height must be from 10 to 59: the lower limit is included, the upper one is
    // not.
    return th / 2 <= object.Height() && object.Height() < 3 * th;
}

bool CTableQualityCalculator::IsTextLine(const CImageObject& line) const {
    const auto* l = dynamic_cast<const CLineImageObject*>(&line);
    if (l == nullptr) {
        return false;
    }
    // A lone word has to prove more than one among several: besides good letters and a fitting
    // height, its other quality must stay under 512.
    if (l->Words.Size() == 1 && l->Words[0] != nullptr) {
        const CImageObject& word = *l->Words[0];
        return ClassMatchOf(word) < 512 && ClassQualityOf(word) >= 512 && word.Height() < 2 * line.Height();
    }
    // Among several words one good word is enough. Null entries are skipped, so a line whose only
    // entry is null ends up here and gives false.
    for (const CImageObject* word : l->Words) {
        if (word != nullptr && ClassQualityOf(*word) >= 512 && word->Height() < 2 * line.Height()) {
            return true;
        }
    }
    return false;
}

// Joins the text lines of normal height in the cell. The box stays empty when there are none,
// which callers have to test before using its edges.
CRectangularArea CTableQualityCalculator::GetCellLineBox(const CTableCell& cell) const {
    CRectangularArea box;
    for (const CImageObject* object : cell.Objects) {
        if (IsTextLine(*object) && HasTextLineHeight(*object)) {
            box.Union(box, object->Rect());
        }
    }
    return box;
}

// Collects the same lines as GetCellLineBox, but leaves out narrow ones that a rule on one of the
// cell's sides runs through, so that a piece of the rule read as text does not make an empty cell
// look filled.
CRectangularArea CTableQualityCalculator::GetCellTextBox(const CTableCell& cell) const {
    CRectangularArea box;
    for (const CImageObject* object : cell.Objects) {
        if (!IsTextLine(*object) || !HasTextLineHeight(*object)) {
            continue;
        }
        // The height has already passed th / 2, so the small side can only be the width: with th =
        // 20, an upright object 4 wide and 30 high is checked against the rules.
        if (object->MinSide() < th / 2) {
            bool crossed = false;
            for (int side = 0; side < 4 && !crossed; side++) {
                crossed = IsCrossedByRuling(*object, cell.GetSplitLine(side));
            }
            if (crossed) {
                continue;
            }
        }
        box.Union(box, object->Rect());
    }
    return box;
}

// True when a single explicit interval runs past the object's whole length along the line and also
// overlaps it by more than a third across the line. Several intervals that cover the object only
// together do not count.
bool CTableQualityCalculator::IsCrossedByRuling(const CImageObject& object, const CSplitLine* line) const {
    if (line == nullptr || !IsExplicit(*line->Point)) {
        return false;
    }
    const CSplitPoint& p = *line->Point;
    if (!p.BoundingRect.ContainsWithTolerance(object.Rect(), 0, 0)) {
        return false;
    }
    // The third is taken across the line: for a horizontal line and an object 12 high, t is 4 and
    // the overlap must be at least 5. For an object under 3 the limit is 0, and any overlap is
    // enough.
    const int t = (p.IsHorizontal ? object.Height() : object.Width()) / 3;
    for (const CSplitInterval& interval : p.Intervals) {
        if ((interval.flags & SPK_Explicit) == 0) {
            continue;
        }
        const CRectangularArea& r = interval.rect;
        if (p.IsHorizontal) {
            if (r.left <= object.left && object.right <= r.right &&
                std::min(r.bottom, object.bottom) - std::max(r.top, object.top) > t) {
                return true;
            }
        } else if (r.top <= object.top && object.bottom <= r.bottom &&
                   std::min(r.right, object.right) - std::max(r.left, object.left) > t) {
            return true;
        }
    }
    return false;
}

// Both sides must have a line covered over at least a quarter of the cell's width. A side without
// a line counts as not ruled, even at the table's edge, unlike in IsClosedBox.
bool CTableQualityCalculator::AreHorizontalSidesRuled(const CTableCell& cell) const {
    const CSplitLine* top = cell.GetSplitLine(CS_Top);
    const CSplitLine* bottom = cell.GetSplitLine(CS_Bottom);
    return top != nullptr && bottom != nullptr && CoversWithKinds(*top->Point, cell.left, cell.right, 1, 4) &&
           CoversWithKinds(*bottom->Point, cell.left, cell.right, 1, 4);
}

bool CTableQualityCalculator::AreVerticalSidesRuled(const CTableCell& cell) const {
    const CSplitLine* left = cell.GetSplitLine(CS_Left);
    const CSplitLine* right = cell.GetSplitLine(CS_Right);
    return left != nullptr && right != nullptr && CoversWithKinds(*left->Point, cell.top, cell.bottom, 1, 4) &&
           CoversWithKinds(*right->Point, cell.top, cell.bottom, 1, 4);
}

CTableQualityCalculator::CGridSpan CTableQualityCalculator::GetGridSpan(const CTableCell& cell) const {
    const CTableCellsStructure& cells = Cells();
    CGridSpan span{};
    span.firstColumn = cells.IsOnTableSide(&cell, CS_Left)
                               ? 0
                               : FindSplitLineIndex(structure.GetVertSplitLines(), cell.GetSplitLine(CS_Left)) + 1;
    span.lastColumn = cells.IsOnTableSide(&cell, CS_Right)
                              ? Columns() - 1
                              : FindSplitLineIndex(structure.GetVertSplitLines(), cell.GetSplitLine(CS_Right));
    span.firstRow = cells.IsOnTableSide(&cell, CS_Top)
                            ? 0
                            : FindSplitLineIndex(structure.GetHorzSplitLines(), cell.GetSplitLine(CS_Top)) + 1;
    span.lastRow = cells.IsOnTableSide(&cell, CS_Bottom)
                           ? Rows() - 1
                           : FindSplitLineIndex(structure.GetHorzSplitLines(), cell.GetSplitLine(CS_Bottom));
    return span;
}

// ---------------------------------------------------------------------------------
// Total and grid quality.

CQuality CTableQualityCalculator::CalculateTotalQuality() const {
    using TFactor = CQuality (CTableQualityCalculator::*)() const;
    // The factors are multiplied in this order. One that does not concern the given table has to
    // return Maximum, which leaves the product as it is.
    static const TFactor factors[] = {&CTableQualityCalculator::CalculateSpanningCellsQuality,
                                      &CTableQualityCalculator::CalculateEmptyRowsAndColumnsQuality,
                                      &CTableQualityCalculator::CalculateTwoColumnsAlignmentQuality,
                                      &CTableQualityCalculator::CalculateEmptyBorderCellsQuality,
                                      &CTableQualityCalculator::CalculateCellsGeometryQuality,
                                      &CTableQualityCalculator::CalculateInnerGapsQuality,
                                      &CTableQualityCalculator::CalculateNeighbourGapsQuality,
                                      &CTableQualityCalculator::CalculateNonTextCellsQuality,
                                      &CTableQualityCalculator::CalculateVerticalGapsQuality,
                                      &CTableQualityCalculator::CalculateFrameQuality,
                                      &CTableQualityCalculator::CalculateSeparateBoxesQuality};
    CQuality q = CQuality::Maximum;
    for (const TFactor factor : factors) {
        q = QualityProduct(q, (this->*factor)());
        // Nothing can raise a product of zero again, so the remaining factors are not run.
        if (q == 0) {
            break;
        }
    }
    return q;
}

CQuality CTableQualityCalculator::CalculateGridQuality() const {
    const int rows = Rows();
    const int columns = Columns();
    // The row ramp starts at 0 but the column ramp at 1: a single row still keeps part of the
    // quality, while a single column is at the foot of its ramp and brings the product to Minimum.
    const CQuality qRows = RisingQualityOver(rows, 0, 2);
    const CQuality qColumns = RisingQualityOver(columns, 1, 2);
    // Being fully ruled is not enough for the easier size ramp; all four border lines must exist
    // too.
    const bool framed = IsFullyRuled() && structure.GetLeftBorder() != nullptr && structure.GetTopBorder() != nullptr &&
                        structure.GetRightBorder() != nullptr && structure.GetBottomBorder() != nullptr;
    // A table of 2 by 2 has the sum 4, which is the full quality when framed and (4 + 2) / 10 =
    // 6/10 otherwise.
    const CQuality qSize = framed ? RisingQualityOver(rows + columns, 0, 4) : RisingQualityOver(rows + columns, -2, 8);
    const int grid = rows * columns;
    // Merged cells make the cell count smaller than the grid. For 4 by 3 the grid is 12: a fully
    // ruled table reaches the top at 6 cells, others at 8. The lower bounds are negative, so a
    // small count lowers the quality without wiping it out.
    const CQuality qCells = IsFullyRuled() ? RisingQualityOver(cellCount, -(grid / 2), grid / 2)
                                           : RisingQualityOver(cellCount, (-2 * grid) / 3, (2 * grid) / 3);
    const CQuality qFew = RisingQualityOver(cellCount, 0, 4);
    CQuality q = QualityProduct(qColumns, qRows);
    q = QualityProduct(q, qSize);
    q = QualityProduct(q, qCells);
    return QualityProduct(q, qFew);
}

// ---------------------------------------------------------------------------------
// Layout factors.

// A side of a cell is closed by a rule along a quarter of it or more, or by the
// table's own side (the outer rules of the boxes are the table's edge).
bool CTableQualityCalculator::IsClosedBox(const CTableCell& cell) const {
    const CTableCellsStructure& cells = Cells();
    for (const int side : {CS_Left, CS_Top, CS_Right, CS_Bottom}) {
        if (cells.IsOnTableSide(&cell, side)) {
            continue;
        }
        const CSplitLine* line = cell.GetSplitLine(side);
        const bool across = side == CS_Top || side == CS_Bottom;
        // An inner side without a line leaves the box open. The quarter is measured along the
        // side, so over the width for top and bottom and over the height for left and right.
        if (line == nullptr ||
            !CoversWithKinds(*line->Point, across ? cell.left : cell.top, across ? cell.right : cell.bottom, 1, 4)) {
            return false;
        }
    }
    return true;
}

// In a table the cells that hold text meet one another along the lines of the grid.
// Where every cell holding text is a box of its own (ruled on all four sides) and
// only empty cells, white or an arrow's strokes, lie between any two of them, the
// grid is the white between separate boxes of a drawing.
CQuality CTableQualityCalculator::CalculateSeparateBoxesQuality() const {
    // The outcome is all or nothing: any sign of a real grid returns Maximum, and only when none
    // is found does the 0 at the end reject the whole table.
    OxObj::CArray<CGridSpan> boxes;
    const CTableCellsStructure& cells = Cells();
    for (const CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
        if (GetCellTextBox(*cell).IsEmpty()) {
            continue;
        }
        // One text cell with an open side is enough to settle the matter, so the walk stops.
        if (!IsClosedBox(*cell)) {
            return CQuality::Maximum;
        }
        boxes.Add(GetGridSpan(*cell));
    }
    // The ranges include both ends, so 0 to 1 and 1 to 3 overlap.
    const auto overlap = [](int firstA, int lastA, int firstB, int lastB) {
        return firstA <= lastB && firstB <= lastA;
    };
    const auto meet = [&](const CGridSpan& a, const CGridSpan& b) {
        // Neighbours must share a stretch of edge, not just a corner: cells at row 0, column 0 and
        // row 1, column 1 have adjoining columns, but their rows do not overlap, so they do not
        // meet.
        const bool besides = (a.lastColumn + 1 == b.firstColumn || b.lastColumn + 1 == a.firstColumn) &&
                             overlap(a.firstRow, a.lastRow, b.firstRow, b.lastRow);
        const bool stacked = (a.lastRow + 1 == b.firstRow || b.lastRow + 1 == a.firstRow) &&
                             overlap(a.firstColumn, a.lastColumn, b.firstColumn, b.lastColumn);
        return besides || stacked;
    };
    // With fewer than two boxes there is no pair to test, and the loops would fall through to the
    // 0 below.
    if (boxes.Size() < 2) {
        return CQuality::Maximum;
    }
    for (int i = 0; i < boxes.Size(); i++) {
        for (int j = i + 1; j < boxes.Size(); j++) {
            if (meet(boxes[i], boxes[j])) {
                return CQuality::Maximum;
            }
        }
    }
    return 0;
}

// Rates the cells that run across the whole table, which undo the grid: full-width ones by number
// and total height, full-height ones by number, by the widest of them and by how many lack rules.
CQuality CTableQualityCalculator::CalculateSpanningCellsQuality() const {
    const CTableCellsStructure& cells = Cells();
    const int rows = Rows();
    const int columns = Columns();
    int fullWidth = 0;
    int fullWidthHeights = 0;
    int fullHeight = 0;
    int widestFullHeight = 0;
    int ruledFullHeight = 0;
    const OxObj::rational threeQuarters(3, 4);
    for (const CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
        // In a table of one column every cell touches both sides, so full width would say nothing
        // there; the same holds for full height in a single row.
        if (columns != 1 && cells.IsOnTableSide(cell, CS_Left) && cells.IsOnTableSide(cell, CS_Right)) {
            fullWidth++;
            fullWidthHeights += cell->Height();
        }
        if (rows != 1 && cells.IsOnTableSide(cell, CS_Top) && cells.IsOnTableSide(cell, CS_Bottom)) {
            fullHeight++;
            widestFullHeight = std::max(widestFullHeight, cell->Width());
            // A full-height cell counts as ruled only with three quarters of all four sides
            // covered; the others are charged again in q5.
            if (cell->IsSideRuled(CS_Top, threeQuarters) && cell->IsSideRuled(CS_Bottom, threeQuarters) &&
                cell->IsSideRuled(CS_Left, threeQuarters) && cell->IsSideRuled(CS_Right, threeQuarters)) {
                ruledFullHeight++;
            }
        }
    }
    // With 6 rows, up to 3 full-width cells are free and 6 bring the factor to its lowest.
    const CQuality q1 = FallingQualityOver(fullWidth, rows / 2, rows);
    const CQuality q2 = FallingQualityOver(fullWidthHeights, Height() / 3, Height());
    const CQuality q3 = FallingQualityOver(widestFullHeight, Width() / 2, Width());
    const CQuality q4 = FallingQualityOver(fullHeight, columns / 4, 2 * columns);
    // Each unruled full-height cell takes 1/c: one in a table of 4 columns leaves 3/4, four leave
    // Minimum. As c is at least 2, a single such cell never takes more than half.
    const int unruled = fullHeight - ruledFullHeight;
    const int c = std::max(columns, 2);
    const CQuality q5 = unruled <= 0  ? CQuality(CQuality::Maximum)
                        : unruled < c ? CQuality::FromRatio(c - unruled, c)
                                      : CQuality(CQuality::Minimum);
    CQuality q = QualityProduct(q2, q1);
    q = QualityProduct(q, q3);
    q = QualityProduct(q, q4);
    return QualityProduct(q, q5);
}

CQuality CTableQualityCalculator::CalculateEmptyRowsAndColumnsQuality() const {
    if (IsFullyRuled()) {
        return CQuality::Maximum;
    }
    // Two-column text is rated by its empty cells instead, as whole empty rows or columns say
    // little with one dividing line.
    if (structure.GetKind() == TableStructureKind::TwoTextColumns) {
        return CalculateTwoColumnsEmptyCellsQuality();
    }
    const int rows = Rows();
    const int columns = Columns();
    OxObj::CArray<int> columnCover;
    OxObj::CArray<int> rowCover;
    // The extra element takes the decrement of a cell that reaches the last column or row, where
    // last + 1 equals the count.
    columnCover.SetSize(columns + 1);
    rowCover.SetSize(rows + 1);
    std::fill(columnCover.begin(), columnCover.end(), 0);
    std::fill(rowCover.begin(), rowCover.end(), 0);
    const CTableCellsStructure& cells = Cells();
    for (const CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
        if (cell->ContentRect.IsEmpty()) {
            continue;
        }
        const CGridSpan span = GetGridSpan(*cell);
        // Marks only the ends of the span; the running sums later give the number of filled cells
        // over each column. A cell over columns 1 and 2 of 4 leaves 0, 1, 0, -1, 0, which sums to
        // 0, 1, 1, 0, 0. Rows work the same way.
        columnCover[span.firstColumn] += 1;
        columnCover[span.lastColumn + 1] -= 1;
        rowCover[span.firstRow] += 1;
        rowCover[span.lastRow + 1] -= 1;
    }
    AccumulateSums(columnCover.begin(), 0, columnCover.Size());
    AccumulateSums(rowCover.begin(), 0, rowCover.Size());

    // The empty rows (or columns) of the grid, rated by how many are empty: where the
    // lines between them are mostly rules, one empty line already costs.
    const auto rateEmptyLines = [&](const OxObj::CArray<int>& cover, int count, int crossCount,
                                    const CSplitLineArray& lines, int errorLine) {
        int empty = 0;
        for (int i = 0; i < count; i++) {
            // A column can hold at most one filled cell per row, and a row one per column; a count
            // beyond that or below 0 means that the spans contradict each other.
            if (cover[i] < 0 || cover[i] > crossCount) {
                OX_INTERNAL_ERROR_AT(sourceName, errorLine);
            }
            empty += cover[i] == 0 ? 1 : 0;
        }
        // With 4 lines and 1 of them empty, the mostly ruled ramp of 1 to 5 still gives Maximum,
        // while the ramp of 0 to 3 leaves 2/3.
        return AreMostlyRuled(lines) ? FallingQualityOver(empty, 1, count + 1)
                                     : FallingQualityOver(empty, 0, count / 2 + 1);
    };
    const CQuality qRows = rateEmptyLines(rowCover, rows, columns, structure.GetHorzSplitLines(), 2563);
    const CQuality qColumns = rateEmptyLines(columnCover, columns, rows, structure.GetVertSplitLines(), 2577);
    return QualityProduct(qColumns, qRows);
}

CQuality CTableQualityCalculator::CalculateTwoColumnsEmptyCellsQuality() const {
    if (structure.GetKind() != TableStructureKind::TwoTextColumns) {
        OX_INTERNAL_ERROR_AT(sourceName, 2488);
    }
    if (structure.GetVertSplitLines().Size() != 1) {
        OX_INTERNAL_ERROR_AT(sourceName, 2489);
    }
    const CTableCellsStructure& cells = Cells();
    int notFullWidth = 0;
    int empty = 0;
    for (const CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
        // Cells across both columns, such as headings, are kept out of both counts.
        if (cells.IsOnTableSide(cell, CS_Left) && cells.IsOnTableSide(cell, CS_Right)) {
            continue;
        }
        notFullWidth++;
        empty += cell->ContentRect.IsEmpty() ? 1 : 0;
    }
    // One empty cell is free. The upper bound stays at 8 up to 71 cells and then grows with an
    // eighth of their number: 80 cells give 10.
    return FallingQualityOver(empty, 1, std::max(notFullWidth / 8, 8));
}

CQuality CTableQualityCalculator::CalculateTwoColumnsAlignmentQuality() const {
    if (IsFullyRuled() || structure.GetKind() != TableStructureKind::TwoTextColumns) {
        return CQuality::Maximum;
    }
    if (structure.GetVertSplitLines().Size() != 1) {
        OX_INTERNAL_ERROR_AT(sourceName, 2350);
        return CQuality::Minimum;
    }
    const CSplitLine& line = *structure.GetVertSplitLines()[0];
    // The left edges of one side's line boxes, measured from their median; a side
    // whose lines start anywhere still keeps 896.
    const auto rateSide = [this](const OxObj::CArray<CTableCell*>& side) {
        OxObj::CArray<int> lefts;
        for (const CTableCell* cell : side) {
            const CRectangularArea box = GetCellLineBox(*cell);
            // -1 marks a cell without a text line; the rating loop below passes over it.
            lefts.Add(box.IsEmpty() ? -1 : box.left);
        }
        CQuality p = CQuality::Maximum;
        if (lefts.Size() > 0) {
            const int median = GetMedianValue(lefts);
            for (const int v : lefts) {
                if (v != -1) {
                    // With th = 20 a left edge up to 40 from the median costs nothing, one at 70
                    // halves the product and one at 100 or more brings it to zero.
                    p = QualityProduct(p, FallingQualityOver(std::abs(v - median), 2 * th, 5 * th));
                }
            }
        }
        // The floor applies to the side as a whole, after all its lines are multiplied, so many
        // stray lines cost no more than a few. The cast gives both arguments of max the same type.
        return std::max(int(p), 896);
    };
    const int before = rateSide(line.CellsBefore);
    const int after = rateSide(line.CellsAfter);
    return QualityProduct(after, before);
}

CQuality CTableQualityCalculator::CalculateEmptyBorderCellsQuality() const {
    if (IsFullyRuled()) {
        return CQuality::Maximum;
    }
    int count[4] = {0, 0, 0, 0};
    int empty[4] = {0, 0, 0, 0};
    const CTableCellsStructure& cells = Cells();
    for (const CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
        const CGridSpan span = GetGridSpan(*cell);
        const bool left = span.firstColumn == 0;
        const bool right = span.lastColumn == Columns() - 1;
        const bool top = span.firstRow == 0;
        const bool bottom = span.lastRow == Rows() - 1;
        // Corner cells count for no side. A cell across a whole middle row counts for both left
        // and right. The order left, top, right, bottom must match the borders array below.
        const bool isBorder[4] = {left && !top && !bottom, top && !left && !right, right && !top && !bottom,
                                  bottom && !left && !right};
        for (int side = 0; side < 4; side++) {
            if (isBorder[side]) {
                count[side]++;
                empty[side] += cell->ContentRect.IsEmpty() ? 1 : 0;
            }
        }
    }
    const CSplitLine* borders[4] = {structure.GetLeftBorder(), structure.GetTopBorder(), structure.GetRightBorder(),
                                    structure.GetBottomBorder()};
    CQuality q = CQuality::Maximum;
    for (int side = 0; side < 4; side++) {
        if (borders[side] == nullptr || IsWhite(*borders[side]->Point)) {
            // Only sides without a drawn border are rated, and mildly: with 6 cells on a side the
            // ramp runs from 4 to 25, so even 6 empty ones leave 19/21.
            q = QualityProduct(q, FallingQualityOver(empty[side], count[side] / 2 + 1, 4 * count[side] + 1));
        }
    }
    return q;
}

CQuality CTableQualityCalculator::CalculateFrameQuality() const {
    // RateRuledFrame and RateOpenRightSide each raise an internal error for the other sort of
    // table, so this choice is what keeps their preconditions.
    const CQuality frame = IsFullyRuled() ? RateRuledFrame() : RateOpenRightSide();
    return QualityProduct(RateRuledCellSides(), frame);
}

CQuality CTableQualityCalculator::RateRuledFrame() const {
    if (!IsFullyRuled()) {
        OX_INTERNAL_ERROR_AT(sourceName, 1983);
        return CQuality::Minimum;
    }
    // The cost of a bad border shrinks as the table grows: with 10 cells each one multiplies the
    // quality by 39/40.
    const int penalty = CQuality::Maximum - CQuality::FromRatio(1, 4 * cellCount);
    const CSplitLine* borders[4] = {structure.GetLeftBorder(), structure.GetTopBorder(), structure.GetRightBorder(),
                                    structure.GetBottomBorder()};
    CQuality q = CQuality::Maximum;
    for (int side = 0; side < 4; side++) {
        const bool vertical = side == CS_Left || side == CS_Right;
        const int start = vertical ? structure.top : structure.left;
        const int end = vertical ? structure.bottom : structure.right;
        // The numerator 0 asks for any piece of rule along the border, however short.
        if (borders[side] == nullptr || !CoversWithKinds(*borders[side]->Point, start, end, 0, 1)) {
            q = QualityProduct(q, penalty);
        }
    }
    return q;
}

CQuality CTableQualityCalculator::RateOpenRightSide() const {
    if (IsFullyRuled()) {
        OX_INTERNAL_ERROR_AT(sourceName, 1963);
        return CQuality::Minimum;
    }
    const CSplitLine* right = structure.GetRightBorder();
    if (right != nullptr && IsExplicit(*right->Point)) {
        return CQuality::Maximum;
    }
    bool ruledColumn = false;
    // An open right side counts against the table only if some inner column line is drawn; without
    // such a line there is nothing to suggest that a rule belongs there.
    for (const CSplitLine* line : structure.GetVertSplitLines()) {
        ruledColumn = ruledColumn || IsExplicit(*line->Point);
    }
    if (!ruledColumn) {
        return CQuality::Maximum;
    }
    // A horizontal rule that reaches the right edge closes the table there.
    const int reach = structure.right - (th / 2 + 1);
    // Accepts null because the top and bottom borders may not exist. With th = 20 and the right
    // edge at 500, reach is 489, so a rule may stop 11 short and still close the table.
    const auto reachesRight = [reach](const CSplitLine* line) {
        if (line == nullptr) {
            return false;
        }
        for (const CSplitInterval& interval : line->Point->Intervals) {
            if ((interval.flags & SPK_Explicit) != 0 && interval.rect.right >= reach) {
                return true;
            }
        }
        return false;
    };
    bool reaches = reachesRight(structure.GetTopBorder()) || reachesRight(structure.GetBottomBorder());
    for (const CSplitLine* line : structure.GetHorzSplitLines()) {
        reaches = reaches || reachesRight(line);
    }
    return reaches ? CQuality(CQuality::Maximum) : CQuality(896);
}

CQuality CTableQualityCalculator::RateRuledCellSides() const {
    if (!IsFullyRuled()) {
        return CQuality::Maximum;
    }
    // With 10 cells each bad side multiplies the quality by 19/20. A rule missing between two
    // cells is met from both of them and so costs twice.
    const int penalty = CQuality::Maximum - CQuality::FromRatio(1, 2 * cellCount);
    CQuality q = CQuality::Maximum;
    const CTableCellsStructure& cells = Cells();
    for (const CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
        for (int side = 0; side < 4; side++) {
            // Sides on the table's edge are left to RateRuledFrame, so that they are not charged
            // here as well.
            if (cells.IsOnTableSide(cell, side)) {
                continue;
            }
            const CSplitLine* line = cell->GetSplitLine(side);
            const bool vertical = side == CS_Left || side == CS_Right;
            const int start = vertical ? cell->top : cell->left;
            const int end = vertical ? cell->bottom : cell->right;
            if (line == nullptr || !CoversWithKinds(*line->Point, start, end, 1, 5)) {
                q = QualityProduct(q, penalty);
            }
        }
    }
    return q;
}
