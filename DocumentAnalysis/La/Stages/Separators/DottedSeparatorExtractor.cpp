/*
 * Finds rows of dots among connected components and turns them into dotted separators with a
 * quality. Both directions run through the same code in a frame where the row lies along x;
 * vertical input is transposed on entry and back on output. FindSeparators rates the components,
 * builds zones from the sure dots, collects rows from the candidates in each zone, then corrects,
 * merges and scores them. Filter afterwards weighs the rows against their neighbours, against
 * words and against rows of the other direction. The dot flags live in the components and are
 * overwritten by each direction's pass, so a pass must finish its scoring before the next one
 * starts.
 */
#include "Stages/Separators/DottedSeparatorExtractor.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Export/RationalFunctions.h"
#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "Core/Objects/SimpleImageObjectClassifier.h"
#include "UnSup/ProfileFunctions.h"
#include "UnSup/Quality.h"

namespace {

// A row needs at least this many dots.
constexpr int minimalDotCount = 5;
// Runs closer than this many times (length + mean gap) are joined.
constexpr int gapFactor = 2;
// Length over thickness of a row of dots at the edge of acceptance.
constexpr int lengthRatioReference = 5;
// Qualities below this level drop a separator.
constexpr int dropLevel = 512;
// A dot quality from this level on marks a sure dot.
constexpr int sureDotLevel = 768;

// A component in the frame of one direction: along is x, across is y.
struct CDot {
    // Serves as the identity of the dot: rows are found to share a dot by comparing this pointer,
    // not the rectangles.
    CConnectedComponent* component;
    // The rectangle in the frame of the direction, so it differs from the component's own
    // rectangle in a vertical pass.
    CRectangularArea r;
    int Length() const { return r.Width(); }
    int Thickness() const { return r.Height(); }
};

// Half-open: low belongs to the interval, high does not.
struct CInterval {
    int low;
    int high;
    bool Contains(int v) const { return v >= low && v < high; }
};

struct CZone {
    CRectangularArea rect;
    CInterval thickness;
    // The main interval comes first; ExpandZone and SeparatorsOfZone rely on index 0 being it.
    std::vector<CInterval> lengths;
};

// A separator under construction, in the frame of its direction.
struct CRawSeparator {
    std::vector<CDot> dots;
    CRectangularArea rect;
    CQuality quality;
};

// The runs [s, e) of indexes whose values exceed the level.
std::vector<CInterval> RunsAbove(const std::vector<int>& values, int level) {
    std::vector<CInterval> runs;
    const int count = static_cast<int>(values.size());
    int i = 0;
    while (i < count) {
        // Values are integers, so the first one not less than level + 1 is the first above the
        // level. For 0 2 3 0 1 and level 0 the runs are [1, 3) and [4, 5).
        const int start = SkipWhileLess(values.data(), i, count, level + 1);
        if (start >= count) {
            break;
        }
        const int end = SkipWhileGreater(values.data(), start, count, level);
        runs.push_back({start, end});
        i = end;
    }
    return runs;
}

// The run around the first maximum of [from, to) of the values above
// floor(maximum x ratio); false when there is none.
bool PeakRun(const std::vector<int>& values, int from, int to, const OxObj::rational& ratio, CInterval& run,
             int& maximumIndex) {
    if (from >= to) {
        return false;
    }
    const int m = FindMaximumIndex(values.data(), from, to);
    // A maximum of 10 with ratio 1/4 gives a threshold of 2, so the run goes on while values are 3
    // or more. With ratio 0 it goes on while values are not zero.
    const int t = static_cast<int>(DivideFloor(std::int64_t(values[m]) * ratio.numerator, ratio.denominator));
    // With the ratios used here this happens when the range holds nothing but zeros.
    if (values[m] <= t) {
        return false;
    }
    // The run reaches the edge of the range when no value on that side falls to the threshold.
    int s = from;
    for (int i = m - 1; i >= from; i--) {
        if (values[i] <= t) {
            s = i + 1;
            break;
        }
    }
    int e = to;
    for (int i = m; i < to; i++) {
        if (values[i] <= t) {
            e = i;
            break;
        }
    }
    run = {s, e};
    maximumIndex = m;
    return s < e;
}

std::int64_t SumOver(const std::vector<int>& values, const CInterval& run) {
    return SumRange(values.data(), run.low, run.high);
}

// The typical range of the dots' thicknesses: the peak run, widened by neighbouring
// peaks of at least 2/3 of its height that lie close.
CInterval TypicalRange(const std::vector<int>& values) {
    CInterval main{0, 0};
    int m = 0;
    if (!PeakRun(values, 0, static_cast<int>(values.size()), OxObj::rational(0), main, m)) {
        // The caller must have counted at least one dot in the profile; without one there is no
        // peak to return.
        OX_INTERNAL_ERROR_AT("DottedSeparatorExtractor", 0);
    }
    const std::int64_t total = SumRange(values.data(), 0, static_cast<int>(values.size()));
    CInterval result = main;
    // A main run holding more than two thirds of the dots stands alone. With 10 dots in total, 7
    // in the main run end the search, while 6 let the side peaks be looked at.
    if (3 * SumOver(values, main) <= 2 * total) {
        const int w = main.high - main.low;
        CInterval side{0, 0};
        int ms = 0;
        // The side peak may be at most one and a half main run widths away. Taking its low end
        // also takes in the empty values between the two runs, so the result stays one interval.
        if (PeakRun(values, 0, main.low, OxObj::rational(0), side, ms) && 3 * values[ms] >= 2 * values[m] &&
            2 * (m - ms) <= 3 * w) {
            result.low = side.low;
        }
        if (PeakRun(values, main.high, static_cast<int>(values.size()), OxObj::rational(0), side, ms) &&
            3 * values[ms] >= 2 * values[m] && 2 * (ms - m) <= 3 * w) {
            result.high = side.high;
        }
    }
    return result;
}

// The typical intervals of the dots' lengths: the main peak run at a quarter of its
// maximum, with a strong side run when only one side has one.
std::vector<CInterval> TypicalIntervals(const std::vector<int>& values) {
    const OxObj::rational quarter(1, 4);
    CInterval main{0, 0};
    int m = 0;
    if (!PeakRun(values, 0, static_cast<int>(values.size()), quarter, main, m)) {
        return {};
    }
    CInterval left{0, 0}, right{0, 0};
    int ml = 0, mr = 0;
    const bool leftStrong = PeakRun(values, 0, main.low, quarter, left, ml) && values[ml] > values[m] / 3;
    const bool rightStrong = PeakRun(values, main.high, static_cast<int>(values.size()), quarter, right, mr) &&
                             values[mr] > values[m] / 3;
    std::vector<CInterval> result{main};
    // Two strong sides cancel each other: the lengths then spread to both sides of the peak, and
    // just the main interval is kept. With a maximum of 10, a side is strong from 4 on.
    if (leftStrong != rightStrong) {
        result.push_back(leftStrong ? left : right);
    }
    return result;
}

int CeilHalf(int v) { return static_cast<int>(DivideCeiling(v, 2)); }
int CeilQuarter(int v) { return static_cast<int>(DivideCeiling(v, 4)); }

void SortByAcross(std::vector<CDot>& dots) {
    std::sort(dots.begin(), dots.end(), [](const CDot& a, const CDot& b) { return a.r.top < b.r.top; });
}

void SortAlong(std::vector<CDot>& dots) {
    std::sort(dots.begin(), dots.end(), [](const CDot& a, const CDot& b) {
        return a.r.left != b.r.left ? a.r.left < b.r.left : a.r.top < b.r.top;
    });
}

CRectangularArea UnionOf(const std::vector<CDot>& dots) {
    CRectangularArea u;
    for (const CDot& dot : dots) {
        u.Union(u, dot.r);
    }
    return u;
}

// Rows of pixels must really be shared; dots whose edges only touch do not overlap.
bool AcrossOverlap(const CDot& a, const CDot& b) { return a.r.top < b.r.bottom && b.r.top < a.r.bottom; }

// Thickness-class zones of one direction's dots.
std::vector<CZone> FindZones(std::vector<CDot> dots, const CRectangularArea& area) {
    std::vector<CZone> zones;
    if (dots.empty()) {
        return zones;
    }
    const int n = area.Height();
    // One slot more than the height, because a dot can be as thick as the whole area.
    std::vector<int> thicknesses(n + 1, 0);
    for (const CDot& dot : dots) {
        thicknesses[std::min(dot.Thickness(), n)]++;
    }
    SortByAcross(dots);
    // A class is a run of neighbouring thicknesses that occur. Thicknesses 3, 4, 5 and 9 give the
    // classes [3, 6) and [9, 10), which are searched for zones separately.
    for (const CInterval& thicknessClass : RunsAbove(thicknesses, 0)) {
        std::vector<CDot> classDots;
        for (const CDot& dot : dots) {
            if (thicknessClass.Contains(dot.Thickness())) {
                classDots.push_back(dot);
            }
        }
        // Difference array: plus one where a dot begins, minus one where it ends, so that the
        // running sums give the number of dots crossing each line. The extra slot takes dots that
        // end on the area's lower edge. The indexes are valid because the dots were selected
        // inside the area.
        std::vector<int> coverage(n + 1, 0);
        for (const CDot& dot : classDots) {
            coverage[dot.r.top - area.top]++;
            coverage[dot.r.bottom - area.top]--;
        }
        AccumulateSums(coverage.data(), 0, n + 1);
        std::size_t cursor = 0;
        // Level 2 means that at least three dots of the class must cross a line for it to belong
        // to a band.
        for (const CInterval& relative : RunsAbove(coverage, 2)) {
            const int b0 = relative.low + area.top, b1 = relative.high + area.top;
            // Bands come in ascending order, so dots at the head that end before this band cannot
            // meet a later one. The cursor stops at the first dot that reaches further, which is
            // why the loop below still tests each dot against the band.
            while (cursor < classDots.size() && classDots[cursor].r.bottom <= b0) {
                cursor++;
            }
            const CRectangularArea band(area.left, b0, area.right, b1);
            CZone zone;
            std::vector<int> thicknessProfile(thicknessClass.high, 0);
            std::vector<int> lengthProfile(area.Width() + 1, 0);
            for (std::size_t i = cursor; i < classDots.size() && classDots[i].r.top < b1; i++) {
                const CDot& dot = classDots[i];
                if (!dot.r.Intersects(band)) {
                    continue;
                }
                // The zone is the union of whole dots, so it can stick out of the band that
                // selected them.
                zone.rect.Union(zone.rect, dot.r);
                thicknessProfile[dot.Thickness()]++;
                lengthProfile[std::min(dot.Length(), area.Width())]++;
            }
            if (zone.rect.IsEmpty()) {
                continue;
            }
            zone.thickness = TypicalRange(thicknessProfile);
            zone.lengths = TypicalIntervals(lengthProfile);
            // One counted dot is enough for an interval, since a quarter of a positive maximum,
            // rounded down, is below that maximum.
            if (zone.lengths.empty()) {
                OX_INTERNAL_ERROR_AT("DottedSeparatorExtractor", 0);
            }
            zones.push_back(zone);
        }
    }
    return zones;
}

// Widens a zone's intervals and rectangle, from the values it had before.
void ExpandZone(CZone& zone, const CRectangularArea& area) {
    // Copies, because the loop over the lengths below overwrites the main interval while its old
    // ends are still needed.
    const CInterval t = zone.thickness;
    const CInterval a = zone.lengths[0];
    const int mt = (t.low + t.high) / 2;
    const int ml = (a.low + a.high) / 2;
    // A thickness interval [3, 6) has the middle 4 and widens by max(1, 2, 1) = 2 to [1, 8). The
    // minimum of 1 gives some tolerance even to a single thin value.
    const int d = std::max({1, CeilHalf(t.high - t.low), CeilQuarter(mt)});
    zone.thickness = {t.low - d, t.high + d};
    // The margin comes from the main interval and is applied to the side interval as well. A main
    // interval [4, 7) widens by 2 to [2, 9).
    const int e = std::max({1, CeilHalf(a.high - a.low), CeilQuarter(ml)});
    for (CInterval& length : zone.lengths) {
        length = {length.low - e, length.high + e};
    }
    const int across = std::max({1, CeilHalf(t.high), CeilHalf(mt)});
    // Along the row the zone grows by eight old dot lengths, 56 for the interval [4, 7), so that
    // doubtful dots beyond the last sure one can still be found. Across, it grows by about half a
    // thickness only, to stay on the row.
    const int along = std::max({1, 8 * a.high, CeilHalf(ml)});
    zone.rect.Inflate(along, across);
    zone.rect = CRectangularArea::IntersectionOf(zone.rect, area);
}

// The separators of one zone from the candidates inside it.
void SeparatorsOfZone(const CZone& zone, const std::vector<CDot>& candidates, std::size_t& cursor,
                      std::vector<CRawSeparator>& output) {
    // The cursor is shared by successive calls. This works only while zones and candidates are
    // both sorted by top: a candidate above this zone is then above the later ones too. Candidates
    // inside are not consumed, so overlapping zones can pick the same dot, which MergeSharing
    // sorts out.
    while (cursor < candidates.size() && candidates[cursor].r.top < zone.rect.top) {
        cursor++;
    }
    std::vector<CDot> inside;
    for (std::size_t i = cursor; i < candidates.size() && candidates[i].r.top < zone.rect.bottom; i++) {
        const CDot& c = candidates[i];
        // The dot must fit wholly, which also keeps the indexes of the coverage array below within
        // the zone's width.
        const bool within = c.r.left >= zone.rect.left && c.r.right <= zone.rect.right && c.r.top >= zone.rect.top &&
                            c.r.bottom <= zone.rect.bottom;
        if (!within || !zone.thickness.Contains(c.Thickness())) {
            continue;
        }
        if (std::none_of(zone.lengths.begin(), zone.lengths.end(),
                         [&](const CInterval& l) { return l.Contains(c.Length()); })) {
            continue;
        }
        inside.push_back(c);
    }
    if (inside.empty()) {
        return;
    }
    SortAlong(inside);
    const int extent = zone.rect.Width();
    // Number of dots over each position along the zone, again from starts and ends; the stretches
    // covered by at least one dot become the first runs.
    std::vector<int> coverage(extent + 1, 0);
    for (const CDot& c : inside) {
        coverage[c.r.left - zone.rect.left]++;
        coverage[c.r.right - zone.rect.left]--;
    }
    AccumulateSums(coverage.data(), 0, extent + 1);
    std::vector<CInterval> runs = RunsAbove(coverage, 0);
    for (CInterval& run : runs) {
        run = {run.low + zone.rect.left, run.high + zone.rect.left};
    }
    // Runs closer than twice the dot length plus the mean gap are one separator.
    const int l = zone.lengths[0].high;
    // Histogram of the gaps between neighbouring runs. Gaps of eight dot lengths or more are left
    // out, so that a wide break between two rows does not raise the mean.
    std::vector<int> gaps(std::max(8 * l, 1), 0);
    for (std::size_t i = 1; i < runs.size(); i++) {
        const int gap = runs[i].low - runs[i - 1].high;
        if (gap >= 0 && gap < 8 * l) {
            gaps[gap]++;
        }
    }
    const double meanGap = WeightedMeanIndex(gaps.data(), 0, 8 * l);
    const int g = static_cast<int>(meanGap >= 0 ? std::floor(meanGap + 0.5) : std::ceil(meanGap - 0.5));
    // With a dot length of 9 and a mean gap of 6 the limit is 30: a gap of 29 is bridged, one of
    // 30 separates two rows.
    const int limit = gapFactor * (l + g);
    // Goes backwards so that erasing a run leaves the indexes still to be visited unchanged. The
    // extended end is carried on to the previous run if that one joins too.
    for (std::size_t i = runs.size(); i-- > 1;) {
        if (runs[i].low - runs[i - 1].high < limit) {
            runs[i - 1].high = runs[i].high;
            runs.erase(runs.begin() + i);
        }
    }
    // One pass over the dots serves all the runs, since both are ordered along the row.
    std::size_t next = 0;
    for (const CInterval& run : runs) {
        CRawSeparator separator;
        while (next < inside.size() && inside[next].r.left < run.high) {
            const CDot& c = inside[next];
            if (c.r.left >= run.low && c.r.right <= run.high) {
                separator.dots.push_back(c);
            }
            next++;
        }
        if (!separator.dots.empty()) {
            separator.rect = UnionOf(separator.dots);
            output.push_back(separator);
        }
    }
}

// Gap along from an earlier dot to a later one.
int GapAlong(const CDot& earlier, const CDot& later) { return later.r.left - earlier.r.right; }

// Removes stray end dots and dots off the row.
void Correct(CRawSeparator& separator) {
    std::vector<CDot>& dots = separator.dots;
    SortAlong(dots);
    bool removed = false;
    if (dots.size() >= 3) {
        const int g12 = GapAlong(dots[0], dots[1]), g23 = GapAlong(dots[1], dots[2]);
        // An end gap of 21 beside a gap of 10 drops the end dot, one of 20 does not. The inner gap
        // must be positive, or touching dots would make any end gap look too large.
        if (g23 > 0 && g12 > 2 * g23) {
            dots.erase(dots.begin());
            removed = true;
        }
    }
    if (dots.size() >= 3) {
        const std::size_t k = dots.size();
        const int before = GapAlong(dots[k - 3], dots[k - 2]), last = GapAlong(dots[k - 2], dots[k - 1]);
        if (before > 0 && last > 2 * before) {
            dots.pop_back();
            removed = true;
        }
    }
    if (dots.size() >= 3) {
        std::size_t i = 1;
        while (i + 1 < dots.size()) {
            // An inner dot goes only if its neighbours agree with each other but not with it. The
            // index stays where it is after a removal, so the next dot is compared with the same
            // predecessor.
            if (!AcrossOverlap(dots[i], dots[i - 1]) && !AcrossOverlap(dots[i], dots[i + 1]) &&
                AcrossOverlap(dots[i - 1], dots[i + 1])) {
                dots.erase(dots.begin() + i);
                removed = true;
            } else {
                i++;
            }
        }
        if (dots.size() >= 3 && !AcrossOverlap(dots[dots.size() - 1], dots[dots.size() - 2])) {
            dots.pop_back();
            removed = true;
        }
        if (dots.size() >= 3 && !AcrossOverlap(dots[0], dots[1])) {
            dots.erase(dots.begin());
            removed = true;
        }
    }
    // The rectangle must follow the dots, because the merging and the quality both work from it.
    if (removed) {
        separator.rect = UnionOf(dots);
    }
}

// Separators that overlap and share a dot become one; every dot stays once.
void MergeSharing(std::vector<CRawSeparator>& separators) {
    std::sort(separators.begin(), separators.end(), [](const CRawSeparator& a, const CRawSeparator& b) {
        return a.rect.left != b.rect.left ? a.rect.left < b.rect.left : a.rect.top < b.rect.top;
    });
    // Merged separators are only marked here and left out at the end, so that indexes and
    // references stay valid during the search.
    std::vector<bool> gone(separators.size(), false);
    for (std::size_t i = 0; i < separators.size(); i++) {
        if (gone[i]) {
            continue;
        }
        bool merged = true;
        // After a merge the dots and the rectangle have grown and may reach separators that were
        // passed over before, so the scan starts again with a new set of own dots.
        while (merged) {
            merged = false;
            CRawSeparator& s = separators[i];
            std::unordered_set<const CConnectedComponent*> own;
            for (const CDot& dot : s.dots) {
                own.insert(dot.component);
            }
            // The order by left edge allows the early stop: no later separator can begin before
            // the right edge once one begins beyond it.
            for (std::size_t j = i + 1; j < separators.size() && separators[j].rect.left < s.rect.right; j++) {
                if (gone[j] || !separators[j].rect.Intersects(s.rect)) {
                    continue;
                }
                CRawSeparator& t = separators[j];
                const std::size_t before = t.dots.size();
                // The shared dots are taken out of the other separator before the rest is
                // appended, which keeps each dot single. An unchanged count means that nothing was
                // shared, and both stay.
                t.dots.erase(std::remove_if(t.dots.begin(), t.dots.end(),
                                            [&](const CDot& dot) { return own.count(dot.component) != 0; }),
                             t.dots.end());
                if (t.dots.size() == before) {
                    continue;
                }
                s.dots.insert(s.dots.end(), t.dots.begin(), t.dots.end());
                s.rect.Union(s.rect, t.rect);
                gone[j] = true;
                merged = true;
                break;
            }
        }
    }
    std::vector<CRawSeparator> kept;
    for (std::size_t i = 0; i < separators.size(); i++) {
        if (!gone[i]) {
            kept.push_back(std::move(separators[i]));
        }
    }
    separators.swap(kept);
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int RoundedHalfAwayFromZero(double v) { return static_cast<int>(v >= 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5)); }

// 1024 at or below lo, 0 at or above hi, falling linearly between.
CQuality FallingBetween(std::int64_t v, std::int64_t lo, std::int64_t hi) {
    if (v <= lo) {
        return CQuality::Maximum;
    }
    if (v >= hi) {
        return CQuality::Minimum;
    }
    // Reached only with lo < v < hi, so the divisor is positive. For lo 10, hi 30 and v 15 the
    // ratio is 15/20, which is 768 of 1024.
    return CQuality::FromRatio(static_cast<double>(hi - v), static_cast<double>(hi - lo));
}

CQuality RegularityQuality(const std::vector<CDot>& dots, int len, int th) {
    const int n = static_cast<int>(dots.size());
    CQuality q = CQuality::Maximum;
    if (n < 3) {
        return q;
    }
    // Histograms of how far the centre moves between a dot's two neighbours, across in a and along
    // in b. Sums of opposite edges stand for doubled centres, which avoids halves. The offsets 2 *
    // th and 2 * len shift negative differences into the index range.
    std::vector<int> a(4 * th + 1, 0), b(4 * len + 1, 0);
    for (int i = 1; i + 1 < n; i++) {
        // Compares dots two places apart, so a row that alternates regularly, such as long and
        // short dashes, still counts as even.
        const int da = (dots[i + 1].r.top + dots[i + 1].r.bottom) - (dots[i - 1].r.top + dots[i - 1].r.bottom) + 2 * th;
        const int db =
                (dots[i + 1].r.left + dots[i + 1].r.right) - (dots[i - 1].r.left + dots[i - 1].r.right) + 2 * len;
        a[std::clamp(da, 0, 4 * th)]++;
        b[std::clamp(db, 0, 4 * len)]++;
    }
    int thicknessSum = 0;
    for (const CDot& dot : dots) {
        thicknessSum += dot.Thickness();
    }
    const int avg = thicknessSum / n;
    // The upper limits below grow with the number of dots, up to 20.
    const int k = std::min(n, 20);
    const int vA = RoundedHalfAwayFromZero(IndexVariance(a.data(), 0, 4 * th + 1));
    // With a mean thickness of 4 and 10 dots, a variance up to 2 costs nothing and one of 160 or
    // more brings the quality to zero.
    q = CQuality::Product(q, FallingBetween(vA, avg / 2, 4 * k * avg));
    const int vB = RoundedHalfAwayFromZero(IndexVariance(b.data(), 0, 4 * len + 1));
    // The mean step in the same doubled units. A length of 200 with 11 dots gives 40, so the
    // variance along is rated between 16 and 880.
    const std::int64_t h = (2 * len) / (n - 1);
    q = CQuality::Product(q, FallingBetween(vB, h * h / 100, k * h * h / 20));
    // Odd and even steps are summed apart, to compare their means. Steps of 10, 30, 10, 30 give a
    // ratio of 3, the lower end of the range in which the quality falls. The doubled units cancel
    // out in the ratio.
    std::int64_t sums[2] = {0, 0};
    int counts[2] = {0, 0};
    for (int i = 1; i < n; i++) {
        const int distance = (dots[i].r.left + dots[i].r.right) - (dots[i - 1].r.left + dots[i - 1].r.right);
        sums[(i - 1) % 2] += distance;
        counts[(i - 1) % 2]++;
    }
    // Both means must be positive, since the smaller one becomes a divisor.
    if (sums[0] >= 1 && counts[0] >= 1 && sums[1] >= 1 && counts[1] >= 1) {
        const OxObj::rational m1 = SafeMakeRational(sums[0], counts[0]);
        const OxObj::rational m2 = SafeMakeRational(sums[1], counts[1]);
        const OxObj::rational hi = RationalMax(m1, m2), lo = MinRational(m1, m2);
        const OxObj::rational r = SafeMakeRational(std::int64_t(hi.numerator) * lo.denominator,
                                                   std::int64_t(hi.denominator) * lo.numerator);
        q = CQuality::Product(
                q, CQualityRange<OxObj::rational>(OxObj::rational(3), OxObj::rational(12)).FallingQuality(r));
    }
    return q;
}

CQuality SeparatorQuality(CRawSeparator& separator) {
    std::vector<CDot>& dots = separator.dots;
    SortAlong(dots);
    const int n = static_cast<int>(dots.size());
    // Needed although short rows were dropped before, because the corrections can take a row below
    // five dots. The caller discards a quality of zero.
    if (n < minimalDotCount) {
        return CQuality::Minimum;
    }
    // Five dots give 15/20 and nine give 19/20; from ten on the count costs nothing.
    const int q1 = n < 2 * minimalDotCount ? int(CQuality::FromRatio(n + 2 * minimalDotCount, 4 * minimalDotCount))
                                           : CQuality::Maximum;
    int sure = 0;
    for (const CDot& dot : dots) {
        // Reads the flag set by the current direction's rating, so the score must be taken before
        // the other direction is processed.
        if ((dot.component->Statistics().flags & DotComponentFlag) != 0) {
            sure++;
        }
    }
    const CQuality q2 = CQualityRange<OxObj::rational>(OxObj::rational(1, 5), OxObj::rational(4, 5))
                                .RisingQuality(OxObj::rational(sure, n));
    const int len = separator.rect.Width(), th = std::max(1, separator.rect.Height());
    CQuality q3 = CQuality::Minimum;
    // Rows shorter than five times their thickness get zero at once. The range begins at -10 so
    // that a ratio of 5 already lies three quarters of the way up, and a row just accepted is
    // lowered only mildly.
    if (len >= lengthRatioReference * th) {
        q3 = CQualityRange<OxObj::rational>(OxObj::rational(-2 * lengthRatioReference),
                                            OxObj::rational(2 * lengthRatioReference))
                     .RisingQuality(OxObj::rational(len, th));
    }
    const CQuality q4 = RegularityQuality(dots, len, th);
    // The factors multiply, so a zero in one of them rejects the row whatever the others say.
    return CQuality::Product(CQuality::Product(CQuality::Product(q2, q1), q3), q4);
}

// The dot test of the legacy pipeline for vertical rows: the classifier's test on the
// untransposed component, with every component below 2 points a dot.
CQuality LegacyDotQuality(const CRectangularArea& r, const CComponentStatistics& statistics, int resolution) {
    if (r.MaxSide() < FractionOfPointsToPixels(OxObj::rational(2), resolution)) {
        return CQuality::Maximum;
    }
    return RateDot(false, resolution, r, statistics, dropLevel);
}

void SetDots(CDottedSeparatorImageObject& separator, const std::vector<CConnectedComponent*>& dots) {
    CConnectedComponentList fresh;
    for (CConnectedComponent* dot : dots) {
        fresh.AddLast(dot);
    }
    separator.Dots().DeleteAll();
    MoveComponents(fresh, separator.Dots());
}

// The dots' intervals along a separator.
std::vector<CInterval> AlongIntervals(const CDottedSeparatorImageObject& separator) {
    std::vector<CInterval> intervals;
    for (const CConnectedComponentList::CNode* node = separator.Dots().First(); node != nullptr; node = node->next) {
        const CRectangularArea r = node->payload->Rect();
        intervals.push_back(separator.IsVertical() ? CInterval{r.top, r.bottom} : CInterval{r.left, r.right});
    }
    return intervals;
}

} // namespace

// Returns -1 for a separator without dots. Lengths 3, 4 and 4 give 4.
int GetAverageDotLength(const CDottedSeparatorImageObject& separator) {
    const std::vector<CInterval> intervals = AlongIntervals(separator);
    if (intervals.empty()) {
        return -1;
    }
    int sum = 0;
    for (const CInterval& i : intervals) {
        sum += i.high - i.low;
    }
    return DivideRoundedAwayFromZero(sum, static_cast<int>(intervals.size()));
}

// Mean distance between the middles of successive dots, or -1 when fewer than two remain. Dots at
// [0, 4), [10, 14) and [20, 24) have the middles 2, 12 and 22 and give 10.
int GetAverageDotPitch(const CDottedSeparatorImageObject& separator) {
    std::vector<CInterval> intervals = AlongIntervals(separator);
    std::sort(intervals.begin(), intervals.end(), [](const CInterval& a, const CInterval& b) { return a.low < b.low; });
    for (std::size_t i = intervals.size(); i-- > 1;) {
        CInterval& earlier = intervals[i - 1];
        const CInterval& later = intervals[i];
        // Intervals that overlap or touch count as one dot; otherwise a dot broken into pieces
        // would shorten the pitch.
        if (later.low <= earlier.high && later.high >= earlier.low) {
            earlier = {std::min(earlier.low, later.low), std::max(earlier.high, later.high)};
            intervals.erase(intervals.begin() + i);
        }
    }
    if (intervals.size() < 2) {
        return -1;
    }
    int sum = 0;
    for (std::size_t i = 1; i < intervals.size(); i++) {
        sum += (intervals[i].low + intervals[i].high) / 2 - (intervals[i - 1].low + intervals[i - 1].high) / 2;
    }
    return DivideRoundedAwayFromZero(sum, static_cast<int>(intervals.size()) - 1);
}

// The list must hold qualified objects only, as the cast is not checked. A quality of exactly 512
// stays.
void DeleteWeakDottedSeparators(CImageObjectList& list) {
    CImageObject* object = list.First();
    while (object != nullptr) {
        // Taken before the deletion, since the object carries its own link to the next one.
        CImageObject* next = CImageObjectList::Next(object);
        if (static_cast<CQualifiedImageObject*>(object)->Quality() < dropLevel) {
            delete object;
        }
        object = next;
    }
}

CDottedSeparatorExtractor::CDottedSeparatorExtractor(const Rgn::CRegion& area, int resolution)
    : area(area), resolution(resolution) {}

// Horizontal separators come first in the output, then the vertical ones.
void CDottedSeparatorExtractor::Extract(const CConnectedComponentList& components, CImageObjectList& output) {
    output.DeleteAll();
    CImageObjectList horizontal, vertical;
    ExtractRaw(components, horizontal, vertical);
    Filter(components, horizontal, vertical);
    output.AddListLast(horizontal);
    output.AddListLast(vertical);
}

// Both passes look at the same components, so a dot can end up in a horizontal and a vertical
// separator at once. FilterByContext settles such cases.
void CDottedSeparatorExtractor::ExtractRaw(const CConnectedComponentList& components, CImageObjectList& horizontal,
                                           CImageObjectList& vertical) {
    FindSeparators(components, true, horizontal);
    FindSeparators(components, false, vertical);
    DeleteWeakDottedSeparators(horizontal);
    DeleteWeakDottedSeparators(vertical);
}

void CDottedSeparatorExtractor::FindSeparators(const CConnectedComponentList& components, bool horizontal,
                                               CImageObjectList& output) const {
    output.DeleteAll();
    const OxObj::CRect bounds = area.GetBoundingRect();
    const CRectangularArea areaRect(bounds.left, bounds.top, bounds.right, bounds.bottom);
    const CRectangularArea frameArea = TransposeIfVertical(horizontal, areaRect);
    // Selection and dot rating.
    std::vector<CDot> selected;
    for (const CConnectedComponentList::CNode* node = components.First(); node != nullptr; node = node->next) {
        CConnectedComponent* component = node->payload;
        const CRectangularArea r = component->Rect();
        // Dots must lie inside the region itself, not just its bounding rectangle. The bounds also
        // guarantee that the profiles in FindZones are indexed within their size.
        if (r.left < areaRect.left || r.top < areaRect.top || r.right > areaRect.right || r.bottom > areaRect.bottom ||
            !area.ContainsRect(r.ToRect())) {
            continue;
        }
        CComponentStatistics statistics = component->Statistics();
        // Clears the rating left by an earlier pass, which may have been for the other direction.
        statistics.flags &= static_cast<std::uint16_t>(~(DotComponentFlag | NoDotComponentFlag));
        const CQuality q = legacyMode && !horizontal ? LegacyDotQuality(r, statistics, resolution)
                                                     : RateDot(!horizontal, resolution, r, statistics, dropLevel);
        // Three outcomes: from 768 on a sure dot, below 512 no dot, and between them neither flag.
        // A component of the last kind can fill a row but cannot found a zone.
        if (q >= sureDotLevel) {
            statistics.flags |= DotComponentFlag;
        } else if (q < dropLevel) {
            statistics.flags |= NoDotComponentFlag;
        }
        component->SetStatistics(statistics);
        selected.push_back({component, TransposeIfVertical(horizontal, r)});
    }
    // The sure dots are contained in the candidates: the zones come from the former, the rows from
    // the latter.
    std::vector<CDot> dots, candidates;
    for (const CDot& dot : selected) {
        const std::uint16_t flags = dot.component->Statistics().flags;
        if ((flags & DotComponentFlag) != 0) {
            dots.push_back(dot);
        }
        if ((flags & NoDotComponentFlag) == 0) {
            candidates.push_back(dot);
        }
    }
    std::vector<CZone> zones = FindZones(dots, frameArea);
    for (CZone& zone : zones) {
        ExpandZone(zone, frameArea);
    }
    // SeparatorsOfZone moves a common cursor forward only, so zones and candidates must both be in
    // order of their top. Sorting has to follow the expansion, which changes the tops.
    std::stable_sort(zones.begin(), zones.end(),
                     [](const CZone& a, const CZone& b) { return a.rect.top < b.rect.top; });
    SortByAcross(candidates);
    std::vector<CRawSeparator> separators;
    std::size_t cursor = 0;
    for (const CZone& zone : zones) {
        SeparatorsOfZone(zone, candidates, cursor, separators);
    }
    separators.erase(std::remove_if(separators.begin(), separators.end(),
                                    [](const CRawSeparator& s) { return s.dots.size() < minimalDotCount; }),
                     separators.end());
    for (CRawSeparator& separator : separators) {
        Correct(separator);
    }
    // Neighbouring zones can yield the same row twice or in overlapping parts. The second
    // correction below is needed because a merged row has new ends and new neighbours.
    MergeSharing(separators);
    for (CRawSeparator& separator : separators) {
        Correct(separator);
        separator.quality = SeparatorQuality(separator);
        if (separator.quality == 0) {
            continue;
        }
        CDottedSeparatorImageObject* object = new CDottedSeparatorImageObject();
        // Transposes back from the frame of the direction to page coordinates.
        object->SetRect(TransposeIfVertical(horizontal, separator.rect));
        object->SetFlags(horizontal ? 0 : ImageObjectVerticalFlag);
        object->SetQuality(separator.quality);
        std::vector<CConnectedComponent*> components;
        for (const CDot& dot : separator.dots) {
            components.push_back(dot.component);
        }
        SetDots(*object, components);
        output.AddLast(object);
    }
}

// Rows crowded by parallel ones are rated down and deleted first, so that the words are built with
// the remaining separators alone. The word lists are sorted by position, each for its own
// direction, before the rows are compared with them.
void CDottedSeparatorExtractor::Filter(const CConnectedComponentList& components, CImageObjectList& horizontal,
                                       CImageObjectList& vertical) {
    FilterBySeparators(horizontal);
    FilterBySeparators(vertical);
    DeleteWeakDottedSeparators(horizontal);
    DeleteWeakDottedSeparators(vertical);
    CImageObjectList horizontalWords, verticalWords;
    BuildWords(components, horizontal, vertical, horizontalWords, verticalWords);
    OxObj::SortList(horizontalWords, [](const CImageObject* a, const CImageObject* b) {
        return CRectangularArea::CompareByPosition(true)(a->Rect(), b->Rect());
    });
    OxObj::SortList(verticalWords, [](const CImageObject* a, const CImageObject* b) {
        return CRectangularArea::CompareByPosition(false)(a->Rect(), b->Rect());
    });
    FilterByWords(horizontal, vertical, horizontalWords, verticalWords);
    FilterByContext(horizontal, vertical);
}

void CDottedSeparatorExtractor::FilterBySeparators(CImageObjectList& list) const {
    if (list.First() == nullptr) {
        return;
    }
    // The first object decides the direction for the whole list, so a list must not mix
    // directions.
    const bool horizontal = !list.First()->IsVertical();
    const auto frame = [&](const CImageObject* o) { return TransposeIfVertical(horizontal, o->Rect()); };
    OxObj::SortList(list, [&](const CImageObject* a, const CImageObject* b) {
        const CRectangularArea ra = frame(a), rb = frame(b);
        return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
    });
    std::vector<CImageObject*> all;
    for (CImageObject* o = list.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        all.push_back(o);
    }
    std::vector<CQuality> factors;
    for (CImageObject* object : all) {
        const CDottedSeparatorImageObject& s = *static_cast<CDottedSeparatorImageObject*>(object);
        int thicknessSum = 0, count = 0;
        for (const CConnectedComponentList::CNode* node = s.Dots().First(); node != nullptr; node = node->next) {
            thicknessSum += TransposeIfVertical(horizontal, node->payload->Rect()).Height();
            count++;
        }
        // Mean dot thickness, rounded up: thicknesses 3, 3 and 4 give 4.
        const int t = count > 0 ? (thicknessSum + count - 1) / count : 0;
        CRectangularArea band = frame(object);
        // The band reaches two dot thicknesses beyond the row on both sides. The maximum in the
        // next line keeps the bottom from falling above the top.
        band.top = static_cast<std::int16_t>(band.top - 2 * t);
        band.bottom = static_cast<std::int16_t>(std::max<int>(band.top, band.bottom + 2 * t));
        // The separator meets its own band, so a row standing alone has a count of 1.
        int k = 0;
        for (CImageObject* other : all) {
            const CRectangularArea r = frame(other);
            if (r.Intersects(band)) {
                k++;
            }
        }
        // Two rows give 9/10, ten give 1/10 and more than ten give zero. Seven give 4/10, which is
        // below the level of 512 out of 1024 at which Filter then deletes.
        factors.push_back(k <= 1 ? CQuality(CQuality::Maximum)
                                 : (k > 10 ? CQuality(CQuality::Minimum) : CQuality::FromRatio(11 - k, 10)));
    }
    for (std::size_t i = 0; i < all.size(); i++) {
        CQualifiedImageObject* q = static_cast<CQualifiedImageObject*>(all[i]);
        q->SetQuality(CQuality::Product(q->Quality(), factors[i]));
    }
}

void CDottedSeparatorExtractor::FilterByContext(CImageObjectList& horizontal, CImageObjectList& vertical) const {
    // The vertical separator owning each dot.
    std::unordered_map<const CConnectedComponent*, CImageObject*> verticalOwner;
    // One owner per dot is enough, because MergeSharing leaves no dot in two separators of the
    // same direction.
    for (CImageObject* v = vertical.First(); v != nullptr; v = CImageObjectList::Next(v)) {
        for (const CConnectedComponentList::CNode* node = static_cast<CDottedSeparatorImageObject*>(v)->Dots().First();
             node != nullptr; node = node->next) {
            verticalOwner[node->payload] = v;
        }
    }
    struct CGroup {
        std::vector<CImageObject*> horizontal;
        std::vector<CImageObject*> vertical;
    };
    const auto addOnce = [](std::vector<CImageObject*>& into, CImageObject* o) {
        if (std::find(into.begin(), into.end(), o) == into.end()) {
            into.push_back(o);
        }
    };
    std::vector<CGroup> groups;
    // Starts one group per horizontal separator, with the vertical ones that share a dot with it.
    // A vertical separator that shares none enters no group and is left alone.
    for (CImageObject* h = horizontal.First(); h != nullptr; h = CImageObjectList::Next(h)) {
        CGroup group;
        group.horizontal.push_back(h);
        for (const CConnectedComponentList::CNode* node = static_cast<CDottedSeparatorImageObject*>(h)->Dots().First();
             node != nullptr; node = node->next) {
            const auto owner = verticalOwner.find(node->payload);
            if (owner != verticalOwner.end()) {
                addOnce(group.vertical, owner->second);
            }
        }
        groups.push_back(group);
    }
    // Joins groups with a common vertical separator. The index advances only when nothing was
    // absorbed, since a group that has grown may now touch others it did not before.
    for (std::size_t i = 0; i < groups.size();) {
        bool absorbed = false;
        for (std::size_t j = i + 1; j < groups.size() && !absorbed; j++) {
            const bool shares = std::any_of(groups[j].vertical.begin(), groups[j].vertical.end(), [&](CImageObject* v) {
                return std::find(groups[i].vertical.begin(), groups[i].vertical.end(), v) != groups[i].vertical.end();
            });
            if (shares) {
                for (CImageObject* h : groups[j].horizontal) {
                    addOnce(groups[i].horizontal, h);
                }
                for (CImageObject* v : groups[j].vertical) {
                    addOnce(groups[i].vertical, v);
                }
                groups.erase(groups.begin() + j);
                absorbed = true;
            }
        }
        if (!absorbed) {
            i++;
        }
    }
    std::vector<CImageObject*> doomed;
    for (const CGroup& group : groups) {
        // A group of one is a horizontal separator without a rival, and it stays.
        if (group.horizontal.size() + group.vertical.size() <= 1) {
            continue;
        }
        std::unordered_set<const CConnectedComponent*> verticalDots;
        int v = 0;
        for (CImageObject* s : group.vertical) {
            for (const CConnectedComponentList::CNode* node =
                         static_cast<CDottedSeparatorImageObject*>(s)->Dots().First();
                 node != nullptr; node = node->next) {
                verticalDots.insert(node->payload);
                v++;
            }
        }
        int h = 0, c = 0;
        for (CImageObject* s : group.horizontal) {
            for (const CConnectedComponentList::CNode* node =
                         static_cast<CDottedSeparatorImageObject*>(s)->Dots().First();
                 node != nullptr; node = node->next) {
                h++;
                c += verticalDots.count(node->payload) != 0 ? 1 : 0;
            }
        }
        // Shared dots are counted in both h and v, so one count is taken off to get the number of
        // distinct dots.
        const int total = h + v - c;
        // A direction dominates when it holds more than three quarters of the dots. With h 20, v 6
        // and c 2 the total is 24, 80 exceeds 72, and the vertical separators go. With h 10, v 8
        // and c 2 neither side dominates, and both stay.
        const bool horizontalDominates = 4 * h > 3 * total;
        const bool verticalDominates = 4 * v > 3 * total;
        bool dropVertical = false, dropHorizontal = false;
        if (horizontalDominates && verticalDominates) {
            // The side with more dots of its own wins, and a tie goes to the horizontal one, as in
            // a full 5 by 5 grid where all 25 dots are shared. Horizontal also wins when the
            // unshared dots are few: h 41, v 43 and c 40 give 5 >= 1 + 3.
            dropVertical = h - c >= v - c || c / 8 >= (h - c) + (v - c);
            dropHorizontal = !dropVertical;
        } else if (horizontalDominates) {
            dropVertical = true;
        } else if (verticalDominates) {
            dropHorizontal = true;
        }
        if (dropVertical) {
            doomed.insert(doomed.end(), group.vertical.begin(), group.vertical.end());
        }
        if (dropHorizontal) {
            doomed.insert(doomed.end(), group.horizontal.begin(), group.horizontal.end());
        }
    }
    // Deletion waits until all groups are judged. The joined groups have no separator in common,
    // so no object is deleted twice.
    for (CImageObject* object : doomed) {
        delete object;
    }
}
