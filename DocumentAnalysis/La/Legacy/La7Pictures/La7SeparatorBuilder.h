#pragma once

// The legacy builder of long separators: pieces of one rule (old objects at least as
// wide as tall, sorted by top) that follow each other along it are merged into one
// object. Vertical rules are merged by handing the builder their transposed copies.

#include "Core/Objects/AbstractObjectBuilder.h"
#include "Core/Objects/ImageObjectLegacy.h"

namespace LA7 {

struct CSeparatorBuilderParams {
    // Pieces whose tops and bottoms differ by less than this lie on one rule.
    int verticalReach;
    // Pieces this far apart along the rule still join.
    int proximity;
    // At least one of two joining pieces is this long.
    int minimumLength;

    // Resolution/50, resolution/20 and the resolution of the current legacy context.
    CSeparatorBuilderParams();
    CSeparatorBuilderParams(int verticalReach, int proximity, int minimumLength)
        : verticalReach(verticalReach), proximity(proximity), minimumLength(minimumLength) {}
};

class CSeparatorBuilder : public CAbstractObjectBuilder<CImageObject> {
public:
    // The list is merged in place; a taller-than-wide object of the optional bridging
    // list lying in the gap between two pieces joins them across a wider gap.
    CSeparatorBuilder(CImageObjectList& list, const CSeparatorBuilderParams& params,
                      const CImageObjectList* bridges = nullptr);

    bool IsSeed(const CImageObject* element) const override { return true; }
    bool TryMerge(CImageObject*& seed, CImageObject* element) override;
    bool IsInForwardRange(const CImageObject* seed, const CImageObject* element) const override {
        return element->top < seed->bottom + params.verticalReach;
    }
    bool IsInBackwardRange(const CImageObject* seed, const CImageObject* element) const override {
        return seed->top < element->bottom + params.verticalReach;
    }

private:
    const CSeparatorBuilderParams& params;
    const CImageObjectList* bridges;

    bool AreAligned(const CRectangularArea& a, const CRectangularArea& b) const;
    bool IsBridged(const CRectangularArea& a, const CRectangularArea& b) const;
};

} // namespace LA7
