#pragma once

// Whether two separators line up as the two sides of a frame.

#include <cstdlib>

#include "Core/Objects/ImageObject.h"
#include "OxObj/Exception.h"

// Two separators of one direction on one line: both ends (tops and bottoms of vertical
// ones, lefts and rights of horizontal ones) within half the tolerance of each other and
// their centres across more than three tolerances apart. Separators of different
// directions are an internal error.
inline bool IsOnSameLine(const CImageObject& a, const CImageObject& b, int tolerance) {
    if (a.IsVertical() != b.IsVertical()) {
        OX_INTERNAL_ERROR_AT("ImageObject", 0);
        return false;
    }
    if (a.IsVertical()) {
        return std::abs(a.top - b.top) < tolerance / 2 && std::abs(a.bottom - b.bottom) < tolerance / 2 &&
               std::abs((a.left + a.right) / 2 - (b.left + b.right) / 2) > 3 * tolerance;
    }
    return std::abs(a.left - b.left) < tolerance / 2 && std::abs(a.right - b.right) < tolerance / 2 &&
           std::abs((a.top + a.bottom) / 2 - (b.top + b.bottom) / 2) > 3 * tolerance;
}
