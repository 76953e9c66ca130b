#include "Models/MultiColumn/InterColumnBoundAdapter.h"

#include "Stages/Separators/InterColumnBoundCreator.h"

CInterColumnBoundAdapter::CInterColumnBoundAdapter(std::unique_ptr<CInterColumnsBound> built)
    : bound(std::move(built)) {
    if (!bound || !bound->IsBuilt()) {
        OX_INTERNAL_ERROR_AT("InterColumnBoundAdapter", 20);
    }
}

Rgn::CRegion CInterColumnBoundAdapter::RegionFromX(int x, int top, int bottom) const {
    return CInterColumnsBound::RegionFromXToBound(x, *bound, top, bottom);
}

Rgn::CRegion CInterColumnBoundAdapter::RegionToX(int x, int top, int bottom) const {
    return CInterColumnsBound::RegionFromBoundToX(*bound, x, top, bottom);
}

Rgn::CRegion CInterColumnBoundAdapter::RegionTo(const CColumnBound& right, int top, int bottom) const {
    const auto* other = dynamic_cast<const CInterColumnBoundAdapter*>(&right);
    if (other == nullptr) {
        OX_INTERNAL_ERROR_AT("InterColumnBoundAdapter", 40);
        return Rgn::CRegion();
    }
    return CInterColumnsBound::RegionBetween(*bound, *other->bound, top, bottom);
}

CColumnBound* CreateInterColumnBound(const CColumnBoundRequest& request) {
    // The creator takes its three units as lengths of at least a pixel; a generator
    // without measured text has nothing for a bound to step around.
    if (request.LineGap < 1 || request.TextHeight < 1 || request.WordGap < 1) {
        return nullptr;
    }
    // The creator sorts the objects it steps through; the request keeps its order.
    OxObj::CArray<CImageObject*> lines;
    for (CImageObject* object : request.HeadObjects) {
        lines.Add(object);
    }
    CInterColumnBoundCreator creator;
    std::unique_ptr<CInterColumnsBound> bound(
            creator.CreateBound(request.X, request.Rect, lines, request.WhiteSeparators, request.HorizontalSeparators,
                                request.LineGap, request.TextHeight, request.WordGap));
    if (!bound) {
        return nullptr;
    }
    return new CInterColumnBoundAdapter(std::move(bound));
}

void ConnectInterColumnBounds() { ColumnBoundServices().CreateBound = &CreateInterColumnBound; }
