#pragma once

// Arrays of 16-bit rectangles written out in a test.

#include <initializer_list>

#include "Export/RectangularArea.h"
#include "OxObj/Array.h"

inline OxObj::CArray<CRectangularArea> Rects(std::initializer_list<CRectangularArea> rects) {
    OxObj::CArray<CRectangularArea> array;
    for (const CRectangularArea& rect : rects) {
        array.Add(rect);
    }
    return array;
}
