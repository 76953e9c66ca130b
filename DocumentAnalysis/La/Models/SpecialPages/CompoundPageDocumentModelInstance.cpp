/*
 * Combines the finished readings of several page parts into one: the constructor stores the parts
 * in the order given, and the result and the objects region are each gathered by walking that
 * list.
 */
#include "Models/SpecialPages/CompoundPageDocumentModelInstance.h"

#include "OxObj/Exception.h"

CCompoundPageInstance::CCompoundPageInstance(const Rgn::CRegion& region, CImagesAndObjectsStore* store,
                                             const std::vector<CDocumentModelInstance*>& parts, CQuality quality)
    : CCompoundPageDocumentModelInstance(region, store), quality(quality) {
    if (parts.size() < 2) {
        OX_INTERNAL_ERROR_AT("CompoundPageInstance", 20);
    }
    for (CDocumentModelInstance* part : parts) {
        // The parameter hides the member of the same name, hence the explicit this.
        this->parts.emplace_back(part);
    }
}

OxObj::CPtr<CDocumentAnalysisResult> CCompoundPageInstance::CreateAnalysisResult() {
    OxObj::CPtr<CDocumentAnalysisResult> result(new CDocumentAnalysisResult());
    for (const CDocumentModelInstancePtr& part : parts) {
        OxObj::CPtr<CDocumentAnalysisResult> own = part->GetResult();
        if (own.IsNull()) {
            OX_INTERNAL_ERROR_AT("CompoundPageInstance", 40);
            // Should the error macro return, this skips the null dereference below and the
            // remaining parts still contribute.
            continue;
        }
        CDocumentAnalysisResult::CopyBlocksTo(*own, *result);
    }
    return result;
}

Rgn::CRegion CCompoundPageInstance::GetObjectsRegion() {
    Rgn::CRegion united;
    for (const CDocumentModelInstancePtr& part : parts) {
        // A fresh target keeps the union from overwriting its own input.
        Rgn::CRegion next;
        Rgn::Unite(next, united, part->ObjectsRegion());
        united = std::move(next);
    }
    return united;
}
