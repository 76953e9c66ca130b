#pragma once
// Conversions between the library's regions and the host's "Image.Region"
// objects. A host region made here is allocated in the caller's memory: it is
// handed to the host and outlives the analysis call.
#include "Host/Region.h"
#include "OxObj/Object.h"
#include "Core/Regions/RegionN.h"

// A new "Image.Region" holding the rectangles of the region; a host that
// cannot make one is an internal error ("Object" 252).
OxObj::CPtr<Image::IRegion> CreateHostRegion(const Rgn::CRegion& region);

// The region of the host region's rectangles; null gives an empty region.
Rgn::CRegion RegionOfHost(const Image::IRegion* hostRegion);
