#pragma once

// Makes the enhanced image of a region of a page for the host: the page
// image cut to the region, the requested areas painted, and for grey and
// colour images the dynamic range stretched and the background texture
// filtered through the on-demand fetchers. A region whose colour mode is
// black and white is made from the document's black-and-white image.
//
// Use: construct over the document and the parameters, call Create once.

#include "Host/EnhancedImage.h"
#include "Host/ImageDocument.h"
#include "Host/ImageServices.h"
#include "Host/Params.h"
#include "OxObj/Object.h"

class CEnhancedImageCreator {
public:
    // Cuts both images to the parameters' region. No document is internal
    // error "EnhancedImageCreator" 42, no parameters 43.
    CEnhancedImageCreator(Image::IImageDocument* document, IEnhancementParams* params);

    // The enhanced image, owned by the caller. An empty region is internal
    // error line 116; a colour mode other than 0, 1 or 2 line 92 (taken as 0).
    OxObj::CPtr<IEnhancedImage> Create();

private:
    OxObj::CPtr<IEnhancedImage> CreateColor(int targetKind);
    OxObj::CPtr<IEnhancedImage> CreateBlackAndWhite();
    OxObj::CPtr<Image::IRegion> ItemRegion(const CEnhancementPaintItem& item);
    void PaintWithReplaceLists();
    void PaintWithTwoRegions();
    void ApplyFullRegionOperation();

    OxObj::CPtr<Image::IImage> workingImage;
    OxObj::CPtr<Image::IImage> secondImage;
    OxObj::CPtr<IEnhancementParams> params;
    bool texture = false;
    OxObj::CPoint origin;
    OxObj::CPtr<Image::IRegion> region;
    OxObj::CPtr<Image::IImageTransformationServices> transformations;
};
