/*
 * Cuts a histogram into ranges of bins around its peaks. The constructor keeps an exact copy and a
 * smoothed one: the shape of the curve is judged on the smoothed copy, while the heights reported
 * come from the exact one. Clusterize takes the maxima from the highest down and widens each to
 * both sides as far as the clusters already made allow, so the order of visits decides which peak
 * owns a disputed bin. Prune then removes minor clusters and orders the rest by start. The search
 * methods change neither copy and append to the caller's array.
 */
#include "Stages/ImageEnhancement/HistogramClusterizer.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "OxObj/Exception.h"

namespace {

// The smoothing filter runs this many times over the copy.
constexpr int smoothingPasses = 5;
// A walk away from a peak stops where the curve is below 1/12 of the peak,
// or below 1/3 of it and flattening to this slope (bins per peak height).
constexpr int fallenPart = 12;
constexpr int lowPart = 3;
constexpr double flatSlope = 2.7;
// Where the curve has fallen below 1/50 of its peak it has ended.
constexpr int endPart = 50;
// A cluster below 1/160 of the main one is dropped, with every lower one.
constexpr int negligiblePart = 160;
// A cluster below 1/12 of the main one whose prominence is small against
// the lowest cluster it touches is only that cluster's shoulder.
constexpr int smallPart = 12;

// Weights 1-2-1 inside and 2-1 at the ends, with truncating division. The sums read the copy,
// because a bin would otherwise see its left neighbour already smoothed. Bins 0, 8, 0 become 2, 4,
// 2.
void SmoothOnce(OxObj::CArray<int>& values) {
    const int last = values.Size() - 1;
    if (last < 1) {
        return;
    }
    std::vector<int> in(values.Size());
    for (int i = 0; i <= last; i++) {
        in[i] = values[i];
    }
    values[0] = (2 * in[0] + in[1]) / 3;
    for (int i = 1; i < last; i++) {
        values[i] = (in[i - 1] + 2 * in[i] + in[i + 1]) / 4;
    }
    values[last] = (in[last - 1] + 2 * in[last]) / 3;
}

// Prune relies on this order: the main cluster comes first and heights do not rise after it.
// Clusters of equal height keep the order they had.
void StableSortByHeight(CHistogramClusterArray& clusters) {
    std::vector<CHistogramCluster> sorted(clusters.begin(), clusters.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const CHistogramCluster& a, const CHistogramCluster& b) {
        return a.PeakHeight > b.PeakHeight;
    });
    for (int i = 0; i < clusters.Size(); i++) {
        clusters[i] = sorted[i];
    }
}

void StableSortByStart(CHistogramClusterArray& clusters) {
    std::vector<CHistogramCluster> sorted(clusters.begin(), clusters.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const CHistogramCluster& a, const CHistogramCluster& b) { return a.Start < b.Start; });
    for (int i = 0; i < clusters.Size(); i++) {
        clusters[i] = sorted[i];
    }
}

} // namespace

CHistogramClusterizer::CHistogramClusterizer(const CEnhancementHistogram& source) {
    if (source.Size() == 0) {
        OX_INTERNAL_ERROR_AT("HistogramClusterizer", 22);
        return;
    }
    histogram.SetSize(source.Size());
    for (int i = 0; i < source.Size(); i++) {
        histogram[i] = source[i];
    }
    smoothed = histogram;
    for (int pass = 0; pass < smoothingPasses; pass++) {
        SmoothOnce(smoothed);
    }
}

void CHistogramClusterizer::FindClusters(CHistogramClusterArray& out) const { Clusterize(0, histogram.Size(), out); }

// An empty range skips the search, since Clusterize would raise an internal error on it. The
// fallback looks at out as a whole, so the cluster itself is added only if out holds nothing,
// entries from earlier calls included.
void CHistogramClusterizer::FindSubclusters(const CHistogramCluster& cluster, CHistogramClusterArray& out) const {
    if (cluster.Start < cluster.End) {
        Clusterize(cluster.Start, std::min(cluster.End, histogram.Size()), out);
    }
    if (out.Size() == 0) {
        out.Add(cluster);
    }
}

// Follows the smoothed curve over [a, b) by turns uphill and downhill and records the last bin of
// each rise. A level stretch belongs to the walk under way, so a flat top is reported once, at its
// right end. Bins 0 2 5 5 3 4 give peaks at 3 (height 5) and 5 (height 4).
void CHistogramClusterizer::FindPeaks(int a, int b, OxObj::CArray<CPeak>& peaks) const {
    if (a < 0 || a >= b || b > histogram.Size()) {
        OX_INTERNAL_ERROR_AT("HistogramClusterizer", 189);
        return;
    }
    int i = a + 1;
    while (i < b && S(i) == S(a)) {
        i++;
    }
    // A curve that is level over the whole range has no peak.
    if (i == b) {
        return;
    }
    bool rising = S(i) > S(a);
    // The range starts on a falling slope, so the last bin of the opening level stretch is itself
    // a maximum.
    if (!rising) {
        peaks.Add(CPeak{i - 1, S(i - 1)});
    }
    while (i < b) {
        if (rising) {
            i++;
            while (i < b && S(i) - S(i - 1) > -1) {
                i++;
            }
            peaks.Add(CPeak{i - 1, S(i - 1)});
        } else {
            i++;
            while (i < b && S(i) - S(i - 1) < 1) {
                i++;
            }
        }
        rising = !rising;
    }
}

// Returns the end of a peak's cluster, at most hi. The first loop finds where the peak has faded;
// the rest moves that point to a valley or further down the tail. Without a fading point the
// cluster runs up to hi and may touch its neighbour there.
int CHistogramClusterizer::ExtendRight(int hi, const CPeak& peak, double scale) const {
    const int p = peak.Position;
    const int h = peak.Height;
    int stop = hi;
    for (int i = p + 1; i < hi; i++) {
        if (fallenPart * S(i) <= h) {
            stop = i;
            break;
        }
        // The mean slope since the peak is an integer division, made comparable between histograms
        // by scale. With 256 bins and a highest peak of 1000, scale is 0.256; a bin at 300, 80
        // bins from a peak of 1000, has slope 8, and 8 x 0.256 = 2.05 stops the walk.
        if (lowPart * S(i) <= h && std::abs((S(i) - h) / (i - p)) * scale <= flatSlope) {
            stop = i;
            break;
        }
    }
    if (stop == hi) {
        return hi;
    }
    if (S(stop - 1) < S(stop)) {
        // The curve has turned up again: end at the bottom of the valley.
        int j = stop - 1;
        while (j > p && S(j) > S(j - 1)) {
            j--;
        }
        return j;
    }
    // Still falling: go on to the nearer of two bins, the first at or below 1/50 of the peak and
    // the first that no longer falls. For peaks under 50 the integer quotient is 0, so only an
    // empty bin counts as ended.
    int ended = hi;
    for (int j = stop; j < hi; j++) {
        if (S(j) <= h / endPart) {
            ended = j;
            break;
        }
    }
    int flattened = hi;
    for (int j = stop + 1; j < hi; j++) {
        if (S(j) >= S(j - 1)) {
            flattened = j;
            break;
        }
    }
    return std::min(ended, flattened);
}

// The mirror of ExtendRight, walking down to lo. Here both differences in the slope are negative,
// so the quotient is positive before abs.
int CHistogramClusterizer::ExtendLeft(int lo, const CPeak& peak, double scale) const {
    const int p = peak.Position;
    const int h = peak.Height;
    int stop = lo;
    for (int i = p - 1; i > lo; i--) {
        if (fallenPart * S(i) < h) {
            stop = i;
            break;
        }
        if (lowPart * S(i) <= h && std::abs((S(i) - h) / (i - p)) * scale <= flatSlope) {
            stop = i;
            break;
        }
    }
    if (stop == lo) {
        return lo;
    }
    if (S(stop + 1) <= S(stop)) {
        int j = stop + 1;
        while (j < p && S(j) < S(j - 1)) {
            j++;
        }
        return j;
    }
    // One below lo means not found. It cannot win the maximum below, because flattened starts at
    // stop - 1 and stop is above lo here.
    int ended = lo - 1;
    for (int j = stop - 1; j >= lo; j--) {
        if (S(j) <= h / endPart) {
            ended = j;
            break;
        }
    }
    int flattened = stop - 1;
    while (flattened > lo && S(flattened) > S(flattened - 1)) {
        flattened--;
    }
    return std::max(ended, flattened);
}

void CHistogramClusterizer::Clusterize(int a, int b, CHistogramClusterArray& out) const {
    if (a < 0 || a >= b || b > histogram.Size()) {
        OX_INTERNAL_ERROR_AT("HistogramClusterizer", 123);
        return;
    }
    OxObj::CArray<CPeak> found;
    FindPeaks(a, b, found);
    if (found.Size() == 0) {
        return;
    }
    std::vector<CPeak> peaks(found.begin(), found.end());
    std::stable_sort(peaks.begin(), peaks.end(), [](const CPeak& x, const CPeak& y) { return x.Height > y.Height; });
    // Also keeps the division for scale away from zero.
    if (peaks.front().Height <= 0) {
        return;
    }
    const double scale = static_cast<double>(histogram.Size()) / peaks.front().Height;
    CHistogramClusterArray clusters;
    // Peaks inside an earlier, higher cluster are absorbed by it. For the others lo and hi close
    // in on the nearest clusters to either side, so the new one cannot grow past them.
    for (const CPeak& peak : peaks) {
        const int p = peak.Position;
        bool taken = false;
        int lo = a;
        int hi = b;
        for (const CHistogramCluster& cluster : clusters) {
            if (cluster.Contains(p)) {
                taken = true;
                break;
            }
            if (cluster.End < p) {
                lo = std::max(lo, cluster.End);
            } else if (cluster.Start > p) {
                hi = std::min(hi, cluster.Start);
            }
        }
        if (taken) {
            continue;
        }
        CHistogramCluster cluster;
        cluster.Start = p == lo ? lo : ExtendLeft(lo, peak, scale);
        cluster.End = p == hi ? hi : ExtendRight(hi, peak, scale);
        cluster.PeakPosition = p;
        cluster.PeakHeight = histogram[p];
        // Smoothing may have shifted the maximum, so it is looked up again in the exact bins. On
        // equal heights the lowest position wins.
        for (int i = cluster.Start; i < cluster.End; i++) {
            if (i == cluster.Start || histogram[i] > cluster.PeakHeight) {
                cluster.PeakPosition = i;
                cluster.PeakHeight = histogram[i];
            }
        }
        clusters.Add(cluster);
    }
    Prune(clusters);
    for (const CHistogramCluster& cluster : clusters) {
        out.Add(cluster);
    }
}

// A peak strictly inside its cluster counts with its full height. One on the first bin may be just
// the slope of the neighbour, so only the highest exact bin after the curve next rises counts, or
// 0 if it does not rise again.
int CHistogramClusterizer::Prominence(const CHistogramCluster& cluster) const {
    const int peak = cluster.PeakPosition;
    if (cluster.Start < peak && peak < cluster.End) {
        return cluster.PeakHeight;
    }
    const int last = histogram.Size() - 1;
    int from = cluster.Start;
    int to = std::min(cluster.End, last);
    if (peak <= cluster.Start) {
        // The peak is the top of the slope the cluster starts on: look past
        // the first place where the curve rises again.
        from = cluster.Start + 1;
        while (from <= to && S(from) - S(from - 1) < 1) {
            from++;
        }
    } else {
        int j = to;
        while (j > cluster.Start && S(j - 1) <= S(j)) {
            j--;
        }
        to = j - 1;
    }
    int highest = 0;
    for (int i = from; i <= to; i++) {
        highest = std::max(highest, histogram[i]);
    }
    return highest;
}

void CHistogramClusterizer::Prune(CHistogramClusterArray& clusters) const {
    if (clusters.Size() == 0) {
        return;
    }
    StableSortByHeight(clusters);
    const long long mainHeight = clusters[0].PeakHeight;
    std::vector<CHistogramCluster> kept{clusters[0]};
    for (int i = 1; i < clusters.Size(); i++) {
        // Heights are sorted, so the first one too low ends the search. Beside a main cluster of
        // 16000 a height of 100 stays and 99 goes. The products are long long because they could
        // overflow an int.
        if (static_cast<long long>(clusters[i].PeakHeight) * negligiblePart < mainHeight) {
            break;
        }
        kept.push_back(clusters[i]);
    }
    // From the lowest up, so that erasing does not shift entries still to be visited and higher
    // clusters are compared only with survivors. The main cluster at index 0 is not tested.
    for (int k = static_cast<int>(kept.size()) - 1; k >= 1; k--) {
        const CHistogramCluster& cluster = kept[k];
        if (static_cast<long long>(cluster.PeakHeight) * smallPart >= mainHeight) {
            continue;
        }
        int lowestNeighbour = -1;
        for (int j = 0; j < static_cast<int>(kept.size()); j++) {
            if (j != k && (kept[j].End == cluster.Start || kept[j].Start == cluster.End)) {
                if (lowestNeighbour < 0 || kept[j].PeakHeight < lowestNeighbour) {
                    lowestNeighbour = kept[j].PeakHeight;
                }
            }
        }
        if (lowestNeighbour < 0) {
            continue;
        }
        // 1.5 x prominence, rounded with halves away from zero.
        const long long weighed = (3LL * Prominence(cluster) + 1) / 2;
        // A prominence of 5 weighs 8: the cluster goes beside a neighbour of height 9 and stays
        // beside one of 8.
        if (weighed < lowestNeighbour) {
            kept.erase(kept.begin() + k);
        }
    }
    clusters.Empty();
    for (const CHistogramCluster& cluster : kept) {
        clusters.Add(cluster);
    }
    StableSortByStart(clusters);
}
