// The image operations of the operation runner that prepare or enhance a
// page's blocks: the preprocessing with enhancement, the image with
// straightened text lines, and the two enhancement steps the analysis
// operations run after their analysis.
//
// The block enhancer is a stage of its own.
// Where one is not in the library, a step that has work for it tells the
// caller with the named warning that the stage is not available and changes
// nothing; a step without work for it stays silent.
#include "Frame/Analysis/DocumentAnalyzerManager.h"

#include "Frame/Analysis/LayoutQueries.h"
#include "Core/Session/LAHeapManager.h"
#include "Stages/CorrectedImages/StraightLinesExpert.h"

namespace {

// Processing flag of a request whose found blocks are to be enhanced.
constexpr DWORD EnhanceBlocksFlag = 0x2000;
// Page-analysis attributes of the data built for an enhancement without a layout.
constexpr DWORD EnhancementDataAttributes = 0xF00000;
// The flag of the straightening parameters that the photo analysis and the
// straightening parameter set follow.
constexpr DWORD StraightenFlag = 0x1;
// Where the straightening's progress stands once the page is analysed.
constexpr int StraighteningAnalysedPosition = 30;

const WCHAR* const blockEnhancementStage = u"block enhancement";
const WCHAR* const pageLevelsStage = u"page levels";

bool HasPictureBlock(const CDocumentAnalysisResult& result) {
    for (int i = 0; i < result.GetBlockCount(); i++) {
        if (result.GetBlock(i)->GetKind() == FBK_Picture) {
            return true;
        }
    }
    return false;
}

} // namespace

void CDocumentAnalyzerManager::EnhanceBlocks(Image::IImageDocument*, CImagePreprocessingData*,
                                             const CRequestAndResultArray& analyses,
                                             const CPictureObjectArray& pictures, IPageLayout*, bool) {
    // The enhancer works on the pictures the analyses found (for requests that
    // ask for it) and on the given pictures; the layout's blocks only give it
    // the page's levels.
    bool work = !pictures.IsEmpty();
    for (const CRequestAndResult& analysis : analyses) {
        if (analysis.Request.IsNull() || analysis.Result.IsNull()) {
            OX_INTERNAL_ERROR_AT("Object", 245);
            return;
        }
        if ((analysis.Request->GetProcessingFlags() & EnhanceBlocksFlag) != 0 && HasPictureBlock(*analysis.Result)) {
            work = true;
        }
    }
    if (work) {
        WarnStageNotAvailable(blockEnhancementStage);
    }
}

void CDocumentAnalyzerManager::EnhanceResultBlocks(Image::IImageDocument*, CImagePreprocessingData*,
                                                   const CRequestAndResultArray& analyses, IPageLayout*, bool) {
    for (const CRequestAndResult& analysis : analyses) {
        if (analysis.Request.IsNull() || analysis.Result.IsNull()) {
            OX_INTERNAL_ERROR_AT("Object", 245);
            return;
        }
    }
    // The page's black and white levels are always measured.
    WarnStageNotAvailable(pageLevelsStage);
}

void CDocumentAnalyzerManager::PreprocessWithEnhancement(Image::IImageDocument* document, IPageLayout* layout,
                                                         const CLABlockArray& pictureBlocks) {
    CSessionParametersScope scope(*this, BuildPreprocessingParameterSet());
    CLAProgressMonitor monitor(MakeRange(0, 100));
    OxObj::CPtr<CImagePreprocessingData> data;
    if (layout != nullptr) {
        EnsurePreprocessingData(document, nullptr, layout);
        data = ReadPreprocessingData(layout);
    } else {
        OxObj::CPtr<IPageAnalysisParams> params;
        {
            CCallerMemoryScope callerMemory;
            params = OxObj::CreateObject<IPageAnalysisParams>(u"PageAnalysisParams");
            params->ModifyAttributes(0, EnhancementDataAttributes);
        }
        // Built for this call only: without a layout there is nowhere to keep it.
        data = BuildPreprocessingData(document, params.Get(),
                                      OxObj::CRect(0, 0, document->GetWidth(), document->GetHeight()));
    }
    CPictureObjectArray pictures;
    CollectPictureObjects(document, pictureBlocks, pictures);
    EnhanceBlocks(document, data.Get(), CRequestAndResultArray(), pictures, layout, false);
    ReportCancellation(monitor);
}

OxObj::CPtr<Image::IImage> CDocumentAnalyzerManager::CreateStraightenedLinesImage(Image::IImageDocument* document,
                                                                                  IPageAnalysisParams* params) {
    const CProgressRange range = MakeRange(0, 100);
    const bool straighten = params != nullptr && (params->GetAttributes() & StraightenFlag) != 0;
    CSessionParametersScope scope(*this, BuildStraightenedLinesParameterSet(straighten));
    OxObj::CPtr<IPageProcessingParams> processing = CreatePageProcessingParams();
    CDocumentTransform transform(document, nullptr);
    CRequestAndResult analysis;
    RunPhotoPreprocessingWithRestarts(transform, processing.Get(), analysis, straighten,
                                      CProgressSlice{range.From, range.To});
    if (analysis.Request.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object", 245);
        return OxObj::CPtr<Image::IImage>();
    }
    CLAProgressMonitor monitor(range);
    monitor.SetProgress(StraighteningAnalysedPosition);
    // An analysis without a result found no pictures to leave out.
    const OxObj::CPtr<CDocumentAnalysisResult> found =
            analysis.Result.IsNull() ? OxObj::CPtr<CDocumentAnalysisResult>(new CDocumentAnalysisResult)
                                     : analysis.Result;
    OxObj::CPtr<Image::IImage> straight =
            CStraightLinesExpert(document, range).CreateStraightImage(*found, *analysis.Request->GetStore());
    ReportCancellation(monitor);
    return straight;
}
