/*
 * Carries regions over the host boundary as plain lists of rectangles, in both directions.
 */
#include "Page/Images/HostRegions.h"
#include "OxObj/Exception.h"
#include "Core/Session/LAHeapManager.h"

OxObj::CPtr<Image::IRegion> CreateHostRegion(const Rgn::CRegion& region) {
    OxObj::CArray<OxObj::CRect> rects;
    region.GetRects(rects);
    // The rectangles are collected before this scope opens; the host region is made inside it
    // because it must outlive the call.
    CCallerMemoryScope callerMemory;
    OxObj::CPtr<Image::IRegion> host = OxObj::CreateObject<Image::IRegion>(u"Image.Region");
    if (host.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object", 252);
        return host;
    }
    host->SetRects(rects);
    return host;
}

Rgn::CRegion RegionOfHost(const Image::IRegion* hostRegion) {
    OxObj::CArray<OxObj::CRect> rects;
    if (hostRegion != nullptr) {
        hostRegion->GetRects(rects);
    }
    return Rgn::CRegion(rects);
}
