/*
 * Weighs how elongated the line candidates of a region are and derives a text direction from the
 * two sums. The constructor does all the measuring; GetDirection and GetHorizontalShare only
 * compare the finished sums, so they can be called in any order and any number of times.
 */
#include "Stages/CJK/CJKTextDirectionDetector.h"

#include "OxObj/Exception.h"

namespace {

// Zero tolerance on both axes means the rectangle must lie wholly inside a single area; an empty
// list gives false.
bool InsideAny(const OxObj::CArray<CRectangularArea>& areas, const CRectangularArea& rect) {
    for (const CRectangularArea& area : areas) {
        if (area.ContainsWithTolerance(rect, 0, 0)) {
            return true;
        }
    }
    return false;
}

} // namespace

CCJKTextDirectionDetector::CCJKTextDirectionDetector(const CImagesAndObjectsStore& store, const Rgn::CRegion& region,
                                                     const CImageObjectList& horizontal,
                                                     const CImageObjectList& vertical,
                                                     const OxObj::CArray<CRectangularArea>& horizontalAreas) {
    if (store.ExtractedObjects.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object", 245);
        return;
    }
    for (const CImageObject* object = horizontal.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        // The empty test comes before the division by the height. The quotient is added as a whole
        // number: 95 by 10 adds 9, and a candidate taller than wide adds 0.
        if (!object->IsEmpty() && region.ContainsRect(object->Rect().ToRect())) {
            horizontalWeight += object->Width() / object->Height();
        }
    }
    for (const CImageObject* object = vertical.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (object->IsEmpty() || !region.ContainsRect(object->Rect().ToRect())) {
            continue;
        }
        const long long elongation = object->Height() / object->Width();
        (InsideAny(horizontalAreas, object->Rect()) ? horizontalWeight : verticalWeight) += elongation;
    }
}

TCJKTextDirection CCJKTextDirectionDetector::GetDirection(bool majority) const {
    if (majority) {
        return horizontalWeight < verticalWeight ? CJKTD_Vertical : CJKTD_Horizontal;
    }
    if (verticalWeight == 0) {
        return CJKTD_Horizontal;
    }
    return horizontalWeight == 0 ? CJKTD_Vertical : CJKTD_Both;
}

CQuality CCJKTextDirectionDetector::GetHorizontalShare() const {
    const long long total = horizontalWeight + verticalWeight;
    if (total == 0) {
        return CQuality();
    }
    // Weights of 5 and 3 give 5/8; the same weights give GetDirection horizontal with majority and
    // both without.
    return CQuality::FromRatio(static_cast<double>(horizontalWeight), static_cast<double>(total));
}
