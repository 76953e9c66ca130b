#include "Page/Images/ImagePreprocessingData.h"

#include "OxObj/Archive.h"
#include "OxObj/Exception.h"

namespace {

const int currentVersion = 1;
// A rectangle of a stored region: four 32-bit coordinates.
const int storedRectSize = 16;
// The system code of damaged data (ERROR_INVALID_DATA).
const DWORD invalidDataCode = 13;

OxObj::CPtr<Image::IRegion> NewRegion() {
    OxObj::CPtr<Image::IRegion> region = OxObj::CreateObject<Image::IRegion>(u"Image.Region");
    if (region.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    return region;
}

[[noreturn]] void BadArchive(OxObj::CArchive& archive) {
    OxObj::GenerateCheck(OxObj::ERR_BAD_ARCHIVE, archive.GetFileName());
    // Where the check could not be thrown, the read still must not go on.
    OxObj::ThrowFileException(invalidDataCode, archive.GetFileName());
}

// A host region as its rectangles: a count, then left, top, right and bottom of each.
void SerializeRegion(OxObj::CArchive& archive, Image::IRegion* region) {
    if (region == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    OxObj::CArray<OxObj::CRect> rects;
    int count = 0;
    if (archive.IsStoring()) {
        region->GetRects(rects);
        count = rects.Size();
    }
    archive.SerializeSmallValue(count);
    if (archive.IsLoading()) {
        archive.CheckCount(count, storedRectSize);
        rects.SetSize(count);
    }
    for (OxObj::CRect& rect : rects) {
        archive.Serialize(rect.left);
        archive.Serialize(rect.top);
        archive.Serialize(rect.right);
        archive.Serialize(rect.bottom);
    }
    if (archive.IsLoading()) {
        region->SetRects(rects);
    }
}

} // namespace

CImagePreprocessingData::CImagePreprocessingData() : matrixRegion(NewRegion()), closingRegion(NewRegion()) {}

void CImagePreprocessingData::SetMatrixRegion(Image::IRegion* region) { matrixRegion = region; }

void CImagePreprocessingData::SetClosing(Image::IRegion* region, int radius) {
    closingRegion = region;
    closingRadius = radius;
}

void CImagePreprocessingData::Serialize(OxObj::CArchive& archive) {
    const int version = archive.SerializeVersion(currentVersion);
    if (archive.IsStoring()) {
        std::int32_t count = textureRegions.Size();
        archive.Write(&count, sizeof(count));
        for (const OxObj::CPtr<ITextureRegionDescription>& description : textureRegions) {
            archive.WriteObject(description.Get());
        }
    } else {
        textureRegions.Empty();
        std::int32_t count = 0;
        archive.ReadExactly(&count, sizeof(count));
        // Every element takes at least its object tag: a count beyond the bytes left
        // is a damaged archive, never an allocation.
        archive.CheckCount(count, 1);
        textureRegions.SetSize(count);
        for (int i = 0; i < count; i++) {
            OxObj::CPtr<OxObj::IObject> object = archive.ReadObject();
            if (object.IsNull()) {
                continue;
            }
            ITextureRegionDescription* description = dynamic_cast<ITextureRegionDescription*>(object.Get());
            if (description == nullptr) {
                BadArchive(archive);
            }
            textureRegions[i] = description;
        }
    }
    SerializeRegion(archive, matrixRegion.Get());
    SerializeRegion(archive, closingRegion.Get());
    archive.SerializeSmallValue(closingRadius);
    // A closing radius is zero or more pixels, or -1 while unset.
    if (archive.IsLoading() && closingRadius < -1) {
        BadArchive(archive);
    }
    if (version > 0) {
        archive.SerializeSmallValue(resolution);
    } else {
        resolution = -1;
    }
}
