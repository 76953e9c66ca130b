/*
 * Sums rectangle areas in 64 bits and moves a rectangle array by swapping buffers, without copying
 * elements.
 */
#include "Core/Types/RectangleArrays.h"

long long TotalRectArea(const OxObj::CArray<CRectangularArea>& rects) {
    long long total = 0;
    for (int i = 0; i < rects.Size(); i++) {
        total += static_cast<long long>(rects[i].bottom - rects[i].top) * (rects[i].right - rects[i].left);
    }
    return total;
}

void MoveRectArray(OxObj::CArray<CRectangularArea>& source, OxObj::CArray<CRectangularArea>& destination) {
    // Without this test, FreeBuffer would discard the array's own contents.
    if (&source == &destination) {
        return;
    }
    destination.FreeBuffer();
    destination.Swap(source);
}
