#pragma once

// A coverage: the ordered flat list of blocks of a block tree that cover a region,
// cut at a split strength, as the page models read it. The blocks belong to their
// tree; a coverage must not outlive its page.

#include "OxObj/Array.h"
#include "Stages/BlockSplitting/RXYCBlock.h"
#include "Core/Regions/RegionN.h"
#include "UnSup/Quality.h"

class CRXYCCoverage {
public:
    explicit CRXYCCoverage(CRXYCPage* page = nullptr) : page(page) {}

    CRXYCPage* Page() const { return page; }
    int GetBlockCount() const { return blocks.Size(); }
    CRXYCBlock* GetBlock(int index) const { return blocks[index]; }
    void AddBlock(CRXYCBlock* block) {
        blocks.Add(block);
        regionValid = false;
    }
    // Takes the block at the index out of the coverage; it stays in the tree.
    void RemoveBlock(int index) {
        blocks.DeleteAt(index);
        regionValid = false;
    }

    // The blocks of the tree under the root that cover the region, cut at the
    // strength. Internal error ("RXYCCoverage" 63) for a null root or one with a parent.
    void Build(CRXYCBlock* root, const Rgn::CRegion& region, CQuality minimumStrength);
    // The root alone, cut at the strength (internal error "RXYCCoverage" 42 as above).
    void Build(CRXYCBlock* root, CQuality minimumStrength);
    // Replaces every block whose split strength is at least the minimum by its
    // children (appended at the end), until none is left.
    void CutAtStrength(CQuality minimumStrength);
    // Replaces the block at the index by its children, appended at the end. Internal
    // error ("RXYCCoverage" 84) for a leaf.
    void ExpandBlock(int index);

    bool IsRegionValid() const { return regionValid; }

private:
    void Collect(CRXYCBlock& block, const Rgn::CRegion& region);
    void ReplaceByChildren(int index);

    CRXYCPage* page;
    OxObj::CArray<CRXYCBlock*> blocks;
    Rgn::CRegion region;
    bool regionValid = false;
};
