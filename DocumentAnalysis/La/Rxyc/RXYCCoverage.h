#pragma once

// A coverage: the ordered flat list of blocks of a block tree that cover a region,
// as the page models read it. The blocks belong to their tree.

#include "OxObj/Array.h"
#include "Rxyc/RXYCBlock.h"

class CRXYCCoverage {
public:
    int GetBlockCount() const { return blocks.Size(); }
    CRXYCBlock* GetBlock(int index) const { return blocks[index]; }
    void AddBlock(CRXYCBlock* block) { blocks.Add(block); }
    // Takes the block at the index out of the coverage.
    void RemoveBlock(int index) { blocks.DeleteAt(index); }

private:
    OxObj::CArray<CRXYCBlock*> blocks;
};
