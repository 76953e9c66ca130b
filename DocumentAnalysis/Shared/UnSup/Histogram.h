#pragma once

// Statistics that reduce a set of measurements to one number: the weighted median and
// percentile of value-weight pairs, the median and percentile of plain values, and
// moving-average smoothing. The operations that sort do so in place, so the caller's
// array is reordered.

#include "OxObj/Array.h"

// One measurement of a weighted histogram; weights are not negative.
struct CHistogramEntry {
    int value;
    int weight;
};

class CHistogram {
public:
    // The first value (in increasing order) at which the running weight reaches
    // floor(total / 2). Sorts the pairs by value, then weight. Internal error for an
    // empty histogram or a negative weight.
    static int GetMedian(OxObj::CArray<CHistogramEntry>& histogram);
    // The first value at which the running weight reaches k x total / n rounded to the
    // nearest integer (halves up). Sorts the pairs. Internal error for an empty
    // histogram, k <= 0, k >= n or a negative weight.
    static int GetWeightedPercentile(OxObj::CArray<CHistogramEntry>& histogram, int k, int n);
};

// The element at count / 2 of the sorted sample (the upper middle one for an even
// count). Sorts the sample; internal error when it is empty.
int GetMedianValue(OxObj::CArray<int>& sample);
// The element at floor(count x k / n) of the sorted sample. Sorts the sample; internal
// error when it is empty or k is outside (0, n).
int GetPercentileValue(OxObj::CArray<int>& sample, int k, int n);
// Replaces every value by the mean (truncated toward zero) of the values within
// radius of it, clipped to the array, as they were before the call.
void SmoothByMovingAverage(int* values, int count, int radius);
