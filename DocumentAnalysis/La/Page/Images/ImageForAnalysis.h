#pragma once

// The analysis view of one page image: the host's image document, the binarised
// run-length image the stages work on and the tangent of the page's skew angle.

#include "Page/Images/AnalysisImageDocument.h"
#include "OxObj/Object.h"
#include "Core/RunLength/RLEImage.h"

class CImageForAnalysis : public OxObj::CObject {
public:
    // Takes a reference to the document; the tangent of its skew angle is computed
    // once. A null document is an internal error ("Object" 252) at first use.
    explicit CImageForAnalysis(IAnalysisImageDocument* document);
    // The same over the host's image document.
    explicit CImageForAnalysis(Image::IImageDocument* document);

    // The host's image document; null when the view was made over another document.
    Image::IImageDocument* GetImageDocument() const { return Document().GetHostDocument(); }

    // The common resolution; internal error "ImageInfo" 41 when the horizontal and
    // vertical resolutions differ.
    int GetResolution() const;
    // Internal error "ImageForAnalysis" 59 while none is set.
    CRLEImageData* GetBinarisedImage() const;
    void SetBinarisedImage(const OxObj::CPtr<CRLEImageData>& image) { binarisedImage = image; }
    double GetSkewTangent() const { return skewTangent; }
    // True when the document was made by a skew rotation; its angle must then equal the
    // skew angle (internal error "ImageDocument" 182 otherwise).
    bool HasSkewRotation() const;

private:
    OxObj::CPtr<IAnalysisImageDocument> document;
    OxObj::CPtr<CRLEImageData> binarisedImage;
    double skewTangent = 0;

    const IAnalysisImageDocument& Document() const;
};

// True for a null image; otherwise the size must be positive and the width below
// 32767, and every row must be a valid run-length row for the width, preceded by a
// terminator and holding the terminator only as its last word.
bool IsValidRunLengthImage(const CRLEImageData* image);
