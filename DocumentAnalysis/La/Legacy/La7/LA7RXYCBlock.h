#pragma once

// The node of the legacy pipeline's own recursive X-Y cut tree (apart from the block
// splitter's tree of the same name). The cut driver builds a root block per page,
// chooses a cut for a block and splits it into two children with the operations
// below; every block carries the old image objects and the separators that lie in
// it, and three typographic statistics (character height, line gap, word gap) that
// the cut driver and the builders use as local thresholds.
//
// Lengths are pixels of the legacy image source; dpi is the resolution of the open
// legacy context. Internal errors are raised under the source name "LA7RXYCBlock".

#include <cstdint>

#include "OxObj/Rational.h"
#include "OxObj/Tree.h"
#include "Core/Objects/ImageObjectLegacy.h"
#include "Core/Types/Histo.h"
#include "Export/RectangularArea.h"

namespace LA7 {

// Cut directions of a block.
constexpr int CutAlongHorizontalLine = 0;
constexpr int CutAlongVerticalLine = 1;
constexpr int NoCut = 2;

class CRXYCBlock : public OxObj::CTree<CRXYCBlock>, public CRectangularArea {
public:
    // A child: rectangle, inverted flag, cell rectangle and right limit of the parent,
    // no cut, empty lists, rotation and statistics 0.
    explicit CRXYCBlock(const CRXYCBlock* parent);
    CRXYCBlock(const CRXYCBlock&) = delete;
    // A root over the rectangle (also its cell; the right limit is its right).
    explicit CRXYCBlock(const CRectangularArea& rect);
    ~CRXYCBlock() override = default;
    CRXYCBlock& operator=(const CRXYCBlock&) = delete;

    const CRectangularArea& Rect() const { return *this; }
    void SetRect(const CRectangularArea& rect) { static_cast<CRectangularArea&>(*this) = rect; }
    // The rectangle with x and y exchanged.
    CRectangularArea GetTransposedRect() const { return CRectangularArea(top, left, bottom, right); }

    // True when enough of the object's rectangle lies in the block (its right edge
    // taken at the right limit): the part outside is at most the fraction of it.
    bool HoldsEnoughOf(const CRectangularArea& objectRect, const OxObj::rational& fraction) const;
    // True when the block is typical for a column of a multi-column page.
    bool IsRegularColumn() const;

    // The statistics; each argument is the value kept when the data give none.
    void EstimateCharHeight(int defaultHeight);
    void EstimateLineGap(int defaultGap);
    void EstimateWordGap(int minimum);
    // Dashed rules (separator bit 0x20) shorter than 4 character heights widen the word gap.
    void WidenWordGapForDashedRules();

    // The gap collectors: fill the histogram and give the share of the objects that
    // found a measured neighbour.
    OxObj::rational CollectWordGaps(CHisto& histogram);
    OxObj::rational CollectLineGaps(CHisto& histogram) const;
    // The end of the first clear peak of word gaps (0 when none), and the first gap
    // measured at all, widened by 13/10.
    static int FindGapValley(const CHisto& histogram);
    static int FindFirstGapEnd(const CHisto& histogram);

    // Splits the block at its cut into two children; false when both came out empty.
    bool SplitAtCut(const OxObj::rational& fraction);
    // Splits off the rectangle as a first child, the rest of the block second.
    bool SplitOffRect(const CRectangularArea& rect, const OxObj::rational& fraction);

    // The data of the block (the cut driver sets the flags and the cut).
    bool invertedFlag = false;
    bool finalFlag = false;
    bool emptyFlag = false;
    int cutPosition = 0;
    int cutWidth = 0;
    int cutDirection = NoCut;
    // The old image objects of the block, sorted by top, then left.
    CImageObjectList objects;
    // The tangent of the angle by which the block's objects have been rotated.
    OxObj::rational rotation;
    // The separators that concern the block (clones or moved originals).
    CImageObjectList separators;
    int wordGap = 0;
    int charHeight = 0;
    int lineGap = 0;
    // The area the cuts above allotted to the block.
    CRectangularArea cellRect;
    // The x up to which objects still count as inside the block.
    int rightLimit = 0;

private:
    // The cursor of the separator walk of CollectWordGaps.
    const CImageObject* separatorCursor = nullptr;

    // The child takes this block's rotation and inverted flag.
    CRXYCBlock* NewChild(CRXYCBlock* child) const;
    bool NoSeparatorBetween(const CRectangularArea& b, const CRectangularArea& a);
    void DistributeObjects(CRXYCBlock& first, CRXYCBlock& second, const OxObj::rational& fraction, bool preferFirst);
    void DistributeSeparators(CRXYCBlock& first, CRXYCBlock& second, bool preferFirst);
    bool AdoptChildren(CRXYCBlock* first, CRXYCBlock* second);
    // Children's rectangles must stay inside 16 bits and not be inverted.
    static void CheckChildRect(const CRXYCBlock& child, int line);
    bool HasLargeObject() const;
    bool HasInnerVerticalSeparator() const;
};

} // namespace LA7
