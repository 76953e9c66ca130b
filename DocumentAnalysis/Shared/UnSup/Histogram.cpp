/*
 * Finds medians and percentiles of weighted histograms and plain samples, and smooths integer
 * sequences. The weighted queries sort the pairs, turn the wanted share of the total weight into a
 * target and walk the pairs until that weight is used up; the sample queries sort and index
 * directly. The sorting happens in the caller's array, so its original order is lost. Invalid
 * input raises the internal error and, if execution continues, yields a fallback value or leaves
 * the data unchanged.
 */
#include "UnSup/Histogram.h"

#include <algorithm>

#include "OxObj/Exception.h"
#include "OxObj/QuickSort.h"
#include "Export/RationalFunctions.h"
#include "Export/RoundingDivisions.h"

namespace {

// Sorts by value, then by weight; returns the total weight, or -1 after the internal
// error for a negative weight.
long long SortAndSumWeights(OxObj::CArray<CHistogramEntry>& histogram) {
    OxObj::QuickSort(histogram.Ptr(), histogram.Size(), [](const CHistogramEntry& a, const CHistogramEntry& b) {
        return a.value != b.value ? a.value < b.value : a.weight < b.weight;
    });
    long long total = 0;
    for (const CHistogramEntry& entry : histogram) {
        if (entry.weight < 0) {
            OX_INTERNAL_ERROR();
            return -1;
        }
        total += entry.weight;
    }
    return total;
}

// The value of the first pair after which the remaining weight is at most 0.
bool FindWeightReached(const OxObj::CArray<CHistogramEntry>& histogram, long long remaining, int& value) {
    // A target of 0 is met by the first pair, whatever its weight. The walk fails only when the
    // target exceeds the sum of the weights.
    for (const CHistogramEntry& entry : histogram) {
        remaining -= entry.weight;
        if (remaining <= 0) {
            value = entry.value;
            return true;
        }
    }
    return false;
}

void SortSample(OxObj::CArray<int>& sample) { OxObj::QuickSort(sample.Ptr(), sample.Size()); }

} // namespace

int CHistogram::GetMedian(OxObj::CArray<CHistogramEntry>& histogram) {
    if (histogram.IsEmpty()) {
        OX_INTERNAL_ERROR();
        return 0;
    }
    const long long total = SortAndSumWeights(histogram);
    // The array is already sorted when a negative weight is found, so the fallback is its smallest
    // value.
    if (total < 0) {
        return histogram[0].value;
    }
    int value = 0;
    // For the pairs (10, weight 1) and (20, weight 3) the target is 4 / 2 = 2; the first pair
    // leaves 1, the second goes below 0, and the median is 20.
    if (!FindWeightReached(histogram, total / 2, value)) {
        OX_INTERNAL_ERROR();
        return histogram.Last().value;
    }
    return value;
}

int CHistogram::GetWeightedPercentile(OxObj::CArray<CHistogramEntry>& histogram, int k, int n) {
    if (histogram.IsEmpty() || k <= 0 || k >= n) {
        OX_INTERNAL_ERROR();
        return histogram.IsEmpty() ? 0 : histogram[0].value;
    }
    const long long total = SortAndSumWeights(histogram);
    if (total < 0) {
        return histogram[0].value;
    }
    // With k = 1, n = 4 and a total weight of 10, the fraction 10/4 reduces to 5/2 and rounds to a
    // target of 3. As k < n, the target cannot exceed the total.
    std::int64_t numerator = static_cast<std::int64_t>(k) * total;
    std::int64_t denominator = n;
    ReduceFraction(numerator, denominator);
    // The fraction rounded to the nearest integer, halves up.
    const long long target = DivideRounded(numerator, static_cast<int>(denominator));
    int value = 0;
    if (!FindWeightReached(histogram, target, value)) {
        OX_INTERNAL_ERROR();
        return histogram.Last().value;
    }
    return value;
}

int GetMedianValue(OxObj::CArray<int>& sample) {
    if (sample.IsEmpty()) {
        OX_INTERNAL_ERROR();
        return 0;
    }
    SortSample(sample);
    // An even count takes the upper of the two middle elements, index 2 of 4; they are not
    // averaged.
    return sample[sample.Size() / 2];
}

int GetPercentileValue(OxObj::CArray<int>& sample, int k, int n) {
    if (sample.IsEmpty() || k <= 0 || k >= n) {
        OX_INTERNAL_ERROR();
        return sample.IsEmpty() ? 0 : sample[0];
    }
    SortSample(sample);
    std::int64_t numerator = static_cast<std::int64_t>(sample.Size()) * k;
    std::int64_t denominator = n;
    ReduceFraction(numerator, denominator);
    // The index is truncated, unlike the rounded target of the weighted version: 10 elements with
    // k = 1 and n = 4 give 5/2, so index 2. As k < n, it stays below the size.
    return sample[static_cast<int>(numerator / denominator)];
}

void SmoothByMovingAverage(int* values, int count, int radius) {
    if (radius < 0) {
        OX_INTERNAL_ERROR();
        return;
    }
    if (count <= 0) {
        return;
    }
    // The sums keep the original data, so values can be overwritten in place without smoothed
    // entries leaking into later windows. Each window then costs one subtraction, whatever the
    // radius.
    OxObj::CArray<int> prefixSums;
    prefixSums.SetSize(count + 1);
    for (int i = 0; i < count; i++) {
        prefixSums[i + 1] = prefixSums[i] + values[i];
    }
    for (int i = 0; i < count; i++) {
        const int high = std::min(i + radius + 1, count);
        const int low = std::max(i - radius, 0);
        // Windows are cut at the ends and divided by their real length, which is at least 1: the
        // values 3, 6, 9 with radius 1 become 9/2 = 4, 18/3 = 6 and 15/2 = 7.
        values[i] = (prefixSums[high] - prefixSums[low]) / (high - low);
    }
}
