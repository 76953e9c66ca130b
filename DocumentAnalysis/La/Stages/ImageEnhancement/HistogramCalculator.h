#pragma once

// The 256-bin histograms the black and white levels and the grey-versus-
// black-and-white decision come from: the luminance of a region, the mean
// luminance of small blocks, and on colour images the chroma of the darkest
// and lightest pixels of small windows around sample points. Rows are read
// through the row cache, so that rows several users hold are read once.

#include <vector>

#include "Host/Image.h"
#include "Host/Region.h"
#include "OxObj/Array.h"
#include "Stages/ImageEnhancement/ImageReaderWithLineRefCount.h"

using CEnhancementHistogram = OxObj::CArray<int>;

class CHistogramCalculator {
public:
    // Over a grey or colour image; no image is internal error
    // "HistogramCalculator" 18, a black-and-white one 19.
    explicit CHistogramCalculator(Image::IImage* image);

    // The luminance of row y at the positions inside runs (a grey row: all of
    // it); the caller releases row y with ReleaseRow when done.
    const BYTE* GetLuminanceRow(int y, const OxObj::CArray<Image::CRLEPair>& runs);
    void ReleaseRow(int y);

    // Counts of the luminance of every pixel of the region.
    void CalculateLuminanceHistogram(const Image::IRegion* region, CEnhancementHistogram& histogram);
    // The mean luminances of the region's blocks of n x n pixels: each band
    // of n rows is emptied in groups of n columns, every prefix of a group
    // adding its pixel count at its mean.
    void CalculateBlockMeanHistogram(const Image::IRegion* region, int n, CEnhancementHistogram& histogram);
    // Colour images only (internal error line 253): the chroma of the darkest
    // and the lightest pixel of windows around sample points whose luminance
    // lies in [low, high), each weighted by the window's area.
    void CalculateChromaHistogram(int low, int high, CEnhancementHistogram& histogram);

    int GetColorKind() const { return colorKind; }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    Image::IImage* GetImage() const { return image.Get(); }

private:
    void EmptyBand(int n, std::vector<long long>& sums, std::vector<int>& counts, CEnhancementHistogram& histogram);

    OxObj::CPtr<Image::IImage> image;
    int colorKind = 0;
    int width = 0;
    int height = 0;
    OxObj::CPtr<CGrayRowCache> grayRows;
    OxObj::CPtr<CRGBRowCache> colorRows;
    std::vector<BYTE> luminanceRow;
};

// In place: every bin becomes the truncated mean of the three bins before it,
// itself and the four after it (fewer at the ends), from the unsmoothed values.
void SmoothHistogram(CEnhancementHistogram& histogram);
// 256 zero bins.
void ResetHistogram(CEnhancementHistogram& histogram);
// Adds summand bin by bin; different bin counts are internal error line 209.
void AddHistogram(const CEnhancementHistogram& summand, CEnhancementHistogram& sum);
