// The image operations of the operation runner that prepare or enhance a
// page's blocks: the preprocessing with enhancement, the image with
// straightened text lines, and the two enhancement steps the analysis
// operations run after their analysis.
//
// The block enhancer and the straightening expert are stages of their own.
#include "Frame/Analysis/DocumentAnalyzerManager.h"

#include "Frame/Analysis/LayoutQueries.h"
#include "Core/Session/LAHeapManager.h"
#include "Page/Results/OperationHelpers.h"
#include "Stages/CorrectedImages/StraightLinesExpert.h"
#include "Stages/ImageEnhancement/BlockEnhancementPicture.h"
#include "Stages/ImageEnhancement/EnhancedImageCreator.h"
#include "Stages/ImageEnhancement/ImageEnhancementManager.h"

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


// Runs one enhancement step; a memory error inside ends the step quietly
// when the caller asks for that, and passes on otherwise.
template <class TStep>
void RunEnhancement(bool swallowMemoryErrors, TStep step) {
    try {
        step();
    } catch (OxObj::CMemoryException* error) {
        if (!swallowMemoryErrors) {
            throw;
        }
        error->Delete();
    }
}

bool HasPictureBlock(const CDocumentAnalysisResult& result) {
    for (int i = 0; i < result.GetBlockCount(); i++) {
        if (result.GetBlock(i)->GetKind() == FBK_Picture) {
            return true;
        }
    }
    return false;
}

// The enhancer works on the pictures the analyses found (for requests that
// ask for it) and on the given pictures; without any it has nothing to do.
// A missing request or result is internal error "Object" 245.
bool HasPicturesToEnhance(const CRequestAndResultArray& analyses, const CPictureObjectArray& pictures) {
    bool work = !pictures.IsEmpty();
    for (const CRequestAndResult& analysis : analyses) {
        if (analysis.Request.IsNull() || analysis.Result.IsNull()) {
            OX_INTERNAL_ERROR_AT("Object", 245);
            return false;
        }
        if ((analysis.Request->GetProcessingFlags() & EnhanceBlocksFlag) != 0 && HasPictureBlock(*analysis.Result)) {
            work = true;
        }
    }
    return work;
}

// The pictures of the blocks on the page, each with its region set from its
// block's; a block whose picture carries no enhancement parameters, or that
// has no picture at all (an area the host or the user marked as a picture),
// is represented by the block's own parameters.
void CollectEnhancementPictures(Image::IImageDocument* document, const CLABlockArray& pictureBlocks,
                                CPictureObjectArray& pictures) {
    for (const OxObj::CPtr<ILABlock>& block : pictureBlocks) {
        const OxObj::CPtr<ILAPictureBlock> pictureBlock = AsPictureBlock(block.Get());
        if (pictureBlock.IsNull()) {
            continue;
        }
        CLABlockArray one;
        one.Add(block);
        CPictureObjectArray collected;
        CollectPictureObjects(document, one, collected);
        if (collected.IsEmpty() && pictureBlock->GetPicture() != nullptr) {
            continue; // a picture of another page
        }
        if (!collected.IsEmpty() && dynamic_cast<IEnhancementParams*>(collected[0].Get()) != nullptr) {
            pictures.Add(collected[0]);
            continue;
        }
        OxObj::CPtr<CBlockEnhancementPicture> own(new CBlockEnhancementPicture(pictureBlock.Get()));
        pictures.Add(OxObj::CPtr<IPictureObject>(own.Get()));
    }
}

} // namespace

void CDocumentAnalyzerManager::EnhanceBlocks(Image::IImageDocument* document, CImagePreprocessingData* data,
                                             const CRequestAndResultArray& analyses,
                                             const CPictureObjectArray& pictures, IPageLayout* layout,
                                             bool swallowMemoryErrors) {
    if (!HasPicturesToEnhance(analyses, pictures) || data == nullptr) {
        return;
    }
    RunEnhancement(swallowMemoryErrors, [&] {
        CImageEnhancementManager enhancer(document, data);
        for (const CRequestAndResult& analysis : analyses) {
            if ((analysis.Request->GetProcessingFlags() & EnhanceBlocksFlag) != 0) {
                enhancer.AddFoundBlocks(*analysis.Result);
                enhancer.AddFoundPictures(*analysis.Result, analysis.Request->GetStore().Get());
            }
        }
        for (const OxObj::CPtr<IPictureObject>& picture : pictures) {
            // A picture without enhancement parameters has nothing to receive.
            if (auto* params = dynamic_cast<IEnhancementParams*>(picture.Get())) {
                enhancer.AddParamsItem(params);
            }
        }
        if (layout != nullptr) {
            enhancer.AddLayoutBlocks(layout);
        }
        enhancer.EnhanceBlocks();
    });
}

void CDocumentAnalyzerManager::EnhanceResultBlocks(Image::IImageDocument* document, CImagePreprocessingData* data,
                                                   const CRequestAndResultArray& analyses, IPageLayout* layout,
                                                   bool swallowMemoryErrors) {
    for (const CRequestAndResult& analysis : analyses) {
        if (analysis.Request.IsNull() || analysis.Result.IsNull()) {
            OX_INTERNAL_ERROR_AT("Object", 245);
            return;
        }
    }
    // The levels are kept in the layout: without one there is nowhere to put
    // them; without preparation data nothing of the page can be measured.
    if (layout == nullptr || data == nullptr) {
        return;
    }
    RunEnhancement(swallowMemoryErrors, [&] {
        CImageEnhancementManager enhancer(document, data);
        for (const CRequestAndResult& analysis : analyses) {
            enhancer.AddFoundBlocks(*analysis.Result);
        }
        enhancer.AddLayoutBlocks(layout);
        enhancer.ComputePageLevels();
    });
}

OxObj::CPtr<OxObj::IObject> CDocumentAnalyzerManager::CreateEnhancedImage(Image::IImageDocument* document,
                                                                          IEnhancementParams* params) {
    CSessionParametersScope scope(*this, CSessionParameters());
    CLAProgressMonitor monitor(MakeRange(0, 100));
    OxObj::CPtr<IEnhancedImage> image;
    {
        // The image belongs to the host once returned.
        CCallerMemoryScope callerMemory;
        CEnhancedImageCreator creator(document, params);
        image = creator.Create();
    }
    ReportCancellation(monitor);
    return OxObj::CPtr<OxObj::IObject>(image.Get());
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
    CollectEnhancementPictures(document, pictureBlocks, pictures);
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
