#pragma once

// How surely a region of the page is printed light on dark. The objects found in
// the region give a rating from 0 (surely normal) to 4 (surely inverted): the area
// that inverted zones cover, then the areas that white (light-on-dark) and normal
// counted objects cover. The undecided middle ratings 1 to 3 are settled, when the
// binarised page image is at hand, by a test on the region's rows: how many rows
// are almost all black or almost all white, and how long their runs are.
//
// The answer is a quality: 0 normal, 1024 inverted, 512 undecided, and 256 and 768
// for the leanings of the row test. Callers read below 512 as normal, above 512 as
// inverted.

#include "OxObj/Array.h"
#include "OxObj/Rational.h"
#include "Core/Extraction/ExtractedImageObjects.h"
#include "Core/Objects/ImageObject.h"
#include "Core/Regions/RegionN.h"
#include "Core/RunLength/RLEImageBody.h"
#include "UnSup/Quality.h"

class CInversionDetector {
public:
    // The four fractions at their defaults: sure area 3/10, leaning area 1/10, full
    // rows 1/16, rows left 1/10.
    CInversionDetector();

    // Object area (as a share of the region) above which the rating is sure (0 or 4).
    // Internal error "InversionDetector.h" 124 for a negative value.
    void SetSureAreaFraction(const OxObj::rational& fraction);
    // Object area above which the rating leans (1 or 3). Internal error 135 when negative.
    void SetAreaFraction(const OxObj::rational& fraction);

    // The quality that the region is light on dark. objects and zones are sorted by
    // top edge; zones are the objects whose cover alone makes the region inverted;
    // image is the binarised page (null skips the row test), in the region's
    // coordinates. Objects of a kind that is not rated are an internal error.
    CQuality Detect(const Rgn::CRegion& region, const OxObj::CArray<CImageObject*>& objects,
                    const OxObj::CArray<CImageObject*>& zones, const CRLEImageBody* image) const;

    // The rating 0..4 of the region from its objects and zones.
    int RateObjects(const Rgn::CRegion& region, const OxObj::CArray<CImageObject*>& objects,
                    const OxObj::CArray<CImageObject*>& zones) const;
    // The row test: 1 normal, 3 inverted, 2 undecided.
    int RateRows(const Rgn::CRegion& region, const CRLEImageBody& image) const;

    // True when the whole page is light on dark: more than 13/20 of its pixels are
    // black, or its white objects hold more good area than its objects.
    static bool IsPageInverted(const CRLEImageBody& image, CExtractedImageObjects& objects);

    // Whether an object of a rated kind counts, and whether it is white. Internal
    // errors "InversionDetector" 105 and 52 for other kinds.
    static bool IsCounted(const CImageObject& object);
    static bool IsWhite(const CImageObject& object);

private:
    OxObj::rational sureAreaFraction;
    OxObj::rational areaFraction;
    OxObj::rational runFraction;
    OxObj::rational rowFraction;
};
