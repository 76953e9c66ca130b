// The preprocessing data of a page that the library stores on the page
// layout between calls (created by the name "ImagePreprocessingData"): the
// texture zones found on the page, the region and radius of the dot closing,
// the region of matrix print and the resolution all this was found at.
#pragma once

#include "Host/Params.h"
#include "Host/Region.h"
#include "OxObj/Array.h"
#include "OxObj/Object.h"

class CImagePreprocessingData : public OxObj::IObject {
public:
    // Both regions are new empty host regions ("Object.h" 252 when the host makes
    // none); radius and resolution -1.
    CImagePreprocessingData();
    ~CImagePreprocessingData() override = default;

    // Version 1: the texture descriptions (a raw 4-byte count, then each as an
    // object), the matrix-print region, the closing region, the closing radius and
    // the resolution. A count that is negative or larger than the bytes left, an
    // object of another class, or a closing radius below -1, is ERR_BAD_ARCHIVE;
    // data of version 0 keeps the
    // resolution -1.
    void Serialize(OxObj::CArchive& archive) override;

    int GetTextureRegionCount() const { return textureRegions.Size(); }
    // index below the count; an empty element is null.
    ITextureRegionDescription* GetTextureRegion(int index) const { return textureRegions[index].Get(); }
    Image::IRegion* GetMatrixRegion() const { return matrixRegion.Get(); }
    Image::IRegion* GetClosingRegion() const { return closingRegion.Get(); }
    // Pixels of the extraction image; 0 when the test failed, -1 unset.
    int GetClosingRadius() const { return closingRadius; }
    // -1 while not set (and for data of version 0): such data is never reused.
    int GetResolution() const { return resolution; }
    // Data found at another resolution than the page image's is not used again.
    bool IsUsableAt(int pageResolution) const { return resolution != -1 && resolution == pageResolution; }

    void AddTextureRegion(ITextureRegionDescription* description) { textureRegions.Add(description); }
    void SetMatrixRegion(Image::IRegion* region);
    void SetClosing(Image::IRegion* region, int radius);
    void SetResolution(int value) { resolution = value; }

private:
    OxObj::CArray<OxObj::CPtr<ITextureRegionDescription>> textureRegions;
    OxObj::CPtr<Image::IRegion> matrixRegion;
    OxObj::CPtr<Image::IRegion> closingRegion;
    int closingRadius = -1;
    int resolution = -1;
};
