#pragma once

// The recursive X-Y cut: every leaf of a page's block tree is tried with a fixed
// order of split steps; the first step that splits it wins and the new blocks are
// split again in turn, depth first. Blocks no step splits become final.

#include "OxObj/Array.h"
#include "OxObj/Object.h"
#include "Stages/BlockSplitting/RXYCBlock.h"
#include "Core/Extraction/ExtractedImageObjects.h"

// The outcome of one split step: the new blocks (owned until the driver hangs them
// into the tree) and the split points the step cut along.
struct CRXYCSplitResult {
    CRXYCSplitResult() = default;
    CRXYCSplitResult(const CRXYCSplitResult&) = delete;
    CRXYCSplitResult& operator=(const CRXYCSplitResult&) = delete;
    ~CRXYCSplitResult();

    OxObj::CArray<CRXYCBlock*> NewBlocks;
    OxObj::CArray<OxObj::CPtr<CSplitPoint>> SplitPoints;
};

class CRXYCSplitter {
public:
    CRXYCSplitter(CExtractedImageObjects* objects, CRXYCPage* page) : objects(objects), page(page) {}

    // Splits the leaves of the page's tree; an empty root stays as it is. Internal
    // error ("RXYCSplitter" 125) without a root.
    void SplitPage();
    void SplitLeaves(CRXYCBlock& block);
    void SplitRecursively(CRXYCBlock& block);
    // True when one of the steps split the block; a block none splits becomes final.
    bool TrySplit(CRXYCBlock& block);

    bool TrySplitByInversion(CRXYCBlock& block);
    bool TrySplitByRegionParts(CRXYCBlock& block);
    bool TrySplitByBlackSeparators(CRXYCBlock& block);
    // mode 0 with the box builder's tolerances, 1 with loose ones.
    bool TrySplitBySeparatorsBoxes(CRXYCBlock& block, int mode);
    bool TrySplitByWhiteSeparators(CRXYCBlock& block);
    bool TrySplitByObjects(CRXYCBlock& block);
    bool TrySplitBySeparatorsFrames(CRXYCBlock& block);

    // Hangs the new blocks of the result under the parent: each takes the parent's
    // overlapping cut-outs, shrinks to its objects and is dropped when that leaves
    // nothing or only the gap of one of its split points. True when the parent got
    // two children or one that differs from it.
    bool ApplySplit(CRXYCBlock& parent, CRXYCSplitResult& result);
    // The child takes the parent's inverted flag and, with the parent's rectangle,
    // its same-rectangle markers. Internal error ("RXYCSplitter" 416) without parent.
    static void InheritFlags(CRXYCBlock& child);
    // Sets the marker on the new blocks with the parent's rectangle, clears it on the others.
    static void MarkSameRectBlocks(const CRXYCBlock& parent, CRXYCSplitResult& result, std::uint32_t flag);

private:
    CExtractedImageObjects* objects;
    CRXYCPage* page;
};
