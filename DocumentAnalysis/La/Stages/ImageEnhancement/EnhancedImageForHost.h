#pragma once

// The enhanced image handed to the host: the image, where its region starts
// on the page, the region in the image's coordinates, the pass-through value
// and the image's colour kind. The code is in EnhancedImage.cpp, the source name its
// internal errors report.

#include "Host/EnhancedImage.h"

class CEnhancedImage : public IEnhancedImage {
public:
    CEnhancedImage(Image::IImage* image, const OxObj::CPoint& origin, Image::IRegion* region, int passThroughValue);

    Image::IImage* GetImage() override { return image.Get(); }
    OxObj::CPoint GetOrigin() const override { return OxObj::CPoint(originX, originY); }
    Image::IRegion* GetRegion() override { return region.Get(); }
    int GetPassThroughValue() const override { return passThroughValue; }
    // Read from the image each time; a kind other than 0, 1 or 2 is internal
    // error "EnhancedImage" 48 and answers 0.
    int GetColorKind() const override;

private:
    OxObj::CPtr<Image::IImage> image;
    OxObj::CPtr<Image::IRegion> region;
    int originX;
    int originY;
    int passThroughValue;
};
