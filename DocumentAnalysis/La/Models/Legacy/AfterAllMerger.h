#pragma once

// The joining step after each column-building pass of the legacy document tree:
// inside every block group it merges consecutive text fragments and text blocks that
// belong together into text blocks, deletes the separators standing between text
// objects it does not merge, and deletes text objects lying inside another block.
// Pictures of the page's picture list that stand between two blocks keep them apart.
// A picture of the tree may still be a piece of its photograph (the light tones of a
// photograph leave no ink in the black-and-white image): given the page's picture
// extent, a caption under the photograph's light foot is told by the whole picture.
//
// Lengths are pixels of the legacy image source at the resolution of the open
// legacy context. Internal errors are raised under the source name "AfterAllMerger".

#include <functional>
#include <utility>
#include <vector>

#include "Core/Objects/ImageObjectLegacy.h"
#include "Legacy/La7/DocumentObject.h"

namespace LA7 {

class CAfterAllMerger {
public:
    // Internal error for a null root.
    CAfterAllMerger(CDocumentObject* root, const CImageObjectList& pictures);

    // The rectangle a picture of the tree takes on the page as a whole (its piece grown over
    // the tones of the page image round it); without one, a picture is its own rectangle.
    using CPictureExtent = std::function<CRectangularArea(const CRectangularArea&)>;
    void SetPictureExtent(CPictureExtent extent);

    void Run();
    void MergeAll();
    void MergeSiblings(CDocumentObject& group);
    void RemoveCovered();

    bool CanMerge(const CDocumentObject& a, const CDocumentObject& b, bool alone) const;
    // Whether caption, one line right under a picture, stands apart over the text block under it.
    bool IsCaptionOverText(const CDocumentObject& caption, const CDocumentObject& text) const;
    bool CrossesOther(const CDocumentObject& group, const CRectangularArea& ra, const CRectangularArea& rb) const;
    bool NearPicture(const CDocumentObject& group, const CDocumentObject& x) const;
    bool PictureBetween(const CDocumentObject& a, const CDocumentObject& b) const;
    bool IsCovered(const CDocumentObject& x, const CDocumentObject& container) const;
    // Whether picture, or the whole picture it is a piece of, stands right over line as over its caption.
    bool IsPictureOverCaption(const CRectangularArea& picture, const CDocumentObject& line, int white) const;

    // The merged object of two text objects (fragment or block each).
    static CDocumentObject* Merge(CDocumentObject* x, CDocumentObject* y);
    static CDocumentObject* NewTextBlock(CDocumentObject* a, CDocumentObject* b);
    static void AddFragment(CDocumentObject* block, CDocumentObject* fragment);
    static void MergeTextBlocks(CDocumentObject* a, CDocumentObject* b);

private:
    CDocumentObject* root;
    const CImageObjectList& pictures;
    CPictureExtent extent;
    // The whole pictures measured so far, by the piece's rectangle: the merger asks again on each pass.
    mutable std::vector<std::pair<CRectangularArea, CRectangularArea>> wholePictures;
};

} // namespace LA7
