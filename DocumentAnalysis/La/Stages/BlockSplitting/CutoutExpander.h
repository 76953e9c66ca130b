#pragma once

// Pushes a cut-out that a split step wants to take out of a block to the nearest
// edge of the block, so that the block keeps a simple shape. A cut-out that already
// touches the block's boundary (or another cut-out) stays as it is; the push is
// refused (an empty answer) when any object of the block lies in the way.
//
// The nearest edge of a rectangle C inside the block B, from the distances of C's
// sides to B's: the left edge when its distance is the smallest of all four, the top
// when it is not above the left and below the right and the bottom, otherwise the
// right when it is below the bottom, else the bottom. Checks are internal errors
// ("CutoutExpander.cpp").

#include "Export/RectangularArea.h"
#include "Stages/BlockSplitting/RXYCBlock.h"
#include "Core/Regions/RegionN.h"

class CCutoutExpander {
public:
    explicit CCutoutExpander(CRXYCBlock& block) : block(block) {}

    // C united with the strip between it and the block's nearest edge; C itself when
    // it touches the block's boundary; the empty rectangle when an object meets the strip.
    CRectangularArea ExpandCutoutRect(const CRectangularArea& cutout);
    // The same for a region: G united with the strip of its bounding rectangle minus
    // G; G itself when it touches the boundary; an empty region when an object meets
    // the expansion. Internal error 123 when the block's region does not contain G.
    Rgn::CRegion ExpandRegion(const Rgn::CRegion& cutout);

private:
    CRXYCBlock& block;

    // The strip between the rectangle and the nearest edge of the block; internal
    // error 146 when it is empty.
    CRectangularArea GapStrip(const CRectangularArea& rect) const;
    bool AnyObjectMeets(const Rgn::CRegion& area) const;
};
