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
