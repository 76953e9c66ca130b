/*
 * Rebuilds a block's region lazily: GetRegion compares the rectangle with the one last computed
 * for, and SetCutouts resets that cached rectangle so that new cut-outs take effect too.
 */
#include "Rxyc/RXYCBlock.h"

#include "Src/Session/UniqueIdGenerator.h"

namespace {

CUniqueIdGenerator blockIds;

} // namespace

CRXYCBlock::CRXYCBlock(CRXYCPage* page, const CRectangularArea& rect) : id(blockIds.GetNextId()), page(page) {
    SetRect(rect);
}

void CRXYCBlock::SetCutouts(const OxObj::CArray<CRectangularArea>& rects) {
    cutouts = rects;
    // Runs backwards so that DeleteAt never shifts an index still to be visited.
    for (int i = cutouts.Size() - 1; i >= 0; i--) {
        const CRectangularArea& cut = cutouts[i];
        // Strict comparisons drop a cut-out that merely touches: with right at 100, one starting
        // at 100 goes.
        const bool overlaps = left < cut.right && cut.left < right && top < cut.bottom && cut.top < bottom;
        if (!overlaps) {
            cutouts.DeleteAt(i);
        }
    }
    region = Rgn::CRegion();
    cachedRect = CRectangularArea();
}

const Rgn::CRegion& CRXYCBlock::GetRegion() {
    if (cachedRect != Rect()) {
        UpdateRegion();
    }
    return region;
}

void CRXYCBlock::UpdateRegion() {
    region = Rgn::CRegion(ToRect());
    for (const CRectangularArea& cut : cutouts) {
        // Clips again, because SetRect may have changed the rectangle after SetCutouts filtered
        // the list.
        const CRectangularArea inside = CRectangularArea::IntersectionOf(cut, Rect());
        if (!inside.IsEmpty()) {
            region.Combine(Rgn::CRegion(inside.ToRect()), Rgn::SubtractRuns);
        }
    }
    cachedRect = Rect();
}
