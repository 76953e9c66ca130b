/*
 * Flattens an image document into one run of bytes without padding, so that tests can compare
 * renderings directly. A colour image gives one byte a pixel when grey and three otherwise;
 * without one, the rows of the host's picture are joined.
 */
#include "PagePixels.h"

#include <string>

#include "EngineHost/EngineHost.h"

namespace EngineTesting {

// The pixels of a document's grey or colour image, row after row; of a
// black-and-white document, its picture.
std::vector<uint8_t> PixelsOf(Image::IImageDocument* document) {
    std::vector<uint8_t> pixels;
    Image::IImage* image = document->GetColorImage();
    if (image == nullptr) {
        for (const std::string& row : EngineHost::PictureOf(document)) {
            pixels.insert(pixels.end(), row.begin(), row.end());
        }
        return pixels;
    }
    const bool grey = image->GetColorKind() == Image::CK_Gray;
    const int width = image->GetInfo()->GetWidth();
    OxObj::CPtr<Image::IImageReader> reader = image->GetReader();
    for (int y = 0; y < image->GetInfo()->GetHeight(); y++) {
        const auto* row =
                grey ? static_cast<const void*>(static_cast<Image::IGrayImageReader*>(reader.Get())->GetRow(y))
                     : static_cast<const void*>(static_cast<Image::IRGBImageReader*>(reader.Get())->GetRow(y));
        const auto* bytes = static_cast<const uint8_t*>(row);
        // The row's bytes are copied before the row is released. Ten pixels give 10 bytes in grey
        // and 30 in colour.
        pixels.insert(pixels.end(), bytes, bytes + width * (grey ? 1 : 3));
        reader->ReleaseRow(y);
    }
    return pixels;
}

} // namespace EngineTesting
