// What the check-mark and barcode stages need of the images-and-objects
// preparer: the page's image document and the preparation of a new store for
// one area. The preparer of the page implements it.
#pragma once

#include "Host/Image.h"
#include "Host/ImageDocument.h"
#include "Page/Images/ImagesAndObjectsStore.h"
#include "Core/Regions/RegionN.h"

class IStorePreparer {
public:
    virtual ~IStorePreparer() = default;
    // The page's image document, over which new stores are made.
    virtual Image::IImageDocument* GetDocument() const = 0;
    // Fills store for region (page coordinates) from the page, or from image
    // when the host hands one for the area (may be null).
    virtual void Prepare(const Rgn::CRegion& region, Image::IImage* image,
                         const OxObj::CPtr<CImagesAndObjectsStore>& store) = 0;
};
