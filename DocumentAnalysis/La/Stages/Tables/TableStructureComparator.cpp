/*
 * Scores two competing table structures against each other: a positive sum favours the first, a
 * negative one the second. Compare runs each criterion of a null-terminated table on the pair and
 * adds the signed results; IsBetter turns the sum into a decision. Several criteria first mark
 * which split lines have a partner in the other structure, then judge the lines or rows left over,
 * using the partnered ones as the norm. The comparison reads the split lines' cell lists, so both
 * structures must be finished before they get here.
 */
#include "Stages/Tables/TableStructureComparator.h"

#include <algorithm>
#include <unordered_set>

#include "Export/RationalFunctions.h"
#include "OxObj/Exception.h"
#include "OxObj/QuickSort.h"
#include "Stages/Tables/TableConnections.h"
#include "Stages/Tables/TableSplitLinePairs.h"

namespace {

using CMarks = OxObj::CArray<char>;

// Any nonzero mark counts as one, whatever its value.
int CountMarks(const CMarks& marks) {
    int count = 0;
    for (const char mark : marks) {
        count += mark != 0;
    }
    return count;
}

int Interpolate(int quality, int low, int high) { return CQuality(quality).Interpolate(low, high); }

// Multiplies two qualities on a scale of 1024 and stays on that scale: 512 and 512 give 256. The
// product is widened to 64 bits before the shift.
int Product(int a, int b) { return static_cast<int>((static_cast<std::int64_t>(a) * b) >> 10); }

// The rising quality of a ratio over a rational range.
int RisingRatio(const OxObj::rational& value, const OxObj::rational& low, const OxObj::rational& high) {
    return CQualityRange<OxObj::rational>(low, high).RisingQuality(value);
}

int Rising(int x, int low, int high) { return RisingQualityOfValue(x, CQualityRange<int>(low, high)); }

int Falling(int x, int low, int high) { return CQualityRange<int>(low, high).FallingQuality(x); }

// A line counts as white when its split point lacks the explicit flag.
bool IsWhiteLine(const CSplitLine& line) { return (line.Point->Flags & SPK_Explicit) == 0; }

// Uses the height of the split point's rectangle, so it is meaningful for row lines only; for a
// column line this would be its length.
int LineThickness(const CSplitLine& line) { return line.Point->BoundingRect.Height(); }

CRectangularArea ObjectBox(const CTableCell& cell) {
    CRectangularArea box;
    for (const CImageObject* object : cell.Objects) {
        box.Union(box, object->Rect());
    }
    return box;
}

// Gives one height more than there are inner lines, measured from position to position. A missing
// border is replaced by the matching side of the table rectangle.
void RowHeights(const CTableStructure& structure, OxObj::CArray<int>& heights) {
    const CSplitLineArray& lines = structure.GetHorzSplitLines();
    int previous = structure.GetTopBorder() ? structure.GetTopBorder()->Position() : int(structure.top);
    heights.SetSize(0);
    for (const CSplitLine* line : lines) {
        heights.Add(line->Position() - previous);
        previous = line->Position();
    }
    const int bottom = structure.GetBottomBorder() ? structure.GetBottomBorder()->Position() : int(structure.bottom);
    heights.Add(bottom - previous);
}

// Tells whether a row line of one structure avoids cutting narrow text in the other. It fails when
// the line runs through a cell's objects and they fill less than half of the cell's width.
// Intervals are half-open, so a line exactly at the bottom of the text does not cut it.
bool IsLineClearOfNarrowText(const CSplitLine& line, const CTableStructure& other) {
    const int p = line.Position();
    const CTableCellsStructure& cells = other.GetCells();
    for (const CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
        if (cell->top <= p && p < cell->bottom) {
            const CRectangularArea box = ObjectBox(*cell);
            if (box.top <= p && p < box.bottom && 2 * box.Width() < cell->Width()) {
                return false;
            }
        }
    }
    return true;
}

// Measures the unpartnered white lines against the usual thickness of the partnered ones. Thicker
// gaps earn points and thinner ones lose them, up to 16 for each line. Returns 0 when there is
// nothing to judge or the partnered lines have no common thickness.
int RateLineThicknesses(const CTableStructure& structure, const CMarks& partnered, const CMarks& white,
                        const CTableStructure& other) {
    if (CountMarks(white) == 0) {
        return 0;
    }
    const CSplitLineArray& lines = structure.GetHorzSplitLines();
    OxObj::CArray<int> thicknesses;
    for (int i = 0; i < lines.Size(); i++) {
        if (partnered[i] != 0) {
            thicknesses.Add(LineThickness(*lines[i]));
        }
    }
    // FindDominantRange takes the median by index, so its input has to be in ascending order.
    OxObj::QuickSort(thicknesses.Ptr(), thicknesses.Size());
    CValueRange range{};
    if (!FindDominantRange(thicknesses, range)) {
        return 0;
    }
    int score = 0;
    for (int i = 0; i < lines.Size(); i++) {
        if (white[i] == 0 || !IsLineClearOfNarrowText(*lines[i], other)) {
            continue;
        }
        const int t = LineThickness(*lines[i]);
        if (t < range.low) {
            if (t <= 0) {
                OX_INTERNAL_ERROR();
                return 0;
            }
            // The ramp starts at ratio 1, so the penalty begins to grow as soon as a line is
            // thinner than the range. With a low of 12 and a thickness of 3 the ratio is 4.
            score -= Interpolate(RisingRatio(OxObj::rational(range.low, t), OxObj::rational(1), OxObj::rational(35, 3)),
                                 0, 16);
        } else if (t > range.high) {
            if (range.high <= 0) {
                OX_INTERNAL_ERROR();
                return 0;
            }
            // A thicker line earns nothing until it is more than twice the upper bound. With a
            // high of 4 and a thickness of 40 the ratio is 10, half way between 2 and 18.
            score += Interpolate(RisingRatio(OxObj::rational(t, range.high), OxObj::rational(2), OxObj::rational(18)),
                                 0, 16);
        }
    }
    return score;
}

// Counts the emptiness that unpartnered lines cause: empty cells beside them, and crossing cells
// whose objects the line misses.
int CountEmptyCellsAtLines(const CSplitLineArray& lines, const CMarks& unpartnered, bool rowLines) {
    std::unordered_set<const CTableCell*> counted;
    int count = 0;
    for (int i = 0; i < lines.Size(); i++) {
        if (unpartnered[i] == 0) {
            continue;
        }
        for (const OxObj::CArray<CTableCell*>* list : {&lines[i]->CellsBefore, &lines[i]->CellsAfter}) {
            for (const CTableCell* cell : *list) {
                // An empty cell may touch two unpartnered lines, one on each side; the set makes
                // it count once.
                if (cell->Objects.IsEmpty() && counted.insert(cell).second) {
                    count++;
                }
            }
        }
        const int p = lines[i]->Position();
        // Crossing cells bypass the set on purpose of the rule: each line is tested against the
        // cell's contents separately, so one cell can count for several lines.
        for (const CTableCell* cell : lines[i]->CellsCrossing) {
            const CRectangularArea box = ObjectBox(*cell);
            const bool inside = rowLines ? (box.top <= p && p < box.bottom) : (box.left <= p && p < box.right);
            count += !inside;
        }
    }
    return count;
}

// Rates the empty cells against n lines of k cells each and returns 0 to 16. Callers pass as k the
// number of columns for row lines and the number of rows for column lines.
int RateEmptyCellsAtLines(const CSplitLineArray& lines, const CMarks& unpartnered, int k, bool rowLines) {
    const int n = CountMarks(unpartnered);
    if (n == 0) {
        return 0;
    }
    if (k == 0) {
        OX_INTERNAL_ERROR();
        return 0;
    }
    const int c = CountEmptyCellsAtLines(lines, unpartnered, rowLines);
    const OxObj::rational ratio(c, n * k);
    // Both bounds fall as the number of lines grows. One line gives 25/50 to 105/50, or 0.5 to 2.1
    // empty cells per place; eleven lines give 105/250 to 185/250, or 0.42 to 0.74. A ratio above
    // 1 is possible because cells on both sides of a line are counted.
    const OxObj::rational low(8 * n + 17, 10 * (2 * n + 3));
    const OxObj::rational high(8 * n + 97, 10 * (2 * n + 3));
    return Interpolate(RisingRatio(ratio, low, high), 0, 16);
}

CMarks Inverted(const CMarks& marks) {
    CMarks inverted(marks);
    for (char& mark : inverted) {
        mark = mark == 0 ? 1 : 0;
    }
    return inverted;
}

// Returns zero or a negative cost, at most 8 points for each unmatched row whose height lies
// outside the dominant range of the matched rows. Without such a range there is no norm, and the
// result is 0.
int RateUnmatchedRowHeights(const CTableStructure& structure, const CMarks& matched) {
    OxObj::CArray<int> heights;
    RowHeights(structure, heights);
    OxObj::CArray<int> matchedHeights;
    OxObj::CArray<int> unmatched;
    for (int i = 0; i < heights.Size(); i++) {
        (i < matched.Size() && matched[i] != 0 ? matchedHeights : unmatched).Add(heights[i]);
    }
    if (unmatched.IsEmpty()) {
        return 0;
    }
    OxObj::QuickSort(matchedHeights.Ptr(), matchedHeights.Size());
    CValueRange range{};
    if (!FindDominantRange(matchedHeights, range)) {
        return 0;
    }
    int cost = 0;
    for (const int height : unmatched) {
        if (height < range.low) {
            if (height <= 0) {
                OX_INTERNAL_ERROR();
                return 0;
            }
            // The ratio is taken as larger over smaller and therefore exceeds 1 in both branches,
            // while the ramp starts at 2/3. Even a slight departure from the range is thus already
            // on the rising part.
            cost += Interpolate(
                    RisingRatio(OxObj::rational(range.low, height), OxObj::rational(2, 3), OxObj::rational(6)), 0, 8);
        } else if (height > range.high) {
            if (range.high <= 0) {
                OX_INTERNAL_ERROR();
                return 0;
            }
            cost += Interpolate(
                    RisingRatio(OxObj::rational(height, range.high), OxObj::rational(2, 3), OxObj::rational(6)), 0, 8);
        }
    }
    return -cost;
}

// Merges intervals sorted by start that overlap; touching ones stay apart.
void MergeOverlappingIntervals(OxObj::CArray<CTableBand>& intervals) {
    // Sorting by start puts overlapping intervals next to each other, which the merging loop
    // relies on.
    OxObj::QuickSort(intervals.Ptr(), intervals.Size(),
                     [](const CTableBand& a, const CTableBand& b) { return a.start < b.start; });
    // Going backwards, everything after i is already merged. The inner loop repeats because
    // absorbing one neighbour can extend the end into the next. [0,6] and [5,8] become [0,8],
    // while [0,5] and [5,8] stay two.
    for (int i = intervals.Size() - 1; i >= 0; i--) {
        while (i + 1 < intervals.Size() && intervals[i + 1].end > intervals[i].start &&
               intervals[i + 1].start < intervals[i].end) {
            intervals[i].end = std::max(intervals[i].end, intervals[i + 1].end);
            intervals.DeleteAt(i + 1);
        }
    }
}

// Returns the free distance from the cell's text to the nearest text on its right. Empty cells and
// cells with no filled neighbour give 0, and overlapping contents are clamped to 0.
int GetRightTextGap(const CTableCell& cell) {
    if (cell.IsSideRuled(CS_Right, OxObj::rational(3, 4))) {
        // A ruled side stands for a very wide gap, so it passes the caller's threshold. This is
        // tested before the check for contents, so an empty cell beside a rule counts as separated
        // too.
        return 32767;
    }
    if (cell.ContentRect.IsEmpty()) {
        return 0;
    }
    OxObj::CArray<CTableCell*> neighbours;
    cell.GetNeighbours(CS_Right, neighbours);
    int nearest = -1;
    for (const CTableCell* neighbour : neighbours) {
        if (!neighbour->ContentRect.IsEmpty() && (nearest < 0 || neighbour->ContentRect.left < nearest)) {
            nearest = neighbour->ContentRect.left;
        }
    }
    return nearest < 0 ? 0 : std::max(0, nearest - cell.ContentRect.right);
}

// Values a column line that the other structure lacks. Each cell before it with a gap of more than
// two text heights adds a point, up to 8; each cell crossing it takes one away, up to 2. The
// result lies between -2 and 8.
int RateUnpairedColumnLine(const CTableStructure& structure, const CSplitLine& line) {
    int separated = 0;
    for (const CTableCell* cell : line.CellsBefore) {
        separated += GetRightTextGap(*cell) > 2 * structure.GetTextHeight();
    }
    return std::min(separated, 8) - std::min(line.CellsCrossing.Size(), 2);
}

} // namespace

// Finds the range in which at least half of the values cluster around the median, allowing a sixth
// of the median, rounded up, either way. The values must be sorted ascending. For 10, 12, 12, 13,
// 20 the median is 12 and the tolerance 2, so the range is 10 to 13. On false the range is left
// untouched.
bool FindDominantRange(const OxObj::CArray<int>& values, CValueRange& range) {
    const int n = values.Size();
    if (n == 0) {
        return false;
    }
    const int i = n / 2;
    const int m = values[i];
    const int t = m > 0 ? (m + 5) / 6 : m / 6;
    int c = i;
    while (c > 0 && values[c - 1] >= m - t) {
        c--;
    }
    int d = i;
    while (d + 1 < n && values[d + 1] <= m + t) {
        d++;
    }
    const int e = d - c + 1;
    if (2 * e < n) {
        return false;
    }
    range.low = values[c];
    range.high = values[d];
    // When the cluster holds no more than three quarters of the values, an extreme less than one
    // tolerance beyond it is let in. For 9, 10, 12, 13, 30 the cluster 10 to 13 holds three of
    // five; 9 is 1 away and widens the range to 9 to 13, 30 stays out.
    if (4 * e <= 3 * n) {
        if (range.low - values[0] < t) {
            range.low = values[0];
        }
        if (values[n - 1] - range.high < t) {
            range.high = values[n - 1];
        }
    }
    return true;
}

// Marks the rows of the first structure whose two bounding lines are partnered and adjacent in
// both structures. The k-th marked line of one is taken as the partner of the k-th of the other,
// so the counts must agree. Marks 1,1,0,1 against 1,1,1 give rows 1,1,0,0,1.
void MarkMatchedRows(int firstLines, int secondLines, const OxObj::CArray<char>& firstMarks,
                     const OxObj::CArray<char>& secondMarks, OxObj::CArray<char>& rows) {
    rows.SetSize(firstLines + 1);
    std::fill(rows.begin(), rows.end(), 0);
    if (CountMarks(firstMarks) != CountMarks(secondMarks)) {
        OX_INTERNAL_ERROR();
        return;
    }
    int c = -1;
    int d = -1;
    const auto next = [](const OxObj::CArray<char>& marks, int from) {
        for (int i = from; i < marks.Size(); i++) {
            if (marks[i] != 0) {
                return i;
            }
        }
        return -1;
    };
    c = next(firstMarks, 0);
    d = next(secondMarks, 0);
    if (c < 0 || d < 0) {
        return;
    }
    // The top row has only one inner line below it, so it matches when the very first line is
    // marked on both sides. The last row is handled likewise after the loop.
    if (c == 0 && d == 0) {
        rows[0] = 1;
    }
    while (true) {
        const int c2 = next(firstMarks, c + 1);
        const int d2 = next(secondMarks, d + 1);
        // Equal counts were checked above, so both walks must run out at the same step.
        if ((c2 < 0) != (d2 < 0)) {
            OX_INTERNAL_ERROR();
            return;
        }
        if (c2 < 0) {
            break;
        }
        // Row c + 1 lies between lines c and c + 1. An unmarked line in between on either side
        // means that the row is divided there, and it stays unmatched.
        if (c2 == c + 1 && d2 == d + 1) {
            rows[c + 1] = 1;
        }
        c = c2;
        d = d2;
    }
    if (c == firstLines - 1 && d == secondLines - 1) {
        rows[firstLines] = 1;
    }
}

// Returns the widest horizontal space between groups of objects, or -1 when they form fewer than
// two groups. Touching objects stay separate and give 0, which is distinct from -1.
int GetLargestHorizontalGap(const OxObj::CArray<CImageObject*>& objects) {
    OxObj::CArray<CTableBand> intervals;
    for (const CImageObject* object : objects) {
        intervals.Add(CTableBand{object->left, object->right});
    }
    MergeOverlappingIntervals(intervals);
    int largest = -1;
    for (int i = 1; i < intervals.Size(); i++) {
        largest = std::max(largest, intervals[i].start - intervals[i - 1].end);
    }
    return largest;
}

// Objects that overlap vertically share a row, so the number of merged intervals is the number of
// rows.
int CountTextRows(const OxObj::CArray<CImageObject*>& objects) {
    OxObj::CArray<CTableBand> intervals;
    for (const CImageObject* object : objects) {
        intervals.Add(CTableBand{object->top, object->bottom});
    }
    MergeOverlappingIntervals(intervals);
    return intervals.Size();
}

// Penalises cells whose text has an unlikely shape for text height h, and returns zero or a
// negative score averaged over all cells.
int RateCellsText(int h, const CTableStructure& structure) {
    const CQualityTrapezoid<OxObj::rational> aspect(OxObj::rational(1, 4), OxObj::rational(3, 4), OxObj::rational(16),
                                                    OxObj::rational(32));
    std::int64_t sum = 0;
    int count = 0;
    const CTableCellsStructure& cells = structure.GetCells();
    for (const CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
        count++;
        const CRectangularArea box = ObjectBox(*cell);
        // An empty cell adds no penalty but has been counted already, so it still lowers the
        // average.
        if (box.IsEmpty()) {
            continue;
        }
        const int w = box.Width();
        const int v = box.Height();
        const int bad = CQuality::Maximum - aspect.GetQuality(OxObj::rational(w, v));
        // The shape penalty is scaled by size: a bad aspect ratio costs more the taller the box is
        // beyond two text heights, or, in the next term, the narrower it is below two. The third
        // term punishes extreme height whatever the aspect.
        sum += Interpolate(Product(bad, Rising(v, 2 * h, 8 * h)), 0, 32);
        sum += Interpolate(Product(bad, Falling(w, 0, 2 * h)), 0, 16);
        sum += Interpolate(Rising(v, 32 * h, 64 * h), 0, 32);
        const int gap = GetLargestHorizontalGap(cell->Objects);
        if (gap != -1) {
            sum += Interpolate(Product(bad, Rising(gap, 2 * h, 8 * h)), 0, 32);
        }
        const int rows = CountTextRows(cell->Objects);
        // Several rows of text that fill little of the cell's width suggest that it should have
        // been split. With a width of 100 and side margins of 90 and 70, 300 is less than 320, so
        // three rows add 6.
        if (rows > 1 && 3 * w < 2 * (std::max(0, box.left - cell->left) + std::max(0, cell->right - box.right))) {
            sum += 2 * rows;
        }
    }
    if (count == 0) {
        OX_INTERNAL_ERROR();
        return 0;
    }
    // Eight times the average, rounded up in size: a sum of 10 over 12 cells gives 91 / 12, so -7.
    return sum > 0 ? -static_cast<int>((8 * sum + count - 1) / count) : 0;
}

int CompareByQuality(const CTableStructure& first, const CTableStructure& second) {
    return Interpolate(first.TotalQuality, 0, 128) - Interpolate(second.TotalQuality, 0, 128);
}

// Compares row lines only. Both structures need at least three partnered lines to set a norm of
// thickness.
int CompareBySplitPointsThickness(const CTableStructure& first, const CTableStructure& second) {
    const CSplitLineArray& a = first.GetHorzSplitLines();
    const CSplitLineArray& b = second.GetHorzSplitLines();
    CMarks partneredA;
    CMarks partneredB;
    MarkRowLinesWithPartner(a, b, partneredA);
    MarkRowLinesWithPartner(b, a, partneredB);
    if (CountMarks(partneredA) < 3 || CountMarks(partneredB) < 3) {
        return 0;
    }
    const auto whiteOf = [](const CSplitLineArray& lines, const CMarks& partnered) {
        CMarks white;
        for (int i = 0; i < lines.Size(); i++) {
            white.Add(partnered[i] == 0 && IsWhiteLine(*lines[i]));
        }
        return white;
    };
    const CMarks whiteA = whiteOf(a, partneredA);
    const CMarks whiteB = whiteOf(b, partneredB);
    // The norm is trusted only if the white leftovers are at most four times the partnered lines,
    // in each structure.
    if (4 * CountMarks(partneredA) < CountMarks(whiteA) || 4 * CountMarks(partneredB) < CountMarks(whiteB)) {
        return 0;
    }
    return RateLineThicknesses(first, partneredA, whiteA, second) -
           RateLineThicknesses(second, partneredB, whiteB, first);
}

// Judges rows and columns separately; a direction without matching partnered lines is skipped and
// the other still counts.
int CompareByEmptyCells(const CTableStructure& first, const CTableStructure& second) {
    int score = 0;
    for (const bool rows : {true, false}) {
        const CSplitLineArray& a = rows ? first.GetHorzSplitLines() : first.GetVertSplitLines();
        const CSplitLineArray& b = rows ? second.GetHorzSplitLines() : second.GetVertSplitLines();
        CMarks partneredA;
        CMarks partneredB;
        MarkRowLinesWithPartner(a, b, partneredA);
        MarkRowLinesWithPartner(b, a, partneredB);
        if (CountMarks(partneredA) == 0 || CountMarks(partneredB) == 0 ||
            !DoMarkedRowLinesMatch(a, b, partneredA, partneredB)) {
            continue;
        }
        const int kA = rows ? first.GetColumnCount() : first.GetRowCount();
        const int kB = rows ? second.GetColumnCount() : second.GetRowCount();
        // The second structure's rating comes first because emptiness is a fault: empty cells at
        // its extra lines speak for the first.
        score += RateEmptyCellsAtLines(b, Inverted(partneredB), kB, rows) -
                 RateEmptyCellsAtLines(a, Inverted(partneredA), kA, rows);
    }
    return score;
}

// Compares how far the unmatched rows depart from the usual height of the matched ones, each
// structure being measured by its own matched rows.
int CompareByCellsDimension(const CTableStructure& first, const CTableStructure& second) {
    const CSplitLineArray& a = first.GetHorzSplitLines();
    const CSplitLineArray& b = second.GetHorzSplitLines();
    CMarks partneredA;
    CMarks partneredB;
    MarkRowLinesWithPartner(a, b, partneredA);
    MarkRowLinesWithPartner(b, a, partneredB);
    if (!DoMarkedRowLinesMatch(a, b, partneredA, partneredB)) {
        return 0;
    }
    CMarks rowsA;
    CMarks rowsB;
    MarkMatchedRows(a.Size(), b.Size(), partneredA, partneredB, rowsA);
    MarkMatchedRows(b.Size(), a.Size(), partneredB, partneredA, rowsB);
    const int mA = CountMarks(rowsA);
    const int mB = CountMarks(rowsB);
    // At least three matched rows are needed, and no more than four unmatched for each matched
    // one: three matched rows support up to twelve others.
    if (mA < 3 || mB < 3 || 4 * mA < a.Size() + 1 - mA || 4 * mB < b.Size() + 1 - mB) {
        return 0;
    }
    return RateUnmatchedRowHeights(first, rowsA) - RateUnmatchedRowHeights(second, rowsB);
}

// A text height of -1 in either structure makes the criterion neutral, since the ratings are
// measured in text heights.
int CompareByTextDimension(const CTableStructure& first, const CTableStructure& second) {
    if (first.GetTextHeight() == -1 || second.GetTextHeight() == -1) {
        return 0;
    }
    return RateCellsText(first.GetTextHeight(), first) - RateCellsText(second.GetTextHeight(), second);
}

// Relies on a rating function supplied through the table connections and is neutral while none is
// set. That function takes a mutable structure, hence the casts.
int CompareByGeometry(const CTableStructure& first, const CTableStructure& second) {
    const auto rate = TableConnections().rateCellsShape;
    if (rate == nullptr) {
        return 0;
    }
    return Interpolate(rate(const_cast<CTableStructure&>(first)), 0, 32) -
           Interpolate(rate(const_cast<CTableStructure&>(second)), 0, 32);
}

// Only lines without a partner count; a negative index marks the missing side. An extra line of
// the first adds its rating, one of the second subtracts it, so a badly placed line works against
// its own structure.
int CompareByVerticalSplits(const CTableStructure& first, const CTableStructure& second) {
    OxObj::CArray<CLinePair> pairs;
    PairColumnLines(first.GetVertSplitLines(), second.GetVertSplitLines(), pairs);
    int score = 0;
    for (const CLinePair& pair : pairs) {
        if (pair.first >= 0 && pair.second >= 0) {
            continue;
        }
        if (pair.first < 0 && pair.second >= 0) {
            score -= RateUnpairedColumnLine(second, *second.GetVertSplitLines()[pair.second]);
        } else if (pair.first >= 0) {
            score += RateUnpairedColumnLine(first, *first.GetVertSplitLines()[pair.first]);
        }
    }
    return score;
}

// The entry with a null function ends the loop in Compare, so new criteria go before it. Their
// order does not affect the sum.
const CTableStructureCriterion TableStructureCriteria[] = {
        {u"CompareByQuality", CompareByQuality},
        {u"CompareBySplitPointsThickness", CompareBySplitPointsThickness},
        {u"CompareByEmptyCells", CompareByEmptyCells},
        {u"CompareByCellsDimension", CompareByCellsDimension},
        {u"CompareByTextDimension", CompareByTextDimension},
        {u"CompareByGeometry", CompareByGeometry},
        {u"CompareByVerticalSplits", CompareByVerticalSplits},
        {nullptr, nullptr},
};

// Several criteria depend on both structures at once, so sums from different pairs are not scores
// on a common scale.
int CTableStructureComparator::Compare(const CTableStructure& first, const CTableStructure& second) const {
    int sum = 0;
    for (const CTableStructureCriterion* criterion = TableStructureCriteria; criterion->function != nullptr;
         criterion++) {
        sum += criterion->function(first, second);
    }
    return sum;
}

// A zero sum falls back to the total quality at full resolution, which CompareByQuality reduces to
// steps of 0 to 128. If that is equal too, neither structure is better than the other.
bool CTableStructureComparator::IsBetter(const CTableStructure& first, const CTableStructure& second) const {
    const int sum = Compare(first, second);
    if (sum != 0) {
        return sum > 0;
    }
    return first.TotalQuality > second.TotalQuality;
}
