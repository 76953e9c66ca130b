/*
 * Implements an integer histogram over any index range, with fills, sums, skipping scans, peak
 * searches and centroids. Fills, sums and peak searches clip their bounds first and then index the
 * bins directly. The skipping scans do not clip: they read through Value, so they run on over
 * zeros beyond either end. Each public scan only supplies a stop condition to one of three shared
 * templates.
 */
#include "Core/Types/Histo.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "OxObj/Exception.h"
#include "Export/RoundingDivisions.h"

CHisto::CHisto(int first, int last) : first(first), last(last) {
    // Counted in 64 bits because last - first + 1 can exceed an int, for instance when first is
    // far below zero.
    const long long count = static_cast<long long>(last) - first + 1;
    if (count <= 0 || count > INT_MAX) {
        OX_INTERNAL_ERROR();
        // Should the error call return, the object becomes a single zero bin at first, so that the
        // bounds still match the array.
        this->last = first;
        bins.SetSize(1);
        return;
    }
    bins.SetSize(static_cast<int>(count));
}

bool CHisto::Clip(int& a, int& b) const {
    a = std::max(a, first);
    b = std::min(b, last);
    return a <= b;
}

void CHisto::Clear() { std::fill(bins.begin(), bins.end(), 0); }

void CHisto::Fill(int a, int b, int v) {
    if (Clip(a, b)) {
        std::fill(bins.Ptr() + (a - first), bins.Ptr() + (b - first) + 1, v);
    }
}

std::int64_t CHisto::SumRange(int a, int b) const {
    std::int64_t sum = 0;
    if (Clip(a, b)) {
        for (int i = a; i <= b; i++) {
            sum += bins[i - first];
        }
    }
    return sum;
}

void CHisto::Accumulate(int a, int b) {
    if (Clip(a, b)) {
        // Starting at a + 1 leaves the bin at a unchanged and ignores the bins before it: 1, 2, 3
        // becomes 1, 3, 6.
        for (int i = a + 1; i <= b; i++) {
            bins[i - first] += bins[i - 1 - first];
        }
    }
}

namespace {

// Indexes outside the histogram take part as zeros: with all bins 0 on [5, 7], SkipWhileEqual(0,
// 10, 0) passes over both borders and returns 11.
template <class TStop>
int SkipUp(const CHisto& histo, int a, int n, TStop stop) {
    if (n < a) {
        return a;
    }
    for (int i = a; i <= n; i++) {
        if (stop(histo.Value(i))) {
            return i;
        }
    }
    return n + 1;
}

template <class TStop>
int SkipStepsUp(const CHisto& histo, int a, int n, TStop stop) {
    if (a >= n) {
        return a;
    }
    for (int i = a; i < n; i++) {
        // The step belongs to its lower index, so the scan ends before n and never reads the value
        // at n + 1.
        if (stop(histo.Value(i + 1) - histo.Value(i))) {
            return i;
        }
    }
    return n;
}

template <class TStop>
int SkipDown(const CHisto& histo, int a, int b, TStop stop) {
    if (b < a) {
        return b;
    }
    for (int i = b; i >= a; i--) {
        if (stop(histo.Value(i))) {
            return i;
        }
    }
    return a - 1;
}

} // namespace

int CHisto::SkipWhileEqual(int a, int n, int v) const {
    return SkipUp(*this, a, n, [v](int value) { return value != v; });
}

int CHisto::SkipWhileAtMost(int a, int n, int v) const {
    return SkipUp(*this, a, n, [v](int value) { return value > v; });
}

int CHisto::SkipWhileAtLeast(int a, int n, int v) const {
    return SkipUp(*this, a, n, [v](int value) { return value < v; });
}

int CHisto::SkipWhileStepAtMost(int a, int n, int d) const {
    return SkipStepsUp(*this, a, n, [d](int step) { return step > d; });
}

int CHisto::SkipWhileRising(int a, int n, int d) const {
    // With d = 0 this climbs to a peak: for values 1, 4, 2 from index 0 the step 4 to 2 is the
    // first below 0, so index 1 is returned.
    return SkipStepsUp(*this, a, n, [d](int step) { return step < d; });
}

int CHisto::SkipBackWhileEqual(int a, int b, int v) const {
    return SkipDown(*this, a, b, [v](int value) { return value != v; });
}

int CHisto::SkipBackWhileAtMost(int a, int b, int v) const {
    return SkipDown(*this, a, b, [v](int value) { return value > v; });
}

int CHisto::SkipBackWhileAtLeast(int a, int b, int v) const {
    return SkipDown(*this, a, b, [v](int value) { return value < v; });
}

int CHisto::FindMaximumIndex(int a, int b) const {
    if (!Clip(a, b)) {
        // Clip has already raised a to first here, and a may still lie above last, so the result
        // need not be the index of a bin.
        return a;
    }
    int found = a;
    for (int i = a + 1; i <= b; i++) {
        if (bins[i - first] > bins[found - first]) {
            found = i;
        }
    }
    return found;
}

int CHisto::FindLastMaximumIndex(int a, int b) const {
    if (!Clip(a, b)) {
        return a;
    }
    int found = a;
    for (int i = a + 1; i <= b; i++) {
        if (bins[i - first] >= bins[found - first]) {
            found = i;
        }
    }
    return found;
}

int CHisto::FindPlateauCenter(int a, int b) const {
    if (!Clip(a, b)) {
        return a;
    }
    // Works in array offsets, which are not negative, so the halving below rounds down even when
    // first is negative. Values 1, 5, 5, 5, 2 from index 0 give start 1, exclusive end 4 and
    // centre 2.
    const int start = FindMaximumIndex(a, b) - first;
    const int maximum = bins[start];
    int end = start + 1;
    while (end <= b - first && bins[end] == maximum) {
        end++;
    }
    return first + (start + end) / 2;
}

double CHisto::GetCentroid(int a, int b) const {
    if (b >= a) {
        int low = a;
        int high = b;
        std::int64_t sum = 0;
        std::int64_t moment = 0;
        // Clips copies, because the midpoint fallback needs the caller's own a and b.
        if (Clip(low, high)) {
            for (int i = low; i <= high; i++) {
                sum += bins[i - first];
                moment += static_cast<std::int64_t>(i) * bins[i - first];
            }
        }
        if (sum != 0) {
            // Bins 10 and 11 holding 1 and 3 give 43 / 4 = 10.75, which GetRoundedCentroid turns
            // into 11.
            return static_cast<double>(moment) / static_cast<double>(sum);
        }
    }
    // The midpoint, halves away from zero.
    return DivideRoundedAwayFromZero(a + b, 2);
}

int CHisto::GetRoundedCentroid(int a, int b) const { return static_cast<int>(std::lround(GetCentroid(a, b))); }
