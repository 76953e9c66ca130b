#pragma once

// The on-demand pixel fetchers from which the host builds an enhanced image
// one row at a time: the dynamic-range stretch that maps [black, white] onto
// the full range, and the texture filter that replaces every pixel of a flat
// neighbourhood by the neighbourhood's mean and keeps pixels next to edges.
// Both change only the pixels inside their region and copy the rest; both
// read the source through the row cache.

#include <vector>

#include "Host/Image.h"
#include "Host/Region.h"
#include "OxObj/Object.h"
#include "Stages/ImageEnhancement/ImageReaderWithLineRefCount.h"

namespace ImageEnhancement {

template <class T>
struct CFetcherTypes;
template <>
struct CFetcherTypes<Image::CGrayColor> {
    using Fetcher = Image::IGrayImageFetcher;
    using Sink = Image::IGrayRowSink;
    static constexpr int ColorKind = Image::CK_Gray;
};
template <>
struct CFetcherTypes<Image::CRGBColor> {
    using Fetcher = Image::IRGBImageFetcher;
    using Sink = Image::IRGBRowSink;
    static constexpr int ColorKind = Image::CK_Color;
};

// What both fetchers keep: the source image, its row cache and the region.
// Construction errors: no image (line 24 of the dynamic-range sources, 15 of
// the texture ones), no region (25, 16), a source of the wrong colour kind (29, 17).
template <class T>
class CRegionFetcherBase : public CFetcherTypes<T>::Fetcher {
protected:
    struct CErrorLines {
        int NoImage;
        int NoRegion;
        int WrongKind;
        int RowOutside;
    };
    CRegionFetcherBase(Image::IImage* source, Image::IRegion* area, const char* sourceName, const CErrorLines& lines);

    // Row y checked against the image height (internal error otherwise).
    bool IsRowInside(int y) const;

    OxObj::CPtr<Image::IImage> image;
    OxObj::CPtr<CImageReaderWithLineRefCount<T>> rows;
    OxObj::CPtr<Image::IRegion> region;
    int width = 0;
    int height = 0;
    const char* sourceName;
    CErrorLines errorLines;
};

// Stretches [black, white] to [0, 255] inside the region: a grey value v
// becomes clamp(v + (B + v A) / D), a colour pixel moves each channel by
// (B + Y A) / D with Y its luminance, where A = (b - w + 255) 1000,
// B = 500 w - 255500 b and D = (w - b) 1000. Black must be below white and
// the pair must not be the identity (0, 255): internal error line 28.
template <class T>
class CDynRangeImageFetcher : public CRegionFetcherBase<T> {
public:
    CDynRangeImageFetcher(Image::IImage* source, Image::IRegion* area, int black, int white, const char* sourceName);
    // Row y of the stretched image written into the sink; returns what the
    // sink's row-done returns. A row outside the image is internal error line 38.
    bool FetchLine(int y, typename CFetcherTypes<T>::Sink* sink) override;

    static T Stretch(const T& pixel, int a, int b, int d);

private:
    int factorA;
    int offsetB;
    int divisorD;
};

class CDynRangeGrayImageFetcher : public CDynRangeImageFetcher<Image::CGrayColor> {
public:
    CDynRangeGrayImageFetcher(Image::IImage* source, Image::IRegion* area, int black, int white)
        : CDynRangeImageFetcher(source, area, black, white, "DynRangeGrayImageFetcher") {}
};

class CDynRangeRGBImageFetcher : public CDynRangeImageFetcher<Image::CRGBColor> {
public:
    CDynRangeRGBImageFetcher(Image::IImage* source, Image::IRegion* area, int black, int white)
        : CDynRangeImageFetcher(source, area, black, white, "DynRangeRGBImageFetcher") {}
};

// Filters small-scale background texture inside the region: a pixel whose
// 3 x 3 window (smaller along the image border) is flat, judged by the spread
// of the window's four quadrant means, becomes the window's rounded mean
// (per channel for colour); a pixel next to an edge stays.
template <class T>
class CFilterTextureImageFetcher : public CRegionFetcherBase<T> {
public:
    CFilterTextureImageFetcher(Image::IImage* source, Image::IRegion* area, const char* sourceName);
    // Row y of the filtered image written into the sink; returns what the
    // sink's row-done returns. A row outside the image is internal error line 31.
    bool FetchLine(int y, typename CFetcherTypes<T>::Sink* sink) override;

    // Whether the pixel (x, y) of the window rows lies in a flat area.
    bool IsTexture(int x, int y);

private:
    T WindowMean(int x, int y) const;
    int x0(int x) const { return x > 0 ? x - 1 : 0; }
    int x1(int x) const { return x + 2 < this->width ? x + 2 : this->width; }

    // The window's test values, reused for every pixel.
    std::vector<int> windowValues;
    // The source rows of the window, reused for every row.
    std::vector<const T*> windowRows;
    int windowTop = 0;
};

class CFilterTextureGrayImageFetcher : public CFilterTextureImageFetcher<Image::CGrayColor> {
public:
    CFilterTextureGrayImageFetcher(Image::IImage* source, Image::IRegion* area)
        : CFilterTextureImageFetcher(source, area, "FilterTextureGrayImageFetcher") {}
};

class CFilterTextureRGBImageFetcher : public CFilterTextureImageFetcher<Image::CRGBColor> {
public:
    CFilterTextureRGBImageFetcher(Image::IImage* source, Image::IRegion* area)
        : CFilterTextureImageFetcher(source, area, "FilterTextureRGBImageFetcher") {}
};

} // namespace ImageEnhancement
