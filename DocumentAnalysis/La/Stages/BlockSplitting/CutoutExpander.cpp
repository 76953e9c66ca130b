/*
 * Extends a cutout inside a block to the nearest edge of the block, so that it no longer leaves a
 * thin gap there. Both entry points share one contract: the cutout comes back unchanged when it
 * has no margin of one pixel inside the region, empty when an object lies in the gap, and enlarged
 * otherwise. The block itself is only read.
 */
#include "Stages/BlockSplitting/CutoutExpander.h"

#include "OxObj/Exception.h"

namespace {

const char* const sourceName = "CutoutExpander.cpp";

enum TBlockEdge { BE_Left, BE_Top, BE_Right, BE_Bottom };

// Ties go to the later edge in the order left, top, right, bottom: distances 10, 10, 30, 40 give
// the top.
TBlockEdge NearestEdge(const CRectangularArea& block, const CRectangularArea& rect) {
    const int toLeft = rect.left - block.left;
    const int toTop = rect.top - block.top;
    const int toRight = block.right - rect.right;
    const int toBottom = block.bottom - rect.bottom;
    if (toLeft < toTop && toLeft < toRight && toLeft < toBottom) {
        return BE_Left;
    }
    if (toTop <= toLeft && toTop < toRight && toTop < toBottom) {
        return BE_Top;
    }
    return toRight < toBottom ? BE_Right : BE_Bottom;
}

OxObj::CRect ToRect(const CRectangularArea& rect) { return rect.ToRect(); }

} // namespace

CRectangularArea CCutoutExpander::GapStrip(const CRectangularArea& rect) const {
    const CRectangularArea& b = block.Rect();
    CRectangularArea strip;
    // For a block from 0,0 to 100,100 and a rectangle 10,40,50,60 the left edge is nearest, and
    // the strip is 0,40,10,60.
    switch (NearestEdge(b, rect)) {
    case BE_Left:
        strip = CRectangularArea(b.left, rect.top, rect.left, rect.bottom);
        break;
    case BE_Top:
        strip = CRectangularArea(rect.left, b.top, rect.right, rect.top);
        break;
    case BE_Right:
        strip = CRectangularArea(rect.right, rect.top, b.right, rect.bottom);
        break;
    case BE_Bottom:
        strip = CRectangularArea(rect.left, rect.bottom, rect.right, b.bottom);
        break;
    default:
        OX_INTERNAL_ERROR_AT(sourceName, 111);
    }
    if (strip.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 146);
    }
    return strip;
}

bool CCutoutExpander::AnyObjectMeets(const Rgn::CRegion& area) const {
    for (const OxObj::CArray<CImageObject*>* objects : {&block.HorizontalObjects(), &block.VerticalObjects()}) {
        for (const CImageObject* object : *objects) {
            if (area.IntersectsRect(ToRect(object->Rect()))) {
                return true;
            }
        }
    }
    return false;
}

CRectangularArea CCutoutExpander::ExpandCutoutRect(const CRectangularArea& cutout) {
    CRectangularArea grown = cutout;
    grown.Inflate(1, 1);
    // Passing this test leaves at least one pixel around the cutout, which keeps the strip from
    // being empty.
    if (!block.GetRegion().ContainsRect(ToRect(grown))) {
        return cutout;
    }
    const CRectangularArea strip = GapStrip(cutout);
    if (AnyObjectMeets(Rgn::CRegion(ToRect(strip)))) {
        return CRectangularArea();
    }
    return CRectangularArea::UnionOf(cutout, strip);
}

Rgn::CRegion CCutoutExpander::ExpandRegion(const Rgn::CRegion& cutout) {
    if (cutout.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 123);
        return cutout;
    }
    Rgn::CRegion grown = cutout;
    grown.Inflate(1, 1);
    const Rgn::CRegion& area = block.GetRegion();
    if (!area.Contains(grown)) {
        return cutout;
    }
    if (!area.Contains(cutout)) {
        OX_INTERNAL_ERROR_AT(sourceName, 123);
    }
    const OxObj::CRect bounds = cutout.GetBoundingRect();
    const CRectangularArea boundingRect(bounds.left, bounds.top, bounds.right, bounds.bottom);
    Rgn::CRegion expansion(ToRect(GapStrip(boundingRect)));
    expansion.Combine(cutout, Rgn::UniteRuns);
    // Taking the cutout out leaves just the newly covered area, so objects within the cutout
    // itself do not block the expansion.
    expansion.Combine(cutout, Rgn::SubtractRuns);
    if (expansion.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 153);
    }
    if (AnyObjectMeets(expansion)) {
        return Rgn::CRegion();
    }
    Rgn::CRegion result = cutout;
    result.Combine(expansion, Rgn::UniteRuns);
    return result;
}
