#pragma once

// Skew of one leaf of the legacy X-Y cut tree: a pasted-in block or a curved page
// may be skewed on its own. The skew pass measures the slope between neighbouring
// words of a line in a histogram of slopes (in thousandths) and, when a clear slope
// shows, rotates the leaf's objects level. The leaf keeps the applied tangent in its
// rotation, by which the finished objects are rotated back later.
//
// A rotation by the tangent t = a / b takes t as the sine and 1 - t^2 / 2 as the
// cosine, in exact rationals.

#include "Core/Objects/ImageObjectLegacy.h"
#include "Core/Types/Histo.h"
#include "Legacy/La7/LA7RXYCBlock.h"

namespace LA7 {

// Rotates the object by a / b (b > 0): its rectangle, or each of its parts (then the
// rectangle is their union and the parts are sorted again). Nothing for a = 0.
void RotateObject(COldImageObject& object, int a, int b);
// Undoes the block's rotation on one of its objects (rotates it by the negated
// tangent), so that it is back in the page's own frame. Nothing for a level block.
void RotateObjectBack(COldImageObject& object, const CRXYCBlock& block);
// Rotates every object of the block by a / b, takes the rotated text as the block's
// rectangle, moves every separator's centre (keeping its size) and adds a / b to the
// block's rotation. Nothing for a = 0.
void RotateBlock(CRXYCBlock& block, int a, int b);

class CBlockSkewPass {
public:
    // Slopes from -1000 to 1000 thousandths.
    CBlockSkewPass();

    // The slope of the block's lines in thousandths; 0 when none shows clearly.
    int EstimateSlope(const CRXYCBlock& block);
    // Rotates the block level by its slope; true when it did.
    bool Run(CRXYCBlock& block);

private:
    CHisto histogram;

    // Fills the histogram from the word pairs of the block; the number of pairs, or
    // -1 when the block holds supplied text.
    int CollectSlopes(const CRXYCBlock& block);
};

} // namespace LA7
