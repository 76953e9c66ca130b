#pragma once

// Grows the extra blocks of text around a page model's main structure from text-line
// image objects: lines that lie close above or below each other, overlap
// horizontally by more than half the shorter width and have similar heights are
// joined into one block. The caller makes one block per line of sufficient size, in
// the order of its line list, builds, and reads the blocks' rectangles in list order.

#include "Export/RectangularArea.h"
#include "OxObj/List.h"
#include "Core/Objects/AbstractObjectBuilder.h"
#include "Core/Objects/ImageObject.h"

class CAdditionalTextBlockObject : public CRectangularArea, public OxObj::CListNode<CAdditionalTextBlockObject> {
public:
    // From a text-line image object (kind 5): its rectangle and height; another kind
    // is internal error ("AdditionalTextBlockBuilder" 42).
    explicit CAdditionalTextBlockObject(const CImageObject& line);

    // The representative text height: the area-weighted mean of the merged lines' heights.
    int TextHeight() const { return textHeight; }
    // Takes the other block's rectangle and height in; the other block stays.
    void Absorb(const CAdditionalTextBlockObject& other);

private:
    int textHeight;
};

class CAdditionalTextBlockBuilder : public CAbstractObjectBuilder<CAdditionalTextBlockObject> {
public:
    explicit CAdditionalTextBlockBuilder(OxObj::CList<CAdditionalTextBlockObject>& blocks)
        : CAbstractObjectBuilder(blocks) {}

    bool IsSeed(const CAdditionalTextBlockObject*) const override { return true; }
    bool TryMerge(CAdditionalTextBlockObject*& block, CAdditionalTextBlockObject* candidate) override;
    bool IsInForwardRange(const CAdditionalTextBlockObject* block,
                          const CAdditionalTextBlockObject* candidate) const override;
    bool IsInBackwardRange(const CAdditionalTextBlockObject* block,
                           const CAdditionalTextBlockObject* candidate) const override {
        return IsInForwardRange(block, candidate);
    }

    // The merge test: mostly overlapping rectangles, or a horizontal overlap of more
    // than half the smaller width with a similar height and a small vertical gap.
    static bool ShouldMerge(const CAdditionalTextBlockObject& block, const CAdditionalTextBlockObject& candidate);
};
