#pragma once

// A running title (kind 2): the line clones that the running-titles model gives it
// and the two qualities of its hypothesis; its rectangle is the one given at creation.

#include "Page/Interpretation/LineDocumentModelObject.h"

class CRunningTitleDocumentModelObject : public CDocumentModelObject {
public:
    static CRunningTitleDocumentModelObject* Create(const CRectangularArea& rect);

    // The lines (not owned).
    OxObj::CArray<CLineDocumentModelObject*>& Lines() { return lines; }
    const OxObj::CArray<CLineDocumentModelObject*>& Lines() const { return lines; }
    CQuality Quality() const { return quality; }
    void SetQuality(CQuality value) { quality = value; }
    CQuality SecondaryQuality() const { return secondaryQuality; }
    void SetSecondaryQuality(CQuality value) { secondaryQuality = value; }

private:
    CRunningTitleDocumentModelObject();

    CQuality quality;
    CQuality secondaryQuality;
    OxObj::CArray<CLineDocumentModelObject*> lines;
};
