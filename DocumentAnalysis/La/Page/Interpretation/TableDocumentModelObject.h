#pragma once

// A table of a page interpretation (kind 5): the structure the table extractor
// found, with the quality it gave it, and the paragraphs around it. Its quality is
// the table's; the captions only widen its rectangle.

#include "Page/Interpretation/CaptionParagraphs.h"
#include "Page/Interpretation/DocumentModelObject.h"
#include "Page/Interpretation/TableModelStructure.h"
#include "OxObj/Exception.h"
#include "UnSup/Quality.h"

class CTableDocumentModelObject : public CCaptionedDocumentModelObject {
public:
    // A new table over a counted reference to the structure; internal error
    // ("TableDocumentModelObject" 141) for a null structure.
    static CTableDocumentModelObject* Create(CTableModelStructure* structure, CQuality tableQuality);

    // A new counted reference to the structure.
    OxObj::CPtr<CTableModelStructure> GetTable() const { return structure; }
    CTableModelStructure* Structure() const { return structure.Get(); }

    // The rectangle (table and captions); the quality becomes TableQuality.
    void Finish();

    CQuality Quality() const {
        OX_ASSERT(isFinished);
        return quality;
    }
    const CRectangularArea& TableRect() const { return tableRect; }
    CQuality TableQuality() const { return tableQuality; }

private:
    CTableDocumentModelObject();

    CQuality quality;
    CRectangularArea tableRect;
    OxObj::CPtr<CTableModelStructure> structure;
    CQuality tableQuality;
};
