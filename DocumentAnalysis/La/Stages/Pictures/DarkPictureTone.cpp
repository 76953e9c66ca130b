#include "Stages/Pictures/DarkPictureTone.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "Page/Images/ImageLightness.h"

namespace {

// A photograph's smallest side: half an inch (1/n inch).
const int smallestSideFraction = 2;
// The squares the tone is measured in, 1/n inch: smaller than a photograph's
// shapes, larger than its grain.
const int cellsPerInch = 25;
// The squares along the zone's edge are left out: the blur of the scan mixes the
// paper into them.
const int edgeCells = 1;
// Within a square a photograph's pixels spread by a few levels (grain, JPEG noise);
// a screen of dots or a stroke's edge spreads by far more.
const double smoothSpread = 16.0;
// From the lightest tenth of the squares to the darkest tenth a photograph's tone
// varies by this many levels at least; a flat box or a bar, scanned with its
// grain, by two or three.
const int minToneRange = 8;
// The share (1/100) of the squares that must be smooth.
const int smoothShare = 50;
// The two axes of the tone image scale alike within this share (1/100), or the
// image is not the same page.
const int scaleTolerance = 3;

int Percentile(std::vector<double> values, int percent) {
    const size_t at = values.size() * static_cast<size_t>(percent) / 100;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return static_cast<int>(std::lround(values[at]));
}

} // namespace

namespace {

// The tones of the squares of the rectangle (its edge squares left out) on the tone
// image: their means, and how many of them are smooth. False when the tone image is
// not the same page or the rectangle holds no square.
bool ReadCellTones(Image::IImage* tones, const CRectangularArea& page, const CRectangularArea& area, int resolution,
                   std::vector<double>& means, int& smooth) {
    if (tones == nullptr || resolution <= 0 || page.IsEmpty()) {
        return false;
    }
    const int toneWidth = tones->GetInfo()->GetWidth();
    const int toneHeight = tones->GetInfo()->GetHeight();
    const double scale = static_cast<double>(toneWidth) / page.Width();
    const double verticalScale = static_cast<double>(toneHeight) / page.Height();
    if (std::abs(scale - verticalScale) * 100 > scaleTolerance * scale) {
        return false;
    }
    const int cell = ToneCellSide(static_cast<int>(resolution * scale));
    const int inset = edgeCells * cell;
    const OxObj::CRect rect(std::clamp(static_cast<int>((area.left - page.left) * scale) + inset, 0, toneWidth),
                            std::clamp(static_cast<int>((area.top - page.top) * scale) + inset, 0, toneHeight),
                            std::clamp(static_cast<int>((area.right - page.left) * scale) - inset, 0, toneWidth),
                            std::clamp(static_cast<int>((area.bottom - page.top) * scale) - inset, 0, toneHeight));
    const int columns = rect.Width() / cell;
    const int rows = rect.Height() / cell;
    if (columns <= 0 || rows <= 0) {
        return false;
    }
    const std::vector<unsigned char> lightness = ReadLightness(*tones, rect);
    means.clear();
    smooth = 0;
    for (const CCellTone& tone : CellTones(lightness, rect.Width(), columns, rows, cell)) {
        means.push_back(tone.Mean);
        smooth += tone.Spread <= smoothSpread ? 1 : 0;
    }
    return true;
}

} // namespace

bool IsDarkPhotograph(Image::IImage* tones, const CRectangularArea& page, const CRectangularArea& zone,
                      int resolution) {
    if (smallestSideFraction * zone.MinSide() < resolution) {
        return false;
    }
    std::vector<double> means;
    int smooth = 0;
    if (!ReadCellTones(tones, page, zone, resolution, means, smooth)) {
        return false;
    }
    const bool smoothTone =
            100LL * smooth >= static_cast<long long>(smoothShare) * static_cast<long long>(means.size());
    return smoothTone && Percentile(means, 90) - Percentile(means, 10) >= minToneRange;
}

int ToneCellSide(int resolution) { return std::max(2, resolution / cellsPerInch); }

namespace {

// -1 when the rectangle's squares cannot be read, else whether they vary by a picture's
// range of tones.
int ToneVaries(Image::IImage* tones, const CRectangularArea& page, const CRectangularArea& area, int resolution) {
    std::vector<double> means;
    int smooth = 0;
    if (!ReadCellTones(tones, page, area, resolution, means, smooth)) {
        return -1;
    }
    return Percentile(means, 90) - Percentile(means, 10) >= minToneRange ? 1 : 0;
}

} // namespace

bool ShowsPictureTone(Image::IImage* tones, const CRectangularArea& page, const CRectangularArea& area,
                      int resolution) {
    return ToneVaries(tones, page, area, resolution) == 1;
}

bool ShowsPaperTone(Image::IImage* tones, const CRectangularArea& page, const CRectangularArea& area, int resolution) {
    return ToneVaries(tones, page, area, resolution) == 0;
}
