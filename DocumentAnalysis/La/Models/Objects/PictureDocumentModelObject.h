#pragma once

// A picture of a page interpretation (kind 7): the picture's area and the quality
// the picture extractor gave it, the lines found inside it, and the paragraphs
// around it. Finish rates the picture with its captions.

#include "Models/Objects/CaptionParagraphs.h"
#include "Models/Objects/DocumentModelObject.h"
#include "OxObj/Exception.h"
#include "Src/Regions/RegionN.h"

class CLineDocumentModelObject;

class CPictureDocumentModelObject : public CDocumentModelObject {
public:
    // A new picture over a copy of the region; its picture rectangle is the region's
    // bounding rectangle.
    static CPictureDocumentModelObject* Create(const Rgn::CRegion& region, CQuality pictureQuality,
                                               const CParagraphArray& relatedParagraphs,
                                               const OxObj::CArray<CLineDocumentModelObject*>& innerLines);

    // Each replaces its caption list by a copy sorted by top edge; clears IsFinished.
    void SetHeaderParagraphs(const CParagraphArray& paragraphs);
    void SetFooterParagraphs(const CParagraphArray& paragraphs);
    void SetLeftCaptions(const CParagraphArray& paragraphs);
    void SetRightCaptions(const CParagraphArray& paragraphs);
    // The rectangle (picture and captions) and the quality (picture times captions).
    void Finish();

    bool IsFinished() const { return isFinished; }
    CQuality Quality() const {
        OX_ASSERT(isFinished);
        return quality;
    }
    const CRectangularArea& PictureRect() const { return pictureRect; }
    const Rgn::CRegion& Region() const { return region; }
    CQuality PictureQuality() const { return pictureQuality; }
    // Paragraphs claimed as captions by any picture hypothesis of the same rectangle.
    const CParagraphArray& RelatedParagraphs() const { return relatedParagraphs; }
    // Text lines inside the picture area.
    const OxObj::CArray<CLineDocumentModelObject*>& InnerLines() const { return innerLines; }
    const CCaptionParagraphs& Captions() const { return captions; }

private:
    CPictureDocumentModelObject();

    CQuality quality;
    CRectangularArea pictureRect;
    Rgn::CRegion region;
    CQuality pictureQuality;
    CParagraphArray relatedParagraphs;
    OxObj::CArray<CLineDocumentModelObject*> innerLines;
    CCaptionParagraphs captions;
    bool isFinished = false;
};
