#pragma once

// Cuts a text block of the legacy pipeline in two when it overlaps another large
// text object and its lines fall into an upper and a lower group whose left or right
// edges clearly differ: two blocks that the builder took together because one of
// them runs around or into the other.
//
// Lengths are pixels of the legacy image source at the open legacy context's
// resolution.

#include <cstdint>

#include "Core/Objects/ImageObjectLegacy.h"

namespace LA7 {

struct CParagraphSplitterParameters {
    // An overlapping object is at least this tall and this wide (one inch each)...
    int minimumHeight;
    int minimumWidth;
    // ...and covers more than this area of the block (one square inch).
    std::int64_t minimumOverlap;
    // The two groups together must cover less than this share of the block's rectangle.
    int areaRatioNumerator = 4;
    int areaRatioDenominator = 5;
    // Their left or right edges differ by at least this (2/3 inch) and by a third of
    // the wider group.
    int minimumMisalignment;

    // The values at the open context's resolution.
    CParagraphSplitterParameters();
};

class CParagraphSplitter {
public:
    // Neither is owned; the list holds old image objects.
    CParagraphSplitter(const CParagraphSplitterParameters& parameters, CImageObjectList& objects);

    // Sorts the lines of every text block and splits the blocks that overlap another
    // large object at their best split line.
    void Run();
    // The y at which the block's lines split into two groups, 0 for none.
    int FindSplitLine(const COldImageObject& block) const;

private:
    const CParagraphSplitterParameters& params;
    CImageObjectList& objects;

    bool IsOverlapped(const COldImageObject& block) const;
    // Replaces the block in its list by the blocks of its lines above y and below it.
    void Split(COldImageObject* block, int y);
};

} // namespace LA7
