#pragma once

// The neighbour finder of the legacy document tree: it turns the page's old image
// objects into the first document tree (a root with one child per object) and links
// every top-level object to its nearest neighbours above, below, left and right.
//
// Lengths are pixels of the legacy image source at the resolution of the open
// legacy context. Internal errors are raised under the source name "NeibFind".

#include <cstdint>

#include "Core/Objects/ImageObjectLegacy.h"
#include "Legacy/La7/DocumentObject.h"
#include "OxObj/Rational.h"

namespace LA7 {

struct CNeighbourParameters {
    // Vertical overlap needed between horizontal neighbours, and the horizontal
    // overlap needed between vertical ones.
    int horizontalTolerance;
    int verticalTolerance;
    // The smallest side margin (4 times it is the largest) and the margin above and below.
    int minimumMargin;
    int verticalMargin;
    // Cap on the overlap used when hidden candidates are pruned.
    int occlusionLimit;
    // 0 tolerances, one point margins, a quarter inch occlusion limit.
    CNeighbourParameters();
};

// A document object is a separator when its class meets 0x3000003c.
bool IsSeparatorObject(const CDocumentObject& object);

class CNeighbourFinder {
public:
    explicit CNeighbourFinder(const CNeighbourParameters& parameters) : parameters(parameters) {}

    // The tree of the objects (those of class 0x400000 left out, parts as children)
    // and of the rules among the separators (horizontal rules that are no underline,
    // vertical rules), linked and with margins around the text; the caller owns it.
    CDocumentObject* BuildDocumentTree(const CImageObjectList& objects, const CImageObjectList& separators);
    // Deletes the links of the root's children and finds them again.
    void RecomputeLinks(CDocumentObject& root);
    // A horizontal rule that lies under a text object and touches no vertical rule; a rule under a text
    // block that a rule over it sets off with it is none.
    bool IsUnderline(const CDocumentObject& root, const COldImageObject& rule,
                     const CImageObjectList& separators) const;

private:
    const CNeighbourParameters& parameters;
    int tolerance = 0;

    void LinkChildren(CDocumentObject& root);
    void FindNeighbours(CDocumentObject& root, CDocumentObject& x);
    void ApplyMargins(CDocumentObject& x) const;
};

// The left and right keys of the neighbour search.
int LeftKey(const CDocumentObject& object);
int RightKey(const CDocumentObject& object);
} // namespace LA7
