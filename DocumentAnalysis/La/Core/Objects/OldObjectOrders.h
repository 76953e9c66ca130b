#pragma once

// The orders in which the older block analysis sorts its image objects and the
// children of its object trees, read from their 16-bit rectangles. Each returns a
// negative, zero or positive value, as the standard sort expects.

#include "Export/RectangularArea.h"

// Top, then left, both increasing (differences of the 16-bit values).
int CompareByTopThenLeft(const CRectangularArea* a, const CRectangularArea* b);
// Left increasing: -1, 0 or 1.
int CompareByLeft(const CRectangularArea* a, const CRectangularArea* b);
// The rectangles that two object-tree nodes carry: top, then left, increasing.
int CompareTreeChildren(const CRectangularArea* a, const CRectangularArea* b);
