#pragma once

// Finds solid straight lines (rules, table and frame lines, underlines) of one
// direction in a run-length page image and returns them as black separator objects
// (kind 6) with a quality. Vertical lines are found by the same code on the
// transposed image. The image keeps only the pixels of long runs that may wander by
// one row; the connected pieces of those runs are cut into a body and two ends, the
// bodies become separators, broken and parallel pieces are merged, the results are
// filtered by shape and every survivor is rated.

#include "OxObj/Object.h"
#include "OxObj/Rational.h"
#include "Core/Objects/ImageObject.h"
#include "Core/Regions/RegionN.h"
#include "Core/RunLength/RLEImageBody.h"
#include "UnSup/Quality.h"

class CBlackSeparatorExtractor {
public:
    // Resolution in dots per inch; the gradient mode serves edge images.
    CBlackSeparatorExtractor(int resolution, bool gradientMode);

    // Internal error ("BlackSeparatorExtractor" 161) for a negative ratio.
    void SetLengthToThicknessRatio(const OxObj::rational& ratio);
    const OxObj::rational& LengthToThicknessRatio() const { return lengthToThicknessRatio; }

    // Empties the output and fills it with the separators of the direction, in page
    // coordinates. The region's pixels (page coordinates) count as black as well; the
    // image is not changed.
    void Extract(const OxObj::CPtr<CRLEImageBody>& image, const Rgn::CRegion& region, bool horizontal,
                 CImageObjectList& output) const;
    // The same with the image's transpose (TransposeBody) given, for a caller that
    // extracts both directions from one image and transposes it once (horizontal
    // lines are found on the image alone).
    void Extract(const OxObj::CPtr<CRLEImageBody>& image, const OxObj::CPtr<CRLEImageBody>& transposed,
                 const Rgn::CRegion& region, bool horizontal, CImageObjectList& output) const;
    // The vertical separators found on the image's transpose alone, for a caller that
    // made the transpose itself and has no use for the image.
    void ExtractVertical(const OxObj::CPtr<CRLEImageBody>& transposed, const Rgn::CRegion& region,
                         CImageObjectList& output) const;

    // How far apart the breaks of a line are (white across its whole thickness,
    // black gaps of a quarter of its mean thickness closed): 0 for pieces of at most
    // the base length, the maximum from four base lengths on and for an unbroken
    // line. The image's rows run along the line; the rectangle is the line's and
    // bodyPixels its body's pixel count.
    CQuality BreakSpacingQuality(const CRLEImageBody& alongRows, const CRectangularArea& rect, int bodyPixels) const;

private:
    // In points.
    OxObj::rational baseLength = OxObj::rational(12);
    OxObj::rational maximumThickness = OxObj::rational(29, 2);
    OxObj::rational lengthToThicknessRatio = OxObj::rational(8);
    int resolution;
    bool gradientMode;

    struct CContext;
    // The lines along the rows of `along` (the image, or its transpose for vertical
    // lines); the region in page coordinates.
    void ExtractAlong(const OxObj::CPtr<CRLEImageBody>& along, const Rgn::CRegion& region, bool horizontal,
                      CImageObjectList& output) const;
    void FindPieces(const CContext& context, CImageObjectList& output) const;
    void JoinAndFilter(const CContext& context, CImageObjectList& output) const;
    void Rate(const CContext& context, CImageObjectList& output) const;
};
