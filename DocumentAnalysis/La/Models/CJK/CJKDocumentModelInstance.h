#pragma once

// The reading of a CJK page that mixes blocks of horizontal and of vertical text: the
// best readings of the horizontal blocks on the page and of the vertical blocks on
// the page turned by a quarter turn (the prepared store), joined into one, with the
// results of the vertical blocks turned back onto the page.

#include "Models/Search/DocumentModelInstance.h"
#include "OxObj/Array.h"

class CCJKDocumentModelInstance : public CDocumentModelInstance {
public:
    // Internal errors ("CJKDocumentModelInstance" 47, 51, 55) for a null page store, a
    // null horizontal or a null vertical instance.
    CCJKDocumentModelInstance(const Rgn::CRegion& region, CImagesAndObjectsStore* store,
                              const OxObj::CArray<CDocumentModelInstancePtr>& horizontal,
                              const OxObj::CArray<CDocumentModelInstancePtr>& vertical,
                              CImagesAndObjectsStore* pageStore, CImagesAndObjectsStore* preparedStore);

    // The median of the children's text heights, those not measured left out; -1 when
    // none is measured.
    int GetTextHeight() const override;
    // The median of the children's line spans, those not measured left out; -1 when
    // none is measured.
    int GetLineSpan() const override;

    const OxObj::CArray<CDocumentModelInstancePtr>& HorizontalInstances() const { return horizontal; }
    const OxObj::CArray<CDocumentModelInstancePtr>& VerticalInstances() const { return vertical; }

protected:
    CQuality CalculateQuality() override;
    OxObj::CPtr<CDocumentAnalysisResult> CreateAnalysisResult() override;
    Rgn::CRegion GetObjectsRegion() override;

private:
    OxObj::CArray<CDocumentModelInstancePtr> horizontal;
    OxObj::CArray<CDocumentModelInstancePtr> vertical;
    OxObj::CPtr<CImagesAndObjectsStore> pageStore;
    OxObj::CPtr<CImagesAndObjectsStore> preparedStore;

    // The rectangle of the turned page that the quarter-turn mappings take as reference.
    OxObj::CRect TurnedPageRect() const;
};

// A found block of the turned page as a block of the page: text, table and picture
// blocks through the quarter-turn tools, and barcode blocks with their region, their
// rectangle and their read value (the characters' rectangles too) turned back.
OxObj::CPtr<CFoundBlock> TurnFoundBlockBackToPage(const OxObj::CRect& turnedPage, const CFoundBlock& block);
