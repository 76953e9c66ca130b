// The operations of the operation runner that look at a page image as a
// whole: orientation detection, page and business-card splitting, and the
// image operations (preprocessing data of a region, effective resolution,
// deshading input).
#include "Frame/Analysis/DocumentAnalyzerManager.h"

#include <vector>

#include "Frame/Analysis/AnalysisLanguages.h"
#include "Frame/Analysis/LayoutQueries.h"
#include "Page/Images/ImagesAndObjectsPreparer.h"
#include "Page/Images/ResolutionCalculator.h"
#include "Stages/CorrectedImages/StraightLinesShadowExpert.h"
#include "Stages/Orientation/OrientationExpert.h"
#include "Stages/PageSplitting/CardsPageSplitter.h"
#include "Stages/PageSplitting/DoublePageSplitter.h"
#include "Core/RunLength/ImageReader.h"
#include "Core/Session/LAHeapManager.h"

namespace {

// Runs the whole-page operations on an image document: each hands the image, or a store prepared
// from it, to one expert or calculator and passes the answer back. The two orientation entry
// points share DetectPageOrientation, and the two gutter-splitting ones share SplitDoublePage, so
// a change to either inner method reaches both callers. Orientation and splitting must run in that
// order when combined, because the detected code decides whether a split is tried at all.
// Preprocessing data kept in the page's layout links the calls: PrepareImagesAndObjects writes it
// and orientation detection reads it back. Answers written through the caller's pointers are
// stored inside a CCallerMemoryScope.
constexpr const char* sourceName = "DocumentAnalyzerManager";

// Page flags read by the store preparation: 0x80000 extract below 240 dpi,
// 0x20 legacy blocks only.
constexpr DWORD LowExtractionResolutionFlag = 0x80000;
constexpr DWORD LegacyBlocksFlag = 0x20;

// The orientation recogniser of the host's orientation operation.
constexpr int OrientationOperationMode = 0;

// Null attributes read as 0, so each flag test on the result comes out false and the preparer
// options stay off.
DWORD FlagsOf(IBinaryAttributes* flags) { return flags != nullptr ? flags->GetAttributes() : 0; }

OxObj::CRect WholeImageRect(Image::IImageDocument* document) {
    Image::IImageInfo* info = document->GetImage()->GetInfo();
    return OxObj::CRect(0, 0, info->GetWidth(), info->GetHeight());
}

} // namespace

bool CDocumentAnalyzerManager::DetectOrientation(IAnalysisPage* page, OxObj::IObject* params, int* code, bool* second) {
    CSessionParametersScope scope(*this, CSessionParameters());
    return DetectPageOrientation(page, params, code, second);
}

// Returns false for a null page or params and leaves the outputs untouched. Either output pointer
// may be null when the caller has no use for it.
bool CDocumentAnalyzerManager::DetectPageOrientation(IAnalysisPage* page, OxObj::IObject* params, int* code,
                                                     bool* second) {
    if (page == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 2576);
        return false;
    }
    if (params == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 2577);
        return false;
    }
    OxObj::CPtr<CImagePreprocessingData> data;
    OxObj::CPtr<CImagesAndObjectsStore> store;
    // Fills both pointers before the expert is built, since the expert receives them raw. They are
    // declared ahead of it, so they outlive it.
    PrepareOrientationStore(page, params, data, store);
    // Only a block-parameter object restricts the codes the expert may answer.
    auto* restrictions = dynamic_cast<IBlockPreprocessingParams*>(PageFlagsOf(params));
    COrientationExpert expert(store.Get(), RecognizerParamsOf(params), restrictions, data.Get(),
                              OrientationOperationMode);
    const bool cjk = HasCJKLanguage(RecognizerParamsOf(params));
    // These defaults are the answer when recognition cannot be used: the method then returns true
    // with code 0 and second false, so a true result does not show that the expert ran.
    int detected = 0;
    bool weak = false;
    bool answered = true;
    if (expert.CanUseRecognition(cjk)) {
        answered = expert.DetectOrientation(detected, weak);
    }
    // Opened only once detection has finished, so that just the writes to the caller's variables
    // fall inside it.
    CCallerMemoryScope callerMemory;
    if (code != nullptr) {
        *code = detected;
    }
    if (second != nullptr) {
        *second = weak;
    }
    // The outputs are written even when the expert gave no answer, so a caller must test this
    // result before relying on the code.
    return answered;
}

void CDocumentAnalyzerManager::PrepareOrientationStore(IAnalysisPage* page, OxObj::IObject* params,
                                                       OxObj::CPtr<CImagePreprocessingData>& data,
                                                       OxObj::CPtr<CImagesAndObjectsStore>& store) {
    Image::IImageDocument* document = page->GetImageDocument();
    const OxObj::CRect rect = WholeImageRect(document);
    // Must come before PrepareStoreForPage, which decides from this data whether it can skip
    // making new data.
    data = ReadPreprocessingData(page->GetLayout());
    store = new CImagesAndObjectsStore(document, rect);
    PrepareStoreForPage(document, nullptr, params, rect, data, store);
}

// The data parameter works both ways: usable data passed in is applied as it is, otherwise the
// caller's pointer is replaced with newly made data. The store is filled on both paths. The object
// source is not read.
void CDocumentAnalyzerManager::PrepareStoreForPage(Image::IImageDocument* document, IPageObjectSource*,
                                                   OxObj::IObject* params, const OxObj::CRect& page,
                                                   OxObj::CPtr<CImagePreprocessingData>& data,
                                                   const OxObj::CPtr<CImagesAndObjectsStore>& store) {
    // The page image is prepared in either case: the page's own objects are
    // read by the object-layer analysis, not by the whole-page experts.
    const Rgn::CRegion region(page);
    const bool cjk = HasCJKLanguage(RecognizerParamsOf(params));
    const DWORD pageFlags = FlagsOf(PageFlagsOf(params));
    CImagesAndObjectsPreparer preparer(document);
    preparer.NeedObjects = true;
    preparer.NeedWhiteObjects = true;
    preparer.NeedBlackSeparators = true;
    preparer.NeedVertical = cjk;
    // The two options are independent bits: flags 0x80020 turn on both, 0x20 only
    // ExtractorOption6, and 0 neither.
    preparer.LowExtractionResolution = (pageFlags & LowExtractionResolutionFlag) != 0;
    preparer.ExtractorOption6 = (pageFlags & LegacyBlocksFlag) != 0;
    preparer.CJKText = cjk;
    const int resolution = document->GetImage()->GetInfo()->GetHorizontalResolution();
    // Earlier data is reused only if it accepts the image's horizontal resolution; null data falls
    // through to the creation below.
    if (!data.IsNull() && data->IsUsableAt(resolution)) {
        preparer.SetPreprocessingData(data.Get());
        preparer.Prepare(region, static_cast<IBlockPreprocessingParams*>(nullptr), store);
        return;
    }
    data = preparer.CreatePreprocessingData(region, PageFlagsOf(params), false, store);
}

void CDocumentAnalyzerManager::SplitPage(Image::IImageDocument* document, OxObj::IObject* params, int* kind,
                                         int* position) {
    CSessionParametersScope scope(*this, CSessionParameters());
    CLAProgressMonitor monitor(MakeRange(0, 100));
    // No orientation is known here, so both hints are false: the splitter is always tried, and
    // horizontal text is not forced.
    SplitDoublePage(document, params, false, false, kind, position);
    ReportCancellation(monitor);
}

// Both outputs are written without a null test, so they must point to real variables. With a null
// document or params they keep their old values; after those checks they hold SK_None and -1 until
// a split is accepted.
void CDocumentAnalyzerManager::SplitDoublePage(Image::IImageDocument* document, OxObj::IObject* params, bool upright,
                                               bool sideways, int* kind, int* position) {
    if (document == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 2727);
        return;
    }
    if (params == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 2728);
        return;
    }
    {
        CCallerMemoryScope callerMemory;
        *kind = SK_None;
        *position = -1;
    }
    // The splitter looks for the gutter between pages side by side; a page
    // known to lie on its side has its pages one above the other, which the
    // splitter does not look for.
    if (sideways) {
        return;
    }
    CDoublePageSplitter splitter;
    splitter.VerticalGuttersOnly = true;
    splitter.ForceHorizontalText = upright;
    const OxObj::CRect page = WholeImageRect(document);
    OxObj::CPtr<CImagesAndObjectsStore> store(new CImagesAndObjectsStore(document, page));
    CImagesAndObjectsPreparer preparer(document);
    preparer.NeedObjects = true;
    preparer.NeedBlackSeparators = true;
    // Called for what it puts into the store; the data it returns is dropped.
    preparer.CreatePreprocessingData(Rgn::CRegion(page), PageFlagsOf(params), false, store);
    int foundKind = SK_None;
    int foundPosition = -1;
    const CQuality quality = splitter.SplitPreparedPage(*store, foundKind, foundPosition);
    // A quality at or below the minimum counts as no split, and the SK_None and -1 written at the
    // start stand.
    if (quality <= CQuality(CQuality::Minimum)) {
        return;
    }
    if (foundKind != SK_None) {
        // From the store's coordinates to the page image's.
        OxObj::CPoint point(foundPosition * store->GetReductionFactor(), foundPosition * store->GetReductionFactor());
        // The position is put in both coordinates because the gutter's direction is looked at only
        // afterwards. With a reduction factor of 2, position 600 enters as (1200, 1200); the
        // mapped x is then kept for SK_Vertical and the mapped y otherwise.
        store->PointToPage(point);
        foundPosition = foundKind == SK_Vertical ? point.x : point.y;
    }
    CCallerMemoryScope callerMemory;
    *kind = foundKind;
    *position = foundKind == SK_None ? -1 : foundPosition;
}

void CDocumentAnalyzerManager::SplitBusinessCards(Image::IImageDocument* document, CRectArray* cards) {
    CSessionParametersScope scope(*this, CSessionParameters());
    CLAProgressMonitor monitor(MakeRange(0, 100));
    FindBusinessCards(document, cards);
    ReportCancellation(monitor);
}

void CDocumentAnalyzerManager::FindBusinessCards(Image::IImageDocument* document, CRectArray* cards) {
    if (document == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 2757);
        return;
    }
    {
        CCallerMemoryScope callerMemory;
        // Emptied before the search, so a page with no cards gives an empty array and not the
        // caller's earlier contents.
        cards->Empty();
    }
    Image::IImage* image = document->GetImage();
    OxObj::CArray<OxObj::CRect> page;
    page.Add(WholeImageRect(document));
    // The reader takes a list of rectangles; the single one here makes it read the whole page.
    CCardsPageSplitter splitter(CImageReader::Read(image, page, 0, 0), image->GetInfo()->GetHorizontalResolution());
    std::vector<CRectangularArea> found;
    if (!splitter.Split(found)) {
        return;
    }
    CCallerMemoryScope callerMemory;
    cards->SetSize(static_cast<int>(found.size()));
    for (size_t i = 0; i < found.size(); i++) {
        (*cards)[static_cast<int>(i)] = OxObj::CRect(found[i].left, found[i].top, found[i].right, found[i].bottom);
    }
}

// Goes straight to the inner methods, so one monitor covers both steps and the orientation found
// can steer the split.
void CDocumentAnalyzerManager::DetectOrientationAndSplitPage(IAnalysisPage* page, OxObj::IObject* params, int* code,
                                                             CRectArray* pages) {
    CLAProgressMonitor monitor(MakeRange(0, 100));
    bool second = false;
    int orientation = 0;
    bool upright = false;
    bool sideways = false;
    if (DetectPageOrientation(page, params, &orientation, &second)) {
        // Codes 0 and 3 make the splitter force horizontal text, while 1 and 2 make
        // SplitDoublePage return before searching. With code 2, for example, OrderSplitPages
        // receives SK_None and position -1.
        upright = orientation == 0 || orientation == 3;
        sideways = orientation == 1 || orientation == 2;
    } else {
        // A failed detection may still have written a code, so it is reset; both hints stay false
        // and the split runs as in SplitPage.
        orientation = 0;
    }
    Image::IImageDocument* document = page->GetImageDocument();
    int kind = SK_None;
    int position = -1;
    SplitDoublePage(document, params, upright, sideways, &kind, &position);
    {
        CCallerMemoryScope callerMemory;
        if (code != nullptr) {
            *code = orientation;
        }
        OrderSplitPages(orientation, WholeImageRect(document), position, RecognizerParamsOf(params), kind, second,
                        *pages);
    }
    ReportCancellation(monitor);
}

// The lasting result is the preprocessing data saved in the page's layout, where
// PrepareOrientationStore later looks for it. The store is only a local working object.
void CDocumentAnalyzerManager::PrepareImagesAndObjects(IAnalysisPage* page, IPageAnalysisParams* params,
                                                       Image::IRegion* region) {
    CSessionParametersScope scope(*this, CSessionParameters());
    CLAProgressMonitor monitor(MakeRange(0, 100));
    OxObj::CArray<OxObj::CRect> rects;
    region->GetRects(rects);
    const Rgn::CRegion area(rects);
    Image::IImageDocument* document = page->GetImageDocument();
    CImagesAndObjectsPreparer preparer(document);
    preparer.LowExtractionResolution = (FlagsOf(params) & LowExtractionResolutionFlag) != 0;
    preparer.ExtractorOption6 = (FlagsOf(params) & LegacyBlocksFlag) != 0;
    // An empty region still needs bounds for the store, so the whole image is used; the preparer
    // itself is given the empty area.
    const OxObj::CRect bounds = area.IsEmpty() ? WholeImageRect(document) : area.GetBoundingRect();
    OxObj::CPtr<CImagesAndObjectsStore> store(new CImagesAndObjectsStore(document, bounds));
    OxObj::CPtr<CImagePreprocessingData> data = preparer.CreatePreprocessingData(area, params, false, store);
    StorePreprocessingData(data.Get(), page->GetLayout());
    ReportCancellation(monitor);
}

int CDocumentAnalyzerManager::GetEffectiveResolution(Image::IImageDocument* document) {
    CLAProgressMonitor monitor(MakeRange(0, 100));
    CResolutionCalculator calculator(document);
    const int resolution = calculator.Calculate();
    ReportCancellation(monitor);
    return resolution;
}

// Only a grey image whose background is not marked clean is deshaded; otherwise the source image
// itself is returned, not a copy.
OxObj::CPtr<Image::IImage> CDocumentAnalyzerManager::CreateDeshadedImage(Image::IImageDocument* document) {
    Image::IImage* colour = document->GetColorImage();
    Image::IImage* image = colour != nullptr ? colour : document->GetImage();
    // Without a colour image the kind is set to black and white, which sends the page image out
    // through the early return below.
    const int kind = colour != nullptr ? colour->GetColorKind() : Image::CK_BlackWhite;
    if (document->HasCleanBackground() || kind != Image::CK_Gray) {
        return OxObj::CPtr<Image::IImage>(image);
    }
    CLAProgressMonitor monitor(MakeRange(0, 100));
    OxObj::CPtr<Image::IImage> deshaded;
    {
        CCallerMemoryScope callerMemory;
        // The new image is handed to the caller, so it is created inside the scope, together with
        // the expert's work on it.
        deshaded = CStraightLinesShadowExpert(image).CreateDeshadedImage();
    }
    ReportCancellation(monitor);
    return deshaded;
}
