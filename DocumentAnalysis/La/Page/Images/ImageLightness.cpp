/*
 * Copies a rectangle of a page image into plain vectors of lightness, colours or colourfulness,
 * and sums lightness up into cells. The three readers work alike: the result is filled with a
 * default, the kind of the image's reader is found by a cast, and each row is fetched, converted
 * and released in turn. Their output is indexed from the rectangle's corner, not the page's.
 * CellTones takes such a lightness block and needs no image.
 */
#include "Page/Images/ImageLightness.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

unsigned char Lightness(const Image::CRGBColor& pixel) {
    // The weights add up to 100, so white stays 255 and a grey pixel keeps its value; pure red
    // gives 255 x 30 / 100 = 76.
    return static_cast<unsigned char>((pixel.Red * 30 + pixel.Green * 59 + pixel.Blue * 11) / 100);
}

} // namespace

std::vector<unsigned char> ReadLightness(Image::IImage& image, const OxObj::CRect& rect) {
    // Filled with white first, so the early return for an unknown reader already holds the right
    // answer.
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
            // A grey pixel is its lightness, one byte: the row is copied whole.
            static_assert(sizeof(Image::CGrayColor) == 1 && std::is_trivially_copyable_v<Image::CGrayColor>);
            const Image::CGrayColor* pixels = grey->GetRow(y);
            // GetRow gives the whole image row, hence the offset by rect.left; the target row
            // starts at 0.
            std::memcpy(row, pixels + rect.left, static_cast<size_t>(rect.Width()));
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

std::vector<Image::CRGBColor> ReadColours(Image::IImage& image, const OxObj::CRect& rect) {
    // White in all three channels is the answer when neither reader is available.
    std::vector<Image::CRGBColor> colours(static_cast<size_t>(rect.Width()) * rect.Height(), {255, 255, 255});
    OxObj::CPtr<Image::IImageReader> reader = image.GetReader();
    auto* grey = dynamic_cast<Image::IGrayImageReader*>(reader.Get());
    auto* colour = dynamic_cast<Image::IRGBImageReader*>(reader.Get());
    if (grey == nullptr && colour == nullptr) {
        return colours;
    }
    for (int y = rect.top; y < rect.bottom; y++) {
        Image::CRGBColor* row = &colours[static_cast<size_t>(y - rect.top) * rect.Width()];
        if (grey != nullptr) {
            const Image::CGrayColor* pixels = grey->GetRow(y);
            for (int x = rect.left; x < rect.right; x++) {
                const BYTE value = pixels[x].Value;
                row[x - rect.left] = {value, value, value};
            }
        } else {
            const Image::CRGBColor* pixels = colour->GetRow(y);
            // Source and target share the pixel type, so the row needs no conversion.
            std::copy(pixels + rect.left, pixels + rect.right, row);
        }
        reader->ReleaseRow(y);
    }
    return colours;
}

std::vector<unsigned char> ReadColourfulness(Image::IImage& image, const OxObj::CRect& rect) {
    std::vector<unsigned char> colourfulness(static_cast<size_t>(rect.Width()) * rect.Height(), 0);
    OxObj::CPtr<Image::IImageReader> reader = image.GetReader();
    auto* colour = dynamic_cast<Image::IRGBImageReader*>(reader.Get());
    // A grey reader ends here too, and the zeros already in place are right for it.
    if (colour == nullptr) {
        return colourfulness;
    }
    for (int y = rect.top; y < rect.bottom; y++) {
        unsigned char* row = &colourfulness[static_cast<size_t>(y - rect.top) * rect.Width()];
        const Image::CRGBColor* pixels = colour->GetRow(y);
        for (int x = rect.left; x < rect.right; x++) {
            const Image::CRGBColor& pixel = pixels[x];
            // A pixel of 200, 180, 150 gives 200 - 150 = 50; the difference of two bytes fits a
            // byte again.
            row[x - rect.left] = static_cast<unsigned char>(std::max({pixel.Red, pixel.Green, pixel.Blue}) -
                                                            std::min({pixel.Red, pixel.Green, pixel.Blue}));
        }
        reader->ReleaseRow(y);
    }
    return colourfulness;
}

std::vector<CCellTone> CellTones(const std::vector<unsigned char>& lightness, int width, int columns, int rows,
                                 int cell) {
    std::vector<CCellTone> tones;
    tones.reserve(static_cast<size_t>(columns) * rows);
    // The number of pixels in a cell, used as a divisor below, so cell must be positive.
    const double count = static_cast<double>(cell) * cell;
    for (int row = 0; row < rows; row++) {
        for (int column = 0; column < columns; column++) {
            double sum = 0;
            double squares = 0;
            for (int y = row * cell; y < (row + 1) * cell; y++) {
                // Rows are width pixels apart, not columns x cell: with width 10, two columns and
                // cells of 4, the last two pixels of each row belong to no cell.
                const unsigned char* pixels = &lightness[static_cast<size_t>(y) * width + column * cell];
                for (int x = 0; x < cell; x++) {
                    sum += pixels[x];
                    squares += static_cast<double>(pixels[x]) * pixels[x];
                }
            }
            const double mean = sum / count;
            // The spread is the root of the mean square less the squared mean: half the pixels at
            // 0 and half at 200 give 20000 - 10000, so 100. Rounding can push the difference of a
            // uniform cell just below zero, which the maximum keeps away from the root.
            tones.push_back({mean, std::sqrt(std::max(0.0, squares / count - mean * mean))});
        }
    }
    return tones;
}
