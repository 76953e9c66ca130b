/*
 * Answers the analysis side's questions about a page image by asking the host document anew on
 * each call; no answer is cached. Size, skew and steps come from the document itself, the
 * resolutions from the information of its image. Document() and ImageInfo() check the pointers on
 * the way, so the getters need no null tests of their own.
 */
#include "Page/Images/HostAnalysisImageDocument.h"

#include "OxObj/Array.h"
#include "OxObj/Exception.h"

namespace {

const int noTransformation = -1;

} // namespace

CHostAnalysisImageDocument::CHostAnalysisImageDocument(Image::IImageDocument* document) : document(document) {}

Image::IImageDocument& CHostAnalysisImageDocument::Document() const {
    if (document.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object", 252);
    }
    return *const_cast<Image::IImageDocument*>(document.Get());
}

OxObj::CPtr<Image::IImageInfo> CHostAnalysisImageDocument::ImageInfo() const {
    Image::IImage* image = Document().GetImage();
    if (image == nullptr) {
        OX_INTERNAL_ERROR_AT("Object", 252);
    }
    OxObj::CPtr<Image::IImageInfo> info(image->GetInfo());
    if (info.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object", 252);
    }
    return info;
}

int CHostAnalysisImageDocument::GetWidth() const { return Document().GetWidth(); }

int CHostAnalysisImageDocument::GetHeight() const { return Document().GetHeight(); }

int CHostAnalysisImageDocument::GetHorizontalResolution() const { return ImageInfo()->GetHorizontalResolution(); }

int CHostAnalysisImageDocument::GetVerticalResolution() const { return ImageInfo()->GetVerticalResolution(); }

void CHostAnalysisImageDocument::GetSkewAngle(int& numerator, int& denominator) const {
    const OxObj::rational skew = Document().GetSkew();
    numerator = skew.numerator;
    denominator = skew.denominator;
}

int CHostAnalysisImageDocument::GetTransformation(int& numerator, int& denominator) const {
    OxObj::CArray<Image::CImageTransformation> steps;
    Document().GetTransformations(steps);
    // 0 / 1 stays in place when no skew rotation is found, so the caller gets a valid fraction of
    // zero degrees.
    numerator = 0;
    denominator = 1;
    // The first skew rotation decides, even with other steps after it; a skew rotation followed by
    // another kind still reports the skew rotation.
    for (const Image::CImageTransformation& step : steps) {
        if (step.Kind == Image::TK_SkewRotation) {
            numerator = step.Angle.numerator;
            denominator = step.Angle.denominator;
            return Image::TK_SkewRotation;
        }
    }
    return steps.IsEmpty() ? noTransformation : steps.Last().Kind;
}
