// The measures the table finder multiplies into its table hypotheses: how evenly the
// content and the ruling occupy the row and column bands, whether the cells have
// plausible shapes and sizes, whether the inner split lines run uninterrupted, and
// how many separators lie inside or along the table without belonging to its grid.

#include <algorithm>
#include <cstdlib>

#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "Core/Extraction/ExtractedImageObjects.h"
#include "Core/Objects/LineImageObject.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "Stages/Separators/SeparatorLineRelation.h"
#include "Stages/Tables/Quality/TableQualityCalculator.h"

#include "UnSup/Histogram.h"
#include "UnSup/ProfileFunctions.h"

namespace {

// Weights of ruled intervals in the occupancy profiles: a solid rule counts as more
// evidence of a band boundary than a dotted one, a dotted more than a shade edge.
int RulingWeight(std::uint32_t kinds) {
    // An interval can carry several kind flags, and the strongest alone sets the weight: black
    // together with dotted gives 4, not 6.
    if ((kinds & SPK_Black) != 0) {
        return 4;
    }
    if ((kinds & SPK_Dotted) != 0) {
        return 2;
    }
    return (kinds & SPK_Gradient) != 0 ? 1 : 0;
}

// The profile is a difference array: the weight is added at the start and taken off at the end,
// and it becomes a level per position only once AccumulateSums has run. With start 2, end 5 and
// weight 4, the positions 2, 3 and 4 end up at 4.
void AddToProfile(OxObj::CArray<int>& profile, int start, int end, int weight) {
    const int last = profile.Size() - 1;
    // Both ends are clamped into the array, and the end never falls before the start. A range
    // wholly outside the table therefore collapses to one entry, where the two changes cancel. The
    // profile must have at least one entry.
    const int from = std::clamp(start, 0, last);
    const int to = std::clamp(end, from, last);
    profile[from] += weight;
    profile[to] -= weight;
}

// The profile must run along the line: vertical lines go into the profile indexed by y, horizontal
// ones into that indexed by x. Borders may be null, and a line without explicit ruling adds
// nothing.
void AddRulingToProfile(OxObj::CArray<int>& profile, int origin, const CSplitLine* line) {
    if (line == nullptr || !IsExplicit(*line->Point)) {
        return;
    }
    const CSplitPoint& p = *line->Point;
    for (const CSplitInterval& interval : p.Intervals) {
        // One line can mix ruled and white stretches, so the flags are tested again per interval.
        if ((interval.flags & SPK_Explicit) == 0) {
            continue;
        }
        const int start = p.IsHorizontal ? interval.rect.left : interval.rect.top;
        const int end = p.IsHorizontal ? interval.rect.right : interval.rect.bottom;
        AddToProfile(profile, start - origin, end - origin, RulingWeight(interval.flags));
    }
}

// Callers ask for the extent plus one entry, which leaves room for the decrement at the far edge.
OxObj::CArray<int> ZeroProfile(int size) {
    OxObj::CArray<int> profile;
    profile.SetSize(size);
    std::fill(profile.begin(), profile.end(), 0);
    return profile;
}

// The length covered by the intervals of the kind within [low, high] along the line,
// overlapping or touching intervals joined.
int GetKindCoverage(const CSplitPoint& p, std::uint32_t kind, int low, int high) {
    OxObj::CArray<CTableBand> spans;
    for (const CSplitInterval& interval : p.Intervals) {
        if ((interval.flags & kind) == 0) {
            continue;
        }
        // The interval is clipped to the requested range first, so a rule that runs on past the
        // table counts only for its part within it.
        const int start = std::max(low, p.IsHorizontal ? int(interval.rect.left) : int(interval.rect.top));
        const int end = std::min(high, p.IsHorizontal ? int(interval.rect.right) : int(interval.rect.bottom));
        if (start < end) {
            spans.Add(CTableBand{start, end});
        }
    }
    // Joining in one pass works only in order of start: a span can then touch the current run or
    // begin a new one, but never reach back to an earlier run.
    std::sort(spans.begin(), spans.end(), [](const CTableBand& a, const CTableBand& b) { return a.start < b.start; });
    int covered = 0;
    int runStart = 0;
    int runEnd = 0;
    bool open = false;
    for (const CTableBand& span : spans) {
        // The end is the larger of the two because a span may lie wholly inside the run. Spans
        // 0-10, 8-20 and 30-35 give one run of 20 and one of 5, so 25.
        if (open && span.start <= runEnd) {
            runEnd = std::max(runEnd, span.end);
            continue;
        }
        // A finished run is added when the next one begins; the last run has no successor and is
        // added in the return statement.
        covered += open ? runEnd - runStart : 0;
        runStart = span.start;
        runEnd = span.end;
        open = true;
    }
    return covered + (open ? runEnd - runStart : 0);
}

// True when the separator is the underline or rule of one of the text lines. The
// relation's test against nearby vertical separators is off: inside a table every
// rule meets the column rules.
bool IsRelatedToTextLine(CExtractedImageObjects& objects, const CImageObject& separator,
                         const CImageObjectList& lines) {
    CSeparatorLineRelation relation(objects);
    relation.verticalNeighbourTest = false;
    OxObj::CArray<CImageObject*> candidates;
    // The relation searches an array of candidates, so the single separator is wrapped in one. The
    // cast is there only because the array holds non-const pointers.
    candidates.Add(const_cast<CImageObject*>(&separator));
    for (const CImageObject* line = lines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        const auto* textLine = dynamic_cast<const CLineImageObject*>(line);
        if (textLine != nullptr && relation.FindRelatedSeparator(*textLine, candidates) != nullptr) {
            return true;
        }
    }
    return false;
}

// Shade edges do not count here, so a line with nothing but a gradient is treated as white by the
// continuity measure.
bool HasBlackOrDotted(const CSplitPoint& p) { return (p.Flags & (SPK_Black | SPK_Dotted)) != 0; }

} // namespace

// Two profiles are built, one over the height and one over the width, each counting how many cell
// contents and weighted rules cover a position. The highest level within each row and column band
// is then rated against the median band, so a band that is much emptier than its peers pulls the
// product down.
CQuality CTableQualityCalculator::CalculateOccupancyQuality() const {
    OxObj::CArray<int> vertical = ZeroProfile(Height() + 1);
    OxObj::CArray<int> horizontal = ZeroProfile(Width() + 1);
    const CTableCellsStructure& cells = Cells();
    for (const CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
        const CRectangularArea& c = cell->ContentRect;
        if (c.IsEmpty()) {
            continue;
        }
        const int lastV = vertical.Size() - 1;
        const int lastH = horizontal.Size() - 1;
        // Content raises the level by 1 from its top up to but not including its bottom. Positions
        // are relative to the table and clamped, as content may stick out of it.
        vertical[std::clamp(c.top - structure.top, 0, lastV)] += 1;
        vertical[std::clamp(c.bottom - structure.top, 0, lastV)] -= 1;
        horizontal[std::clamp(c.left - structure.left, 0, lastH)] += 1;
        horizontal[std::clamp(c.right - structure.left, 0, lastH)] -= 1;
    }
    // Vertical rules run through the rows, so they count as occupancy of the rows they pass, and
    // horizontal rules likewise for the columns below.
    AddRulingToProfile(vertical, structure.top, structure.GetLeftBorder());
    AddRulingToProfile(vertical, structure.top, structure.GetRightBorder());
    for (const CSplitLine* line : structure.GetVertSplitLines()) {
        AddRulingToProfile(vertical, structure.top, line);
    }
    AddRulingToProfile(horizontal, structure.left, structure.GetTopBorder());
    AddRulingToProfile(horizontal, structure.left, structure.GetBottomBorder());
    for (const CSplitLine* line : structure.GetHorzSplitLines()) {
        AddRulingToProfile(horizontal, structure.left, line);
    }
    // Until this step the arrays hold only changes; the band maxima need the summed levels.
    AccumulateSums(vertical.begin(), 0, vertical.Size());
    AccumulateSums(horizontal.begin(), 0, horizontal.Size());
    // A strip on both sides of a split line is left out, so that content or ruling reaching
    // slightly over the line does not make the neighbouring band look occupied.
    const int margin = std::max(th / 4, 1);
    OxObj::CArray<int> rows;
    OxObj::CArray<int> columns;
    GetBandMaxima(vertical, structure.top, structure.bottom, structure.GetHorzSplitLines(), margin, rows);
    GetBandMaxima(horizontal, structure.left, structure.right, structure.GetVertSplitLines(), margin, columns);
    return QualityProduct(RateBandMaxima(columns), RateBandMaxima(rows));
}

// Writes one maximum per band, thus one more than there are lines, and relies on the lines being
// in ascending order. With low 100, high 200, margin 5 and a line at 140, the searched ranges are
// 5 to 35 and 45 to 95 in profile positions.
void CTableQualityCalculator::GetBandMaxima(const OxObj::CArray<int>& profile, int low, int high,
                                            const CSplitLineArray& lines, int margin, OxObj::CArray<int>& out) const {
    out.SetSize(0);
    const int size = profile.Size();
    const auto bandMaximum = [&](int from, int to) {
        const int start = std::clamp(from - low, 0, size - 1);
        // The end is kept at least one past the start, so a band narrower than its two margins
        // still yields a value from a single position.
        const int end = std::clamp(to - low, start + 1, size);
        out.Add(profile[FindMaximumIndex(profile.begin(), start, end)]);
    };
    int from = low + margin;
    for (const CSplitLine* line : lines) {
        bandMaximum(from, line->Position() - margin);
        from = line->Position() + margin;
    }
    bandMaximum(from, high - margin);
}

// Expects at least one value. The outer bands are multiplied in once more after the loop, so an
// empty first or last row or column costs more than an inner one; with a single band the same
// value counts three times.
CQuality CTableQualityCalculator::RateBandMaxima(OxObj::CArray<int>& values) {
    // Both ends are read before the median call, which receives the array as modifiable, so they
    // stay the outer bands even if the order changes.
    const int first = values[0];
    const int last = values[values.Size() - 1];
    // The level that earns full quality is an eighth of the median, held between 1 and 8. With
    // median 40 it is 5, so an empty band rates 1/6 and a band at level 2 rates 3/6; with median 3
    // it is 1 and an empty band rates 1/2.
    const int a = std::clamp(GetMedianValue(values) / 8, 1, 8);
    const auto rate = [a](int c) {
        return c <= -1  ? CQuality(CQuality::Minimum)
               : c >= a ? CQuality(CQuality::Maximum)
                        : CQuality::FromRatio(c + 1, a + 1);
    };
    CQuality q = CQuality::Maximum;
    for (const int c : values) {
        q = QualityProduct(q, rate(c));
    }
    q = QualityProduct(q, rate(first));
    return QualityProduct(q, rate(last));
}

CQuality CTableQualityCalculator::CalculateCellsShapeQuality() const {
    const int n = cellCount;
    // These three are the floors for single-cell ratings, and they rise with the number of cells,
    // so one odd cell hurts a large table less. For 16 cells they are 1/4, 7/8 and 3/4 of the
    // maximum; at 12, 2 and 4 cells or fewer they are zero.
    const int s12 = CQuality::Maximum - CQuality::FromRatio(12, std::max(n, 12));
    const int s2 = CQuality::Maximum - CQuality::FromRatio(2, std::max(n, 2));
    const int s4 = CQuality::Maximum - CQuality::FromRatio(std::min(n, 4), n);
    const bool fullyRuled = IsFullyRuled();
    // The width range starts well below zero, so a very narrow cell loses only part of its
    // quality. With line height 20 and 10 unruled cells it runs from -100 to 20, and a width of 0
    // already sits five sixths of the way up. Full ruling makes it more lenient still.
    const int widthLow = fullyRuled ? -(th * n) : (th * n) / -2;
    const int widthHigh = fullyRuled ? th / 2 : th;
    const int w = Width();
    const int h = Height();
    CQuality shape = CQuality::Maximum;
    CQuality size = CQuality::Maximum;
    const CTableCellsStructure& cells = Cells();
    for (const CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
        const int cw = cell->Width();
        const int ch = cell->Height();
        if (!modeFlag) {
            // A narrow, tall cell is more believable between vertical rules, so it gets the higher
            // floor.
            const int d = AreVerticalSidesRuled(*cell) ? s2 : s12;
            shape = QualityProduct(shape, QualityOr(RisingQualityOver(OxObj::rational(cw, ch), OxObj::rational(1, 6),
                                                                      OxObj::rational(1, 2)),
                                                    d));
        }
        size = QualityProduct(size, RisingQualityOver(cw, widthLow, widthHigh));
        size = QualityProduct(size, QualityOr(s4, RisingQualityOver(ch, th / 4, th)));
        if (!modeFlag) {
            // The upper end grows with the table: with 20 cells the range runs from 16 to 60 line
            // heights, while up to 5 cells both ends are 16.
            size = QualityProduct(size, FallingQualityOver(ch, 16 * th, std::max(3 * n, 16) * th));
        }
        // A cell reaching from one side of the table to the other is as wide as the table by
        // nature, so the share limit is not applied to it; the height test below makes the same
        // exception.
        if (!(cells.IsOnTableSide(cell, CS_Left) && cells.IsOnTableSide(cell, CS_Right))) {
            size = QualityProduct(size, FallingQualityOver(cw, 3 * w / 4, w * std::max(n, 3) / 4));
        }
        if (!(cells.IsOnTableSide(cell, CS_Top) && cells.IsOnTableSide(cell, CS_Bottom))) {
            // This is a mild factor: a cell almost as high as the table is only about a thirteenth
            // of the way into the range.
            size = QualityProduct(size, FallingQualityOver(ch, 3 * h / 4, 4 * h));
        }
    }
    // In rescoring, shape and size are left out of this factor, but size still enters through the
    // return values below.
    const CQuality q = rescoreFlag ? CQuality(CQuality::Maximum) : QualityProduct(size, shape);
    const int lineLength = h * structure.GetVertSplitLines().Size() + w * structure.GetHorzSplitLines().Size();
    // Without inner split lines there is no ruled share to weigh, so size counts in full.
    if (lineLength == 0) {
        return QualityProduct(q, size);
    }
    // The cap keeps the weight of the unruled rest from going negative when the covered length
    // exceeds the nominal one.
    const int solid = std::min(GetSolidRuledLength(), lineLength);
    // The ruled share of the inner lines counts as perfect and the rest as size. With 600 of 1000
    // units solid, size has a weight of 400 in 1000.
    return QualityProduct(q, CQuality::Combine(CQuality::Maximum, solid, size, lineLength - solid));
}

// Sums the black stretches of the inner split lines, clipped to the table. The outer borders are
// not included, matching the line length the caller compares it with.
int CTableQualityCalculator::GetSolidRuledLength() const {
    int length = 0;
    for (const CSplitLine* line : structure.GetHorzSplitLines()) {
        length += GetKindCoverage(*line->Point, SPK_Black, structure.left, structure.right);
    }
    for (const CSplitLine* line : structure.GetVertSplitLines()) {
        length += GetKindCoverage(*line->Point, SPK_Black, structure.top, structure.bottom);
    }
    return length;
}

CQuality CTableQualityCalculator::CalculateLineContinuityQuality() const {
    return QualityProduct(RateHorizontalLineContinuity(), RateVerticalLineContinuity());
}

CQuality CTableQualityCalculator::RateVerticalLineContinuity() const {
    const CSplitLineArray& lines = structure.GetVertSplitLines();
    // The floor for a single line rises with the number of columns: 1/4 for two columns, 1/2 for
    // four.
    const int floor = CQuality::Maximum - CQuality::FromRatio(3, Columns() + 2);
    int white = 0;
    for (const CSplitLine* line : lines) {
        white += HasBlackOrDotted(*line->Point) ? 0 : 1;
    }
    // True when at most a third of the lines are white, for example 2 of 6 but not 3 of 6. Only
    // then is a white line suspect enough for the empty-cell test below.
    const bool sparse = lines.Size() >= 3 * white;
    // Spanning cells enlarge the total without counting as empty: 4 cells on a side, 2 of them
    // empty, and 1 crossing cell give 2/5. No cells at all give 0, which also avoids a zero
    // denominator.
    const auto emptyShare = [](const OxObj::CArray<CTableCell*>& side, int crossing) {
        int empty = 0;
        for (const CTableCell* cell : side) {
            empty += cell->ContentRect.IsEmpty() ? 1 : 0;
        }
        const int all = side.Size() + crossing;
        return all == 0 ? OxObj::rational(0) : OxObj::rational(empty, all);
    };
    CQuality p = CQuality::Maximum;
    for (const CSplitLine* line : lines) {
        // The summed height of the cells that span the line is the length over which the line is
        // interrupted.
        int crossed = 0;
        for (const CTableCell* cell : line->CellsCrossing) {
            crossed += cell->Height();
        }
        CQuality d = FallingQualityOver(crossed, Height() / 3, Height());
        if (sparse && !HasBlackOrDotted(*line->Point)) {
            const int crossing = line->CellsCrossing.Size();
            const OxObj::rational before = emptyShare(line->CellsBefore, crossing);
            const OxObj::rational after = emptyShare(line->CellsAfter, crossing);
            // The emptier side decides, since a needless split line shows as a column of mostly
            // empty cells on just one side of it.
            const OxObj::rational e = before > after ? before : after;
            d = QualityProduct(d, FallingQualityOver(e, OxObj::rational(1, 2), OxObj::rational(2, 3)));
        }
        p = QualityProduct(p, QualityOr(d, floor));
    }
    // Ruling in either direction supports the columns, so both tests may raise the result, one
    // after the other.
    if (AreMostlyRuled(lines)) {
        p = QualityOr(p, 768);
    }
    if (AreMostlyRuled(structure.GetHorzSplitLines())) {
        p = QualityOr(p, 768);
    }
    return p;
}

// Works like the vertical measure but without the empty-cell test, and only the ruling of the
// horizontal lines themselves raises the result. The floor is 1/2 for two rows and 3/4 for four.
CQuality CTableQualityCalculator::RateHorizontalLineContinuity() const {
    const CSplitLineArray& lines = structure.GetHorzSplitLines();
    const int floor = CQuality::Maximum - CQuality::FromRatio(1, Rows());
    CQuality p = CQuality::Maximum;
    for (const CSplitLine* line : lines) {
        int crossed = 0;
        for (const CTableCell* cell : line->CellsCrossing) {
            crossed += cell->Width();
        }
        // Interruptions start to cost only beyond half the width, against a third of the height
        // for vertical lines.
        p = QualityProduct(p, QualityOr(FallingQualityOver(crossed, Width() / 2, Width()), floor));
    }
    if (AreMostlyRuled(lines)) {
        p = QualityOr(p, 768);
    }
    return p;
}

void CTableQualityCalculator::CalculateSeparatorsQuality(CExtractedImageObjects& objects, const CImageObjectList* lines,
                                                         CQuality& insideQuality, CQuality& borderQuality) const {
    const int b = PointsToPixels(2, objects.ExtractionResolution());
    int blackBorder = 0;
    int blackInside = 0;
    int dottedBorder = 0;
    int dottedInside = 0;
    int gradientBorder = 0;
    int gradientInside = 0;
    CountTableSeparators(objects, objects.BlackSeparators(), lines, b, blackBorder, blackInside);
    CountTableSeparators(objects, objects.DottedSeparators(), lines, b, dottedBorder, dottedInside);
    // Null for the text lines switches the underline test off for shade edges.
    CountTableSeparators(objects, objects.GradientSeparators(), nullptr, b, gradientBorder, gradientInside);
    const int borderSum = 4 * blackBorder + 2 * dottedBorder + gradientBorder;
    const int insideSum = 4 * blackInside + 2 * gradientInside + dottedInside;
    // The limit exceeds 16 only from 136 cells on; 200 cells give 25. Larger tables thus tolerate
    // more stray separators along the border.
    const int k = cellCount / 8 > 16 ? cellCount / 8 : 16;
    borderQuality = FallingQualityOver(borderSum, 2, k);
    // Rescoring drops the inside factor, whereas the border factor is still reported.
    insideQuality = rescoreFlag ? CQuality(CQuality::Maximum) : FallingQualityOver(insideSum, 3, 16);
}

// Resets both counters, then counts a separator at most once, as inside or as border. Separators
// that the grid or the text explains are passed over.
void CTableQualityCalculator::CountTableSeparators(CExtractedImageObjects& objects, const CImageObjectList& separators,
                                                   const CImageObjectList* lines, int b, int& border,
                                                   int& inside) const {
    border = 0;
    inside = 0;
    for (const CImageObject* s = separators.First(); s != nullptr; s = CImageObjectList::Next(s)) {
        const bool vertical = s->IsVertical();
        if (s->Kind() == IOK_DottedSeparator && vertical) {
            continue;
        }
        if (s->Kind() == IOK_GradientSeparator &&
            static_cast<const CQualifiedImageObject*>(s)->Quality() < CQuality::Maximum) {
            // The cast relies on the kind test just before it, so the two conditions must keep
            // their order.
            continue;
        }
        // Across its own direction the separator must lie within the table; along it, it may
        // extend beyond, which is what separates border cases from inside ones below.
        const bool across = vertical ? (structure.left <= s->left && s->right <= structure.right)
                                     : (structure.top <= s->top && s->bottom <= structure.bottom);
        if (!across || IsInFilledBand(s->Rect())) {
            continue;
        }
        // A separator still counts as inside if it overshoots the table by up to three quarters of
        // a line height, 15 units for a line height of 20.
        const int m = 3 * th / 4;
        if (s->left + m >= structure.left && s->right - m <= structure.right && s->top + m >= structure.top &&
            s->bottom - m <= structure.bottom) {
            // Pieces up to two and a half line heights long are too short to speak against the
            // grid.
            if (!structure.Intersects(*s) || s->MaxSide() <= 5 * th / 2) {
                continue;
            }
            // The tolerance includes the separator's own thickness, so a thick rule drawn over a
            // split line is still matched to it.
            const int tolerance = (vertical ? s->Width() : s->Height()) + th / 4;
            if (LiesAlongSplitLine(tolerance, s->Rect())) {
                continue;
            }
            if (lines != nullptr && IsRelatedToTextLine(objects, *s, *lines)) {
                continue;
            }
            inside++;
            continue;
        }
        // What arrives here sticks out of the table by more than the margin above. It counts only
        // if it also reaches more than a line height into the table, so a rule that merely ends
        // near the edge is ignored.
        if (vertical) {
            if (structure.left <= s->left + b && s->right - b <= structure.right && s->top + th < structure.bottom &&
                structure.top < s->bottom - th) {
                border++;
            }
        } else if (structure.top <= s->top + b && s->bottom - b <= structure.bottom && s->left + th < structure.right &&
                   structure.left < s->right - th) {
            border++;
        }
    }
}

// Tests whether the rectangle fits into one row band across the whole table width or one column
// band over the whole height, with a slack of one unit. The maxima keep the upper limit from
// dropping below the lower one.
bool CTableQualityCalculator::IsInFilledBand(const CRectangularArea& r) const {
    for (const CTableBand& band : structure.GetRowBands()) {
        if (r.left >= structure.left - 1 && r.right <= std::max(structure.right + 1, structure.left - 1) &&
            r.top >= band.start - 1 && r.bottom <= std::max(band.end + 1, band.start - 1)) {
            return true;
        }
    }
    for (const CTableBand& band : structure.GetColumnBands()) {
        if (r.top >= structure.top - 1 && r.bottom <= std::max(structure.bottom + 1, structure.top - 1) &&
            r.left >= band.start - 1 && r.right <= std::max(band.end + 1, band.start - 1)) {
            return true;
        }
    }
    return false;
}

// Only explicitly ruled split lines and borders can account for a separator; a missing border
// simply does not match.
bool CTableQualityCalculator::LiesAlongSplitLine(int a, const CRectangularArea& s) const {
    const auto holdsHorizontally = [&](const CSplitLine* line) {
        if (line == nullptr || !IsExplicit(*line->Point)) {
            return false;
        }
        const CRectangularArea& u = line->Point->BoundingRect;
        return s.top + a >= u.top && s.bottom - a <= u.bottom &&
               std::abs(line->Position() - (s.top + s.bottom) / 2) < u.Width() / 1024 + 2 * a;
    };
    const auto holdsVertically = [&](const CSplitLine* line) {
        if (line == nullptr || !IsExplicit(*line->Point)) {
            return false;
        }
        const CRectangularArea& u = line->Point->BoundingRect;
        return s.left + a >= u.left && s.right - a <= u.right &&
               std::abs(line->Position() - (s.left + s.right) / 2) < u.Height() / 512 + 2 * a;
    };
    if (holdsHorizontally(structure.GetTopBorder())) {
        return true;
    }
    for (const CSplitLine* line : structure.GetHorzSplitLines()) {
        if (holdsHorizontally(line)) {
            return true;
        }
    }
    if (holdsHorizontally(structure.GetBottomBorder()) || holdsVertically(structure.GetLeftBorder())) {
        return true;
    }
    for (const CSplitLine* line : structure.GetVertSplitLines()) {
        if (holdsVertically(line)) {
            return true;
        }
    }
    return holdsVertically(structure.GetRightBorder());
}
