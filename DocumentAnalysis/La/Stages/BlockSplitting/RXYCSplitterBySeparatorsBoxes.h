#pragma once

// The split by separator boxes: every box that rules enclose inside a block (a ruled
// frame around a paragraph, a sidebar, a form field) becomes a block of its own,
// bounded by split points along its four sides, and the rest of the block becomes
// one remainder block in which the boxes are cut-outs. Mode 0 builds the boxes with
// the box builder's own tolerances; mode 1 doubles them and, when that still finds
// nothing, doubles them once more.

#include "Stages/BlockSplitting/RXYCSplitter.h"
#include "Stages/Separators/SeparatorsBoxesBuilder.h"

class CRXYCSplitterBySeparatorsBoxes {
public:
    // mode: 0 normal, 1 loose tolerances; expandCutouts: push each box to the block's
    // nearest edge before cutting it out; gradientOnly: build the boxes from the
    // gradient separators instead of the black and dotted ones.
    CRXYCSplitterBySeparatorsBoxes(CExtractedImageObjects* objects, CRXYCBlock* block, int mode, bool expandCutouts,
                                   bool gradientOnly)
        : objects(objects), block(block), mode(mode), expandCutouts(expandCutouts), gradientOnly(gradientOnly) {}

    // True when at least one box was found: the result then holds one block per
    // usable box and the remainder last.
    bool Split(CRXYCSplitResult& result);

    // Empties the array and fills it with the boxes of the block.
    void BuildBoxes(OxObj::CArray<CSeparatorsBoxesBuilder::CBox>& boxes);
    // The box blocks and the remainder; internal error ("RXYCSplitterBySeparatorsBoxes"
    // 110) without boxes, 136 for a box outside the block.
    void BuildBlocks(const OxObj::CArray<CSeparatorsBoxesBuilder::CBox>& boxes, CRXYCSplitResult& result);
    // A split point of quality 1024 along the separators of one side of a box.
    static OxObj::CPtr<CSplitPoint> MakeSidePoint(const CSeparatorsBoxesBuilder::CBorder& side, bool horizontal);

private:
    CExtractedImageObjects* objects;
    CRXYCBlock* block;
    int mode;
    bool expandCutouts;
    bool gradientOnly;
};
