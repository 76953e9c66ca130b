/*
 * Carries out the host's image services on pixels in memory. Most operations take the pixels of an
 * image through CHostImage, transform them as a CImageBuffer and put a new host image into out;
 * documents are built over such a buffer or over an existing image. ReadImage is the central path:
 * it asks the modification what it would change and picks sharing, copying a region or the full
 * sequence of steps. The transformation services reduce regions to lists of rectangles and then
 * paint or copy pixels within them.
 */
#include "ImageServicesImpl.h"

#include <algorithm>

#include "HostRegion.h"
#include "ImageFile.h"
#include "OxObj/Exception.h"

namespace EngineHost {

using Image::CColorValue;
using OxObj::CPtr;
using OxObj::CRect;

namespace {

// A range test, which holds as long as black-and-white is the lowest kind and colour the highest.
void CheckOutputKind(int kind) {
    if (kind < Image::CK_BlackWhite || kind > Image::CK_Color) {
        OX_INTERNAL_ERROR();
    }
}

// Paints every pixel of the rectangles (clipped to the image).
void PaintRects(CImageBuffer& buffer, const std::vector<CRect>& rects, const CColorValue& color) {
    for (const CRect& rect : rects) {
        buffer.Fill(rect, color);
    }
}

CImageBuffer BufferFromInfo(const Image::IImageInfo* info) {
    if (info == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    // The kind is checked before a buffer is laid out for it.
    CheckOutputKind(info->GetColorKind());
    return CImageBuffer(info->GetColorKind(), info->GetWidth(), info->GetHeight(), info->GetHorizontalResolution(),
                        info->GetVerticalResolution());
}

// The sink a fetcher writes into: rows of the new image, written in place.
template <class Sink, class Pixel>
class CBufferRowSink : public Sink {
public:
    // Only a reference is kept, so the buffer must outlive the sink.
    explicit CBufferRowSink(CImageBuffer& buffer) : buffer(buffer) {}
    Pixel* GetRowBuffer(int y) override {
        if (y < 0 || y >= buffer.Height()) {
            OX_INTERNAL_ERROR();
        }
        // The fetcher sees the stored bytes as Pixel, so Pixel must match the layout of the
        // buffer's kind. FetchAll ensures this by comparing the kinds before it makes a sink.
        return reinterpret_cast<Pixel*>(buffer.Row(y));
    }
    // The row was written in place, so nothing is left to store; the answer only tells whether y
    // is a row of the image.
    bool RowDone(int y) override { return y >= 0 && y < buffer.Height(); }

private:
    CImageBuffer& buffer;
};

// Builds an image by asking the fetcher for each row once, from top to bottom. Sink, Pixel and
// kind must be given as a matching set, as CreateGrayImage and CreateRGBImage do.
template <class Sink, class Pixel, class Fetcher>
CImageBuffer FetchAll(const Image::IImageInfo* info, Fetcher* fetcher, int kind) {
    if (fetcher == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    CImageBuffer buffer = BufferFromInfo(info);
    if (buffer.ColorKind() != kind) {
        OX_INTERNAL_ERROR(); // a grey fetcher for a colour image or the reverse
    }
    // The sink refers to the local buffer, so a fetcher must not use it after the last FetchLine
    // has returned.
    CPtr<Sink> sink(new CBufferRowSink<Sink, Pixel>(buffer));
    for (int y = 0; y < buffer.Height(); y++) {
        if (!fetcher->FetchLine(y, sink.Get())) {
            OX_INTERNAL_ERROR(); // the fetcher could not make the row
        }
    }
    return buffer;
}

} // namespace

// Null removes the region, which OutsideRects takes as nothing to paint. Otherwise a new region
// object is filled, so one handed out earlier keeps its contents.
void CModificationRegion::SetRegion(const Image::IRegion* value) {
    if (value == nullptr) {
        region.Release();
        return;
    }
    region = CPtr<Image::IRegion>(new CHostRegion);
    region->Assign(value);
}

// Even an empty rectangle sets a region object, unlike null in SetRegion.
void CModificationRegion::SetRect(const CRect& rect) { region = CPtr<Image::IRegion>(new CHostRegion(rect)); }

// The range test relies on RC_None being the lowest code and RC_Turn180 the highest.
void CImageModification::SetRotationCode(int code) {
    if (code < Image::RC_None || code > Image::RC_Turn180) {
        OX_INTERNAL_ERROR();
    }
    rotationCode = code;
}

void CImageModification::GetScale(int& numerator, int& denominator) const {
    numerator = scaleNumerator;
    denominator = scaleDenominator;
}

// Both parts must be positive. The ratio is stored as given, without reduction, and the other
// methods see no scaling when the parts are equal: 300/300 counts as 1/1.
void CImageModification::SetScale(int numerator, int denominator) {
    if (numerator <= 0 || denominator <= 0) {
        OX_INTERNAL_ERROR();
    }
    scaleNumerator = numerator;
    scaleDenominator = denominator;
}

// The part outside the modification's region, which Apply paints with the fill.
std::vector<CRect> CImageModification::OutsideRects(int width, int height) const {
    // An empty result means there is nothing to fill: either no region is set, or the region
    // covers the whole image.
    const Image::IRegion* region = regionPart->GetRegion();
    if (region == nullptr) {
        return {};
    }
    // Starts from the whole image and takes the region away. For a 100 x 50 image and a region
    // covering columns 0 to 59 at full height, columns 60 to 99 remain.
    CHostRegion outside(CRect(0, 0, width, height));
    outside.Subtract(region);
    return CHostRegion::RectsOf(&outside);
}

// Tells whether KeptRegion may stand in for Apply. Turning, scaling, inverting and repainting are
// ruled out because KeptRegion does none of them, and a region must be set because KeptRegion
// intersects with it.
bool CImageModification::KeepsRegionOnly() const {
    return !inverted && rotationCode == Image::RC_None && scaleNumerator == scaleDenominator &&
           !repaint->PaintsAnything() && regionPart->GetRegion() != nullptr;
}

// Gives what Apply followed by a conversion to kind would give, provided KeepsRegionOnly holds,
// but converts only the region's pixels. The result keeps the size of the whole image, with the
// fill around the region.
CImageBuffer CImageModification::KeptRegion(const CImageBuffer& image, int kind) const {
    // The fill as the image's kind paints it, converted as the whole image
    // would be.
    CImageBuffer fillPixel(image.ColorKind(), 1, 1, image.XResolution(), image.YResolution());
    // The fill passes through the image's own kind first. On a grey image a colour becomes a grey
    // level, and that level is then converted to kind, just as a painted pixel of the page would
    // be.
    fillPixel.Paint(0, 0, fill);
    const CImageBuffer converted = fillPixel.ConvertedTo(kind);
    CImageBuffer result =
            CImageBuffer::Unset(kind, image.Width(), image.Height(), image.XResolution(), image.YResolution());
    // The first row pixel by pixel, the others copied from it.
    const size_t rowBytes = static_cast<size_t>(result.Width()) * result.BytesPerPixel();
    // The height test keeps Row(0) from being touched in an image without rows.
    for (int x = 0; result.Height() > 0 && x < result.Width(); x++) {
        std::copy_n(converted.Row(0), result.BytesPerPixel(),
                    result.Row(0) + static_cast<size_t>(x) * result.BytesPerPixel());
    }
    for (int y = 1; y < result.Height(); y++) {
        std::copy_n(result.Row(0), rowBytes, result.Row(y));
    }
    // The region may reach past the image; clipping it first means only rectangles within both
    // buffers are copied.
    CHostRegion inside(CRect(0, 0, image.Width(), image.Height()));
    inside.Intersect(regionPart->GetRegion());
    for (const CRect& rect : CHostRegion::RectsOf(&inside)) {
        result.CopyConverted(image, rect);
    }
    return result;
}

// Differs from KeepsRegionOnly in its last test: no region, or one covering the whole image,
// counts as no change. The size is needed because the same region may cover a small image and not
// a larger one. The rectangles are computed last, only when the cheaper tests have passed.
bool CImageModification::ChangesNothing(int width, int height) const {
    return !inverted && rotationCode == Image::RC_None && scaleNumerator == scaleDenominator &&
           !repaint->PaintsAnything() && OutsideRects(width, height).empty();
}

// The order matters. The region and the repaint items are in the coordinates of the image as
// given, so painting comes before turning and scaling. Repaint items come after the fill, so they
// stay visible outside the region. Inversion comes after both and turns their colours too: a white
// fill ends up black.
CImageBuffer CImageModification::Apply(CImageBuffer image) const {
    PaintRects(image, OutsideRects(image.Width(), image.Height()), fill);
    repaint->PaintInto(image, 0, 0);
    // A page is tens of megabytes: the steps that change nothing copy nothing.
    if (inverted) {
        image = image.Inverted();
    }
    if (rotationCode != Image::RC_None) {
        image = image.Rotated(rotationCode);
    }
    if (scaleNumerator != scaleDenominator) {
        image = image.Scaled(scaleNumerator, scaleDenominator);
    }
    return image;
}

void CImageServices::NotOffered() {
    OX_INTERNAL_ERROR(); // a reserved slot of the image services
}

// Made on the first call and then kept; the member owns the object behind the returned pointer, so
// the caller gets no reference of its own.
Image::IImageFormatRegistry* CImageServices::GetFormats() {
    if (formats.IsNull()) {
        formats = CPtr<CImageFormatRegistry>(new CImageFormatRegistry);
    }
    return formats.Get();
}

void CImageServices::CreateDocument(CPtr<Image::IImageDocument>& out, Image::IImage* image,
                                    Image::ICreateDocumentMode* mode, const OxObj::CUnicodeString& name) {
    // The cast gives null for a null mode and for a mode of another class, so one test catches
    // both. The class itself is needed for RotationCode, which is not part of the interface.
    auto* creation = dynamic_cast<CCreateDocumentMode*>(mode);
    if (image == nullptr || creation == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    CImageBuffer buffer = CHostImage::BufferOf(image);
    // Unless a bit of the mask is set, the page is cut to black-and-white first, so the inversion,
    // the turn and the scaling below work on black-and-white pixels.
    if ((creation->GetAttributes() & Image::CDM_KeepImageModeMask) == 0) {
        buffer = buffer.ConvertedTo(Image::CK_BlackWhite);
    }
    if ((creation->GetAttributes() & Image::CDM_Inverted) != 0) {
        buffer = buffer.Inverted();
    }
    buffer = buffer.Rotated(creation->RotationCode());
    int numerator = 1;
    int denominator = 1;
    creation->GetScale(numerator, denominator);
    buffer = buffer.Scaled(numerator, denominator);
    // Set after the scaling, so an explicit resolution has the last word. With 0 the buffer keeps
    // the one it has by then.
    if (creation->GetResolution() > 0) {
        buffer.SetResolution(creation->GetResolution(), creation->GetResolution());
    }
    out = CreatePageDocument(std::move(buffer), name);
}

void CImageServices::CreateImage(CPtr<Image::IImage>& out, const Image::IImageInfo* info) {
    out = CHostImage::Create(BufferFromInfo(info));
}

// Only the colour kind is taken from like; size and resolution come from the arguments, with one
// resolution for both directions.
void CImageServices::MakeImageInfo(CPtr<Image::IImageInfo>& out, const Image::IImageInfo* like, int width, int height,
                                   int resolution) {
    if (like == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    CreateImageInfo(out, like->GetColorKind(), width, height, resolution, resolution);
}

void CImageServices::CreateImageInfo(CPtr<Image::IImageInfo>& out, int colorKind, int width, int height,
                                     int horizontalResolution, int verticalResolution) {
    CheckOutputKind(colorKind);
    // A width or height of 0 is accepted; only negative sizes are errors.
    if (width < 0 || height < 0) {
        OX_INTERNAL_ERROR();
    }
    out = CPtr<Image::IImageInfo>(new CImageInfo(colorKind, width, height, horizontalResolution, verticalResolution));
}

// info must describe a grey image, as FetchAll compares its kind with the one passed here.
void CImageServices::CreateGrayImage(CPtr<Image::IImage>& out, const Image::IImageInfo* info,
                                     Image::IGrayImageFetcher* fetcher) {
    out = CHostImage::Create(FetchAll<Image::IGrayRowSink, Image::CGrayColor>(info, fetcher, Image::CK_Gray));
}

void CImageServices::CreateRGBImage(CPtr<Image::IImage>& out, const Image::IImageInfo* info,
                                    Image::IRGBImageFetcher* fetcher) {
    out = CHostImage::Create(FetchAll<Image::IRGBRowSink, Image::CRGBColor>(info, fetcher, Image::CK_Color));
}

void CImageServices::CopyImage(CPtr<Image::IImage>& out, const Image::IImage* image) {
    out = CHostImage::Create(CHostImage::BufferOf(image));
}

// The path is used twice, as the file to read and as the document's name.
void CImageServices::LoadDocument(CPtr<Image::IImageDocument>& out, const OxObj::CUnicodeString& path) {
    out = CreatePageDocument(ReadImageFile(path.ToUtf8()), path);
}

void CImageServices::CreateBWDocument(CPtr<Image::IImageDocument>& out, int width, int height, int resolution) {
    out = CreatePageDocument(CImageBuffer(Image::CK_BlackWhite, width, height, resolution, resolution));
}

// The document is laid over the caller's image itself, while CreateDocument builds a new buffer
// first.
void CImageServices::CreateDocumentOfImage(CPtr<Image::IImageDocument>& out, Image::IImage* image,
                                           const OxObj::CUnicodeString& name) {
    out = CPtr<Image::IImageDocument>(new CImageDocument(image, name));
}

// The file is a PNG whatever extension the path has, since WriteImageFile writes no other format.
void CImageServices::SaveImage(const Image::IImage* image, const OxObj::CUnicodeString& path) {
    WriteImageFile(*CHostImage::PixelsOf(image), path.ToUtf8());
}

void CImageServices::ConvertImage(CPtr<Image::IImage>& out, const Image::IImage* image, int colorKind) {
    CheckOutputKind(colorKind);
    out = CHostImage::Create(CHostImage::PixelsOf(image)->ConvertedTo(colorKind));
}

void CImageServices::InvertImage(CPtr<Image::IImage>& out, const Image::IImage* image) {
    out = CHostImage::Create(CHostImage::PixelsOf(image)->Inverted());
}

void CImageServices::RotateImage(CPtr<Image::IImage>& out, const Image::IImage* image, int rotationCode) {
    if (rotationCode < Image::RC_None || rotationCode > Image::RC_Turn180) {
        OX_INTERNAL_ERROR();
    }
    out = CHostImage::Create(CHostImage::BufferOf(image).Rotated(rotationCode));
}

void CImageServices::CropImage(CPtr<Image::IImage>& out, const Image::IImage* image, const CRect& rect) {
    out = CHostImage::Create(CHostImage::BufferOf(image).Cropped(rect));
}

void CImageServices::ScaleImage(CPtr<Image::IImage>& out, const Image::IImage* image, int numerator, int denominator) {
    out = CHostImage::Create(CHostImage::BufferOf(image).Scaled(numerator, denominator));
}

bool CImageServices::AreImagesEqual(const Image::IImage* a, const Image::IImage* b) const {
    return CHostImage::BufferOf(a) == CHostImage::BufferOf(b);
}

void CImageServices::CreateGrayDocument(CPtr<Image::IImageDocument>& out, int width, int height, int resolution) {
    out = CreatePageDocument(CImageBuffer(Image::CK_Gray, width, height, resolution, resolution));
}

void CImageServices::CreateRGBDocument(CPtr<Image::IImageDocument>& out, int width, int height, int resolution) {
    out = CreatePageDocument(CImageBuffer(Image::CK_Color, width, height, resolution, resolution));
}

void CImageServices::GetWriterSource(CPtr<Image::IImage>& out, Image::IImageDocument* document) {
    if (document == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    // Checked before the image is fetched, so a grey or colour document is reported here rather
    // than passed on to the writer.
    if (document->GetColorKind() != Image::CK_BlackWhite) {
        OX_INTERNAL_ERROR(); // only black-and-white documents are written by runs
    }
    out = document->GetImage();
}

// Takes one of three routes: share the pixels when nothing changes, copy only the kept region, or
// run the whole modification on a buffer. Each gives the same picture, so a new setting in
// CImageModification must also be tested in ChangesNothing and KeepsRegionOnly, or the short
// routes would ignore it.
void CImageServices::ReadImage(CPtr<Image::IImage>& out, Image::IImage* image, int reserved,
                               Image::IImageModification* modification, DWORD flags) {
    if (image == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    if (reserved != 0) {
        OX_INTERNAL_ERROR();
    }
    auto* hostModification = dynamic_cast<CImageModification*>(modification);
    // A null modification is allowed and means none. One of another class is an error, as its
    // settings could not be applied here.
    if (modification != nullptr && hostModification == nullptr) {
        OX_INTERNAL_ERROR_AT("Errors.h", 128);
    }
    const bool blackWhite = (flags & Image::RIF_BlackWhite) != 0;
    // A host image that the modification leaves as it is is read from its own
    // pixels, without a copy: a page is tens of megabytes. The result shares
    // them (or the image's black-and-white conversion) until one of the
    // images is written.
    auto* host = dynamic_cast<CHostImage*>(image);
    if (host != nullptr && (hostModification == nullptr ||
                            hostModification->ChangesNothing(host->Buffer().Width(), host->Buffer().Height()))) {
        out = blackWhite ? host->BlackWhite() : CHostImage::CreateSharing(*host);
        return;
    }
    // Only a region kept of a host image (a symbol's area of a page): the
    // rest is the fill, and only the region's pixels are copied.
    if (host != nullptr && hostModification != nullptr && hostModification->KeepsRegionOnly()) {
        const CImageBuffer& source = host->Buffer();
        out = CHostImage::Create(
                hostModification->KeptRegion(source, blackWhite ? Image::CK_BlackWhite : source.ColorKind()));
        return;
    }
    // The general route, also taken by images that are not host images, for which the cast above
    // gave null.
    CImageBuffer buffer = CHostImage::BufferOf(image);
    if (hostModification != nullptr) {
        buffer = hostModification->Apply(std::move(buffer));
    }
    // The conversion follows the modification, so fill and repaint colours are cut to black or
    // white along with the page. KeptRegion keeps the same order for its fill.
    if (blackWhite) {
        buffer = buffer.ConvertedTo(Image::CK_BlackWhite);
    }
    out = CHostImage::Create(std::move(buffer));
}

CReplacePaintRegion::CReplacePaintRegion() : region(new CHostRegion) {}

// 0 stands for the whole area and a positive value for a frame of that thickness; CoveredRects
// makes the distinction.
void CReplacePaintRegion::SetWidth(int value) {
    if (value < 0) {
        OX_INTERNAL_ERROR();
    }
    width = value;
}

// With a width, each rectangle of the region gives a frame along its inner edge. For (10, 10)-(50,
// 30) and width 5 the inner part is (15, 15)-(45, 25), and the band between the two is covered.
// The frames follow the region's rectangles, so a region made of several has bands where they meet
// too.
std::vector<CRect> CReplacePaintRegion::CoveredRects() const {
    std::vector<CRect> rects = CHostRegion::RectsOf(region.Get());
    if (width == 0) {
        return rects;
    }
    CHostRegion frames;
    for (const CRect& rect : rects) {
        CHostRegion frame(rect);
        CRect inner = rect;
        inner.Inflate(-width, -width);
        frame.SubtractRect(inner);
        frames.Add(&frame);
    }
    return CHostRegion::RectsOf(&frames);
}

Image::IReplacePaintRegion* CReplacePaintRegions::GetItem(int index) {
    if (index < 0 || index >= GetCount()) {
        OX_INTERNAL_ERROR();
    }
    return items[index].Get();
}

void CReplacePaintRegions::Add(Image::IReplacePaintRegion* item) {
    if (item == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    items.emplace_back(item);
}

// The result has the size of the region's bounding box, clipped to the image. Pixels of the box
// that are not in the region get the fill, so an L-shaped region comes out as a full rectangle.
void CImageTransformationServices::Crop(CPtr<Image::IImage>& out, const Image::IImage* image,
                                        const Image::IRegion* region, CColorValue fill) {
    if (region == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    const CImageBuffer source = CHostImage::BufferOf(image);
    CRect bounds;
    bounds.Intersect(region->GetBoundingRect(), CRect(0, 0, source.Width(), source.Height()));
    CImageBuffer result = source.Cropped(bounds);
    CHostRegion outside(bounds);
    outside.Subtract(region);
    // The subtraction needs image coordinates, but the painting needs those of the cropped result.
    // With bounds starting at (100, 200), a rectangle at (120, 210) moves to (20, 10).
    outside.Offset(-bounds.left, -bounds.top);
    PaintRects(result, CHostRegion::RectsOf(&outside), fill);
    out = CHostImage::Create(std::move(result));
}

void CImageTransformationServices::ConvertToGray(CPtr<Image::IImage>& out, const Image::IImage* image) {
    out = CHostImage::Create(CHostImage::BufferOf(image).ConvertedTo(Image::CK_Gray));
}

void CImageTransformationServices::GrayCopy(CPtr<Image::IImage>& out, const Image::IImage* image) {
    ConvertToGray(out, image);
}

void CImageTransformationServices::Binarize(CPtr<Image::IImage>& out, const Image::IImage* gray, int threshold) {
    out = CHostImage::Create(CHostImage::BufferOf(gray).Binarized(threshold));
}

void CImageTransformationServices::Paint(CPtr<Image::IImage>& out, const Image::IImage* image,
                                         const Image::IRegion* region, CColorValue color) {
    CImageBuffer result = CHostImage::BufferOf(image);
    PaintRects(result, CHostRegion::RectsOf(region), color);
    out = CHostImage::Create(std::move(result));
}

void CImageTransformationServices::ReplacePaintFromSecond(CPtr<Image::IImage>& out, const Image::IImage* image,
                                                          const Image::IImage* second,
                                                          Image::IReplacePaintRegions* regions) {
    CImageBuffer result = CHostImage::BufferOf(image);
    // Brought to the kind of the result, so that CopyPixel moves pixels between buffers of one
    // kind.
    const CImageBuffer other = CHostImage::BufferOf(second).ConvertedTo(result.ColorKind());
    // The same x and y are used in both images, which is why their sizes must agree.
    if (other.Width() != result.Width() || other.Height() != result.Height()) {
        OX_INTERNAL_ERROR(); // the two images must have one size
    }
    // Null regions count as none, and the result is then a plain copy of the image.
    for (int i = 0; regions != nullptr && i < regions->GetCount(); i++) {
        // CoveredRects belongs to the host's class, so an item of another class cannot be used.
        auto* item = dynamic_cast<CReplacePaintRegion*>(regions->GetItem(i));
        if (item == nullptr) {
            OX_INTERNAL_ERROR_AT("Errors.h", 128);
        }
        for (const CRect& rect : item->CoveredRects()) {
            result.ForEachPixelIn(rect, [&](int x, int y) { result.CopyPixel(x, y, other, x, y); });
        }
    }
    out = CHostImage::Create(std::move(result));
}

// Paints the covered pixels with each item's colour. The second image, if given, acts as a mask
// and must have the size of the first; without it the covered pixels are all painted. Where items
// overlap, the later one wins.
void CImageTransformationServices::ReplacePaintWithColor(CPtr<Image::IImage>& out, const Image::IImage* image,
                                                         const Image::IImage* second,
                                                         Image::IReplacePaintRegions* regions) {
    CImageBuffer result = CHostImage::BufferOf(image);
    CImageBuffer mask;
    if (second != nullptr) {
        mask = CHostImage::BufferOf(second);
        if (mask.Width() != result.Width() || mask.Height() != result.Height()) {
            OX_INTERNAL_ERROR();
        }
    }
    for (int i = 0; regions != nullptr && i < regions->GetCount(); i++) {
        auto* item = dynamic_cast<CReplacePaintRegion*>(regions->GetItem(i));
        if (item == nullptr) {
            OX_INTERNAL_ERROR_AT("Errors.h", 128);
        }
        for (const CRect& rect : item->CoveredRects()) {
            result.ForEachPixelIn(rect, [&](int x, int y) {
                // The null test comes first, so the empty mask is not read when there is no second
                // image. Only pure white protects a pixel: luma 254 is painted over, 255 is left.
                if (second == nullptr || mask.Luma(x, y) < 255) {
                    result.Paint(x, y, item->GetColor());
                }
            });
        }
    }
    out = CHostImage::Create(std::move(result));
}

void CImageTransformationServices::Normalize(CPtr<Image::IImage>& out, const Image::IImage* gray,
                                             const Image::IRegion*) {
    // The host's grey images already hold linear 8-bit levels, which is what
    // the enhancement wants: the levels stay as they are. Stretching each
    // image to its own darkest and lightest pixel would make a pale picture
    // dark and blotchy, and would measure the page's levels on another scale
    // than the one of the pictures they are applied to.
    CImageBuffer result = CHostImage::BufferOf(gray);
    // Other kinds are refused rather than converted; ConvertToGray makes a suitable image.
    if (result.ColorKind() != Image::CK_Gray) {
        OX_INTERNAL_ERROR(); // a grey image is required
    }
    out = CHostImage::Create(std::move(result));
}

void CImageTransformationServices::Turn(CPtr<Image::IImage>& out, const Image::IImage* image, OxObj::rational degrees,
                                        CColorValue background) {
    // A negative code marks an angle that is not a quarter turn. A quarter turn maps the image
    // onto a full rectangle and leaves no corners to fill, so the background colour plays no part.
    const int code = RotationCodeOfAngle(degrees);
    if (code < 0) {
        OX_INTERNAL_ERROR(); // only quarter turns are offered
    }
    out = CHostImage::Create(CHostImage::BufferOf(image).Rotated(code));
}

void CImageTransformationServices::Invert(CPtr<Image::IImage>& out, const Image::IImage* image) {
    out = CHostImage::Create(CHostImage::PixelsOf(image)->Inverted());
}

} // namespace EngineHost
