#pragma once

// The layout builder of the legacy pipeline, run over the root block's objects at the
// end of building: it joins the pieces of one text line that stand side by side, and
// lets a text block take in a line piece that continues one of its lines. A vertical
// rule between two pieces keeps them apart.

#include "OxObj/Rational.h"
#include "Core/Objects/AbstractObjectBuilder.h"
#include "Core/Objects/ImageObjectLegacy.h"

namespace LA7 {

struct CLayoutBuilderParameters {
    // Smallest gap allowed between two pieces (a fifth of an inch).
    int gapLimit;
    // Share of the union's height two pieces of one line overlap by (more than).
    OxObj::rational overlapRatio{2, 3};
    // Bound on the quotient of the height difference and the smaller height.
    OxObj::rational heightRatio{2, 3};

    // The gap limit at the context's resolution.
    CLayoutBuilderParameters();
};

class CLayoutBuilder : public CAbstractObjectBuilder<CImageObject> {
public:
    // Works on the objects (sorted by top, then left) in place; the vertical plain
    // separators (class bit 0x8) of the given list are cloned. The parameters are
    // not owned.
    CLayoutBuilder(CImageObjectList& objects, const CImageObjectList& separators,
                   const CLayoutBuilderParameters& params);

    // Words and text blocks that are not inverted.
    bool IsSeed(const CImageObject* element) const override;
    bool TryMerge(CImageObject*& seed, CImageObject* element) override;
    bool IsInForwardRange(const CImageObject* seed, const CImageObject* element) const override;
    bool IsInBackwardRange(const CImageObject* seed, const CImageObject* element) const override;

    // The tests of a pair, public for the stages that reuse them.
    // The largest gap two pieces may leave: 3/2 of the larger line spacing, or twice
    // the larger line height (a piece that is no text block counts its height for both).
    static int PitchLimit(const COldImageObject& q, const COldImageObject& o);
    // P and N are pieces of one text row within the gap a, with no vertical rule between.
    bool ContinuesLine(const COldImageObject& p, const COldImageObject& n, int a) const;
    // The line piece continues one of the block's lines.
    bool ContinuesBlockLine(const COldImageObject& block, const COldImageObject& line, int a) const;
    // Taking the line into the block would cover much of the other objects.
    bool SwallowsOthers(const COldImageObject& block, const COldImageObject& line) const;

private:
    CImageObjectList& objects;
    CImageObjectList verticalSeparators;
    const CLayoutBuilderParameters& params;

    bool Crowded(const COldImageObject& block, int lineHeight) const;
};

} // namespace LA7
