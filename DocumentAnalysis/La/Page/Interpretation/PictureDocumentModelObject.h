#pragma once

// A picture of a page interpretation (kind 7): the picture's area and the quality
// the picture extractor gave it, the separators that frame it and the lines found
// inside it. Finish rates the picture with its captions.

#include "Page/Interpretation/CaptionParagraphs.h"
#include "Page/Interpretation/DocumentModelObject.h"
#include "OxObj/Exception.h"
#include "Core/Regions/RegionN.h"

class CImageObject;
class CLineDocumentModelObject;

class CPictureDocumentModelObject : public CCaptionedDocumentModelObject {
public:
    // A new picture over a copy of the region; its picture rectangle is the region's
    // bounding rectangle.
    static CPictureDocumentModelObject* Create(const Rgn::CRegion& region, CQuality pictureQuality,
                                               const OxObj::CArray<const CImageObject*>& frameSeparators,
                                               const OxObj::CArray<CLineDocumentModelObject*>& innerLines);

    // The rectangle (picture and captions) and the quality (picture times captions).
    void Finish();

    CQuality Quality() const {
        OX_ASSERT(isFinished);
        return quality;
    }
    const CRectangularArea& PictureRect() const { return pictureRect; }
    const Rgn::CRegion& Region() const { return region; }
    CQuality PictureQuality() const { return pictureQuality; }
    // The separators of a separator box that frames the picture exactly (not owned).
    const OxObj::CArray<const CImageObject*>& FrameSeparators() const { return frameSeparators; }
    // Text lines inside the picture area.
    const OxObj::CArray<CLineDocumentModelObject*>& InnerLines() const { return innerLines; }
    // Whether the picture is a diagram of framed boxes joined by arrows: the ruling
    // of its boxes is the drawing's, not a table's.
    bool IsDiagram() const { return diagram; }
    void SetDiagram(bool value) { diagram = value; }

private:
    CPictureDocumentModelObject();

    CQuality quality;
    CRectangularArea pictureRect;
    Rgn::CRegion region;
    CQuality pictureQuality;
    OxObj::CArray<const CImageObject*> frameSeparators;
    OxObj::CArray<CLineDocumentModelObject*> innerLines;
    bool diagram = false;
};
