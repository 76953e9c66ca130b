/*
 * Runs the layout operations of a session: it builds analysis requests, runs an analyzer over them
 * and writes the blocks found into the page's layout. A whole page passes from AnalyzeLayout
 * through AnalyzeWithFallback and RunWithRestarts to AnalyzePage, and the request and its result
 * come back as a pair. Given regions go from AnalyzeRegions straight to AnalyzePage. An analyzer
 * asks for another pass by throwing a signal, which is caught outside AnalyzePage. Preprocessing
 * data is read from the layout and stored back as a copy, and the manager itself keeps a page
 * store and the stages already warned about.
 */
#include "Frame/Analysis/DocumentAnalyzerManager.h"

#include <algorithm>
#include <memory>

#include "Frame/Analysis/AnalysisStages.h"
#include "Frame/Analysis/GeneralDocumentAnalyzer.h"
#include "Frame/Analysis/XDocumentAnalyzer.h"
#include "Page/Results/OperationHelpers.h"
#include "Core/Session/AnalysisCache.h"
#include "Core/Session/AnalyzeTerminateException.h"
#include "Core/Session/LAHeapManager.h"
#include "Core/Session/LAStartup.h"
#include "Host/Sessions.h"
#include "OxObj/Archive.h"
#include "Page/Images/ImagesAndObjectsPreparer.h"
#include "Frame/Analysis/LayoutQueries.h"
#include "Frame/Analysis/RecognitionOutcome.h"
#include "Stages/Separators/SeparatorsFinder.h"

namespace {

// The caches of a pass go off when it ends, normally or by an exception.
class CAnalysisCachesScope {
public:
    CAnalysisCachesScope() { EnableAnalysisCaches(); }
    ~CAnalysisCachesScope() { ClearAnalysisCaches(); }
    CAnalysisCachesScope(const CAnalysisCachesScope&) = delete;
    CAnalysisCachesScope& operator=(const CAnalysisCachesScope&) = delete;
};

bool IsInternalError(OxObj::CException* exception) {
    return dynamic_cast<OxObj::CInternalError*>(exception) != nullptr;
}

// Bit 0x20 of the synthesis flags: the layout separators are not written.
constexpr DWORD SynthesisWithoutSeparators = 0x20;

// The inverted mode bit of the host's document creation.
constexpr DWORD InvertedImageMode = 0x100;

} // namespace

// The flags pointer is kept and written when an operation ends, so it must stay valid as long as
// the manager runs operations. It may be null; ReportCancellation then reports nothing.
CDocumentAnalyzerManager::CDocumentAnalyzerManager(OxObj::IObject* analyzer, IAnalysisProgressCallback* callback,
                                                   int* flags)
    : CLASession(analyzer), callback(callback), flags(flags) {}

CProgressRange CDocumentAnalyzerManager::MakeRange(int from, int to) const {
    CProgressRange range;
    range.Callback = callback;
    range.Silent = false;
    range.From = from;
    range.To = to;
    return range;
}

// Adds the cancelled bit and leaves the other bits of the flags as they are. Operations call it as
// their last step, so one that ends by an exception does not set the bit.
void CDocumentAnalyzerManager::ReportCancellation(const CLAProgressMonitor& monitor) {
    if (monitor.IsCancelled() && flags != nullptr) {
        *flags |= AnalysisResultCancelled;
    }
}

// Takes the place of an operation whose stage is missing: it opens the session scope and the
// monitor, warns and leaves the layout alone. Unlike WarnStageNotAvailable it warns on every call.
void CDocumentAnalyzerManager::RunWithoutStage(const CSessionParameters& parameters, const WCHAR* stage) {
    CSessionParametersScope scope(*this, parameters);
    CLAProgressMonitor monitor(MakeRange(0, 100));
    monitor.Warn(16, ErrStageNotAvailable().GetText(stage), 0);
    monitor.ReportCurrent();
    ReportCancellation(monitor);
}

// The range parameter has no name because the analyzer received its range when it was constructed.
// If Analyze throws, the pair's result keeps its former value.
void CDocumentAnalyzerManager::RunAnalyzer(CRequestAndResult& pair, CDocumentAnalyzerBase& analyzer,
                                           const CProgressRange&) {
    analyzer.AttachRequest(pair.Request.Get());
    pair.Result = analyzer.Analyze();
}

// Makes one analysis pass without handling restart signals. The work is done in a local pair that
// is copied out as the last step, so a signal or an error leaves the caller's pair untouched and
// the caller can start another pass with it. On a normal return both the request and the result
// are set.
void CDocumentAnalyzerManager::AnalyzePage(CRequestAndResult& pair, const CProgressSlice& slice,
                                           Image::IImageDocument* document, Image::IRegion* region,
                                           IPageProcessingParams* params, IPageObjectSource* ownObjects,
                                           CImagePreprocessingData* data, bool inversionCheck, bool orientationCheck) {
    CSessionParametersScope parameters(*this, ReplaceSessionProcessingParameters(*this, params));
    const CProgressRange range = MakeRange(slice);
    // The scope ends before a restart signal reaches the caller, so the next pass starts with
    // caches of its own and reads nothing kept for the page before it was turned or inverted.
    CAnalysisCachesScope caches;
    CRequestAndResult own;
    own.Request =
            new CDocumentAnalyzerRequest(document, region, params, ownObjects, data, inversionCheck, orientationCheck);
    if (keepPageObjectsCopy) {
        own.Request->KeepPageObjectsCopy();
    }
    {
        // A page with its own objects is read from them; the image analysis
        // covers what they leave open.
        std::unique_ptr<CDocumentAnalyzerBase> analyzer = CreatePageAnalyzer(*own.Request, range);
        RunAnalyzer(own, *analyzer, range);
        const CDocumentAnalyzerRequest& read = *own.Request;
        // All three conditions must hold for the second pass. A page that gave no words keeps its
        // first result even when that has no text or table block.
        if (!own.Result.IsNull() && !read.GetOwnWords().empty() && !HasTextOrTableBlock(*own.Result)) {
            // The page's words built no block of the models: the layout is found
            // in the page image, and the words still give the blocks their text.
            CRequestAndResult image;
            image.Request = new CDocumentAnalyzerRequest(document, region, params, ownObjects, data, inversionCheck,
                                                         orientationCheck);
            image.Request->SetOwnText(read.GetOwnWords(), read.GetUntrustedWords(), read.GetReadArea());
            // Repeated for the second request because it takes the place of the first one, and
            // AnalyzeLayout fetches the copy from the request that is left at the end.
            if (keepPageObjectsCopy) {
                image.Request->KeepPageObjectsCopy();
            }
            CGeneralDocumentAnalyzer general(range);
            RunAnalyzer(image, general, range);
            // This may free the first request, which the reference above still names, so the words
            // had to be handed over before and the reference must not be used after this line.
            own = image;
        }
        if (own.Result.IsNull() || own.Request.IsNull()) {
            OX_INTERNAL_ERROR_AT("Object", 245);
            OxObj::ThrowUserException();
        }
        CDocumentAnalysisResult& result = *own.Result;
        // Worked out after the choice between the two passes, so the rectangle belongs to the
        // request and the result that are kept.
        result.EffectiveRect = CEffectiveRectCalculator(*own.Request, result).GetEffectiveRect();
        // A value of -1 means that no split was proposed; the position already in the result then
        // stays.
        if (result.ProposedPageSplitPosition != -1) {
            result.PageSplitPosition = result.ProposedPageSplitPosition;
        }
        if (own.Request->GetStore()->ExtractedObjects.IsNull()) {
            OX_INTERNAL_ERROR_AT("DocumentAnalyzerManager", 1402);
        }
    }
    pair = own;
}

// Runs a pass and, when it ends with a restart signal, corrects the transform and calls itself
// again. Each restart passes on fewer checks or no own objects, which keeps the chain short.
// Example with both checks on: an inverted signal sets mode 0x100 and turns the inversion check
// off; the next pass signals a turned page, which sets the rotation, keeps 0x100 and turns the
// orientation check off; the third pass runs without checks. An unexpected kind leaves the pair
// unfilled.
void CDocumentAnalyzerManager::RunWithRestarts(CRequestAndResult& pair, const CProgressSlice& slice,
                                               CDocumentTransform& transform, Image::IRegion* region,
                                               IPageProcessingParams* params, CImagePreprocessingData* data,
                                               bool inversionCheck, bool orientationCheck) {
    OxObj::CPtr<Image::IRegion> wholeImage;
    Image::IRegion* area = region;
    // A null region means the whole page. The restarts pass on the null and not the region made
    // here, so each pass measures the current image again; a quarter turn swaps width and height.
    if (area == nullptr) {
        wholeImage = CreateWholeImageRegion(transform.GetCurrentDocument());
        area = wholeImage.Get();
    }
    int kind = -1;
    int orientation = 0;
    try {
        AnalyzePage(pair, slice, transform.GetCurrentDocument(), area, params, transform.GetOfferedOwnObjects(), data,
                    inversionCheck, orientationCheck);
        return;
    } catch (CAnalyzeTerminateException* signal) {
        // The signal's values are copied and the exception is deleted inside the handler, so the
        // next pass runs after the handler has been left and does not nest in it.
        kind = signal->GetKind();
        orientation = signal->GetOrientation();
        signal->Delete();
    }
    // The region was sized for the image just analysed. The raw pointer to it must not be used
    // below.
    wholeImage.Release();
    // A correction made by an earlier restart stays: the new one is added to it.
    const bool transformed = transform.GetTransformedDocument() != nullptr;
    const int keptRotation = transformed ? transform.GetRotation() : 0;
    const DWORD keptMode = transformed ? transform.GetMode() : 0;
    switch (kind) {
    case CAnalyzeTerminateException::K_PageInverted:
        if (region != nullptr) {
            // A given region cannot follow a transformed page.
            OX_INTERNAL_ERROR_AT("DocumentAnalyzerManager", 1240);
            return;
        }
        // The inversion bit is added to the kept mode and the kept rotation is passed on, so a
        // page that was turned first stays turned.
        transform.SetTransformation(keptRotation, keptMode | InvertedImageMode);
        RunWithRestarts(pair, slice, transform, region, params, data, false, orientationCheck);
        return;
    case CAnalyzeTerminateException::K_PageTurned:
        if (region != nullptr) {
            OX_INTERNAL_ERROR_AT("DocumentAnalyzerManager", 1252);
            return;
        }
        // Sets the rotation outright and does not add the kept one: the restart passes false for
        // the orientation check, so one chain asks for a single turn.
        transform.SetTransformation(RotationCodeFromOrientation(orientation), keptMode);
        RunWithRestarts(pair, slice, transform, region, params, data, inversionCheck, false);
        return;
    case CAnalyzeTerminateException::K_WithoutPageObjects:
        // The transform is otherwise left alone, so a rotation or inversion found earlier still
        // holds for the pass that reads the page from its image.
        transform.DropOwnObjects();
        RunWithRestarts(pair, slice, transform, region, params, data, false, false);
        return;
    default:
        OX_INTERNAL_ERROR_AT("DocumentAnalyzerManager", 1270);
        return;
    }
}

// Analyses the whole page and falls back to the page as it came when a turned or inverted version
// gave no text or table block. The pair is filled as the last step; after an early return it keeps
// what it held, which AnalyzeLayout tests for.
void CDocumentAnalyzerManager::AnalyzeWithFallback(CRequestAndResult& pair, const CProgressSlice& slice,
                                                   CDocumentTransform& transform, CImagePreprocessingData* data) {
    OxObj::CPtr<IPageProcessingParams> params = CreatePageProcessingParams();
    if (params.IsNull()) {
        OX_INTERNAL_ERROR_AT("DocumentAnalyzerManager", 1180);
        return;
    }
    // Bit 0x2 asks for the inversion check and bit 0x1 for the orientation check: flags of 0x3 run
    // both, 0x1 the orientation check alone. Missing page flags count as 0, so neither runs.
    const DWORD pageFlags = params->GetPageFlags() != nullptr ? params->GetPageFlags()->GetAttributes() : 0;
    const bool inversionCheck = (pageFlags & 0x2) != 0;
    const bool orientationCheck = (pageFlags & 0x1) != 0;
    CRequestAndResult first;
    RunWithRestarts(first, slice, transform, nullptr, params.Get(), data, inversionCheck, orientationCheck);
    // The second analysis is tied to a transformation. A page that was not transformed keeps its
    // result even without any text, since another pass would see the same image.
    if (transform.GetTransformedDocument() != nullptr) {
        if (first.Result.IsNull()) {
            OX_INTERNAL_ERROR_AT("DocumentAnalyzerManager", 1196);
            return;
        }
        if (!HasTextOrTableBlock(*first.Result)) {
            // The transformation found nothing readable: the page as it came is
            // analysed again, without the stored data and without checks.
            transform.DropTransformedImage();
            CRequestAndResult second;
            RunWithRestarts(second, slice, transform, nullptr, params.Get(), nullptr, false, false);
            first = second;
            if (transform.GetTransformedDocument() != nullptr) {
                OX_INTERNAL_ERROR_AT("DocumentAnalyzerManager", 1210);
            }
        }
    }
    // Done once the result is settled, so no table work is spent on a result that the second
    // analysis replaced.
    if (!first.Request.IsNull() && !first.Result.IsNull()) {
        DetectTableProperties(*first.Request, *first.Result);
    }
    pair = first;
}

// The counterpart of RunWithRestarts for photo preprocessing. It passes no own objects and no
// inversion check to the request, so an inverted signal is not expected and falls to the internal
// error. After a turn or a request to drop the page objects it calls itself with the orientation
// check off.
void CDocumentAnalyzerManager::RunPhotoPreprocessingWithRestarts(CDocumentTransform& transform,
                                                                 IPageProcessingParams* params, CRequestAndResult& pair,
                                                                 bool orientationCheck, const CProgressSlice& slice) {
    int kind = -1;
    int orientation = 0;
    try {
        OxObj::CPtr<Image::IRegion> region = CreateWholeImageRegion(transform.GetCurrentDocument());
        // Each pass starts with new, empty data, so nothing measured on the image before a turn is
        // carried over to the turned one.
        OxObj::CPtr<CImagePreprocessingData> data(new CImagePreprocessingData);
        CRequestAndResult own;
        own.Request = new CDocumentAnalyzerRequest(transform.GetCurrentDocument(), region.Get(), params, nullptr,
                                                   data.Get(), false, orientationCheck);
        const CProgressRange range = MakeRange(slice);
        CPhotoPreprocessingDocumentAnalyzer analyzer(range);
        RunAnalyzer(own, analyzer, range);
        pair = own;
        return;
    } catch (CAnalyzeTerminateException* signal) {
        kind = signal->GetKind();
        orientation = signal->GetOrientation();
        signal->Delete();
    }
    switch (kind) {
    case CAnalyzeTerminateException::K_PageTurned:
        // The mode is 0 because this sequence does not look for inversion and has no mode to keep.
        transform.SetTransformation(RotationCodeFromOrientation(orientation), 0);
        break;
    case CAnalyzeTerminateException::K_WithoutPageObjects:
        transform.DropOwnObjects();
        break;
    default:
        OX_INTERNAL_ERROR_AT("DocumentAnalyzerManager", 1330);
        return;
    }
    RunPhotoPreprocessingWithRestarts(transform, params, pair, false, slice);
}

void CDocumentAnalyzerManager::DetectTableProperties(CDocumentAnalyzerRequest& request,
                                                     CDocumentAnalysisResult& result) {
    const CAnalysisStages& stages = AnalysisStages();
    for (int i = 0; i < result.GetBlockCount(); i++) {
        CFoundBlock* block = result.GetBlock(i);
        if (block->GetKind() != FBK_Table) {
            continue;
        }
        // The kind is only a tag, so the cast confirms the type before the block is used as a
        // table. A block whose tag and type disagree is skipped and the others are still handled.
        auto* table = dynamic_cast<CFoundTableBlock*>(block);
        if (table == nullptr) {
            OX_INTERNAL_ERROR_AT("DocumentAnalyzerManager", 1540);
            continue;
        }
        // Calling an empty std::function throws std::bad_function_call, so the connection is
        // tested first.
        if (stages.DetectTableCellProperties) {
            stages.DetectTableCellProperties(request, *table);
        }
    }
}

// Replaces the layout of a page by a new analysis: progress 0 to 98 covers the analysis and 98 to
// 100 the writing. The image is changed and the layout resized before the blocks are written, so
// that both refer to the same image.
void CDocumentAnalyzerManager::AnalyzeLayout(IAnalysisPage* page, IPageProcessingParams* params,
                                             OxObj::CPtr<CImagesAndObjectsStore>* pageObjects) {
    CSessionParametersScope scope(*this, BuildSessionParameters(params));
    // AnalyzePage reads this member when it builds a request, so it has to be set before the
    // analysis starts.
    keepPageObjectsCopy = pageObjects != nullptr;
    CLAProgressMonitor monitor(MakeRange(0, 100));
    IPageLayout* layout = page->GetLayout();
    OxObj::CPtr<IPageObjectSource> ownObjects = GetPageObjectSource(page);
    CDocumentTransform transform(page->GetImageDocument(), ownObjects.Get());
    ownObjects.Release();
    CImagePreprocessingData* stored = ReadPreprocessingData(layout);
    CRequestAndResult analysis;
    AnalyzeWithFallback(analysis, CProgressSlice{0, 98}, transform, stored);
    if (analysis.Request.IsNull() || analysis.Result.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object", 245);
        return;
    }
    keepPageObjectsCopy = false;
    // Data is stored when the analysis built some; otherwise what the layout already holds stays
    // there.
    if (analysis.Request->GetBuiltPreprocessingData() != nullptr) {
        StorePreprocessingData(analysis.Request->GetBuiltPreprocessingData(), layout);
    }
    ApplyAnalysisToPage(page, transform, analysis);
    // A page the analysis turned or inverted is recognised on its new image:
    // the copy of the objects of the image analysed would only take room.
    if (pageObjects != nullptr) {
        *pageObjects = analysis.Request->GetPageObjectsCopy();
        if (!pageObjects->IsNull() && (*pageObjects)->Document != page->GetImageDocument()) {
            pageObjects->Release();
        }
    }
    // The page is asked again because ApplyAnalysisToPage may have changed it since the first
    // query. Pages that still have own objects skip the enhancement.
    if (HasNoOwnObjects(GetPageObjectSource(page).Get())) {
        CRequestAndResultArray analyses;
        // The array takes a copy of the pair, but its pointers refer to the same result, so
        // changes made to the result through the array are in the blocks written below.
        analyses.Add(analysis);
        EnhanceBlocks(page->GetImageDocument(), analysis.Request->GetPreprocessingData(), analyses,
                      CPictureObjectArray(), nullptr, true);
    }
    {
        CCallerMemoryScope callerMemory;
        // The old blocks go after the analysis has succeeded, so an analysis that fails or throws
        // leaves them in the layout.
        layout->GetBlocks()->RemoveAll();
    }
    WriteAnalysisResult(page, analysis, nullptr, CProgressSlice{98, 100});
    // Comes after the writing because it looks at the blocks in the layout and not at the analysis
    // result.
    ReportNothingFound(monitor, layout);
    ReportCancellation(monitor);
}

void CDocumentAnalyzerManager::ApplyAnalysisToPage(IAnalysisPage* page, CDocumentTransform& transform,
                                                   const CRequestAndResult& analysis) {
    IPageLayout* layout = page->GetLayout();
    // The page gets the transformed image first; the size and the effective rectangle set below
    // are those of that image.
    transform.ApplyToPage(page);
    {
        CCallerMemoryScope callerMemory;
        Image::IImageInfo* info = transform.GetCurrentDocument()->GetImage()->GetInfo();
        layout->SetSize(info->GetWidth(), info->GetHeight());
        layout->SetEffectiveRect(analysis.Result->EffectiveRect.ToRect());
    }
    // The test for -1 must come before the scaling, or -1 times the factor would be clamped to 0
    // and stored as a split at the left edge.
    if (analysis.Result->PageSplitPosition != -1) {
        const int width = transform.GetCurrentDocument()->GetImage()->GetInfo()->GetWidth();
        // The result counts in pixels of the reduced image, so the position is scaled up. Position
        // 400 with factor 3 becomes 1200; on an image 1100 wide it is stored as 1100.
        const int position = analysis.Result->PageSplitPosition * analysis.Request->GetStore()->GetReductionFactor();
        StorePageSplitPosition(std::clamp(position, 0, width), layout);
    }
}

void CDocumentAnalyzerManager::ReportNothingFound(CLAProgressMonitor& monitor, IPageLayout* layout) {
    if (!LayoutHasContentBlocks(layout)) {
        monitor.Warn(0, OxObj::CUnicodeString(), 0);
    }
}

void CDocumentAnalyzerManager::WarnStageNotAvailable(const WCHAR* stage) {
    for (const WCHAR* warned : warnedStages) {
        // Compares addresses and not text, so a stage is warned about once as long as its callers
        // pass the same constant. The same name at another address would warn again, and the
        // pointers must stay valid while the manager keeps them.
        if (warned == stage) {
            return;
        }
    }
    warnedStages.Add(stage);
    ReportWarning(ErrStageNotAvailable().GetText(stage), 16);
}

// Analyses the regions of the given blocks and adds the blocks found, without clearing the layout
// first. Rectangles of covered pictures are cut out of every region.
void CDocumentAnalyzerManager::AnalyzeLayoutInRegions(IAnalysisPage* page, const CLABlockArray& blocks) {
    CSessionParametersScope scope(*this, CSessionParameters());
    CLAProgressMonitor monitor(MakeRange(0, 100));
    IPageLayout* layout = page->GetLayout();
    Image::IImageDocument* document = page->GetImageDocument();
    // Must run before the data is read: AnalyzeRegions refuses to work without preprocessing data,
    // and this call builds it when the layout has none or has data for another resolution.
    EnsurePreprocessingData(document, nullptr, layout);
    CImagePreprocessingData* data = ReadPreprocessingData(layout);
    CRectArray excluded;
    CollectCoveredPictureRects(layout, excluded);
    CRequestAndResultArray analyses;
    {
        OxObj::CPtr<IPageObjectSource> ownObjects = GetPageObjectSource(page);
        AnalyzeRegions(CProgressSlice{0, 98}, document, ownObjects.Get(), blocks, excluded, data, analyses);
    }
    if (HasNoOwnObjects(GetPageObjectSource(page).Get())) {
        EnhanceBlocks(document, data, analyses, CPictureObjectArray(), layout, true);
    }
    WriteAnalysisResults(page, analyses, nullptr, blocks, CProgressSlice{98, 100});
    ReportCancellation(monitor);
}

// Runs one pass per analysis block, each with the block's own parameters and with both page checks
// off. Blocks whose area is empty or whose pass failed add nothing, so the output can be shorter
// than the block list and its indexes do not match the blocks.
void CDocumentAnalyzerManager::AnalyzeRegions(const CProgressSlice& slice, Image::IImageDocument* document,
                                              IPageObjectSource* ownObjects, const CLABlockArray& blocks,
                                              const CRectArray& excluded, CImagePreprocessingData* data,
                                              CRequestAndResultArray& output) {
    if (data == nullptr) {
        OX_INTERNAL_ERROR_AT("DocumentAnalyzerManager", 1816);
        return;
    }
    OxObj::CPtr<Image::IRegion> exclusion;
    {
        CCallerMemoryScope callerMemory;
        exclusion = OxObj::CreateObject<Image::IRegion>(u"Image.Region");
        exclusion->SetRects(excluded);
    }
    CLABlockArray forAnalysis;
    CollectAnalysisBlocks(forAnalysis, blocks);
    const int count = forAnalysis.Size();
    const std::int64_t width = slice.To - slice.From;
    // Part boundary i of n, rounded half away from zero.
    auto boundary = [&](int i) { return slice.From + static_cast<int>(RoundToNearest(double(width * i) / count)); };
    for (int i = 0; i < count; i++) {
        OxObj::CPtr<ILAForAnalysisBlock> block = AsForAnalysisBlock(forAnalysis[i].Get());
        if (block.IsNull()) {
            OX_INTERNAL_ERROR_AT("DocumentAnalyzerManager", 1840);
            continue;
        }
        IPageProcessingParams* params = block->GetProcessingParams();
        const CProgressSlice part{boundary(i), boundary(i + 1)};
        OxObj::CPtr<Image::IRegion> area;
        {
            CCallerMemoryScope callerMemory;
            // Subtract changes the region it is called on, so it works on a duplicate and the
            // block keeps its own region.
            area = block->GetAnalysisRegion()->Duplicate();
            area->Subtract(exclusion.Get());
        }
        if (area->IsEmpty()) {
            continue;
        }
        CRequestAndResult analysis;
        bool withoutOwnObjects = false;
        try {
            AnalyzePage(analysis, part, document, area.Get(), params, ownObjects, data, false, false);
        } catch (CAnalyzeTerminateException* signal) {
            const int kind = signal->GetKind();
            signal->Delete();
            // With the page checks off, the one signal expected here asks for a pass without the
            // page's objects. Another kind is an internal error and the block is skipped.
            if (kind != CAnalyzeTerminateException::K_WithoutPageObjects) {
                OX_INTERNAL_ERROR_AT("DocumentAnalyzerManager", 1871);
                continue;
            }
            withoutOwnObjects = true;
        }
        if (withoutOwnObjects) {
            // The repeat runs outside the handler, with null for the own objects. A signal thrown
            // by this pass is not caught here and goes to the caller.
            AnalyzePage(analysis, part, document, area.Get(), params, nullptr, data, false, false);
        }
        DetectTableProperties(*analysis.Request, *analysis.Result);
        output.Add(analysis);
    }
}

// Writes the blocks of one analysis. Without a text tree the page is synthesized at once; with a
// tree the separators are found first and the recognized blocks are then completed.
void CDocumentAnalyzerManager::WriteAnalysisResult(IAnalysisPage* page, const CRequestAndResult& analysis,
                                                   CTextTree* tree, const CProgressSlice& slice) {
    IPageLayout* layout = page->GetLayout();
    CLABlockArray written;
    WriteBlocks(analysis, tree, written, layout);
    if (tree == nullptr) {
        SynthesizePage(page, slice);
        return;
    }
    if ((GetSynthesisFlags() & SynthesisWithoutSeparators) == 0) {
        WriteLayoutSeparators(analysis, *tree, layout);
    }
    CompleteRecognizedBlocks(page, *tree, written, slice);
}

void CDocumentAnalyzerManager::WriteAnalysisResults(IAnalysisPage* page, const CRequestAndResultArray& analyses,
                                                    CTextTree* tree, const CLABlockArray& blocks,
                                                    const CProgressSlice& slice) {
    IPageLayout* layout = page->GetLayout();
    // The list starts with the blocks the caller gave and the new ones are added to it, so the
    // completion step handles both.
    CLABlockArray written = blocks;
    for (const CRequestAndResult& analysis : analyses) {
        WriteBlocks(analysis, tree, written, layout);
    }
    // Unlike WriteAnalysisResult, which synthesizes the page in this case, nothing more is done
    // without a tree.
    if (tree == nullptr) {
        return;
    }
    if ((GetSynthesisFlags() & SynthesisWithoutSeparators) == 0) {
        // There may be several analyses, each with the store of its own region, so the separators
        // are looked for in a store of the whole page.
        FindTreeSeparators(page->GetImageDocument(), *tree, layout);
    }
    CompleteRecognizedBlocks(page, *tree, written, slice);
}

// The common end of both ways of writing a result with a text tree. The synthesis runs first; the
// later steps work on the same list, the layout and the tree.
void CDocumentAnalyzerManager::CompleteRecognizedBlocks(IAnalysisPage* page, CTextTree& tree, CLABlockArray& written,
                                                        const CProgressSlice& slice) {
    BuildSynthesisBlocks(page, tree, written, slice);
    ConvertPictureCells(written);
    MarkIsolatedPictures(page->GetLayout());
    ApplyRecognitionState(tree);
}

void CDocumentAnalyzerManager::WriteLayoutSeparators(const CRequestAndResult& analysis, CTextTree& tree,
                                                     IPageLayout* layout) {
    // Uses the store the analysis has already prepared, so the image need not be prepared again.
    OxObj::CPtr<CImagesAndObjectsStore> store = analysis.Request->GetStore();
    FindLayoutSeparators(store->ImageView.Get(), store->GetExtractedObjects(), tree, layout);
}

void CDocumentAnalyzerManager::FindTreeSeparators(Image::IImageDocument* document, CTextTree& tree,
                                                  IPageLayout* layout) {
    OxObj::CPtr<CImagesAndObjectsStore> store = pageStore;
    if (store.IsNull() || store->Document != document) {
        CImagesAndObjectsPreparer preparer(document);
        preparer.NeedBlackSeparators = true;
        preparer.NeedDottedSeparators = true;
        // This store is prepared for separators alone and stays local. The page store kept in the
        // manager is also expected to hold filled objects, which GetPageStore tests.
        store = PreparePageStore(document, preparer, ReadPreprocessingData(layout));
    }
    FindLayoutSeparators(store->ImageView.Get(), store->GetExtractedObjects(), tree, layout);
}

// Returns the page store, preparing it anew when it is missing, belongs to another document or
// lacks filled objects, as one may after the page got a new image. The reference is good until the
// manager replaces its page store, so it should not be held across such a call.
CImagesAndObjectsStore& CDocumentAnalyzerManager::GetPageStore(Image::IImageDocument* document,
                                                               CImagePreprocessingData* stored) {
    if (pageStore.IsNull() || pageStore->Document != document || pageStore->ExtractedObjects.IsNull() ||
        !pageStore->ExtractedObjects->Objects().IsFilled()) {
        CImagesAndObjectsPreparer preparer(document);
        preparer.NeedObjects = true;
        preparer.NeedWhiteObjects = true;
        preparer.NeedBlackSeparators = true;
        preparer.NeedDottedSeparators = true;
        pageStore = PreparePageStore(document, preparer, stored);
    }
    return *pageStore;
}

// Fills a store for the whole page. The caller sets on the preparer what it needs before the call;
// stored data is used when it fits the image's horizontal resolution.
OxObj::CPtr<CImagesAndObjectsStore> CDocumentAnalyzerManager::PreparePageStore(Image::IImageDocument* document,
                                                                               CImagesAndObjectsPreparer& preparer,
                                                                               CImagePreprocessingData* stored) {
    const OxObj::CRect page(0, 0, document->GetWidth(), document->GetHeight());
    OxObj::CPtr<CImagesAndObjectsStore> store(new CImagesAndObjectsStore(document, page));
    const int resolution = document->GetImage()->GetInfo()->GetHorizontalResolution();
    if (stored != nullptr && stored->IsUsableAt(resolution)) {
        preparer.SetPreprocessingData(stored);
        preparer.Prepare(Rgn::CRegion(page), static_cast<IBlockPreprocessingParams*>(nullptr), store);
    } else {
        // The call is made for the store it fills. The data it returns is dropped here, so the
        // layout's stored data does not change.
        preparer.CreatePreprocessingData(Rgn::CRegion(page), nullptr, false, store);
    }
    return store;
}

void CDocumentAnalyzerManager::SynthesizePage(IAnalysisPage* page, const CProgressSlice& slice) {
    CCallerMemoryScope callerMemory;
    CSynthesisProgressMonitor monitor(MakeRange(slice));
    OxObj::CPtr<IPageSynthesisParams> params = OxObj::CreateObject<IPageSynthesisParams>(u"PageSynthesisParams");
    // The first argument holds the bits to clear and the second the bits to set: 0x13 clears 0x10,
    // 0x2 and 0x1 and leaves the other defaults.
    params->ModifyAttributes(0x13, 0);
    OxObj::CPtr<ITextSynthezer> synthesizer = OxObj::CreateObject<ITextSynthezer>(u"Synthesis.TextSynthezer");
    synthesizer->Synthesize(page, nullptr, 0, params.Get(), &monitor);
}

// Returns a borrowed pointer to the object the layout holds, or null when there is none or it has
// another type. Storing new data in the same layout may free it, so a caller must not use the
// pointer after StorePreprocessingData.
CImagePreprocessingData* CDocumentAnalyzerManager::ReadPreprocessingData(IPageLayout* layout) {
    OxObj::CPtr<IExtendedLayoutInfo> info = OxObj::CastObject<IExtendedLayoutInfo>(layout->GetExtendedInfo());
    if (info.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object", 252);
        return nullptr;
    }
    OxObj::IObject* stored = info->GetStoredObject();
    if (stored == nullptr) {
        return nullptr;
    }
    auto* data = dynamic_cast<CImagePreprocessingData*>(stored);
    if (data == nullptr) {
        OX_INTERNAL_ERROR_AT("Object", 252);
    }
    return data;
}

// Puts a duplicate into the layout, so later changes to the given data do not reach the stored
// one. Null removes what is stored, which callers use to clear stale data before they build new
// data.
void CDocumentAnalyzerManager::StorePreprocessingData(CImagePreprocessingData* data, IPageLayout* layout) {
    OxObj::CPtr<IExtendedLayoutInfo> info = OxObj::CastObject<IExtendedLayoutInfo>(layout->GetExtendedInfo());
    if (info.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object", 252);
        return;
    }
    CCallerMemoryScope callerMemory;
    OxObj::CPtr<CImagePreprocessingData> duplicate;
    if (data != nullptr) {
        duplicate = DuplicatePreprocessingData(*data);
    }
    info->SetStoredObject(duplicate.Get());
}

OxObj::CPtr<CImagePreprocessingData>
CDocumentAnalyzerManager::DuplicatePreprocessingData(const CImagePreprocessingData& data) {
    // A copy through the data's own serialisation, as the base library's
    // duplication makes it.
    OxObj::CPtr<CImagePreprocessingData> duplicate(new CImagePreprocessingData);
    OxObj::CopyObject(&data, duplicate.Get());
    return duplicate;
}

bool CDocumentAnalyzerManager::IsPreprocessingDataValid(Image::IImageDocument* document,
                                                        const CImagePreprocessingData& data) {
    // A resolution of -1 marks data that has not been filled, so it must not be compared with the
    // image.
    if (data.GetResolution() == -1) {
        return false;
    }
    Image::IImageInfo* info = document->GetImage()->GetInfo();
    if (info->GetHorizontalResolution() != info->GetVerticalResolution()) {
        OX_INTERNAL_ERROR_AT("DocumentAnalyzerManager", 310);
    }
    // Data made at 300 fits an image at 300 and no other; for an image at 200 the caller has to
    // build it again.
    return info->GetHorizontalResolution() == data.GetResolution();
}

// Builds the data for a region through a store that lives for this call alone. The parameters may
// be null, which leaves both extraction options off; otherwise bit 0x80000 asks for the low
// extraction resolution and bit 0x20 for the extractor's option 6.
OxObj::CPtr<CImagePreprocessingData> CDocumentAnalyzerManager::BuildPreprocessingData(Image::IImageDocument* document,
                                                                                      IBinaryAttributes* params,
                                                                                      const OxObj::CRect& region) {
    OxObj::CPtr<CImagesAndObjectsStore> store(new CImagesAndObjectsStore(document, region));
    CImagesAndObjectsPreparer preparer(document);
    preparer.LowExtractionResolution = params != nullptr && (params->GetAttributes() & 0x80000) != 0;
    preparer.ExtractorOption6 = params != nullptr && (params->GetAttributes() & 0x20) != 0;
    return preparer.CreatePreprocessingData(Rgn::CRegion(region), params, false, store);
}

void CDocumentAnalyzerManager::EnsurePreprocessingData(Image::IImageDocument* document, IBinaryAttributes* params,
                                                       IPageLayout* layout) {
    CImagePreprocessingData* stored = ReadPreprocessingData(layout);
    if (stored != nullptr && IsPreprocessingDataValid(document, *stored)) {
        return;
    }
    // Stale data goes first, so that a failure below leaves none.
    StorePreprocessingData(nullptr, layout);
    const OxObj::CRect page(0, 0, document->GetWidth(), document->GetHeight());
    // Declared outside the block below because it keeps the new parameters alive while the raw
    // pointer is used for the build.
    OxObj::CPtr<IPageAnalysisParams> created;
    if (params == nullptr) {
        CCallerMemoryScope callerMemory;
        created = OxObj::CreateObject<IPageAnalysisParams>(u"PageAnalysisParams");
        params = created.Get();
    }
    OxObj::CPtr<CImagePreprocessingData> built = BuildPreprocessingData(document, params, page);
    StorePreprocessingData(built.Get(), layout);
}

void CDocumentAnalyzerManager::StorePageSplitPosition(int position, IPageLayout* layout) {
    OxObj::CPtr<IExtendedLayoutInfo> info = OxObj::CastObject<IExtendedLayoutInfo>(layout->GetExtendedInfo());
    if (info.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object", 252);
        return;
    }
    CCallerMemoryScope callerMemory;
    info->SetSplitPosition(position);
}

// Lets the analysis go on without the page's own objects when reading them fails: the error
// becomes a warning and the result is null, as for a page that has none. Internal errors are
// passed on.
OxObj::CPtr<IPageObjectSource> GetPageObjectSource(IAnalysisPage* page) {
    try {
        return OxObj::CPtr<IPageObjectSource>(page->GetOwnObjects());
    } catch (OxObj::CException* exception) {
        if (IsInternalError(exception)) {
            // Rethrows the same exception pointer, so it must not be deleted here. In the other
            // case the exception ends here and is deleted, after its text has been read.
            throw;
        }
        ReportWarning(exception->GetErrorText(), 16);
        exception->Delete();
        return OxObj::CPtr<IPageObjectSource>();
    }
}

// A null source, a null collection and an empty collection all count as nothing. All four
// collections must be empty: a single shading is enough for the page to count as having own
// objects.
bool HasNoOwnObjects(IPageObjectSource* objects) {
    auto isEmpty = [](IObjectCollection* collection) { return collection == nullptr || collection->GetCount() == 0; };
    return objects == nullptr || (isEmpty(objects->GetRasters()) && isEmpty(objects->GetShadings()) &&
                                  isEmpty(objects->GetDrawings()) && isEmpty(objects->GetTextBlocks()));
}

OxObj::CPtr<Image::IRegion> CreateWholeImageRegion(Image::IImageDocument* document) {
    CCallerMemoryScope callerMemory;
    Image::IImageInfo* info = document->GetImage()->GetInfo();
    OxObj::CPtr<Image::IRegion> region = OxObj::CreateObject<Image::IRegion>(u"Image.Region");
    region->SetRect(OxObj::CRect(0, 0, info->GetWidth(), info->GetHeight()));
    return region;
}

void FindLayoutSeparators(const CImageForAnalysis* image, CExtractedImageObjects& objects, CTextTree& tree,
                          IPageLayout* layout) {
    // The finder needs the resolution of what it works on: the image when there is one, otherwise
    // the extracted objects.
    const int resolution = image != nullptr ? image->GetResolution() : objects.ExtractionResolution();
    CSeparatorsFinder(resolution).FindLayoutSeparators(tree, *layout, image, objects);
    CCallerMemoryScope callerMemory;
    // Follows the search, because it completes the separators that the finder has put into the
    // layout.
    layout->CompleteSeparators();
}

// A dynamic_cast of null gives null, so this helper and the two below accept null parameters.
IPageProcessingParams* ProcessingParamsOf(OxObj::IObject* params) {
    return dynamic_cast<IPageProcessingParams*>(params);
}

IBinaryAttributes* PageFlagsOf(OxObj::IObject* params) {
    IPageProcessingParams* processing = ProcessingParamsOf(params);
    // The object may be full processing parameters or a bare set of attributes. The full form is
    // tried first and its page flags are taken; otherwise the object itself is read as the flags,
    // with null when it is neither.
    return processing != nullptr ? processing->GetPageFlags() : dynamic_cast<IBinaryAttributes*>(params);
}

IRecognizerParams* RecognizerParamsOf(OxObj::IObject* params) {
    IPageProcessingParams* processing = ProcessingParamsOf(params);
    // Bare attributes carry no recognizer parameters, so they give null, which the language tests
    // answer with false.
    return processing != nullptr ? processing->GetRecognizerParams() : nullptr;
}
