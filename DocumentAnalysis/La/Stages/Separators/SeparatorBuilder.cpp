/*
 * Supplies the tests by which separator pieces are picked as seeds, compared with candidates and
 * joined. The range tests look only at the edges across the length, while the merge test decides
 * on kind, gap, overlap and alignment. The limits start at zero and are read at each call, so they
 * have to be set before building.
 */
#include "Stages/Separators/SeparatorBuilder.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The direction flag and the vertical flag must agree for two pieces to join.
const std::uint32_t separatorMatchFlags = 0x3;

} // namespace

bool CSeparatorBuilder::IsSeed(const CImageObject* element) const {
    if (!element->IsSeparator() || element->IsVertical() == horizontal) {
        return false;
    }
    const int length = horizontal ? element->Width() : element->Height();
    return length >= minimumLength;
}

// For horizontal separators this compares top with bottom, not left with right: a seed ending at
// 50 with a tolerance of 3 accepts elements starting at 52 or above.
bool CSeparatorBuilder::IsInForwardRange(const CImageObject* seed, const CImageObject* element) const {
    const int elementStart = horizontal ? element->top : element->left;
    const int seedEnd = horizontal ? seed->bottom : seed->right;
    return elementStart < seedEnd + alignmentTolerance;
}

bool CSeparatorBuilder::IsInBackwardRange(const CImageObject* seed, const CImageObject* element) const {
    const int seedStart = horizontal ? seed->top : seed->left;
    const int elementEnd = horizontal ? element->bottom : element->right;
    return seedStart < elementEnd + alignmentTolerance;
}

bool CSeparatorBuilder::TryMerge(CImageObject*& seed, CImageObject* element) {
    if ((seed->Flags() & separatorMatchFlags) != (element->Flags() & separatorMatchFlags) ||
        !IsSameSeparatorKind(*seed, *element)) {
        return false;
    }
    // From here on left and right are read as the ends along the separator, so one set of tests
    // serves both directions.
    const CRectangularArea s = TransposeIfVertical(horizontal, seed->Rect());
    const CRectangularArea e = TransposeIfVertical(horizontal, element->Rect());
    const bool contained = s.ContainsWithTolerance(e, 0, 0) || e.ContainsWithTolerance(s, 0, 0);
    // Both comparisons are strict: with a gap limit of 10, a seed ending at 100 accepts a piece
    // starting at 109 but not at 110. With all limits at zero, closeness needs a real overlap that
    // the overlap limit then refuses, so only contained pieces join.
    const bool close = s.left - gapLimit < e.right && e.left < s.right + gapLimit;
    const int overlap = std::min(s.right, e.right) - std::max(s.left, e.left);
    const bool aligned =
            std::abs(s.top - e.top) <= alignmentTolerance && std::abs(s.bottom - e.bottom) <= alignmentTolerance;
    if (!contained && !(close && overlap <= overlapLimit && aligned)) {
        return false;
    }
    seed->AbsorbAndDelete(element);
    return true;
}
