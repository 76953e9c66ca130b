#pragma once

// Decides what a region of a grey or colour page image really holds: colour
// (2), grey tones (1) or black-and-white content (0). Colour is found from a
// mask of visibly coloured pixels whose connected areas are weighed against
// the page's own objects, so that coloured fringes along black letters do
// not count, and, when that is not conclusive, from a coarse sampling of
// contrasted windows. Black-and-white content is a region whose luminance
// splits cleanly into ink and paper.

#include <vector>

#include "Core/RunLength/RLELine.h"
#include "Export/RectangularArea.h"
#include "Host/Image.h"
#include "Host/Region.h"
#include "OxObj/Object.h"
#include "Stages/ImageEnhancement/HistogramCalculator.h"

class CImagesAndObjectsStore;
class CImagePreprocessingData;
struct CExtractionObjectInfo;

class CImageColorDetector {
public:
    // Internal errors "ImageColorDetector": no image 61, no region 62, no
    // preparation data 63, no store 64, a black-and-white image is fine
    // (Detect answers 0), another kind 86; unequal resolutions "ImageInfo" 41.
    CImageColorDetector(Image::IImage* image, Image::IRegion* region, bool strict, CImagePreprocessingData* mode,
                        CImagesAndObjectsStore* store);

    // 0 black and white, 1 grey, 2 colour.
    int Detect();

    // The two pixel tests: strict for the colour mask and the page objects'
    // check, loose for the sampled windows.
    static bool IsStrictColor(const Image::CRGBColor& pixel);
    static bool IsLooseColor(const Image::CRGBColor& pixel);

private:
    struct CObjectBox {
        OxObj::CRect Rect; // page coordinates
        bool Separator = false;
        bool Vertical = false;
        int PixelCount = 0;
        // The pixel counts and rectangles of a simple object's own components.
        std::vector<std::pair<OxObj::CRect, int>> Components;
        bool Picture = false;
    };

    bool IsColor();
    bool IsColorBySampling();
    bool IsBlackAndWhite();
    void BuildColorMask(std::vector<std::vector<RLELine::CRun>>& rows);
    bool IsExplained(const CExtractionObjectInfo& component);
    bool IsExplainedBy(const CObjectBox& object, const OxObj::CRect& area, int pixelCount) const;
    void CollectObjects();
    Image::CRGBColor MeanColor(const OxObj::CRect& rect);

    OxObj::CPtr<Image::IImage> image;
    int width = 0;
    int height = 0;
    int resolution = 0;
    OxObj::CPtr<Image::IRegion> region;
    bool strict;
    int colorKind = 0;
    OxObj::CPtr<CRGBRowCache> colorRows;
    CHistogramCalculator histograms;
    CImagesAndObjectsStore* store;
    bool objectsCollected = false;
    std::vector<CObjectBox> objects;
    // One typographic point squared, and that squared.
    long long pointArea = 1;
    long long pointArea2 = 1;
};
