#pragma once

// The block region former of the legacy document tree: every top-level object gets
// its final outline (its region rectangles). A text block's outline is stretched
// sideways into the free space around it, up to its neighbours, and swallows the
// small neighbours it covers; a picture's outline is cut back to the free space
// between the text around it; light-on-dark objects take the outline of the page's
// inverted zones; at the end outlines are bridged into 4-connected chains and
// overlapping blocks are merged or dropped. Whatever it removes is deleted with it.
//
// Lengths are pixels of the legacy image source at the resolution of the open legacy
// context. Internal errors are raised under the source name "BlockRegionFormer".

#include <cstdint>
#include <memory>
#include <vector>

#include "Core/Objects/ImageObjectLegacy.h"
#include "Core/Objects/RectStack.h"
#include "Legacy/La7/DocumentObject.h"

namespace LA7 {

// The class bit of a picture whose letters are its own (a mark with its initials): they
// are not lifted out of it as text, and its region covers them as well as its drawn parts.
constexpr std::uint32_t KeepInPictureBit = 0x4000000;

// The working outlines of one text block or picture.
struct CRegionWorkRecord {
    CDocumentObject* block = nullptr;
    // The outline with notches filled generously: it decides which neighbours are covered.
    CRectStack widened;
    // The outline made from the block's content.
    CRectStack initial;
    // Per rectangle of the initial outline, the strips between it and the block's sides.
    CRectStack leftBand;
    CRectStack rightBand;
    CRectStack leftObstacles;
    CRectStack rightObstacles;
    std::vector<CDocumentObject*> neighbours;
    // The part of the block's rectangle the obstacles leave free.
    CRectStack freeArea;
};

class CBlockRegionFormer {
public:
    // Sorts the loose objects by top, then left.
    CBlockRegionFormer(CDocumentObject& root, CImageObjectList& looseObjects, const CImageObjectList& invertedZones);
    ~CBlockRegionFormer();
    CBlockRegionFormer(const CBlockRegionFormer&) = delete;
    CBlockRegionFormer& operator=(const CBlockRegionFormer&) = delete;

    void Run();

    void InitRegions();
    void FormTextRegions();
    void FormPictureRegions();
    void Finish();
    void ResolveOverlaps();

    const std::vector<std::unique_ptr<CRegionWorkRecord>>& Records() const { return records; }
    // The objects removed from the tree so far (deleted with the former).
    const CDocumentObject& Removed() const { return removed; }

    void InitialOutline(CRegionWorkRecord& record) const;
    static void NotchBands(CRegionWorkRecord& record);
    void CollectLooseNeighbours(CRegionWorkRecord& record);
    void CollectOverlappingSiblings(CRegionWorkRecord& record) const;
    void CollectTextObstacles(CRegionWorkRecord& record) const;
    void CollectPictureObstacles(CRegionWorkRecord& record) const;
    static void ComputeFreeArea(CRegionWorkRecord& record, const CRectStack& left, const CRectStack& right);
    static void StretchOutline(CRegionWorkRecord& record);
    bool AbsorbCoveredNeighbours(CRegionWorkRecord& record);
    bool PrunePictureNeighbours(CRegionWorkRecord& record);
    void FormInvertedRegion(CDocumentObject& node) const;

private:
    CDocumentObject& root;
    CImageObjectList& looseObjects;
    const CImageObjectList& invertedZones;
    std::vector<std::unique_ptr<CRegionWorkRecord>> records;
    CDocumentObject removed{DOK_Other};
    CDocumentObject neighbourHolder{DOK_Other};
    int textWidening;
    int otherWidening;

    void Remove(CDocumentObject* object);
    void MergeInto(CDocumentObject& into, CDocumentObject* from, const CRectStack& united);
};

// Bridges rectangles that touch only at a corner with a one-pixel-high rectangle (or
// widens a one-pixel-high upper rectangle), then merges equal neighbours.
void BridgeCorners(CRectStack& stack);

} // namespace LA7
