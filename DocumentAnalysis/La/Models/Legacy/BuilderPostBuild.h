#pragma once

// The last step of the legacy builder, on the root block of the X-Y tree: flat
// pictures in the page margins leave the tree, dotted rules inside text go, the
// objects the text stage dropped are built into lines again, tiny marks are sorted
// out, line pieces are joined and paragraphs overlapping large objects are split.
//
// Lengths are pixels of the legacy image source at the resolution of the open legacy
// context.

#include "Core/Objects/ImageObjectLegacy.h"
#include "Legacy/La7/LA7RXYCBlock.h"
#include "Models/Legacy/LegacyStages.h"

namespace LA7 {

// All steps in order; the dropped objects go back to the root first.
void PostBuild(CRXYCBlock& root, CImageObjectList& looseObjects, CImageObjectList& dropped,
               const CBuilderSwitches& switches);

void RemoveMarginPictures(CRXYCBlock& root, CImageObjectList& looseObjects, const CBuilderSwitches& switches);
void RemoveRulesInText(CRXYCBlock& root);
void RebuildDroppedLines(CRXYCBlock& root, CImageObjectList& looseObjects, CImageObjectList& dropped);
void SortOutMarks(CRXYCBlock& root, CImageObjectList& looseObjects);
void JoinLinePieces(CRXYCBlock& root);
void SplitParagraphs(CRXYCBlock& root);

} // namespace LA7
