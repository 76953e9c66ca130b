#pragma once

// The four caption groups around a table, picture or barcode: header paragraphs
// above it, footer paragraphs below it and captions on its left and right, each
// sorted by top edge. The paragraphs are not owned.

#include "Page/Interpretation/DocumentModelObject.h"
#include "OxObj/Array.h"
#include "UnSup/Quality.h"
#include "Export/RectangularArea.h"

class CParagraphDocumentModelObject;

using CParagraphArray = OxObj::CArray<CParagraphDocumentModelObject*>;

struct CCaptionParagraphs {
    CParagraphArray HeaderParagraphs;
    CParagraphArray FooterParagraphs;
    CParagraphArray LeftCaptions;
    CParagraphArray RightCaptions;

    // Each setter replaces its list by a copy of the array sorted by top edge.
    void SetHeaderParagraphs(const CParagraphArray& paragraphs);
    void SetFooterParagraphs(const CParagraphArray& paragraphs);
    void SetLeftCaptions(const CParagraphArray& paragraphs);
    void SetRightCaptions(const CParagraphArray& paragraphs);

    // The union of the rectangle with every paragraph of the four lists, in the
    // order header, footer, left, right.
    CRectangularArea UniteWith(const CRectangularArea& rect) const;
    // The weighted mean of the set ratings of the non-empty lists (header, footer,
    // left, right), each weighted by its height; the maximum when all are empty.
    CQuality CalculateCaptionQuality() const;
};

// The height of an ordered paragraph list: the first paragraph's top to the last
// one's bottom, 0 for an empty list.
int GetParagraphListHeight(const CParagraphArray& paragraphs);

// Base of the kinds with caption groups (tables, pictures, barcodes): the groups and
// the finished flag that every caption setter clears.
class CCaptionedDocumentModelObject : public CDocumentModelObject {
public:
    // Each replaces its list by a copy sorted by top edge; clears IsFinished.
    void SetHeaderParagraphs(const CParagraphArray& paragraphs);
    void SetFooterParagraphs(const CParagraphArray& paragraphs);
    void SetLeftCaptions(const CParagraphArray& paragraphs);
    void SetRightCaptions(const CParagraphArray& paragraphs);

    const CCaptionParagraphs& Captions() const { return captions; }
    bool IsFinished() const { return isFinished; }

protected:
    using CDocumentModelObject::CDocumentModelObject;

    CCaptionParagraphs captions;
    bool isFinished = false;
};
