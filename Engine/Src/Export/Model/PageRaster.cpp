/*
 * Copies a page image row by row out of its reader into one byte buffer, and from then on works on
 * that buffer alone. Width, height and channel count fix the layout: the pixel at (x, y) starts at
 * byte (y * width + x) * channels, with no padding between rows. Reduced, Crop and InColour build
 * new rasters, while SetColour and Blacken change the buffer in place. The black-and-white flag
 * travels with the pixels and switches FillOf off, so code that writes greys has to keep it true
 * to the buffer. Methods that take a rectangle clip it to the image first; GetColour and SetColour
 * index directly.
 */
#include "PageRaster.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "Host/ImageTypes.h"
#include "OxObj/Exception.h"

namespace Engine::Export {

namespace {

// Releases a row of a reader when it goes out of scope.
template <class Reader>
struct CRowHold {
    // The braces at the point of use fill the members in this order, reader first and then row
    // number.
    Reader* reader;
    int y;
    ~CRowHold() { reader->ReleaseRow(y); }
};

// A fill covers at least this share of its rect: the text on it covers less.
constexpr double fillShare = 0.6;
// Channel values above this are paper white, no fill.
constexpr int paperWhite = 245;
// The colours of a fill's pixels differ by less than this step (the
// smoothing of a rendered page) and fall into one bin of this size.
constexpr int colourStep = 16;

} // namespace

// The whole run is set to white first, then the part that lies on the image is copied over it.
// With left = -2 and count = 5 on a wide image, from is 0 and to is 3, so into[0] and into[1] stay
// 255 and pixels 0 to 2 land in into[2] to into[4].
void CPageRaster::GreyRow(int y, int left, int count, unsigned char* into) const {
    if (count <= 0) {
        return;
    }
    std::memset(into, 255, static_cast<size_t>(count));
    if (y < 0 || y >= height) {
        return;
    }
    const int from = std::max(left, 0);
    const int to = std::min(left + count, width);
    if (from >= to) {
        return;
    }
    const unsigned char* pixel = pixels.data() + (static_cast<size_t>(y) * width + from) * channels;
    unsigned char* out = into + (from - left);
    if (channels == 1) {
        std::memcpy(out, pixel, static_cast<size_t>(to - from));
        return;
    }
    // The division drops the remainder just as in GreyAt, so both give the same grey for a pixel.
    for (int x = from; x < to; x++, pixel += channels) {
        *out++ = static_cast<unsigned char>((pixel[0] + pixel[1] + pixel[2]) / 3);
    }
}

CPageRaster CPageRaster::Read(Image::IImage* image) {
    if (image == nullptr) {
        OX_INTERNAL_ERROR();
    }
    CPageRaster raster;
    Image::IImageInfo* info = image->GetInfo();
    raster.width = info->GetWidth();
    raster.height = info->GetHeight();
    const int kind = image->GetColorKind();
    // This sets the row size of the buffer. The loop below writes three bytes a pixel for an RGB
    // reader and one for the other two kinds, so colour kind and reader kind have to agree.
    raster.channels = kind == Image::CK_Color ? 3 : 1;
    raster.blackWhite = kind == Image::CK_BlackWhite;
    // Everything starts white because a run-length row names only its black runs; the pixels
    // between them are not written again.
    raster.pixels.assign(static_cast<size_t>(raster.width) * raster.height * raster.channels, 255);
    // The pointer cast from it below is a bare one, so this holder has to stay alive until the
    // last row is read.
    OxObj::CPtr<Image::IImageReader> reader = image->GetReader();
    // The reader's kind is found once for all the rows: a page has thousands.
    auto* rle = dynamic_cast<Image::IRLEImageReader*>(reader.Get());
    auto* gray = rle == nullptr ? dynamic_cast<Image::IGrayImageReader*>(reader.Get()) : nullptr;
    auto* rgb = rle == nullptr && gray == nullptr ? dynamic_cast<Image::IRGBImageReader*>(reader.Get()) : nullptr;
    if (rle == nullptr && gray == nullptr && rgb == nullptr) {
        OX_INTERNAL_ERROR();
    }
    // Grey rows are copied with memcpy by pixel count, which is right only while a grey pixel is
    // one byte.
    static_assert(sizeof(Image::CGrayColor) == 1);
    for (int y = 0; y < raster.height; y++) {
        unsigned char* row = raster.pixels.data() + static_cast<size_t>(y) * raster.width * raster.channels;
        if (rle != nullptr) {
            CRowHold<Image::IRLEImageReader> hold{rle, y};
            for (const Image::CRLEPair* run = rle->GetRow(y); !run->IsTerminator(); run++) {
                // End is exclusive and is clamped from start, so a run can't turn negative: at
                // width 100, a run from -3 to 120 fills 0 to 100, and one from 110 to 120 becomes
                // 100 to 100 and fills nothing.
                const int start = std::clamp<int>(run->Start, 0, raster.width);
                const int end = std::clamp<int>(run->End, start, raster.width);
                std::fill(row + start, row + end, 0);
            }
        } else if (gray != nullptr) {
            CRowHold<Image::IGrayImageReader> hold{gray, y};
            std::memcpy(row, gray->GetRow(y), static_cast<size_t>(raster.width));
        } else {
            CRowHold<Image::IRGBImageReader> hold{rgb, y};
            const Image::CRGBColor* source = rgb->GetRow(y);
            for (int x = 0; x < raster.width; x++) {
                row[3 * x] = source[x].Red;
                row[3 * x + 1] = source[x].Green;
                row[3 * x + 2] = source[x].Blue;
            }
        }
    }
    return raster;
}

// Sorts the pixels of the clipped rect into coarse colour bins, takes the fullest bin and returns
// the mean colour of its pixels, so text and smoothing in other bins don't tint the result.
std::string CPageRaster::FillOf(const OxObj::CRect& rect) const {
    const int left = std::clamp(rect.left, 0, width);
    // Clamping from left keeps the width at zero or more, so a rect off the image or turned inside
    // out ends as area 0 and returns empty.
    const int right = std::clamp(rect.right, left, width);
    const int top = std::clamp(rect.top, 0, height);
    const int bottom = std::clamp(rect.bottom, top, height);
    const long area = static_cast<long>(right - left) * (bottom - top);
    if (blackWhite || area == 0) {
        return {};
    }
    // Per bin of colour (its channels' steps, red first, as one number): its
    // pixels and their channel sums. The bins are held flat, in the bins'
    // order, so the first bin of the most pixels is the same as in a map.
    constexpr int stepsPerChannel = 256 / colourStep;
    std::vector<std::array<long, 4>> bins(static_cast<size_t>(stepsPerChannel * stepsPerChannel * stepsPerChannel),
                                          std::array<long, 4>{});
    if (channels == 1) {
        // A grey pixel's bin and sums follow from its grey alone: the grey
        // levels are counted, a pixel one step, and each level then adds its
        // pixels to its bin.
        std::array<long, 256> levels{};
        for (int y = top; y < bottom; y++) {
            const unsigned char* row = pixels.data() + static_cast<size_t>(y) * width;
            for (int x = left; x < right; x++) {
                levels[row[x]]++;
            }
        }
        for (int level = 0; level < 256; level++) {
            if (levels[level] == 0) {
                continue;
            }
            // Equal channels share one step: grey 200 has step 12 and goes to bin (12 * 16 + 12) *
            // 16 + 12 = 3276, the same bin a colour pixel of 200, 200, 200 gets below.
            const int step = level / colourStep;
            std::array<long, 4>& bin =
                    bins[static_cast<size_t>((step * stepsPerChannel + step) * stepsPerChannel + step)];
            bin[0] += levels[level];
            for (int c = 0; c < 3; c++) {
                bin[c + 1] += levels[level] * level;
            }
        }
    } else {
        for (int y = top; y < bottom; y++) {
            const unsigned char* row = pixels.data() + static_cast<size_t>(y) * width * channels;
            for (int x = left; x < right; x++) {
                const unsigned char* pixel = row + static_cast<size_t>(x) * channels;
                int key = 0;
                for (int c = 0; c < 3; c++) {
                    // Builds the bin number as three base-16 digits, red highest: 200, 100, 50
                    // gives steps 12, 6, 3 and key (12 * 16 + 6) * 16 + 3 = 3171.
                    key = key * stepsPerChannel + pixel[c] / colourStep;
                }
                std::array<long, 4>& bin = bins[static_cast<size_t>(key)];
                bin[0]++;
                for (int c = 0; c < 3; c++) {
                    bin[c + 1] += pixel[c];
                }
            }
        }
    }
    const std::array<long, 4>& bin =
            *std::max_element(bins.begin(), bins.end(), [](const auto& a, const auto& b) { return a[0] < b[0]; });
    // In a rect of 5000 pixels the bin needs 3000. As area is above zero here, passing this test
    // also means bin[0] is not zero in the division below.
    if (bin[0] < fillShare * area) {
        return {};
    }
    std::string hex;
    bool white = true;
    for (int c = 1; c <= 3; c++) {
        const long mean = bin[c] / bin[0];
        // All three means must be above the limit to count as white: 250, 250, 250 returns empty,
        // but 250, 250, 240 returns "FAFAF0".
        white = white && mean > paperWhite;
        const char* const digits = "0123456789ABCDEF";
        hex += digits[mean / 16];
        hex += digits[mean % 16];
    }
    return white ? std::string() : hex;
}

// The new raster keeps the default black-and-white flag, false, so FillOf does look for a fill in
// the copy even when the source was black-and-white.
CPageRaster CPageRaster::InColour() const {
    if (channels == 3) {
        return *this;
    }
    CPageRaster colour;
    colour.width = width;
    colour.height = height;
    colour.channels = 3;
    colour.pixels.resize(pixels.size() * 3);
    for (size_t i = 0; i < pixels.size(); i++) {
        std::fill_n(colour.pixels.begin() + static_cast<std::ptrdiff_t>(3 * i), 3, pixels[i]);
    }
    return colour;
}

void CPageRaster::GetColour(int x, int y, unsigned char rgb[3]) const {
    const unsigned char* pixel = pixels.data() + (static_cast<size_t>(y) * width + x) * channels;
    // A grey raster has one byte here, so index 0 is read three times.
    for (int c = 0; c < 3; c++) {
        rgb[c] = pixel[channels == 3 ? c : 0];
    }
}

void CPageRaster::SetColour(int x, int y, const unsigned char rgb[3]) {
    unsigned char* pixel = pixels.data() + (static_cast<size_t>(y) * width + x) * channels;
    if (channels == 3) {
        std::copy_n(rgb, 3, pixel);
        return;
    }
    pixel[0] = static_cast<unsigned char>((rgb[0] + rgb[1] + rgb[2]) / 3);
    // The first in-between grey clears the flag, and later writes don't bring it back: pure red
    // (255, 0, 0) is stored as 85 and ends it.
    blackWhite = blackWhite && (pixel[0] == 0 || pixel[0] == 255);
}

// The black-and-white flag can stay as it is, since 0 is one of its two values.
void CPageRaster::Blacken(const OxObj::CRect& rect) {
    const int left = std::clamp(rect.left, 0, width);
    const int right = std::clamp(rect.right, left, width);
    const int top = std::clamp(rect.top, 0, height);
    const int bottom = std::clamp(rect.bottom, top, height);
    for (int y = top; y < bottom; y++) {
        unsigned char* row = pixels.data() + (static_cast<size_t>(y) * width + left) * channels;
        std::fill(row, row + static_cast<size_t>(right - left) * channels, static_cast<unsigned char>(0));
    }
}

// Pixels are copied unchanged, so the flag carries over. A rect wholly outside gives a raster with
// no pixels.
CPageRaster CPageRaster::Crop(const OxObj::CRect& rect) const {
    const int left = std::clamp(rect.left, 0, width);
    const int right = std::clamp(rect.right, left, width);
    const int top = std::clamp(rect.top, 0, height);
    const int bottom = std::clamp(rect.bottom, top, height);
    CPageRaster part;
    part.width = right - left;
    part.height = bottom - top;
    part.channels = channels;
    part.blackWhite = blackWhite;
    part.pixels.reserve(static_cast<size_t>(part.width) * part.height * channels);
    for (int y = top; y < bottom; y++) {
        const unsigned char* row = pixels.data() + (static_cast<size_t>(y) * width + left) * channels;
        part.pixels.insert(part.pixels.end(), row, row + static_cast<size_t>(part.width) * channels);
    }
    return part;
}

// A ratio that is not a true reduction returns a plain copy. The products are taken in 64 bits, as
// size times numerator can outgrow an int.
CPageRaster CPageRaster::Reduced(int numerator, int denominator) const {
    if (numerator <= 0 || denominator <= 0 || numerator >= denominator) {
        return *this;
    }
    CPageRaster small;
    small.width = std::max(1, static_cast<int>(static_cast<int64_t>(width) * numerator / denominator));
    small.height = std::max(1, static_cast<int>(static_cast<int64_t>(height) * numerator / denominator));
    small.channels = channels;
    small.blackWhite = false; // the mean of black and white pixels is grey
    small.pixels.resize(static_cast<size_t>(small.width) * small.height * channels);
    for (int y = 0; y < small.height; y++) {
        const int y0 = static_cast<int>(static_cast<int64_t>(y) * height / small.height);
        // A block ends where the next one begins, so no source row is skipped or counted twice:
        // height 10 by 1/3 gives 3 rows, covering 0 to 3, 3 to 6 and 6 to 10. The lower bound of
        // y0 + 1 keeps count above zero.
        const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<int64_t>(y + 1) * height / small.height));
        for (int x = 0; x < small.width; x++) {
            const int x0 = static_cast<int>(static_cast<int64_t>(x) * width / small.width);
            const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<int64_t>(x + 1) * width / small.width));
            for (int c = 0; c < channels; c++) {
                int64_t sum = 0;
                for (int sy = y0; sy < y1; sy++) {
                    for (int sx = x0; sx < x1; sx++) {
                        sum += pixels[(static_cast<size_t>(sy) * width + sx) * channels + c];
                    }
                }
                const int64_t count = static_cast<int64_t>(y1 - y0) * (x1 - x0);
                small.pixels[(static_cast<size_t>(y) * small.width + x) * channels + c] =
                        static_cast<unsigned char>(sum / count);
            }
        }
    }
    return small;
}

// A width of 10 takes 2 bytes a row, and x = 9 sets 0x40 in the second. Padding bits stay 0.
std::string CPageRaster::PackedBits() const {
    const int rowBytes = (width + 7) / 8;
    std::string bits(static_cast<size_t>(rowBytes) * height, '\0');
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            // The limit matches IsDark on a grey raster: 127 stays 0, 128 becomes 1. Only the
            // first channel is looked at.
            if (pixels[(static_cast<size_t>(y) * width + x) * channels] >= 128) {
                bits[static_cast<size_t>(y) * rowBytes + x / 8] |= static_cast<char>(0x80 >> (x % 8));
            }
        }
    }
    return bits;
}

} // namespace Engine::Export
