#pragma once

// Joins the text lines of one block of the legacy pipeline into text blocks
// (CImageParagraph). From every line-like seed it gathers the row of lines level
// with the seed (the same line in neighbouring columns, say) and the row directly
// above, checks that the two rows continue each other as lines of the same blocks,
// and if so merges the lower row into the first object of the upper row. The
// line-spacing criteria adapt: they start as ranges around the parameters and
// narrow as merges are accepted, so that the lines of one block end up with
// consistent spacing.
//
// It runs on the lines of every leaf of the X-Y cut tree (LeafBlockParameters) and
// on the whole page after the line builder (WholePageParameters). Lengths are
// pixels of the legacy image source at the open legacy context's resolution.

#include <cstdint>
#include <vector>

#include "Core/Objects/ImageObjectLegacy.h"
#include "OxObj/Rational.h"

namespace LA7 {

struct CParagraphBuilderParams {
    // Heights are similar when they differ by at most this share of their mean.
    OxObj::rational heightTolerance;
    // Allowed relative change of a block's line pitch.
    OxObj::rational pitchDrift;
    // Lower pitch margin, as a share of the line height.
    OxObj::rational pitchSlack;
    // Largest pitch as a multiple of the line height.
    OxObj::rational pitchCeiling;
    // Horizontal margin of a row against a block of more than four lines.
    int bigParagraphMargin = 0;
    // The sources of the second reach floor and of the two reach factors.
    int baseLength = 0;
    OxObj::rational baseRatio;
    OxObj::rational secondBaseRatio;
    // The pitch range; the largest pitch is also the reach of the vertical search.
    int minimumPitch = 0;
    int maximumPitch = 0;
    // Short lines further than this from the block's edges are not at an edge.
    int marginForShortLines = 0;
    // Blocks narrower than this skip the wide-or-edge test.
    int narrowBlock = 0;
    // The horizontal reach between neighbours: max(reference height x factor, floor),
    // and the extended reach; zero factors leave only the measured gaps.
    int reachFloor = 0;
    OxObj::rational reachFactor;
    int secondReachFloor = 0;
    OxObj::rational secondReachFactor;

    // Everything 0.
    CParagraphBuilderParams() = default;
    // The lines of one leaf block: no reach factors.
    static CParagraphBuilderParams LeafBlockParameters();
    // The whole page: reach factors from the base ratios, the reach floor given (the
    // line builder's page-wide reach).
    static CParagraphBuilderParams WholePageParameters(int reachFloor);
};

// A range that narrows as it learns: values at or beyond one bound are accepted,
// at or beyond the other rejected; values between are accepted in strict mode and
// move a bound in learning mode.
template <class T>
struct CAdaptiveRange {
    T low{};
    T high{};
    T midpoint{};
    // An upper-bound range accepts small values, a lower-bound range large ones.
    bool upperBound = true;

    void Set(const T& lowBound, const T& highBound, bool isUpperBound);
    bool Test(const T& value);
};

// The six ranges of the line criteria.
struct CParagraphCriteria {
    CAdaptiveRange<OxObj::rational> heightDifference;
    CAdaptiveRange<int> minimumPitch;
    CAdaptiveRange<int> maximumPitch;
    CAdaptiveRange<OxObj::rational> pitchPerHeight;
    CAdaptiveRange<OxObj::rational> slackPerHeight;
    CAdaptiveRange<OxObj::rational> pitchChange;

    void Init(const CParagraphBuilderParams& params);
};

// The learning switch of the ranges (strict unless a test is learning).
bool IsParagraphCriteriaStrict();

class CParagraphBuilder {
public:
    CParagraphBuilder() = default;
    CParagraphBuilder(const CParagraphBuilder&) = delete;
    CParagraphBuilder& operator=(const CParagraphBuilder&) = delete;

    // The lists are not owned: the objects (sorted here by top, then left) are
    // changed in place; the other objects (separators, pictures) are read only.
    void Init(CImageObjectList& objectList, const CImageObjectList& otherObjects,
              const CParagraphBuilderParams& params);
    void Run();

private:
    using TRow = std::vector<COldImageObject*>;

    CImageObjectList* objects = nullptr;
    const CImageObjectList* others = nullptr;
    CParagraphBuilderParams params;
    CRectangularArea blockRect;
    CParagraphCriteria criteria;
    CParagraphCriteria initialCriteria;
    int tallestSeed = 0;
    int rowGap = 0;
    int wordGap = 0;

    // Pair tests (u the upper or left object).
    bool NoVerticalSeparatorBetween(const COldImageObject& u, const COldImageObject& l, bool strict) const;
    bool HorizontallyClose(const COldImageObject& u, const COldImageObject& l, int reach) const;
    bool WideOrAtEdge(const COldImageObject& u, const COldImageObject& l) const;
    bool NeighboursCompatible(const COldImageObject& u, const COldImageObject& l) const;
    bool HeightsSimilar(const COldImageObject& u, const COldImageObject& l) const;
    bool PitchFitsParagraphs(const COldImageObject& u, const COldImageObject& l) const;
    bool LineCriteria(const COldImageObject& u, const COldImageObject& l);
    bool AcceptAsNextLine(const COldImageObject& u, const COldImageObject& l);
    bool SameRow(const COldImageObject& s, const COldImageObject& r, bool strict) const;

    // What a candidate above or below o does to the walk of o's vertical neighbours.
    enum class TStep { Skip, Stop, Take };
    TStep VerticalStep(const COldImageObject& o, const COldImageObject& c, bool above, const TRow& row);

    // Row operations.
    void GatherLevel(COldImageObject* o, TRow& row) const;
    void GatherUpper(COldImageObject* o, TRow& row);
    void GatherLower(COldImageObject* o, TRow& row);
    void Trim(TRow& upper, TRow& lower) const;
    void UpdateWordGap(const TRow& lower, const TRow& upper);
    void UpdateRowGap(const TRow& lower, const TRow& upper);
    bool RowCoherent(const TRow& row, const TRow& other, bool flag) const;
    bool SpacingConsistent(const TRow& upper, const TRow& lower);
    bool RowsMayMerge(const TRow& upper, const TRow& lower);
    COldImageObject* MergeRows(const TRow& upper, const TRow& lower);
    void GatherRows(COldImageObject* seed, TRow& upper, TRow& lower);
};

} // namespace LA7
