// PNG files of rasters (grey or colour, eight bits a channel), for the
// pictures of word-processor and HTML documents.
#pragma once

#include <string>

#include "PageRaster.h"

namespace Engine::Export {

class CPngEncoder {
public:
    // The PNG file of the raster; an empty raster gives an empty string.
    static std::string Encode(const CPageRaster& raster);
};

} // namespace Engine::Export
