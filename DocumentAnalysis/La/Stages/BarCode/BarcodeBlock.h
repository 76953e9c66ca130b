// The area of one barcode as the host's barcode recogniser reads it: the
// barcode kinds asked for, the area's rectangle in the coordinates of the
// area's own image, and a binarised image of just that area.
#pragma once

#include "Host/Params.h"
#include "OxObj/PtrOwner.h"
#include "Page/Results/BarcodeText.h"
#include "Page/Results/OMRImage.h"

namespace Barcodes {

class CBarcodeBlock : public IBarcodeImageBlock {
public:
    // Over the page rectangle, the area's image (owned) and the parameters
    // (a reference is kept). Missing parameters or image: internal error
    // "BarcodeBlock" 30.
    CBarcodeBlock(const OxObj::CRect& pageRect, COMRImage* image, IBarcodeParameters* params);

    IBarcodeParameters* GetParameters() override { return params.Get(); }
    OxObj::CRect GetRect() const override { return rect; }
    int GetResolution() const override { return image->GetResolution(); }
    // The black pixels of rect (the area's image coordinates); a buffer gets
    // the rectangle's run-length rows first, relative to rect.
    int GetBlackCount(const OxObj::CRect& area, OxObj::CArray<Image::CRLEPair>* buffer) override;
    int GetBlackCount() override { return GetBlackCount(rect, nullptr); }

    void RectToPage(OxObj::CRect& area) const override { image->RectToPage(area); }
    void RectFromPage(OxObj::CRect& area) const override { image->RectFromPage(area); }

private:
    OxObj::CPtr<IBarcodeParameters> params;
    OxObj::CPtrOwner<COMRImage> image;
    OxObj::CRect rect;
};

} // namespace Barcodes
