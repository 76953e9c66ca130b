// Page images made to be written whole: their pixels are not cleared first.
#pragma once

#include "Host/ImageServices.h"

namespace EngineHost {

// A page document (grey or colour, see IImageServices::CreateGrayDocument)
// and an image of the kind whose pixels are not set: for a caller that
// writes every row through the image's writer before any is read (a page
// image is tens of megabytes; clearing it first costs as much as writing it).
OxObj::CPtr<Image::IImageDocument> CreateUnsetDocument(int colorKind, int width, int height, int resolution);
OxObj::CPtr<Image::IImage> CreateUnsetImage(int colorKind, int width, int height, int resolution);

} // namespace EngineHost
