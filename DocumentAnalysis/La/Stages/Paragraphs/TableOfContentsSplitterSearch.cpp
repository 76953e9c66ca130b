/*
 * Finds vertical lanes of white space that divide a run of lines into a left and a right part, and
 * the lines each lane holds for. FindRunSplitters drives the work: wide gaps shared by several
 * lines give rough lanes, their lines are collected and cut at large distances, each stretch is
 * searched again for an exact lane, and the results are merged and extended. Profiles count gaps
 * or words over x, starting at the area's left edge, while lanes are in page coordinates; both are
 * half-open. Lines must run from top to bottom and words by left edge, since the scans stop early.
 */
#include "Stages/Paragraphs/TableOfContentsSplitterSearch.h"

#include <algorithm>
#include <climits>

#include "Export/RoundingDivisions.h"
#include "Page/Interpretation/WordQualities.h"
#include "OxObj/Exception.h"
#include "UnSup/Histogram.h"
#include "UnSup/ProfileFunctions.h"

namespace {

const char* const sourceName = "TableOfContentsObjectExtractor";

// Leader words: letter quality below 128 and punctuation quality above 896.
const int maxLeaderLetterQuality = 128;
// Words that fail only one of the two limits count as text and so bound gaps.
const int minLeaderMarkQuality = 896;
// Lines of quality from one half on count in the wide-gap profile.
const int minProfileLineQuality = 512;
// A lane needs five lines with a gap of six gap units.
const int splitIntervalLines = 5;
const int splitIntervalGapUnits = 6;
// Collecting lines and placing the exact lane need only half the width that finding a lane needs,
// so lines with a shorter gap can still join a lane proved by clearer ones.
const int rawSplitterGapUnits = 3;
const int splitPositionGapUnits = 3;
// Members more than three lines apart end up in different splitters.
const int maxLinesBetweenMembers = 3;
// Splitters of one lane merge across up to seven lines.
const int maxLinesBetweenMerged = 7;
// An expansion adds at most five lines on each side.
const int maxExpansionLines = 5;

// Turns the marks +1 at a start and -1 at an end into counts by a running sum, in place. The marks
// 0 0 1 0 0 -1 0 become 0 0 1 1 1 0: the extra last slot, which takes the end of an interval
// reaching the area's right edge, is dropped.
std::vector<int> ProfileFromDifferences(std::vector<int>& differences) {
    int sum = 0;
    for (int& value : differences) {
        sum += value;
        value = sum;
    }
    differences.pop_back();
    return differences;
}

// Returns positions relative to the profile's start. A profile without extremums, such as a
// constant one, would yield nothing, so its largest value stands in for a peak when it reaches the
// minimum.
std::vector<int> PeakIndexes(const std::vector<int>& profile, int minimum) {
    std::vector<int> peaks;
    const int n = static_cast<int>(profile.size());
    if (n == 0) {
        return peaks;
    }
    OxObj::CArray<CExtremum> extremums;
    FindExtremums(profile.data(), 0, n, false, false, extremums);
    if (extremums.IsEmpty()) {
        const int index = FindMaximumIndex(profile.data(), 0, n);
        if (profile[index] >= minimum) {
            peaks.push_back(index);
        }
        return peaks;
    }
    for (const CExtremum& extremum : extremums) {
        if (extremum.isMaximum && profile[extremum.index] >= minimum) {
            peaks.push_back(extremum.index);
        }
    }
    return peaks;
}

// The counterpart of PeakIndexes within [from, to), which must not be empty. The indexes refer to
// the whole profile, not to from.
std::vector<int> ValleyIndexes(const std::vector<int>& profile, int from, int to, int maximum) {
    std::vector<int> valleys;
    OxObj::CArray<CExtremum> extremums;
    FindExtremums(profile.data(), from, to, false, false, extremums);
    if (extremums.IsEmpty()) {
        const int index = FindMinimumIndex(profile.data(), from, to);
        if (profile[index] <= maximum) {
            valleys.push_back(index);
        }
        return valleys;
    }
    for (const CExtremum& extremum : extremums) {
        if (!extremum.isMaximum && profile[extremum.index] <= maximum) {
            valleys.push_back(extremum.index);
        }
    }
    return valleys;
}

// Widens a peak to the neighbours that stay within an eighth of its height, the drop being limited
// by cut and the level never falling below minimumLevel. With cut 5 and minimum 5, a peak of 20
// extends while the count is at least 18, a peak of 6 only while it is at least 6. The peak must
// reach minimumLevel itself, or the interval comes out empty.
CLane PeakInterval(const std::vector<int>& profile, int index, int cut, int minimumLevel) {
    const int level = std::max(profile[index] - std::min(profile[index] / 8, cut), minimumLevel);
    int start = index;
    while (start > 0 && profile[start - 1] >= level) {
        start--;
    }
    int end = index;
    while (end < static_cast<int>(profile.size()) && profile[end] >= level) {
        end++;
    }
    return {start, end};
}

// Widens a valley without leaving [from, to), over neighbours no higher than its own bottom. For a
// valley found with the same limit as cap, the bottom is already at or below cap, so cap changes
// nothing.
CLane ValleyInterval(const std::vector<int>& profile, int index, int from, int to, int cap) {
    const int level = std::min(profile[index], cap);
    int start = index;
    while (start > from && profile[start - 1] <= level) {
        start--;
    }
    int end = index;
    while (end < to && profile[end] <= level) {
        end++;
    }
    return {start, end};
}

// Collects the longest stretches strictly below the threshold, whereas ValleyIndexes also accepts
// a value equal to its limit. With threshold 0 no count qualifies and the result is empty.
std::vector<CLane> LowRuns(const std::vector<int>& profile, int from, int to, int threshold) {
    if (from >= to) {
        OX_INTERNAL_ERROR_AT(sourceName, 631);
    }
    std::vector<CLane> runs;
    for (int x = from; x < to;) {
        if (profile[x] >= threshold) {
            x++;
            continue;
        }
        int end = x;
        while (end < to && profile[end] < threshold) {
            end++;
        }
        runs.push_back({x, end});
        x = end;
    }
    return runs;
}

int TextHeight(const CLineDocumentModelObject& line) { return line.LowerBound() - line.UpperBound(); }

// The span between two lines: the lower line's upper bound minus the upper line's lower bound.
int Span(const CLineDocumentModelObject& upper, const CLineDocumentModelObject& lower) {
    return CLineDocumentModelObject::GetLineSpan(&upper, &lower);
}

} // namespace

// The backward search starts just past the last storage bit, so the first hit is the highest line
// index.
int CTableOfContentsSplitter::Last() const { return lines.FindPreviousSet(lines.Length() * 32); }

bool IsLeaderWord(const CImageObject& word) {
    return GetTextQuality(word) < maxLeaderLetterQuality && GetBit15Quality(word) > minLeaderMarkQuality;
}

// Needs intervals ordered by start, because a merged interval keeps the start of its left member.
// Going from the back, {10,20}, {20,30}, {29,40} first becomes {10,20}, {20,40} and then {10,40}.
// The inner loop repeats because a larger end may reach the next interval too.
void MergeTouchingIntervals(std::vector<CLane>& intervals) {
    for (int i = static_cast<int>(intervals.size()) - 1; i >= 0; i--) {
        while (i + 1 < static_cast<int>(intervals.size()) && intervals[i + 1].start <= intervals[i].end &&
               intervals[i + 1].end >= intervals[i].start) {
            intervals[i].end = std::max(intervals[i].end, intervals[i + 1].end);
            intervals.erase(intervals.begin() + i + 1);
        }
    }
}

CTableOfContentsSplitterSearch::CTableOfContentsSplitterSearch(const Rgn::CRegion& area,
                                                               const OxObj::CArray<CLineDocumentModelObject*>& lines,
                                                               const OxObj::CArray<CLineInterval>& failureIntervals)
    : lines(lines), failureIntervals(failureIntervals) {
    // Only the horizontal extent matters here; profile index 0 stands for areaLeft.
    const OxObj::CRect bounds = area.GetBoundingRect();
    areaLeft = bounds.left;
    areaRight = bounds.right;
}

// An empty range is an error too, so callers that may have no lines must test for that first, as
// FindSplitPositions does.
void CTableOfContentsSplitterSearch::CheckRange(int first, int end, int errorLine) const {
    if (first < 0 || first >= end || end > lines.Size()) {
        OX_INTERNAL_ERROR_AT(sourceName, errorLine);
    }
}

// Line tests -----------------------------------------------------------------------

std::vector<CLane> CTableOfContentsSplitterSearch::GapsOf(const CLineDocumentModelObject& line) const {
    // Leader words are skipped, so a row of dots counts as white space: words at 0-40 and 210-230
    // with dots at 45-200 between them give the single gap {40, 210}. The margins before the first
    // and after the last word are not gaps.
    std::vector<CLane> gaps;
    bool started = false;
    int reach = 0;
    for (const CImageObject* word : line.Words()) {
        if (IsLeaderWord(*word)) {
            continue;
        }
        if (started && word->left > reach) {
            gaps.push_back({reach, word->left});
            reach = word->right;
        } else {
            // The furthest right edge so far is kept, so a short word lying within a longer one
            // does not open a false gap behind itself.
            reach = started ? std::max(reach, static_cast<int>(word->right)) : word->right;
        }
        started = true;
    }
    return gaps;
}

int CTableOfContentsSplitterSearch::WideGapWidth(const CLineDocumentModelObject& line, int numerator,
                                                 int denominator) const {
    const int h = TextHeight(line);
    const int spacing = line.WordGap();
    // The unit is the line's own word gap only when it exceeds the text height but stays below
    // four times it; otherwise it is the text height. At height 20, a word gap of 30 gives 30, so
    // three units are 90, while a word gap of 100 falls back to 20 and gives 60.
    const int unit = spacing != -1 && h < spacing && spacing < 4 * h ? spacing : h;
    return DivideRoundedAwayFromZero(unit * numerator, denominator);
}

// Any overlap with the lane is enough, but the width is measured on the whole gap, including what
// lies outside the lane. HasGapContaining instead asks for full cover and no minimum width.
bool CTableOfContentsSplitterSearch::HasWideGap(const CLineDocumentModelObject& line, const CLane& lane, int numerator,
                                                int denominator) const {
    const int width = WideGapWidth(line, numerator, denominator);
    for (const CLane& gap : GapsOf(line)) {
        if (gap.start >= lane.end) {
            break;
        }
        if (gap.Width() >= width && gap.end > lane.start) {
            return true;
        }
    }
    return false;
}

bool CTableOfContentsSplitterSearch::HasGapContaining(const CLineDocumentModelObject& line, const CLane& lane) const {
    for (const CLane& gap : GapsOf(line)) {
        if (gap.start >= lane.end) {
            break;
        }
        if (gap.start <= lane.start && lane.end <= gap.end) {
            return true;
        }
    }
    return false;
}

// Tolerates words that reach a little into the lane: each side gives way by a quarter of the
// width, at most the text height. For lane 100-180 and height 12 the gap must cover 112-168. A
// line that does not reach into this narrowed lane, such as one starting at 170, has nothing to
// contradict it and agrees.
bool CTableOfContentsSplitterSearch::AgreesWithLane(const CLineDocumentModelObject& line, const CLane& lane) const {
    const int narrowing = std::min(lane.Width() / 4, TextHeight(line));
    if (line.left < lane.end - narrowing && lane.start + narrowing < line.right) {
        return HasGapContaining(line, {lane.start + narrowing, lane.end - narrowing});
    }
    return true;
}

// The distance is compared with the sum of both text heights. For two lines of height 10 a break
// needs more than 160, or more than 80 when a failure interval overlaps the space between them.
bool CTableOfContentsSplitterSearch::IsBreakBetween(int upper, int lower) const {
    const CLineDocumentModelObject& u = *lines[upper];
    const CLineDocumentModelObject& l = *lines[lower];
    bool failureBetween = false;
    for (const CLineInterval& interval : failureIntervals) {
        failureBetween = failureBetween || (interval.start < l.UpperBound() && u.LowerBound() < interval.end);
    }
    const int heights = TextHeight(u) + TextHeight(l);
    return Span(u, l) > (failureBetween ? 4 : 8) * heights;
}

int CTableOfContentsSplitterSearch::GetMedianTextHeight(int first, int end) const {
    CheckRange(first, end, 480);
    OxObj::CArray<CHistogramEntry> entries;
    // Each height is weighted by the line's width, so a few short fragments do not shift the
    // median.
    for (int i = first; i < end; i++) {
        entries.Add({TextHeight(*lines[i]), lines[i]->Width()});
    }
    return CHistogram::GetMedian(entries);
}

// Profiles -------------------------------------------------------------------------

std::vector<int> CTableOfContentsSplitterSearch::BuildWideGapProfile(int first, int end, int minimumWidth,
                                                                     int numerator, int denominator) const {
    CheckRange(first, end, 437);
    // One slot more than the area is wide, because a gap clipped at the right edge puts its -1
    // there.
    std::vector<int> differences(std::max(0, areaRight - areaLeft) + 1, 0);
    for (int i = first; i < end; i++) {
        const CLineDocumentModelObject& line = *lines[i];
        if (line.Quality() < CQuality::Level(minProfileLineQuality)) {
            continue;
        }
        // The floor matters for lines in small print, whose own units could otherwise admit gaps
        // narrower than the caller's minimum.
        const int width = std::max(WideGapWidth(line, numerator, denominator), minimumWidth);
        for (const CLane& gap : GapsOf(line)) {
            if (gap.start >= areaRight) {
                break;
            }
            // The width is tested before clipping, so a wide gap still counts when only part of it
            // lies in the area. The gaps of one line are disjoint, so a line adds at most one at
            // each x.
            if (gap.Width() < width || gap.end <= areaLeft) {
                continue;
            }
            const int from = std::max(gap.start, areaLeft);
            const int to = std::min(gap.end, areaRight);
            if (from > to) {
                OX_INTERNAL_ERROR_AT(sourceName, 427);
            }
            differences[from - areaLeft]++;
            differences[to - areaLeft]--;
        }
    }
    return ProfileFromDifferences(differences);
}

// Unlike the gap profile, this counts leader words and lines of any quality, and overlapping words
// of one line count separately. It therefore shows where ink stands in the way of a lane, even
// where the gap profile sees white space.
std::vector<int> CTableOfContentsSplitterSearch::BuildWordsProfile(int first, int end) const {
    CheckRange(first, end, 462);
    std::vector<int> differences(std::max(0, areaRight - areaLeft) + 1, 0);
    for (int i = first; i < end; i++) {
        for (const CImageObject* word : lines[i]->Words()) {
            if (word->left >= areaRight) {
                break;
            }
            if (word->right <= areaLeft) {
                continue;
            }
            const int from = std::max(static_cast<int>(word->left), areaLeft);
            const int to = std::min(static_cast<int>(word->right), areaRight);
            if (from > to) {
                OX_INTERNAL_ERROR_AT(sourceName, 396);
            }
            differences[from - areaLeft]++;
            differences[to - areaLeft]--;
        }
    }
    return ProfileFromDifferences(differences);
}

// Splitters ------------------------------------------------------------------------

std::vector<CLane> CTableOfContentsSplitterSearch::FindSplitIntervals(int first, int end) const {
    // The median height serves twice: as the least gap width in the profile and as the width a
    // lane must exceed.
    const int median = GetMedianTextHeight(first, end);
    const std::vector<int> profile = BuildWideGapProfile(first, end, median, splitIntervalGapUnits, 1);
    std::vector<CLane> intervals;
    for (int peak : PeakIndexes(profile, splitIntervalLines)) {
        const CLane interval = PeakInterval(profile, peak, splitIntervalLines, splitIntervalLines);
        if (interval.Width() > median) {
            intervals.push_back({interval.start + areaLeft, interval.end + areaLeft});
        }
    }
    // Neighbouring peaks can widen into the same stretch; without merging, one lane would give
    // several splitters with the same lines.
    MergeTouchingIntervals(intervals);
    return intervals;
}

CSplitterList CTableOfContentsSplitterSearch::FindRawSplitters(int first, int end,
                                                               const std::vector<CLane>& intervals) const {
    CSplitterList splitters;
    for (const CLane& interval : intervals) {
        CTableOfContentsSplitter splitter;
        splitter.interval = interval;
        // Lines are tested regardless of their quality, so a poor line that did not count in the
        // profile can still become a member. A line may belong to several splitters.
        for (int i = first; i < end; i++) {
            if (HasWideGap(*lines[i], interval, rawSplitterGapUnits, 1)) {
                splitter.lines.Set(i);
            }
        }
        splitters.push_back(splitter);
    }
    return splitters;
}

void CTableOfContentsSplitterSearch::SplitSplitters(CSplitterList& splitters) const {
    // Pieces appended below are already compact, so only the original entries need cutting.
    const size_t count = splitters.size();
    for (size_t k = 0; k < count; k++) {
        for (;;) {
            // The reference is taken anew in each round because push_back may move the elements.
            CTableOfContentsSplitter& splitter = splitters[k];
            if (splitter.First() < 0) {
                OX_INTERNAL_ERROR_AT(sourceName, 1369);
                break;
            }
            // The first piece that ends at a gap of more than three lines or a break.
            CTableOfContentsSplitter piece;
            piece.interval = splitter.interval;
            int previous = splitter.First();
            piece.lines.Set(previous);
            bool split = false;
            for (int next = splitter.lines.FindNextSet(previous); next >= 0; next = splitter.lines.FindNextSet(next)) {
                // Members 3 and 7 have three lines between them and stay together. In 2, 3, 9, 10
                // there are five between 3 and 9, so {2, 3} is split off and the loop goes on with
                // {9, 10}, which stays in the original entry.
                if (next - previous - 1 > maxLinesBetweenMembers || IsBreakBetween(previous, next)) {
                    split = true;
                    break;
                }
                piece.lines.Set(next);
                previous = next;
            }
            if (!split) {
                break;
            }
            splitter.lines.Subtract(piece.lines);
            splitters.push_back(piece);
        }
    }
}

std::vector<CLane> CTableOfContentsSplitterSearch::FindSplitPositions(int first, int end, const CLane& lane) const {
    std::vector<CLane> intervals;
    const int n = end - first;
    if (n <= 0) {
        return intervals;
    }
    const int median = GetMedianTextHeight(first, end);
    const std::vector<int> gapProfile = BuildWideGapProfile(first, end, median, splitPositionGapUnits, 1);
    // A quarter of the lines must share the gap. For 20 lines that is 5, and a peak of 18 widens
    // down to 17, since 18 / 16 drops one line.
    const int minimum = std::max(n / 4, 1);
    for (int peak : PeakIndexes(gapProfile, minimum)) {
        const CLane interval = PeakInterval(gapProfile, peak, gapProfile[peak] / 16, minimum);
        if (interval.Width() > median) {
            intervals.push_back({interval.start + areaLeft, interval.end + areaLeft});
        }
    }
    // The wider search may find gaps elsewhere on these lines; only those overlapping the rough
    // lane belong to this splitter.
    intervals.erase(std::remove_if(intervals.begin(), intervals.end(),
                                   [&](const CLane& interval) {
                                       return interval.start >= lane.end || lane.start >= interval.end;
                                   }),
                    intervals.end());
    if (intervals.empty()) {
        return intervals;
    }
    const std::vector<int> words = BuildWordsProfile(first, end);
    // Up to an eighth of the lines' count in words may cross the lane, for example 2 for 20 lines.
    // Below 8 lines the threshold is 0, so only columns free of words qualify.
    const int threshold = n / 8;
    // Going backwards keeps the remaining indexes valid when an interval is erased.
    for (int k = static_cast<int>(intervals.size()) - 1; k >= 0; k--) {
        const int from = intervals[k].start - areaLeft;
        const int to = intervals[k].end - areaLeft;
        std::vector<CLane> candidates;
        // With median 20, a valley 5 wide crossed by one word is dropped, one 6 wide is kept, and
        // a valley without words is kept at any width.
        for (int valley : ValleyIndexes(words, from, to, threshold)) {
            const CLane interval = ValleyInterval(words, valley, from, to, threshold);
            // A narrow valley over which some line has a word is a gap between words of one title.
            if (interval.Width() > median || !(words[valley] > 0 && median >= 4 * interval.Width())) {
                candidates.push_back(interval);
            }
        }
        if (candidates.empty()) {
            // The second attempt ignores the shape of the profile: a stretch with an uneven
            // bottom, where each valley alone is too narrow, can still be wide enough as a whole.
            for (const CLane& run : LowRuns(words, from, to, threshold)) {
                if (run.Width() > median) {
                    candidates.push_back(run);
                }
            }
        }
        if (candidates.empty()) {
            intervals.erase(intervals.begin() + k);
            continue;
        }
        const CLane* widest = &candidates[0];
        for (const CLane& candidate : candidates) {
            // Among equally wide candidates the leftmost checked first wins, as only a greater
            // width replaces it.
            widest = candidate.Width() > widest->Width() ? &candidate : widest;
        }
        if (widest->start < from || widest->end > to) {
            OX_INTERNAL_ERROR_AT(sourceName, 1337);
        }
        intervals[k] = {widest->start + areaLeft, widest->end + areaLeft};
    }
    return intervals;
}

void CTableOfContentsSplitterSearch::FindSplitters(int first, int end, const CLane& lane, CSplitterList& out) const {
    for (const CLane& interval : FindSplitPositions(first, end, lane)) {
        CTableOfContentsSplitter splitter;
        splitter.interval = interval;
        // Every line of the range becomes a member, even one without a gap at this lane;
        // MergeSplitters and ExpandSplitter rely on First and Last to know the extent.
        for (int i = first; i < end; i++) {
            splitter.lines.Set(i);
        }
        out.push_back(splitter);
    }
}

bool CTableOfContentsSplitterSearch::TryMergeSplitters(CTableOfContentsSplitter& a,
                                                       const CTableOfContentsSplitter& b) const {
    const CLane common = {std::max(a.interval.start, b.interval.start), std::min(a.interval.end, b.interval.end)};
    // The shared part must be at least half the narrower lane: 100-140 and 120-200 share 20 of 40
    // and pass. Disjoint lanes give a negative width and fail here.
    if (2 * common.Width() < std::min(a.interval.Width(), b.interval.Width())) {
        return false;
    }
    int upperLast = -1;
    int lowerFirst = -1;
    if (a.Last() < b.First()) {
        upperLast = a.Last();
        lowerFirst = b.First();
    } else if (b.Last() < a.First()) {
        upperLast = b.Last();
        lowerFirst = a.First();
    } else {
        // Splitters whose line ranges interleave or overlap are different lanes over the same
        // lines and stay apart.
        return false;
    }
    if (lowerFirst - upperLast - 1 > maxLinesBetweenMerged || IsBreakBetween(upperLast, lowerFirst)) {
        return false;
    }
    // The lines in between must not contradict the shared lane, but they are only tested, not
    // added, so the merged set can have holes. Nothing in a changes until all tests have passed.
    for (int i = upperLast + 1; i < lowerFirst; i++) {
        if (!AgreesWithLane(*lines[i], common)) {
            return false;
        }
    }
    a.interval = common;
    a.lines |= b.lines;
    return true;
}

void CTableOfContentsSplitterSearch::MergeSplitters(CSplitterList& splitters, size_t from) const {
    // Entries before from are left alone. The inner index runs downwards so that erasing an entry
    // does not shift those still to be visited.
    for (size_t j = from; j < splitters.size(); j++) {
        for (size_t i = splitters.size() - 1; i > j; i--) {
            if (TryMergeSplitters(splitters[j], splitters[i])) {
                splitters.erase(splitters.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
}

void CTableOfContentsSplitterSearch::ExpandSplitter(int runFirst, int runEnd,
                                                    CTableOfContentsSplitter& splitter) const {
    const int first = splitter.First();
    const int last = splitter.Last();
    // A single line has no neighbour distance from which to derive a step, so it stays as it is.
    if (first == last) {
        return;
    }
    OxObj::CArray<CHistogramEntry> steps;
    for (int i = first; i < last; i++) {
        const CLineDocumentModelObject& upper = *lines[i];
        const CLineDocumentModelObject& lower = *lines[i + 1];
        // Each distance is capped at the two text heights, so one large hole inside the splitter
        // cannot inflate the step, and is weighted by the widths of both lines.
        steps.Add({std::min(Span(upper, lower), TextHeight(upper) + TextHeight(lower)), upper.Width() + lower.Width()});
    }
    const int step = CHistogram::GetMedian(steps);
    const CLane& lane = splitter.interval;
    // Whether line x joins across a span s from its neighbour in the splitter.
    const auto joins = [&](const CLineDocumentModelObject& x, int span, bool& stop) {
        stop = false;
        // The closer the line, the weaker the demand. With step 10, a line at distance 15 may lie
        // wholly beside the lane or cover the narrowed lane with a gap; at 30 its gap must cover
        // the whole lane; from 40 on it never joins.
        if (span < 2 * step && (x.left >= lane.end || lane.start >= x.right)) {
            return true;
        }
        if (span < 4 * step && HasGapContaining(x, lane)) {
            return true;
        }
        if (span >= 2 * step) {
            stop = true;
            return false;
        }
        const int narrowing = std::min(lane.Width() / 4, TextHeight(x));
        if (HasGapContaining(x, {lane.start + narrowing, lane.end - narrowing})) {
            return true;
        }
        stop = true;
        return false;
    };
    std::vector<int> above;
    // Each accepted line becomes the neighbour for the next distance, and the run's bounds are not
    // crossed.
    for (int k = first; k > runFirst;) {
        bool stop = false;
        if (!joins(*lines[k - 1], Span(*lines[k - 1], *lines[k]), stop)) {
            break;
        }
        above.push_back(--k);
    }
    std::vector<int> below;
    for (int k = last; k < runEnd - 1;) {
        bool stop = false;
        if (!joins(*lines[k + 1], Span(*lines[k], *lines[k + 1]), stop)) {
            break;
        }
        below.push_back(++k);
    }
    for (const std::vector<int>* joined : {&above, &below}) {
        // Each side is taken whole or not at all: five joining lines are added, but with six none
        // of them is, as so long a continuation is not taken as part of this splitter.
        if (static_cast<int>(joined->size()) <= maxExpansionLines) {
            for (int index : *joined) {
                splitter.lines.Set(index);
            }
        }
    }
}

void CTableOfContentsSplitterSearch::FindRunSplitters(int runFirst, int runEnd, CSplitterList& out) const {
    const std::vector<CLane> intervals = FindSplitIntervals(runFirst, runEnd);
    CSplitterList raw = FindRawSplitters(runFirst, runEnd, intervals);
    // Must come before the exact search, so that distant groups sharing a rough lane each get
    // their own median height and position.
    SplitSplitters(raw);
    // Only this run's splitters are merged and widened, within this run: those of
    // earlier runs already are, and their lines lie outside this run's bounds.
    const size_t runStart = out.size();
    for (const CTableOfContentsSplitter& splitter : raw) {
        if (splitter.First() < 0) {
            OX_INTERNAL_ERROR_AT(sourceName, 1139);
            continue;
        }
        // The search covers all lines from the first to the last member, including the up to three
        // lines between members that lack the wide gap. It may add several splitters or none.
        FindSplitters(splitter.First(), splitter.Last() + 1, splitter.interval, out);
    }
    MergeSplitters(out, runStart);
    // Extension comes after merging, since merging needs disjoint line ranges and added lines
    // could make neighbours overlap.
    for (size_t i = runStart; i < out.size(); i++) {
        ExpandSplitter(runFirst, runEnd, out[i]);
    }
}
