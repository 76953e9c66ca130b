#pragma once

// Small geometry of the supplied-object extractors: rectangles grown and tested
// for containment, and the record of an object of no usable kind.

#include "Export/RectangularArea.h"
#include "OxObj/Geometry.h"
#include "Page/Images/XObjectsSet.h"

// Grown by d on every side (negative d narrows).
inline CRectangularArea GrownBy(const CRectangularArea& rect, int d) {
    return CRectangularArea(rect.left - d, rect.top - d, rect.right + d, rect.bottom + d);
}

// Inner inside outer, borders included.
inline bool LiesInside(const CRectangularArea& outer, const CRectangularArea& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// An object of no usable kind: its rectangle, no edge known to be real.
inline void AddUnknownObject(const CRectangularArea& rect, CXObjectsSet& set) {
    std::unique_ptr<CXObject> unknown(new CXObject);
    unknown->SetRect(rect, false);
    set.UnknownObjects.push_back(std::move(unknown));
}
