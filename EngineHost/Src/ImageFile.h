// Reading and writing image files with Leptonica.
#pragma once

#include <string>

#include "ImageBuffer.h"

namespace EngineHost {

// Reads a PNG, TIFF, PNM, JPEG or BMP file (UTF-8 path): 1-bit images become
// black-and-white, 8-bit grey (a colour map is resolved), others colour. A
// file without resolution gets 300 dpi. A missing file is a file exception;
// a file Leptonica cannot read is a check error naming it. The size is read
// from the file's header first: an image of more than MaxPagePixels is
// ERR_HOST_IMAGE_TOO_LARGE before any pixel is decoded, and one whose
// decoded size differs from its header's is ERR_HOST_IMAGE_SIZE_MISMATCH.
CImageBuffer ReadImageFile(const std::string& path);

// Writes the image as PNG to a temporary file beside path and renames it
// into place; a failure is a check error and leaves no partial file.
void WriteImageFile(const CImageBuffer& image, const std::string& path);

} // namespace EngineHost
