#pragma once

// Pixel counts and row filters on run-length bodies that the picture and
// inverted-zone stages share: black pixels inside a rectangle or a region, the
// black runs of a row inside a region, and a copy of a body with its white gaps
// closed along the rows.

#include "OxObj/Array.h"
#include "OxObj/Object.h"
#include "Export/RectangularArea.h"
#include "Core/Regions/RegionN.h"
#include "Core/RunLength/RLEImageBody.h"

// Black pixels of the body inside the rectangle (clipped to the body); 0 for an
// empty rectangle.
long long CountRunPixelsInRect(const CRLEImageBody& image, const CRectangularArea& rect);
// Black pixels of the body inside the region.
long long CountRunPixelsInRegion(const CRLEImageBody& image, const Rgn::CRegion& region);
// The black runs of row y of the body that lie inside the region's runs on that
// row, written into runs (terminated); an empty row outside the body.
void RegionRowRuns(const CRLEImageBody& image, Rgn::CRegion& region, int y, OxObj::CArray<RLELine::CRun>& runs);
// A new body whose rows are the body's rows with white gaps of at most maxGap closed.
OxObj::CPtr<CRLEImageBody> CloseRowGaps(const CRLEImageBody& image, int maxGap);
// The region of the black pixels of the body.
Rgn::CRegion RegionOfBody(const CRLEImageBody& image);
