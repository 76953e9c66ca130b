/*
 * Queues the nested searches for an area: first one on a deskewed copy, if skewed pages are
 * allowed and the copy qualifies, then the plain one. The base class is initialized last, once
 * both are set up.
 */
#include "Models/Search/SkewedLayoutDocumentModelGenerator.h"

#include <cmath>

CDocumentModelInstancePtr CSkewedLayoutDocumentModelGenerator::MakeConvertedInstance(CNestedLayoutGenerator& generator,
                                                                                     CDocumentModelInstance* instance) {
    return new CSkewedLayoutDocumentModelInstance(generator.Context().Region, generator.GetStore(), instance,
                                                  generator.GetOuterStore(), report);
}

void CSkewedLayoutDocumentModelGenerator::Initialize() {
    if (Context().AllowedModels & SkewedPage) {
        SetUpDeskewedSearch();
    }
    SetUpPlainSearch(SkewedPage);
    CNestedLayoutSearch::Initialize();
}

void CSkewedLayoutDocumentModelGenerator::SetUpDeskewedSearch() {
    if (Context().Store->GetImageView().HasSkewRotation()) {
        return;
    }
    int factor = 1;
    OxObj::CPtr<CImagesAndObjectsStore> copy = PrepareCopy(1, false, true, factor);
    if (copy.IsNull() || copy->ImageView.IsNull()) {
        OX_INTERNAL_ERROR_AT("SkewedLayoutDocumentModelGenerator", 360);
        return;
    }
    const CImageForAnalysis& view = *copy->ImageView;
    // The copy is dropped when its angle is too small, leaving only the plain search: a tangent of
    // 0.007 passes the CJK limit of 0.005 but fails the other limit of 0.01.
    if (!view.HasSkewRotation() || std::fabs(view.GetSkewTangent()) < MinimumSkewTangent(Context().IsCJK())) {
        return;
    }
    OxObj::CPtr<IDocumentModelRequest> request = NestedRequest(*copy);
    if (request) {
        request->SetStore(copy.Get());
    }
    AddCopySearch(*copy, request.Get(), NestedRegion(*copy, factor), SkewedPage, true);
}
