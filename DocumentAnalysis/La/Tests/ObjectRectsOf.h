#pragma once

// The rectangles of an object list in list order, for comparing lists in tests.

#include <vector>

#include "Core/Objects/ImageObject.h"

inline std::vector<CRectangularArea> RectsOf(const CImageObjectList& list) {
    std::vector<CRectangularArea> rects;
    for (const CImageObject* o = list.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        rects.push_back(o->Rect());
    }
    return rects;
}
