/*
 * Turns text-line rectangles into larger blocks by letting one block swallow its neighbours. The
 * range test is a cheap vertical filter, the merge test weighs overlap, height and gap, and a
 * successful merge enlarges the block and destroys the candidate. Later tests of that block
 * therefore see its grown rectangle and averaged text height.
 */
#include "Stages/Paragraphs/AdditionalTextBlockBuilder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "OxObj/Exception.h"
#include "Stages/Paragraphs/Alignment.h"
#include "UnSup/Quality.h"

namespace {

const char* const sourceName = "AdditionalTextBlockBuilder";

// Height and gap qualities whose product is above one half merge.
const int mergeLevel = 512;

} // namespace

CAdditionalTextBlockObject::CAdditionalTextBlockObject(const CImageObject& line)
    : CRectangularArea(line.Rect()), textHeight(line.Height()) {
    if (line.Kind() != IOK_Line) {
        OX_INTERNAL_ERROR_AT(sourceName, 42);
    }
}

void CAdditionalTextBlockObject::Absorb(const CAdditionalTextBlockObject& other) {
    const std::int64_t area = Area();
    const std::int64_t otherArea = other.Area();
    if (textHeight <= 0 || other.textHeight <= 0 || area <= 0 || otherArea <= 0) {
        OX_INTERNAL_ERROR_AT(sourceName, 29);
        return;
    }
    // Uses the areas read before Union enlarges this rectangle. Heights 20 and 30 with areas 1000
    // and 3000 give 110000 / 4000, truncated to 27; the 64-bit areas keep the products from
    // overflowing int.
    textHeight = static_cast<int>((textHeight * area + other.textHeight * otherArea) / (area + otherArea));
    Union(*this, other);
}

bool CAdditionalTextBlockBuilder::IsInForwardRange(const CAdditionalTextBlockObject* block,
                                                   const CAdditionalTextBlockObject* candidate) const {
    // The smaller height extends the range equally both ways, so the test is symmetric and the
    // backward range can reuse it.
    const int reach = std::min(block->Height(), candidate->Height());
    return block->top - reach < candidate->bottom && candidate->top < block->bottom + reach;
}

bool CAdditionalTextBlockBuilder::ShouldMerge(const CAdditionalTextBlockObject& block,
                                              const CAdditionalTextBlockObject& candidate) {
    const int overlapArea = CRectangularArea::IntersectionOf(block, candidate).Area();
    if (overlapArea > std::min(block.Area(), candidate.Area()) / 2) {
        return true;
    }
    const int halfWidth = std::min(block.Width(), candidate.Width()) / 2;
    // With spans 0..100 and 40..240, halfWidth is 50 and 40 < 50 passes; a candidate starting at
    // 50 fails.
    if (!(block.left + halfWidth < candidate.right && candidate.left < block.right - halfWidth)) {
        return false;
    }
    const int h = block.TextHeight();
    const CQualityRange<int> range(h / 2, 2 * h);
    const CQuality heightQuality = CQuality::DecreasingInRange(std::abs(candidate.TextHeight() - h), range);
    // For h = 20 a gap up to 10 rates the maximum, 25 gives 15/30 and 40 or more the minimum.
    const CQuality gapQuality = RateVerticalGap(block, candidate, h / 2, 2 * h);
    return CQuality::Product(heightQuality, gapQuality) > mergeLevel;
}

bool CAdditionalTextBlockBuilder::TryMerge(CAdditionalTextBlockObject*& block, CAdditionalTextBlockObject* candidate) {
    if (!ShouldMerge(*block, *candidate)) {
        return false;
    }
    block->Absorb(*candidate);
    // The candidate must leave its list before it is freed; after a true result the caller's
    // candidate pointer is dangling.
    candidate->Detach();
    delete candidate;
    return true;
}
