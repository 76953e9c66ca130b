/*
 * Gives the stages one checked view of a page image: its resolution, its binarised runs and its
 * skew. The skew tangent is computed in the constructor, while the binarised image has to be set
 * before it is first asked for. IsValidRunLengthImage stands apart from the view and walks the run
 * data word by word to check its structure.
 */
#include "Page/Images/ImageForAnalysis.h"

#include <cmath>
#include <cstdint>

#include "Page/Images/HostAnalysisImageDocument.h"
#include "OxObj/Exception.h"

namespace {

const long double radiansPerDegree = 0.017453292519943295L;
// A skew rotation in the document's transformation description.
const int skewRotationKind = 1;
const int largestImageWidth = 32767;

} // namespace

CImageForAnalysis::CImageForAnalysis(IAnalysisImageDocument* imageDocument) : document(imageDocument) {
    int numerator = 0;
    int denominator = 1;
    Document().GetSkewAngle(numerator, denominator);
    // The fraction is divided in long double, so an angle of 1 / 2 is half a degree and not an
    // integer zero.
    skewTangent = static_cast<double>(std::tan(static_cast<long double>(numerator) / denominator * radiansPerDegree));
}

CImageForAnalysis::CImageForAnalysis(Image::IImageDocument* imageDocument)
    : CImageForAnalysis(new CHostAnalysisImageDocument(imageDocument)) {}

const IAnalysisImageDocument& CImageForAnalysis::Document() const {
    if (document.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object", 252);
    }
    return *document.Get();
}

int CImageForAnalysis::GetResolution() const {
    const int horizontal = Document().GetHorizontalResolution();
    const int vertical = Document().GetVerticalResolution();
    if (horizontal != vertical) {
        OX_INTERNAL_ERROR_AT("ImageInfo", 41);
    }
    return horizontal;
}

CRLEImageData* CImageForAnalysis::GetBinarisedImage() const {
    if (binarisedImage.IsNull()) {
        OX_INTERNAL_ERROR_AT("ImageForAnalysis", 59);
    }
    return const_cast<CRLEImageData*>(binarisedImage.Get());
}

bool CImageForAnalysis::HasSkewRotation() const {
    int a = 0;
    int b = 1;
    const int kind = Document().GetTransformation(a, b);
    if (kind != skewRotationKind) {
        return false;
    }
    int c = 0;
    int d = 1;
    Document().GetSkewAngle(c, d);
    // Cross products compare the two fractions exactly, whether reduced or not: 1 / 2 equals 2 / 4
    // because 1 x 4 = 2 x 2. The 64-bit factors keep the products from overflowing.
    if (static_cast<std::int64_t>(a) * d != static_cast<std::int64_t>(b) * c) {
        OX_INTERNAL_ERROR_AT("ImageDocument", 182);
    }
    return true;
}

bool IsValidRunLengthImage(const CRLEImageData* image) {
    if (image == nullptr) {
        return true;
    }
    const int width = image->Width();
    if (width <= 0 || image->Height() <= 0 || width >= largestImageWidth) {
        return false;
    }
    const RLELine::CRun* word = image->Rows();
    const RLELine::CRun* end = image->DataEnd();
    // This reads the word in front of the first row, so the image's storage must begin at least
    // one word before Rows().
    if (!(word - 1)->IsTerminator()) {
        return false;
    }
    for (int row = 0; row < image->Height(); row++) {
        int previousEnd = -1;
        while (true) {
            // Tested before the word is read, so a row that lacks its terminator gives false
            // instead of running past the data.
            if (word >= end) {
                return false;
            }
            if (word->IsTerminator()) {
                word++;
                break;
            }
            // Ends are exclusive and runs must leave a gap: after a run ending at 10, a start of
            // 10 is refused and 11 accepted. The initial -1 lets a row's first run start at 0, and
            // an end equal to the width is allowed.
            if (word->start <= previousEnd || word->start < 0 || word->start >= word->end || word->end > width) {
                return false;
            }
            previousEnd = word->end;
            word++;
        }
    }
    return true;
}
