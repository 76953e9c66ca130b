#include "Page/Images/ImageLightness.h"

namespace {

unsigned char Lightness(const Image::CRGBColor& pixel) {
    return static_cast<unsigned char>((pixel.Red * 30 + pixel.Green * 59 + pixel.Blue * 11) / 100);
}

} // namespace

std::vector<unsigned char> ReadLightness(Image::IImage& image, const OxObj::CRect& rect) {
    std::vector<unsigned char> lightness(static_cast<size_t>(rect.Width()) * rect.Height(), 255);
    OxObj::CPtr<Image::IImageReader> reader = image.GetReader();
    auto* grey = dynamic_cast<Image::IGrayImageReader*>(reader.Get());
    auto* colour = dynamic_cast<Image::IRGBImageReader*>(reader.Get());
    if (grey == nullptr && colour == nullptr) {
        return lightness;
    }
    for (int y = rect.top; y < rect.bottom; y++) {
        unsigned char* row = &lightness[static_cast<size_t>(y - rect.top) * rect.Width()];
        if (grey != nullptr) {
            const Image::CGrayColor* pixels = grey->GetRow(y);
            for (int x = rect.left; x < rect.right; x++) {
                row[x - rect.left] = pixels[x].Value;
            }
        } else {
            const Image::CRGBColor* pixels = colour->GetRow(y);
            for (int x = rect.left; x < rect.right; x++) {
                row[x - rect.left] = Lightness(pixels[x]);
            }
        }
        reader->ReleaseRow(y);
    }
    return lightness;
}
