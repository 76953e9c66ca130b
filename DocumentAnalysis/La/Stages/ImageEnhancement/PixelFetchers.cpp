/*
 * Answers requests for single rows of an enhanced image, by a contrast stretch or by smoothing of
 * flat areas. A request checks the row number, takes source rows from the row cache, fills the
 * sink's buffer and calls RowDone, whose result goes back to the caller. Pixels inside the region
 * are computed, the spans outside it are copied. The base constructor sets up the size and the
 * cache, and each fetcher gives it its own error lines. Each GetRow has its ReleaseRow, so no row
 * stays held between requests.
 */
#include "Stages/ImageEnhancement/PixelFetchers.h"

#include <cstring>

#include "Stages/ImageEnhancement/EnhancementPixels.h"

namespace ImageEnhancement {

namespace {

// A pixel whose quadrant means spread less than this (a variance of means
// times four) lies in a flat, textured area.
constexpr int textureVarianceLimit = 900;

int TestValue(const Image::CGrayColor& pixel) { return pixel.Value; }
int TestValue(const Image::CRGBColor& pixel) { return Luminance(pixel); }

// Copies the half-open span [from, to) to the same columns. The test also keeps a negative length
// from turning into a huge unsigned byte count.
template <class T>
void CopyPixels(T* destination, const T* source, int from, int to) {
    if (to > from) {
        std::memcpy(destination + from, source + from, sizeof(T) * (to - from));
    }
}

} // namespace

// After a failed check the size stays 0 x 0 and the row cache null; IsRowInside then refuses every
// row, so FetchLine returns before it touches the cache.
template <class T>
CRegionFetcherBase<T>::CRegionFetcherBase(Image::IImage* source, Image::IRegion* area, const char* name,
                                          const CErrorLines& lines)
    : image(source), region(area), sourceName(name), errorLines(lines) {
    if (source == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, errorLines.NoImage);
        return;
    }
    if (area == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, errorLines.NoRegion);
        return;
    }
    if (source->GetColorKind() != CFetcherTypes<T>::ColorKind) {
        OX_INTERNAL_ERROR_AT(sourceName, errorLines.WrongKind);
        return;
    }
    width = source->GetInfo()->GetWidth();
    height = source->GetInfo()->GetHeight();
    rows = MakeRowCache<T>(source);
}

template <class T>
bool CRegionFetcherBase<T>::IsRowInside(int y) const {
    if (y < 0 || y >= height) {
        OX_INTERNAL_ERROR_AT(sourceName, errorLines.RowOutside);
        return false;
    }
    return true;
}

namespace {

constexpr int dynRangeNoImage = 24;
constexpr int dynRangeNoRegion = 25;
constexpr int dynRangeBadLevels = 28;
constexpr int dynRangeWrongKind = 29;
constexpr int dynRangeRowOutside = 38;

constexpr int textureNoImage = 15;
constexpr int textureNoRegion = 16;
constexpr int textureWrongKind = 17;
constexpr int textureRowOutside = 31;

} // namespace

template <class T>
CDynRangeImageFetcher<T>::CDynRangeImageFetcher(Image::IImage* source, Image::IRegion* area, int black, int white,
                                                const char* name)
    : CRegionFetcherBase<T>(source, area, name,
                            {dynRangeNoImage, dynRangeNoRegion, dynRangeWrongKind, dynRangeRowOutside}),
      factorA((black - white + 255) * 1000), offsetB(500 * white - 255500 * black), divisorD((white - black) * 1000) {
    // Black at or above white has no stretch; (0, 255) would change nothing.
    if (black >= white || (black < 1 && white > 254)) {
        // Levels wider than the range, such as (-5, 300), end here too, while (0, 200) and (10,
        // 255) pass.
        OX_INTERNAL_ERROR_AT(name, dynRangeBadLevels);
    }
}

// For black 50 and white 200 the factors are a = 105000, b = -12675000 and d = 150000. A value of
// 125 gives a shift of 450000 / 150000 = 3 and becomes 128; 200 gives 55.5, cut to 55, and becomes
// 255. With levels and values in 0..255 the products stay below 70 million and fit an int.
template <>
Image::CGrayColor CDynRangeImageFetcher<Image::CGrayColor>::Stretch(const Image::CGrayColor& pixel, int a, int b,
                                                                    int d) {
    const int value = pixel.Value;
    return Image::CGrayColor{static_cast<BYTE>(ClampByte(value + (b + value * a) / d))};
}

// One shift, taken from the luminance, moves all three channels, so their differences survive
// unless a channel is clamped.
template <>
Image::CRGBColor CDynRangeImageFetcher<Image::CRGBColor>::Stretch(const Image::CRGBColor& pixel, int a, int b, int d) {
    const int shift = (b + Luminance(pixel) * a) / d;
    return Image::CRGBColor{static_cast<BYTE>(ClampByte(pixel.Blue + shift)),
                            static_cast<BYTE>(ClampByte(pixel.Green + shift)),
                            static_cast<BYTE>(ClampByte(pixel.Red + shift))};
}

template <class T>
bool CDynRangeImageFetcher<T>::FetchLine(int y, typename CFetcherTypes<T>::Sink* sink) {
    if (!this->IsRowInside(y)) {
        return false;
    }
    const T* source = this->rows->GetRow(y);
    T* destination = sink->GetRowBuffer(y);
    WalkRow(
            this->region.Get(), y, this->width,
            [&](int x) { destination[x] = Stretch(source[x], factorA, offsetB, divisorD); },
            [&](int from, int to) { CopyPixels(destination, source, from, to); });
    this->rows->ReleaseRow(y);
    return sink->RowDone(y);
}

// The template bodies live in this source file, so other sources link against these
// instantiations. They must come after the specialisations of Stretch, which FetchLine uses.
template class CRegionFetcherBase<Image::CGrayColor>;
template class CRegionFetcherBase<Image::CRGBColor>;
template class CDynRangeImageFetcher<Image::CGrayColor>;
template class CDynRangeImageFetcher<Image::CRGBColor>;

template <class T>
CFilterTextureImageFetcher<T>::CFilterTextureImageFetcher(Image::IImage* source, Image::IRegion* area, const char* name)
    : CRegionFetcherBase<T>(source, area, name,
                            {textureNoImage, textureNoRegion, textureWrongKind, textureRowOutside}) {
    windowValues.resize(9);
}

// Uses the rows and windowTop that FetchLine has set for row y, so it is valid only while those
// rows are held.
template <class T>
bool CFilterTextureImageFetcher<T>::IsTexture(int x, int y) {
    const int left = x0(x);
    const int right = x1(x);
    const int top = windowTop;
    const int columns = right - left;
    const int rowCount = static_cast<int>(windowRows.size());
    for (int j = 0; j < rowCount; j++) {
        for (int i = 0; i < columns; i++) {
            windowValues[j * columns + i] = TestValue(windowRows[j][left + i]);
        }
    }
    // The pixel sits at (a, b) of the window, in its bottom-right quadrant.
    const int a = x - left;
    const int b = y - top;
    // Along the top or left border some quadrants are empty. Their sum is 0 and the enlarged
    // divisor is at least 1, so they give a mean of 0 and no division by zero.
    auto quadrantMean = [&](int fromColumn, int toColumn, int fromRow, int toRow) {
        long long sum = 0;
        for (int j = fromRow; j < toRow; j++) {
            for (int i = fromColumn; i < toColumn; i++) {
                sum += windowValues[j * columns + i];
            }
        }
        // The divisor counts one more row and column than the quadrant has:
        // small quadrants weigh less.
        return RoundedDivide(sum, static_cast<long long>(toColumn - fromColumn + 1) * (toRow - fromRow + 1));
    };
    const int means[4] = {quadrantMean(0, a, 0, b), quadrantMean(a, columns, 0, b), quadrantMean(0, a, b, rowCount),
                          quadrantMean(a, columns, b, rowCount)};
    const int meanSum = means[0] + means[1] + means[2] + means[3];
    const int centre = meanSum > 0 ? (meanSum + 2) / 4 : (meanSum - 2) / 4;
    int spread = 0;
    for (int mean : means) {
        spread += (mean - centre) * (mean - centre);
    }
    // A spread of 3597 gives 899 and passes, 3598 gives 900 and does not. An inner window filled
    // with 252 has the means 63, 84, 84 and 112, centre 86 and variance 303, so it is flat. With
    // its left column at 0 the means are 0, 84, 0 and 112 and the variance is 2499, so the pixel
    // stays.
    const int variance = spread > 0 ? (spread + 2) / 4 : (spread - 2) / 4;
    return variance < textureVarianceLimit;
}

// The window includes the pixel itself, so count is at least 1. The row number is not needed, as
// windowRows already holds the right rows.
template <>
Image::CGrayColor CFilterTextureImageFetcher<Image::CGrayColor>::WindowMean(int x, int) const {
    long long sum = 0;
    int count = 0;
    for (const Image::CGrayColor* row : windowRows) {
        for (int i = x0(x); i < x1(x); i++) {
            sum += row[i].Value;
            count++;
        }
    }
    return Image::CGrayColor{static_cast<BYTE>(ClampByte(RoundedDivide(sum, count)))};
}

// The channels are averaged separately, but IsTexture decides once per pixel by luminance, so they
// are replaced together or not at all.
template <>
Image::CRGBColor CFilterTextureImageFetcher<Image::CRGBColor>::WindowMean(int x, int) const {
    long long blue = 0;
    long long green = 0;
    long long red = 0;
    int count = 0;
    for (const Image::CRGBColor* row : windowRows) {
        for (int i = x0(x); i < x1(x); i++) {
            blue += row[i].Blue;
            green += row[i].Green;
            red += row[i].Red;
            count++;
        }
    }
    return Image::CRGBColor{static_cast<BYTE>(ClampByte(RoundedDivide(blue, count))),
                            static_cast<BYTE>(ClampByte(RoundedDivide(green, count))),
                            static_cast<BYTE>(ClampByte(RoundedDivide(red, count)))};
}

template <class T>
bool CFilterTextureImageFetcher<T>::FetchLine(int y, typename CFetcherTypes<T>::Sink* sink) {
    if (!this->IsRowInside(y)) {
        return false;
    }
    // Row y is requested here and again in the window loop, so it is counted twice. This first
    // hold keeps it cached until after RowDone, when the window's holds are already gone.
    const T* source = this->rows->GetRow(y);
    T* destination = sink->GetRowBuffer(y);
    windowTop = y > 0 ? y - 1 : 0;
    // The bottom is exclusive: with a height of 100, row 0 uses rows [0, 2), row 50 uses [49, 52)
    // and row 99 uses [98, 100).
    const int windowBottom = y + 2 < this->height ? y + 2 : this->height;
    // The pointers left from the previous request belong to released rows and must go before the
    // window is filled.
    windowRows.clear();
    for (int row = windowTop; row < windowBottom; row++) {
        windowRows.push_back(this->rows->GetRow(row));
    }
    windowValues.resize(9);
    // Means are taken from source rows, never from the destination, so pixels already filtered do
    // not influence their neighbours.
    WalkRow(
            this->region.Get(), y, this->width,
            [&](int x) { destination[x] = IsTexture(x, y) ? WindowMean(x, y) : source[x]; },
            [&](int from, int to) { CopyPixels(destination, source, from, to); });
    for (int row = windowTop; row < windowBottom; row++) {
        this->rows->ReleaseRow(row);
    }
    const bool more = sink->RowDone(y);
    this->rows->ReleaseRow(y);
    return more;
}

template class CFilterTextureImageFetcher<Image::CGrayColor>;
template class CFilterTextureImageFetcher<Image::CRGBColor>;

} // namespace ImageEnhancement
