/*
 * Keeps a barcode's own rectangle apart from the object's rectangle. Create stores the barcode and
 * its rectangle, and UpdateRect then has to run before the object's rectangle covers them.
 */
#include "Page/Interpretation/BarcodeDocumentModelObject.h"

#include "OxObj/Exception.h"
#include "Core/Session/UniqueIdGenerator.h"

namespace {

thread_local CUniqueIdGenerator barcodeIds;

} // namespace

CBarcodeDocumentModelObject::CBarcodeDocumentModelObject()
    : CDocumentModelObject(DMOK_Barcode, barcodeIds.GetNextId()) {}

CBarcodeDocumentModelObject* CBarcodeDocumentModelObject::Create(const CRectangularArea& rect,
                                                                 CLocatedBarcode* barcode) {
    if (barcode == nullptr) {
        OX_INTERNAL_ERROR_AT("BarcodeDocumentModelObject", 109);
        return nullptr;
    }
    CBarcodeDocumentModelObject* object = new CBarcodeDocumentModelObject();
    object->barcodeRect = rect;
    object->barcode = barcode;
    return object;
}

// Starts from barcodeRect, not from the current rectangle, so a repeated call does not carry over
// old captions.
void CBarcodeDocumentModelObject::UpdateRect() { SetRect(captions.UniteWith(barcodeRect)); }
