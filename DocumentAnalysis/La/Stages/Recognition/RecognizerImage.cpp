/*
 * Presents a block's prepared image to the host's recogniser in two steps: the constructor reads
 * size, resolution, angles and colour kind from the store's image document, and ReadImage later
 * streams the pixels. Black-and-white rows come from the document's main image, grey and colour
 * rows from its colour layer, and colorKind decides which requests can be met. The store is held
 * by reference, so it must outlive this object.
 */
#include "Stages/Recognition/RecognizerImage.h"

#include "Host/ImageServices.h"
#include "OxObj/Exception.h"
#include "Core/Session/LAHeapManager.h"

namespace {

// Quarter turns give 1 for 90 and 2 for -90, and a half turn gives 3. An angle outside these
// three, such as 0, 270 or -180, falls through to 0.
int RotationCodeOf(const OxObj::rational& degrees) {
    if (degrees == 90) {
        return 1;
    }
    if (degrees == -90) {
        return 2;
    }
    return degrees == 180 ? 3 : 0;
}

} // namespace

CRecognizerImage::CRecognizerImage(const CImagesAndObjectsStore& givenStore) : store(givenStore) {
    attributes = store.IsInverted ? 0x4 : 0;
    Image::IImageDocument* document = store.GetImageDocument();
    Image::IImage* colorLayer = document->GetColorImage();
    if (colorLayer != nullptr) {
        const int kind = colorLayer->GetInfo()->GetColorKind();
        // Kinds other than 1 and 2 are folded to 0, the same value as for a document without a
        // colour layer, and also reported.
        colorKind = kind == 1 || kind == 2 ? kind : 0;
        if (colorKind == 0) {
            OX_INTERNAL_ERROR_AT("ImageDocument", 201);
        }
    }
    Image::IImageInfo* info = document->GetImage()->GetInfo();
    width = info->GetWidth();
    height = info->GetHeight();
    resolution = info->GetHorizontalResolution();
    if (resolution != info->GetVerticalResolution()) {
        OX_INTERNAL_ERROR_AT("ImageInfo", 41);
    }
    skew = document->GetSkew();
    rotation = RotationCodeOf(store.RotationAngle);
    // A colour layer sets both bits because grey rows can be made from it as well; a grey layer
    // sets 0x1 alone. An inverted store with a colour layer ends up with 0x7.
    attributes |= colorKind == 1 ? 0x1 : colorKind == 2 ? 0x3 : 0;
}

void CRecognizerImage::ReadImage(int, IImageRowReceiver* receiver, int format, int, DWORD color) {
    CPrivateHeapScope libraryMemory;
    if (receiver == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
        return;
    }
    Image::IImageDocument* document = store.GetImageDocument();
    // Colour wins when both bits are set, so format 3 is read as colour.
    const bool colorReading = (format & 0x2) != 0;
    const bool grayReading = !colorReading && (format & 0x1) != 0;
    if (colorReading && colorKind != 2) {
        OX_INTERNAL_ERROR_AT("RecognizerBlock", 290);
        return;
    }
    if (grayReading && colorKind != 1 && colorKind != 2) {
        OX_INTERNAL_ERROR_AT("RecognizerBlock", 250);
        return;
    }
    Image::IImage* source = colorReading || grayReading ? document->GetColorImage() : document->GetImage();
    if (colorReading || grayReading) {
        Image::IImageInfo* layer = source->GetInfo();
        // The recogniser was told the main image's size, so a colour layer of another size would
        // give rows that do not match it.
        if (layer->GetWidth() != width || layer->GetHeight() != height) {
            OX_INTERNAL_ERROR_AT("RecognizerBlock", grayReading ? 253 : 293);
            return;
        }
    }
    const bool sameDocument = store.ModifiedDocument.IsNull();
    OxObj::CPtr<Image::IImage> transformed;
    {
        CCallerMemoryScope callerMemory;
        OxObj::CPtr<Image::IImageModification> modification =
                OxObj::CreateObject<Image::IImageModification>(u"Image.ImageModification");
        OxObj::CPtr<Image::IImageServices> services =
                OxObj::CreateObject<Image::IImageServices>(u"Image.ImageServices");
        if (modification.IsNull() || services.IsNull()) {
            OX_INTERNAL_ERROR_AT("Object", 252);
            return;
        }
        // The high byte of the colour is masked off, leaving the three colour components.
        modification->SetFill(Image::ColorValueFromColorRef(color & 0x00FFFFFF));
        services->ReadImage(transformed, source, 0, modification.Get(), sameDocument ? Image::RIF_PageImage : 0);
        // Grey rows of a colour layer are its luminance.
        if (grayReading && !transformed.IsNull() && transformed->GetColorKind() == Image::CK_Color) {
            OxObj::CPtr<Image::IImage> gray;
            services->ConvertImage(gray, transformed.Get(), Image::CK_Gray);
            transformed = gray;
        }
    }
    // This also catches a failed grey conversion, since its result has replaced the image that was
    // read.
    if (transformed.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object", 252);
        return;
    }
    // Row count and row width are taken from the image actually read, not from the cached members,
    // because the byte counts below depend on them.
    Image::IImageInfo* info = transformed->GetInfo();
    const int rows = info->GetHeight();
    const int rowWidth = info->GetWidth();
    OxObj::CPtr<Image::IImageReader> reader = transformed->GetReader();
    receiver->Begin(rowWidth, rows, format & 0x3);
    for (int y = 0; y < rows; y++) {
        const void* data = nullptr;
        int byteCount = 0;
        if (colorReading) {
            auto* colors = dynamic_cast<Image::IRGBImageReader*>(reader.Get());
            if (colors == nullptr) {
                OX_INTERNAL_ERROR_AT("Errors", 128);
                return;
            }
            data = colors->GetRow(y);
            byteCount = 3 * rowWidth;
        } else if (grayReading) {
            auto* grays = dynamic_cast<Image::IGrayImageReader*>(reader.Get());
            if (grays == nullptr) {
                OX_INTERNAL_ERROR_AT("Errors", 128);
                return;
            }
            data = grays->GetRow(y);
            byteCount = rowWidth;
        } else {
            auto* runs = dynamic_cast<Image::IRLEImageReader*>(reader.Get());
            if (runs == nullptr) {
                OX_INTERNAL_ERROR_AT("Errors", 128);
                return;
            }
            const Image::CRLEPair* pairs = runs->GetRow(y);
            int count = 0;
            // The row's length is found by walking to its terminator, which is sent along: three
            // runs give 4 * (3 + 1) = 16 bytes, and a row without runs still sends 4.
            while (!pairs[count].IsTerminator()) {
                count++;
            }
            data = pairs;
            byteCount = 4 * (count + 1);
        }
        if (byteCount > 0) {
            CCallerMemoryScope callerMemory;
            receiver->ReceiveRow(data, byteCount);
        }
        // The row goes back to the reader once the receiver has returned, so the receiver must
        // copy whatever it wants to keep.
        reader->ReleaseRow(y);
    }
}
