// The raster images, shadings and vector drawings of a born-digital PDF
// page, as the host's page objects.
#pragma once

#include <memory>
#include <string>

#include "Host/Layout.h"

namespace Engine {

class CPdfObjectReader {
public:
    // Opens the file again for its objects with the password that unlocked
    // it (empty: none). A file that does not open reads as a file without
    // objects: its pages are still added as images.
    CPdfObjectReader(const std::string& path, const std::string& password);
    ~CPdfObjectReader();
    CPdfObjectReader(const CPdfObjectReader&) = delete;
    CPdfObjectReader& operator=(const CPdfObjectReader&) = delete;

    // Appends the objects the page (0-based) paints, in the pixels of its
    // image at the resolution (rotation honoured, annotations left out):
    // each image as a raster with its own pixels (an image mask, or an image
    // of more than 2^26 pixels, has none), each shading or tiling pattern as
    // the area it paints, each stroke or fill of a path as a drawing with its
    // graphics state.
    void ReadPage(int index, int resolution, IObjectCollection* rasters, IObjectCollection* shadings,
                  IObjectCollection* drawings);

private:
    struct CState;
    std::unique_ptr<CState> state;
};

} // namespace Engine
