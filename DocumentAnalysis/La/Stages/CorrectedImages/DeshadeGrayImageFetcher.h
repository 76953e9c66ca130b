#pragma once

// Makes the rows of a deshaded grey image on the host's request: every pixel's
// darkness (255 minus its value) times the gain of its column, clamped to 0..255. The
// state is read-only after construction, so the host may ask for the rows in any order.

#include <vector>

#include "Host/Image.h"

class CDeshadeGrayImageFetcher : public Image::IGrayImageFetcher {
public:
    // Over a grey image (another kind: internal error "DeshadeGrayImageFetcher" 11) with
    // one gain a column (another count: line 16); the gains are copied.
    CDeshadeGrayImageFetcher(Image::IImage* source, const std::vector<double>& gains);

    // Writes row y into the sink and returns what the sink's RowDone returned; a row
    // outside the image is internal error line 27.
    bool FetchLine(int y, Image::IGrayRowSink* sink) override;

private:
    OxObj::CPtr<Image::IImage> source;
    OxObj::CPtr<Image::IGrayImageReader> reader;
    int width = 0;
    int height = 0;
    std::vector<double> gains;
};
