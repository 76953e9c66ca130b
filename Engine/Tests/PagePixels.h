// The pixels of a page image, for tests that compare renderings.
#pragma once

#include <cstdint>
#include <vector>

#include "Host/ImageServices.h"

namespace EngineTesting {

// The pixels of a document's grey or colour image, row after row; of a
// black-and-white document, its picture.
std::vector<uint8_t> PixelsOf(Image::IImageDocument* document);

} // namespace EngineTesting
