/*
 * Counts the luminance or chroma of an image's pixels into 256 bins, reading rows through a cache
 * that matches the colour kind. GetLuminanceRow hides the difference between grey and colour from
 * the counting loops, and each row it fetches is handed back with ReleaseRow once counted. The
 * free functions reset, add up and smooth the histograms for the level calculation. The three
 * Calculate methods reset their histogram first, so a caller may reuse one across calls.
 */
#include "Stages/ImageEnhancement/HistogramCalculator.h"

#include <algorithm>

#include "Export/RoundingDivisions.h"
#include "Stages/ImageEnhancement/EnhancementPixels.h"

namespace {

constexpr int histogramBins = 256;

// A pixel's luminance together with its chroma, so that the chroma of a window's extreme pixel is
// at hand when the search ends.
struct CLumaChroma {
    int Luminance;
    int Chroma;
};

} // namespace

CHistogramCalculator::CHistogramCalculator(Image::IImage* source) : image(source) {
    if (source == nullptr) {
        OX_INTERNAL_ERROR_AT("HistogramCalculator", 18);
        return;
    }
    colorKind = source->GetColorKind();
    if (colorKind == Image::CK_BlackWhite) {
        OX_INTERNAL_ERROR_AT("HistogramCalculator", 19);
        return;
    }
    width = source->GetInfo()->GetWidth();
    height = source->GetInfo()->GetHeight();
    if (colorKind == Image::CK_Gray) {
        grayRows = ImageEnhancement::MakeRowCache<Image::CGrayColor>(source);
    } else if (colorKind == Image::CK_Color) {
        colorRows = ImageEnhancement::MakeRowCache<Image::CRGBColor>(source);
    } else {
        OX_INTERNAL_ERROR_AT("HistogramCalculator", 38);
    }
    // At least one element is kept, so the buffer has valid storage even for an image of width 0.
    luminanceRow.resize(std::max(width, 1));
}

// Grey rows are returned straight from the cache, with the first pixel's Value serving as the
// start of a byte row. Colour rows are converted into a shared buffer that the next call
// overwrites. Only columns inside the runs are converted; the others may hold values of earlier
// rows, so callers must read within the runs they passed.
const BYTE* CHistogramCalculator::GetLuminanceRow(int y, const OxObj::CArray<Image::CRLEPair>& runs) {
    if (colorKind == Image::CK_Gray) {
        return &grayRows->GetRow(y)->Value;
    }
    if (colorKind != Image::CK_Color) {
        OX_INTERNAL_ERROR_AT("HistogramCalculator", 156);
        return luminanceRow.data();
    }
    const Image::CRGBColor* row = colorRows->GetRow(y);
    for (int i = 0; i < runs.Size() && !runs[i].IsTerminator(); i++) {
        const int end = std::min<int>(runs[i].End, width);
        for (int x = std::max<int>(runs[i].Start, 0); x < end; x++) {
            luminanceRow[x] = static_cast<BYTE>(ImageEnhancement::Luminance(row[x]));
        }
    }
    return luminanceRow.data();
}

void CHistogramCalculator::ReleaseRow(int y) {
    if (colorKind == Image::CK_Gray) {
        grayRows->ReleaseRow(y);
    } else {
        colorRows->ReleaseRow(y);
    }
}

void CHistogramCalculator::CalculateLuminanceHistogram(const Image::IRegion* region, CEnhancementHistogram& histogram) {
    ResetHistogram(histogram);
    const OxObj::CRect bounds = region->GetBoundingRect();
    OxObj::CArray<Image::CRLEPair> runs;
    // Rows and runs are clamped to the image, so a region reaching past its edges adds nothing
    // from outside.
    for (int y = std::max(bounds.top, 0); y < std::min(bounds.bottom, height); y++) {
        region->GetRowRuns(y, runs);
        const BYTE* row = GetLuminanceRow(y, runs);
        for (int i = 0; i < runs.Size() && !runs[i].IsTerminator(); i++) {
            const int end = std::min<int>(runs[i].End, width);
            for (int x = std::max<int>(runs[i].Start, 0); x < end; x++) {
                histogram[row[x]]++;
            }
        }
        ReleaseRow(y);
    }
}

void CHistogramCalculator::EmptyBand(int n, std::vector<long long>& sums, std::vector<int>& counts,
                                     CEnhancementHistogram& histogram) {
    for (int group = 0; group < width; group += n) {
        long long sum = 0;
        int count = 0;
        for (int column = group; column < group + n && column < width; column++) {
            sum += sums[column];
            count += counts[column];
            if (count > 0) {
                histogram[static_cast<int>(sum / count)] += count;
            }
        }
    }
    // The column totals start from zero again for the next band.
    std::fill(sums.begin(), sums.end(), 0);
    std::fill(counts.begin(), counts.end(), 0);
}

// Gathers column sums over bands of n rows and lets EmptyBand turn each band into histogram
// entries. Bands are counted from the region's first row inside the image, whereas column groups
// start at column 0.
void CHistogramCalculator::CalculateBlockMeanHistogram(const Image::IRegion* region, int n,
                                                       CEnhancementHistogram& histogram) {
    ResetHistogram(histogram);
    std::vector<long long> sums(width, 0);
    std::vector<int> counts(width, 0);
    int bandRows = 0;
    const OxObj::CRect bounds = region->GetBoundingRect();
    OxObj::CArray<Image::CRLEPair> runs;
    for (int y = std::max(bounds.top, 0); y < std::min(bounds.bottom, height); y++) {
        // A full band is emptied only when another row follows, which leaves the last band to the
        // call after the loop. With n = 4 and 10 rows, the bands have 4, 4 and 2 rows.
        if (bandRows == n) {
            EmptyBand(n, sums, counts, histogram);
            bandRows = 0;
        }
        region->GetRowRuns(y, runs);
        const BYTE* row = GetLuminanceRow(y, runs);
        for (int i = 0; i < runs.Size() && !runs[i].IsTerminator(); i++) {
            const int end = std::min<int>(runs[i].End, width);
            for (int x = std::max<int>(runs[i].Start, 0); x < end; x++) {
                sums[x] += row[x];
                counts[x]++;
            }
        }
        ReleaseRow(y);
        bandRows++;
    }
    EmptyBand(n, sums, counts, histogram);
}

// Samples the image on a grid and looks at the darkest and lightest pixels around each grid point
// whose luminance is in [low, high). The chroma of each extreme is counted if that extreme is in
// the range too.
void CHistogramCalculator::CalculateChromaHistogram(int low, int high, CEnhancementHistogram& histogram) {
    if (colorKind != Image::CK_Color) {
        OX_INTERNAL_ERROR_AT("HistogramCalculator", 253);
        return;
    }
    ResetHistogram(histogram);
    const int minimumStep = 3;
    // One point is about 4 pixels at 300 dots per inch; at 72 it is 1, and the minimum step of 3
    // applies.
    const int step = std::max(minimumStep, PointsToPixels(1, ImageEnhancement::ResolutionOf(image.Get())));
    OxObj::CArray<Image::CRLEPair> wholeRow;
    wholeRow.Add(Image::CRLEPair{0, static_cast<int16_t>(width)});
    wholeRow.Add(Image::RLETerminator);
    std::vector<const Image::CRGBColor*> window;
    for (int y = 0; y < height; y += step + 1) {
        const BYTE* luminance = GetLuminanceRow(y, wholeRow);
        const int top = std::max(y - step, 0);
        const int bottom = std::min(height, y + step);
        window.clear();
        for (int row = top; row < bottom; row++) {
            // The window keeps pointers into cached rows, so these rows are released only after
            // all columns of this grid row are done.
            window.push_back(colorRows->GetRow(row));
        }
        for (int x = 0; x < width; x += step) {
            if (luminance[x] < low || luminance[x] >= high) {
                continue;
            }
            const int left = std::max(x - step, 0);
            const int right = std::min(width, x + step + 1);
            CLumaChroma darkest{255, 0};
            CLumaChroma lightest{0, 0};
            for (const Image::CRGBColor* row : window) {
                for (int i = left; i < right; i++) {
                    const int value = ImageEnhancement::Luminance(row[i]);
                    if (value < darkest.Luminance) {
                        darkest = {value, ImageEnhancement::Chroma(row[i])};
                    } else if (value > lightest.Luminance) {
                        lightest = {value, ImageEnhancement::Chroma(row[i])};
                    }
                }
            }
            // Each extreme is weighted by the window's pixel count. With a step of 4, a window
            // away from the edges has 9 columns and 8 rows, which gives 72; at column 0 only 5
            // columns remain.
            const int area = (right - left) * static_cast<int>(window.size());
            // The grid point being in range does not mean that its neighbours are, so each extreme
            // is tested separately. Chroma is at most 128 and fits the bins.
            if (low <= darkest.Luminance && darkest.Luminance < high) {
                histogram[darkest.Chroma] += area;
            }
            if (low <= lightest.Luminance && lightest.Luminance < high) {
                histogram[lightest.Chroma] += area;
            }
        }
        for (int row = top; row < bottom; row++) {
            colorRows->ReleaseRow(row);
        }
        // Row y was fetched twice, for its luminance and for the window, so it needs this release
        // besides the one in the loop above.
        ReleaseRow(y);
    }
}

// Replaces each bin by the mean of itself, the 3 bins before and the 4 after. The division
// truncates, so a lone bin of 7 far from the ends vanishes: 7 / 8 = 0.
void SmoothHistogram(CEnhancementHistogram& histogram) {
    const int bins = histogram.Size();
    if (bins == 0) {
        return;
    }
    // Means are taken from a copy, as otherwise bins already smoothed would feed into the
    // following ones.
    std::vector<int> source(bins);
    for (int k = 0; k < bins; k++) {
        source[k] = histogram[k];
    }
    const int before = 3;
    const int after = 4;
    for (int k = 0; k < bins; k++) {
        const int from = std::max(k - before, 0);
        const int to = std::min(k + after, bins - 1);
        long long sum = 0;
        for (int i = from; i <= to; i++) {
            sum += source[i];
        }
        // The divisor is the number of bins really summed: 5 for bin 0, 8 in the middle and 4 for
        // bin 255.
        histogram[k] = static_cast<int>(sum / (to - from + 1));
    }
}

void ResetHistogram(CEnhancementHistogram& histogram) {
    histogram.SetSize(histogramBins);
    for (int k = 0; k < histogramBins; k++) {
        histogram[k] = 0;
    }
}

void AddHistogram(const CEnhancementHistogram& summand, CEnhancementHistogram& sum) {
    // On a size mismatch the sum is left unchanged, so both histograms must have been reset
    // beforehand.
    if (summand.Size() != sum.Size()) {
        OX_INTERNAL_ERROR_AT("HistogramCalculator", 209);
        return;
    }
    for (int k = 0; k < sum.Size(); k++) {
        sum[k] += summand[k];
    }
}
