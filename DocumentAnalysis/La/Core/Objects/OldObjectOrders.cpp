/*
 * Three-way comparisons of rectangles by position, which the list sorts use by testing for a
 * negative result.
 */
#include "Core/Objects/OldObjectOrders.h"

int CompareByTopThenLeft(const CRectangularArea* a, const CRectangularArea* b) {
    if (a->top != b->top) {
        // Differences of 16-bit coordinates fit in an int, so the subtraction cannot overflow and
        // flip the sign.
        return a->top - b->top;
    }
    return a->left - b->left;
}

int CompareByLeft(const CRectangularArea* a, const CRectangularArea* b) {
    if (a->left < b->left) {
        return -1;
    }
    return a->left > b->left ? 1 : 0;
}

int CompareTreeChildren(const CRectangularArea* a, const CRectangularArea* b) { return CompareByTopThenLeft(a, b); }
