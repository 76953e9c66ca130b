#pragma once

// How well a run of text lines keeps to one alignment: left (1), right (2), both
// edges (3) or centred (4), as a quality. Each edge is compared with a reference
// edge of the run (a low percentile of the edges, so that a few outliers do not move
// it) through a trapezoid scaled by the mean text height; lines far above or below
// the middle line get a slightly wider tolerance, and no line pulls the rating below
// half its share, so one outlier halves the quality rather than zeroing it. The first
// line of a left or justified run and the last line of a justified run are not
// rated (indents and short last lines are normal).
//
// Also: the rating of the vertical gap between two rectangles. Checks are internal
// errors ("Alignment").

#include <vector>

#include "Page/Interpretation/LineDocumentModelObject.h"
#include "OxObj/Array.h"
#include "UnSup/Quality.h"

class CAlignment {
public:
    // Internal error 110 for fewer than two lines (errorLine names another entry point).
    explicit CAlignment(const OxObj::CArray<CLineDocumentModelObject*>& lines, int errorLine = 110);

    // Internal error 128 for type 0 and 141 (with the minimum) for a type above 4.
    CQuality GetQuality(int type);

private:
    struct CEntry {
        int left;
        int right;
        int textHeight;
        int textCentre;
    };

    int meanHeight = 0;
    std::vector<CEntry> entries;
    int leftReference = -1;
    int rightReference = -1;
    // A sum left + right.
    int centreReference = -1;

    void ComputeReferences(int type);
    // The product of the line qualities of [first, last) against one edge.
    CQuality RateEdge(int first, int last, bool leftEdge) const;
    CQuality RateCentres() const;
};

// The gap between two rectangles (the larger top minus the smaller bottom, negative
// when they overlap vertically): the maximum at or below low, the minimum at or above
// high, falling linearly between.
CQuality RateVerticalGap(const CRectangularArea& a, const CRectangularArea& b, int low, int high);
