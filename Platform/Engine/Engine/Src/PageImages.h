// A PDF page as the host's page: its image at a resolution and a
// born-digital page's own objects.
#pragma once

#include <poppler/cpp/poppler-page.h>

#include "Host/Layout.h"

namespace Engine {

class CPdfObjectReader;

// Renders the page into a grey document when every pixel is grey, else a
// colour one (the host derives the black-and-white image), and keeps the
// page's own objects: its words (one text run per word with its characters'
// boxes, font name and size) and, from objects (may be null), its raster
// images, shadings and drawings. A failed render is the check error
// ERR_ENGINE_PDF_RENDER_FAILED.
OxObj::CPtr<IAnalysisPage> MakeHostPage(const poppler::page& page, CPdfObjectReader* objects, int resolution,
                                        const OxObj::CUnicodeString& name, int pageNumber);

} // namespace Engine
