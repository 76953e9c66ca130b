/*
 * Evens out the print of a grey image across its width with one gain per column.
 * ComputeColumnMaxima finds how far each column departs from white, ComputeGains relates that to
 * the strongest value away from the side margins, and SmoothGains removes outliers and jumps
 * between neighbours. CreateDeshadedImage then lets a row fetcher produce the new image from the
 * old one and the gains. Width, height and resolution are read once in the constructor and shared
 * by these steps.
 */
#include "Stages/CorrectedImages/StraightLinesShadowExpert.h"

#include <algorithm>
#include <functional>

#include "Host/ImageServices.h"
#include "Stages/CorrectedImages/DeshadeGrayImageFetcher.h"

namespace {

constexpr int White = 255;
// The rows sampled leave out a tenth at the top and at the bottom, with about 80 rows
// over the height.
constexpr int MarginDivisor = 10;
constexpr int SampleRowDivisor = 80;
// Windows of the gain smoothing: the median over resolution / 15 columns to each side,
// the means over resolution / 30.
constexpr int MedianRadiusDivisor = 15;
// At a resolution of 300 the median reaches 20 columns to each side (41 in all) and the means
// reach 10 (21 in all).
constexpr int MeanRadiusDivisor = 30;
// Repeating a plain mean brings its effect close to a bell-shaped weighting, so no window edges
// show as steps in the gains.
constexpr int MeanPasses = 5;

} // namespace

CStraightLinesShadowExpert::CStraightLinesShadowExpert(Image::IImage* source) : image(source) {
    if (source == nullptr || source->GetColorKind() != Image::CK_Gray) {
        OX_INTERNAL_ERROR_AT("StraightLinesShadowExpert", 32);
        return;
    }
    Image::IImageInfo* info = source->GetInfo();
    width = info->GetWidth();
    height = info->GetHeight();
    resolution = info->GetHorizontalResolution();
    if (resolution != info->GetVerticalResolution()) {
        OX_INTERNAL_ERROR_AT("StraightLinesShadowExpert", 33);
    }
}

// The result is made with the source's image info. The gains are a local that stays alive until
// CreateGrayImage has returned.
OxObj::CPtr<Image::IImage> CStraightLinesShadowExpert::CreateDeshadedImage() {
    const std::vector<double> gains = ComputeGains();
    OxObj::CPtr<CDeshadeGrayImageFetcher> fetcher(new CDeshadeGrayImageFetcher(image.Get(), gains));
    OxObj::CPtr<Image::IImageServices> services = OxObj::CreateObject<Image::IImageServices>(u"Image.ImageServices");
    OxObj::CPtr<Image::IImage> result;
    services->CreateGrayImage(result, image->GetInfo(), fetcher.Get());
    return result;
}

// Returns one value per column, or an empty vector when no row was sampled, which callers must
// test before indexing.
std::vector<int> CStraightLinesShadowExpert::ComputeColumnMaxima() {
    const int margin = height / MarginDivisor;
    // For a height of 1000 the margin is 100 and the step 12, so rows 100, 112 and on below 900
    // are read, 67 of them. Heights under 80 would give step 0 and an endless loop without the
    // lower limit of 1.
    const int step = std::max(1, height / SampleRowDivisor);
    std::vector<std::vector<int>> samples(width);
    bool sampled = false;
    OxObj::CPtr<Image::IGrayImageReader> reader = OxObj::CastObject<Image::IGrayImageReader>(image->GetReader().Get());
    for (int y = margin; y < height - margin; y += step) {
        const Image::CGrayColor* row = reader->GetRow(y);
        for (int x = 0; x < width; x++) {
            // Stored as the distance from white, so the column's maximum belongs to its lowest
            // grey value and a purely white column gives 0.
            samples[x].push_back(White - row[x].Value);
        }
        reader->ReleaseRow(y);
        sampled = true;
    }
    std::vector<int> maxima;
    if (!sampled) {
        return maxima;
    }
    maxima.reserve(width);
    for (std::vector<int>& column : samples) {
        std::sort(column.begin(), column.end(), std::greater<int>());
        maxima.push_back(column.front());
    }
    return maxima;
}

// Leaves out a tenth of the columns on both sides, so that a dark page edge does not set the
// reference. Expects one entry per column.
int CStraightLinesShadowExpert::GetTrimmedMaximum(const std::vector<int>& maxima) const {
    int best = 0;
    for (int x = width / MarginDivisor; x < width - width / MarginDivisor; x++) {
        best = std::max(best, maxima[x]);
    }
    return best;
}

std::vector<double> CStraightLinesShadowExpert::ComputeGains() {
    const std::vector<int> maxima = ComputeColumnMaxima();
    std::vector<double> gains(width, 1.0);
    if (maxima.empty()) {
        // Nothing sampled: the print is left as it is.
        return gains;
    }
    const int trimmed = GetTrimmedMaximum(maxima);
    for (int x = 0; x < width; x++) {
        // With a reference of 200, a column reaching 100 gets gain 2, and a margin column reaching
        // 250 gets 0.8. A column without any print has nothing to divide by and stays at 1.
        gains[x] = maxima[x] == 0 ? 1.0 : static_cast<double>(trimmed) / maxima[x];
    }
    SmoothGains(gains, resolution);
    return gains;
}

// The median comes first so that single odd columns are dropped and not spread by the means. A
// resolution too low for a radius of 1 leaves a one-column window, which changes nothing.
void CStraightLinesShadowExpert::SmoothGains(std::vector<double>& gains, int resolution) {
    const int count = static_cast<int>(gains.size());
    const int medianRadius = resolution / MedianRadiusDivisor;
    std::vector<double> window;
    for (int k = 0; k < count; k++) {
        // In place: the window already sees the filtered columns to its left.
        window.assign(gains.begin() + std::max(0, k - medianRadius),
                      gains.begin() + std::min(count - 1, k + medianRadius) + 1);
        std::sort(window.begin(), window.end(), std::greater<double>());
        // The sort is descending, so in a window of even size this takes the lower of the two
        // middle values: 2 out of 4, 3, 2, 1.
        gains[k] = window[window.size() / 2];
    }
    const int meanRadius = resolution / MeanRadiusDivisor;
    std::vector<double> sums(count + 1);
    std::vector<double> next(count);
    for (int pass = 0; pass < MeanPasses; pass++) {
        for (int k = 0; k < count; k++) {
            // sums[k] holds the total of the gains before column k and sums[0] stays 0, so any
            // window's sum is a single subtraction.
            sums[k + 1] = sums[k] + gains[k];
        }
        for (int k = 0; k < count; k++) {
            const int from = std::max(0, k - meanRadius);
            const int to = std::min(count - 1, k + meanRadius);
            // Dividing by the columns really inside the window keeps the edges from sinking: gains
            // 1, 2, 3 with radius 1 give 1.5 at the first column.
            next[k] = (sums[to + 1] - sums[from]) / (to - from + 1);
        }
        // The next pass reads the new values, and after the last swap the caller's vector holds
        // the result.
        gains.swap(next);
    }
}
