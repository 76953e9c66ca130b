#pragma once

// Drop capitals of the legacy pipeline: a large initial letter spanning several
// lines at the start of a text block. The finder takes such letters out of the
// blocks of the X-Y cut tree before the text is built, so that they disturb neither
// the lines nor the blocks, and afterwards attaches each to the text block it
// starts, as one more part of it. A letter that joins no block goes back to its
// block: nothing is lost.
//
// Lengths are pixels of the legacy image source; px, rr and cr are an object's
// black-pixel, row-run and column-run counts. Internal errors are raised under the
// source name "DropCap".

#include <vector>

#include "Core/Objects/ImageObjectLegacy.h"
#include "Legacy/La7/LA7RXYCBlock.h"

namespace LA7 {

class CDropCapFinder {
public:
    // The root of the tree (required; not owned).
    explicit CDropCapFinder(CRXYCBlock* rootBlock);
    CDropCapFinder(const CDropCapFinder&) = delete;
    CDropCapFinder& operator=(const CDropCapFinder&) = delete;
    // Candidates not attached yet go back to their blocks.
    ~CDropCapFinder();

    // Takes the candidates out of the root only, or out of every leaf of the tree.
    void Collect(bool rootOnly);
    // Attaches every candidate to the text block it starts, or puts it back.
    void Attach();
    // The number of candidates held.
    int CandidateCount() const { return static_cast<int>(candidates.size()); }

    // True when the object may be a drop capital of the block.
    static bool IsDropCapCandidate(const COldImageObject& object, const CRXYCBlock& block);

private:
    struct CCandidate {
        COldImageObject* object;
        CRXYCBlock* block;
    };
    CRXYCBlock* root;
    std::vector<CCandidate> candidates;

    void CollectFrom(CRXYCBlock& block);
    static bool AttachTo(COldImageObject* letter, CRXYCBlock& block);
};

} // namespace LA7
