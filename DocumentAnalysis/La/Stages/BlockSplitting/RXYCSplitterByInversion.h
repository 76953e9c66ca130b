#pragma once

// The first two split steps: every light-on-dark zone inside a block becomes a block
// of its own (marked inverted) and the rest of the block one remainder in which the
// zones are cut-outs; a block whose region falls apart becomes one block per part.

#include "Stages/BlockSplitting/RXYCSplitter.h"

class CRXYCSplitterByInversion {
public:
    CRXYCSplitterByInversion(CExtractedImageObjects* objects, CRXYCBlock* block) : objects(objects), block(block) {}

    // True when the block holds an inverted zone: one block per zone, the remainder last.
    bool Split(CRXYCSplitResult& result);

private:
    CExtractedImageObjects* objects;
    CRXYCBlock* block;
};

class CRXYCSplitterByRegionParts {
public:
    explicit CRXYCSplitterByRegionParts(CRXYCBlock* block) : block(block) {}

    // True with one block per connected part when the region has several (none for an
    // empty region).
    bool Split(CRXYCSplitResult& result);

private:
    CRXYCBlock* block;
};

// The rectangles of a region, row band by row band, as 16-bit rectangles.
void GetRegionRects(const Rgn::CRegion& region, OxObj::CArray<CRectangularArea>& rects);
