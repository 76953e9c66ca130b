#pragma once

// The stages of the legacy pipeline, in the order the generator runs them: the X-Y
// tree with the SingDet decision, the text builder over its blocks, and the steps on
// the document tree (building it, lifting text out of pictures, returning tiny blocks,
// cleaning the loose objects, the correction and clipping, removing pictures).
//
// Lengths are pixels of the legacy image source at the resolution of the open legacy
// context; each stage takes the generator whose trees and lists it works on.

#include "Legacy/La7/DocumentObject.h"
#include "Legacy/La7/LA7RXYCBlock.h"
#include "Models/Legacy/LA7StyleBlocksGenerator.h"

namespace LA7 {

// The context region's bounding rectangle at the scale of the legacy image source.
CRectangularArea LegacyAnalysisRect(CLA7BlocksModelGenerator& generator);

// The X-Y tree of the interpreted region; settles the SingDet flag where the session
// left it open.
void BuildXYTree(CLA7BlocksModelGenerator& generator);
// The builder's switches and page-edge flags, all set when made.
struct CBuilderSwitches {
    // Objects no text supports (page-edge shadows, rules in the edge bands) leave the tree.
    bool moveUnsupported = true;
    bool tables = true;
    bool firstTableOption = true;
    bool secondTableOption = true;
    // Whether the model's region reaches the page's objects on each side.
    bool leftEdge = true;
    bool topEdge = true;
    bool rightEdge = true;
    bool bottomEdge = true;
};
// The switches from the context's mode flags, the edge flags from the region's
// bounding rectangle and the rectangle of the page's objects.
CBuilderSwitches MakeBuilderSwitches(std::uint32_t modeFlags, const CRectangularArea& regionRect,
                                     const CRectangularArea& objectsRect);

// Lines, paragraphs, boxes, framed and small objects, pictures of the tree's blocks,
// then the dotted rules joined to the paragraphs beside them.
void RunBuilderStage(CLA7BlocksModelGenerator& generator);
// Noise in the page margins leaves the tree root for the loose objects.
void CleanMargins(CLA7BlocksModelGenerator& generator);
// With the SingDet flag: the root's paragraphs dissolved and built again, page-wide.
void RunSingDetPass(CLA7BlocksModelGenerator& generator);

// Large objects that are no text, and tall text objects, become pictures (a and b:
// the smallest picture seed's width and height).
void ReclassifyAsPictures(CRXYCBlock& root, int a, int b);
// The paragraphs of a block's lines, with the parameters adjusted to its statistics.
void BuildParagraphs(CRXYCBlock& block);

// The vertical dotted rules of the list (sorted by top) whose dots sit on the lines of
// a paragraph beside them join that paragraph.
void MergeDottedRulesIntoParagraphs(CRXYCBlock& root, CImageObjectList& rules);

// The smallest horizontal gap between side-by-side lines of the block that is below
// twice their mean height, times 12/10, when more than four lines were seen; else 0.
int NarrowColumnGap(const CRXYCBlock& block);

// The SingDet decision on a cut tree.
bool IsTwoColumnSplit(const CRXYCBlock& node);
bool HasNoVerticalCut(const CRXYCBlock& node);
bool AllLeavesPassSingDet(const CRXYCBlock& node);
void RedecideSingDet(const CRXYCBlock& tree);

// The steps of the document tree.
void BuildDocumentTree(CLA7BlocksModelGenerator& generator);
void LiftTextFromPictures(CLA7BlocksModelGenerator& generator);
void LiftTextBlocksFromPictures(CLA7BlocksModelGenerator& generator);
void ReturnSmallBlocks(CLA7BlocksModelGenerator& generator);
void CleanLooseObjects(CLA7BlocksModelGenerator& generator);
void CorrectDocument(CLA7BlocksModelGenerator& generator);
void ClipToAnalysisRect(CLA7BlocksModelGenerator& generator);
void RemovePictures(CLA7BlocksModelGenerator& generator);

// Whether the subtree is text that may leave its picture (at least w wide and h high).
bool IsTextCandidate(const CDocumentObject& node, int w, int h);
// A copy of the subtree's attributes (no links, no source objects); internal error
// ("LA7StyleBlocksGenerator" 905) for a null node.
CDocumentObject* CopyDocumentSubtree(const CDocumentObject* node);
// Clips the object and its children to the rectangle; false when nothing is left.
bool ClipDocumentObject(CDocumentObject& node, const CRectangularArea& rect);
// Deletes every picture of the subtree's children, recursively.
void RemovePicturesBelow(CDocumentObject& node);

} // namespace LA7
