#pragma once

// Scans of projection profiles (black pixels per column or row and the like): plain
// int arrays addressed by index over a half-open range [from, to). A forward scan
// returns to when it finds nothing; a backward scan takes a lower bound and a start
// index, looks at the indexes below the start and returns lower - 1 when it finds
// nothing. The scans do not check their ranges.

#include <cstdint>

#include "OxObj/Array.h"

// Index of the smallest / largest value in [from, to), the first of equal ones.
int FindMinimumIndex(const int* values, int from, int to);
int FindMaximumIndex(const int* values, int from, int to);
// Index of the smallest / largest value in [lower, end) scanning down from end - 1:
// the last of equal ones.
int FindMinimumIndexBackward(const int* values, int lower, int end);
int FindMaximumIndexBackward(const int* values, int lower, int end);

// First index >= from whose value differs from / equals key.
int SkipWhileEqual(const int* values, int from, int to, int key);
int SkipWhileNotEqual(const int* values, int from, int to, int key);
// First index >= from whose value is >= bound / <= bound.
int SkipWhileLess(const int* values, int from, int to, int bound);
int SkipWhileGreater(const int* values, int from, int to, int bound);
// Highest index below start (and >= lower) whose value differs from / equals key.
int SkipBackWhileEqual(const int* values, int lower, int start, int key);
int SkipBackWhileNotEqual(const int* values, int lower, int start, int key);
// Highest index below start (and >= lower) whose value is >= bound / <= bound.
int SkipBackWhileLess(const int* values, int lower, int start, int bound);
int SkipBackWhileGreater(const int* values, int lower, int start, int bound);
// First index i > from (i < to) whose step values[i] - values[i - 1] is >= d / <= d.
int SkipWhileStepBelow(const int* values, int from, int to, int d);
int SkipWhileStepAbove(const int* values, int from, int to, int d);
// Highest index i with lower < i < start whose step values[i] - values[i - 1] is <= d;
// lower when there is none.
int SkipBackWhileStepAbove(const int* values, int lower, int start, int d);

// Sum of values[from..to), in 64 bits.
std::int64_t SumRange(const int* values, int from, int to);
// First index at which the running sum from from exceeds bound; to when it never does.
int FindCumulativeExceed(const int* values, int from, int to, std::int64_t bound);
// In place: values[i] += values[i - 1] for i from from + 1 to to - 1.
void AccumulateSums(int* values, int from, int to);
// Sum of i x values[i] over the sum of values[i]; (from + to) / 2 when the sum is 0 or
// the range is empty.
double WeightedMeanIndex(const int* values, int from, int to);
// The variance of the index weighted by the values; 0 when the sum is 0 or the range
// is empty.
double IndexVariance(const int* values, int from, int to);
// In place: a value above both neighbours becomes the larger neighbour, one below both
// the smaller (neighbours as they were before the call); the values at from and
// to - 1 never change.
void ClipSpikes(int* values, int from, int to);

// An end of a rising or falling run of a profile.
struct CExtremum {
    int index;
    std::uint8_t isMaximum;
};
// Empties the list and appends the alternating ends of the rising and falling runs of
// [from, to), starting in the given direction (rising: looking for a maximum); then
// makes the list end with a maximum (or a minimum) when the final part of the profile
// allows it, appending the last index or dropping the last record.
void FindExtremums(const int* values, int from, int to, bool startRising, bool endWithMaximum,
                   OxObj::CArray<CExtremum>& extremums);
