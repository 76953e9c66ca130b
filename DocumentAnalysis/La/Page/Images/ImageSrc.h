#pragma once

// The page image as the block analysis of reduced images sees it: the full-resolution
// run-length image of an image for analysis, the power-of-two factor by which it is
// reduced there (halvings while the resolution is at least 240 dots per inch), the
// resulting resolution and size, the reduced image once it has been made, and the
// tangent of the page's skew with the shifts it causes.

#include "Page/Images/ImageForAnalysis.h"
#include "OxObj/Object.h"
#include "Core/RunLength/RLEImage.h"
#include "Core/RunLength/RLEImageBody.h"

// Mode bit of CImageSrc: reduce the image for the block analysis.
constexpr int ImageSrcReduceMode = 0x2;

class CImageSrc {
public:
    // Takes a reference to the view's run-length image (internal error
    // "ImageForAnalysis" when it has none); with ImageSrcReduceMode the resolution is
    // halved while it is at least 240 dots per inch, and the reduced size is the
    // ceiling of the size over the factor.
    CImageSrc(const CImageForAnalysis& image, int mode);
    CImageSrc(const CImageSrc&) = delete;
    CImageSrc& operator=(const CImageSrc&) = delete;

    // The reduced image becomes fullImage reduced by 2^level (two-pixel rule, no
    // flags); the previous reduced image and the third image are released.
    void SetReducedImage(const OxObj::CPtr<CRLEImageBody>& fullImage, int level);

    const OxObj::CPtr<CRLEImageData>& FullImage() const { return fullImage; }
    const OxObj::CPtr<CRLEImageBody>& ReducedImage() const { return reducedImage; }
    const OxObj::CPtr<CRLEImageBody>& ThirdImage() const { return thirdImage; }
    int Resolution() const { return resolution; }
    int ReducedResolution() const { return reducedResolution; }
    Image::IImageDocument* ImageDocument() const { return imageDocument; }
    int Factor() const { return factor; }
    int Level() const { return level; }
    int Mode() const { return mode; }
    int ReducedHeight() const { return reducedHeight; }
    int ReducedWidth() const { return reducedWidth; }
    double Skew() const { return skew; }

    // The shift, in reduced pixels, by which the skew moves a point of row y or column
    // x (t the skew, W and H the reduced image's size; internal error "ImageSrc" while
    // no reduced image is set):
    // t > 0: floor(t y), else floor(-t (H - y)).
    int SkewOffsetByRow(int y) const;
    // t > 0: floor(t (H - y)), else floor(-t y).
    int SkewOffsetByRowReversed(int y) const;
    // t > 0: floor(t (W - x)), else floor(-t x).
    int SkewOffsetByColumnReversed(int x) const;
    // t > 0: floor(t x), else floor(-t (W - x)).
    int SkewOffsetByColumn(int x) const;

private:
    OxObj::CPtr<CRLEImageData> fullImage;
    OxObj::CPtr<CRLEImageBody> reducedImage;
    // Never set here; released with the reduced image.
    OxObj::CPtr<CRLEImageBody> thirdImage;
    int resolution;
    int reducedResolution;
    Image::IImageDocument* imageDocument;
    int factor;
    int level;
    int mode;
    int reducedHeight;
    int reducedWidth;
    double skew;

    const CRLEImageBody& Reduced() const;
    // floor(t a) for t > 0, else floor(-t b).
    int SkewOffset(int a, int b) const;
};
