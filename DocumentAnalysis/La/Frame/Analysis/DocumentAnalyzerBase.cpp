/*
 * Runs the fixed sequence from an attached request to an analysis result and works out what the
 * overridable steps are given: the region, the model mask, the generation flags and the model
 * area. The request is the shared state; each step reads it through GetRequest, so it must be
 * attached before Analyze.
 */
#include "Frame/Analysis/DocumentAnalyzerBase.h"

#include "Frame/Analysis/AnalysisStages.h"

// Defined here because the header only declares IPageModelInstance, and releasing the pointer
// needs the full type. The instance goes before the result.
CAnalysisResultRecord::~CAnalysisResultRecord() {
    Instance.Release();
    Result.Release();
}

CDocumentAnalyzerBase::CDocumentAnalyzerBase(const CProgressRange& range) : monitor(range) {}

CDocumentAnalyzerBase::~CDocumentAnalyzerBase() = default;

void CDocumentAnalyzerBase::AttachRequest(CDocumentAnalyzerRequest* attached) {
    if (attached == nullptr) {
        OX_INTERNAL_ERROR_AT("DocumentAnalyzerBase", 31);
        return;
    }
    request = attached;
}

CDocumentAnalyzerRequest& CDocumentAnalyzerBase::GetRequest() const {
    if (request.IsNull()) {
        OX_INTERNAL_ERROR_AT("DocumentAnalyzerBase", 40);
        OxObj::ThrowUserException();
    }
    return *request;
}

OxObj::CPtr<CDocumentAnalysisResult> CDocumentAnalyzerBase::Analyze() {
    CDocumentAnalyzerRequest& current = GetRequest();
    const Rgn::CRegion region = GetAnalysisRegion();
    PrepareImagesAndObjects(region, !current.HasCJKLanguage(), !current.IsProcessingFlag80000Set(),
                            current.IsInversionCheckOn());
    DetectOrientation(current.IsOrientationCheckOn());
    DWORD allowedModels = 0;
    DWORD generationFlags = 0;
    ChooseModels(allowedModels, generationFlags);
    // The model area is worked out after the preparation step because it reads the resolutions and
    // the page rectangle of the request's store.
    GenerateDocumentModels(GetModelArea(), allowedModels, generationFlags);
    CAnalysisResultRecord record;
    BuildResult(record);
    return record.Result;
}

void CDocumentAnalyzerBase::ChooseModels(DWORD& allowedModels, DWORD& generationFlags) const {
    const CDocumentAnalyzerRequest& current = GetRequest();
    const DWORD flags = current.GetProcessingFlags();
    DWORD mask = DefaultDocumentModelMask;
    DWORD generation = 0;
    if (current.UsesLegacyBlocksOnly()) {
        mask = LA7Blocks;
        generation = 6;
    }
    // Flag bits 0x8 and 0x10 switch a generation bit off by being set. With neither set the value
    // is 0x4 | 0x2 = 6; with 0x8 alone it is 2. Legacy blocks start from 6, so there the two bits
    // change nothing.
    if (!HasGenerationFlag8()) {
        generation |= 0x4;
    }
    if (!HasGenerationFlag10()) {
        generation |= 0x2;
    }
    if (current.HasThaiOrJapaneseLanguage()) {
        generation |= 0x40;
    }
    if (current.GetImageDocument()->HasCleanBackground()) {
        generation |= 0x80;
    }
    if ((flags & 0x2000000) != 0) {
        generation |= 0x200;
    }
    if (HasLegacyModelFlag()) {
        mask &= LA7Blocks;
    }
    // Bit 0x40000 forbids the shadow model, bit 0x20000 the two-page model.
    DWORD permitted = (flags & 0x40000) != 0 ? DefaultDocumentModelMask & ~DWORD(Shadow) : DefaultDocumentModelMask;
    if ((flags & 0x20000) != 0) {
        permitted &= ~DWORD(MultiplePages);
    }
    mask &= permitted;
    // One of the two models is removed in either case, so LegalPreprinted and CJK are not allowed
    // together.
    mask &= current.HasCJKLanguage() ? ~DWORD(LegalPreprinted) : ~DWORD(CJK);
    allowedModels = mask;
    generationFlags = generation;
}

Rgn::CRegion CDocumentAnalyzerBase::GetAnalysisRegion() const {
    OxObj::CArray<OxObj::CRect> rects;
    GetRequest().GetRegion()->GetRects(rects);
    return Rgn::CRegion(rects);
}

Rgn::CRegion CDocumentAnalyzerBase::GetModelArea() const {
    const CImagesAndObjectsStore& store = *GetRequest().GetStore();
    const int imageResolution = store.GetImageView().GetResolution();
    const CExtractedImageObjects& objects = store.GetExtractedObjects();
    const int extractionResolution = objects.ExtractionResolution();
    if (extractionResolution <= 0 || extractionResolution > imageResolution) {
        OX_INTERNAL_ERROR_AT("DocumentAnalyzerBase", 120);
        OxObj::ThrowUserException();
    }
    // The check above keeps the divisor positive and the factor at least 1. An image at 300 with
    // extraction at 100 gives 3, and the area shrinks to a third in both directions.
    const int factor = imageResolution / extractionResolution;
    Rgn::CRegion area = GetAnalysisRegion();
    store.ConvertRegionFromPage(area);
    if (factor != 1) {
        area.Scale(1, factor, 1, factor);
    }
    const CRectangularArea& page = objects.PageRect();
    const OxObj::CRect pageRect(page.left, page.top, page.right, page.bottom);
    Rgn::CRegion inside;
    Rgn::Intersect(inside, area, Rgn::CRegion(pageRect));
    if (inside.IsEmpty()) {
        return Rgn::CRegion(pageRect);
    }
    return inside;
}
