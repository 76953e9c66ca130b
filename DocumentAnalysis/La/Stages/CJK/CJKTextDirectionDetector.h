#pragma once

// Judges from the candidates of both directions (usually the lines of the CJK line
// builder) whether the CJK text of a region runs horizontally, vertically or both:
// every horizontal candidate inside the region weighs its width over its height
// for the horizontal side, every vertical one its height over its width for the
// vertical side, unless it lies inside one of the given rectangles, where
// vertical-looking objects still count as horizontal.

#include "OxObj/Array.h"
#include "Export/RectangularArea.h"
#include "Page/Images/ImagesAndObjectsStore.h"
#include "Core/Objects/ImageObject.h"
#include "Core/Regions/RegionN.h"
#include "UnSup/Quality.h"

enum TCJKTextDirection { CJKTD_Horizontal = 1, CJKTD_Vertical = 2, CJKTD_Both = 3 };

class CCJKTextDirectionDetector {
public:
    // Internal error "Object" 245 when the store has no extracted objects. The sums
    // are taken at construction; nothing is kept of the arguments.
    CCJKTextDirectionDetector(const CImagesAndObjectsStore& store, const Rgn::CRegion& region,
                              const CImageObjectList& horizontal, const CImageObjectList& vertical,
                              const OxObj::CArray<CRectangularArea>& horizontalAreas);

    // With majority the larger side (horizontal on a tie); without, one direction
    // when only its side has weight, horizontal when neither has, both otherwise.
    TCJKTextDirection GetDirection(bool majority) const;
    // H / (H + V); unset when both are 0.
    CQuality GetHorizontalShare() const;

    long long HorizontalWeight() const { return horizontalWeight; }
    long long VerticalWeight() const { return verticalWeight; }

private:
    long long horizontalWeight = 0;
    long long verticalWeight = 0;
};
