#pragma once

// What the shaded part of a page holds, for one non-shadow region: text lines there
// speak against the shadow (the cut would lose real text), large blobs, rules and
// stray marks speak for it. The rating adds the area of text found in the shade to T
// and the area of shadow evidence to E, and may lower the region's quality.

#include "Core/Objects/ImageObject.h"
#include "Core/Objects/LineImageObject.h"
#include "Models/ShadowPages/NonShadowRegion.h"

struct CShadowLinesRating {
    // Area of text lines in the shade (pixels).
    long long text = 0;
    // Area of shadow evidence in the shade (pixels).
    long long evidence = 0;
};

// Rates the shade of the context region outside region for rectangle variant v;
// quality is lowered where a text column in a side band runs along the unshaded text.
void RateLinesInShadow(const CShadowPageFacts& page, const CShadowDescription& description, int variant,
                       const Rgn::CRegion& region, CQuality& quality, CShadowLinesRating& rating);

// Whether the letters of a line line up: the area-weighted mean of how well each letter's
// top and bottom (left and right for a vertical line) sit on the line's is at least 245/1024.
bool HasAlignedLetters(const CRectangularArea& line, const OxObj::CArray<const CImageObject*>& letters,
                       bool vertical = false);

// Sorts the candidate lines inside rect into those that stand in one column with the
// accepted lines (taken) and the others (rejected): lines sharing a left edge, else a
// right edge, else lines of the column's height within the narrow band where most lines
// cross. H is the page's median object height. Internal error without candidates.
void FindColumnLines(const CRectangularArea& rect, int H, const OxObj::CArray<CLineImageObject*>& accepted,
                     const OxObj::CArray<CLineImageObject*>& candidates, OxObj::CArray<CLineImageObject*>& taken,
                     OxObj::CArray<CLineImageObject*>& rejected);
