/*
 * Searches and reshapes one-dimensional int profiles in a single pass over a caller-supplied index
 * range. The threshold scans share two loop templates and differ only in the stop condition they
 * pass, while the step scans compare neighbouring values in loops of their own. The mean and
 * variance of the index both draw on one pass that gathers 64-bit moments. Nothing is kept between
 * calls; the running sums and the spike clipping overwrite the caller's array, and the extremum
 * search fills the caller's list.
 */
#include "UnSup/ProfileFunctions.h"

// An empty range gives from without reading the array. The strict comparison keeps the earliest of
// equal values: 4, 2, 2 gives index 1, where the backward version gives 2.
int FindMinimumIndex(const int* values, int from, int to) {
    int found = from;
    for (int i = from + 1; i < to; i++) {
        if (values[i] < values[found]) {
            found = i;
        }
    }
    return found;
}

int FindMaximumIndex(const int* values, int from, int to) {
    int found = from;
    for (int i = from + 1; i < to; i++) {
        if (values[i] > values[found]) {
            found = i;
        }
    }
    return found;
}

// An empty range gives lower - 1, which is not an index of the range, so callers must test the
// result before reading through it.
int FindMinimumIndexBackward(const int* values, int lower, int end) {
    if (end <= lower) {
        return lower - 1;
    }
    int found = end - 1;
    for (int i = end - 2; i >= lower; i--) {
        if (values[i] < values[found]) {
            found = i;
        }
    }
    return found;
}

int FindMaximumIndexBackward(const int* values, int lower, int end) {
    if (end <= lower) {
        return lower - 1;
    }
    int found = end - 1;
    for (int i = end - 2; i >= lower; i--) {
        if (values[i] > values[found]) {
            found = i;
        }
    }
    return found;
}

namespace {

// The stop test is the opposite of the condition in the caller's name. The bound is tested before
// the value is read, so values[to] is never touched.
template <class TStop>
int SkipForward(const int* values, int from, int to, TStop stop) {
    int i = from;
    while (i < to && !stop(values[i])) {
        i++;
    }
    return i;
}

// start itself is not examined, so the result of an earlier scan can be passed as start to
// continue below it.
template <class TStop>
int SkipBackward(const int* values, int lower, int start, TStop stop) {
    int i = start - 1;
    while (i >= lower && !stop(values[i])) {
        i--;
    }
    return i;
}

} // namespace

int SkipWhileEqual(const int* values, int from, int to, int key) {
    return SkipForward(values, from, to, [key](int v) { return v != key; });
}

int SkipWhileNotEqual(const int* values, int from, int to, int key) {
    return SkipForward(values, from, to, [key](int v) { return v == key; });
}

int SkipWhileLess(const int* values, int from, int to, int bound) {
    return SkipForward(values, from, to, [bound](int v) { return v >= bound; });
}

int SkipWhileGreater(const int* values, int from, int to, int bound) {
    return SkipForward(values, from, to, [bound](int v) { return v <= bound; });
}

int SkipBackWhileEqual(const int* values, int lower, int start, int key) {
    return SkipBackward(values, lower, start, [key](int v) { return v != key; });
}

int SkipBackWhileNotEqual(const int* values, int lower, int start, int key) {
    return SkipBackward(values, lower, start, [key](int v) { return v == key; });
}

int SkipBackWhileLess(const int* values, int lower, int start, int bound) {
    return SkipBackward(values, lower, start, [bound](int v) { return v >= bound; });
}

int SkipBackWhileGreater(const int* values, int lower, int start, int bound) {
    return SkipBackward(values, lower, start, [bound](int v) { return v <= bound; });
}

int SkipWhileStepBelow(const int* values, int from, int to, int d) {
    int i = from + 1;
    while (i < to && values[i] - values[i - 1] < d) {
        i++;
    }
    // With from >= to, i starts beyond to; the clamp keeps the result at to. Otherwise i is the
    // upper index of the step that ended the scan.
    return i < to ? i : to;
}

int SkipWhileStepAbove(const int* values, int from, int to, int d) {
    int i = from + 1;
    while (i < to && values[i] - values[i - 1] > d) {
        i++;
    }
    return i < to ? i : to;
}

int SkipBackWhileStepAbove(const int* values, int lower, int start, int d) {
    for (int i = start - 1; i > lower; i--) {
        if (values[i] - values[i - 1] <= d) {
            return i;
        }
    }
    // Unlike the other backward scans, a failed search gives lower, a position that can also be
    // read as the start of the run.
    return lower;
}

std::int64_t SumRange(const int* values, int from, int to) {
    std::int64_t sum = 0;
    for (int i = from; i < to; i++) {
        sum += values[i];
    }
    return sum;
}

// The comparison is strict: for 3, 4, 5 and bound 7 the sums are 3, 7, 12, so the result is the
// third index.
int FindCumulativeExceed(const int* values, int from, int to, std::int64_t bound) {
    std::int64_t sum = 0;
    for (int i = from; i < to; i++) {
        sum += values[i];
        if (sum > bound) {
            return i;
        }
    }
    return to;
}

void AccumulateSums(int* values, int from, int to) {
    for (int i = from + 1; i < to; i++) {
        values[i] += values[i - 1];
    }
}

namespace {

// Sums of value, i x value and i x i x value, with i the absolute array index, not the offset from
// from. An empty range leaves them at zero.
struct CIndexMoments {
    std::int64_t sum = 0;
    std::int64_t firstMoment = 0;
    std::int64_t secondMoment = 0;

    CIndexMoments(const int* values, int from, int to) {
        for (int i = from; i < to; i++) {
            const std::int64_t value = values[i];
            sum += value;
            firstMoment += i * value;
            secondMoment += static_cast<std::int64_t>(i * i) * value;
        }
    }
};

} // namespace

double WeightedMeanIndex(const int* values, int from, int to) {
    const CIndexMoments moments(values, from, to);
    if (from >= to || moments.sum == 0) {
        return (from + to) * 0.5;
    }
    return static_cast<double>(moments.firstMoment) / static_cast<double>(moments.sum);
}

double IndexVariance(const int* values, int from, int to) {
    const CIndexMoments moments(values, from, to);
    if (from >= to || moments.sum == 0) {
        return 0;
    }
    const double sum = static_cast<double>(moments.sum);
    const double mean = static_cast<double>(moments.firstMoment) / sum;
    // Mean of the squares minus square of the mean: values 1, 0, 1 at indexes 0 to 2 give 4 / 2 -
    // 1 x 1 = 1.
    return static_cast<double>(moments.secondMoment) / sum - mean * mean;
}

void ClipSpikes(int* values, int from, int to) {
    if (to - from < 3) {
        return;
    }
    int previous = values[from];
    for (int i = from + 1; i < to - 1; i++) {
        const int current = values[i];
        const int next = values[i + 1];
        if (current > previous && current > next) {
            values[i] = previous > next ? previous : next;
        } else if (current < previous && current < next) {
            values[i] = previous < next ? previous : next;
        }
        // Keeps the value from before the overwrite, so a clipped element does not affect the next
        // test: 0, 5, 1, 6, 0 becomes 0, 1, 5, 1, 0.
        previous = current;
    }
}

void FindExtremums(const int* values, int from, int to, bool startRising, bool endWithMaximum,
                   OxObj::CArray<CExtremum>& extremums) {
    extremums.Empty();
    bool rising = startRising;
    int i = from;
    while (i < to) {
        i++;
        // Equal neighbours extend a run in either direction, so a flat top is recorded at its last
        // index. If the first step goes against the starting direction, from itself is recorded.
        while (i < to && (rising ? values[i] - values[i - 1] >= 0 : values[i] - values[i - 1] <= 0)) {
            i++;
        }
        if (i >= to || i == 0) {
            break;
        }
        // i - 1 is the last index of the run.
        i--;
        extremums.Add(CExtremum{i, static_cast<std::uint8_t>(rising)});
        // The step that ended this run fits the new direction, so the next pass moves forward.
        rising = !rising;
    }
    // A profile that never turns against the starting direction leaves the list empty, whatever
    // ending was requested.
    if (extremums.IsEmpty()) {
        return;
    }
    const CExtremum last = extremums.Last();
    if (static_cast<bool>(last.isMaximum) == endWithMaximum) {
        return;
    }
    const int end = to - 1;
    const bool endIsBeyond = endWithMaximum ? values[end] > values[last.index] : values[end] < values[last.index];
    if (end != last.index && endIsBeyond) {
        // For 1, 3, 2, 5 starting with a rise, the loop records the maximum at 1 and the minimum
        // at 2; a requested final maximum adds index 3.
        extremums.Add(CExtremum{end, static_cast<std::uint8_t>(endWithMaximum)});
    } else {
        extremums.DeleteAt(extremums.Size() - 1);
    }
}
