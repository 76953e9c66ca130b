#pragma once

// The host's page image document seen as the analysis image document: size and
// resolution from its black-and-white image, the skew angle it carries and the
// skew rotation among the steps it was made with.

#include "Page/Images/AnalysisImageDocument.h"
#include "Host/ImageDocument.h"
#include "OxObj/Object.h"

class CHostAnalysisImageDocument : public IAnalysisImageDocument {
public:
    // Takes a reference to the host document; a null document is an internal error
    // ("Object" 252) at first use.
    explicit CHostAnalysisImageDocument(Image::IImageDocument* document);

    int GetWidth() const override;
    int GetHeight() const override;
    // From the information of the document's image; internal error "Object" 252 when
    // the document has no image.
    int GetHorizontalResolution() const override;
    int GetVerticalResolution() const override;
    void GetSkewAngle(int& numerator, int& denominator) const override;
    // The skew-rotation kind with its angle when one of the steps that made the
    // document is a skew rotation; otherwise the kind of the last step, -1 for none.
    int GetTransformation(int& numerator, int& denominator) const override;
    Image::IImageDocument* GetHostDocument() const override { return document.Get(); }

private:
    OxObj::CPtr<Image::IImageDocument> document;

    Image::IImageDocument& Document() const;
    // The information of the document's black-and-white image, held while in use.
    OxObj::CPtr<Image::IImageInfo> ImageInfo() const;
};
