/*
 * Takes apart blocks whose area is not uniform: inverted zones are lifted out of their
 * surroundings, and a region in disconnected pieces becomes one block per piece. Both splitters
 * describe irregular shapes the same way, as a bounding rectangle with cut-outs obtained by
 * subtracting one region from another. Neither records split points in the result. Cut-outs are
 * set before the block's objects are distributed.
 */
#include "Stages/BlockSplitting/RXYCSplitterByInversion.h"

#include "Stages/BlockSplitting/RXYCTools.h"
#include "Core/Objects/QualifiedImageObject.h"

namespace {} // namespace

// Appends without clearing rects, which lets the inversion split gather the areas of several zones
// in one array.
void GetRegionRects(const Rgn::CRegion& region, OxObj::CArray<CRectangularArea>& rects) {
    OxObj::CArray<OxObj::CRect> parts;
    region.GetRects(parts);
    for (const OxObj::CRect& part : parts) {
        rects.Add(CRectangularArea::FromRect(part));
    }
}

bool CRXYCSplitterByInversion::Split(CRXYCSplitResult& result) {
    const Rgn::CRegion& blockRegion = block->GetRegion();
    OxObj::CArray<const CImageObject*> zones;
    for (const CImageObject* zone = objects->InvertedZones().First(); zone != nullptr; zone = zone->Next()) {
        // The rectangle test is a cheap first filter. The region test after it also rejects zones
        // that reach into a cut-out of the block.
        if (!block->Rect().ContainsWithTolerance(zone->Rect(), 0, 0)) {
            continue;
        }
        Rgn::CRegion zoneRegion;
        zone->GetRegion(zoneRegion);
        if (blockRegion.Contains(zoneRegion)) {
            zones.Add(zone);
        }
    }
    if (zones.IsEmpty()) {
        return false;
    }
    OxObj::CArray<CRectangularArea> cuts;
    for (const CImageObject* zone : zones) {
        Rgn::CRegion zoneRegion;
        zone->GetRegion(zoneRegion);
        CRXYCBlock* zoneBlock = new CRXYCBlock(block->Page(), zone->Rect());
        zoneBlock->AddFlags(CRXYCBlock::InvertedFlag);
        if (zoneRegion.IsRectangle()) {
            cuts.Add(zone->Rect());
        } else {
            // For an L-shaped zone in a 100 by 100 square that lacks the upper right quarter, that
            // quarter becomes the hole of the zone block, while the L itself is cut from the
            // remainder. No area belongs to both.
            Rgn::CRegion outside(zone->Rect().ToRect());
            outside.Combine(zoneRegion, Rgn::SubtractRuns);
            OxObj::CArray<CRectangularArea> holes;
            GetRegionRects(outside, holes);
            zoneBlock->SetCutouts(holes);
            GetRegionRects(zoneRegion, cuts);
        }
        result.NewBlocks.Add(zoneBlock);
    }
    CRXYCBlock* remainder = new CRXYCBlock(block->Page(), block->Rect());
    remainder->SetCutouts(cuts);
    DistributeObjectsWithRemainder(*block, result, *remainder);
    // The remainder joins the result only now, since the call above takes it separately from the
    // zone blocks.
    result.NewBlocks.Add(remainder);
    return true;
}

bool CRXYCSplitterByRegionParts::Split(CRXYCSplitResult& result) {
    const Rgn::CRegion& region = block->GetRegion();
    // An empty region reports success with no new blocks, so a true result does not promise any.
    if (region.IsEmpty()) {
        return true;
    }
    OxObj::CArray<Rgn::CRegion> parts;
    region.SplitIntoComponents(parts);
    if (parts.Size() <= 1) {
        return false;
    }
    for (const Rgn::CRegion& part : parts) {
        const CRectangularArea rect = CRectangularArea::FromRect(part.GetBoundingRect());
        CRXYCBlock* partBlock = new CRXYCBlock(block->Page(), rect);
        // A part keeps the block's split point only on a side where it reaches the block's own
        // edge. Its other sides border on a gap rather than a cut and get none.
        partBlock->LeftSplitPoint = rect.left == block->left ? block->LeftSplitPoint : nullptr;
        partBlock->TopSplitPoint = rect.top == block->top ? block->TopSplitPoint : nullptr;
        partBlock->RightSplitPoint = rect.right == block->right ? block->RightSplitPoint : nullptr;
        partBlock->BottomSplitPoint = rect.bottom == block->bottom ? block->BottomSplitPoint : nullptr;
        // Bounding rectangles of interlocking parts can overlap. Subtracting the part leaves the
        // area it does not own, including pieces of its neighbours, as cut-outs.
        Rgn::CRegion outside(rect.ToRect());
        outside.Combine(part, Rgn::SubtractRuns);
        OxObj::CArray<CRectangularArea> gaps;
        GetRegionRects(outside, gaps);
        partBlock->SetCutouts(gaps);
        result.NewBlocks.Add(partBlock);
    }
    DistributeObjects(*block, result);
    return true;
}
