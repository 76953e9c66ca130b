/*
 * Builds the blocks of a page analysis, keeping for each both a region and a 16-bit rectangle. The
 * region holds the exact shape, the rectangle only its bounds.
 */
#include "Page/Results/FoundBlock.h"

// The casts don't check the range: coordinates must lie within -32768 to 32767 to keep their
// value.
CRect16 CRect16::FromRect(const OxObj::CRect& rect) {
    CRect16 result;
    result.Left = static_cast<std::int16_t>(rect.left);
    result.Top = static_cast<std::int16_t>(rect.top);
    result.Right = static_cast<std::int16_t>(rect.right);
    result.Bottom = static_cast<std::int16_t>(rect.bottom);
    return result;
}

CFoundBlock::CFoundBlock(const Rgn::CRegion& source, TFoundBlockKind blockKind)
    : kind(blockKind), region(source), rect(CRect16::FromRect(source.GetBoundingRect())) {
    if (region.IsEmpty()) {
        OX_INTERNAL_ERROR();
    }
}

CFoundBlock::CFoundBlock(const CRect16& source, TFoundBlockKind blockKind)
    : kind(blockKind), region(source.ToRect()), rect(source) {
    if (region.IsEmpty()) {
        OX_INTERNAL_ERROR();
    }
}

CFoundTextBlock::CFoundTextBlock(const Rgn::CRegion& region, int textType, bool inverted, bool vertical)
    : CFoundBlock(region, FBK_Text), textType(textType), inverted(inverted), vertical(vertical) {}

void CFoundTextBlock::SetHorizontalRange(std::int16_t titleRight, std::int16_t numberLeft) {
    // Only type 6 carries these two edges; in other text blocks both stay at -1.
    if (textType != 6) {
        OX_INTERNAL_ERROR_AT("FoundTextBlock", __LINE__);
        return;
    }
    titleRightEdge = titleRight;
    numberLeftEdge = numberLeft;
}
