#pragma once

// The word builder of the legacy pipeline: joins letter-like connected components
// (old image objects) into words. It marks the components that look like letters
// as seeds (class bit 16), joins neighbours in one quick pass along the list, sorts
// the list by top, then left, and then runs the generic growing loop, in which a
// seed takes in a neighbouring seed when three qualities (gap, height and overlap,
// stroke and density) together stay above one half. Inverted and normal letters
// never join.
//
// Lengths are pixels of the legacy image source at the resolution of the open
// legacy context (LA7::CGlobalContextScope). The code is in WordBuilder.cpp, the source
// name its internal errors report.

#include "OxObj/Rational.h"
#include "Core/Objects/AbstractObjectBuilder.h"
#include "Core/Objects/ImageObjectLegacy.h"

namespace LA7 {

struct CWordBuilderParams {
    // Floor of the gap unit; a neighbour with the same bottom this close joins
    // without the quality test.
    int nearGap;
    // Horizontal reach of a join.
    int reach;
    // Gap unit = the smaller height x this.
    OxObj::rational gapRatio;
    // Vertical overlap at which the overlap quality is full (zero at half of it).
    OxObj::rational overlapRatio;
    // Smallest height of a seed.
    int seedHeight;

    // The defaults at the context's resolution: 1/35, 1/15, 1/4, 1/2 and 4/75.
    CWordBuilderParams();
};

class CWordBuilder : public CAbstractObjectBuilder<CImageObject> {
public:
    // Works on the list in place; the parameters are not owned and must outlive it.
    CWordBuilder(CImageObjectList& list, const CWordBuilderParams& params);

    // Marks the seeds, joins in the quick pass, sorts and runs the growing loop: the
    // joined objects are absorbed (deleted) and the seeds carry class bit 16.
    void Build() override;

    bool IsSeed(const CImageObject* element) const override;
    bool TryMerge(CImageObject*& seed, CImageObject* element) override;
    // The next object starts above the seed's vertical centre.
    bool IsInForwardRange(const CImageObject* seed, const CImageObject* element) const override;
    bool IsInBackwardRange(const CImageObject* seed, const CImageObject* element) const override;

    // The join test of two seeds: gap, then height and overlap, then shape, each
    // product strictly above one half.
    bool AcceptJoin(const COldImageObject& current, const COldImageObject& other) const;
    CQuality GapQuality(const COldImageObject& current, const COldImageObject& other) const;
    CQuality HeightQuality(const COldImageObject& current, const COldImageObject& other) const;
    static CQuality ShapeQuality(const COldImageObject& current, const COldImageObject& other);

private:
    const CWordBuilderParams& params;

    void MarkSeeds();
    void FastMerge();
    // Same bottom and a gap of at most the near gap: joined without the quality test.
    bool IsNearOnSameBottom(const COldImageObject& current, const COldImageObject& other) const;
};

} // namespace LA7
