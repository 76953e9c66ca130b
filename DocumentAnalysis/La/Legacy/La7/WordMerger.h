#pragma once

// The word merger of the legacy pipeline: rejoins the parts of a word after two
// words were merged into one line; two objects become one when the vertical centre
// of one lies strictly inside the other's vertical span.

#include "Core/Objects/AbstractObjectBuilder.h"
#include "Core/Objects/ImageObjectLegacy.h"

namespace LA7 {

class CWordMerger : public CAbstractObjectBuilder<CImageObject> {
public:
    // Works on a list of old objects in place (absorbed objects are deleted).
    explicit CWordMerger(CImageObjectList& list) : CAbstractObjectBuilder(list) {}

    bool IsSeed(const CImageObject*) const override { return true; }
    bool TryMerge(CImageObject*& seed, CImageObject* element) override;
    bool IsInForwardRange(const CImageObject* seed, const CImageObject* element) const override;
    bool IsInBackwardRange(const CImageObject* seed, const CImageObject* element) const override;
};

} // namespace LA7
