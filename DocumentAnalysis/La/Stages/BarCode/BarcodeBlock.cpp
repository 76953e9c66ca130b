/*
 * Ties one barcode's rectangle to its own image, converting the rectangle to image coordinates
 * once so that ink counts can go straight to the image.
 */
#include "Stages/BarCode/BarcodeBlock.h"

#include "OxObj/Exception.h"

namespace Barcodes {

CBarcodeBlock::CBarcodeBlock(const OxObj::CRect& pageRect, COMRImage* areaImage, IBarcodeParameters* parameters)
    : params(parameters), image(areaImage), rect(pageRect) {
    if (parameters == nullptr || areaImage == nullptr) {
        OX_INTERNAL_ERROR_AT("BarcodeBlock", 30);
        return;
    }
    // From here on rect is in image coordinates, as GetBlackCount expects; a page rectangle must
    // pass through RectFromPage first.
    image->RectFromPage(rect);
}

int CBarcodeBlock::GetBlackCount(const OxObj::CRect& area, OxObj::CArray<Image::CRLEPair>* buffer) {
    if (area.IsEmpty()) {
        // An empty area holds no ink; the image refuses empty rectangles.
        if (buffer != nullptr) {
            buffer->Empty();
        }
        return 0;
    }
    return image->GetBlackCount(area, buffer);
}

} // namespace Barcodes
