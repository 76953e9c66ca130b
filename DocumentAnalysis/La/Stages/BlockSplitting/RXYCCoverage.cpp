/*
 * Selects blocks from a cut tree and refines the selection by split strength. Build first collects
 * the blocks for a region, or takes the root alone, and then CutAtStrength replaces strongly split
 * blocks by their children. Each change clears the flag that marks the region as valid.
 */
#include "Stages/BlockSplitting/RXYCCoverage.h"

#include "OxObj/Exception.h"

namespace {

const char* const sourceName = "RXYCCoverage";

} // namespace

void CRXYCCoverage::Build(CRXYCBlock* root, const Rgn::CRegion& coveredRegion, CQuality minimumStrength) {
    if (root == nullptr || root->Parent() != nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 63);
        return;
    }
    blocks.Empty();
    Collect(*root, coveredRegion);
    CutAtStrength(minimumStrength);
    regionValid = false;
}

void CRXYCCoverage::Build(CRXYCBlock* root, CQuality minimumStrength) {
    if (root == nullptr || root->Parent() != nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 42);
        return;
    }
    blocks.Empty();
    blocks.Add(root);
    CutAtStrength(minimumStrength);
    regionValid = false;
}

// Descends only where the region covers a block partly. A block wholly inside is taken without its
// descendants, a disjoint one is dropped, and a partly covered leaf is taken whole because it
// cannot be divided further.
void CRXYCCoverage::Collect(CRXYCBlock& block, const Rgn::CRegion& coveredRegion) {
    if (block.LiesInsideRegion(coveredRegion)) {
        blocks.Add(&block);
        return;
    }
    if (!block.IntersectsRegion(coveredRegion)) {
        return;
    }
    if (block.IsLeaf()) {
        blocks.Add(&block);
        return;
    }
    for (CRXYCBlock* child = block.First(); child != nullptr; child = child->Next()) {
        Collect(*child, coveredRegion);
    }
}

void CRXYCCoverage::ReplaceByChildren(int index) {
    CRXYCBlock* block = blocks[index];
    blocks.DeleteAt(index);
    for (CRXYCBlock* child = block->First(); child != nullptr; child = child->Next()) {
        blocks.Add(child);
    }
}

void CRXYCCoverage::CutAtStrength(CQuality minimumStrength) {
    int i = 0;
    while (i < blocks.Size()) {
        CRXYCBlock* block = blocks[i];
        if (block->IsLeaf() || block->GetSplitStrength() < minimumStrength) {
            i++;
        } else {
            // The index stays, since the next block has moved into this slot. With A at 0 and B at
            // 1, replacing A gives B, A1, A2; the appended children are tested later in the same
            // loop.
            ReplaceByChildren(i);
        }
    }
    regionValid = false;
}

void CRXYCCoverage::ExpandBlock(int index) {
    if (blocks[index]->IsLeaf()) {
        OX_INTERNAL_ERROR_AT(sourceName, 84);
        return;
    }
    ReplaceByChildren(index);
    regionValid = false;
}
