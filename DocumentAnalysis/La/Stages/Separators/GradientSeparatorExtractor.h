#pragma once

// The gradient separators of a grey or colour page: rules that are edges between
// areas of different tone (a tinted table header on white paper, the edge of a shaded
// box). The page image is read at the extraction resolution through the host's image
// services, its edge images are computed, the black separator extractor finds
// candidates in them; candidates that repeat a black or dotted separator or run
// along text, and those on the page's border, are dropped; collinear pieces merge, and
// each separator is rated by its contrast against the page's typical contrast.

#include <vector>

#include "Host/ImageDocument.h"
#include "OxObj/Object.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "Core/Regions/RegionN.h"
#include "Stages/Separators/GradientImage.h"

class CGradientSeparatorExtractor {
public:
    // The document must offer a grey or colour image (internal error
    // "GradientSeparatorExtractor" otherwise, and for unequal resolutions). The lists
    // are borrowed: two lists of letters and words, the black and the dotted
    // separators; the typical height may be -1.
    CGradientSeparatorExtractor(Image::IImageDocument* document, unsigned char mode, const CImageObjectList* text1,
                                const CImageObjectList* text2, const CImageObjectList* black,
                                const CImageObjectList* dotted, int typicalHeight, int extractionResolution);

    // Empties the output and, for an image of at least 7 x 7 pixels, appends the
    // horizontal gradient separators inside the region (extraction coordinates; an
    // empty region is the whole page) and then the vertical ones.
    void Extract(const Rgn::CRegion& region, CImageObjectList& output);

    // The low and high step thresholds of the image's kind.
    int LowThreshold() const { return low; }
    int HighThreshold() const { return high; }

private:
    Image::IImageDocument* document;
    OxObj::CPtr<Image::IImage> pixels;
    int imageResolution;
    unsigned char mode;
    int extractionResolution;
    const CImageObjectList* text1;
    const CImageObjectList* text2;
    const CImageObjectList* black;
    const CImageObjectList* dotted;
    int typicalHeight;
    int low;
    int high;
    // The rectangles of the letters an edge may lie under (grown by half a
    // point), by their tops, and the tallest one's height: made once for
    // every candidate of a page.
    std::vector<CRectangularArea> coveringText;
    int coveringTextHeight = 0;

    // The candidate edges of one direction; down, when not null, is the edges'
    // run-length image already transposed (read for vertical edges of the whole page).
    void FindCandidates(const CValuedRunImage& edges, const OxObj::CPtr<CRLEImageBody>& down,
                        const Rgn::CRegion& region, bool horizontal, CImageObjectList& list) const;
    // Fills coveringText from the text lists.
    void CollectCoveringText();
    bool IsCovered(const CImageObject& candidate) const;
    void RemoveOnBorder(CImageObjectList& list) const;
    void Merge(CImageObjectList& list, bool horizontal) const;
    static void MeasureContrast(CImageObjectList& list, const CValuedRunImage& edges);
    void RateContrast(CImageObjectList& list, int extent) const;
};
