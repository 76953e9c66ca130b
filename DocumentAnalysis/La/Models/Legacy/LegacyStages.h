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
// Lines, boxes and small objects of the tree's blocks.
void RunBuilderStage(CLA7BlocksModelGenerator& generator);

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
