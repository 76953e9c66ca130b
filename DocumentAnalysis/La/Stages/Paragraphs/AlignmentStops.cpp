/*
 * Finds the positions where the edges or centres of a run of lines pile up and turns them into
 * alignment records, then tests lines against such records. Edge values are sorted, grouped within
 * a tolerance derived from the text height, and each strong group gives its median as a stop.
 * MakeAlignmentRecords lists the possible readings of a range, while ChooseAlignment settles on
 * one. For left edges, further offsets are collected as indent stops and filtered by size. The fit
 * tests at the end use the same tolerance function as the search.
 */
#include "Stages/Paragraphs/AlignmentStops.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "OxObj/QuickSort.h"

namespace {

const char* const sourceName = "ParagraphBuilder";

// A run of equal-enough sorted values: [start, start + count).
struct CValueGroup {
    int start;
    int count;
};

// Works on a copy because the order of the caller's stops carries meaning: strongest group first.
OxObj::CArray<int> SortedCopy(const OxObj::CArray<int>& values) {
    OxObj::CArray<int> sorted = values;
    OxObj::QuickSort(sorted.Ptr(), sorted.Size());
    return sorted;
}

// Groups of sorted values: a group starts at the first value not yet grouped and
// takes every following value at most tolerance above it; groups of fewer than
// minimumRun values are left out. The result is ordered by size, largest first (on
// equal sizes the lower values first).
std::vector<CValueGroup> GroupSortedValues(const OxObj::CArray<int>& values, int tolerance, int minimumRun) {
    // The grouping below only looks forward from a group's first value, so it depends on ascending
    // input.
    for (int i = 1; i < values.Size(); i++) {
        if (values[i - 1] > values[i]) {
            OX_INTERNAL_ERROR_AT(sourceName, 400);
        }
    }
    std::vector<CValueGroup> groups;
    int start = 0;
    while (start < values.Size()) {
        int end = start + 1;
        // Distance is measured from the group's first value, not from the previous one, so a group
        // can't creep along a slope. With tolerance 10, the values 100, 108, 116 form {100, 108}
        // and {116}.
        while (end < values.Size() && values[end] - values[start] <= tolerance) {
            end++;
        }
        if (end - start >= minimumRun) {
            groups.push_back({start, end - start});
        }
        start = end;
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const CValueGroup& a, const CValueGroup& b) { return a.count > b.count; });
    return groups;
}

// The median of each group that holds at least minimumSize values, in group order.
void AddGroupMedians(const OxObj::CArray<int>& values, const std::vector<CValueGroup>& groups, int minimumSize,
                     int offset, OxObj::CArray<int>& out) {
    for (const CValueGroup& group : groups) {
        if (group.count >= minimumSize) {
            // For an even count this is the upper of the two middle values: a group of four yields
            // its third. The offset turns a position into a distance from an edge; 0 keeps the
            // position.
            out.Add(values[group.start + group.count / 2] - offset);
        }
    }
}

void CheckRange(const CLineList& lines, int first, int end, int errorLine) {
    if (first < 0 || first >= end || end > lines.Size()) {
        OX_INTERNAL_ERROR_AT(sourceName, errorLine);
    }
}

CAlignmentHypothesis MakeRecord(int type, int left, int right, int center) {
    CAlignmentHypothesis record;
    record.type = type;
    record.left = left;
    record.right = right;
    record.center = center;
    return record;
}

// The left-edge records of every left stop with the given right edge.
void AddLeftRecords(const CLineList& lines, int first, int end, int textHeight, const OxObj::CArray<int>& leftStops,
                    int type, int right, int resolution, OxObj::CArray<CAlignmentHypothesis>& records) {
    if (leftStops.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 2551);
        return;
    }
    for (int stop : leftStops) {
        CAlignmentHypothesis record = MakeRecord(type, stop, right, (stop + right) / 2);
        // With several left stops the others serve as the indents: stops 100 and 130 give a record
        // at 100 with +30 and one at 130 with -30. A lone stop has no such partner, so its indents
        // are searched for in the lines themselves.
        if (leftStops.Size() == 1) {
            IndentStopsFromLines(lines, first, end, textHeight, stop, resolution, record.indentStops);
        } else {
            for (int other : leftStops) {
                // Skipping the stop itself keeps 0 out of the indent stops, which LeftFits reports
                // as an error.
                if (other == stop) {
                    continue;
                }
                record.indentStops.Add(other - stop);
            }
        }
        // Runs for both sources of indents, so even a strong second left stop is dropped when it
        // lies too near or too far.
        FilterIndentStops(right, stop, textHeight, record.indentStops);
        records.Add(record);
    }
}

} // namespace

bool CAlignmentHypothesis::IsValid() const {
    if (textHeight <= 0 || (lineGap != -1 && lineGap <= 0)) {
        return false;
    }
    return type == TA_None || (left <= center && center <= right);
}

bool CAlignmentHypothesis::IsSameAs(const CAlignmentHypothesis& other) const {
    if (textHeight != other.textHeight || lineGap != other.lineGap || type != other.type || left != other.left ||
        right != other.right || center != other.center || indentStops.Size() != other.indentStops.Size()) {
        return false;
    }
    const OxObj::CArray<int> mine = SortedCopy(indentStops);
    const OxObj::CArray<int> theirs = SortedCopy(other.indentStops);
    // The size comparison above is what keeps this three-iterator form from reading past the end
    // of the second list.
    return std::equal(mine.begin(), mine.end(), theirs.begin());
}

CLineStatistics ComputeLineStatistics(const CLineList& lines, int first, int end, int emptyRangeLine,
                                      int badEdgesLine) {
    CLineStatistics statistics;
    if (first < 0 || first >= end || end > lines.Size()) {
        OX_INTERNAL_ERROR_AT(sourceName, emptyRangeLine);
        return statistics;
    }
    OxObj::CArray<int> heights;
    OxObj::CArray<int> spans;
    statistics.minLeft = lines[first]->left;
    statistics.maxRight = lines[first]->right;
    for (int i = first; i < end; i++) {
        heights.Add(TextHeightOf(*lines[i]));
        if (i > first) {
            spans.Add(CLineDocumentModelObject::GetLineSpan(lines[i - 1], lines[i]));
        }
        statistics.minLeft = std::min(statistics.minLeft, static_cast<int>(lines[i]->left));
        statistics.maxRight = std::max(statistics.maxRight, static_cast<int>(lines[i]->right));
    }
    OxObj::QuickSort(heights.Ptr(), heights.Size());
    // Takes a value near the lower third, so a few tall lines don't raise it: nine heights use the
    // fourth smallest. One height gives index 0 and two give index 1, the larger.
    statistics.textHeight = heights[(heights.Size() + 1) / 3];
    // A single line has no spans, and lineGap then keeps its -1, which IsValid accepts.
    if (!spans.IsEmpty()) {
        OxObj::QuickSort(spans.Ptr(), spans.Size());
        statistics.lineGap = spans[(spans.Size() + 1) / 3];
    }
    if (statistics.minLeft == -1 || statistics.maxRight == -1 || statistics.minLeft >= statistics.maxRight) {
        OX_INTERNAL_ERROR_AT(sourceName, badEdgesLine);
    }
    return statistics;
}

int AlignmentTolerance(int textHeight, int resolution, int points) {
    const int least = PointsToPixels(points, resolution);
    // If the points come to 20 pixels, a height of 10 gives 15, raised to 20; 30 gives 45; 50
    // gives 75, cut to 60.
    return std::clamp(3 * textHeight / 2, least, 3 * least);
}

bool FindAlignmentStops(const CLineList& lines, int first, int end, int textHeight, TAlignmentSide side, int resolution,
                        OxObj::CArray<int>& stops) {
    // Indexed by the side, so the order must follow TAlignmentSide: left, right, centre.
    const int errorLines[] = {489, 532, 575};
    CheckRange(lines, first, end, errorLines[side]);
    OxObj::CArray<int> values;
    for (int i = first; i < end; i++) {
        const CLineDocumentModelObject& line = *lines[i];
        values.Add(side == AS_Left ? line.left : side == AS_Right ? line.right : CentreOf(line));
    }
    OxObj::QuickSort(values.Ptr(), values.Size());
    const int edgeTolerance = AlignmentTolerance(textHeight, resolution);
    // Centres must agree four times as closely as edges: an edge tolerance of 40 becomes 10.
    const int tolerance = side == AS_Centre ? edgeTolerance / 4 : edgeTolerance;
    // Twenty lines need a group of 3 for a left stop but of 10 for a right or centre stop. The
    // floor of 3 means that a range of one or two lines yields no stop on any side.
    const int n = end - first;
    // Left edges hold indented first lines, so fewer lines make a left stop.
    const int minimumRun = side == AS_Left ? std::max(3, (n + 4) / 8) : std::max(3, (n + 1) / 2);
    const std::vector<CValueGroup> groups = GroupSortedValues(values, tolerance, minimumRun);
    if (groups.empty()) {
        return false;
    }
    const int largest = groups.front().count;
    // A second threshold relative to the strongest group: if that holds 40 lines, other left
    // groups need 5 and other right or centre groups 20. The strongest group itself always passes.
    const int minimumSize = side == AS_Left ? (largest + 4) / 8 : (largest + 1) / 2;
    // The caller's array may already hold stops, so success is judged by growth and not by the
    // array being non-empty.
    const int before = stops.Size();
    AddGroupMedians(values, groups, minimumSize, 0, stops);
    return stops.Size() > before;
}

void MakeAlignmentRecords(const CLineList& lines, int first, int end, const CLineStatistics& statistics, int resolution,
                          OxObj::CArray<CAlignmentHypothesis>& records) {
    const int h = statistics.textHeight;
    const int minLeft = statistics.minLeft;
    const int maxRight = statistics.maxRight;
    OxObj::CArray<int> leftStops;
    OxObj::CArray<int> rightStops;
    OxObj::CArray<int> centreStops;
    // The returned flag must agree with the array. This check works only because each array starts
    // out empty.
    if (FindAlignmentStops(lines, first, end, h, AS_Left, resolution, leftStops) == leftStops.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 2453);
    }
    if (FindAlignmentStops(lines, first, end, h, AS_Right, resolution, rightStops) == rightStops.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 2454);
    }
    if (FindAlignmentStops(lines, first, end, h, AS_Centre, resolution, centreStops) == centreStops.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 2455);
    }
    const int firstNew = records.Size();
    // Every right stop is paired with every left stop, so two left and three right stops give six
    // records. Centre stops count only when one of the two sides has none.
    if (!leftStops.IsEmpty() && !rightStops.IsEmpty()) {
        for (int right : rightStops) {
            AddLeftRecords(lines, first, end, h, leftStops, TA_Justified, right, resolution, records);
        }
    } else {
        if (!leftStops.IsEmpty()) {
            AddLeftRecords(lines, first, end, h, leftStops, TA_Left, maxRight, resolution, records);
        }
        for (int right : rightStops) {
            records.Add(MakeRecord(TA_Right, minLeft, right, (minLeft + right) / 2));
        }
        for (int centre : centreStops) {
            // The centre comes from the grouped line centres and not from the middle of the two
            // outer edges, so the three values needn't be evenly spaced.
            records.Add(MakeRecord(TA_Centred, minLeft, maxRight, centre));
        }
    }
    if (records.Size() == firstNew) {
        records.Add(MakeRecord(TA_None, minLeft, maxRight, (minLeft + maxRight) / 2));
    }
    // Must precede the validity pass: MakeRecord leaves the text height at -1, and IsValid would
    // then reject every record.
    for (int i = firstNew; i < records.Size(); i++) {
        records[i].textHeight = h;
        records[i].lineGap = statistics.lineGap;
    }
    // Goes backwards so that a deletion doesn't shift entries still to be visited, and stops at
    // firstNew to leave the caller's earlier records alone. A left stop of 300 paired with a right
    // stop of 200 is dropped here, since its centre of 250 lies left of its left edge.
    for (int i = records.Size() - 1; i >= firstNew; i--) {
        if (!records[i].IsValid()) {
            records.DeleteAt(i);
        }
    }
    // Reached when every new record was deleted; the plain record without alignment keeps the
    // promise of at least one result.
    if (records.Size() == firstNew) {
        CAlignmentHypothesis fallback = MakeRecord(TA_None, minLeft, maxRight, (minLeft + maxRight) / 2);
        fallback.textHeight = h;
        fallback.lineGap = statistics.lineGap;
        if (!fallback.IsValid()) {
            OX_INTERNAL_ERROR_AT(sourceName, 2532);
        }
        records.Add(fallback);
    }
}

CAlignmentHypothesis ChooseAlignment(const CLineList& lines, int first, int end, int resolution) {
    const CLineStatistics statistics = ComputeLineStatistics(lines, first, end, 2204, 2204);
    const int h = statistics.textHeight;
    OxObj::CArray<int> leftStops;
    OxObj::CArray<int> rightStops;
    OxObj::CArray<int> centreStops;
    if (FindAlignmentStops(lines, first, end, h, AS_Left, resolution, leftStops) == leftStops.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 2218);
    }
    if (FindAlignmentStops(lines, first, end, h, AS_Right, resolution, rightStops) == rightStops.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 2219);
    }
    if (FindAlignmentStops(lines, first, end, h, AS_Centre, resolution, centreStops) == centreStops.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 2220);
    }
    CAlignmentHypothesis record;
    // Index 0 is the strongest stop of its side. Unlike MakeAlignmentRecords, weaker stops aren't
    // tried, and a centre stop wins over a lone left or right side.
    if (!leftStops.IsEmpty() && !rightStops.IsEmpty()) {
        record = MakeRecord(TA_Justified, leftStops[0], rightStops[0], (leftStops[0] + rightStops[0]) / 2);
    } else if (!centreStops.IsEmpty()) {
        record = MakeRecord(TA_Centred, statistics.minLeft, statistics.maxRight, centreStops[0]);
    } else if (!leftStops.IsEmpty()) {
        record = MakeRecord(TA_Left, leftStops[0], statistics.maxRight, (leftStops[0] + statistics.maxRight) / 2);
    } else if (!rightStops.IsEmpty()) {
        record = MakeRecord(TA_Right, statistics.minLeft, rightStops[0], (statistics.minLeft + rightStops[0]) / 2);
    }
    // Indents are always taken from the lines here, even when there were several left stops. The
    // record's edges must be set first, since both calls measure from them.
    if (record.type == TA_Justified || record.type == TA_Left) {
        IndentStopsFromLines(lines, first, end, h, record.left, resolution, record.indentStops);
        FilterIndentStops(record.right, record.left, h, record.indentStops);
    }
    // Filled in for type 0 too, so a record without alignment still carries usable line
    // measurements.
    record.textHeight = h;
    record.lineGap = statistics.lineGap;
    return record;
}

void IndentStopsFromLines(const CLineList& lines, int first, int end, int textHeight, int left, int resolution,
                          OxObj::CArray<int>& stops) {
    CheckRange(lines, first, end, 489);
    const int d = AlignmentTolerance(textHeight, resolution);
    OxObj::CArray<int> lefts;
    int widest = 0;
    // The shortest distance from the edge to a line's right end. It limits how far left a hanging
    // start is looked for.
    int shortestReach = lines[first]->right - left;
    for (int i = first; i < end; i++) {
        lefts.Add(lines[i]->left);
        widest = std::max(widest, lines[i]->Width());
        shortestReach = std::min(shortestReach, lines[i]->right - left);
    }
    OxObj::QuickSort(lefts.Ptr(), lefts.Size());
    // Lines starting left of the edge, and lines starting before the edge's far tolerance.
    const int outdentedEnd = static_cast<int>(std::upper_bound(lefts.begin(), lefts.end(), left - d) - lefts.begin());
    const int indentedStart = static_cast<int>(std::lower_bound(lefts.begin(), lefts.end(), left + d) - lefts.begin());
    const int reach = std::max(d, widest / 5);
    const int hangingReach = std::min(2 * reach, shortestReach);
    const int indentedEnd =
            static_cast<int>(std::upper_bound(lefts.begin(), lefts.end(), left + reach) - lefts.begin());
    const int outdentedStart =
            static_cast<int>(std::lower_bound(lefts.begin(), lefts.end(), left - hangingReach) - lefts.begin());
    const struct {
        int start;
        int end;
    } sets[] = {{indentedStart, indentedEnd}, {outdentedStart, outdentedEnd}};
    for (const auto& set : sets) {
        // The start can lie beyond the end, not just meet it, when a short line makes hangingReach
        // smaller than the tolerance.
        if (set.start >= set.end) {
            continue;
        }
        OxObj::CArray<int> values;
        for (int i = set.start; i < set.end; i++) {
            values.Add(lefts[i]);
        }
        const std::vector<CValueGroup> groups = GroupSortedValues(values, d, 1);
        // A minimum run of 1 on a non-empty set guarantees at least one group, so front() is
        // valid. Groups below three quarters of the largest are dropped: a largest group of 8
        // requires 6.
        AddGroupMedians(values, groups, groups.front().count * 3 / 4, left, stops);
    }
}

void FilterIndentStops(int right, int left, int textHeight, OxObj::CArray<int>& stops) {
    // Height 20 in a column from 100 to 900 gives min(200, 160), so sizes strictly between 20 and
    // 160 stay. In a column no wider than four heights nothing can pass.
    const int upper = std::min((right - left) / 4, 8 * textHeight);
    for (int i = stops.Size() - 1; i >= 0; i--) {
        const int size = std::abs(stops[i]);
        if (!(textHeight < size && size < upper)) {
            stops.DeleteAt(i);
        }
    }
}

bool LeftFits(const CLineDocumentModelObject& line, int tolerance, int left, const OxObj::CArray<int>& stops) {
    if (stops.IsEmpty()) {
        return std::abs(line.left - left) < tolerance;
    }
    for (int stop : stops) {
        if (stop == 0) {
            OX_INTERNAL_ERROR_AT(sourceName, 801);
        }
        // Accepts the whole stretch between the edge and the stop, not only the neighbourhood of
        // each. With edge 100 and tolerance 10, a stop of 30 admits starts from 91 to 139 and a
        // stop of -30 starts from 61 to 109.
        if (stop > 0 ? left - tolerance < line.left && line.left < left + stop + tolerance
                     : left + stop - tolerance < line.left && line.left < left + tolerance) {
            return true;
        }
    }
    return false;
}

bool FitsAlignment(const CLineDocumentModelObject& line, const CAlignmentHypothesis& record, int tolerance) {
    switch (record.type) {
    case TA_None:
        return false;
    case TA_Left:
        return LeftFits(line, tolerance, record.left, record.indentStops);
    case TA_Right:
        return std::abs(line.right - record.right) < tolerance;
    // One matching edge is enough here, so an indented first line or a short last line still fits.
    // AllLinesKeep asks for both.
    case TA_Justified:
        return LeftFits(line, tolerance, record.left, record.indentStops) ||
               std::abs(line.right - record.right) < tolerance;
    case TA_Centred:
        return std::abs(CentreOf(line) - record.center) < tolerance;
    default:
        OX_INTERNAL_ERROR_AT(sourceName, 2765);
        return false;
    }
}

// An empty range fits, because no line contradicts the record; the indices aren't checked here.
bool AllLinesFit(const CAlignmentHypothesis& record, const CLineList& lines, int first, int end, int resolution) {
    const int tolerance = AlignmentTolerance(record.textHeight, resolution);
    for (int i = first; i < end; i++) {
        if (!FitsAlignment(*lines[i], record, tolerance)) {
            return false;
        }
    }
    return true;
}

// The type is passed separately from record.type, so a record can be tested against another
// alignment, provided it holds the edges that type uses. All lines of the list are tested, and an
// empty list passes.
bool AllLinesKeep(const CAlignmentHypothesis& record, int type, const CLineList& lines, int resolution) {
    if (type == TA_None) {
        OX_INTERNAL_ERROR_AT(sourceName, 2282);
        return false;
    }
    const int tolerance = AlignmentTolerance(record.textHeight, resolution);
    for (const CLineDocumentModelObject* line : lines) {
        if ((type == TA_Left || type == TA_Justified) && !LeftFits(*line, tolerance, record.left, record.indentStops)) {
            return false;
        }
        // A deviation equal to the tolerance fails, which matches the strict comparison in
        // FitsAlignment.
        if ((type == TA_Right || type == TA_Justified) && std::abs(line->right - record.right) >= tolerance) {
            return false;
        }
        if (type == TA_Centred && std::abs(CentreOf(*line) - record.center) >= tolerance) {
            return false;
        }
    }
    return true;
}
