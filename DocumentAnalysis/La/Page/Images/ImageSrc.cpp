/*
 * Holds a page image with the factor, resolution and size of its reduction, and turns the page's
 * skew into pixel shifts. The constructor only works out the figures; a reduced image has to be
 * set through SetReducedImage before a shift is asked for, since the shifts take their width or
 * height from it.
 */
#include "Page/Images/ImageSrc.h"

#include <cmath>

#include "Core/RunLength/ImageReader.h"
#include "OxObj/Exception.h"
#include "Export/RoundingDivisions.h"

namespace {

const char* const sourceName = "ImageSrc";
const int largestLevel = 32;

} // namespace

CImageSrc::CImageSrc(const CImageForAnalysis& image, int mode)
    : fullImage(image.GetBinarisedImage()), resolution(image.GetResolution()), mode(mode) {
    level = (mode & ImageSrcReduceMode) != 0 ? ReductionLevel(resolution) : 0;
    if (level < 0 || level > largestLevel) {
        OX_INTERNAL_ERROR_AT(sourceName, __LINE__);
    }
    factor = 1 << level;
    reducedResolution = resolution / factor;
    reducedHeight = ReducedSize(fullImage->Height(), factor);
    reducedWidth = ReducedSize(fullImage->Width(), factor);
    imageDocument = image.GetImageDocument();
    skew = image.GetSkewTangent();
}

void CImageSrc::SetReducedImage(const OxObj::CPtr<CRLEImageBody>& image, int reductionLevel) {
    reducedImage = CImageReader::Reduce(image, 0, reductionLevel);
    thirdImage.Release();
}

const CRLEImageBody& CImageSrc::Reduced() const {
    if (reducedImage.IsNull()) {
        OX_INTERNAL_ERROR_AT(sourceName, __LINE__);
    }
    return *reducedImage.operator->();
}

int CImageSrc::SkewOffset(int a, int b) const { return static_cast<int>(std::floor(skew > 0 ? skew * a : -skew * b)); }

int CImageSrc::SkewOffsetByRow(int y) const { return SkewOffset(y, Reduced().Height() - y); }

int CImageSrc::SkewOffsetByRowReversed(int y) const { return SkewOffset(Reduced().Height() - y, y); }

int CImageSrc::SkewOffsetByColumnReversed(int x) const { return SkewOffset(Reduced().Width() - x, x); }

int CImageSrc::SkewOffsetByColumn(int x) const { return SkewOffset(x, Reduced().Width() - x); }
