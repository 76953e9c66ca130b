#pragma once

// New host images made through the enhancement's fetchers: the dynamic
// range stretched, or the background texture filtered, inside a region.

#include "Host/Image.h"
#include "Host/Region.h"
#include "OxObj/Object.h"

namespace ImageEnhancement {

// [black, white] stretched to the full range inside the region, the rest
// copied. A black-and-white image is internal error
// "ImageTransformationFunctions" 40 and gives no image.
OxObj::CPtr<Image::IImage> ApplyDynamicRange(Image::IImage* image, Image::IRegion* region, int black, int white);
// The background texture filtered out inside the region (internal error line 70
// for a black-and-white image).
OxObj::CPtr<Image::IImage> ApplyTextureFilter(Image::IImage* image, Image::IRegion* region);

} // namespace ImageEnhancement
