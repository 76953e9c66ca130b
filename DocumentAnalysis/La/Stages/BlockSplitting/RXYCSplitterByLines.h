#pragma once

// Two split steps of the CJK order that work from the CJK text lines: the split by
// text lines parts the area of horizontal text from the area of vertical text by one
// straight cut where their rectangles do not overlap, and the additional split cuts
// a rectangle of one direction's text, grown to whole lines, out of a block where
// the two areas overlap.

#include "Stages/BlockSplitting/RXYCSplitter.h"

// What both steps work on (the driver's lists, not owned).
struct CRXYCLinesSplitParams {
    CExtractedImageObjects& objects;
    CRXYCBlock& block;
    const CImageObjectList& horizontalLines;
    const CImageObjectList& verticalLines;
    const OxObj::CArray<CRectangularArea>& tableRects;
};

// The horizontal-text rectangle of a block (its horizontal lines, its vertical lines
// inside tables and all tables) and its vertical-text rectangle (its other vertical
// lines); the lines count when the block's region holds them.
void GetTextRectsByDirection(CRXYCBlock& block, const CImageObjectList& horizontalLines,
                             const CImageObjectList& verticalLines, const OxObj::CArray<CRectangularArea>& tableRects,
                             CRectangularArea& horizontalRect, CRectangularArea& verticalRect);

class CRXYCSplitterByLines {
public:
    explicit CRXYCSplitterByLines(const CRXYCLinesSplitParams& params) : params(params) {}

    // One cut in the gap between the two text areas, narrowed to its longest run
    // free of text-like objects; true when it made a block.
    bool Split(CRXYCSplitResult& result);
    // The gap [start, end] narrowed to its first longest run where no text-like
    // object of the block lies across the cut (horizontal: by y); unchanged when the
    // gap is at most two positions wide or no position is free.
    static void NarrowGap(const CRXYCBlock& block, bool horizontal, int& start, int& end);

private:
    CRXYCLinesSplitParams params;
};

class CAdditionalRXYCSplitterByLines {
public:
    explicit CAdditionalRXYCSplitterByLines(const CRXYCLinesSplitParams& params) : params(params) {}

    // A block over a rectangle of one direction's text that no line of the other
    // direction crosses and a block over the rest; no split point.
    bool Split(CRXYCSplitResult& result);

private:
    CRXYCLinesSplitParams params;

    // The candidate united with the lines of its direction that loose objects beside
    // it make longer.
    CRectangularArea GrowToLines(const CRectangularArea& candidate, bool horizontal);
};
