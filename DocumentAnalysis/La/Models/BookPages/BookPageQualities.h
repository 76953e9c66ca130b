#pragma once

// The small quality shapes the book-page models share.

#include "UnSup/Quality.h"

namespace BookPageQualities {

// (a x b) >> 10.
inline CQuality Times(CQuality a, CQuality b) { return CQuality::Product(a, b); }

// Max at or below low, Min at or above high, falling linearly between.
inline CQuality Falling(int x, int low, int high) {
    if (x <= low) {
        return CQuality::Maximum;
    }
    if (x >= high) {
        return CQuality::Minimum;
    }
    return CQuality::FromRatio(high - x, high - low);
}

// Min at or below low, Max at or above high, rising linearly between.
inline CQuality Rising(int x, int low, int high) {
    if (x <= low) {
        return CQuality::Minimum;
    }
    if (x >= high) {
        return CQuality::Maximum;
    }
    return CQuality::FromRatio(x - low, high - low);
}

} // namespace BookPageQualities
