#pragma once

// The two questions the block enhancement asks about one page image: the
// page's black and white levels, and the colour kind of a block's content.

#include "Host/Image.h"
#include "Host/Region.h"
#include "Stages/ImageEnhancement/DynRangeCalculator.h"

class CImagesAndObjectsStore;
class CImagePreprocessingData;

class CAnalyzingEnhancer {
public:
    // No image is internal error "AnalyzingEnhancer" 20.
    CAnalyzingEnhancer(Image::IImage* image, Image::IRegion* pageRegion);

    // Levels from the text and table blocks (255 and 0 on a black-and-white page).
    void ComputeLevels(CHostRegionArray& blocks, int& white, int& black);
    // The colour kind of the block's content inside the page region; value is
    // set to 0 on a black-and-white page and left otherwise. No region is
    // internal error line 58, no preparation data 59, no store 60.
    void DetectColorKind(Image::IRegion* region, bool strict, CImagePreprocessingData* mode,
                         CImagesAndObjectsStore* store, int& value, int& kind);

private:
    OxObj::CPtr<Image::IImage> image;
    OxObj::CPtr<Image::IRegion> pageRegion;
};
