#pragma once

// The integer histogram of the older block analysis and the texture analysis: bins
// over an index range [first, last], read as 0 at every index outside that range. The
// scans accept any arguments.

#include <cstdint>

#include "OxObj/Array.h"

class CHisto {
public:
    // last - first + 1 bins, all 0. Internal error when that count is not positive.
    CHisto(int first, int last);

    int First() const { return first; }
    int Last() const { return last; }
    int BinCount() const { return bins.Size(); }
    // The bin of index i, 0 outside [first, last].
    int Value(int i) const { return (i >= first && i <= last) ? bins[i - first] : 0; }
    // The bin of index i for writing; internal error outside [first, last].
    int& Bin(int i) { return bins[i - first]; }

    void Clear();
    // Sets the bins of [a, b] (clipped to the range) to v.
    void Fill(int a, int b, int v);
    // Sum of the bins of [a, b] (clipped); 0 when that is empty.
    std::int64_t SumRange(int a, int b) const;
    // Turns the bins of [a, b] (clipped) into running sums.
    void Accumulate(int a, int b);

    // First index in [a, n] whose value differs from v / is above v / is below v;
    // n + 1 when none, a when n < a.
    int SkipWhileEqual(int a, int n, int v) const;
    int SkipWhileAtMost(int a, int n, int v) const;
    int SkipWhileAtLeast(int a, int n, int v) const;
    // First index i in [a, n) with value(i + 1) - value(i) > d / < d; n when none (a
    // when a >= n).
    int SkipWhileStepAtMost(int a, int n, int d) const;
    int SkipWhileRising(int a, int n, int d) const;
    // Highest index in [a, b] whose value differs from v / is above v / is below v,
    // scanning down from b; a - 1 when none, b when b < a.
    int SkipBackWhileEqual(int a, int b, int v) const;
    int SkipBackWhileAtMost(int a, int b, int v) const;
    int SkipBackWhileAtLeast(int a, int b, int v) const;

    // Index of the largest bin in [a, b] (clipped): the first / the last of equal maxima.
    int FindMaximumIndex(int a, int b) const;
    int FindLastMaximumIndex(int a, int b) const;
    // The middle between the first maximal bin of [a, b] (clipped) and the first bin
    // after its plateau, rounded down.
    int FindPlateauCenter(int a, int b) const;
    // Sum of i x value(i) over the sum of value(i) on [a, b]; the midpoint of a and b
    // rounded away from zero when the sum is 0 or b < a.
    double GetCentroid(int a, int b) const;
    // The centroid rounded to the nearest integer, halves away from zero.
    int GetRoundedCentroid(int a, int b) const;

private:
    int first;
    int last;
    OxObj::CArray<int> bins;

    // [a, b] clipped to [first, last]; false when that is empty.
    bool Clip(int& a, int& b) const;
};
