/*
 * Finds one-dimensional, postal and patch barcodes by grouping bar-shaped page objects and handing
 * each group to the recogniser. Extract turns the objects into seeds of two orientations; seeds of
 * bars lying on their side are transposed at once, so that grouping, filtering and trimming deal
 * with upright bars. BuildCandidates groups and filters each orientation, Trim cuts the groups to
 * their dense rows, and the transposed ones are turned back before ResolveConflicts compares both
 * orientations on the page. ClipAndLimit and Read then give the output. The lists own their
 * candidates, and the resolutions must be set before a seed is tested.
 */
#include "Stages/BarCode/Barcode1DExtractor.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <memory>

#include "Core/Objects/QualifiedImageObject.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "Stages/BarCode/BarcodeLocatorTools.h"
#include "Stages/BarCode/BarcodePostnetSymbolsFinder.h"
#include "Stages/BarCode/BarcodesRecognizer.h"

using namespace BarcodeLocation;

namespace {

// Kinds of barcode this locator reads: every one-dimensional kind, postal bars
// and patch codes (all of bits 0-14 but PDF417).
constexpr DWORD OneDimensionalKinds = 0x7fdf;
constexpr DWORD PostalKinds = 0x1000;
constexpr DWORD PatchKinds = 0x4000;

// Bar edges that move more than this from one row to the next are not the
// same edge.
constexpr int largestEdgeShift = 2;

void SortCandidates(CBarcode1DExtractor::CBarcodeList& list) {
    OxObj::SortList(list, ByTopThenLeft<CBarcode1DExtractor::CBarcode>);
}

// The successor is read before the delete, because the candidate's links are gone afterwards.
// Deleting a candidate is also what takes it out of its list.
void DeleteIf(CBarcode1DExtractor::CBarcodeList& list, const auto& condition) {
    CBarcode1DExtractor::CBarcode* candidate = list.First();
    while (candidate != nullptr) {
        CBarcode1DExtractor::CBarcode* next = CBarcode1DExtractor::CBarcodeList::Next(candidate);
        if (condition(*candidate)) {
            delete candidate;
        }
        candidate = next;
    }
}

// Negative when the two overlap and 0 when they touch: 10 to 20 and 26 to 40 give max(-30, 6) = 6.
int HorizontalGap(const CRectangularArea& a, const CRectangularArea& b) {
    return std::max(a.left - b.right, b.left - a.right);
}

// The drift as the exact fraction sum / count (0 / 1 without matched edges).
void DriftOf(const CBarcode1DExtractor::CBarcode& candidate, std::int64_t& numerator, std::int64_t& denominator) {
    numerator = candidate.DriftCount == 0 ? 0 : candidate.DriftSum;
    denominator = candidate.DriftCount == 0 ? 1 : candidate.DriftCount;
}

// Whether the vertical extent of one lies within the other's.
bool IsVerticallyContained(const CRectangularArea& a, const CRectangularArea& b) {
    return (a.top >= b.top && a.bottom <= b.bottom) || (b.top >= a.top && b.bottom <= a.bottom);
}

// An upright bar gives a black run in each of its rows but only one in each of its columns. Ten
// bars 3 wide and 100 high in a box 60 wide have 1000 horizontal and 30 vertical runs and pass
// easily; text has far more vertical runs for its horizontal ones.
bool IsBarLike(const CBarcode1DExtractor::CBarcode& candidate) {
    const std::int64_t rh = candidate.Statistics.horizontalRuns;
    return 2 * rh > 3 * std::int64_t(candidate.Statistics.verticalRuns) && 2 * rh > 3 * std::int64_t(candidate.Width());
}

// Whether two candidates side by side are two barcodes: they do not overlap,
// and where they touch the gap to the bars of the one with more bars is
// wider than that one's own gaps.
bool AreSeparated(const CBarcode1DExtractor::CBarcode& left, const CBarcode1DExtractor::CBarcode& right) {
    if (left.left < right.right && right.left < left.right) {
        return false;
    }
    // With overlap ruled out, a positive gap settles it. Only boxes that touch exactly, such as 10
    // to 50 and 50 to 90, reach the stroke test below.
    if (std::max(left.left, right.left) > std::min(left.right, right.right)) {
        return true;
    }
    const bool rightHasMore = right.Strokes.size() >= left.Strokes.size();
    const CBarcode1DExtractor::CBarcode& more = rightHasMore ? right : left;
    const CBarcode1DExtractor::CBarcode& fewer = rightHasMore ? left : right;
    const int gap =
            more.left >= fewer.right ? more.FirstStrokeLeft() - fewer.right : fewer.left - more.LastStrokeRight();
    // A stroke does not reach beyond its candidate's box, so a negative gap means that box and
    // strokes no longer agree.
    if (gap < 0) {
        OX_INTERNAL_ERROR_AT("Barcode1DExtractor", 459);
        return false;
    }
    return gap > more.LargestStrokeGap();
}

} // namespace

// ---------------------------------------------------------------------------
// Candidates

CBarcode1DExtractor::CBarcode* CBarcode1DExtractor::CBarcode::Copy() const {
    CBarcode* copy = new CBarcode;
    // The cast assigns the rectangle part alone and leaves the copy's list links untouched. The
    // cached stroke measures are not copied either; the copy works out its own.
    static_cast<CRectangularArea&>(*copy) = *this;
    copy->Statistics = Statistics;
    copy->DriftCount = DriftCount;
    copy->DriftSum = DriftSum;
    copy->Strokes = Strokes;
    return copy;
}

// Adding the drift sums and counts separately keeps the drift a mean over all matched edges: 3/30
// and 1/10 give 4/40. The strokes are simply appended, so they are in no order afterwards, and the
// cached measures have to be dropped because both the box height and the strokes have changed.
void CBarcode1DExtractor::CBarcode::Merge(const CBarcode& other) {
    Union(*this, other);
    Statistics.Merge(other.Statistics);
    DriftCount += other.DriftCount;
    DriftSum += other.DriftSum;
    Strokes.insert(Strokes.end(), other.Strokes.begin(), other.Strokes.end());
    ResetCaches();
}

// Box, strokes and statistics have to turn together, since the tests compare them with one
// another.
void CBarcode1DExtractor::CBarcode::Transpose() {
    static_cast<CRectangularArea&>(*this) = Transposed(*this);
    for (CRectangularArea& stroke : Strokes) {
        stroke = Transposed(stroke);
    }
    Statistics = Statistics.Transposed();
    ResetCaches();
}

// Picks the strokes that look like full bars: more than half the candidate's height and less than
// a fifth as wide as high. In a candidate 100 high, a stroke 60 high counts when it is 11 wide but
// not when it is 12. As the candidate grows by merging, a stroke may stop counting.
bool CBarcode1DExtractor::CBarcode::IsTallThin(const CRectangularArea& stroke) const {
    return Height() < 2 * stroke.Height() && 5 * stroke.Width() < stroke.Height();
}

int CBarcode1DExtractor::CBarcode::MedianStrokeHeight() const {
    if (medianHeight >= 0) {
        return medianHeight;
    }
    // The box height stands in when there are fewer than four strokes, the candidate is narrower
    // than a fifth of its height, or no stroke is tall and thin.
    medianHeight = Height();
    if (Strokes.size() >= 4 && 5 * Width() >= Height()) {
        std::vector<int> heights;
        for (const CRectangularArea& stroke : Strokes) {
            if (IsTallThin(stroke)) {
                heights.push_back(stroke.Height());
            }
        }
        if (!heights.empty()) {
            std::sort(heights.begin(), heights.end());
            // For an even number this is the upper of the two middle values: 40, 42, 50, 52 gives
            // 50.
            medianHeight = heights[heights.size() / 2];
        }
    }
    return medianHeight;
}

int CBarcode1DExtractor::CBarcode::LargestStrokeGap() const {
    if (largestGap >= 0) {
        return largestGap;
    }
    std::vector<CRectangularArea> thin;
    for (const CRectangularArea& stroke : Strokes) {
        if (IsTallThin(stroke)) {
            thin.push_back(stroke);
        }
    }
    // Merging leaves the strokes unordered, and the gaps are taken between neighbours from left to
    // right.
    std::sort(thin.begin(), thin.end(),
              [](const CRectangularArea& a, const CRectangularArea& b) { return a.left < b.left; });
    // Starting at 0 keeps overlapping strokes from giving a negative result, and is the answer for
    // fewer than two thin strokes. Strokes at 10 to 13, 20 to 22 and 40 to 43 have gaps of 7 and
    // 18, so the result is 18.
    largestGap = 0;
    for (size_t i = 1; i < thin.size(); i++) {
        largestGap = std::max(largestGap, thin[i].left - thin[i - 1].right);
    }
    return largestGap;
}

int CBarcode1DExtractor::CBarcode::FirstStrokeLeft() const {
    // The value -1 means that no tall, thin stroke was seen; the box edge is then used instead.
    int first = -1;
    for (const CRectangularArea& stroke : Strokes) {
        if (IsTallThin(stroke) && (first < 0 || stroke.left < first)) {
            first = stroke.left;
        }
    }
    return first < 0 ? left : first;
}

int CBarcode1DExtractor::CBarcode::LastStrokeRight() const {
    int last = -1;
    for (const CRectangularArea& stroke : Strokes) {
        if (IsTallThin(stroke) && stroke.right > last) {
            last = stroke.right;
        }
    }
    return last < 0 ? right : last;
}

// ---------------------------------------------------------------------------
// The bar-grouping builder

CBarcode1DExtractor::CBarcodeBuilder::CBarcodeBuilder(CBarcodeList& list, bool relaxed, int resolution)
    : CAbstractObjectBuilder<CBarcode>(list), relaxed(relaxed), resolution(resolution),
      reach(PointsToPixels(6, resolution)) {}

// The range tests look only at tops and bottoms, so the list has to be in order of top before the
// base class walks it.
void CBarcode1DExtractor::CBarcodeBuilder::Build() {
    SortCandidates(List());
    CAbstractObjectBuilder<CBarcode>::Build();
}

bool CBarcode1DExtractor::CBarcodeBuilder::IsInForwardRange(const CBarcode* node, const CBarcode* next) const {
    // A candidate starting more than the reach below this one's bottom is out of range; the
    // horizontal distance is left to TryMerge.
    return next->top <= node->bottom + reach;
}

bool CBarcode1DExtractor::CBarcodeBuilder::IsInBackwardRange(const CBarcode* node, const CBarcode* previous) const {
    return node->top <= previous->bottom + reach;
}

// On success the node absorbs the other candidate, which is deleted, so the caller must not use
// that pointer again. On failure both are unchanged.
bool CBarcode1DExtractor::CBarcodeBuilder::TryMerge(CBarcode*& node, CBarcode* other) {
    if (HorizontalGap(*node, *other) > resolution / 5) {
        return false;
    }
    // Stacked pieces have the same left and right edges within 2 pixels and lie one above the
    // other within the reach, like a barcode cut by a horizontal white line. They need this way in
    // because the main test refuses candidates whose centres share the same x.
    const bool stacked = std::abs(node->left - other->left) <= 2 && std::abs(node->right - other->right) <= 2 &&
                         (std::abs(node->top - other->bottom) <= reach || std::abs(node->bottom - other->top) <= reach);
    if (!stacked && !PassesMainTest(*node, *other)) {
        return false;
    }
    node->Merge(*other);
    delete other;
    return true;
}

// The allowed gap depends on both the height of the lower candidate and the spacing of the bars.
// Overlapping candidates have a negative gap and pass unless both pitches are 0.
bool CBarcode1DExtractor::CBarcodeBuilder::IsNear(const CBarcode& left, const CBarcode& right) const {
    const std::int64_t gap = HorizontalGap(left, right);
    const std::int64_t smallerHeight = std::min(left.Height(), right.Height());
    auto pitchOf = [](const CBarcode& candidate) -> std::int64_t {
        const int runs = candidate.Statistics.horizontalRuns;
        // Height times width over runs is the mean distance from bar to bar: 100 by 200 with 2000
        // runs has 20 bars in a row and a pitch of 10. The gap must then be under 25 by height and
        // under 120 by pitch. Without runs the pitch is 0, which avoids the division.
        return runs <= 0 ? 0 : std::int64_t(candidate.Height()) * candidate.Width() / runs;
    };
    const std::int64_t pitch = std::max(pitchOf(left), pitchOf(right));
    if (4 * gap < smallerHeight && gap < 12 * pitch) {
        return true;
    }
    return relaxed && 3 * gap < 2 * smallerHeight && gap < 16 * pitch;
}

bool CBarcode1DExtractor::CBarcodeBuilder::PassesMainTest(const CBarcode& left, const CBarcode& right) const {
    if (!IsNear(left, right)) {
        return false;
    }
    const std::int64_t dx = std::int16_t((left.left + left.right) / 2) - std::int16_t((right.left + right.right) / 2);
    const std::int64_t dy = std::int16_t((left.top + left.bottom) / 2) - std::int16_t((right.top + right.bottom) / 2);
    // The slope dy/dx used below needs a horizontal distance.
    if (dx == 0) {
        return false;
    }
    const std::int64_t hmax = std::max(left.Height(), right.Height());
    const std::int64_t hmin = std::min(left.Height(), right.Height());
    const std::int64_t smax = std::max(left.MedianStrokeHeight(), right.MedianStrokeHeight());
    const std::int64_t smin = std::min(left.MedianStrokeHeight(), right.MedianStrokeHeight());
    // The level case: the centres rise by at most a tenth of their distance, or one candidate lies
    // within the rows of the other, whatever the slope.
    if (std::abs(dx) >= 10 * std::abs(dy) || IsVerticallyContained(left, right)) {
        if (!IsBarLike(left) || !IsBarLike(right)) {
            return false;
        }
        if (relaxed) {
            return hmax < 3 * hmin;
        }
        // The boxes are within a quarter of each other in height. Median bars half as high again
        // or more are refused; bars within a third are accepted at once, and those in between only
        // if the two do not look like separate barcodes. Medians of 100 and 120 merge, 100 and 140
        // depend on AreSeparated, and 100 and 150 do not merge.
        if (4 * hmax < 5 * hmin) {
            if (2 * smax >= 3 * smin) {
                return false;
            }
            return 3 * smax < 4 * smin || !AreSeparated(left, right);
        }
        // Boxes of clearly different height, as when digits hang below some bars, are judged by
        // their bars: at least five strokes together, and medians less than a tenth apart.
        if (left.Strokes.size() + right.Strokes.size() < 5) {
            return false;
        }
        return 10 * smax < 11 * smin;
    }
    // Side by side with a slope: bars drawn slanted.
    if (std::abs(dy) >= 5 * std::abs(dx)) {
        return false;
    }
    // Bars at right angles to a sloping barcode move sideways from row to row by as much as the
    // barcode rises from column to column. With dx 100 and dy 20, a drift of 1/5 fits exactly. The
    // difference must stay below height over width for both candidates, and cross-multiplying
    // keeps the comparison in whole numbers.
    for (const CBarcode* candidate : {&left, &right}) {
        std::int64_t numerator = 0;
        std::int64_t denominator = 1;
        DriftOf(*candidate, numerator, denominator);
        // |drift - dy/dx| >= H/W
        const std::int64_t difference = std::abs(numerator * dx - dy * denominator);
        if (difference * candidate->Width() >= std::int64_t(candidate->Height()) * std::abs(denominator * dx)) {
            return false;
        }
    }
    if (relaxed) {
        return true;
    }
    for (const CBarcode* candidate : {&left, &right}) {
        std::int64_t numerator = 0;
        std::int64_t denominator = 1;
        DriftOf(*candidate, numerator, denominator);
        // One candidate with a drift of at least 1/15 is enough to confirm the slant.
        if (15 * std::abs(numerator) >= denominator) {
            return true;
        }
    }
    if (3 * left.Width() < left.Height() && 3 * right.Width() < left.Height() && 5 * std::abs(dy) > std::abs(dx)) {
        return false;
    }
    // Without a clear drift the pair has to match closely: box heights at most a quarter apart,
    // median bars less than that, and no sign of two separate barcodes.
    if (4 * hmax > 5 * hmin || 4 * smax >= 5 * smin) {
        return false;
    }
    return !AreSeparated(left, right);
}

// ---------------------------------------------------------------------------
// Seeds and filters

bool CBarcode1DExtractor::IsHorizontalSeed(const CRectangularArea& rect, const CComponentStatistics& statistics,
                                           int minimumStroke) {
    const std::int64_t w = rect.Width();
    const std::int64_t rh = statistics.horizontalRuns;
    const std::int64_t rv = statistics.verticalRuns;
    // The first pair of conditions takes plain upright bars: a bar 3 wide and 60 high has 60
    // horizontal and 3 vertical runs. The second takes shapes with more vertical runs, such as
    // several bars joined into one component, as long as the horizontal runs exceed two thirds of
    // them. The height must exceed the minimum either way.
    return ((2 * rh > 3 * rv && rh > 2 * w) || (rv >= w / 2 && 3 * rh > 2 * rv)) && rect.Height() > minimumStroke;
}

bool CBarcode1DExtractor::IsVerticalSeed(const CRectangularArea& rect, const CComponentStatistics& statistics,
                                         int minimumStroke) {
    return IsHorizontalSeed(Transposed(rect), statistics.Transposed(), minimumStroke);
}

bool CBarcode1DExtractor::IsHorizontalSeparatorSeed(const CRectangularArea& rect, int minimumStroke) {
    // Separators are judged by shape alone: one 10 wide must be at least 41 high.
    return 4 * rect.Width() < rect.Height() && rect.Height() > minimumStroke;
}

bool CBarcode1DExtractor::IsVerticalSeparatorSeed(const CRectangularArea& rect, int minimumStroke) {
    return IsHorizontalSeparatorSeed(Transposed(rect), minimumStroke);
}

// Checks a finished group by its averages: bars per row, share of black, bar width and gap width.
// BuildCandidates calls it before the white margin is added, which would otherwise lower the share
// of black and widen the gaps.
bool CBarcode1DExtractor::IsBarcodeLike(const CBarcode& candidate, bool relaxed, bool patch) const {
    const std::int64_t w = candidate.Width();
    const std::int64_t h = candidate.Height();
    const std::int64_t black = candidate.Statistics.blackPixels;
    const std::int64_t rh = candidate.Statistics.horizontalRuns;
    const std::int64_t rv = candidate.Statistics.verticalRuns;
    if (w < minimumStroke && (patch ? h < w : h > 2 * w)) {
        return false;
    }
    // This asks for two black runs in an average row. It also keeps both divisors below, rh and rh
    // - h, above zero.
    if (h <= 0 || rh < std::max(2 * h, w)) {
        return false;
    }
    // Slanted bars make a column cross several of them. Such a group is excused from the limits on
    // blackness and gap width and is judged by its drift at the end.
    const bool manyColumns = rv >= 3 * w;
    if (h * w > 6 * black && !manyColumns) {
        return false;
    }
    std::int64_t limit = patch ? analysisResolution / 4 : analysisResolution / 6;
    if (!relaxed) {
        // At an analysis resolution of 300 a group 80 high gets min(50, 10) = 10 as its limit, so
        // the bars of a strict candidate must be slim for its height. The relaxed pass keeps 50.
        limit = std::min<std::int64_t>(limit, h / 8);
    }
    if (black / rh > limit) {
        return false;
    }
    // A row with n black runs has n - 1 gaps between them, so all rows together have rh - h. A box
    // of 200 by 80 with 1600 runs and 8000 black pixels has bars of 5 and gaps of 8000 / 1520,
    // rounded down to 5.
    const std::int64_t whiteGap = (h * w - black) / (rh - h);
    if (whiteGap <= limit && !manyColumns) {
        return 2 * rh >= 5 * rv;
    }
    if (whiteGap > limit && !manyColumns) {
        return false;
    }
    // Rh / Rv >= 2 (1 - |drift|), exactly.
    std::int64_t numerator = 0;
    std::int64_t denominator = 1;
    DriftOf(candidate, numerator, denominator);
    // With a drift of 1/4, 900 horizontal and 600 vertical runs just pass, 3600 against 3600;
    // without drift, 600 vertical runs would need 1200 horizontal ones.
    return rh * denominator >= 2 * rv * (denominator - std::abs(numerator));
}

// Compares each pair of neighbouring rows and adds up how far the left and right edges of the
// black runs move. A shift is positive when the lower edge lies further left, so bars moving one
// pixel left every five rows give a sum of about a fifth of the count. Larger jumps are left out
// of both numbers.
void MeasureEdgeDrift(const CRLEImageBody& image, const CRectangularArea& rect, int& count, int& sum) {
    count = 0;
    sum = 0;
    auto addShift = [&](int shift) {
        if (shift >= -largestEdgeShift && shift <= largestEdgeShift) {
            count++;
            sum += shift;
        }
    };
    const int bottom = std::min<int>(rect.bottom, image.Height());
    // Row y is compared with the row above it, so the first y is at least 1 and the last stays
    // within the image.
    for (int y = std::max(1, rect.top + 1); y < bottom; y++) {
        const RLELine::CRun* lower = image.RowStart(y);
        for (const RLELine::CRun* upper = image.RowStart(y - 1); !upper->IsTerminator(); upper++) {
            if (upper->End() <= rect.left || upper->start >= rect.right) {
                continue;
            }
            const RLELine::CRun* first = lower;
            // Runs that only meet at a corner still count as touching, which keeps a bar connected
            // when it moves by its full width.
            while (!first->IsTerminator() && first->End() < upper->start) {
                first++;
            }
            if (first->IsTerminator() || first->start > upper->End()) {
                continue;
            }
            addShift(upper->start - first->start);
            const RLELine::CRun* last = first;
            // When the upper run splits into several below, its right edge belongs to the last of
            // them, while its left edge was compared with the first.
            while (!(last + 1)->IsTerminator() && (last + 1)->start <= upper->End()) {
                last++;
            }
            addShift(upper->End() - last->End());
        }
    }
}

// ---------------------------------------------------------------------------
// The run

void CBarcode1DExtractor::SetAnalysisResolution(int resolution, int extraction) {
    analysisResolution = resolution;
    extractionResolution = extraction;
    // An extraction resolution of 300 gives 18; below 144 the floor of 8 applies.
    minimumStroke = std::max(8, extraction / 16);
}

void CBarcode1DExtractor::AddSeed(const CImageObject& object, const CComponentStatistics& statistics, bool isVertical,
                                  bool patch) {
    std::unique_ptr<CImageObject> transposed;
    const CImageObject* source = &object;
    // Rectangle, strokes, statistics and the rows for the drift must all come from the same
    // orientation, so a vertical seed uses the transposed clone, the transposed counts and the
    // transposed image.
    if (isVertical) {
        transposed.reset(object.Clone(true));
        source = transposed.get();
    }
    CBarcode* candidate = new CBarcode;
    static_cast<CRectangularArea&>(*candidate) = source->Rect();
    candidate->Statistics = isVertical ? statistics.Transposed() : statistics;
    candidate->Strokes = StrokesOf(*source);
    if (!source->IsSeparator()) {
        OxObj::CPtr<CRLEImageBody> rows = isVertical ? transposedImage : image;
        MeasureEdgeDrift(*rows, source->Rect(), candidate->DriftCount, candidate->DriftSum);
    }
    (isVertical ? verticalSeeds : horizontalSeeds).push_back(source->Rect());
    if (patch) {
        (isVertical ? verticalPatch : horizontalPatch).AddLast(candidate->Copy());
    }
    (isVertical ? vertical : horizontal).AddLast(candidate);
}

// One object may seed both orientations when it passes both tests; ResolveConflicts sorts out the
// overlap later. An object without statistics seeds nothing.
void CBarcode1DExtractor::AddSeeds(const CImageObject& object, bool patchCopies) {
    CComponentStatistics statistics;
    if (!StatisticsOf(object, statistics)) {
        return;
    }
    const bool patch = patchCopies && patchMode;
    if (object.Kind() == IOK_BlackSeparator) {
        if (IsHorizontalSeparatorSeed(object.Rect(), minimumStroke)) {
            AddSeed(object, statistics, false, patch);
        }
        if (IsVerticalSeparatorSeed(object.Rect(), minimumStroke)) {
            AddSeed(object, statistics, true, patch);
        }
        return;
    }
    if (IsHorizontalSeed(object.Rect(), statistics, minimumStroke)) {
        AddSeed(object, statistics, false, patch);
    }
    if (IsVerticalSeed(object.Rect(), statistics, minimumStroke)) {
        AddSeed(object, statistics, true, patch);
    }
}

// Groups the list strictly, then groups copies of the result again with relaxed limits, and keeps
// the relaxed groups that add a new rectangle.
void CBarcode1DExtractor::BuildCandidates(CBarcodeList& list, CBarcodeList* patchList) {
    {
        CBarcodeBuilder builder(list, false, analysisResolution);
        builder.Build();
    }
    // The copies are taken before the filter, so that pieces too poor to stand alone can still
    // join others in the relaxed pass.
    CBarcodeList relaxedList;
    for (CBarcode* candidate = list.First(); candidate != nullptr; candidate = CBarcodeList::Next(candidate)) {
        relaxedList.AddLast(candidate->Copy());
    }
    // Patch candidates are also copied unfiltered, because they are measured against wider limits
    // of their own below.
    if (patchList != nullptr) {
        patchList->DeleteAll();
        for (CBarcode* candidate = list.First(); candidate != nullptr; candidate = CBarcodeList::Next(candidate)) {
            patchList->AddLast(candidate->Copy());
        }
    }
    DeleteIf(list, [&](const CBarcode& candidate) { return !IsBarcodeLike(candidate, false, false); });
    {
        CBarcodeBuilder builder(relaxedList, true, analysisResolution);
        builder.Build();
    }
    DeleteIf(relaxedList, [&](const CBarcode& candidate) { return !IsBarcodeLike(candidate, true, false); });
    // A strict candidate that grew no further comes out of the relaxed pass with the same
    // rectangle and would be read twice. The comparison must come before the widening, while both
    // boxes are still bare.
    DeleteIf(relaxedList, [&](const CBarcode& candidate) {
        for (const CBarcode* kept = list.First(); kept != nullptr; kept = CBarcodeList::Next(kept)) {
            if (static_cast<const CRectangularArea&>(*kept) == candidate) {
                return true;
            }
        }
        return false;
    });
    list.AddListLast(relaxedList);
    // The margin adds white to the left and right of the bars, 7 pixels at an extraction
    // resolution of 300. It may reach past the page edge, which ClipAndLimit cuts off.
    const int margin = extractionResolution / 40;
    for (CBarcode* candidate = list.First(); candidate != nullptr; candidate = CBarcodeList::Next(candidate)) {
        static_cast<CRectangularArea&>(*candidate) = Widened(*candidate, margin, 0);
    }
    if (patchList != nullptr) {
        DeleteIf(*patchList, [&](const CBarcode& candidate) { return !IsBarcodeLike(candidate, false, true); });
        for (CBarcode* c = patchList->First(); c != nullptr; c = CBarcodeList::Next(c)) {
            static_cast<CRectangularArea&>(*c) = Widened(*c, margin, 0);
        }
    }
}

CRectangularArea CBarcode1DExtractor::TrimToDenseRows(const CRectangularArea& rect,
                                                      const std::vector<CRectangularArea>& seeds) {
    if (rect.IsEmpty()) {
        OX_INTERNAL_ERROR_AT("Barcode1DExtractor", 1010);
        return rect;
    }
    const int height = rect.Height();
    // Each seed adds its width at its first row and takes it away after its last, so a running sum
    // gives the covered width of every row. The extra entry receives the subtraction of seeds that
    // reach the bottom.
    std::vector<std::int64_t> profile(height + 1, 0);
    std::int64_t total = 0;
    for (const CRectangularArea& seed : seeds) {
        const CRectangularArea clip = CRectangularArea::IntersectionOf(seed, rect);
        if (clip.IsEmpty()) {
            continue;
        }
        profile[clip.top - rect.top] += clip.Width();
        profile[clip.bottom - rect.top] -= clip.Width();
        total += std::int64_t(clip.Height()) * clip.Width();
    }
    // A row counts as dense above an eighth of the mean cover. In 100 rows with bars 80 wide in
    // total over the lower 80 and a speck 8 wide over the upper 20, the sum is 6560, the mean 65
    // and the threshold 8, so the result starts at row 20.
    const std::int64_t threshold = (total / height) / 8;
    std::int64_t running = 0;
    int bestStart = 0;
    int bestLength = 0;
    int start = 0;
    int length = 0;
    for (int y = 0; y < height; y++) {
        running += profile[y];
        if (running > threshold) {
            if (length == 0) {
                start = y;
            }
            length++;
            // The strict comparison keeps the upper of two equally long stretches.
            if (length > bestLength) {
                bestLength = length;
                bestStart = start;
            }
        } else {
            length = 0;
        }
    }
    CRectangularArea trimmed = rect;
    // If no seed meets the rectangle, the length is 0 and the result is empty; ClipAndLimit drops
    // it.
    trimmed.top = static_cast<std::int16_t>(rect.top + bestStart);
    trimmed.bottom = static_cast<std::int16_t>(trimmed.top + bestLength);
    return trimmed;
}

void CBarcode1DExtractor::Trim(CBarcodeList& list, const std::vector<CRectangularArea>& seeds) {
    for (CBarcode* candidate = list.First(); candidate != nullptr; candidate = CBarcodeList::Next(candidate)) {
        static_cast<CRectangularArea&>(*candidate) = TrimToDenseRows(*candidate, seeds);
        candidate->ResetCaches();
    }
}

// Lets the better covered of two crossing candidates go. The three-quarter tests come before the
// half tests, and within each pair the vertical candidate is tried first, so it loses when both
// qualify. With areas 1000 and 400 and 250 in common, only the half test on the vertical one holds
// and it is deleted. Smaller overlaps leave both.
void CBarcode1DExtractor::ResolveConflicts(CBarcodeList& horizontalList, CBarcodeList& verticalList) {
    CBarcode* a = horizontalList.First();
    while (a != nullptr) {
        CBarcode* nextA = CBarcodeList::Next(a);
        CBarcode* v = verticalList.First();
        while (v != nullptr) {
            CBarcode* nextV = CBarcodeList::Next(v);
            const std::int64_t common = AreaOf(CRectangularArea::IntersectionOf(*a, *v));
            if (common > 0) {
                if (4 * common > 3 * AreaOf(*v)) {
                    delete v;
                } else if (4 * common > 3 * AreaOf(*a)) {
                    delete a;
                    // The horizontal candidate no longer exists, so the inner loop has to end
                    // here.
                    break;
                } else if (2 * common > AreaOf(*v)) {
                    delete v;
                } else if (2 * common > AreaOf(*a)) {
                    delete a;
                    break;
                }
            }
            v = nextV;
        }
        a = nextA;
    }
}

void CBarcode1DExtractor::ClipAndLimit(CBarcodeList& list, int minimumSize) {
    const CRectangularArea page(0, 0, image->Width(), image->Height());
    for (CBarcode* candidate = list.First(); candidate != nullptr; candidate = CBarcodeList::Next(candidate)) {
        static_cast<CRectangularArea&>(*candidate) = CRectangularArea::IntersectionOf(*candidate, page);
    }
    // A minimum size of -1 turns the size test off, but empty candidates are dropped in either
    // case.
    DeleteIf(list, [&](const CBarcode& candidate) {
        return candidate.IsEmpty() ||
               (minimumSize != -1 && (candidate.Width() < minimumSize || candidate.Height() < minimumSize));
    });
}

// Deletes the candidates that gave no text and leaves the others in the list with the rectangle
// that was read.
void CBarcode1DExtractor::Read(CBarcodeList& list, DWORD mask, CBarcodeCandidateArray& output) {
    if (list.IsEmpty()) {
        return;
    }
    OxObj::CPtr<IBarcodeParameters> readParams = CopyParametersWithMask(params.Get(), mask);
    std::vector<std::pair<CBarcode*, OxObj::CPtr<Barcodes::CBarcodeText>>> pairs;
    {
        CBarcodesRecognizer recognizer(*store, data, CProgressRange());
        for (CBarcode* candidate = list.First(); candidate != nullptr; candidate = CBarcodeList::Next(candidate)) {
            // The recogniser works on page coordinates, so the extraction pixels are first
            // multiplied by the reduction factor: with a factor of 2, 10 to 50 becomes 20 to 100.
            OxObj::CRect rect(candidate->left * factor, candidate->top * factor, candidate->right * factor,
                              candidate->bottom * factor);
            if (rect.IsEmpty()) {
                OX_INTERNAL_ERROR_AT("Barcode1DExtractor", 849);
                continue;
            }
            store->RectToPage(rect);
            pairs.emplace_back(candidate, recognizer.AddBarcode(rect, readParams.Get()));
        }
        // All rectangles are added before the single run; each text is kept beside its candidate,
        // because the results are looked at only afterwards.
        recognizer.Recognize();
    }
    for (auto& [candidate, text] : pairs) {
        if (text.IsNull() || !text->HasText()) {
            delete candidate;
            continue;
        }
        // Back from the page through the store, then to the extraction scale.
        OxObj::CRect rect = text->GetPageRect();
        store->RectFromPage(rect);
        const CRectangularArea found(rect.left / factor, rect.top / factor, rect.right / factor, rect.bottom / factor);
        static_cast<CRectangularArea&>(*candidate) = found;
        output.Add(CBarcodeCandidate{found, text});
    }
}

void CBarcode1DExtractor::Extract(CImagesAndObjectsStore& pageStore, CImagePreprocessingData* preprocessing,
                                  IBarcodeParameters* barcodeParams, CBarcodeCandidateArray& output, int minimumSize) {
    store = &pageStore;
    data = preprocessing;
    params = barcodeParams;
    const DWORD mask = barcodeParams->GetTypeMask();
    if ((mask & OneDimensionalKinds) == 0) {
        return;
    }
    CExtractedImageObjects& objects = pageStore.GetExtractedObjects();
    factor = ReductionFactorOf(pageStore, "Barcode1DExtractor", 1057);
    SetAnalysisResolution(pageStore.GetImageView().GetResolution(), objects.ExtractionResolution());
    image = ExtractionImageOf(pageStore);
    transposedImage = image;
    // Must be ready before the first seed, since vertical seeds measure their drift on it.
    TransposeBody(transposedImage);
    output.Empty();
    patchMode = (mask & PatchKinds) != 0;

    CImageObjectList* const simpleLists[] = {&objects.Objects(), &objects.Noise()};
    for (CImageObjectList* list : simpleLists) {
        for (CImageObject* object = list->First(); object != nullptr; object = CImageObjectList::Next(object)) {
            AddSeeds(*object, true);
        }
    }
    for (CImageObject* object = objects.BlackSeparators().First(); object != nullptr;
         object = CImageObjectList::Next(object)) {
        AddSeeds(*object, true);
    }
    for (CImageObject* object = objects.DottedSeparators().First(); object != nullptr;
         object = CImageObjectList::Next(object)) {
        if (object->Kind() != IOK_DottedSeparator) {
            continue;
        }
        const CConnectedComponentList& dots = static_cast<CDottedSeparatorImageObject*>(object)->Dots();
        for (const CConnectedComponentList::CNode* node = dots.First(); node != nullptr; node = node->next) {
            // The temporary object may go after each turn: a seed keeps its own rectangles and
            // counts.
            std::unique_ptr<CSimpleImageObject> dot(CSimpleImageObject::CreateFromComponents(*node));
            AddSeeds(*dot, false);
        }
    }
    if ((mask & PostalKinds) != 0) {
        CImageObjectList horizontalSymbols;
        CImageObjectList verticalSymbols;
        // Postal symbols go straight to AddSeed, without the height and run tests that AddSeeds
        // applies to other objects.
        FindPostalSymbols(objects.BlackComponents(), horizontalSymbols, verticalSymbols);
        for (CImageObject* symbol = horizontalSymbols.First(); symbol != nullptr;
             symbol = CImageObjectList::Next(symbol)) {
            CComponentStatistics statistics;
            StatisticsOf(*symbol, statistics);
            AddSeed(*symbol, statistics, false, false);
        }
        for (CImageObject* symbol = verticalSymbols.First(); symbol != nullptr;
             symbol = CImageObjectList::Next(symbol)) {
            CComponentStatistics statistics;
            StatisticsOf(*symbol, statistics);
            AddSeed(*symbol, statistics, true, false);
        }
        horizontalSymbols.DeleteAll();
        verticalSymbols.DeleteAll();
    }

    BuildCandidates(horizontal, patchMode ? &horizontalPatch : nullptr);
    // Trimming uses the seeds of the same orientation, so the vertical list is trimmed while it is
    // still transposed and turned back only afterwards.
    Trim(horizontal, horizontalSeeds);
    Trim(horizontalPatch, horizontalSeeds);
    BuildCandidates(vertical, patchMode ? &verticalPatch : nullptr);
    Trim(vertical, verticalSeeds);
    Trim(verticalPatch, verticalSeeds);
    for (CBarcode* candidate = vertical.First(); candidate != nullptr; candidate = CBarcodeList::Next(candidate)) {
        candidate->Transpose();
    }
    ResolveConflicts(horizontal, vertical);
    horizontal.AddListLast(vertical);
    ClipAndLimit(horizontal, minimumSize);
    Read(horizontal, mask & OneDimensionalKinds, output);
    if (patchMode) {
        for (CBarcode* c = verticalPatch.First(); c != nullptr; c = CBarcodeList::Next(c)) {
            // Patch candidates take the same path as the others but are read with the patch kinds
            // alone.
            c->Transpose();
        }
        ResolveConflicts(horizontalPatch, verticalPatch);
        horizontalPatch.AddListLast(verticalPatch);
        ClipAndLimit(horizontalPatch, minimumSize);
        Read(horizontalPatch, PatchKinds, output);
    }
}

// Candidates that gave text are still in the lists after reading and are freed here.
CBarcode1DExtractor::~CBarcode1DExtractor() {
    horizontal.DeleteAll();
    vertical.DeleteAll();
    horizontalPatch.DeleteAll();
    verticalPatch.DeleteAll();
}
