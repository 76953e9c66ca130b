#include "Frame/Analysis/PictureEdges.h"

#include <algorithm>

#include "Host/Image.h"

namespace {

// Lighter than this is paper: a white page scanned, blurred and stored as
// JPEG stays above it, the light tones of a photograph fall below it.
const int paperLightness = 232;
// A strip is picture when this share (in 1/100) of its pixels is darker than
// paper; a text line inks a fifth of its strip at most.
const int pictureShare = 90;
// How far a side may grow, in inches: the light part of a photograph the
// black-and-white image lost, not a neighbour beyond a gap.
const int reachInches = 1;

unsigned char Lightness(const Image::CRGBColor& pixel) {
    return static_cast<unsigned char>((pixel.Red * 30 + pixel.Green * 59 + pixel.Blue * 11) / 100);
}

} // namespace

CPictureEdges::CPictureEdges(Image::IImageDocument* document) {
    Image::IImage* colour = document != nullptr ? document->GetColorImage() : nullptr;
    if (colour == nullptr || colour->GetInfo()->GetBitsPerPixel() < 8) {
        return;
    }
    image = colour;
    width = colour->GetInfo()->GetWidth();
    height = colour->GetInfo()->GetHeight();
    reach = std::max(1, colour->GetInfo()->GetHorizontalResolution() * reachInches);
}

CPictureEdges::CBand CPictureEdges::Read(const OxObj::CRect& rect) const {
    CBand band;
    band.rect = rect;
    band.pixels.assign(static_cast<size_t>(rect.Width()) * rect.Height(), 255);
    OxObj::CPtr<Image::IImageReader> reader = image->GetReader();
    auto* grey = dynamic_cast<Image::IGrayImageReader*>(reader.Get());
    auto* colour = dynamic_cast<Image::IRGBImageReader*>(reader.Get());
    for (int y = rect.top; y < rect.bottom && (grey != nullptr || colour != nullptr); y++) {
        unsigned char* row = &band.pixels[static_cast<size_t>(y - rect.top) * rect.Width()];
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
    return band;
}

bool CPictureEdges::IsPictureStrip(const CBand& band, bool row, int at, int from, int to) {
    int dark = 0;
    for (int i = from; i < to; i++) {
        dark += (row ? band.At(i, at) : band.At(at, i)) < paperLightness ? 1 : 0;
    }
    return to > from && dark * 100 >= (to - from) * pictureShare;
}

OxObj::CRect CPictureEdges::Grown(const OxObj::CRect& rect) const {
    OxObj::CRect grown(std::max(0, rect.left), std::max(0, rect.top), std::min(width, rect.right),
                       std::min(height, rect.bottom));
    if (!CanRead() || grown.IsEmpty()) {
        return rect;
    }
    const OxObj::CRect limit(std::max(0, grown.left - reach), std::max(0, grown.top - reach),
                             std::min(width, grown.right + reach), std::min(height, grown.bottom + reach));
    const CBand band = Read(limit);
    for (bool moved = true; moved;) {
        moved = false;
        if (grown.top > limit.top && IsPictureStrip(band, true, grown.top - 1, grown.left, grown.right)) {
            grown.top--;
            moved = true;
        }
        if (grown.bottom < limit.bottom && IsPictureStrip(band, true, grown.bottom, grown.left, grown.right)) {
            grown.bottom++;
            moved = true;
        }
        if (grown.left > limit.left && IsPictureStrip(band, false, grown.left - 1, grown.top, grown.bottom)) {
            grown.left--;
            moved = true;
        }
        if (grown.right < limit.right && IsPictureStrip(band, false, grown.right, grown.top, grown.bottom)) {
            grown.right++;
            moved = true;
        }
    }
    return grown;
}
