#pragma once

// The dark bands along the edges of scanned book pages and copies (the shadow of the
// gutter or of the copier lid) break up into long thin rules, blobs and speckle. The
// shadow filter finds the bands of a page by merging the vertical rules near its
// sides into long edge bands, and then tells object by object whether an object
// belongs to such a shadow, so that it stays out of the text.
//
// Lengths are pixels of the legacy image at the resolution of the legacy context;
// the page edges follow the page's skew as the image source gives it.

#include "Core/Objects/ImageObjectLegacy.h"
#include "OxObj/Rational.h"
#include "Page/Images/ImageSrc.h"

namespace LA7 {

struct CShadowFilterParams {
    // Inset of the inner rectangle as a share of the page size (below 1/3).
    OxObj::rational insetFraction{1, 45};
    // A fragment is longer than this many times its thickness.
    OxObj::rational elongation{6, 1};
    // Blob test: fewer horizontal runs than this per row.
    OxObj::rational sparseRuns{3, 1};
    // Texture test: fewer runs per row than the low bound or more than the high one.
    OxObj::rational textureRunsLow{21, 2};
    OxObj::rational textureRunsHigh{17, 1};
    // Blob and texture tests: black pixels above this share of the area.
    OxObj::rational denseFraction{3, 5};
    // Solid test: black pixels above this share of the area.
    OxObj::rational solidFraction{9, 10};
};

class CShadowFilter {
public:
    // Builds the inner rectangle of the page and its edge bands from the page's
    // objects. Internal error ("ShadowExp" 33) for an inset of 1/3 or more. The image
    // source (with its reduced image set) and the parameters must outlive the filter.
    CShadowFilter(const CRectangularArea& pageRect, const CImageObjectList& objects, const CImageSrc& source,
                  const CShadowFilterParams& params);

    // Whether the object (an old object, read with the objects following it in its
    // list) belongs to a page-edge shadow.
    bool IsShadow(const COldImageObject& object) const;
    // Whether a vertical (horizontal) separator lies within dx (dy) of the left or
    // right (top or bottom) page edge; false for other objects.
    bool IsInEdgeBand(const COldImageObject& object, int dx, int dy) const;

    const CRectangularArea& InnerRect() const { return inner; }
    const COldImageObject* LeftShadow() const { return leftShadow; }
    const COldImageObject* RightShadow() const { return rightShadow; }

private:
    CRectangularArea inner;
    CRectangularArea page;
    int rightShadowStart;
    int leftShadowEnd;
    const COldImageObject* leftShadow = nullptr;
    const COldImageObject* rightShadow = nullptr;
    CImageObjectList edgeBands;
    const CImageSrc& source;
    const CShadowFilterParams& params;

    void FindEdgeBands(const CImageObjectList& objects);

    bool IsFragment(const COldImageObject& o) const;
    bool IsSolidAndElongated(const COldImageObject& o) const;
    bool IsBlob(const COldImageObject& o) const;
    bool IsTexture(const COldImageObject& o) const;
    bool CrossesInnerSides(const COldImageObject& o) const;
    bool TouchesShadow(const CRectangularArea& o) const;
    bool IsAtSideEdge(const COldImageObject& o) const;
    bool IsAtCorner(const COldImageObject& o) const;
    bool NearSideEdge(const CRectangularArea& o, int margin) const;
    bool NearTopOrBottomEdge(const CRectangularArea& o, int margin) const;
};

} // namespace LA7
