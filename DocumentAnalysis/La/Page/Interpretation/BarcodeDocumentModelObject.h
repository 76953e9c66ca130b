#pragma once

// A barcode of a page interpretation (kind 8): the barcode's own rectangle, the
// barcode the locators found, and the paragraphs around it.

#include "Page/Interpretation/CaptionParagraphs.h"
#include "Page/Interpretation/DocumentModelObject.h"
#include "OxObj/Object.h"
#include "Page/Results/BarcodeText.h"

// A barcode found by the barcode locators, as the page interpretation sees it: its
// recognised value, null while nothing was read.
class CLocatedBarcode : public OxObj::CFastObject {
public:
    virtual Barcodes::CBarcodeText* GetBarcodeText() const = 0;
};

class CBarcodeDocumentModelObject : public CDocumentModelObject {
public:
    // A new barcode object with a counted reference to the barcode; internal error
    // ("BarcodeDocumentModelObject" 109) for a null barcode.
    static CBarcodeDocumentModelObject* Create(const CRectangularArea& rect, CLocatedBarcode* barcode);

    // The rectangle becomes the union of the barcode rectangle and every caption
    // paragraph (header, footer, left, right).
    void UpdateRect();

    const CRectangularArea& BarcodeRect() const { return barcodeRect; }
    CLocatedBarcode* Barcode() const { return barcode.Get(); }
    CCaptionParagraphs& Captions() { return captions; }
    const CCaptionParagraphs& Captions() const { return captions; }

private:
    CBarcodeDocumentModelObject();

    CRectangularArea barcodeRect;
    OxObj::CPtr<CLocatedBarcode> barcode;
    CCaptionParagraphs captions;
};
