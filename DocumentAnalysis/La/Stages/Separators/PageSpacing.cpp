/*
 * Estimates how far apart words and lines lie by finding the nearest neighbour of each object in
 * one direction and taking the median of those distances. Both estimates share one pairwise search
 * and differ in the edges they subtract, the overlap they ask for and the range they keep. The
 * cost grows with the square of the object count.
 */
#include "Stages/Separators/PageSpacing.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// Fewer gaps than this make no typical value.
constexpr std::size_t minimumGapCount = 3;

int MedianOrNone(std::vector<int>& gaps) {
    if (gaps.size() < minimumGapCount) {
        return -1;
    }
    // Placing the middle element is enough for a median, but it reorders the caller's vector. An
    // even count gives the upper middle: 4, 6, 9, 20 yields 9.
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    return gaps[gaps.size() / 2];
}

// The nearest gap along one axis from each object to a following one that shares
// enough of the other axis, over [low, high].
template <class TGap, class TShares>
int MedianNearestGap(const OxObj::CArray<CImageObject*>& objects, int low, int high, TGap gapOf, TShares shares) {
    std::vector<int> gaps;
    for (const CImageObject* object : objects) {
        int nearest = INT_MAX;
        for (const CImageObject* other : objects) {
            if (other == object || !shares(*object, *other)) {
                continue;
            }
            const int gap = gapOf(*object, *other);
            // A negative gap means the other object starts before this one ends, so it does not
            // follow; touching objects give 0 and count.
            if (gap >= 0 && gap < nearest) {
                nearest = gap;
            }
        }
        // An object without a neighbour still holds INT_MAX and drops out at the upper limit.
        if (nearest >= low && nearest <= high) {
            gaps.push_back(nearest);
        }
    }
    return MedianOrNone(gaps);
}

} // namespace

int EstimateWordSpacing(const OxObj::CArray<CImageObject*>& objects, int s) {
    if (s < 1) {
        return -1;
    }
    return MedianNearestGap(
            objects, s / 4, 4 * s,
            [](const CRectangularArea& a, const CRectangularArea& b) { return b.left - a.right; },
            [](const CRectangularArea& a, const CRectangularArea& b) {
                // Heights 20 and 30 need an overlap of at least 10; objects apart vertically give
                // a negative value.
                const int overlap = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
                return 2 * overlap >= std::min(a.Height(), b.Height());
            });
}

int EstimateLineSpacing(const OxObj::CArray<CImageObject*>& objects, int s) {
    if (s < 1) {
        return -1;
    }
    return MedianNearestGap(
            objects, s / 4, 8 * s,
            [](const CRectangularArea& a, const CRectangularArea& b) { return b.top - a.bottom; },
            [](const CRectangularArea& a, const CRectangularArea& b) {
                return std::min(a.right, b.right) > std::max(a.left, b.left);
            });
}
