/*
 * Wraps one inner reading: it forwards the text measures and the region to that reading, and adds
 * the shadow rating to its quality and the unshaded rectangle to its result.
 */
#include "Models/ShadowPages/ShadowDocumentModelInstance.h"

CShadowPageInstance::CShadowPageInstance(const Rgn::CRegion& region, CImagesAndObjectsStore* store,
                                         CDocumentModelInstance* inner, CQuality shadowQuality, int weight,
                                         const CRectangularArea& unshadedRect)
    : CShadowDocumentModelInstance(region, store), inner(inner), shadowQuality(shadowQuality), shadowWeight(weight),
      unshadedRect(unshadedRect) {
    if (!shadowQuality.IsSet()) {
        OX_INTERNAL_ERROR_AT("ShadowDocumentModelInstance", 38);
    }
    if (weight < 1 || weight > 16) {
        OX_INTERNAL_ERROR_AT("ShadowDocumentModelInstance", 39);
    }
}

CDocumentModelInstance& CShadowPageInstance::Inner() const {
    if (inner.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object", 252);
    }
    return *inner;
}

int CShadowPageInstance::GetTextHeight() const { return Inner().GetTextHeight(); }

int CShadowPageInstance::GetLineSpan() const { return Inner().GetLineSpan(); }

// This is the inner reading's region, not the larger context region passed to the constructor.
Rgn::CRegion CShadowPageInstance::GetRegion() const { return Inner().GetRegion(); }

// With shadow quality 900, weight 8 and inner 640, m is (8192 + 10240) / 24 = 768 and the result
// is 675. CShadowCandidate::GetQualityBound repeats this formula.
CQuality CShadowPageInstance::CombineQualities(CQuality shadowQuality, int weight, CQuality inner) {
    const CQuality m = CQuality::Combine(CQuality(CQuality::Maximum), weight, inner, 16);
    return CQuality(static_cast<int>(shadowQuality) * static_cast<int>(m) >> 10);
}

CQuality CShadowPageInstance::CalculateQuality() {
    return CombineQualities(shadowQuality, shadowWeight, Inner().GetAdjustedQuality());
}

OxObj::CPtr<CDocumentAnalysisResult> CShadowPageInstance::CreateAnalysisResult() {
    // A null result is passed on as it is.
    OxObj::CPtr<CDocumentAnalysisResult> result = Inner().GetResult();
    if (!result.IsNull()) {
        result->SecondRect = CRect16::FromRect(unshadedRect.ToRect());
    }
    return result;
}
