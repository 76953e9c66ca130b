#pragma once

// The linear ramps the picture and inverted-zone ratings are made of, over 64-bit
// measures (pixel areas of a page overflow 32 bits in products): a quality rising
// from low to high, 0 at or below low and 1024 at or above high, and its mirror image.
// Between the bounds the quality is the floating ratio of the distances, truncated.

#include "UnSup/Quality.h"

inline CQuality RampUp(long long value, long long low, long long high) {
    if (value <= low) {
        return CQuality::Minimum;
    }
    if (value >= high) {
        return CQuality::Maximum;
    }
    return CQuality::FromRatio(static_cast<double>(value - low), static_cast<double>(high - low));
}

inline CQuality RampDown(long long value, long long low, long long high) {
    if (value <= low) {
        return CQuality::Maximum;
    }
    if (value >= high) {
        return CQuality::Minimum;
    }
    return CQuality::FromRatio(static_cast<double>(high - value), static_cast<double>(high - low));
}
