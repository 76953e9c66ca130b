#pragma once

// The separator boxes of an area: rectangles closed by four rules, a left and a right
// vertical border and a top and a bottom horizontal border whose ends meet at the four
// corners (within 19/2 points). Borders are the separators joined along their line;
// boxes cut by a rule running through and beyond them are dropped, and of
// overlapping boxes the largest stays. Construct over a region, add separator lists,
// call BuildBoxes.
//
// The separators are borrowed: they must outlive the builder and its boxes.

#include <vector>

#include "OxObj/Array.h"
#include "OxObj/Rational.h"
#include "Core/Objects/ImageObject.h"
#include "Core/Regions/RegionN.h"

class CSeparatorsBoxesBuilder {
public:
    struct CBorder {
        CRectangularArea rect;
        OxObj::CArray<CImageObject*> separators;
    };
    struct CBox {
        CRectangularArea rect;
        CBorder left;
        CBorder top;
        CBorder right;
        CBorder bottom;
    };

    // The region and the objects array are borrowed; the objects array is kept only.
    CSeparatorsBoxesBuilder(const Rgn::CRegion& area, const OxObj::CArray<CImageObject*>* pageObjects, int resolution);

    // Offers each object: it is taken when it overlaps the area's rectangle and at
    // least half of its area lies in the region.
    void AddSeparators(const CImageObjectList& list);
    void AddSeparatorsFromArray(const OxObj::CArray<CImageObject*>& objects);
    void AddSeparator(CImageObject* object);

    // The distance in points within which borders are joined and corners meet (19/2
    // at construction); internal error "SeparatorsBoxesBuilder" 223 when negative.
    void SetJoinDistance(const OxObj::rational& points);
    const OxObj::rational& JoinDistance() const { return joinDistance; }
    // The second tolerance (1/2 at construction); kept for callers that scale both
    // tolerances together, no step of the build reads it. Internal error
    // "SeparatorsBoxesBuilder" 234 when negative.
    void SetSecondRatio(const OxObj::rational& ratio);
    const OxObj::rational& SecondRatio() const { return secondRatio; }

    // Empties the output and fills it with the boxes found.
    void BuildBoxes(OxObj::CArray<CBox>& boxes) const;

private:
    const Rgn::CRegion& area;
    CRectangularArea areaRect;
    int resolution;
    OxObj::rational joinDistance = OxObj::rational(19, 2);
    OxObj::rational secondRatio = OxObj::rational(1, 2);
    OxObj::CArray<CImageObject*> horizontal;
    OxObj::CArray<CImageObject*> vertical;

    std::vector<CBorder> BuildBorders(const OxObj::CArray<CImageObject*>& separators, bool isHorizontal,
                                      int join) const;
};
