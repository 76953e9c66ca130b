/*
 * Turns an area's black runs and supplied text words into the row ranges of its text lines. The
 * constructor does the measuring: it sums word widths over rows into text kernels and counts black
 * pixels and runs into profiles. ExtractKernels then cuts the smoothed run profile into peaks,
 * merges and drops them in a lines hypothesis and reconciles the rest with the text kernels;
 * FindSingleKernel treats the whole profile as one line instead. Profiles and hypothesis lines
 * count rows from areaTop while kernels hold page rows, so crossing between the two means adding
 * or subtracting areaTop.
 */
#include "Stages/Lines/LineKernelExtractor.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "OxObj/Rational.h"
#include "Core/Extraction/IndexedRLEImage.h"
#include "Stages/Lines/LinesDetectionHypothesis.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Core/Objects/XTextImageObject.h"
#include "UnSup/Histogram.h"
#include "UnSup/Quality.h"

namespace {

// Kernels from supplied text lower than this many points are dropped, and so are
// profile lines.
const int minimalLinePoints = 2;
// Separation quality below which two similar lines close together merge.
const int mergeSeparationQuality = 250;
// Separation quality below which a weak neighbour is a tail.
const int tailSeparationQuality = 768;
// Combined quality above which a small line is a sure tail.
const int sureTailQuality = 256;
// Mark quality of punctuation: weak objects of a line lie below it.
const int markQuality = 512;

CQuality Rising(int low, int high, int x) { return CQualityRange<int>(low, high).RisingQuality(x); }
CQuality Falling(int low, int high, int x) { return CQualityRange<int>(low, high).FallingQuality(x); }

// Bottoms are exclusive, yet the comparison is inclusive, so kernels that merely touch count as
// overlapping: [10, 20) and [20, 30) do, [10, 20) and [21, 30) do not.
bool Overlap(const CLineKernel& a, const CLineKernel& b) { return a.bottom >= b.top && b.bottom >= a.top; }

int FloorFraction(std::int64_t numerator, std::int64_t denominator) {
    return static_cast<int>(DivideFloor(numerator, denominator));
}
int CeilingFraction(std::int64_t numerator, std::int64_t denominator) {
    return static_cast<int>(DivideCeiling(numerator, denominator));
}

} // namespace

// The objects array is kept by reference and read again when small or weak lines are weeded out,
// so it must outlive the extractor.
CLineKernelExtractor::CLineKernelExtractor(const Rgn::CRegion& area, const CIndexedRLEImage& image,
                                           const OxObj::CArray<CImageObject*>& objects, int resolution,
                                           int smoothingRadius, bool detail)
    : objects(objects), resolution(resolution), smoothingRadius(smoothingRadius), detail(detail) {
    // Must be set before BuildTextKernels, which adds it to every kernel it stores.
    areaTop = area.GetTop();
    BuildTextKernels(area);
    const int minimalHeight = PointsToPixels(minimalLinePoints, resolution);
    // Runs backwards so that a deletion does not shift the kernels still to be visited.
    for (int i = textKernels.Size() - 1; i >= 0; i--) {
        if (textKernels[i].bottom - textKernels[i].top < minimalHeight) {
            textKernels.DeleteAt(i);
        }
    }
    BuildProfiles(area, image);
}

CLineKernelExtractor::~CLineKernelExtractor() = default;

// Sums the widths of the supplied words over the rows between their ascender and baseline, then
// turns the sums into kernels in three steps: runs of rows with weight, a split where a run falls
// to a tenth of its peak, and a trim on both sides of each part's peak.
void CLineKernelExtractor::BuildTextKernels(const Rgn::CRegion& area) {
    const OxObj::CRect bounds = area.GetBoundingRect();
    if (bounds.IsEmpty()) {
        OX_INTERNAL_ERROR_AT("LineKernelExtractor", 308);
    }
    const int height = bounds.bottom - bounds.top;
    // One entry more than there are rows, because a word that reaches the area's bottom subtracts
    // its weight at index height.
    std::vector<std::int64_t> weights(height + 1, 0);
    for (const CImageObject* object : objects) {
        if (object->Kind() != IOK_XText) {
            continue;
        }
        const CXTextImageObject* word = static_cast<const CXTextImageObject*>(object);
        for (const CXTextObject& text : word->Words()) {
            const CRectangularArea rect = text.GetRect();
            int weight = rect.IsEmpty() ? 0 : rect.Width();
            // Lines the host did not give count less.
            if (text.Ascender() == CXObject::Unset || !text.IsAscenderKnown()) {
                weight /= 2;
            }
            if (text.Baseline() == CXObject::Unset || !text.IsBaselineKnown()) {
                weight /= 2;
            }
            int start = 0;
            int end = 0;
            if (text.Direction() == XTD_Normal) {
                start = text.Ascender();
                end = text.Baseline();
            } else if (text.Direction() == XTD_UpsideDown) {
                // In an upside-down word the baseline lies above the ascender, so the two swap
                // roles and start is still the upper row.
                start = text.Baseline();
                end = text.Ascender();
            } else {
                OX_INTERNAL_ERROR_AT("LineKernelExtractor", 344);
            }
            // A missing line is replaced by the edge of the word's own box, so the word still
            // contributes, with the weight reduced above.
            if (start == CXObject::Unset) {
                start = text.Top();
            }
            if (end == CXObject::Unset) {
                end = text.Bottom();
            }
            const int low = std::max({std::min(start, end), static_cast<int>(word->top), bounds.top});
            const int high = std::min({std::max(start, end), static_cast<int>(word->bottom), bounds.bottom});
            // Words clipped to nothing are skipped before the order check, so error 375 concerns
            // only words that reach into the area.
            if (low >= high) {
                continue;
            }
            if (end < start) {
                OX_INTERNAL_ERROR_AT("LineKernelExtractor", 375);
            }
            // Only the changes are stored and the running sum below spreads them: a weight of 40
            // on rows 5 to 9 adds 40 at row 5 and takes it away at row 10. The cost per word
            // therefore does not depend on its height.
            weights[low - bounds.top] += weight;
            weights[high - bounds.top] -= weight;
        }
    }
    std::vector<std::int64_t> rows(height, 0);
    std::int64_t sum = 0;
    for (int row = 0; row < height; row++) {
        sum += weights[row];
        rows[row] = sum;
    }

    // Runs of rows with weight, each cut at a tenth of its peak.
    struct CInterval {
        int start;
        int end;
    };
    std::vector<CInterval> intervals;
    for (int row = 0; row < height;) {
        if (rows[row] <= 0) {
            row++;
            continue;
        }
        int end = row;
        while (end < height && rows[end] > 0) {
            end++;
        }
        intervals.push_back({row, end});
        row = end;
    }
    // Going from the last interval to the first lets one interval be replaced by several parts
    // without moving those still to be split.
    for (int i = static_cast<int>(intervals.size()) - 1; i >= 0; i--) {
        const CInterval interval = intervals[i];
        std::int64_t peak = 0;
        for (int row = interval.start; row < interval.end; row++) {
            peak = std::max(peak, rows[row]);
        }
        std::vector<CInterval> parts;
        for (int row = interval.start; row < interval.end;) {
            // With a peak of 100, rows of 10 or less separate the parts. The peak row itself is
            // above the limit, so at least one part remains.
            if (rows[row] <= peak / 10) {
                row++;
                continue;
            }
            int end = row;
            while (end < interval.end && rows[end] > peak / 10) {
                end++;
            }
            parts.push_back({row, end});
            row = end;
        }
        intervals.erase(intervals.begin() + i);
        intervals.insert(intervals.begin() + i, parts.begin(), parts.end());
    }
    for (CInterval& interval : intervals) {
        if (interval.start > interval.end) {
            OX_INTERNAL_ERROR_AT("LineKernelExtractor", 225);
        }
        // The first of several equal peak rows is taken, and the trim works outwards from it. Each
        // interval yields exactly one kernel; rows beyond the first low row on either side are
        // left out.
        int peakRow = interval.start;
        for (int row = interval.start; row < interval.end; row++) {
            if (rows[row] > rows[peakRow]) {
                peakRow = row;
            }
        }
        // A peak of 100 gives a cut of 19. Peaks below 10 give 0 or less, which no row of the
        // interval reaches, so such an interval keeps its full extent.
        const std::int64_t cut = rows[peakRow] / 5 - 1;
        int end = interval.end;
        for (int row = peakRow; row < interval.end; row++) {
            if (rows[row] <= cut) {
                end = row;
                break;
            }
        }
        int start = interval.start;
        for (int row = peakRow - 1; row >= interval.start; row--) {
            if (rows[row] <= cut) {
                start = row + 1;
                break;
            }
        }
        textKernels.Add(CLineKernel{areaTop + start, areaTop + end, true});
    }
}

// Fills the per-row black pixel and run counts from the runs whose component belongs to a simple
// object in the area. Runs of other components, such as noise or pictures sharing the rows, leave
// the profiles untouched.
void CLineKernelExtractor::BuildProfiles(const Rgn::CRegion& area, const CIndexedRLEImage& image) {
    // The words' components: every run of the area's rows asks whether its
    // component is one of them.
    std::vector<std::int32_t> numbers;
    for (const CImageObject* object : objects) {
        if (object->Kind() != IOK_Simple && object->Kind() != IOK_NonRectangularSimple) {
            continue;
        }
        const CSimpleImageObject* simple = static_cast<const CSimpleImageObject*>(object);
        for (const CConnectedComponentList::CNode* node = simple->Components().First(); node != nullptr;
             node = node->next) {
            numbers.push_back(node->payload->Number());
        }
    }
    // A component's number is its place among the page's components: a flag a
    // number. Numbers that no flag can hold are looked up in the sorted list.
    std::sort(numbers.begin(), numbers.end());
    constexpr std::int32_t flaggedBelow = 1 << 24;
    // The list is sorted, so its ends are the smallest and largest number and testing them covers
    // all the others.
    const bool flagged = !numbers.empty() && numbers.front() >= 0 && numbers.back() < flaggedBelow;
    std::vector<bool> marked(flagged ? std::size_t(numbers.back()) + 1 : 0, false);
    if (flagged) {
        for (const std::int32_t number : numbers) {
            marked[std::size_t(number)] = true;
        }
    }
    const auto isWordComponent = [&](std::int32_t component) {
        if (flagged) {
            // The image can hold components numbered above the largest one collected here, so the
            // size is tested before the flag is read.
            return component >= 0 && std::size_t(component) < marked.size() && marked[std::size_t(component)];
        }
        return std::binary_search(numbers.begin(), numbers.end(), component);
    };
    const OxObj::CRect bounds = area.GetBoundingRect();
    if (bounds.IsEmpty()) {
        OX_INTERNAL_ERROR_AT("LineKernelExtractor", 154);
    }
    // Checked before any row is fetched, since the loop below asks the image for every row of the
    // bounds.
    if (bounds.left < 0 || bounds.top < 0 || bounds.right > image.Width() || bounds.bottom > image.Height()) {
        OX_INTERNAL_ERROR_AT("LineKernelExtractor", 162);
    }
    const int height = bounds.bottom - bounds.top;
    black.assign(height, 0);
    rawStrokes.assign(height, 0);
    for (int row = 0; row < height; row++) {
        const CIndexedRun* run = image.RowStart(bounds.top + row);
        // Skips runs that end left of the area. A run that reaches into it is counted with its
        // full length, including any part outside.
        while (!run->run.IsTerminator() && run->run.End() <= bounds.left) {
            run++;
        }
        for (; !run->run.IsTerminator() && run->run.start <= bounds.right; run++) {
            if (isWordComponent(run->component)) {
                black[row] += run->run.End() - run->run.start;
                rawStrokes[row] += 1;
            }
        }
    }
    // Smoothing works in place on a copy, so the raw run counts stay available. The black profile
    // is not smoothed.
    strokes = rawStrokes;
    if (!strokes.empty()) {
        SmoothByMovingAverage(strokes.data(), static_cast<int>(strokes.size()), smoothingRadius);
    }
}

// Expects peak to be the value of strokes at peakRow, with start <= peakRow < end. The top is
// found by walking up from the peak to the first weak row, the bottom by walking down to a still
// weaker row and then back up to the last strong one.
CLineListNode CLineKernelExtractor::LineFromPeak(int start, int end, int peak, int peakRow) const {
    CLineListNode line;
    const int twoFifths = FloorFraction(2LL * peak, 5);
    // A peak of 30 gives min(12, 13) = 12, a peak of 10 gives min(4, 3) = 3. The second term takes
    // over for low peaks, and the outer maximum keeps the key from going negative.
    const int topKey = std::max(std::min(twoFifths, (peak - 3) / 2), 0);
    line.top = start;
    if (peakRow != start) {
        for (int row = peakRow - 1; row >= start; row--) {
            if (strokes[row] <= topKey) {
                line.top = row + 1;
                break;
            }
        }
    }
    // Stricter than the top key: a peak of 20 gives 4 here against 8 above, so the walk down
    // passes through thinner rows before it stops.
    const int bottomKey = std::max(std::min(FloorFraction(peak, 4), (peak - 3) / 2), 1) - 1;
    int descent = end;
    for (int row = peakRow; row < end; row++) {
        if (strokes[row] <= bottomKey) {
            descent = row;
            break;
        }
    }
    line.bottom = start;
    if (descent != start) {
        // Walks back over the sparse rows, such as those of descenders. For a peak of 20 followed
        // by rows of 9, 6 and 4, the descent stops at the 4, the 6 is below the required 8, and
        // the line ends just after the 9.
        for (int row = descent - 1; row >= start; row--) {
            if (strokes[row] >= twoFifths) {
                line.bottom = row + 1;
                break;
            }
        }
    }
    if (peakRow < line.top || peakRow > line.bottom) {
        OX_INTERNAL_ERROR_AT("LineKernelExtractor", 429);
    }
    line.peakBlack = 0;
    // Black is measured only over the final extent, so the sparse rows cut off above do not count.
    for (int row = line.top; row < line.bottom; row++) {
        line.peakBlack = std::max(line.peakBlack, black[row]);
    }
    line.peakStrokes = peak;
    return line;
}

// Cuts the smoothed run profile into segments at its valleys and makes one line of each segment
// with a peak. A segment ends at the first row below three fifths of its peak from which the
// profile rises again, or at the last row.
void CLineKernelExtractor::BuildFirstHypothesis(CLinesDetectionHypothesis& hypothesis) const {
    const int rows = static_cast<int>(strokes.size());
    int start = 0;
    while (start < rows) {
        int peak = 0;
        int peakRow = start;
        int threshold = 0;
        int end = rows;
        for (int row = start; row < rows; row++) {
            if (strokes[row] > peak) {
                peak = strokes[row];
                peakRow = row;
                threshold = static_cast<int>(OxObj::rational(3 * peak, 5));
            } else if (peak > 0 && strokes[row] < threshold && (row == rows - 1 || strokes[row] < strokes[row + 1])) {
                end = row;
                break;
            }
        }
        if (peak > 0) {
            hypothesis.AddLine(LineFromPeak(start, end, peak, peakRow));
        }
        // The valley row belongs to neither segment. This leaves at least one row between
        // consecutive lines, which AddLine insists on.
        start = end + 1;
    }
}

// Rates how clearly the gap splits two lines, from the lightness of its lightest row, the number
// of light rows and the gap's height. Low values mean the lines probably belong together;
// MergeLines and IsTailOf compare the result with their own thresholds.
int CLineKernelExtractor::SeparationQuality(const CInterlineListNode* interline) const {
    if (interline == nullptr || interline->upper == nullptr || interline->lower == nullptr) {
        OX_INTERNAL_ERROR_AT("LineKernelExtractor", 793);
    }
    const CLineListNode* upper = interline->upper;
    const CLineListNode* lower = interline->lower;
    // Despite its name this is the smaller of the two black peaks, so the gap is measured against
    // the fainter line.
    const int darker = std::min(upper->peakBlack, lower->peakBlack);
    int lightest = 0;
    bool first = true;
    for (int row = upper->bottom; row < lower->top; row++) {
        if (first || black[row] < lightest) {
            lightest = black[row];
            first = false;
        }
    }
    // A row counts as light up to a quarter of the way from the lightest row to that peak: with 10
    // and 90 the level is 30.
    const int level = lightest + (darker - lightest) / 4;
    // For a peak of 70 the range runs from 10 to 35 black pixels in the lightest row, and quality
    // falls as that row gets darker.
    const CQuality q1 = Falling(FloorFraction(darker, 7), CeilingFraction(darker, 2), lightest);
    int lightRows = 0;
    for (int row = upper->bottom; row < lower->top; row++) {
        if (black[row] <= level) {
            lightRows++;
        }
    }
    // Line heights are capped at ten points, 41 rows at a resolution of 300, so that very tall
    // lines do not demand ever wider gaps.
    const int tenPoints = resolution * 10 / 72;
    const int smaller = std::min(std::min(upper->Height(), lower->Height()), tenPoints);
    const int larger = std::min(std::max(upper->Height(), lower->Height()), tenPoints);
    const CQuality q2 = Rising(FloorFraction(smaller, 30), CeilingFraction(larger, 16), lightRows);
    const CQuality q = CQuality::Product(q1, q2);
    // A gap that is light enough over enough rows separates the lines fully, and its total height
    // is no longer asked for.
    if (q == CQuality::Maximum) {
        return q;
    }
    const CQuality q3 = Rising(FloorFraction(smaller, 10), CeilingFraction(larger, 2), interline->Gap());
    return CQuality::Product(q, q3);
}

// Merges neighbours across poorly separated gaps, trying the narrowest first, until a full pass
// finds nothing to merge.
void CLineKernelExtractor::MergeLines(CLinesDetectionHypothesis& hypothesis) const {
    hypothesis.SortInterlinesByGap();
    bool merged = true;
    while (merged) {
        merged = false;
        for (CInterlineListNode* interline : hypothesis.Interlines()) {
            const CLineListNode* upper = interline->upper;
            const CLineListNode* lower = interline->lower;
            if (upper == nullptr || lower == nullptr) {
                OX_INTERNAL_ERROR_AT("LineKernelExtractor", 510);
            }
            // The gap must be less than about two thirds of the taller line: a gap of 10 needs a
            // line of more than 15 rows.
            const bool smallGap = interline->Gap() * 3 / 2 < std::max(upper->Height(), lower->Height());
            if (!smallGap) {
                continue;
            }
            // One measure within a factor of two is enough: peaks of 30 and 16 are similar, 32 and
            // 16 are not.
            const bool similar =
                    (upper->peakStrokes < 2 * lower->peakStrokes && lower->peakStrokes < 2 * upper->peakStrokes) ||
                    (upper->peakBlack < 2 * lower->peakBlack && lower->peakBlack < 2 * upper->peakBlack);
            if (similar && SeparationQuality(interline) < mergeSeparationQuality) {
                hypothesis.MergeLines(interline);
                merged = true;
                // The merge erases an entry from the very vector being walked, which invalidates
                // the loop's iterators, so the walk starts anew.
                break;
            }
        }
    }
}

// Tests whether a line is only a fringe of its neighbour: it must not be both dark and
// far-reaching enough to stand on its own, and the gap must separate the two weakly.
bool CLineKernelExtractor::IsTailOf(const CLineListNode* tail, const CLineListNode* neighbour,
                                    const CInterlineListNode* interline) const {
    if (tail == nullptr || neighbour == nullptr) {
        OX_INTERNAL_ERROR_AT("LineKernelExtractor", 751);
    }
    const CQuality byBlack = Rising(0, FloorFraction(2LL * neighbour->peakBlack, 3), tail->peakBlack);
    // Gap plus height is how far the candidate sticks out from the neighbour. For a neighbour 40
    // rows high the range ends at 30 rows.
    const CQuality bySize = Rising(0, FloorFraction(3LL * neighbour->Height(), 4), interline->Gap() + tail->Height());
    if (CQuality::CombineIndependent(byBlack, bySize) == CQuality::Maximum) {
        return false;
    }
    return SeparationQuality(interline) < tailSeparationQuality;
}

// A test by geometry alone, without the profiles: the candidate must be low compared with the
// neighbour and close to it.
bool CLineKernelExtractor::IsSureTailOf(const CLineListNode* tail, const CLineListNode* neighbour,
                                        const CInterlineListNode* interline) const {
    if (tail == nullptr || neighbour == nullptr) {
        OX_INTERNAL_ERROR_AT("LineKernelExtractor", 773);
    }
    const int large = neighbour->Height();
    const int small = tail->Height();
    // With a neighbour of 40 rows and a candidate of 12, the height range is 10 to 40 and the gap
    // range is min(18, 10) = 10 to min(36, 20) = 20.
    const CQuality byHeight = Falling(large / 4, large, small);
    const CQuality byGap =
            Falling(std::min(3 * small / 2, large / 4), std::min(3 * small, large / 2), interline->Gap());
    return CQuality::Product(byHeight, byGap) > sureTailQuality;
}

// Collects all tails first and removes them at the end, because each removal relinks the
// neighbours and widens gaps that the tests for other lines still read.
void CLineKernelExtractor::RemoveTails(CLinesDetectionHypothesis& hypothesis) const {
    const std::vector<CLineListNode*> lines = hypothesis.Lines();
    if (lines.empty()) {
        return;
    }
    std::vector<CLineListNode*> tails;
    std::unordered_set<const CLineListNode*> isTail;
    OxObj::CArray<int> heights;
    for (CLineListNode* line : lines) {
        const bool tail = (line->above != nullptr && IsTailOf(line, line->above->upper, line->above)) ||
                          (line->below != nullptr && IsTailOf(line, line->below->lower, line->below));
        if (tail) {
            tails.push_back(line);
            isTail.insert(line);
        } else {
            heights.Add(line->Height());
        }
    }
    // There must be at least one line that is not a tail, since the limit below is taken from the
    // heights of such lines.
    if (heights.IsEmpty()) {
        OX_INTERNAL_ERROR_AT("LineKernelExtractor", 648);
    }
    if (detail) {
        // If the percentile value is 40 rows, lines of up to 30 rows are examined further.
        const int limit = 3 * GetPercentileValue(heights, 2, 3) / 4;
        for (CLineListNode* line : lines) {
            if (isTail.count(line) != 0 || line->Height() > limit) {
                continue;
            }
            bool sure = false;
            if (line->below != nullptr) {
                const CLineListNode* below = line->below->lower;
                // When the line below is itself a tail, the candidate is compared with the line
                // beyond it, across the gap between that tail and that line.
                if (isTail.count(below) != 0) {
                    sure = below->below != nullptr && IsSureTailOf(line, below->below->lower, below->below);
                } else {
                    sure = below->Height() > limit && IsSureTailOf(line, below, line->below);
                }
            }
            if (!sure && line->above != nullptr) {
                const CLineListNode* above = line->above->upper;
                sure = above->Height() > limit && IsSureTailOf(line, above, line->above);
            }
            if (sure) {
                // Not entered in isTail, so the verdict on a line does not depend on which lines
                // were visited before it.
                tails.push_back(line);
            }
        }
    }
    for (CLineListNode* tail : tails) {
        hypothesis.RemoveLine(tail);
    }
}

void CLineKernelExtractor::RemoveSmallLines(CLinesDetectionHypothesis& hypothesis) const {
    for (CLineListNode* line : hypothesis.Lines()) {
        // Compares in points without dividing: at a resolution of 300 a line of 8 rows goes (576 <
        // 600) and one of 9 stays (648).
        if (line->Height() * 72 < minimalLinePoints * resolution) {
            hypothesis.RemoveLine(line);
        }
    }
}

// Removes lines made up almost entirely of objects that are low for the line and not rated as
// punctuation, such as a row of specks.
void CLineKernelExtractor::RemoveLinesWithoutWords(CLinesDetectionHypothesis& hypothesis) const {
    for (CLineListNode* line : hypothesis.Lines()) {
        const int top = line->top;
        const int bottom = line->bottom;
        const int height = line->Height();
        const int half = height / 2;
        int inside = 0;
        int weak = 0;
        for (const CImageObject* object : objects) {
            // Objects carry page rows and lines carry area rows, so the objects are shifted before
            // comparing.
            const int objectTop = object->top - areaTop;
            const int objectBottom = object->bottom - areaTop;
            if (objectBottom < top - half || objectTop > bottom + half) {
                continue;
            }
            const int overlap = std::min(objectBottom, bottom) - std::max(objectTop, top);
            // An object is inside when more than two thirds of its own height lies in the line.
            if (3 * overlap > 2 * (objectBottom - objectTop)) {
                inside++;
                const CWordImageObject* word = AsWordObject(object);
                // Objects that are not words get mark 0, so only their height decides whether they
                // are weak.
                const int mark = word != nullptr ? static_cast<int>(word->GetBit15Quality()) : 0;
                if (2 * overlap < height && mark < markQuality) {
                    weak++;
                }
            }
        }
        // More than four fifths must be weak: with five objects inside, five weak ones remove the
        // line and four do not (20 > 20 fails). With three or fewer inside, the line stays.
        if (5 * weak > 4 * inside && inside > 3) {
            hypothesis.RemoveLine(line);
        }
    }
}

// Reconciles profile kernels with text kernels, giving precedence to the text. A profile kernel
// that meets no text kernel stays; one that does is dropped or, in detail mode, may be joined with
// its only partner.
void CLineKernelExtractor::CombineWithTextKernels(OxObj::CArray<CLineKernel>& kernels) {
    for (int k = kernels.Size() - 1; k >= 0; k--) {
        const CLineKernel kernel = kernels[k];
        std::vector<int> touching;
        for (int t = 0; t < textKernels.Size(); t++) {
            if (Overlap(textKernels[t], kernel)) {
                touching.push_back(t);
            }
        }
        if (touching.empty()) {
            continue;
        }
        if (!detail || touching.size() > 1) {
            kernels.DeleteAt(k);
            continue;
        }
        const CLineKernel& text = textKernels[touching[0]];
        CLineKernel joint{std::min(kernel.top, text.top), std::max(kernel.bottom, text.bottom), false};
        // True only when the profile kernel lies within the text kernel. [100, 120) and [95, 118)
        // join to [95, 120), which is no longer the text's extent.
        joint.isText = joint.top == text.top && joint.bottom == text.bottom;
        int textsMeetingJoint = 0;
        for (const CLineKernel& other : textKernels) {
            textsMeetingJoint += Overlap(other, joint) ? 1 : 0;
        }
        int kernelsMeetingJoint = 0;
        for (const CLineKernel& other : kernels) {
            kernelsMeetingJoint += Overlap(other, joint) ? 1 : 0;
        }
        // Both counts include the joint's own two sources, so 1 means that the larger extent runs
        // into nothing else. Otherwise the text kernel is kept alone.
        if (textsMeetingJoint != 1 || kernelsMeetingJoint != 1) {
            kernels.DeleteAt(k);
            continue;
        }
        kernels[k] = joint;
        // The joint now stands for this text kernel; left in place, it would be added a second
        // time below. The reference text is not valid after this.
        textKernels.DeleteAt(touching[0]);
    }
    for (const CLineKernel& text : textKernels) {
        kernels.Add(text);
    }
    std::stable_sort(kernels.begin(), kernels.end(),
                     [](const CLineKernel& a, const CLineKernel& b) { return a.bottom < b.bottom; });
}

// The order of the steps matters: tails are judged by the heights of merged lines, and small or
// weak lines are dropped only after that. In detail mode the last step takes joined entries out of
// textKernels, so a second call would start from different data.
void CLineKernelExtractor::ExtractKernels(OxObj::CArray<CLineKernel>& kernels) {
    kernels.Empty();
    CLinesDetectionHypothesis hypothesis(black, strokes);
    BuildFirstHypothesis(hypothesis);
    MergeLines(hypothesis);
    RemoveTails(hypothesis);
    RemoveSmallLines(hypothesis);
    RemoveLinesWithoutWords(hypothesis);
    for (const CLineListNode* line : hypothesis.Lines()) {
        kernels.Add(CLineKernel{areaTop + line->top, areaTop + line->bottom, false});
    }
    CombineWithTextKernels(kernels);
}

// Prefers the text kernel if there is exactly one and uses the profile otherwise, even when there
// are several text kernels. Without a peak and without a single text kernel the result is null.
std::unique_ptr<CLineKernel> CLineKernelExtractor::FindSingleKernel() {
    const CLineKernel* text = textKernels.Size() == 1 ? &textKernels[0] : nullptr;
    int peak = 0;
    int peakRow = 0;
    for (int row = 0; row < static_cast<int>(strokes.size()); row++) {
        if (strokes[row] > peak) {
            peak = strokes[row];
            peakRow = row;
        }
    }
    std::unique_ptr<CLineKernel> profileKernel;
    if (peak > 0) {
        const CLineListNode line = LineFromPeak(0, static_cast<int>(strokes.size()), peak, peakRow);
        profileKernel = std::make_unique<CLineKernel>(CLineKernel{areaTop + line.top, areaTop + line.bottom, false});
    }
    if (text != nullptr) {
        // The two sources contradict each other when they are disjoint, and no kernel is returned.
        // Kernels that just touch still agree, as in Overlap.
        if (profileKernel && (text->bottom < profileKernel->top || profileKernel->bottom < text->top)) {
            return nullptr;
        }
        return std::make_unique<CLineKernel>(*text);
    }
    return profileKernel;
}
