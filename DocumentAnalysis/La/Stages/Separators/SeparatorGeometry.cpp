/*
 * Holds the rectangle comparisons, rounding and sorting that the separator code shares. The
 * direction flag selects the pair of edges to compare, so callers can handle both directions with
 * one path. The functions keep no state; the two sorts reorder the container they are given.
 */
#include "Stages/Separators/SeparatorGeometry.h"

#include "Export/RoundingDivisions.h"
#include "OxObj/QuickSort.h"

// Strict comparison, as sorting needs: objects with equal starts count as equivalent.
bool ComparePrimaryStarts(bool horizontal, const CRectangularArea& a, const CRectangularArea& b) {
    return horizontal ? a.top < b.top : a.left < b.left;
}

bool ComparePrimaryEnds(bool horizontal, const CRectangularArea& a, const CRectangularArea& b) {
    return horizontal ? a.bottom < b.bottom : a.right < b.right;
}

bool CompareSecondaryEnds(bool horizontal, const CRectangularArea& a, const CRectangularArea& b) {
    return horizontal ? a.right < b.right : a.bottom < b.bottom;
}

// The union grows from a default-constructed rectangle, which therefore has to be neutral in
// UnionOf.
CRectangularArea UnionOfRects(const OxObj::CArray<CRectangularArea>& rects) {
    CRectangularArea result;
    for (int i = 0; i < rects.Size(); i++) {
        result = CRectangularArea::UnionOf(result, rects[i]);
    }
    return result;
}

int RoundedMean(std::int64_t sum, int count) {
    if (count == 0) {
        return 0;
    }
    // Half the count is added away from zero before the truncating division: 7 over 2 gives (7 +
    // 1) / 2 = 4, and -7 over 2 gives -4. The 64-bit sum leaves room for adding up many int
    // values.
    const std::int64_t half = count / 2;
    return static_cast<int>(sum > 0 ? (sum + half) / count : (sum - half) / count);
}

// Compares the four margins between block and rectangle. On a tie the side with the higher number
// wins: margins of 10 left, 10 top, 40 right and 25 bottom give 1, and equal margins on all sides
// give 3.
int NearestSide(const CRectangularArea& block, const CRectangularArea& rect) {
    const int dl = rect.left - block.left;
    const int dt = rect.top - block.top;
    const int dr = block.right - rect.right;
    const int db = block.bottom - rect.bottom;
    if (dl >= dt && dt < dr) {
        return dt < db ? 1 : 3;
    }
    if (dl < dt && dl < dr) {
        return dl < db ? 0 : 3;
    }
    return dr < db ? 2 : 3;
}

bool AnyRectMeets(const OxObj::CArray<CRectangularArea>& rects, const CRectangularArea& rect) {
    for (int i = 0; i < rects.Size(); i++) {
        if (rects[i].Intersects(rect)) {
            return true;
        }
    }
    return false;
}

bool AnyRectMeetsInRegion(const OxObj::CArray<CRectangularArea>& rects, const CRectangularArea& rect,
                          const Rgn::CRegion& region) {
    for (int i = 0; i < rects.Size(); i++) {
        // The two tests are independent: the rectangle may meet rect in one place and the region
        // in another, so the three need not share a point.
        if (rects[i].Intersects(rect) && region.IntersectsRect(rects[i].ToRect())) {
            return true;
        }
    }
    return false;
}

void SortByPosition(OxObj::CList<CImageObject>& list, bool horizontal) {
    const CRectangularArea::CompareByPosition before(horizontal);
    OxObj::SortList(list, [&before](const CImageObject* a, const CImageObject* b) { return before(*a, *b); });
}

void SortByPrimaryStart(OxObj::CArray<CImageObject*>& objects, bool horizontal) {
    OxObj::QuickSort(objects.Ptr(), objects.Size(), [horizontal](const CImageObject* a, const CImageObject* b) {
        return ComparePrimaryStarts(horizontal, *a, *b);
    });
}

bool LiesMostlyInArea(const CImageObject& object, const CRectangularArea& areaRect, const Rgn::CRegion& area) {
    // Doubling the common area avoids a division that would round: an area of 101 needs 51 inside.
    // The rectangle test comes first and spares the region work for distant objects.
    return object.Rect().Intersects(areaRect) && 2 * object.GetIntersectionArea(area) >= object.GetArea();
}
