// The analysis with synthesis of one layout block: the block the host marked
// as a table is analysed as one table inside its bounding rectangle, the
// table takes the block's place in the layout and the host's synthesis runs
// over the page.
//
// Order: AnalyzeLayoutWithSynthesis -> AnalyzeTableBlockByIndex (the page's
// own objects inside the block, the block's store, AnalyzeTableInRect, the
// cells' inversion and orientation, the layout writer) -> SynthesizePage.
#include "Frame/Analysis/DocumentAnalyzerManager.h"

#include "Frame/Analysis/AnalysisLanguages.h"
#include "Page/Images/ImagesAndObjectsPreparer.h"
#include "Page/Images/XObjectsSet.h"
#include "Stages/ObjectLayer/XObjectsExtractor.h"
#include "Stages/ResultCreation/DocumentAnalysisResultCreator.h"
#include "Core/Session/AnalyzeTerminateException.h"
#include "Core/Session/LAHeapManager.h"
#include "Core/Session/LASettings.h"
#include "Core/Session/LAStartup.h"
#include "Stages/TableFinder/TableFinder.h"
#include "Stages/Tables/TableAnalyzer.h"
#include "Stages/Tables/TablePropertiesDetector.h"

namespace {

constexpr const char* sourceName = "DocumentAnalyzerManager";

// The top monitor's share of the table analysis; the synthesis has the rest.
constexpr int TableAnalysisEnd = 98;

// The callers work with a single resolution, so differing horizontal and vertical values are
// reported as an internal error.
int EqualResolutionOf(Image::IImageDocument* document) {
    Image::IImageInfo* info = document->GetImage()->GetInfo();
    if (info->GetHorizontalResolution() != info->GetVerticalResolution()) {
        OX_INTERNAL_ERROR_AT("ImageInfo", 40);
    }
    return info->GetHorizontalResolution();
}

// The page's own objects inside the rectangle, read into the set; false when
// the reading asked for the analysis without them.
bool ExtractOwnObjects(IPageObjectSource* source, Image::IImageDocument* document, const OxObj::CRect& rect,
                       CXObjectsSet& set) {
    const CRectangularArea area(rect.left, rect.top, rect.right, rect.bottom);
    try {
        CXObjectsExtractor extractor(source, area, EqualResolutionOf(document));
        extractor.Extract(Rgn::CRegion(rect), set);
    } catch (CAnalyzeTerminateException* signal) {
        // The exception is caught by pointer, so it has to be deleted here, and its kind must be
        // read before that. Other kinds are reported as internal errors and also give false. The
        // set may be partly filled by then, but the caller does not use it after false.
        const int kind = signal->GetKind();
        signal->Delete();
        if (kind != CAnalyzeTerminateException::K_WithoutPageObjects) {
            OX_INTERNAL_ERROR_AT(sourceName, 2400);
        }
        return false;
    }
    return true;
}

} // namespace

// The session scope spans both stages, while the inner block closes the analysis monitor before
// the synthesis monitor opens, so their ranges, 0 to 98 and 98 to 100, follow each other without
// overlap.
void CDocumentAnalyzerManager::AnalyzeLayoutWithSynthesis(IAnalysisPage* page, IPageProcessingParams* params,
                                                          int index) {
    CSessionParametersScope scope(*this, BuildSessionParameters(params));
    {
        CLAProgressMonitor monitor(MakeRange(0, TableAnalysisEnd));
        Image::IImageDocument* document = page->GetImageDocument();
        // This has to run before the table analysis, which treats missing preprocessing data in
        // the layout as an internal error.
        EnsurePreprocessingData(document, params->GetPageFlags(), page->GetLayout());
        AnalyzeTableBlockByIndex(page, index, page->GetLayout());
        ReportCancellation(monitor);
    }
    CLAProgressMonitor synthesis(MakeRange(TableAnalysisEnd, 100));
    SynthesizePage(page, CProgressSlice{TableAnalysisEnd, 100});
    ReportCancellation(synthesis);
}

// The layout's block is replaced only in the last step, so an early return leaves it in place. The
// caller gets no return value and goes on to the synthesis either way.
void CDocumentAnalyzerManager::AnalyzeTableBlockByIndex(IAnalysisPage* page, int index, IPageLayout* layout) {
    ILABlockList* blocks = layout->GetBlocks();
    // The index comes from the host: one outside the list names no block.
    if (index < 0 || index >= blocks->GetCount()) {
        OX_INTERNAL_ERROR_AT(sourceName, 2380);
        return;
    }
    OxObj::CPtr<ILABlock> block(blocks->GetItem(index));
    const OxObj::CRect bounds = block->GetRegion()->GetBoundingRect();
    Rgn::CRegion area(bounds);
    Image::IImageDocument* document = page->GetImageDocument();

    OxObj::CPtr<IPageObjectSource> ownObjects = GetPageObjectSource(page);
    // Releasing the source makes the pointer null, so a prohibited source takes the same path as a
    // page that has none.
    if (IsProhibitUsingAuxInfoOn()) {
        ownObjects.Release();
    }
    CXObjectsSet set;
    bool withOwnObjects = !ownObjects.IsNull();
    if (withOwnObjects) {
        withOwnObjects = ExtractOwnObjects(ownObjects.Get(), document, bounds, set);
    }
    if (withOwnObjects) {
        Rgn::CRegion covered;
        set.BuildRegion(covered);
        area.Combine(covered, Rgn::IntersectRuns);
    }

    OxObj::CPtr<CImagesAndObjectsStore> store(new CImagesAndObjectsStore(document, bounds));
    CImagesAndObjectsPreparer preparer(document);
    preparer.NeedObjects = true;
    preparer.NeedWhiteObjects = true;
    preparer.NeedBlackSeparators = true;
    preparer.NeedDottedSeparators = true;
    preparer.NeedGradientSeparators = true;
    CImagePreprocessingData* stored = ReadPreprocessingData(layout);
    if (stored == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 2420);
        return;
    }
    preparer.SetPreprocessingData(stored);
    preparer.Prepare(area, static_cast<IBlockPreprocessingParams*>(nullptr), store);
    // The page's own objects join the store only after the image has been prepared, and only if
    // they include no words. With even one word in the set, the store keeps just what the
    // preparation found.
    if (withOwnObjects && set.TextWords.empty()) {
        set.ApplyToStore(*store);
    }
    // The table's rulings come from its black separators; dotted leaders
    // inside cells would only cut the cells' text.
    store->GetExtractedObjects().DottedSeparators().DeleteAll();

    OxObj::CRect rect = bounds;
    // The block's bounds are in page coordinates, while AnalyzeTableInRect expects those of the
    // store, so the rectangle is converted first.
    store->RectFromPage(rect);
    OxObj::CPtr<CFoundTableBlock> table = AnalyzeTableInRect(CRect16::FromRect(rect), *store);
    // AnalyzeTableInRect has already reported the reason, so nothing is added here.
    if (table.IsNull()) {
        return;
    }
    CTablePropertiesDetector detector(table.Get());
    detector.DetectCellsInversion(store->GetExtractedObjects());
    CTableOrientationRequest orientation;
    orientation.store = store.Get();
    // This is a plain pointer into the store, which the local reference keeps alive until the
    // detection is done.
    orientation.objects = &store->GetExtractedObjects();
    orientation.recognizerParameters = GetParameter(TextBlockParamsIndex);
    orientation.preprocessingData = stored;
    orientation.pageFlags = GetSessionParameterAttributes(PageFlagsParamsIndex);
    orientation.tableFlags = GetSessionParameterAttributes(TableParamsIndex);
    orientation.cjkLanguage = HasCJKLanguage(dynamic_cast<IRecognizerParams*>(GetParameter(TextBlockParamsIndex)));
    detector.DetectCellsOrientation(orientation);

    // The writer comes after both detections, so the table enters the layout with its cells'
    // inversion and orientation already examined. The index must still name the block read at the
    // start.
    CLayoutWriter writer(layout, *store);
    writer.ReplaceBlockWithTable(index, *table, 0, 0,
                                 dynamic_cast<IRecognizerParams*>(GetParameter(TextBlockParamsIndex)));
}

// Takes a rectangle in store coordinates and returns the one table found in it, or null after
// reporting why there is none.
OxObj::CPtr<CFoundTableBlock> CDocumentAnalyzerManager::AnalyzeTableInRect(const CRect16& rect,
                                                                           CImagesAndObjectsStore& store) {
    CExtractedImageObjects& objects = store.GetExtractedObjects();
    const int extraction = objects.ExtractionResolution();
    const int resolution = store.GetImageView().GetResolution();
    // The lower limit prevents a division by zero, and the upper one keeps the factor at 1 or
    // more, so the divisions below are valid too.
    if (extraction < 1 || extraction > resolution) {
        OX_INTERNAL_ERROR_AT(sourceName, 2498);
        return OxObj::CPtr<CFoundTableBlock>();
    }
    const int factor = resolution / extraction;
    // The extracted objects have their own resolution, so the rectangle is brought down to it. At
    // 300 against 100 the factor is 3, and 30, 60, 330, 240 becomes 10, 20, 110, 80.
    const CRectangularArea table(rect.Left / factor, rect.Top / factor, rect.Right / factor, rect.Bottom / factor);
    // Integer division can collapse a narrow rectangle: with a factor of 3, edges at 30 and 32
    // both become 10, which leaves no width to analyse.
    if (table.left >= table.right || table.top >= table.bottom) {
        OxObj::GenerateCheck(ErrTableTooSmall());
        return OxObj::CPtr<CFoundTableBlock>();
    }
    OxObj::CPtr<CTableModelStructure> structure = AnalyzeTableInArea(table, objects, GetParameter(TableParamsIndex));
    if (structure.IsNull()) {
        OxObj::GenerateCheck(ErrCantAnalyzeTable());
        return OxObj::CPtr<CFoundTableBlock>();
    }
    std::unique_ptr<CTableDocumentModelObject> model(
            CTableDocumentModelObject::Create(structure.Get(), CQuality(CQuality::Maximum)));
    model->Finish();
    CDocumentAnalysisResultCreator creator(objects);
    creator.AddModelObject(model.get(), Rgn::CRegion(table.ToRect()));
    OxObj::CPtr<CDocumentAnalysisResult> result = creator.GetResult();
    // One model object went in, so exactly one block must come out; any other count is an internal
    // error.
    if (result->GetBlockCount() != 1) {
        OX_INTERNAL_ERROR_AT(sourceName, 2525);
        return OxObj::CPtr<CFoundTableBlock>();
    }
    // The cast gives null for a block of another kind, which is reported and returned as null.
    // Otherwise the new reference keeps the table alive after the result that held it is released.
    OxObj::CPtr<CFoundTableBlock> found(dynamic_cast<CFoundTableBlock*>(result->GetBlock(0)));
    if (found.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object", 252);
    }
    return found;
}
