#pragma once

// The shape of the shade a binding, a scanner's lid or a neighbouring page leaves
// along a side of a scan, against a photograph that bleeds off the page. The shadow
// model and the legacy margin cleaner both tell the two apart.

#include "Export/RectangularArea.h"

// Whether the object is such a shade along one of the page's sides it meets (lies
// within near of): it runs along half of that side or more and reaches no further
// into the page than a quarter of the page across.
bool IsEdgeBand(const CRectangularArea& object, const CRectangularArea& page, int near);

// Whether the object is a picture of the page rather than shade: an inch or more each
// way at the resolution and no band along any side it meets (it meets the edge along
// its own side only, or reaches across the page).
bool IsPictureNotEdgeShade(const CRectangularArea& object, const CRectangularArea& page, int resolution);
