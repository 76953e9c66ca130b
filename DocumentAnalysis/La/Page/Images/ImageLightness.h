// The lightness of a page image's pixels, read from its grey or colour layer.
#pragma once

#include <vector>

#include "Host/Image.h"
#include "OxObj/Geometry.h"

// The lightness (0 black to 255 white) of the pixels of rect, row by row; a
// colour pixel weighs its red, green and blue as the eye does. An image without
// a grey or colour reader reads as white paper. rect lies within the image.
std::vector<unsigned char> ReadLightness(Image::IImage& image, const OxObj::CRect& rect);

// The colours of the pixels of rect, row by row as ReadLightness gives them; a
// grey pixel is its grey in all three channels. An image without a grey or
// colour reader reads as white paper.
std::vector<Image::CRGBColor> ReadColours(Image::IImage& image, const OxObj::CRect& rect);

// The colourfulness of the pixels of rect, row by row as ReadLightness gives
// them: the step between a pixel's strongest and weakest channel (0 for a grey
// pixel, and everywhere on a grey image).
std::vector<unsigned char> ReadColourfulness(Image::IImage& image, const OxObj::CRect& rect);

// The tone of one square cell of a lightness block: its pixels' mean and
// their spread (standard deviation) about it.
struct CCellTone {
    double Mean = 0;
    double Spread = 0;
};

// The tones of the cells of side cell that tile a lightness block of width
// pixels a row (as ReadLightness gives it), columns across and rows down,
// row by row. The cells lie within the block.
std::vector<CCellTone> CellTones(const std::vector<unsigned char>& lightness, int width, int columns, int rows,
                                 int cell);
