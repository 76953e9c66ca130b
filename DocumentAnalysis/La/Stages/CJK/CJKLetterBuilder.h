#pragma once

// The CJK letter builder: a Chinese, Japanese or Korean character often falls apart
// into several connected components (radicals, separate strokes); this builder joins
// them into one letter object. It runs over a list of simple image objects (kinds 2
// and 3) in top-to-bottom order, after the ordinary letter builder. It first marks
// the objects that look like parts of a CJK letter with the letter-part class bit
// (0x10000), then grows letters from the marked objects with the object-builder loop,
// merging a following part when the vertical gap, the horizontal overlap and the
// shape of the pair all pass (quality at least 512). A letter grows in place: after a
// merge the forward reach is measured from the enlarged rectangle.
//
// Construct it on the stack over the list and call Build once; merged parts are
// deleted from the list.

#include "OxObj/Rational.h"
#include "Core/Objects/AbstractObjectBuilder.h"
#include "Core/Objects/ImageObject.h"
#include "UnSup/Quality.h"

// The class bit of the objects that may be parts of a CJK letter.
constexpr std::uint32_t CJKLetterPartBit = 0x10000;

struct CCJKLetterParams {
    // The smallest gap unit, r / 75 (floor).
    int minGapUnit = 0;
    // How far below a letter a following part may start, r / 10 (floor).
    int forwardReach = 0;
    // The gap unit is this fraction of the parts' size.
    OxObj::rational gapFactor{9, 40};
    // The allowed growth of the pair's height over its width, in steps of this fraction.
    OxObj::rational shapeTolerance{1, 4};

    explicit CCJKLetterParams(int resolution);
};

class CCJKLetterBuilder : public CAbstractObjectBuilder<CImageObject> {
public:
    // resolution: dots per inch of the objects' coordinates.
    CCJKLetterBuilder(int resolution, CImageObjectList& list);

    // Marks the letter parts, then joins them. Internal error "CJKLetterBuilder" 240
    // for an object of a kind other than 2 or 3 (it is left alone).
    void Build() override;

    // Objects marked as letter parts.
    bool IsSeed(const CImageObject* object) const override;
    // Absorbs the candidate when it is a letter part sharing a class with the current
    // object and the pair passes CanMerge.
    bool TryMerge(CImageObject*& current, CImageObject* candidate) override;
    // current.bottom + reach >= next.top.
    bool IsInForwardRange(const CImageObject* current, const CImageObject* next) const override;
    // Never: parts are only taken from below.
    bool IsInBackwardRange(const CImageObject* current, const CImageObject* previous) const override { return false; }

    // Whether a simple object's shape is that of a part of a CJK letter.
    static bool IsCJKLetterPart(const CRectangularArea& rect, const CComponentStatistics& statistics, int resolution);
    // The three pair qualities (current above, candidate below or overlapping).
    static CQuality VerticalGapQuality(const CCJKLetterParams& params, const CRectangularArea& current,
                                       const CRectangularArea& candidate);
    static CQuality HorizontalOverlapQuality(const CRectangularArea& a, const CRectangularArea& b);
    static CQuality ShapeQuality(const CCJKLetterParams& params, const CRectangularArea& a, const CRectangularArea& b);
    // Parts wide enough to skip the shape test.
    static bool IsWidePair(int resolution, const CRectangularArea& a, const CRectangularArea& b);
    // The gap, overlap and (for narrow pairs) shape qualities all pass.
    static bool CanMerge(const CCJKLetterParams& params, int resolution, const CRectangularArea& current,
                         const CRectangularArea& candidate);

private:
    CCJKLetterParams params;
    int resolution;

    void MarkLetterParts();
};
