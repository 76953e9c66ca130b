// The stamps a user placed on a page, drawn onto the page's image for the
// PDF writers that write the page as its image: each stamp's text, line by
// line and centred in its rectangle, in its face (any face the system has
// for its letters, so that Cyrillic or Greek stamps show), size, colour,
// bold, italic and underline, with its border when it has one. A stamp whose
// text does not fit its rectangle is set smaller until it does.
#pragma once

#include <vector>

#include "Host/MarkedAreas.h"
#include "PageRaster.h"

namespace Engine::Export {

class CStampPainter {
public:
    // Draws the layout's stamps onto the raster of its page image at the
    // resolution; a coloured stamp on a grey or black-and-white page makes
    // the raster a colour one. Without stamps the raster stays as it is.
    static void Paint(CPageRaster& raster, const std::vector<CMarkedArea>& areas, int resolution);
};

} // namespace Engine::Export
