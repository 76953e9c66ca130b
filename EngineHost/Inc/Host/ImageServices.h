// "Image.ImageServices" (with its format check), "Image.ImageModification",
// "Image.ImageTransformationServices", "Image.ReplacePaintRegion(s)".
#pragma once

#include "Host/ImageDocument.h"

namespace Image {

// The region part of an image modification (IImageModification slot 0).
class IModificationRegion : public virtual OxObj::IObject {
public:
    virtual void SetRegion(const IRegion* region) = 0;  // slot 0: a copy is kept (null: no restriction)
    virtual IRegion* GetRegion() = 0;                   // slot 1: null when none was set
    virtual void Clear() = 0;                           // slot 2
    virtual void SetRect(const OxObj::CRect& rect) = 0; // slot 3
};

// "Image.ImageModification": how IImageServices::ReadImage presents an image:
// only the pixels of the region (the rest reads as the fill), scaled by n/d.
class IImageModification : public virtual OxObj::IObject {
public:
    virtual IModificationRegion* GetRegionPart() = 0;                  // slot 0
    virtual IRepaintList* GetRepaintList() = 0;                        // slot 1: regions painted before reading
    virtual void SetFill(CColorValue fill) = 0;                        // slot 2: white default
    virtual CColorValue GetFill() const = 0;                           // slot 3
    virtual void SetInverted(bool inverted) = 0;                       // slot 4
    virtual bool IsInverted() const = 0;                               // slot 5
    virtual void SetRotationCode(int code) = 0;                        // slot 6: TRotationCode
    virtual int GetRotationCode() const = 0;                           // slot 7
    virtual void GetScale(int& numerator, int& denominator) const = 0; // slot 8
    virtual void SetScale(int numerator, int denominator) = 0;         // slot 9: 1/1 default; d > 0, n > 0
};

// Flags of IImageServices::ReadImage.
enum TReadImageFlags : DWORD {
    RIF_BlackWhite = 0x4, // binarise: the result is black-and-white (luma below 128 is black)
    RIF_PageImage = 0x100 // the image is the page's own (no effect on the result)
};

// Format numbers of IImageFormatRegistry.
enum TImageFormat { IF_PDF = 8 };

// A file format the image services can tell.
class IImageFormat : public virtual OxObj::IObject {
public:
    virtual int GetFormat() const = 0;                 // slot 0: TImageFormat
    virtual OxObj::CUnicodeString GetName() const = 0; // slot 1
    virtual void ReservedSlot2() = 0;                  // slots 2-6: not offered
    virtual void ReservedSlot3() = 0;
    virtual void ReservedSlot4() = 0;
    virtual void ReservedSlot5() = 0;
    virtual void ReservedSlot6() = 0;
    // slot 7: whether the file (UTF-8 path) is readable in this format; never raises.
    virtual bool IsFileOfFormat(const OxObj::CUnicodeString& path) = 0;
};

// The formats known in this process: each is brought by the library that
// reads it (the engine brings IF_PDF).
class IImageFormatRegistry : public virtual OxObj::IObject {
public:
    virtual int GetCount() const = 0;                            // slot 0
    virtual void ReservedSlot1() = 0;                            // slot 1: not offered
    virtual OxObj::CPtr<IImageFormat> GetFormat(int format) = 0; // slot 2: empty when unknown
};

// The second face of "Image.ImageServices": the format check of files to be
// added to a batch. The object casts to this interface and to IImageServices,
// each with its own slots.
class IImageFormatServices : public virtual OxObj::IObject {
public:
    virtual void ReservedSlot0() = 0; // slots 0-1: not offered
    virtual void ReservedSlot1() = 0;
    virtual IImageFormatRegistry* GetFormats() = 0; // slot 2: never null
};

// "Image.ImageServices" (also an IImageFormatServices). Slots 8, 19 and 36
// are fixed by the layout library's calls; slots 20-35 are kept free for
// services this host does not offer (each raises an internal error of
// source "ImageServices").
class IImageServices : public virtual OxObj::IObject {
public:
    // slot 0: a page document made from image by the mode (colour kind,
    // inversion, rotation, scale, resolution; no region: the whole image).
    virtual void CreateDocument(OxObj::CPtr<IImageDocument>& out, IImage* image, ICreateDocumentMode* mode,
                                const OxObj::CUnicodeString& name) = 0;
    virtual void CreateImage(OxObj::CPtr<IImage>& out, const IImageInfo* info) = 0; // slot 1: a white image
    // slot 2: information of the kind of like with a new size and resolution.
    virtual void MakeImageInfo(OxObj::CPtr<IImageInfo>& out, const IImageInfo* like, int width, int height,
                               int resolution) = 0;
    virtual void CreateImageInfo(OxObj::CPtr<IImageInfo>& out, int colorKind, int width, int height,
                                 int horizontalResolution, int verticalResolution) = 0; // slot 3
    // slot 4: a grey image whose rows the fetcher makes (each row asked once).
    virtual void CreateGrayImage(OxObj::CPtr<IImage>& out, const IImageInfo* info, IGrayImageFetcher* fetcher) = 0;
    virtual void CreateRGBImage(OxObj::CPtr<IImage>& out, const IImageInfo* info,
                                IRGBImageFetcher* fetcher) = 0;                // slot 5
    virtual void CopyImage(OxObj::CPtr<IImage>& out, const IImage* image) = 0; // slot 6
    // slot 7: a page document read from a PNG, TIFF, PBM/PGM/PPM, JPEG or BMP
    // file (UTF-8 path). A missing file is a file exception; an unreadable
    // one a check error.
    virtual void LoadDocument(OxObj::CPtr<IImageDocument>& out, const OxObj::CUnicodeString& path) = 0;
    // slot 8: a white black-and-white page document.
    virtual void CreateBWDocument(OxObj::CPtr<IImageDocument>& out, int width, int height, int resolution) = 0;
    // slot 9: a page document over the image itself (no copy).
    virtual void CreateDocumentOfImage(OxObj::CPtr<IImageDocument>& out, IImage* image,
                                       const OxObj::CUnicodeString& name) = 0;
    // slot 10: writes the image as PNG (UTF-8 path, written to a temporary
    // file and renamed into place).
    virtual void SaveImage(const IImage* image, const OxObj::CUnicodeString& path) = 0;
    virtual void ConvertImage(OxObj::CPtr<IImage>& out, const IImage* image, int colorKind) = 0;         // slot 11
    virtual void InvertImage(OxObj::CPtr<IImage>& out, const IImage* image) = 0;                         // slot 12
    virtual void RotateImage(OxObj::CPtr<IImage>& out, const IImage* image, int rotationCode) = 0;       // slot 13
    virtual void CropImage(OxObj::CPtr<IImage>& out, const IImage* image, const OxObj::CRect& rect) = 0; // slot 14
    // slot 15: resized by n/d (nearest pixel; grey and colour average when reducing).
    virtual void ScaleImage(OxObj::CPtr<IImage>& out, const IImage* image, int numerator, int denominator) = 0;
    virtual bool AreImagesEqual(const IImage* a, const IImage* b) const = 0; // slot 16: same kind, size and pixels
    virtual void CreateGrayDocument(OxObj::CPtr<IImageDocument>& out, int width, int height,
                                    int resolution) = 0; // slot 17
    virtual void CreateRGBDocument(OxObj::CPtr<IImageDocument>& out, int width, int height,
                                   int resolution) = 0; // slot 18
    // slot 19: the document's black-and-white image, to be written with its
    // IRLEImageWriter (the document must be black-and-white).
    virtual void GetWriterSource(OxObj::CPtr<IImage>& out, IImageDocument* document) = 0;
    virtual void ReservedSlot20() = 0; // slots 20-35: not offered by this host
    virtual void ReservedSlot21() = 0;
    virtual void ReservedSlot22() = 0;
    virtual void ReservedSlot23() = 0;
    virtual void ReservedSlot24() = 0;
    virtual void ReservedSlot25() = 0;
    virtual void ReservedSlot26() = 0;
    virtual void ReservedSlot27() = 0;
    virtual void ReservedSlot28() = 0;
    virtual void ReservedSlot29() = 0;
    virtual void ReservedSlot30() = 0;
    virtual void ReservedSlot31() = 0;
    virtual void ReservedSlot32() = 0;
    virtual void ReservedSlot33() = 0;
    virtual void ReservedSlot34() = 0;
    virtual void ReservedSlot35() = 0;
    // slot 36: the image as the modification presents it (region, fill,
    // repaint, inversion, rotation, scale), of the same colour kind unless
    // flags has RIF_BlackWhite; readable row by row.
    virtual void ReadImage(OxObj::CPtr<IImage>& out, IImage* image, int reserved, IImageModification* modification,
                           DWORD flags) = 0;
};

// "Image.ReplacePaintRegion": a region with a colour and a frame width.
class IReplacePaintRegion : public virtual OxObj::IObject {
public:
    virtual IRegion* GetRegion() = 0;                  // slot 0: never null
    virtual void SetRegion(const IRegion* region) = 0; // slot 1: a copy is kept
    virtual CColorValue GetColor() const = 0;          // slot 2
    virtual void SetColor(CColorValue color) = 0;      // slot 3
    virtual int GetWidth() const = 0;                  // slot 4: 0 fills the region
    virtual void SetWidth(int width) = 0;              // slot 5: a frame of that many pixels inside each rectangle
};

// "Image.ReplacePaintRegions": a list of them.
class IReplacePaintRegions : public virtual OxObj::IObject {
public:
    virtual int GetCount() const = 0;                    // slot 0
    virtual IReplacePaintRegion* GetItem(int index) = 0; // slot 1
    virtual void Add(IReplacePaintRegion* item) = 0;     // slot 2
};

// "Image.ImageTransformationServices": new images made from images.
class IImageTransformationServices : public virtual OxObj::IObject {
public:
    // slot 0: the image cut to the region's bounding rectangle; pixels
    // outside the region get the fill.
    virtual void Crop(OxObj::CPtr<IImage>& out, const IImage* image, const IRegion* region, CColorValue fill) = 0;
    virtual void ConvertToGray(OxObj::CPtr<IImage>& out, const IImage* image) = 0; // slot 1
    virtual void GrayCopy(OxObj::CPtr<IImage>& out,
                          const IImage* image) = 0; // slot 2: a grey image, same size and resolution
    // slot 3: a black-and-white image; grey values below threshold are black.
    virtual void Binarize(OxObj::CPtr<IImage>& out, const IImage* gray, int threshold) = 0;
    virtual void Paint(OxObj::CPtr<IImage>& out, const IImage* image, const IRegion* region,
                       CColorValue color) = 0; // slot 4
    // slot 5: image with the pixels of each item's region (or frame) taken from second.
    virtual void ReplacePaintFromSecond(OxObj::CPtr<IImage>& out, const IImage* image, const IImage* second,
                                        IReplacePaintRegions* regions) = 0;
    // slot 6: image with each item's region (or frame) painted in the item's
    // colour, but only where second is not white (second null: everywhere).
    virtual void ReplacePaintWithColor(OxObj::CPtr<IImage>& out, const IImage* image, const IImage* second,
                                       IReplacePaintRegions* regions) = 0;
    // slot 7: the grey image made ready for the enhancement, over the region:
    // a grey image of the same size with the same levels.
    virtual void Normalize(OxObj::CPtr<IImage>& out, const IImage* gray, const IRegion* region) = 0;
    // slot 8: turned by a multiple of 90 degrees (other angles are an
    // internal error); the background is not needed for quarter turns.
    virtual void Turn(OxObj::CPtr<IImage>& out, const IImage* image, OxObj::rational degrees,
                      CColorValue background) = 0;
    virtual void Invert(OxObj::CPtr<IImage>& out, const IImage* image) = 0; // slot 9
};

} // namespace Image
