#pragma once

// Joins separator pieces lying one after the other along the builder's direction
// into longer separators. The list is sorted by start along the direction.

#include "Core/Objects/AbstractObjectBuilder.h"
#include "Core/Objects/ImageObject.h"

class CSeparatorBuilder : public CAbstractObjectBuilder<CImageObject> {
public:
    // horizontal: true joins horizontal separators, false vertical ones.
    CSeparatorBuilder(OxObj::CList<CImageObject>& list, bool horizontal)
        : CAbstractObjectBuilder<CImageObject>(list), horizontal(horizontal) {}

    int alignmentTolerance = 0;
    int gapLimit = 0;
    int overlapLimit = 0;
    int minimumLength = 0;

    // A separator of the builder's direction at least the minimum length long.
    bool IsSeed(const CImageObject* element) const override;
    // Same flag bits 0 and 1 and same separator kind; then contained, or close, little
    // overlapping and aligned along the direction.
    bool TryMerge(CImageObject*& seed, CImageObject* element) override;
    bool IsInForwardRange(const CImageObject* seed, const CImageObject* element) const override;
    bool IsInBackwardRange(const CImageObject* seed, const CImageObject* element) const override;

    static bool IsSameSeparatorKind(const CImageObject& a, const CImageObject& b) { return a.Kind() == b.Kind(); }

private:
    bool horizontal;
};
