/*
 * Tells shade along a page side from a picture by position, length and depth. IsEdgeBand tries the
 * four sides independently, and IsPictureNotEdgeShade adds a minimum size to its negation.
 */
#include "Core/Types/PageEdgeBands.h"

namespace {

// Half of the side long or more, a quarter of the page deep or less.
bool IsBand(int along, int sideLength, int depth, int pageAcross) {
    // Multiplying avoids rounding: on a page 2550 across, depth 637 passes (2548) and 638 fails
    // (2552).
    return 2 * along >= sideLength && 4 * depth <= pageAcross;
}

} // namespace

bool IsEdgeBand(const CRectangularArea& object, const CRectangularArea& page, int near) {
    // Depth runs from the page side to the object's far edge, so a gap before the object counts
    // too.
    const bool left = object.left - page.left <= near &&
                      IsBand(object.Height(), page.Height(), object.right - page.left, page.Width());
    const bool right = page.right - object.right <= near &&
                       IsBand(object.Height(), page.Height(), page.right - object.left, page.Width());
    const bool top = object.top - page.top <= near &&
                     IsBand(object.Width(), page.Width(), object.bottom - page.top, page.Height());
    const bool bottom = page.bottom - object.bottom <= near &&
                        IsBand(object.Width(), page.Width(), page.bottom - object.top, page.Height());
    return left || right || top || bottom;
}

bool IsPictureNotEdgeShade(const CRectangularArea& object, const CRectangularArea& page, int resolution) {
    return object.Width() >= resolution && object.Height() >= resolution && !IsEdgeBand(object, page, resolution / 4);
}
