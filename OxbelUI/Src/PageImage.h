// Pictures of the engine's page images for drawing.
#pragma once

#include "Host/Image.h"

#include <QImage>

namespace OxbelUI::Detail {

// The image as a picture: grey images as grey, colour as colour,
// black-and-white as grey. With a longest side above 0 the picture is made
// smaller (every n-th row and column) to about that size, so a thumbnail
// never holds the whole page. A null image gives a null picture.
QImage PictureOfImage(Image::IImage* image, int longestSide = 0);

} // namespace OxbelUI::Detail
