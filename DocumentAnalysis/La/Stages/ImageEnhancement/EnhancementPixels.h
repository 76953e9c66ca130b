#pragma once

// Pixel arithmetic shared by the enhancement's readers and fetchers: the
// luminance and chroma of a colour pixel in fixed point, the rounded
// division, and the walk over a row split by a region's runs.

#include <algorithm>
#include <cstdlib>

#include "Host/Image.h"
#include "Host/Region.h"
#include "OxObj/Array.h"
#include "OxObj/Exception.h"

namespace ImageEnhancement {

// Y = (9798 R + 19235 G + 3735 B) >> 15; the weights add up to 32768.
inline int Luminance(const Image::CRGBColor& pixel) {
    return (9798 * pixel.Red + 19235 * pixel.Green + 3735 * pixel.Blue) >> 15;
}
inline int Luminance(const Image::CGrayColor& pixel) { return pixel.Value; }

// The colour differences in -128..127 (flooring shifts).
inline int ChromaRed(const Image::CRGBColor& p) { return (16384 * p.Red - 13720 * p.Green - 2664 * p.Blue) >> 15; }
inline int ChromaBlue(const Image::CRGBColor& p) { return (16384 * p.Blue - 10856 * p.Green - 5528 * p.Red) >> 15; }
// The larger of the two colour differences' magnitudes (0..128).
inline int Chroma(const Image::CRGBColor& p) { return std::max(std::abs(ChromaRed(p)), std::abs(ChromaBlue(p))); }

// A sum divided by a positive count, rounded to nearest with halves away from zero.
inline int RoundedDivide(long long sum, long long count) {
    return static_cast<int>(sum > 0 ? (sum + count / 2) / count : (sum - count / 2) / count);
}

inline int ClampByte(int value) { return std::clamp(value, 0, 255); }

// The image's resolution in dots per inch; the two directions must agree
// (internal error "ImageInfo" 41).
inline int ResolutionOf(Image::IImage* image) {
    Image::IImageInfo* info = image->GetInfo();
    if (info->GetHorizontalResolution() != info->GetVerticalResolution()) {
        OX_INTERNAL_ERROR_AT("ImageInfo", 41);
    }
    return info->GetHorizontalResolution();
}

// Calls inside(x) for the pixels of row y inside the region's runs and
// outside(from, to) for each stretch of [0, width) between them.
template <class TInside, class TOutside>
void WalkRow(const Image::IRegion* region, int y, int width, TInside inside, TOutside outside) {
    OxObj::CArray<Image::CRLEPair> runs;
    region->GetRowRuns(y, runs);
    int position = 0;
    for (int i = 0; i < runs.Size() && !runs[i].IsTerminator(); i++) {
        const int start = std::clamp<int>(runs[i].Start, position, width);
        const int end = std::clamp<int>(runs[i].End, start, width);
        outside(position, start);
        for (int x = start; x < end; x++) {
            inside(x);
        }
        position = end;
    }
    outside(position, width);
}

} // namespace ImageEnhancement
