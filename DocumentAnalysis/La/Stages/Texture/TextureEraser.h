#pragma once

// Removes the texture of the texture zones from a binarised page image: inside each
// zone the runs of every connected component that lies wholly in the zone and within
// its limits are deleted. Dense zones are opened first (thin strokes of the texture
// broken), the rest kept. A zone whose cleaned image falls apart into tiny fragments
// looks damaged: it is erased again more gently, or keeps its texture.

#include <vector>

#include "Core/Connectivity/BlackAreas.h"
#include "Core/RunLength/RLEImageBody.h"
#include "OxObj/Object.h"
#include "Stages/Texture/TextureZone.h"

class CTextureEraser {
public:
    CTextureEraser(const OxObj::CPtr<CRLEImageBody>& image, int resolution);

    // The cleaned image; the input itself without zones.
    OxObj::CPtr<CRLEImageBody> Erase(const std::vector<CTextureZone>& zones);

    // One sweep over the rows: the runs of the components inside a zone and within
    // its limits are left out (components seen with a look-ahead of 6 points).
    OxObj::CPtr<CRLEImageBody> SweepErase(const OxObj::CPtr<CRLEImageBody>& source,
                                          const std::vector<CTextureZone>& zones,
                                          const CConnectedChecker& checker) const;
    // The sweep on the image clipped to the zones, opened by c first and closed by c
    // after.
    OxObj::CPtr<CRLEImageBody> EraseZones(const OxObj::CPtr<CRLEImageBody>& source,
                                          const std::vector<CTextureZone>& zones, int c) const;
    // Whether the runs of the cleaned image inside the zone are mostly fragments
    // shorter than length.
    static bool IsDamaged(const CRLEImageBody& cleaned, const CTextureZone& zone, int length);
    // Whether the components left in the zone are all small (below 5 points).
    bool HasSmallResidue(const CRLEImageBody& cleaned, const CTextureZone& zone) const;

private:
    OxObj::CPtr<CRLEImageBody> image;
    int resolution;
    int residueLimit;

    void EraseDense(OxObj::CPtr<CRLEImageBody>& work, const std::vector<CTextureZone>& zones) const;
    void EraseSparse(OxObj::CPtr<CRLEImageBody>& work, const std::vector<CTextureZone>& zones) const;
};

// Every row y strictly inside the rows of rect (and below the image's last row)
// becomes its intersection with the c rows below it.
void VerticalAnd(OxObj::CPtr<CRLEImageBody>& image, const CRectangularArea& rect, int c);
// Every row y strictly inside the rows of rect becomes its union with the c rows
// above it (not above rect.top), so that an opening leaves kept strokes in place.
void VerticalOr(OxObj::CPtr<CRLEImageBody>& image, const CRectangularArea& rect, int c);
// W outside the rectangle and Q inside it (internal error "TextureEraser" 60 for
// images of different sizes).
OxObj::CPtr<CRLEImageBody> PasteRect(const CRectangularArea& rect, const CRLEImageBody& q, const CRLEImageBody& w);
