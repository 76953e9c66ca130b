/*
 * Computes the quality, the objects region and the analysis result of an instance lazily, each
 * through a hook of the derived class, and keeps what the hook answered. The weight stays outside
 * the cached quality, so the search can change it at any time.
 */
#include "Models/Search/DocumentModelInstance.h"

#include "Core/Session/UniqueIdGenerator.h"

namespace {
thread_local CUniqueIdGenerator instanceIds;
}

CDocumentModelInstance::CDocumentModelInstance(const Rgn::CRegion& region, CImagesAndObjectsStore* store)
    : id(instanceIds.GetNextId()), region(region), store(store) {
    if (!store) {
        OX_INTERNAL_ERROR_AT("DocumentModelInstance", 30);
    }
}

void CDocumentModelInstance::Serialize(OxObj::CArchive& /*archive*/) {
    OX_INTERNAL_ERROR_AT("DocumentModelInstance", 36);
}

CQuality CDocumentModelInstance::GetQuality() {
    if (!cachedQuality.IsSet()) {
        cachedQuality = CalculateQuality();
        // A hook that answers an unset quality is reported, and would run again on the next call.
        if (!cachedQuality.IsSet()) {
            OX_INTERNAL_ERROR_AT("DocumentModelInstance", 44);
        }
    }
    return cachedQuality;
}

CQuality CDocumentModelInstance::GetAdjustedQuality() {
    // Weight 1024 leaves the quality as it is; quality 800 with weight 512 gives 409600 >> 10 =
    // 400.
    const std::int64_t product = static_cast<std::int64_t>(static_cast<int>(GetQuality())) * static_cast<int>(weight);
    return CQuality(static_cast<int>(product >> 10));
}

const Rgn::CRegion& CDocumentModelInstance::ObjectsRegion() {
    // A separate flag is needed because an empty region is a valid answer.
    if (!objectsRegionComputed) {
        objectsRegion = GetObjectsRegion();
        objectsRegionComputed = true;
    }
    return objectsRegion;
}

OxObj::CPtr<CDocumentAnalysisResult> CDocumentModelInstance::GetResult() {
    if (cachedResult.IsNull()) {
        cachedResult = CreateAnalysisResult();
        if (cachedResult.IsNull()) {
            OX_INTERNAL_ERROR_AT("DocumentModelInstance", 67);
        }
    }
    return cachedResult;
}

Rgn::CRegion WrappedObjectsRegion(const CDocumentModelInstancePtr& inner) {
    if (inner.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object", 252);
        return Rgn::CRegion();
    }
    return inner->ObjectsRegion();
}
