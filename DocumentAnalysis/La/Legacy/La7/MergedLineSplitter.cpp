/*
 * Replaces one image object that holds several text lines with a piece per line, judged from black
 * pixel and run counts taken row by row. TrySplit filters the object by class and statistics,
 * widens the search rectangle over similar words at its sides, then lets CLineBandAnalysis find,
 * merge and thin out bands of dark rows. Those steps work on one shared band list and must run in
 * that order before ShouldSplit judges it. Bands that pass become new objects in the owner's list,
 * and the original object is deleted.
 */
#include "Legacy/La7/MergedLineSplitter.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Export/RoundingDivisions.h"
#include "Core/Types/GlobalContext.h"
#include "Legacy/La7/GlobalContextScope.h"

namespace LA7 {

namespace {

// TrySplit refuses an object with any LineMask bit and requires a FragmentMask bit. PieceClass
// shares 0x800 with FragmentMask and 0x1000 with WordMask, so a finished piece can itself be
// tested as a fragment or serve as a neighbouring word.
constexpr std::uint32_t LineMask = 0x2400;
constexpr std::uint32_t FragmentMask = 0x900;
constexpr std::uint32_t WordMask = 0x1200;
constexpr std::uint32_t HorizontalRuleBit = 0x4;
// The class of a split-off line piece.
constexpr std::uint32_t PieceClass = 0x1000 | 0x800 | 0x80;

using OxObj::rational;

// The cast is unchecked, so whatever is passed in must really be a COldImageObject.
COldImageObject& Old(CImageObject* object) { return *static_cast<COldImageObject*>(object); }
const COldImageObject& Old(const CImageObject* object) { return *static_cast<const COldImageObject*>(object); }

std::int64_t Px(const COldImageObject& o) { return o.Statistics().blackPixels; }
std::int64_t Rr(const COldImageObject& o) { return o.Statistics().horizontalRuns; }
std::int64_t Cr(const COldImageObject& o) { return o.Statistics().verticalRuns; }

// value x ratio, floored.
std::int64_t FloorTimes(std::int64_t value, const rational& ratio) {
    return DivideFloor(value * ratio.numerator, ratio.denominator);
}
// Rounding up keeps a positive value times a positive ratio at 1 or more: 5 x 1/16 gives 1, where
// FloorTimes gives 0.
std::int64_t CeilTimes(std::int64_t value, const rational& ratio) {
    return DivideCeiling(value * ratio.numerator, ratio.denominator);
}
// value <= limit x ratio, exactly.
bool AtMostTimes(std::int64_t value, std::int64_t limit, const rational& ratio) {
    // Cross-multiplying avoids the rounding of a division; it holds as long as the denominator is
    // positive.
    return value * ratio.denominator <= limit * ratio.numerator;
}

// value < limit x ratio, exactly.
bool BelowTimes(std::int64_t value, std::int64_t limit, const rational& ratio) {
    return value * ratio.denominator < limit * ratio.numerator;
}

// Horizontal distance between two rectangles, whichever lies to the left: 0 when they touch,
// negative when their columns overlap.
int Gap(const CRectangularArea& a, const CRectangularArea& b) { return std::max(b.left - a.right, a.left - b.right); }

// Rows count from the top of the search rectangle and end is exclusive. startValue and endValue
// are the black counts of the first and last row, peak the highest count in the band.
struct CBand {
    int start;
    int end;
    int startValue;
    int endValue;
    int peak;
    int Height() const { return end - start; }
};

} // namespace

// One test of a fragment: the row profiles of the search rectangle and the bands
// found in them.
class CLineBandAnalysis {
public:
    // Fills both profiles with one entry per search row. Rows outside the image add zeros, so
    // index 0 stays search.top and the indices stay aligned. The parameters are kept by reference
    // and must outlive the analysis.
    CLineBandAnalysis(const CRLEImageBody& image, const CRectangularArea& search,
                      const CMergedLineSplitterParameters& p, bool legacyOnly)
        : search(search), params(p), legacyOnly(legacyOnly) {
        for (int y = search.top; y < search.bottom; y++) {
            int black = 0;
            int runs = 0;
            if (y >= 0 && y < image.RowsFilled()) {
                for (const RLELine::CRun* run = image.RowStart(y); !run->IsTerminator(); run++) {
                    // Runs are clipped to the search columns: with columns 10 to 20, a run from 5
                    // to 13 adds 3 black pixels and one run.
                    const int start = std::max<int>(run->start, search.left);
                    const int end = std::min(run->End(), static_cast<int>(search.right));
                    if (start < end) {
                        black += end - start;
                        runs++;
                    }
                }
            }
            blackProfile.push_back(black);
            runProfile.push_back(runs);
        }
    }

    void FindBands();
    void MergeBands();
    void DropThinBands();
    bool ShouldSplit(const COldImageObject& object) const;
    const std::vector<CBand>& Bands() const { return bands; }

private:
    CRectangularArea search;
    const CMergedLineSplitterParameters& params;
    bool legacyOnly;
    std::vector<int> blackProfile;
    std::vector<int> runProfile;
    std::vector<CBand> bands;

    int B(int y) const { return blackProfile[y]; }
    int N(int y) const { return runProfile[y]; }
    std::int64_t SumRuns(int from, int to) const {
        std::int64_t sum = 0;
        for (int y = from; y < to; y++) {
            sum += N(y);
        }
        return sum;
    }
    std::int64_t SumBlack(int from, int to) const {
        std::int64_t sum = 0;
        for (int y = from; y < to; y++) {
            sum += B(y);
        }
        return sum;
    }
    bool ShouldMerge(const CBand& a, const CBand& b) const;
    bool LegacyShouldMerge(const CBand& a, const CBand& b) const;
};

// Walks down the rows tracking the darkest one. A band closes where the count rises out of a
// valley below peak x valleyRatio, or at the last row. With a peak of 80 and a ratio of 1/8, a
// rise from 9 closes the band but one from 10 does not. While the peak is 0 no rise qualifies, so
// leading blank rows are passed over.
void CLineBandAnalysis::FindBands() {
    const int n = static_cast<int>(blackProfile.size());
    int first = 0;
    while (first < n - 1) {
        int peak = B(first);
        int peakRow = first;
        int restart = n;
        for (int i = first + 1; i < n; i++) {
            const bool rise = B(i - 1) < B(i) && BelowTimes(B(i - 1), peak, params.valleyRatio);
            if (!rise && i != n - 1) {
                if (B(i) > peak) {
                    peak = B(i);
                    peakRow = i;
                }
                continue;
            }
            if (!rise && B(i) > peak) {
                peak = B(i);
                peakRow = i;
            }
            // Rounding up makes the edge at least 1 for a positive peak, so the upward walk stops
            // at a blank row. For a peak of 80 and a ratio of 1/16 the edge is 5: a row of exactly
            // 5 is kept at the top but trimmed at the bottom.
            const int edge = static_cast<int>(CeilTimes(peak, params.bandEdgeRatio));
            int start = std::max(first, peakRow - 1);
            while (start > first && B(start - 1) >= edge) {
                start--;
            }
            int end = rise ? i - 1 : n - 1;
            // Trimming stops here so that the rows next to the peak survive even when they are
            // lighter than the edge.
            const int lowest = std::min(peakRow + 1, i - 1);
            while (end > lowest && B(end) <= edge) {
                end--;
            }
            end++;
            if (end - start >= 2) {
                bands.push_back({start, end, B(start), B(end - 1), peak});
                // The next band starts at the rising row with a fresh peak. If restart is still n
                // after the scan, no further band was found and the search ends.
                restart = i;
                break;
            }
            // A band of one row is no line: the scan goes on with the same peak.
            if (B(i) > peak) {
                peak = B(i);
                peakRow = i;
            }
        }
        if (restart >= n) {
            break;
        }
        first = restart;
    }
}

// True when the two bands belong to one line. A wide gap or a tall joint span refuses at once;
// after that the run counts around the gap decide.
bool CLineBandAnalysis::LegacyShouldMerge(const CBand& a, const CBand& b) const {
    const int dpi = CGlobalContext::Current().resolution;
    const int span = b.end - a.start;
    const std::int64_t s = SumRuns(a.start, b.end);
    if (b.start - a.end >= DivideRoundedAwayFromZero(dpi, params.gapDivisor) ||
        span >= DivideRoundedAwayFromZero(dpi, params.maxLineCountDivisor)) {
        return false;
    }
    int darkestGapRow = 0;
    for (int y = a.end; y < b.start; y++) {
        darkestGapRow = std::max(darkestGapRow, B(y));
    }
    // With a gap of two or more blank rows darkestGapRow is 0, the comparison holds and the bands
    // stay apart.
    if (b.start - a.end > 1 && std::max(b.startValue, a.endValue) >= params.lineRunLimit * darkestGapRow) {
        return false;
    }
    if (span > 0 && DivideRoundedAwayFromZero(static_cast<int>(s), span) <= 5) {
        return true;
    }
    // A row is weak when it has fewer than half the average runs per row: with 100 runs over 10
    // rows, fewer than 5.
    const auto weak = [&](int y) { return 2LL * N(y) * span < s; };
    int up = b.start - 1;
    while (up > a.start && weak(up)) {
        up--;
    }
    // The upward walk passed the last row of a, so the sparse stretch reaches into the band
    // instead of staying in the gap. The downward walk checks b in the same way.
    if (up < a.end - 1) {
        return false;
    }
    int down = a.end + 1;
    while (down < b.end && weak(down)) {
        down++;
    }
    return down <= b.start + 1;
}

// Tests run from the strongest sign of a single line to the weakest, and the first that decides
// wins. The run count and bar tests come before the legacy branch, so they apply in both modes.
bool CLineBandAnalysis::ShouldMerge(const CBand& a, const CBand& b) const {
    const std::int64_t s = SumRuns(a.start, b.end);
    int fewestRuns = N(std::min(a.end, b.start));
    for (int y = std::min(a.end, b.start); y <= std::max(a.end, b.start) && y < static_cast<int>(runProfile.size());
         y++) {
        fewestRuns = std::min(fewestRuns, N(y));
    }
    // Merges when the boundary rows are busier than the average row, compared without division: 60
    // runs over 10 rows merge if each boundary row has at least 7.
    if (s < static_cast<std::int64_t>(fewestRuns) * (b.end - a.start)) {
        return true;
    }
    // A band whose runs are long against its height is a bar, not a line of text.
    for (const CBand* band : {&a, &b}) {
        // The bar test asks whether the average run is longer than 4/5 of the band height, so
        // above 8 pixels for a height of 10.
        if (4 * band->Height() * SumRuns(band->start, band->end) < 5 * SumBlack(band->start, band->end)) {
            return true;
        }
    }
    if (legacyOnly) {
        return LegacyShouldMerge(a, b);
    }
    const int span = b.end - a.start;
    // Neither band dominates the joint span, so they are separate lines. Two 10-row bands with a
    // gap of 4 span 24 rows; at 3/5 the limit is 14, and 10 falls short.
    if (std::max(a.Height(), b.Height()) < FloorTimes(span, params.jointHeightRatio)) {
        return false;
    }
    return std::max(b.startValue, a.endValue) >= FloorTimes(std::min(a.peak, b.peak), params.boundaryRatio);
}

// After a merge k stays put, so the grown band is tested against its next neighbour. The values of
// b must be copied before the erase, which shifts the later bands down.
void CLineBandAnalysis::MergeBands() {
    size_t k = 0;
    while (k + 1 < bands.size()) {
        CBand& a = bands[k];
        const CBand& b = bands[k + 1];
        if (ShouldMerge(a, b)) {
            a.end = b.end;
            a.endValue = b.endValue;
            a.peak = std::max(a.peak, b.peak);
            bands.erase(bands.begin() + static_cast<std::ptrdiff_t>(k + 1));
        } else {
            k++;
        }
    }
}

// Comes after merging, so that a thin band has had the chance to join its neighbour.
void CLineBandAnalysis::DropThinBands() {
    std::erase_if(bands, [&](const CBand& band) { return band.Height() <= params.thinBandLimit; });
}

// Each check can veto the split: too many weak bands, bands too tall or too sparse, uneven
// heights, uneven spacing, and finally the run counts of the object itself.
bool CLineBandAnalysis::ShouldSplit(const COldImageObject& o) const {
    const int count = static_cast<int>(bands.size());
    if (count <= 1) {
        return false;
    }
    int largestPeak = 0;
    int tallest = 0;
    int lowest = bands[0].Height();
    std::int64_t heights = 0;
    for (const CBand& band : bands) {
        largestPeak = std::max(largestPeak, band.peak);
        tallest = std::max(tallest, band.Height());
        lowest = std::min(lowest, band.Height());
        heights += band.Height();
    }
    int strong = 0;
    // If even the darkest band is light against the search width, strong stays 0 and the next
    // check refuses the split.
    if (!AtMostTimes(largestPeak, search.Width(), params.weakPeakRatio)) {
        for (const CBand& band : bands) {
            strong += AtMostTimes(band.peak, largestPeak, params.strongPeakRatio) ? 0 : 1;
        }
    }
    if (count - strong > CeilTimes(count, params.weakCountRatio)) {
        return false;
    }
    // The tallest band may be at most 7/12 of the search width, so 70 rows for a width of 120, and
    // the bands together must cover the required share of the search height.
    if (7 * search.Width() < 12 * tallest ||
        !(heights * params.coverageRatio.denominator >=
          static_cast<std::int64_t>(search.Height()) * params.coverageRatio.numerator)) {
        return false;
    }
    if (!AtMostTimes(tallest - lowest, tallest, params.heightSpreadRatio)) {
        return false;
    }
    int widestPitch = 0;
    int narrowestPitch = 0;
    for (int k = 0; k + 1 < count; k++) {
        // Pitch is the distance between band centres: rows 0 to 10 and 14 to 24 give 14. With two
        // bands there is a single pitch, so the spread is 0.
        const int pitch = ((bands[k + 1].end + bands[k + 1].start) - (bands[k].end + bands[k].start)) / 2;
        widestPitch = k == 0 ? pitch : std::max(widestPitch, pitch);
        narrowestPitch = k == 0 ? pitch : std::min(narrowestPitch, pitch);
    }
    if (!AtMostTimes(widestPitch - narrowestPitch, widestPitch, params.pitchSpreadRatio)) {
        return false;
    }
    // These limits use the object's own size, not the widened search, and grow with the band count
    // as if the lines were laid end to end.
    const std::int64_t h = o.Height();
    const std::int64_t w = o.Width();
    return Rr(o) < 3 * std::max(h, w * count) && (Rr(o) + Cr(o)) * h < 30LL * count * Px(o) &&
           Cr(o) < w * count * (legacyOnly ? 3 : 2);
}

// Setting mode shifts the limits towards splitting: shallower valleys cut, weaker and less even
// bands pass, and merging by joint height or boundary is harder. The session flag changes the
// height spread, valley and thin band limits, and just when mode is off.
CMergedLineSplitterParameters::CMergedLineSplitterParameters(bool mode) {
    const bool legacyOnly = TestSessionParamsFlag();
    weakPeakRatio = mode ? rational(2, 10) : rational(3, 10);
    strongPeakRatio = mode ? rational(5, 10) : rational(7, 10);
    weakCountRatio = mode ? rational(3, 8) : rational(1, 4);
    coverageRatio = mode ? rational(6, 20) : rational(8, 20);
    heightSpreadRatio = mode ? rational(3, 4) : (legacyOnly ? rational(3, 5) : rational(1, 2));
    pitchSpreadRatio = mode ? rational(3, 4) : rational(1, 2);
    valleyRatio = mode ? rational(3, 16) : (legacyOnly ? rational(1, 7) : rational(1, 8));
    bandEdgeRatio = mode ? rational(1, 24) : rational(1, 16);
    jointHeightRatio = mode ? rational(7, 10) : rational(3, 5);
    boundaryRatio = mode ? rational(3, 8) : rational(1, 4);
    thinBandLimit = (mode || legacyOnly) ? ScaleByResolution(2, 72) : ScaleByResolution(3, 72);
}

// The flag is read here and again in the parameter constructor; both reads must agree, or the
// limits would not match the code path chosen by legacyOnly.
CMergedLineSplitter::CMergedLineSplitter(const CRLEImageBody& image, bool mode)
    : image(image), mode(mode), legacyOnly(TestSessionParamsFlag()), params(mode) {}

namespace {

// Widens the search rectangle by the words beside the fragment on its rows that
// are alike in stroke and near; true when it widened.
bool WidenByNeighbours(const COldImageObject& o, CRectangularArea& search, bool legacyOnly) {
    const int dpi = CGlobalContext::Current().resolution;
    bool widened = false;
    const auto consider = [&](const CImageObject* candidate) {
        const COldImageObject& x = Old(candidate);
        if (!x.ClassBits().HasAny(WordMask) || !(x.top < o.bottom && o.top < x.bottom)) {
            return;
        }
        // Compares average black per run by cross-multiplying, so zero runs cause no division. An
        // object averaging 4 accepts neighbours from 2 to 8.
        const std::int64_t a = Px(x) * Rr(o);
        const std::int64_t b = Px(o) * Rr(x);
        if (!(a <= 2 * b && b <= 2 * a)) {
            return;
        }
        const int c = std::min(o.Height(), x.Height());
        const int gap = Gap(o, x);
        bool near = 2 * gap < c;
        if (legacyOnly) {
            // The reach follows the current search rectangle, so a word already taken in can bring
            // in the next one, while the gap is still measured from the object itself.
            const CRectangularArea reach(search.left - 2, search.top + 1, search.right + 2, search.bottom - 1);
            near = gap < c || (gap < 6 * c && x.Intersects(reach));
        }
        if (near && (x.left < search.left || x.right > search.right)) {
            // Just the sides move. The top and bottom stay those of the object, so band rows still
            // map onto its own rows.
            search.left = std::min(search.left, x.left);
            search.right = std::max(search.right, x.right);
            widened = true;
        }
    };
    for (const CImageObject* p = CImageObjectList::Prev(&o); p != nullptr; p = CImageObjectList::Prev(p)) {
        // One object wholly above is not enough to stop: it must also start at least a third of an
        // inch higher, since a taller object further back may still share rows.
        if (o.top >= p->bottom && o.top - p->top >= dpi / 3) {
            break;
        }
        consider(p);
    }
    for (const CImageObject* n = CImageObjectList::Next(&o); n != nullptr && n->top < o.bottom;
         n = CImageObjectList::Next(n)) {
        consider(n);
    }
    return widened;
}

} // namespace

// On true the object has been deleted and the caller must drop its pointer; on false the object
// and its list are unchanged.
bool CMergedLineSplitter::TrySplit(CImageObject* object, const CImageObjectList& separators) {
    if (object == nullptr || !object->IsInList()) {
        return false;
    }
    COldImageObject& o = Old(object);
    const int dpi = CGlobalContext::Current().resolution;
    const std::int64_t g = 5LL * o.Width();
    // Requires enough strokes for text: at a width of 200, at least 250 horizontal runs, and 250
    // vertical ones or 200 in legacy mode. The average run may be at most a quarter of the height,
    // or a third with mode set.
    if (o.ClassBits().HasAny(LineMask) || !o.ClassBits().HasAny(FragmentMask) || 25 * o.Height() < dpi / 4 ||
        4 * Rr(o) < g || (legacyOnly ? 5 : 4) * Cr(o) < g || Rr(o) * o.Height() < (mode ? 3 : 4) * Px(o)) {
        return false;
    }
    CRectangularArea search = o.Rect();
    // In legacy mode the widened reach can now touch words that the first pass rejected. Otherwise
    // nearness does not depend on the search rectangle, and a second pass would find nothing new.
    if (WidenByNeighbours(o, search, legacyOnly) && legacyOnly) {
        WidenByNeighbours(o, search, legacyOnly);
    }
    CLineBandAnalysis analysis(image, search, params, legacyOnly);
    analysis.FindBands();
    analysis.MergeBands();
    analysis.DropThinBands();
    if (!analysis.ShouldSplit(o)) {
        return false;
    }
    // A horizontal rule overlapping the object blocks the split; one that merely touches its edge
    // does not.
    for (const CImageObject* s = separators.First(); s != nullptr; s = CImageObjectList::Next(s)) {
        if (Old(s).ClassBits().HasAny(HorizontalRuleBit) && s->left < o.right && o.left < s->right &&
            s->top < o.bottom && o.top < s->bottom) {
            return false;
        }
    }
    std::vector<CRectangularArea> pieces;
    for (const CBand& band : analysis.Bands()) {
        const int top = band.start + search.top;
        const int bottom = band.end + search.top;
        if (top >= o.top && bottom <= o.bottom) {
            // Pieces keep the object's own left and right; the neighbouring words served just to
            // measure the rows.
            pieces.emplace_back(o.left, top, o.right, bottom);
        }
    }
    if (pieces.empty()) {
        return false;
    }
    const int count = static_cast<int>(pieces.size());
    for (const CRectangularArea& rect : pieces) {
        COldImageObject* piece = new COldImageObject(rect);
        CComponentStatistics statistics;
        // The counts are shared out equally, not measured per piece, and the remainder is dropped:
        // 100 pixels over 3 pieces give 33 each. The maximum is copied whole.
        statistics.blackPixels = o.Statistics().blackPixels / count;
        statistics.horizontalRuns = o.Statistics().horizontalRuns / count;
        statistics.verticalRuns = o.Statistics().verticalRuns / count;
        statistics.maximum = o.Statistics().maximum;
        piece->SetStatistics(statistics);
        piece->ClassBitsForUpdate() = CImageObjectClassBits(PieceClass);
        o.OwnerList()->InsertBefore(&o, piece);
    }
    // Deleted last, because the loop still reads its statistics and uses it as the insertion point
    // that keeps the pieces in top-down order.
    delete object;
    return true;
}

} // namespace LA7
