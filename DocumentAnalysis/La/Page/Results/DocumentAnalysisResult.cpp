/*
 * Keeps the ordered list of blocks found by a page analysis and answers questions about blocks,
 * both found ones and those of a host layout. It also holds the constant margins and region former
 * limits, as exact fractions.
 */
#include "Page/Results/DocumentAnalysisResult.h"
#include "Page/Images/HostRegions.h"

#include "Page/Results/OperationHelpers.h"
#include "OxObj/Exception.h"

namespace {

// Barcodes and pictures take their region as it is; tables and text are
// widened by one and a half points.
const OxObj::rational blockMargins[4] = {OxObj::rational(0, 1), OxObj::rational(0, 1), OxObj::rational(3, 2),
                                         OxObj::rational(3, 2)};

const CRegionFormerLimit regionFormerLimits[2] = {{OxObj::rational(24, 1), OxObj::rational(3, 1)},
                                                  {OxObj::rational(8, 1), OxObj::rational(1, 1)}};

// Compares by cross-multiplying, which needs positive denominators: 3/2 against 0/1 becomes 3 * 1
// > 0 * 2. The 64-bit products keep 32-bit terms from overflowing.
bool IsGreater(const OxObj::rational& a, const OxObj::rational& b) {
    return static_cast<std::int64_t>(a.numerator) * b.denominator >
           static_cast<std::int64_t>(b.numerator) * a.denominator;
}

} // namespace

void CDocumentAnalysisResult::CopyBlocksTo(const CDocumentAnalysisResult& source,
                                           CDocumentAnalysisResult& destination) {
    // The count is taken before anything is added, so copying a result onto itself ends after
    // doubling its blocks.
    const int count = source.GetBlockCount();
    for (int i = 0; i < count; i++) {
        destination.AddBlock(source.GetBlock(i));
    }
}

void CDocumentAnalysisResult::ReorderBlocks(const std::vector<int>& order) {
    std::vector<bool> seen(blocks.Size(), false);
    for (int index : order) {
        if (index < 0 || index >= blocks.Size() || seen[index]) {
            OX_INTERNAL_ERROR_AT("DocumentAnalysisResult", 40);
            return;
        }
        seen[index] = true;
    }
    // The indexes are known to be in range and distinct by now, so an equal count proves that none
    // is missing.
    if (static_cast<int>(order.size()) != blocks.Size()) {
        OX_INTERNAL_ERROR_AT("DocumentAnalysisResult", 40);
        return;
    }
    // The new order is built aside because blocks is still being read: order {2, 0, 1} puts old
    // block 2 first, then 0 and 1.
    OxObj::CArray<OxObj::CPtr<CFoundBlock>> ordered;
    for (int index : order) {
        ordered.Add(blocks[index]);
    }
    blocks = std::move(ordered);
}

bool HasTextOrTableBlock(const CDocumentAnalysisResult& result) {
    for (int i = 0; i < result.GetBlockCount(); i++) {
        const TFoundBlockKind kind = result.GetBlock(i)->GetKind();
        if (kind == FBK_Text || kind == FBK_Table) {
            return true;
        }
    }
    return false;
}

namespace {

Rgn::CRegion RegionOfBlock(ILABlock* block) { return RegionOfHost(block->GetRegion()); }

} // namespace

// Each content block is measured against the picture on its own: two blocks covering half of it
// each don't add up to a covered picture.
void CollectCoveredPictureRects(IPageLayout* layout, OxObj::CArray<OxObj::CRect>& rects) {
    ILABlockList* blocks = layout->GetBlocks();
    const int count = blocks->GetCount();
    for (int i = 0; i < count; i++) {
        ILABlock* picture = blocks->GetItem(i);
        if (!IsPictureBlock(picture)) {
            continue;
        }
        OxObj::CArray<OxObj::CRect> pictureRects;
        picture->GetRegion()->GetRects(pictureRects);
        const Rgn::CRegion pictureRegion(pictureRects);
        const std::int64_t area = pictureRegion.Area();
        for (int j = 0; j < count; j++) {
            ILABlock* other = blocks->GetItem(j);
            if (!IsContentBlock(other)) {
                continue;
            }
            const std::int64_t covered = RegionOfBlock(other).IntersectionArea(pictureRegion);
            // Nine tenths in whole numbers: for an area of 1000, a cover of 900 passes (9000 >=
            // 9000) and 899 does not.
            if (covered * 10 >= area * 9) {
                for (const OxObj::CRect& rect : pictureRects) {
                    rects.Add(rect);
                }
                // One covering block is enough; going on could add the same rectangles again.
                break;
            }
        }
    }
}

// The index is not checked and must be 0 to 3.
const OxObj::rational& GetBlockMargin(int index) { return blockMargins[index]; }

OxObj::rational MaxOfRationalLimits() {
    OxObj::rational maximum(0);
    for (int i = 3; i >= 0; i--) {
        if (IsGreater(blockMargins[i], maximum)) {
            maximum = blockMargins[i];
        }
    }
    return maximum;
}

// The index is not checked and must be 0 or 1.
const CRegionFormerLimit& GetRegionFormerLimit(int index) { return regionFormerLimits[index]; }
