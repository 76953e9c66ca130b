#pragma once

// The legacy pipeline's recursive X-Y cut over the region a page model interprets.
// The cutter gathers the page's legacy objects and separators into a root block
// and then keeps cutting every leaf: along a white gap of the text's projection
// profiles, along a rule, at a change of line height, or by splitting off the area
// boxed by two rules; the blocks' own splits share out objects and separators.
// Between the cutting passes the leaves may have their skew undone and tall objects
// split into lines; at the end the leaves may get separators from the white
// channels between their text.
//
// Lengths are pixels of the legacy image source at the open legacy context's
// resolution. Internal errors are raised under the source name "RXYCConnect".

#include <cstdint>

#include "Core/Objects/ImageObjectLegacy.h"
#include "Core/Regions/RegionN.h"
#include "Core/Types/Histo.h"
#include "Legacy/La7/LA7RXYCBlock.h"
#include "OxObj/Rational.h"

class CImageSourceObjects;

namespace LA7 {

// The values of one cut direction; the effective values are recomputed from a
// leaf's statistics before the leaf is examined.
struct CRXYCCutDirectionParams {
    int minimumGap = 0;
    int minimumGapEffective = 0;
    // A gap wider than the factor times this is always a cut.
    int wideGap = 0;
    // A cut keeps this far from both ends of the block.
    int endMargin = 0;
    int endMarginEffective = 0;
    // Blocks not longer than this along the cut use the narrow-block factor.
    int narrowBlock = 0;
    int narrowBlockEffective = 0;
    OxObj::rational narrowBlockFactor{1};
};

struct CRXYCCutParams {
    // Cuts along a horizontal line (direction 0) and along a vertical line (direction 1).
    CRXYCCutDirectionParams horizontal;
    CRXYCCutDirectionParams vertical;
    int minimumWidth = 0;
    int minimumHeight = 0;
    int minimumWidthEffective = 0;
    int minimumHeightEffective = 0;
    // Line heights either side of a gap differing by more than this ratio cut there.
    OxObj::rational lineHeightChangeRatio{1};
    // Passed to the blocks' splits.
    OxObj::rational splitFraction{1};
    int reserved = 0;
    // The skew pass between the cutting passes; the white-channel separators.
    bool skewFlag = false;
    bool componentFlag = false;

    // The values the legacy pipeline cuts a page with, at the open context's
    // resolution (some depend on the session's legacy-only switch).
    static CRXYCCutParams Standard();
    // The effective values for a block's character height and line gap.
    void RecomputeEffective(int charHeight, int lineGap);
};

class CRXYCCutter {
public:
    // The text and separators of the image-source objects that touch the region
    // make the root over the rectangle. With the component flag the cut objects are
    // refilled with the root's white channels and the image source's white
    // separators. Nothing is owned but the tree.
    CRXYCCutter(CImageSourceObjects* sourceObjects, CImageObjectList& cutObjects, const CRXYCCutParams& params,
                const CRectangularArea& rect, const Rgn::CRegion& region);
    CRXYCCutter(const CRXYCCutter&) = delete;
    CRXYCCutter& operator=(const CRXYCCutter&) = delete;
    ~CRXYCCutter();

    // The root of the tree.
    CRXYCBlock* GetTree() const;
    // Hands the tree over to the caller.
    CRXYCBlock* DetachTree();
    void Run();

    // One pass over the leaves; true when it cut anything.
    bool CuttingPass();
    const CRXYCCutParams& Parameters() const { return params; }
    // The values the next run cuts with.
    CRXYCCutParams& Parameters() { return params; }

private:
    struct CCut {
        int position = 0;
        int width = 0;
        int direction = NoCut;
        // The zero run of the profile the cut lies in, [start, end).
        int start = 0;
        int end = 0;
    };

    CImageSourceObjects* source;
    CImageObjectList& cutObjects;
    CRXYCCutParams params;
    CRectangularArea rect;
    bool invertedObjects = false;
    CRXYCBlock* root = nullptr;
    CHisto yText;
    CHisto xText;
    CHisto xFull;

    static CRXYCBlock* NextLeaf(CRXYCBlock* node);
    static CRXYCBlock* FirstLeaf(CRXYCBlock* node);
    void SplitInverted();
    void SplitLines();
    void SkewPass();
    void WhiteChannelSeparators(CRXYCBlock& block, CImageObjectList& channels, int mode);
    void RecomputeLeafChannels();

    bool Examine(CRXYCBlock& block);
    void BuildProfiles(const CRXYCBlock& block);
    void Tighten(CRXYCBlock& block) const;
    bool TryCut(CRXYCBlock& block);
    bool FindGapCut(CRXYCBlock& block);
    CCut ScanProfile(const CHisto& profile, int from, int to, const CRXYCCutDirectionParams& s, int direction,
                     const CRXYCBlock& block) const;
    bool Evaluate(const CCut& cut, int from, int to, const CRXYCCutDirectionParams& s, const CRXYCBlock& block) const;
    bool RuleCrossingRefuses(const CCut& cut, const CRXYCBlock& block) const;
    bool MarginColumn(int x, const CRXYCBlock& block) const;
    bool PreferHorizontal(const CRXYCBlock& block, const CCut& a, const CCut& b) const;
    bool CutUnderLineAcross(const CRXYCBlock& block, const CCut& v, CCut& h) const;
    bool VerticalRuleCut(const CRXYCBlock& block, CCut& cut) const;
    bool HorizontalRuleCut(const CRXYCBlock& block, CCut& cut) const;
    bool LineHeightCut(const CRXYCBlock& block, CCut& cut) const;
    bool SeparatorEndsAt(const CRXYCBlock& block, int g) const;
    bool FindSplitOffRect(const CRXYCBlock& block, CRectangularArea& found) const;
    bool TooSmall(const CRXYCBlock& block, int direction) const;
};

} // namespace LA7
