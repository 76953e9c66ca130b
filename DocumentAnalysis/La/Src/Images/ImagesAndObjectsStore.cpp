/*
 * Gives the stages one access point to a page's analysed image, its view and its extracted
 * objects, and maps coordinates between that image and the page. The presence of a modified copy
 * decides both which document is returned and whether any mapping happens. The getters for
 * extracted objects and for the reduction factor raise an internal error when what they need is
 * not filled in yet.
 */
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

CExtractedImageObjects& CImagesAndObjectsStore::GetExtractedObjects() const {
    if (ExtractedObjects.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object.h", 245);
    }
    return *ExtractedObjects;
}

int CImagesAndObjectsStore::GetReductionFactor() const {
    if (ImageView.IsNull() || ExtractedObjects.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    const int analysisResolution = ImageView->GetResolution();
    const int extractionResolution = ExtractedObjects->ExtractionResolution();
    // Guards the division below: zero would divide by zero, and an extraction resolution above the
    // analysis one would give a factor of 0.
    if (extractionResolution <= 0 || extractionResolution > analysisResolution) {
        OX_INTERNAL_ERROR_AT("ImagesAndObjectsStore", 39);
    }
    // Integer division drops the remainder: 300 over 100 gives 3, but 300 over 200 gives 1.
    return analysisResolution / extractionResolution;
}

bool CImagesAndObjectsStore::RegionToPage(Image::IRegion* region) const {
    // The null test comes first, so without a copy the region is never touched.
    return !ModifiedDocument.IsNull() && ModifiedDocument->RegionToSource(mappingSteps, mappingReserved, region);
}

bool CImagesAndObjectsStore::RegionFromPage(Image::IRegion* region) const {
    return !ModifiedDocument.IsNull() && ModifiedDocument->RegionFromSource(mappingSteps, mappingReserved, region);
}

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
