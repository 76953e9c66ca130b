#pragma once

// The correction of the legacy document tree by the objects a page supplies itself
// (words and pictures of a born-digital page, class bit 0x40000000): supplied words
// no block covers become blocks of their own, and the pictures are rebuilt from the
// union of the tree's pictures and the supplied pictures that touch no text, one
// picture per connected picture area. Only the root's children are read and changed;
// the supplied objects are never changed.
//
// Internal errors are raised under the source name "DocumentCorrectorByXObjects".

#include <vector>

#include "Core/Objects/ImageObjectLegacy.h"
#include "Core/Regions/RegionN.h"
#include "Legacy/La7/DocumentObject.h"

namespace LA7 {

// One connected picture area and the picture object that has taken it.
struct CPictureRegionRecord {
    Rgn::CRegion region;
    CRectangularArea rect;
    CDocumentObject* owner = nullptr;
};

class CDocumentCorrectorByXObjects {
public:
    explicit CDocumentCorrectorByXObjects(const CImageObjectList& supplied) : supplied(supplied) {}

    // Internal error for a null root.
    void Correct(CDocumentObject* root);
    void AddUncoveredTextObjects(CDocumentObject& root);
    void RebuildPictures(CDocumentObject& root);

private:
    const CImageObjectList& supplied;
};

// The unions of the top-level shapes: text blocks and pictures by shape, fragments
// and tables by rectangle (content); pictures (picture); text blocks by shape,
// fragments and tables by rectangle (text).
Rgn::CRegion ContentRegion(const CDocumentObject& root);
Rgn::CRegion PictureRegion(const CDocumentObject& root);
Rgn::CRegion TextRegion(const CDocumentObject& root);

// The areas sorted by top, then left, without owners.
std::vector<CPictureRegionRecord> MakeRegionRecords(const OxObj::CArray<Rgn::CRegion>& components);
// Each picture of the tree takes the first free area it meets (when its shape is a
// stack of rectangles) or is merged into the picture that took it.
void MatchPictures(CDocumentObject& root, std::vector<CPictureRegionRecord>& records);
// A new picture for each area no picture took, when its rectangles form a stack.
void AddNewPictures(CDocumentObject& root, const std::vector<CPictureRegionRecord>& records);

} // namespace LA7
