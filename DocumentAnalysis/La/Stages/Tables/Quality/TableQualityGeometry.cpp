// The cell geometry factor of the table quality: content boxes implausibly narrow or
// wide for the ruling around them, cells whose text falls into several side-by-side
// columns, text running out of its cell, and for tables that are not fully ruled
// whether the table is really running text cut into cells.

#include <algorithm>

#include "Export/RationalFunctions.h"
#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "Stages/Tables/Quality/TableQualityCalculator.h"
#include "Stages/Tables/TableSplitPoints.h"
#include "UnSup/ProfileFunctions.h"

namespace {

// Rates the cells in one pass over the table, then combines the pass's results into one quality.
// The pass gathers a shape score, a multi-column score, an overflow score and, for tables not
// fully ruled, text-fill sums. The sums feed a running-text test, which also measures the text
// between neighbouring column lines. Ruled horizontal split lines then offset the shape, overflow
// and text-fill penalties, but not the multi-column one. The helpers keep no state between calls;
// they read the table structure and the calculator's members.
const char* const sourceName = "TableQualityCalculator";

// The text-fill sums of the cells whose text boxes were measured.
struct CTextFill {
    int cells = 0;
    // Sum of text height times the share of the cell width the text takes; divided by the summed
    // height it gives a height-weighted mean share.
    double horizontalFill = 0;
    // Sum of the text-to-cell area shares, one term per measured cell, so that a large cell weighs
    // no more than a small one.
    double areaFill = 0;
    long long area = 0;
    long long height = 0;
};

} // namespace

// Each penalty starts at Maximum and is lowered through QualityProduct, so a cell that is skipped
// leaves the result as it was. The order matters at the end: the ruling share needs the split line
// sums, and the text-fill factors need the complete cell pass.
CQuality CTableQualityCalculator::CalculateCellsGeometryQuality() const {
    const int minHeight = th / 6;
    const int elongated = CQuality::Maximum - CQuality::FromRatio(1, 2 * cellCount);
    const CQuality reliable = RateReliableCellCount();
    // The added 1 keeps the upper bound above the lower bound 0 when th is under 8. With th 40 the
    // horizontal limit is 6 and the vertical one 11.
    const int overflowX = th / 8 + 1;
    const int overflowYLow = 1;
    const int overflowY = th / 4 + 1;
    const bool fullyRuled = IsFullyRuled();
    CQuality shape = CQuality::Maximum;
    CQuality multiColumn = CQuality::Maximum;
    CQuality overflow = CQuality::Maximum;
    int measurements = 0;
    CTextFill fill;

    const CTableCellsStructure& cells = Cells();
    for (const CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
        const CRectangularArea& content = cell->ContentRect;
        // Skips the cell for the later text checks too, not just for the shape score.
        if (content.IsEmpty() || content.Height() < minHeight) {
            continue;
        }
        const bool rows = AreHorizontalSidesRuled(*cell);
        const bool columns = AreVerticalSidesRuled(*cell);
        const OxObj::rational ratio(content.Width(), content.Height());
        const int n = cellCount;
        if (fullyRuled || (rows && columns)) {
            // The lower bound is zero or negative and moves down as the table grows, so one narrow
            // cell costs less in a big table. With 40 cells the bounds are -2 and 1/16; below 16
            // cells the integer division gives 0.
            shape = QualityProduct(shape, RisingQualityOver(ratio, OxObj::rational(-(n / 16)), OxObj::rational(1, 16)));
        } else if (!rows) {
            shape = QualityProduct(shape, RisingQualityOver(ratio, OxObj::rational(-(n / 2)), OxObj::rational(1, 2)));
        } else {
            shape = QualityProduct(shape, RisingQualityOver(ratio, OxObj::rational(-(n / 8)), OxObj::rational(1, 2)));
        }
        if (!rescoreFlag && !modeFlag) {
            // A cell with unruled horizontal sides gets the strictest start, 8, whether or not its
            // vertical sides are ruled. The upper bound grows with the cell count: 10 cells give
            // 200.
            const int low = (fullyRuled || (rows && columns)) ? 20 : (!rows ? 8 : 16);
            shape = QualityProduct(shape, FallingQualityOver(ratio, OxObj::rational(low), OxObj::rational(20 * n)));
        }
        // An extra small deduction for each such cell, applied whatever the two flags say. With 10
        // cells elongated lies one twentieth below Maximum.
        if (!fullyRuled && ratio > 20) {
            shape = QualityProduct(shape, elongated);
        }
        // The call returns the number of deep gaps between runs of text, so more than 1 means at
        // least three runs side by side.
        if (CountTextColumns(*cell) > 1) {
            multiColumn = QualityProduct(multiColumn, 512);
        }
        const CRectangularArea text = GetCellTextBox(*cell);
        if (text.IsEmpty() || text.Height() < minHeight) {
            continue;
        }
        if (!cell->ContainsWithTolerance(text, 0, 0)) {
            // Text out of the cell: measured on the sides that are not table sides,
            // against the ruling around the cell.
            const CRectangularArea ruling = GetCellRulingRect(*cell);
            const bool onLeft = cells.IsOnTableSide(cell, CS_Left);
            const bool onRight = cells.IsOnTableSide(cell, CS_Right);
            const bool onTop = cells.IsOnTableSide(cell, CS_Top);
            const bool onBottom = cells.IsOnTableSide(cell, CS_Bottom);
            // Set only when text leaves through an outer side of the table. The two sides at right
            // angles to that side are then not measured, while the opposite side still can be.
            const bool outLeft = onLeft && text.left < ruling.left;
            const bool outRight = onRight && ruling.right < text.right;
            const bool outTop = onTop && text.top < ruling.top;
            const bool outBottom = onBottom && ruling.bottom < text.bottom;
            CQuality w = CQuality::Maximum;
            if (!onLeft && !outTop && !outBottom) {
                // Counts sides checked, including those the text does not cross, so one cell adds
                // up to 4.
                measurements++;
                w = QualityProduct(w, FallingQualityOver(ruling.left - text.left, 0, overflowX));
            }
            if (!onRight && !outTop && !outBottom) {
                measurements++;
                w = QualityProduct(w, FallingQualityOver(text.right - ruling.right, 0, overflowX));
            }
            if (!onTop && !outLeft && !outRight) {
                measurements++;
                w = QualityProduct(w, FallingQualityOver(ruling.top - text.top, overflowYLow, overflowY));
            }
            if (!onBottom && !outLeft && !outRight) {
                measurements++;
                w = QualityProduct(w, FallingQualityOver(text.bottom - ruling.bottom, overflowYLow, overflowY));
            }
            // With many reliable cells in the table, QualityOr softens the penalty of a single
            // overflowing cell.
            overflow = QualityProduct(overflow, QualityOr(w, reliable));
        }
        if (!fullyRuled) {
            // The text box is not clipped to the cell, so the shares below can exceed 1.
            const long long a = static_cast<long long>(text.Width()) * text.Height();
            fill.cells++;
            fill.horizontalFill += static_cast<double>(a) / cell->Width();
            fill.areaFill += static_cast<double>(a) / (static_cast<double>(cell->Width()) * cell->Height());
            fill.area += a;
            fill.height += text.Height();
        }
    }

    int ruledLength = 0;
    int totalLength = 0;
    SumSplitLineLengths(structure.GetHorzSplitLines(), ruledLength, totalLength);
    // Subtracting 1 keeps the bounds apart when there are no split lines: they become -1 and 0,
    // and a ruled length of 0 sits at the upper one. With a total of 100 the bounds are 49 and
    // 100.
    const CQuality rowsRuled = RisingQualityOver(ruledLength, totalLength / 2 - 1, totalLength);
    const CQuality u = QualityOr(shape, rowsRuled);
    const CQuality measured = FallingQualityOver(measurements, cellCount, 4 * cellCount);
    // Taking rowsRuled twice in the product means that only nearly complete ruling offsets
    // overflow well.
    CQuality overflowQuality = QualityOr(QualityProduct(measured, overflow), QualityProduct(rowsRuled, rowsRuled));
    if (modeFlag) {
        // In this mode the overflow measurements are dropped, whatever the cells gave.
        overflowQuality = CQuality::Maximum;
    }

    // Both stay at Maximum when no text was summed, so the last two factors then take nothing off.
    CQuality g = CQuality::Maximum;
    CQuality f = CQuality::Maximum;
    if (fill.height != 0) {
        // Sums are added only when the table is not fully ruled, and height grows together with
        // cells, so either check failing means a broken invariant.
        if (fullyRuled) {
            OX_INTERNAL_ERROR_AT(sourceName, 3268);
        }
        if (fill.cells == 0) {
            OX_INTERNAL_ERROR_AT(sourceName, 3269);
        }
        // A text box 60 wide and 30 high in a cell 100 wide adds 18 to the sum; over its height of
        // 30 that is a fill of 0.6.
        const double x1 = fill.horizontalFill / static_cast<double>(fill.height);
        const double x2 = fill.areaFill / fill.cells;
        // Divides by the full cell count, so cells without measured text pull this mean down,
        // unlike x2.
        const double x3 = fill.areaFill / cellCount;
        const int meanWidth =
                static_cast<int>(DivideRoundedAwayFromZero(static_cast<int>(fill.area), static_cast<int>(fill.height)));
        const CQuality qFill = FallingQualityOver(x1, OxObj::rational(2, 3), OxObj::rational(7, 3));
        const CQuality qColumns = QualityOr(512, RateTextColumnsWidth(minHeight, 4 * th, 8 * th));
        const CQuality qa = RisingQualityOver(x2, OxObj::rational(1, 3), OxObj::rational(1, 2));
        const CQuality qb = RisingQualityOver(x1, OxObj::rational(1, 2), OxObj::rational(2, 3));
        const CQuality qw = RisingQualityOver(meanWidth, 4 * th, 8 * th);
        // Text counts as prose only if it is wide, fills the cell width, fills the cell area and
        // forms similar wide columns; one weak sign lowers the whole product.
        CQuality prose = QualityProduct(qw, qb);
        prose = QualityProduct(prose, qa);
        prose = QualityProduct(prose, qColumns);
        g = QualityProduct(CQuality::Maximum - prose, qFill);
        // The two ramps overlap: a fill of 0.4 is past the start of the first only, while 0.8 is
        // already beyond the end of the second.
        f = QualityProduct(FallingQualityOver(x3, OxObj::rational(1, 3), OxObj::rational(8, 5)),
                           FallingQualityOver(x3, OxObj::rational(1, 2), OxObj::rational(3, 4)));
    }
    CQuality result = QualityProduct(u, multiColumn);
    result = QualityProduct(result, overflowQuality);
    result = QualityProduct(result, QualityOr(QualityOr(rowsRuled, rowsRuled), g));
    return QualityProduct(result, QualityOr(rowsRuled, f));
}

// Counts cells with tall enough content, or with all four sides passing the quarter ruling test
// even if empty. Up to 12 such cells the ratio is 1 and nothing is left of Maximum; 24 cells leave
// a half and 48 three quarters.
CQuality CTableQualityCalculator::RateReliableCellCount() const {
    const OxObj::rational quarter(1, 4);
    int reliable = 0;
    const CTableCellsStructure& cells = Cells();
    for (const CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
        const bool tallContent = !cell->ContentRect.IsEmpty() && cell->ContentRect.Height() > th / 6;
        if (tallContent || (cell->IsSideRuled(CS_Top, quarter) && cell->IsSideRuled(CS_Bottom, quarter) &&
                            cell->IsSideRuled(CS_Left, quarter) && cell->IsSideRuled(CS_Right, quarter))) {
            reliable++;
        }
    }
    return CQuality::Maximum - CQuality::FromRatio(12, std::max(reliable, 12));
}

// Starts from the cell's own rectangle and only moves sides outwards, to one unit past the far
// edge of the explicit intervals that overlap the cell along that side. With the cell's left at
// 100 and an interval starting at 96, the left becomes 95, so text touching the line is not
// overflow. A side without a split line stays put.
CRectangularArea CTableQualityCalculator::GetCellRulingRect(const CTableCell& cell) const {
    int left = cell.left;
    int top = cell.top;
    int right = cell.right;
    int bottom = cell.bottom;
    const auto explicitIntervals = [](const CSplitLine* line) -> const OxObj::CArray<CSplitInterval>* {
        // Returns a pointer into the split point, not a copy, so it must not outlive the line.
        return line != nullptr ? &line->Point->Intervals : nullptr;
    };
    if (const auto* intervals = explicitIntervals(cell.GetSplitLine(CS_Left))) {
        for (const CSplitInterval& i : *intervals) {
            if ((i.flags & SPK_Explicit) != 0 && i.rect.top < cell.bottom && cell.top < i.rect.bottom) {
                left = std::min(left, i.rect.left - 1);
            }
        }
    }
    if (const auto* intervals = explicitIntervals(cell.GetSplitLine(CS_Right))) {
        for (const CSplitInterval& i : *intervals) {
            if ((i.flags & SPK_Explicit) != 0 && i.rect.top < cell.bottom && cell.top < i.rect.bottom) {
                right = std::max(right, i.rect.right + 1);
            }
        }
    }
    if (const auto* intervals = explicitIntervals(cell.GetSplitLine(CS_Top))) {
        for (const CSplitInterval& i : *intervals) {
            if ((i.flags & SPK_Explicit) != 0 && i.rect.left < cell.right && cell.left < i.rect.right) {
                top = std::min(top, i.rect.top - 1);
            }
        }
    }
    if (const auto* intervals = explicitIntervals(cell.GetSplitLine(CS_Bottom))) {
        for (const CSplitInterval& i : *intervals) {
            if ((i.flags & SPK_Explicit) != 0 && i.rect.left < cell.right && cell.left < i.rect.right) {
                bottom = std::max(bottom, i.rect.bottom + 1);
            }
        }
    }
    return CRectangularArea(left, top, right, bottom);
}

// Builds a coverage profile across the cell: each text line adds 1 at its left edge and takes 1
// off at its right, and the running sum then tells how many lines cover each position. The extra
// element holds the right edge. In a cell starting at 100, a line from 110 to 150 covers positions
// 10 to 49.
int CTableQualityCalculator::CountTextColumns(const CTableCell& cell) const {
    OxObj::CArray<int> profile;
    profile.SetSize(cell.Width() + 1);
    std::fill(profile.begin(), profile.end(), 0);
    const int last = profile.Size() - 1;
    for (const CImageObject* object : cell.Objects) {
        if (!IsTextLine(*object) || !HasTextLineHeight(*object)) {
            continue;
        }
        // Clamping keeps the index valid for lines that stick out; one lying wholly left of the
        // cell adds and subtracts at 0 and cancels out.
        profile[std::clamp(object->left - cell.left, 0, last)] += 1;
        profile[std::clamp(std::min<int>(object->right, cell.right) - cell.left, 0, last)] -= 1;
    }
    AccumulateSums(profile.begin(), 0, profile.Size());
    return CountDeepValleys(profile);
}

// Splits the profile into runs covered by at least 6 text lines and counts the gaps between
// neighbouring runs that are deep enough. Fewer than two runs give 0.
int CTableQualityCalculator::CountDeepValleys(const OxObj::CArray<int>& profile) {
    const int* values = profile.begin();
    const int n = profile.Size();
    const int runLevel = 6;
    struct CRun {
        int start;
        int end;
    };
    OxObj::CArray<CRun> runs;
    int i = 0;
    while (i < n) {
        const int start = SkipWhileLess(values, i, n, runLevel);
        if (start >= n) {
            break;
        }
        // The limit is 5 for a strict comparison, the same level as the start test. A run
        // therefore has at least one element, which makes the loop advance and leaves a non-empty
        // gap before the next run.
        const int end = SkipWhileGreater(values, start, n, runLevel - 1);
        runs.Add(CRun{start, end});
        i = end;
    }
    int valleys = 0;
    for (int r = 1; r < runs.Size(); r++) {
        const int valley = values[FindMinimumIndex(values, runs[r - 1].end, runs[r].start)];
        const int peak1 = values[FindMaximumIndex(values, runs[r - 1].start, runs[r - 1].end)];
        const int peak2 = values[FindMaximumIndex(values, runs[r].start, runs[r].end)];
        // The gap's lowest point must be under a quarter of the lower peak. With peaks 8 and 10 a
        // valley of 1 counts, but 2 does not, since 8 is not less than 8.
        if (4 * valley < std::min(peak1, peak2)) {
            valleys++;
        }
    }
    return valleys;
}

// Scores how wide and how alike the text columns are. One column without measurable text, or a
// table without vertical split lines, gives Minimum at once.
CQuality CTableQualityCalculator::RateTextColumnsWidth(int minHeight, int low, int high) const {
    const CSplitLineArray& lines = structure.GetVertSplitLines();
    if (lines.Size() == 0) {
        return CQuality::Minimum;
    }
    // The text columns: the cells between consecutive column lines, each cell once.
    const auto addUnique = [](OxObj::CArray<const CTableCell*>& column, const OxObj::CArray<CTableCell*>& cells) {
        for (const CTableCell* cell : cells) {
            if (std::find(column.begin(), column.end(), cell) == column.end()) {
                column.Add(cell);
            }
        }
    };
    CQuality q = CQuality::Maximum;
    int smallestSpan = 0;
    int largestSpan = 0;
    // N lines bound N + 1 columns, so the first has only cells before a line and the last only
    // cells after one.
    for (int k = 0; k <= lines.Size(); k++) {
        OxObj::CArray<const CTableCell*> column;
        if (k > 0) {
            addUnique(column, lines[k - 1]->CellsAfter);
        }
        if (k < lines.Size()) {
            addUnique(column, lines[k]->CellsBefore);
        }
        int span = 0;
        int meanWidth = 0;
        if (!MeasureColumnText(column, minHeight, span, meanWidth)) {
            return CQuality::Minimum;
        }
        q = QualityProduct(q, RisingQualityOver(meanWidth, low, high));
        smallestSpan = k == 0 ? span : std::min(smallestSpan, span);
        largestSpan = k == 0 ? span : std::max(largestSpan, span);
    }
    // Guards the division below against a zero denominator.
    if (largestSpan == 0) {
        return CQuality::Minimum;
    }
    // Spans of 300 and 480 give 0.625, halfway between the bounds.
    return QualityProduct(q, RisingQualityOver(OxObj::rational(smallestSpan, largestSpan), OxObj::rational(1, 2),
                                               OxObj::rational(3, 4)));
}

// Takes in only text lying fully inside its cell. The span runs from the leftmost to the rightmost
// text edge in the column, and the mean width is weighted by text height. On false the output
// arguments are left unchanged.
bool CTableQualityCalculator::MeasureColumnText(const OxObj::CArray<const CTableCell*>& cells, int minHeight, int& span,
                                                int& meanWidth) const {
    bool found = false;
    int left = 0;
    int right = 0;
    long long heights = 0;
    long long areas = 0;
    for (const CTableCell* cell : cells) {
        const CRectangularArea box = GetCellTextBox(*cell);
        if (box.IsEmpty() || box.Height() < minHeight || !cell->ContainsWithTolerance(box, 0, 0)) {
            continue;
        }
        left = found ? std::min<int>(left, box.left) : box.left;
        right = found ? std::max<int>(right, box.right) : box.right;
        found = true;
        heights += box.Height();
        areas += static_cast<long long>(box.Width()) * box.Height();
    }
    if (!found) {
        return false;
    }
    if (right < left) {
        OX_INTERNAL_ERROR_AT(sourceName, 3036);
    }
    if (areas < heights) {
        OX_INTERNAL_ERROR_AT(sourceName, 3042);
    }
    span = right - left;
    // Adding half the divisor rounds to the nearest integer: an area of 1010 over a height of 30
    // gives 34.
    meanWidth = static_cast<int>((areas + heights / 2) / heights);
    return true;
}
