#include "Src/Images/ImagesAndObjectsStore.h"

#include "OxObj/Exception.h"

namespace {

// The mapping operations of the image document take these two leading values.
constexpr int mappingSteps = 1;
constexpr int mappingReserved = 1;

} // namespace

CImagesAndObjectsStore::CImagesAndObjectsStore(Image::IImageDocument* document, const OxObj::CRect& pageRect)
    : Document(document), PageRect(pageRect) {}

Image::IImageDocument* CImagesAndObjectsStore::GetImageDocument() const {
    return ModifiedDocument.IsNull() ? Document : ModifiedDocument.Get();
}

CImageForAnalysis& CImagesAndObjectsStore::GetImageView() const { return *ImageView; }

bool CImagesAndObjectsStore::RectToPage(OxObj::CRect& rect) const {
    if (ModifiedDocument.IsNull()) {
        return false;
    }
    return ModifiedDocument->RectToSource(mappingSteps, mappingReserved, rect);
}

bool CImagesAndObjectsStore::RectFromPage(OxObj::CRect& rect) const {
    if (ModifiedDocument.IsNull()) {
        return false;
    }
    return ModifiedDocument->RectFromSource(mappingSteps, mappingReserved, rect);
}

bool CImagesAndObjectsStore::PointToPage(OxObj::CPoint& point) const {
    return !ModifiedDocument.IsNull() && ModifiedDocument->PointToSource(mappingSteps, mappingReserved, point);
}

bool CImagesAndObjectsStore::PointFromPage(OxObj::CPoint& point) const {
    return !ModifiedDocument.IsNull() && ModifiedDocument->PointFromSource(mappingSteps, mappingReserved, point);
}

bool CImagesAndObjectsStore::RegionToPage(Image::IRegion* region) const {
    return !ModifiedDocument.IsNull() && ModifiedDocument->RegionToSource(mappingSteps, mappingReserved, region);
}

bool CImagesAndObjectsStore::RegionFromPage(Image::IRegion* region) const {
    return !ModifiedDocument.IsNull() && ModifiedDocument->RegionFromSource(mappingSteps, mappingReserved, region);
}

int CImagesAndObjectsStore::GetReductionFactor() const {
    const int extraction = Objects.IsNull() ? -1 : Objects->ExtractionResolution();
    const int resolution = GetImageView().GetResolution();
    if (extraction <= 0 || extraction > resolution) {
        OX_INTERNAL_ERROR();
        return 1;
    }
    return resolution / extraction;
}
