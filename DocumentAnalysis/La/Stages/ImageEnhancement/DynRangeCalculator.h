#pragma once

// The black and white levels of a page image: the luminance below which
// pixels are ink and above which they are paper. The paper's range comes
// from the histogram of 4 x 4 block means over the page region, the ink and
// paper populations from the luminance of the text and table blocks; on
// colour images a population counts only when its pixels are grey.

#include "Host/Image.h"
#include "Host/Region.h"
#include "OxObj/Array.h"
#include "Stages/ImageEnhancement/HistogramCalculator.h"
#include "Stages/ImageEnhancement/HistogramClusterizer.h"

using CHostRegionArray = OxObj::CArray<OxObj::CPtr<Image::IRegion>>;

class CDynRangeCalculator {
public:
    // The final black is at most this, the final white at least the other.
    static constexpr int highestBlack = 70;
    static constexpr int lowestWhite = 210;

    // Over a grey or colour image (black-and-white: internal error
    // "DynRangeCalculator" 32) and the part of it that carries the page.
    CDynRangeCalculator(Image::IImage* image, Image::IRegion* pageRegion);

    // The levels from the blocks' regions (each is intersected with the page
    // region in place). Without blocks: black 0, white 255. A page region
    // without pixels leaves the levels found so far to the fallback of a
    // page without blocks; the result is never an invalid pair.
    void Compute(CHostRegionArray& blocks, int& white, int& black);

private:
    int BlackFrom(const CHistogramCluster& cluster, int low);
    int WhiteFrom(const CHistogramCluster& cluster, int high);
    bool IsColored(const CHistogramCluster& cluster);

    int colorKind;
    CHistogramCalculator histograms;
    OxObj::CPtr<Image::IRegion> pageRegion;
};
