/*
 * These helpers judge image objects against rectangles and provide the rectangle and profile
 * arithmetic behind those judgements. The object tests first ask AsWordObject whether the object
 * is a word, then weigh its quality, size or overlap. IntersectRects and UniteRects reduce empty
 * input to a zero rectangle, and GetClippedObjectBounds follows the same convention for
 * rectangular and irregular shapes. CCoverageProfile is the one stateful piece: Add records
 * weights at interval ends, and Values turns them into a profile without changing what was
 * recorded.
 */
#include "Stages/Shadows/ShadowTools.h"

#include <algorithm>
#include <cmath>

#include "Core/Objects/SimpleImageObject.h"
#include "Core/Regions/RegionN.h"

// An object that is no word gets the minimum, so threshold comparisons need no separate null case.
CQuality ShadowClassQuality(const CImageObject& object) {
    const auto* word = AsWordObject(&object);
    return word != nullptr ? word->GetLetterQuality() : CQuality(CQuality::Minimum);
}

CQuality ShadowMaskQuality(const CImageObject& object) {
    const auto* word = AsWordObject(&object);
    return word != nullptr ? word->GetBit15Quality() : CQuality(CQuality::Minimum);
}

bool IsWordText(const CImageObject& object, int qualityThreshold, int minimumSize, int regionLevel) {
    const auto* word = AsWordObject(&object);
    if (word == nullptr) {
        return false;
    }
    const int quality = word->GetLetterQuality();
    // This kind ignores both qualityThreshold and minimumSize, and its comparison is strict: at
    // region level 384 a quality of 384 fails and 385 passes.
    if (object.Kind() == IOK_NonRectangularSimple) {
        return quality > regionLevel;
    }
    return quality >= qualityThreshold && object.MaxSide() >= minimumSize;
}

namespace {

bool HasTwoSidesInsideAndAThird(const CRectangularArea& rect, const CImageObject& object) {
    // Comparisons are strict, so a side lying exactly on the rectangle's edge does not count. The
    // area share uses integer division: an object of area 100 needs an intersection of at least
    // 34.
    const int sidesInside = (object.left > rect.left ? 1 : 0) + (object.top > rect.top ? 1 : 0) +
                            (object.right < rect.right ? 1 : 0) + (object.bottom < rect.bottom ? 1 : 0);
    return sidesInside >= 2 && object.GetIntersectionArea(rect) > object.GetArea() / 3;
}

} // namespace

bool IsPictureInKernel(const CRectangularArea& rect, const CImageObject& object) {
    return object.Kind() == IOK_NonRectangularSimple && AsWordObject(&object) != nullptr &&
           HasTwoSidesInsideAndAThird(rect, object);
}

bool IsPictureInKernelLoose(const CRectangularArea& rect, const CImageObject& object) {
    if (object.Kind() != IOK_NonRectangularSimple) {
        return false;
    }
    if (HasTwoSidesInsideAndAThird(rect, object)) {
        return true;
    }
    // The vertical position matters here only through the area share, and the left and right edges
    // may touch. Unlike the strict test, this route does not require a word object.
    return rect.left <= object.left && object.right <= rect.right &&
           object.GetIntersectionArea(rect) > object.GetArea() / 6;
}

int GetSideOfKernel(const CRectangularArea& rect, const CRectangularArea& kernel) {
    // A gap is positive when the rectangle lies clear of the kernel on that side, zero when they
    // touch and negative otherwise.
    const int gaps[4] = {kernel.left - rect.right, kernel.top - rect.bottom, rect.left - kernel.right,
                         rect.top - kernel.bottom};
    int best = 0;
    for (int side = 1; side < 4; side++) {
        // The strict comparison gives ties to the lower side number. Gaps of 5, -20, -40 and 5
        // return 0.
        if (gaps[side] > gaps[best]) {
            best = side;
        }
    }
    return gaps[best] < 0 ? 4 : best;
}

CRectangularArea GetClippedObjectBounds(const CImageObject& object, const CRectangularArea& rect) {
    if (object.IsRectangular()) {
        return IntersectRects(object.Rect(), rect);
    }
    if (rect.IsEmpty()) {
        return CRectangularArea();
    }
    Rgn::CRegion shape;
    object.GetRegion(shape);
    // Clipping the shape before taking its bounds can give a smaller result than intersecting the
    // two bounding rectangles, because parts of the shape outside the rectangle no longer count.
    shape.Combine(Rgn::CRegion(rect.ToRect()), Rgn::IntersectRuns);
    if (shape.IsEmpty()) {
        return CRectangularArea();
    }
    return CRectangularArea::FromRect(shape.GetBoundingRect());
}

bool IsRectWithin(const CRectangularArea& inner, const CRectangularArea& outer) {
    return outer.left <= inner.left && inner.right <= outer.right && outer.top <= inner.top &&
           inner.bottom <= outer.bottom;
}

CRectangularArea IntersectRects(const CRectangularArea& a, const CRectangularArea& b) {
    if (a.IsEmpty() || b.IsEmpty()) {
        return CRectangularArea();
    }
    const CRectangularArea common(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                                  std::min(a.bottom, b.bottom));
    return common.IsEmpty() ? CRectangularArea() : common;
}

CRectangularArea UniteRects(const CRectangularArea& a, const CRectangularArea& b) {
    // Empty operands are left out before the minimum and maximum are taken, or their coordinates
    // would stretch the result.
    if (a.IsEmpty()) {
        return b.IsEmpty() ? CRectangularArea() : b;
    }
    if (b.IsEmpty()) {
        return a;
    }
    return CRectangularArea(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                            std::max(a.bottom, b.bottom));
}

int RoundHalfAwayFromZero(double value) { return static_cast<int>(std::lround(value)); }

// The extra last slot takes the closing step of an interval that reaches the end of the range. A
// negative length is treated as zero.
CCoverageProfile::CCoverageProfile(int origin, int length) : origin(origin), steps(std::max(length, 0) + 1, 0) {}

void CCoverageProfile::Add(int from, int to, int weight) {
    const int n = static_cast<int>(steps.size()) - 1;
    // With origin 10 and length 5, adding weight 2 over [8, 13) gives p = 0 and q = 3, so the
    // profile reads 2, 2, 2, 0, 0. Intervals that are reversed, empty or wholly outside the range
    // end with p >= q and add nothing.
    const int p = std::clamp(from - origin, 0, n);
    const int q = std::clamp(to - origin, 0, n);
    if (p < q) {
        steps[p] += weight;
        steps[q] -= weight;
    }
}

std::vector<int> CCoverageProfile::Values() const {
    // The last slot holds closing steps rather than a position, so it is dropped before summing.
    std::vector<int> values(steps.begin(), steps.end() - 1);
    for (std::size_t i = 1; i < values.size(); i++) {
        values[i] += values[i - 1];
    }
    return values;
}
