#pragma once

// The column builder of the legacy document tree: it groups the top-level objects
// into columns and blocks (the page split at a central gutter, each part split at
// wide white gaps, objects that sit uniquely one above the other chained into
// groups), dissolves the groups again between passes, and puts the children of
// every group into reading order, with the vertical rules as column boundaries.
//
// Lengths are pixels of the legacy image source at the resolution of the open
// legacy context. Internal errors are raised under the source name "ColBuild".

#include <vector>

#include "Legacy/La7/DocumentObject.h"

namespace LA7 {

struct CColumnParameters {
    // Gap above which two objects never chain; the smallest white gap that splits.
    int verticalGapLimit;
    int minimumGap;
};

class CColumnBuilder {
public:
    CColumnBuilder(const CColumnParameters& parameters, CDocumentObject& root) : parameters(parameters), root(root) {}

    // One pass: the gutter split of the page, the gap split of each part and the
    // chaining of each block.
    void BuildColumns();
    // Dissolves every group among the root's children into the root, then links the
    // overlapping children.
    void Flatten();

    void SplitAtGutter();
    void SplitAtGaps(CDocumentObject& part);
    void ChainBlocks(CDocumentObject& block);

private:
    const CColumnParameters& parameters;
    CDocumentObject& root;

    bool LinesOverlapAcrossGap(const CDocumentObject& a, const CDocumentObject& b) const;
    bool VerticallyCompatible(const CDocumentObject& a, const CDocumentObject& b) const;
    bool IsOnlyUpperNeighbour(const CDocumentObject& a, const CDocumentObject& b) const;
    CGraphLink* FindLowerPartner(CDocumentObject& a) const;
};

// A new group of the column builder (kind 0, class 0x40000).
CDocumentObject* NewColumnGroup();
// Deletes the links of the group's children that lead out of the group; internal
// error for a null group.
void DropOutsideLinks(CDocumentObject* group);
// Links every pair of the children whose rectangles overlap (direction 4 at both ends).
void AddOverlapLinks(CDocumentObject& parent);
// Whether the object is a horizontal rule beside a vertical rule among its siblings.
bool JoinedToVerticalSeparator(const CDocumentObject& object);

class CReadingOrder {
public:
    explicit CReadingOrder(const CImageObjectList& separators) : separators(separators) {}

    // Sorts the children by top, then left, then into reading order, and recurses
    // into the groups.
    void OrderTree(CDocumentObject& tree);
    // The pieces of the vertical rules that stand between the children of the tree.
    void CutRulePieces(const CDocumentObject& tree);
    void OrderChildren(CDocumentObject& tree);
    // True when z must come before p.
    bool ComesBefore(const CDocumentObject& p, const CDocumentObject& z) const;
    const std::vector<CRectangularArea>& Pieces() const { return pieces; }

private:
    const CImageObjectList& separators;
    std::vector<CRectangularArea> pieces;
};

} // namespace LA7
