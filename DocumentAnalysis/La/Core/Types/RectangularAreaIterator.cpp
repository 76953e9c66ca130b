/*
 * Sweeps a position across rectangles sorted by start while keeping the crossed ones sorted by
 * end. nextArea only advances, so a rectangle enters at most once and positions must grow from
 * call to call. The rectangles are held by pointer and must outlive the iterator with their
 * coordinates unchanged.
 */
#include "Core/Types/RectangularAreaIterator.h"

#include <climits>

#include "OxObj/Exception.h"
#include "OxObj/QuickSort.h"

CRectangularAreaIterator::CRectangularAreaIterator(const OxObj::CArray<const CRectangularArea*>& areas, bool vertical)
    : vertical(vertical), lastEndPosition(INT_MIN), lastStartPosition(INT_MIN), allAreas(areas) {
    activeAreas.SetBufferSize(allAreas.Size());
    OxObj::QuickSort(allAreas.Ptr(), allAreas.Size(), [this](const CRectangularArea* a, const CRectangularArea* b) {
        return StartOf(*a) < StartOf(*b);
    });
}

bool CRectangularAreaIterator::MoveStartTo(int position) {
    OX_ASSERT(position > lastStartPosition);
    lastStartPosition = position;
    bool entered = false;
    while (nextArea < allAreas.Size() && StartOf(*allAreas[nextArea]) < position) {
        const CRectangularArea* area = allAreas[nextArea];
        int lo = 0;
        int hi = activeAreas.Size();
        // Finds the first active area with a greater end, so equal ends keep entering order: 20
        // goes into 10, 20, 20, 30 at index 3.
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (EndOf(*area) < EndOf(*activeAreas[mid])) {
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
        activeAreas.InsertAt(lo, area);
        nextArea++;
        entered = true;
    }
    return entered;
}

bool CRectangularAreaIterator::MoveEndTo(int position) {
    OX_ASSERT(position > lastEndPosition);
    lastEndPosition = position;
    bool dropped = false;
    // The earliest end is in front, so the first area that stays ends the loop.
    while (!activeAreas.IsEmpty() && EndOf(*activeAreas[0]) <= position) {
        activeAreas.DeleteAt(0);
        dropped = true;
    }
    return dropped;
}
