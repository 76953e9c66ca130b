// The lightness of a page image's pixels, read from its grey or colour layer.
#pragma once

#include <vector>

#include "Host/Image.h"
#include "OxObj/Geometry.h"

// The lightness (0 black to 255 white) of the pixels of rect, row by row; a
// colour pixel weighs its red, green and blue as the eye does. An image without
// a grey or colour reader reads as white paper. rect lies within the image.
std::vector<unsigned char> ReadLightness(Image::IImage& image, const OxObj::CRect& rect);
