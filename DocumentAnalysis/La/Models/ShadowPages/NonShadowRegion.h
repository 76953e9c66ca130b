#pragma once

// The part of a page that is not in shadow, for one unshaded rectangle of the shadow
// description: the page objects are sorted into sure shadow, possible shadow and
// unshaded objects, a region is formed from the margins between the rectangle and the
// page, its main connected part is kept, and the part is rated by how solid its rows
// are and how cleanly its left and right borders run between the objects.

#include "Core/Extraction/ExtractedImageObjects.h"
#include "Core/Regions/RegionN.h"
#include "Export/RectangularArea.h"
#include "OxObj/Array.h"
#include "Stages/Shadows/ShadowDescription.h"
#include "UnSup/Quality.h"

// What the shadow model knows of the page it works on. H is the page's median object
// height in pixels.
struct CShadowPageFacts {
    CExtractedImageObjects& objects;
    const Rgn::CRegion& contextRegion;
    CRectangularArea contextRect;
    int resolution = 300;
    int H = 1;
    bool isCJK = false;
    // The textures erased from the analysed image, in its coordinates at imageResolution
    // (none when null or empty).
    const Rgn::CRegion* textureRegion = nullptr;
    int imageResolution = 300;
    // The shadow expert's rectangle of the page's main text.
    CRectangularArea textKernelRect;

    int Points(int points) const;
};

// The page objects sorted by how much they belong to the shadow of one rectangle.
struct CShadowClassification {
    OxObj::CArray<const CImageObject*> sure;
    OxObj::CArray<const CImageObject*> possible;
    OxObj::CArray<const CImageObject*> unshaded;
};

// The quality of the non-shadow part for rectangle variant v, and the part in region;
// the minimum (region untouched) when the rectangle yields no part.
CQuality EvaluateNonShadowRegion(const CShadowPageFacts& page, const CShadowDescription& description, int variant,
                                 Rgn::CRegion& region);

CShadowClassification ClassifyShadowObjects(const CShadowPageFacts& page, const CShadowDescription& description,
                                            int variant);

// The non-shadow region formed from the rectangle's margins; empty when none.
Rgn::CRegion FormNonShadowRegion(const CShadowPageFacts& page, const CRectangularArea& rect,
                                 const CShadowClassification& classes);

// Solidity of the rows times the ratings of the left and the right border.
CQuality RateNonShadowRegion(const CShadowPageFacts& page, const Rgn::CRegion& region);

// The solidity of a region's rows: the maximum for rows of one run each, falling with
// rows split into several long runs; the minimum for fewer than 10 rows.
CQuality RateRowSolidity(const Rgn::CRegion& region);
