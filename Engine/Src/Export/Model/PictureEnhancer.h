// The enhanced image of a picture block: when the analysis measured the
// picture's levels and colour kind (its enhancement parameters ask for
// something), the layout library makes the picture's image from the page's
// colour or grey image with its levels stretched from the page's ink and
// paper (never past the picture's own darkest and lightest tones), its
// background texture filtered and in the colour kind its content has (a grey
// photograph on a colour scan comes out grey, a tinted one in colour).
#pragma once

#include <optional>

#include "Engine/Batch.h"
#include "Host/Blocks.h"
#include "Host/DocumentAnalyzer.h"
#include "Host/Layout.h"
#include "PageRaster.h"

namespace Engine::Export {

class CPictureEnhancer {
public:
    // After the page's analysis: the picture blocks of a scanned page (a
    // page without words of its own) are given to the layout library's
    // enhancement, which writes into each block's parameters the page's
    // levels, whether they are to be stretched and the colour kind of the
    // picture's content. A page with words of its own keeps its pictures as
    // the PDF has them.
    static void MeasurePictures(IBatchPage* page, IAnalysisPage* layoutPage, IDocumentAnalyzer* analyzer);

    // The block's enhanced picture, cut to the block's bounding rectangle
    // and with the page's redacted areas black; none when the block's
    // parameters ask for no enhancement or the library makes no image.
    static std::optional<CPageRaster> Enhance(IAnalysisPage* page, ILAPictureBlock* block);
};

} // namespace Engine::Export
