/*
 * Caches the bounding rectangle of a context's region until SetRegion replaces the region, and
 * reaches the extracted objects through the store.
 */
#include "Models/Search/DocumentModelContext.h"

const CRectangularArea& CDocumentModelContext::GetRegionRect() {
    if (!RegionRectComputed) {
        const OxObj::CRect rect = Region.GetBoundingRect();
        RegionRect = CRectangularArea(rect.left, rect.top, rect.right, rect.bottom);
        RegionRectComputed = true;
    }
    return RegionRect;
}

void CDocumentModelContext::SetRegion(const Rgn::CRegion& region) {
    Region = region;
    // The cleared flag forces the recomputation; an empty rectangle alone could be a valid cached
    // value.
    RegionRect = CRectangularArea();
    RegionRectComputed = false;
}

CExtractedImageObjects& CDocumentModelContext::GetObjects() const {
    if (!Store) {
        OX_INTERNAL_ERROR_AT("DocumentModelContext", 22);
    }
    return Store->GetExtractedObjects();
}
