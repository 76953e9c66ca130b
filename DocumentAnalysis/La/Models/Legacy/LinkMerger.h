#pragma once

// The link merger of the legacy document tree: after a column-building pass it glues
// narrow objects that stand beside a text group (a caption column, a line broken off
// at the side) into that group, following the neighbour links. The objects it takes
// in give up their links to the group and their leaves join it.
//
// Lengths are pixels of the legacy image source at the resolution of the open legacy
// context.

#include "Export/RectangularArea.h"
#include "Legacy/La7/DocumentObject.h"
#include "OxObj/Rational.h"

namespace LA7 {

struct CLinkMergeParameters {
    // A neighbour wider than this (one inch) is never taken in.
    int neighbourWidthLimit;
    // Groups at most this wide or high take nothing in.
    int groupMinimumWidth;
    int groupMinimumHeight;
    // How far beside the group a neighbour may stand.
    int reach;
    // The group must be this many times as wide as the neighbour.
    OxObj::rational widthRatio;
    OxObj::rational lineHeightTolerance;
    OxObj::rational lineSpacingTolerance;
    CLinkMergeParameters();
};

class CLinkMerger {
public:
    CLinkMerger(const CRectangularArea& pageRect, const CLinkMergeParameters& parameters)
        : pageRect(pageRect), parameters(parameters) {}

    // Takes in the neighbours standing left of, right of and over each child of the
    // group, in these three modes, until a scan merges nothing.
    void MergeAlongLinks(CDocumentObject& group);
    // The neighbours of x whose end of the link has the direction (3: x lies left of
    // them, 1: right of them, 4: they overlap) and that fit; true when some merged.
    bool TryMergeNeighbours(CDocumentObject& x, int mode);

    bool Compatible(const CDocumentObject& n, const CDocumentObject& x) const;
    bool GeometryAllows(const CDocumentObject& n, const CDocumentObject& x) const;

private:
    const CRectangularArea& pageRect;
    const CLinkMergeParameters& parameters;
};

// Whether the lines of n continue lines of x (few of n's text elements without a
// partner on x's lines).
bool LinesContinue(const CDocumentObject& n, const CDocumentObject& x);
// Whether p and q stand on one text line.
bool SameLine(const CRectangularArea& p, const CRectangularArea& q);
// Whether no other text object or picture among x's siblings stands between n and x.
bool NothingBetween(const CDocumentObject& n, const CDocumentObject& x);
// Whether n's links of direction k (at n's end) lead to x or to a node x reaches
// with a link of that direction; true when n has none.
bool SharesNeighbour(const CDocumentObject& n, const CDocumentObject& x, int k);
// Merges n into x: the links between them are deleted, n's other links move to x,
// n's leaves join x (a text block appends them; a group places each in the first
// text block beside it, or adds a copy) and n is deleted.
void MergeIntoNeighbour(CDocumentObject* n, CDocumentObject* x);

} // namespace LA7
