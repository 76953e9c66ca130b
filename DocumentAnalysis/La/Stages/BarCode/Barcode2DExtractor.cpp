/*
 * Finds areas that may hold a grid of modules and has the recogniser read them. Extract sets the
 * state the other methods rely on (store, parameters, resolution, factor, image), then collects
 * page objects, noise and separators into a horizontal list and a vertical one kept transposed.
 * MakeHypotheses builds and filters these lists and turns them into page rectangles with
 * parameters of their own; Read widens the rectangles, reads them and outputs those with text.
 * Engines with enhancement also try unbuilt horizontal candidates and grown rectangles, using
 * histograms of stroke widths to reject areas without a regular grid.
 */
#include "Stages/BarCode/Barcode2DExtractor.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "Core/Objects/QualifiedImageObject.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Core/Session/LAHeapManager.h"
#include "OxObj/Exception.h"
#include "Stages/BarCode/BarcodeLocatorTools.h"
#include "Stages/BarCode/BarcodesRecognizer.h"

using namespace BarcodeLocation;

namespace {

// Hypotheses at least this large in both directions are taken as they are by
// the enhancement and tested by the module filter in its large-only pass.
constexpr int largeHypothesisSide = 99;
// A built candidate with more neighbours than this lies in a crowd (text).
constexpr int mostCrowdNeighbours = 4;
// Strokes and gaps narrower than this say nothing of a module grid.
constexpr int narrowestStroke = 3;
// Rectangles lower than this are not looked at.
constexpr int lowestFilteredRect = 5;

// Rectangles are compared exactly, so a remembered verdict does not carry over to a rectangle that
// differs by one pixel.
bool Contains(const std::vector<CRectangularArea>& rects, const CRectangularArea& rect) {
    return std::find(rects.begin(), rects.end(), rect) != rects.end();
}

bool HoldsRect(const std::vector<CBarcode2DExtractor::CHypothesis>& hypotheses, const CRectangularArea& rect) {
    return std::any_of(hypotheses.begin(), hypotheses.end(),
                       [&](const CBarcode2DExtractor::CHypothesis& h) { return h.Rect == rect; });
}

// ---------------------------------------------------------------------------
// Stroke collection of the module filter

int RunWidth(const RLELine::CRun& run) { return run.End() - run.start; }

// Whether the row holds a run of exactly the width whose ends lie within one
// pixel of (start, end); the cursor only moves right.
bool RowHasRun(const RLELine::CRun*& cursor, int start, int end) {
    // Strokes are asked for from left to right, so a run that ends too early for this stroke is
    // too early for the later ones as well. That is why the cursor can keep its place between
    // calls.
    while (!cursor->IsTerminator() && cursor->End() < end - 1) {
        cursor++;
    }
    // A second pointer looks ahead, leaving the cursor on runs the next stroke may still need. For
    // a stroke from 10 to 15 a run from 11 to 16 matches, while one from 10 to 16 fails because
    // its width is 6.
    for (const RLELine::CRun* run = cursor; !run->IsTerminator() && run->start <= start + 1; run++) {
        if (std::abs(run->start - start) <= 1 && std::abs(run->End() - end) <= 1 && RunWidth(*run) == end - start) {
            return true;
        }
    }
    return false;
}

// The same for a white gap between two consecutive runs.
bool RowHasGap(const RLELine::CRun*& cursor, int start, int end) {
    // The cursor is tested before the run after it, as nothing may be read beyond the terminator;
    // the last run of a row has no gap to its right.
    while (!cursor->IsTerminator() && !(cursor + 1)->IsTerminator() && (cursor + 1)->start < end - 1) {
        cursor++;
    }
    for (const RLELine::CRun* run = cursor; !run->IsTerminator() && !(run + 1)->IsTerminator(); run++) {
        const int gapStart = run->End();
        const int gapEnd = (run + 1)->start;
        // Gaps further right start later still, so the search can end here.
        if (gapStart > start + 1) {
            break;
        }
        if (std::abs(gapStart - start) <= 1 && std::abs(gapEnd - end) <= 1 && gapEnd - gapStart == end - start) {
            return true;
        }
    }
    return false;
}

// Counts the black runs and white gaps that recur in a neighbouring row with the same width,
// shifted by a pixel at most. The entry at index width - 1 holds the count, so a stroke of 5
// pixels goes to index 4. Measured runs start right of rect.left and end by rect.right, so
// rect.Width() entries are enough for both histograms.
void CollectStrokes(const CRLEImageBody& image, const CRectangularArea& rect, std::vector<int>& black,
                    std::vector<int>& white) {
    static const RLELine::CRun emptyRow[1] = {RLELine::Terminator};
    for (int y = rect.top; y < rect.bottom; y++) {
        // The first row gets an empty row above it, so nothing above the rectangle can confirm a
        // stroke. The last row may still be confirmed by the image row just below the rectangle.
        const RLELine::CRun* above = y > rect.top ? image.RowStart(y - 1) : emptyRow;
        const RLELine::CRun* below = y + 1 < image.Height() ? image.RowStart(y + 1) : emptyRow;
        const RLELine::CRun* run = image.RowStart(y);
        // Runs that start on or before the left edge are passed over, and since previous is still
        // null after them, the gap behind such a run is not counted either.
        while (!run->IsTerminator() && run->start <= rect.left) {
            run++;
        }
        const RLELine::CRun* previous = nullptr;
        // The black and the white search move their cursors by different rules, so each needs its
        // own cursor in both neighbouring rows.
        const RLELine::CRun* blackAbove = above;
        const RLELine::CRun* blackBelow = below;
        const RLELine::CRun* whiteAbove = above;
        const RLELine::CRun* whiteBelow = below;
        for (; !run->IsTerminator() && run->End() <= rect.right; previous = run, run++) {
            const RLELine::CRun* next = run + 1;
            if (previous != nullptr) {
                const int gap = run->start - previous->End();
                // Both runs beside the gap must be wide enough themselves; a gap next to a speck
                // of one or two pixels is not counted.
                if (gap >= narrowestStroke && RunWidth(*previous) >= narrowestStroke &&
                    RunWidth(*run) >= narrowestStroke &&
                    (RowHasGap(whiteAbove, previous->End(), run->start) ||
                     RowHasGap(whiteBelow, previous->End(), run->start))) {
                    white[gap - 1]++;
                }
            }
            const int width = RunWidth(*run);
            // A gap of one or two pixels on either side disqualifies the run. A missing neighbour
            // does not, nor does a next run that reaches past the right edge.
            const bool apartFromPrevious = previous == nullptr || run->start - previous->End() >= narrowestStroke;
            const bool apartFromNext =
                    next->IsTerminator() || next->End() > rect.right || next->start - run->End() >= narrowestStroke;
            if (width >= narrowestStroke && apartFromPrevious && apartFromNext &&
                (RowHasRun(blackAbove, run->start, run->End()) || RowHasRun(blackBelow, run->start, run->End()))) {
                black[width - 1]++;
            }
        }
    }
}

// Histograms are only as long as their rectangle is wide, so the fixed indices of the comb test
// may lie beyond the end and then count as zero.
int At(const std::vector<int>& histogram, int index) {
    return index < static_cast<int>(histogram.size()) ? histogram[index] : 0;
}

// The comb of a grid of five-pixel modules: the odd and even widths alternate.
bool PassesCombTest(const std::vector<int>& b, const std::vector<int>& h) {
    // HasModuleGrid calls this only if both first peaks are at index 4. The first peak is the
    // maximum of the whole histogram, so index 5 cannot hold more.
    if (At(b, 4) < At(b, 5) || At(h, 4) < At(h, 5)) {
        OX_INTERNAL_ERROR_AT("Barcode2DExtractor", 849);
        return false;
    }
    // Indices are one less than widths: this sums the widths 5, 7, 9 and 11, the next line the
    // widths 6, 8, 10 and 12. The test gives up only if neither histogram has the first sum at
    // least five times the second.
    auto even = [](const std::vector<int>& v) { return At(v, 4) + At(v, 6) + At(v, 8) + At(v, 10); };
    auto odd = [](const std::vector<int>& v) { return At(v, 5) + At(v, 7) + At(v, 9) + At(v, 11); };
    if (even(b) < 5 * odd(b) && even(h) < 5 * odd(h)) {
        return false;
    }
    // One histogram must show strict local maxima at indices 6, 8 and 10, while for the other the
    // first of them, at index 6, is enough.
    auto comb = [](const std::vector<int>& v) {
        return At(v, 5) < At(v, 6) && At(v, 7) < At(v, 6) && At(v, 7) < At(v, 8) && At(v, 9) < At(v, 8) &&
               At(v, 9) < At(v, 10) && At(v, 11) < At(v, 10);
    };
    auto start = [](const std::vector<int>& v) { return At(v, 5) < At(v, 6) && At(v, 7) < At(v, 6); };
    return (comb(b) && start(h)) || (comb(h) && start(b));
}

// Tells whether the values are nearly equal, by their summed distance from the median and by their
// full range. For 4, 5, 5, 5, 6 the median is 5 and the distances add up to 2; 6 x 2 = 12 does not
// exceed 5 x 5 = 25, and the range 2 is within the tolerance 3. The list must not be empty. A
// negative median always fails, because the spread is never below zero.
bool IsRegular(std::vector<int> values) {
    std::sort(values.begin(), values.end());
    const int middle = values[values.size() / 2];
    std::int64_t spread = 0;
    for (int value : values) {
        spread += std::abs(value - middle);
    }
    if (6 * spread > 5 * std::int64_t(middle)) {
        return false;
    }
    // The allowed range grows with the median: 2 for a median of 4, 3 for 6, and 4 for 12.
    const int tolerance = middle < 5 ? 2 : middle < 8 ? 3 : std::max(3, middle / 3);
    return values.back() - values.front() <= tolerance;
}

// Turns peak positions into distances, the first being measured from index 0. Peaks at 4, 9 and 14
// give 4, 5, 5. Six steps are enough, as HasRegularFive uses at most five after skipping one.
// Peaks that are not in ascending order give negative steps.
std::vector<int> Steps(const std::vector<int>& peaks) {
    std::vector<int> steps;
    for (size_t i = 0; i < peaks.size() && steps.size() < 6; i++) {
        steps.push_back(i == 0 ? peaks[0] : peaks[i] - peaks[i - 1]);
    }
    return steps;
}

} // namespace

// Returns the indices of the peaks from the highest entry rightwards; whatever lies left of it is
// ignored. With 40 at index 4, 2 at index 5, 12 at index 9 and zeros elsewhere up to index 10, the
// result is 4 and 9. A peak is reported only once the values have dropped after it, so one still
// open at the end is left out. If the maximum is below 5, the rounded tenth is 0 and no peak is
// ever closed.
std::vector<int> FindHistogramPeaks(const std::vector<int>& histogram) {
    std::vector<int> peaks;
    if (histogram.empty()) {
        return peaks;
    }
    const int first = static_cast<int>(std::max_element(histogram.begin(), histogram.end()) - histogram.begin());
    bool inPeak = true;
    int peakIndex = first;
    std::int64_t peakValue = histogram[first];
    std::int64_t lastPeakValue = 0;
    std::int64_t valley = 0;
    for (int i = first + 1; i < static_cast<int>(histogram.size()); i++) {
        const std::int64_t value = histogram[i];
        if (inPeak) {
            if (value > peakValue) {
                peakIndex = i;
                peakValue = value;
            } else if (value < (peakValue + 5) / 10) {
                // The peak closes when a value falls below a tenth of its height, rounded; a peak
                // of 40 closes at 3 or less. Its height and this first low value set the bar for
                // the next peak.
                peaks.push_back(peakIndex);
                inPeak = false;
                lastPeakValue = peakValue;
                valley = value;
            }
            continue;
        }
        // The valley is lowered before the comparison, so the new peak is measured against the
        // lowest value since the last one closed. After a peak of 40 and a valley of 0 the rise is
        // 4, so a value of 5 opens a peak.
        valley = std::min(valley, value);
        // round(max(2 x valley, last peak / 10)), halves up
        const std::int64_t rise = (std::max(20 * valley, lastPeakValue) + 5) / 10;
        if (value > rise) {
            inPeak = true;
            peakIndex = i;
            peakValue = value;
        }
    }
    return peaks;
}

// Looks for five nearly equal steps, i from the start of x and 5 - i from the start of y, so the
// two histograms can make up for each other. Peaks 4, 9, 14 and 4, 9 give the steps 4, 5, 5 and 4,
// 5, which pass together with i = 3.
bool HasRegularFive(const std::vector<int>& x, const std::vector<int>& y) {
    const std::vector<int> dx = Steps(x);
    const std::vector<int> dy = Steps(y);
    for (int i = 0; i <= 5; i++) {
        const int j = 5 - i;
        for (int choice = 0; choice < 4; choice++) {
            // The four choices leave out the first step of x, of y, of both or of neither, since
            // that step is a distance from index 0 and not between two peaks.
            const size_t skipX = choice >= 2 ? 1 : 0;
            const size_t skipY = choice % 2;
            if (dx.size() < skipX + i || dy.size() < skipY + j) {
                continue;
            }
            std::vector<int> values(dx.begin() + skipX, dx.begin() + skipX + i);
            values.insert(values.end(), dy.begin() + skipY, dy.begin() + skipY + j);
            if (IsRegular(values)) {
                return true;
            }
        }
    }
    return false;
}

// Accepts the widths if the comb test passes or if five regular steps are found, with the peaks
// ordered by height or by position. Both colours must have a peak, so a solid or a blank area
// fails.
bool HasModuleGrid(const std::vector<int>& black, const std::vector<int>& white) {
    const std::vector<int> b = FindHistogramPeaks(black);
    const std::vector<int> w = FindHistogramPeaks(white);
    if (b.empty() || w.empty()) {
        return false;
    }
    if (b[0] == 4 && w[0] == 4 && PassesCombTest(black, white)) {
        return true;
    }
    // The sort is stable, so peaks of equal height stay in order of position. Ordering by height
    // puts the strongest peaks among the six steps that are looked at.
    auto byValue = [](std::vector<int> peaks, const std::vector<int>& histogram) {
        std::stable_sort(peaks.begin(), peaks.end(), [&](int a, int c) { return histogram[a] > histogram[c]; });
        return peaks;
    };
    return HasRegularFive(byValue(b, black), byValue(w, white)) || HasRegularFive(b, w);
}

// ---------------------------------------------------------------------------
// Candidates

CBarcode2DExtractor::CBarcode* CBarcode2DExtractor::CBarcode::Copy() const {
    // The copy belongs to the caller and is not put into a list here.
    CBarcode* copy = new CBarcode;
    static_cast<CRectangularArea&>(*copy) = *this;
    copy->Statistics = Statistics;
    copy->Region = Region;
    return copy;
}

// Rectangle, statistics and region have to grow together, as the later tests use them side by
// side.
void CBarcode2DExtractor::CBarcode::Merge(const CBarcode& other) {
    Union(*this, other);
    Statistics.Merge(other.Statistics);
    Region.Combine(other.Region, Rgn::UniteRuns);
}

// Goes from coarse to fine: the two rectangles, then each region against the other's inflated
// rectangle, and last the regions themselves. Rectangles can overlap while the shapes inside them
// stay apart, so the first test alone does not decide.
bool CBarcode2DExtractor::CBarcode::TouchesWithTolerance(const CBarcode& other, int dx, int dy) const {
    if (!IntersectsWithTolerance(other, dx, dy)) {
        return false;
    }
    OxObj::CRect mine = ToRect();
    mine.Inflate(dx, dy);
    OxObj::CRect theirs = other.ToRect();
    theirs.Inflate(dx, dy);
    if (!other.Region.IntersectsRect(mine) || !Region.IntersectsRect(theirs)) {
        return false;
    }
    return Region.IntersectsInflated(other.Region, dx, dy);
}

int CBarcode2DExtractor::CBarcode::HorizontalGap(const CBarcode& other) const {
    if (left < other.right && other.left < right) {
        return 0;
    }
    // Without overlap at most one of the differences is positive. For 0 to 10 and 14 to 20 they
    // are 4 and -20, so the gap is 4; rectangles that just touch give 0.
    return std::max(other.left - right, left - other.right);
}

// Transposing twice restores the candidate, which MakeHypotheses relies on to bring vertical
// candidates back to page orientation.
void CBarcode2DExtractor::CBarcode::Transpose() {
    static_cast<CRectangularArea&>(*this) = Transposed(*this);
    Statistics = Statistics.Transposed();
    Region.Transpose();
}

// ---------------------------------------------------------------------------
// The engine

CBarcode2DExtractor::~CBarcode2DExtractor() {
    horizontal.DeleteAll();
    vertical.DeleteAll();
}

// Extract sets the value to at least 8 before anything is collected, so a negative one means that
// a run has not been set up.
int CBarcode2DExtractor::MinimumStroke() const {
    if (minimumStroke < 0) {
        OX_INTERNAL_ERROR_AT("Barcode2DExtractor.h", 71);
    }
    return minimumStroke;
}

// Objects without statistics give no candidate. A vertical candidate is stored transposed, so the
// same building and crowd filter serve both lists. The list owns the new candidate.
void CBarcode2DExtractor::AddCandidate(const CImageObject& object, bool isVertical) {
    CComponentStatistics statistics;
    if (!StatisticsOf(object, statistics)) {
        return;
    }
    CBarcode* candidate = new CBarcode;
    static_cast<CRectangularArea&>(*candidate) = object.Rect();
    candidate->Statistics = statistics;
    object.GetRegion(candidate->Region);
    if (isVertical) {
        candidate->Transpose();
    }
    (isVertical ? vertical : horizontal).AddLast(candidate);
}

void CBarcode2DExtractor::CollectFromObjects(CImageObjectList& list) {
    for (CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        AddHorizontalCandidate(*object);
        AddVerticalCandidate(*object);
    }
}

void CBarcode2DExtractor::CollectFromSeparators(CImageObjectList& list) {
    for (CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (object->Kind() != IOK_BlackSeparator) {
            continue;
        }
        const CRectangularArea& rect = object->Rect();
        // An upright bar belongs to a horizontal barcode and a lying one to a vertical barcode;
        // the two conditions exclude each other. At resolution 300 the minimum stroke is 18, so a
        // separator 4 wide and 40 high is taken, while one 12 wide and 40 high is too thick.
        if (4 * rect.Width() < rect.Height() && rect.Height() > MinimumStroke()) {
            AddHorizontalCandidate(*object);
        }
        if (4 * rect.Height() < rect.Width() && rect.Width() > MinimumStroke()) {
            AddVerticalCandidate(*object);
        }
    }
}

// Breaks each dotted separator into its dots and offers every dot as an object of its own, as the
// dots may be modules and not a line. The cast relies on the test of the kind before it.
void CBarcode2DExtractor::CollectFromDottedSeparators(CImageObjectList& list) {
    CImageObjectList dots;
    for (CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (object->Kind() != IOK_DottedSeparator) {
            continue;
        }
        const CConnectedComponentList& components = static_cast<CDottedSeparatorImageObject*>(object)->Dots();
        for (const CConnectedComponentList::CNode* node = components.First(); node != nullptr; node = node->next) {
            dots.AddLast(CSimpleImageObject::CreateFromComponents(*node));
        }
    }
    CollectFromObjects(dots);
    // The objects were made here and belong to this local list, so they are freed once the
    // candidates have been collected.
    dots.DeleteAll();
}

// An engine whose UsesEnhancement returns true has to override this and Enhance; the versions here
// only report an internal error.
void CBarcode2DExtractor::PrepareEnhancement(const CBarcodeList&) { OX_INTERNAL_ERROR_AT("Barcode2DExtractor.h", 95); }

void CBarcode2DExtractor::Enhance(const CRectangularArea&, std::vector<CRectangularArea>&) {
    OX_INTERNAL_ERROR_AT("Barcode2DExtractor.h", 97);
}

// Expects a candidate in page orientation, so vertical ones must be transposed back first. The
// target stays unchanged if nothing of the candidate lies on the page.
bool CBarcode2DExtractor::MakeHypothesis(const CBarcode& candidate, bool isVertical, std::vector<CHypothesis>& target) {
    const CRectangularArea clipped =
            CRectangularArea::IntersectionOf(candidate, store->GetExtractedObjects().PageRect());
    if (clipped.IsEmpty()) {
        return false;
    }
    // Each hypothesis gets its own copy of the parameters, because they are then adjusted to this
    // candidate and its direction; changing the shared ones would affect the other hypotheses.
    OxObj::CPtr<IBarcodeParameters> own = CopyParametersWithMask(params.Get(), params->GetTypeMask());
    SetRecognitionParameters(own.Get(), candidate, isVertical);
    target.push_back(CHypothesis{clipped, own});
    return true;
}

// Returns true if the rectangle shows no module grid. The verdict is stored by rectangle, as the
// same area can come up again in several passes of MakeHypotheses and counting strokes visits
// every row.
bool CBarcode2DExtractor::IsRejectedByImage(const CRectangularArea& rect) {
    if (!UsesEnhancement()) {
        OX_INTERNAL_ERROR_AT("Barcode2DExtractor", 524);
        return false;
    }
    const CRectangularArea page(0, 0, image->Width(), image->Height());
    // CollectStrokes reads image rows directly, so a rectangle reaching outside the image must be
    // turned away before it.
    if (!rect.IsEmpty() && !IsInside(rect, page)) {
        return true;
    }
    if (rect.Height() < lowestFilteredRect) {
        rejected.push_back(rect);
        return true;
    }
    if (Contains(rejected, rect)) {
        return true;
    }
    if (Contains(accepted, rect)) {
        return false;
    }
    std::vector<int> black(rect.Width(), 0);
    std::vector<int> white(rect.Width(), 0);
    CollectStrokes(*image, rect, black, white);
    if (HasModuleGrid(black, white)) {
        accepted.push_back(rect);
        return false;
    }
    rejected.push_back(rect);
    return true;
}

void CBarcode2DExtractor::FilterByImage(std::vector<CHypothesis>& hypotheses, bool largeOnly) {
    if (!UsesEnhancement()) {
        return;
    }
    // Going backwards keeps the indices still to be visited valid when an entry is erased.
    for (int i = static_cast<int>(hypotheses.size()) - 1; i >= 0; i--) {
        const CRectangularArea& rect = hypotheses[i].Rect;
        // Both sides must exceed 99 for the large-only pass: 100 by 100 is tested, while 99 by 200
        // is kept untested.
        if (largeOnly && (rect.Width() <= largeHypothesisSide || rect.Height() <= largeHypothesisSide)) {
            continue;
        }
        if (IsRejectedByImage(rect)) {
            hypotheses.erase(hypotheses.begin() + i);
        }
    }
}

void CBarcode2DExtractor::CrowdFilter(CBarcodeList& list) {
    for (CBarcode* c = list.First(); c != nullptr;) {
        // The next node is fetched first, as it cannot be reached from a deleted candidate.
        CBarcode* next = CBarcodeList::Next(c);
        if (!IsCandidate(*c)) {
            delete c;
        }
        c = next;
    }
    // With the list sorted by top, the inner loop below can stop at the first candidate that
    // starts under the widened area.
    OxObj::SortList(list, ByTopThenLeft<CBarcode2DExtractor::CBarcode>);
    const int margin = resolution / 16;
    std::vector<CBarcode*> crowded;
    for (CBarcode* c = list.First(); c != nullptr; c = CBarcodeList::Next(c)) {
        const CRectangularArea area = Widened(*c, margin, margin);
        int count = 0;
        for (CBarcode* other = list.First(); other != nullptr && other->top < area.bottom;
             other = CBarcodeList::Next(other)) {
            // The candidate meets its own widened area and is counted too, so the limit of 4 is
            // exceeded when four others are near. At resolution 300 the margin is 18 pixels.
            if (other->Intersects(area)) {
                count++;
            }
        }
        if (count == 0) {
            OX_INTERNAL_ERROR_AT("Barcode2DExtractor", 1347);
        }
        if (count > mostCrowdNeighbours) {
            // Deletion waits until all counts are done; otherwise each removal would thin out the
            // crowd for the candidates after it.
            crowded.push_back(c);
        }
    }
    for (CBarcode* c : crowded) {
        delete c;
    }
}

// Only the rectangle is cut, not the region or the statistics. The page is not transposed, so
// vertical candidates must be turned back before they come here.
void CBarcode2DExtractor::Clip(CBarcodeList& list) {
    const CRectangularArea page(0, 0, image->Width(), image->Height());
    for (CBarcode* c = list.First(); c != nullptr;) {
        CBarcode* next = CBarcodeList::Next(c);
        static_cast<CRectangularArea&>(*c) = CRectangularArea::IntersectionOf(*c, page);
        if (c->IsEmpty()) {
            delete c;
        }
        c = next;
    }
}

// Fills an empty array in up to three passes: unbuilt horizontal candidates, built candidates of
// both directions, and grown rectangles. The first and the last run only with enhancement. Both
// candidate lists are empty afterwards.
void CBarcode2DExtractor::MakeHypotheses(std::vector<CHypothesis>& hypotheses) {
    if (!hypotheses.empty()) {
        OX_INTERNAL_ERROR_AT("Barcode2DExtractor", 320);
        return;
    }
    if (UsesEnhancement()) {
        PrepareEnhancement(horizontal);
        std::vector<CHypothesis> primitive;
        for (CBarcode* c = horizontal.First(); c != nullptr; c = CBarcodeList::Next(c)) {
            if (IsCandidate(*c)) {
                MakeHypothesis(*c, false, primitive);
                continue;
            }
            if (c->Width() < MinimumStroke() || c->Height() < MinimumStroke()) {
                continue;
            }
            // An object that fails alone may pass together with the objects lying inside it. These
            // do not extend its rectangle, so the hypothesis can still be made from the object
            // itself; the merged copy serves only the test.
            std::unique_ptr<CBarcode> merged(c->Copy());
            for (CBarcode* inner = horizontal.First(); inner != nullptr; inner = CBarcodeList::Next(inner)) {
                if (inner != c && IsInside(*inner, *c)) {
                    merged->Merge(*inner);
                }
            }
            if (IsCandidate(*merged)) {
                MakeHypothesis(*c, false, primitive);
            }
        }
        FilterByImage(primitive, false);
        // Overlapping primitive hypotheses become one.
        std::vector<bool> absorbed(primitive.size(), false);
        for (size_t i = 0; i < primitive.size(); i++) {
            if (absorbed[i]) {
                continue;
            }
            // The union is a bounding rectangle and can cover a corner that neither part did, so
            // earlier hypotheses are checked again until nothing more is absorbed. The later
            // hypothesis survives and keeps its own parameters.
            for (bool grew = true; grew;) {
                grew = false;
                for (size_t j = 0; j < i; j++) {
                    if (!absorbed[j] && primitive[j].Rect.Intersects(primitive[i].Rect)) {
                        primitive[i].Rect = CRectangularArea::UnionOf(primitive[i].Rect, primitive[j].Rect);
                        absorbed[j] = true;
                        grew = true;
                    }
                }
            }
        }
        for (size_t i = 0; i < primitive.size(); i++) {
            if (!absorbed[i]) {
                hypotheses.push_back(primitive[i]);
            }
        }
    }

    std::vector<CHypothesis> normal;
    Build(horizontal);
    CrowdFilter(horizontal);
    Clip(horizontal);
    Build(vertical);
    CrowdFilter(vertical);
    // Building and crowd filtering worked on transposed coordinates; from here on clipping and
    // hypotheses need those of the page.
    for (CBarcode* c = vertical.First(); c != nullptr; c = CBarcodeList::Next(c)) {
        c->Transpose();
    }
    Clip(vertical);
    for (CBarcode* c = horizontal.First(); c != nullptr; c = CBarcodeList::Next(c)) {
        MakeHypothesis(*c, false, normal);
    }
    for (CBarcode* c = vertical.First(); c != nullptr; c = CBarcodeList::Next(c)) {
        MakeHypothesis(*c, true, normal);
    }
    horizontal.DeleteAll();
    vertical.DeleteAll();
    // Small hypotheses stay in without a test and are read as they are; their test comes below and
    // decides only whether they are enhanced.
    FilterByImage(normal, true);
    for (const CHypothesis& n : normal) {
        // For equal rectangles the earlier hypothesis stays, along with its parameters.
        if (!HoldsRect(hypotheses, n.Rect)) {
            hypotheses.push_back(n);
        }
    }
    if (!UsesEnhancement()) {
        return;
    }
    std::vector<CHypothesis> enhanced;
    const CRectangularArea& page = store->GetExtractedObjects().PageRect();
    for (const CHypothesis& n : normal) {
        const bool large = n.Rect.Width() > largeHypothesisSide && n.Rect.Height() > largeHypothesisSide;
        // Large hypotheses still in the list have passed this test in the large-only pass, so only
        // the small ones are tested here.
        if (!large && IsRejectedByImage(n.Rect)) {
            continue;
        }
        std::vector<CRectangularArea> grown;
        Enhance(n.Rect, grown);
        for (const CRectangularArea& rect : grown) {
            const CRectangularArea clipped = CRectangularArea::IntersectionOf(rect, page);
            if (!clipped.IsEmpty() && !HoldsRect(enhanced, clipped)) {
                // The grown rectangle is read with its own hypothesis's parameters.
                enhanced.push_back(CHypothesis{clipped, n.Params});
            }
        }
    }
    // Rectangles already due for reading are dropped before the filter, which saves testing them
    // and reading them twice.
    std::erase_if(enhanced, [&](const CHypothesis& e) { return HoldsRect(hypotheses, e.Rect); });
    FilterByImage(enhanced, false);
    hypotheses.insert(hypotheses.end(), enhanced.begin(), enhanced.end());
}

// Queues all hypotheses first and recognises them in one go; the texts handed out while queuing
// are looked at only after Recognize. Expects an empty output.
void CBarcode2DExtractor::Read(const std::vector<CHypothesis>& hypotheses, CBarcodeCandidateArray& output) {
    if (output.Size() != 0) {
        OX_INTERNAL_ERROR_AT("Barcode2DExtractor", 1281);
        return;
    }
    if (hypotheses.empty()) {
        return;
    }
    std::vector<OxObj::CPtr<Barcodes::CBarcodeText>> texts;
    {
        CBarcodesRecognizer recognizer(*store, data, CProgressRange());
        const OxObj::CRect document(0, 0, store->Document->GetWidth(), store->Document->GetHeight());
        const int margin = resolution / 40;
        for (const CHypothesis& h : hypotheses) {
            // The margin is added in extraction coordinates, before scaling. At resolution 300 it
            // is 7, so with factor 2 a left edge at 100 becomes (100 - 7) x 2 = 186.
            const CRectangularArea widened = Widened(h.Rect, margin, margin);
            OxObj::CRect rect(widened.left * factor, widened.top * factor, widened.right * factor,
                              widened.bottom * factor);
            store->RectToPage(rect);
            if (rect.IsEmpty()) {
                OX_INTERNAL_ERROR_AT("Barcode2DExtractor", 1262);
                continue;
            }
            rect.Intersect(rect, document);
            if (!rect.IsEmpty()) {
                texts.push_back(recognizer.AddBarcode(rect, h.Params.Get()));
            }
        }
        recognizer.Recognize();
    }
    for (const OxObj::CPtr<Barcodes::CBarcodeText>& text : texts) {
        if (text.IsNull() || !text->HasText()) {
            continue;
        }
        // The way back reverses the steps: from the page first, then division by the factor, which
        // drops any remainder.
        OxObj::CRect rect = text->GetPageRect();
        store->RectFromPage(rect);
        output.Add(CBarcodeCandidate{
                CRectangularArea(rect.left / factor, rect.top / factor, rect.right / factor, rect.bottom / factor),
                text});
    }
}

void CBarcode2DExtractor::Extract(CImagesAndObjectsStore& pageStore, CImagePreprocessingData* preprocessing,
                                  IBarcodeParameters* barcodeParams, CBarcodeCandidateArray& output, int) {
    store = &pageStore;
    data = preprocessing;
    CExtractedImageObjects& objects = pageStore.GetExtractedObjects();
    resolution = objects.ExtractionResolution();
    // A sixteenth of the resolution, but at least 8: 18 at resolution 300 and 8 at 100, where the
    // division gives only 6.
    minimumStroke = std::max(8, resolution / 16);
    params = barcodeParams;
    if (!IsEnabled(barcodeParams)) {
        return;
    }
    factor = ReductionFactorOf(pageStore, "Barcode2DExtractor", 1399);
    image = ExtractionImageOf(pageStore);
    // Read refuses an output that already holds entries, so it is emptied before the run.
    output.Empty();
    CollectFromObjects(objects.Objects());
    CollectFromObjects(objects.Noise());
    CollectFromSeparators(objects.BlackSeparators());
    CollectFromDottedSeparators(objects.DottedSeparators());
    std::vector<CHypothesis> hypotheses;
    MakeHypotheses(hypotheses);
    Read(hypotheses, output);
}
