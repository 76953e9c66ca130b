/*
 * Derives the bounding rectangle of a stored region and the region of an image object on each
 * call.
 */
#include "Core/RegionForming/RegionArea.h"

CRectangularArea CIndirectRegionArea::GetRect() const {
    const OxObj::CRect bounds = region.GetBoundingRect();
    return CRectangularArea(bounds.left, bounds.top, bounds.right, bounds.bottom);
}

Rgn::CRegion CImageObjectRegionArea::GetRegion() const {
    Rgn::CRegion region;
    object->GetRegion(region);
    return region;
}
