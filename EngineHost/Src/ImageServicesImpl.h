// "Image.ImageServices", "Image.ImageModification",
// "Image.ImageTransformationServices", "Image.ReplacePaintRegion(s)".
#pragma once

#include <vector>

#include "Host/ImageServices.h"
#include "ImageDocumentImpl.h"
#include "ImageFormatRegistry.h"

namespace EngineHost {

class CModificationRegion : public Image::IModificationRegion {
public:
    void SetRegion(const Image::IRegion* region) override;
    Image::IRegion* GetRegion() override { return region.Get(); }
    void Clear() override { region.Release(); }
    void SetRect(const OxObj::CRect& rect) override;

private:
    OxObj::CPtr<Image::IRegion> region;
};

class CImageModification : public Image::IImageModification {
public:
    Image::IModificationRegion* GetRegionPart() override { return regionPart.Get(); }
    Image::IRepaintList* GetRepaintList() override { return repaint.Get(); }
    void SetFill(Image::CColorValue value) override { fill = value; }
    Image::CColorValue GetFill() const override { return fill; }
    void SetInverted(bool value) override { inverted = value; }
    bool IsInverted() const override { return inverted; }
    void SetRotationCode(int code) override;
    int GetRotationCode() const override { return rotationCode; }
    void GetScale(int& numerator, int& denominator) const override;
    void SetScale(int numerator, int denominator) override;

    // The image as this modification presents it.
    CImageBuffer Apply(CImageBuffer image) const;
    // True when Apply would give an image of this size back unchanged.
    bool ChangesNothing(int width, int height) const;
    // True when Apply only paints the part outside the region with the fill.
    bool KeepsRegionOnly() const;
    // Apply's image of such a modification in the kind: the fill outside the
    // region, the image's own pixels (converted) inside it.
    CImageBuffer KeptRegion(const CImageBuffer& image, int kind) const;

private:
    std::vector<OxObj::CRect> OutsideRects(int width, int height) const;

    OxObj::CPtr<CModificationRegion> regionPart{new CModificationRegion};
    OxObj::CPtr<CRepaintList> repaint{new CRepaintList};
    Image::CColorValue fill = Image::WhiteColorValue;
    bool inverted = false;
    int rotationCode = Image::RC_None;
    int scaleNumerator = 1;
    int scaleDenominator = 1;
};

// The image services and, under the same name, the format check.
class CImageServices : public Image::IImageServices, public Image::IImageFormatServices {
public:
    void CreateDocument(OxObj::CPtr<Image::IImageDocument>& out, Image::IImage* image, Image::ICreateDocumentMode* mode,
                        const OxObj::CUnicodeString& name) override;
    void CreateImage(OxObj::CPtr<Image::IImage>& out, const Image::IImageInfo* info) override;
    void MakeImageInfo(OxObj::CPtr<Image::IImageInfo>& out, const Image::IImageInfo* like, int width, int height,
                       int resolution) override;
    void CreateImageInfo(OxObj::CPtr<Image::IImageInfo>& out, int colorKind, int width, int height,
                         int horizontalResolution, int verticalResolution) override;
    void CreateGrayImage(OxObj::CPtr<Image::IImage>& out, const Image::IImageInfo* info,
                         Image::IGrayImageFetcher* fetcher) override;
    void CreateRGBImage(OxObj::CPtr<Image::IImage>& out, const Image::IImageInfo* info,
                        Image::IRGBImageFetcher* fetcher) override;
    void CopyImage(OxObj::CPtr<Image::IImage>& out, const Image::IImage* image) override;
    void LoadDocument(OxObj::CPtr<Image::IImageDocument>& out, const OxObj::CUnicodeString& path) override;
    void CreateBWDocument(OxObj::CPtr<Image::IImageDocument>& out, int width, int height, int resolution) override;
    void CreateDocumentOfImage(OxObj::CPtr<Image::IImageDocument>& out, Image::IImage* image,
                               const OxObj::CUnicodeString& name) override;
    void SaveImage(const Image::IImage* image, const OxObj::CUnicodeString& path) override;
    void ConvertImage(OxObj::CPtr<Image::IImage>& out, const Image::IImage* image, int colorKind) override;
    void InvertImage(OxObj::CPtr<Image::IImage>& out, const Image::IImage* image) override;
    void RotateImage(OxObj::CPtr<Image::IImage>& out, const Image::IImage* image, int rotationCode) override;
    void CropImage(OxObj::CPtr<Image::IImage>& out, const Image::IImage* image, const OxObj::CRect& rect) override;
    void ScaleImage(OxObj::CPtr<Image::IImage>& out, const Image::IImage* image, int numerator,
                    int denominator) override;
    bool AreImagesEqual(const Image::IImage* a, const Image::IImage* b) const override;
    void CreateGrayDocument(OxObj::CPtr<Image::IImageDocument>& out, int width, int height, int resolution) override;
    void CreateRGBDocument(OxObj::CPtr<Image::IImageDocument>& out, int width, int height, int resolution) override;
    void GetWriterSource(OxObj::CPtr<Image::IImage>& out, Image::IImageDocument* document) override;
    void ReservedSlot20() override { NotOffered(); }
    void ReservedSlot21() override { NotOffered(); }
    void ReservedSlot22() override { NotOffered(); }
    void ReservedSlot23() override { NotOffered(); }
    void ReservedSlot24() override { NotOffered(); }
    void ReservedSlot25() override { NotOffered(); }
    void ReservedSlot26() override { NotOffered(); }
    void ReservedSlot27() override { NotOffered(); }
    void ReservedSlot28() override { NotOffered(); }
    void ReservedSlot29() override { NotOffered(); }
    void ReservedSlot30() override { NotOffered(); }
    void ReservedSlot31() override { NotOffered(); }
    void ReservedSlot32() override { NotOffered(); }
    void ReservedSlot33() override { NotOffered(); }
    void ReservedSlot34() override { NotOffered(); }
    void ReservedSlot35() override { NotOffered(); }
    void ReadImage(OxObj::CPtr<Image::IImage>& out, Image::IImage* image, int reserved,
                   Image::IImageModification* modification, DWORD flags) override;

    // Image::IImageFormatServices.
    void ReservedSlot0() override { NotOffered(); }
    void ReservedSlot1() override { NotOffered(); }
    Image::IImageFormatRegistry* GetFormats() override;

private:
    static void NotOffered();

    OxObj::CPtr<CImageFormatRegistry> formats; // made on first use
};

class CReplacePaintRegion : public Image::IReplacePaintRegion {
public:
    CReplacePaintRegion();
    Image::IRegion* GetRegion() override { return region.Get(); }
    void SetRegion(const Image::IRegion* value) override { region->Assign(value); }
    Image::CColorValue GetColor() const override { return color; }
    void SetColor(Image::CColorValue value) override { color = value; }
    int GetWidth() const override { return width; }
    void SetWidth(int value) override;

    // The pixels the item covers: its region, or the frames of its rectangles.
    std::vector<OxObj::CRect> CoveredRects() const;

private:
    OxObj::CPtr<Image::IRegion> region;
    Image::CColorValue color = Image::BlackColorValue;
    int width = 0;
};

class CReplacePaintRegions : public Image::IReplacePaintRegions {
public:
    int GetCount() const override { return static_cast<int>(items.size()); }
    Image::IReplacePaintRegion* GetItem(int index) override;
    void Add(Image::IReplacePaintRegion* item) override;

private:
    std::vector<OxObj::CPtr<Image::IReplacePaintRegion>> items;
};

class CImageTransformationServices : public Image::IImageTransformationServices {
public:
    void Crop(OxObj::CPtr<Image::IImage>& out, const Image::IImage* image, const Image::IRegion* region,
              Image::CColorValue fill) override;
    void ConvertToGray(OxObj::CPtr<Image::IImage>& out, const Image::IImage* image) override;
    void GrayCopy(OxObj::CPtr<Image::IImage>& out, const Image::IImage* image) override;
    void Binarize(OxObj::CPtr<Image::IImage>& out, const Image::IImage* gray, int threshold) override;
    void Paint(OxObj::CPtr<Image::IImage>& out, const Image::IImage* image, const Image::IRegion* region,
               Image::CColorValue color) override;
    void ReplacePaintFromSecond(OxObj::CPtr<Image::IImage>& out, const Image::IImage* image,
                                const Image::IImage* second, Image::IReplacePaintRegions* regions) override;
    void ReplacePaintWithColor(OxObj::CPtr<Image::IImage>& out, const Image::IImage* image, const Image::IImage* second,
                               Image::IReplacePaintRegions* regions) override;
    void Normalize(OxObj::CPtr<Image::IImage>& out, const Image::IImage* gray, const Image::IRegion* region) override;
    void Turn(OxObj::CPtr<Image::IImage>& out, const Image::IImage* image, OxObj::rational degrees,
              Image::CColorValue background) override;
    void Invert(OxObj::CPtr<Image::IImage>& out, const Image::IImage* image) override;
};

} // namespace EngineHost
