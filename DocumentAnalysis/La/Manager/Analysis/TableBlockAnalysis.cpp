// The table-block analysis of the operation runner: the area of the layout's
// blocks is analysed as a page, every layout block is cut into one text block
// per text line found in it, the line blocks are recognised and their texts
// handed back to the blocks they were cut from. And the analysis of one layout
// block as a single table, written into the layout in the block's place.
#include "Manager/Analysis/DocumentAnalyzerManager.h"

#include "LineExtractor/RecLinesExtractor.h"
#include "Manager/Analysis/LayoutQueries.h"
#include "Manager/Analysis/LayoutWriter.h"
#include "Models/Objects/TableDocumentModelObject.h"
#include "Src/Images/ImagesAndObjectsPreparer.h"
#include "Src/ResultCreation/DocumentAnalysisResultCreator.h"
#include "Src/Results/OperationHelpers.h"
#include "Src/Session/LAHeapManager.h"
#include "Src/Session/LAStartup.h"
#include "Table/Finder/TableFinder.h"
#include "Table/TablePropertiesDetector.h"

namespace {

constexpr const char* sourceName = "DocumentAnalyzerManager";

// The line rectangles of one found text block, in page-image pixels.
void CollectBlockLineRects(const CImagesAndObjectsStore& store, IRecognizerParams* params, const CFoundTextBlock& block,
                           CRectArray& output) {
    // Block regions come in the store's reduced pixels. With a factor of 2, a region spanning 10
    // to 50 is scaled to 20 to 100 before the extractor gets it, and with a factor of 1 it goes in
    // unchanged.
    const int factor = store.GetReductionFactor();
    Rgn::CRegion region = block.GetRegion();
    if (factor != 1) {
        region.Scale(factor, 1, factor, 1);
    }
    OxObj::CArray<int> rowBoundaries;
    CRecLinesExtractor extractor(store, nullptr, params, region, rowBoundaries);
    extractor.Run();
    for (int i = 0; i < extractor.GetLineCount(); i++) {
        const OxObj::CRect& line = extractor.GetLine(i).rect;
        // The extractor's lines are multiplied by the factor as well, so a line at 10, 20, 110, 40
        // becomes 20, 40, 220, 80 at a factor of 2. RectToPage must come after this step, because
        // it moves full-size store coordinates onto the page.
        OxObj::CRect rect(line.left * factor, line.top * factor, line.right * factor, line.bottom * factor);
        store.RectToPage(rect);
        output.Add(rect);
    }
}

// The parameter object takes over the values of another of its class.
void CopyParams(const OxObj::IObject* source, OxObj::IObject* target) {
    // Only an object that offers IParamsCopy can take values over. If the target lacks it, or the
    // source is null, the target keeps the values it was created with.
    auto* copy = dynamic_cast<IParamsCopy*>(target);
    if (copy != nullptr && source != nullptr) {
        copy->CopyFrom(source);
    }
}

// What a line block takes over from the text block it is cut from: its text
// type, recognition and block parameters and its properties. A block of
// another kind gives nothing.
void CopyBlockProperties(ILABlock* source, ILABlock* target) {
    OxObj::CPtr<ILATextBlock> from = AsTextBlock(source);
    OxObj::CPtr<ILATextBlock> to = AsTextBlock(target);
    if (from.IsNull() || to.IsNull()) {
        return;
    }
    to->SetTextType(from->GetTextType());
    // The line block keeps its own parameter objects and takes over just their values, so the two
    // blocks do not share one parameter object.
    CopyParams(from->GetRecognizerParams(), to->GetRecognizerParams());
    CopyParams(from->GetBlockParams(), to->GetBlockParams());
    to->GetProperties()->SetInverted(from->GetProperties()->IsInverted());
    to->GetProperties()->SetRotation(from->GetProperties()->GetRotation());
}

} // namespace

void CDocumentAnalyzerManager::CollectTextLineRects(const CDocumentAnalysisResult& result,
                                                    const CDocumentAnalyzerRequest& request, CRectArray& output) {
    // Holding the store here keeps it alive while the extractors of the loop read from it. The
    // rectangles are appended block by block, and a found block of another kind adds none.
    const OxObj::CPtr<CImagesAndObjectsStore> store = request.GetStore();
    for (int i = 0; i < result.GetBlockCount(); i++) {
        auto* text = dynamic_cast<CFoundTextBlock*>(result.GetBlock(i));
        if (text == nullptr) {
            OX_INTERNAL_ERROR_AT(sourceName, 414);
            continue;
        }
        CollectBlockLineRects(*store, request.GetTextBlockParams(), *text, output);
    }
}

void SplitBlocksIntoLineBlocks(ILABlockList* blocks, const CRectArray& lines, CLABlockArray& output,
                               CMergedBlockMap& map) {
    // The line blocks and their regions are made in the caller's memory, not in the private heap
    // that a call frame may have switched on.
    CCallerMemoryScope callerMemory;
    for (int b = 0; b < blocks->GetCount(); b++) {
        OxObj::CPtr<ILABlock> block(blocks->GetItem(b));
        Image::IRegion* region = block->GetRegion();
        const OxObj::CRect box = region->GetBoundingRect();
        for (const OxObj::CRect& line : lines) {
            // A line must touch the region and lie within the block's height. For a block from 100
            // to 300, a line from 120 to 140 is taken, while one from 90 to 110 is left out
            // although it overlaps. Sideways a line may stick out, since it is cut to the region
            // below. A line that crosses two blocks standing side by side therefore gives one line
            // block to each.
            if (!region->IntersectsRect(line) || box.top > line.top || line.bottom > box.bottom) {
                continue;
            }
            OxObj::CPtr<ILABlock> lineBlock = OxObj::CreateObject<ILABlock>(u"LATextBlock");
            if (lineBlock.IsNull()) {
                OX_INTERNAL_ERROR_AT("Object", 252);
                return;
            }
            CopyBlockProperties(block.Get(), lineBlock.Get());
            OxObj::CPtr<Image::IRegion> lineRegion = OxObj::CreateObject<Image::IRegion>(u"Image.Region");
            // The cut is made on a copy, so the layout block keeps its region. Starting from the
            // block's region rather than the line's rectangle also keeps the shape of a block that
            // is not rectangular.
            lineRegion->Assign(region);
            lineRegion->IntersectRect(line);
            // The rectangle test above has already found an overlap, so an empty cut is an error.
            // It is skipped before the block reaches either output.
            if (lineRegion->IsEmpty()) {
                OX_INTERNAL_ERROR_AT(sourceName, 450);
                continue;
            }
            lineBlock->SetRegion(lineRegion.Get());
            // The list and the map refer to the same line block. Recognition works through the
            // list, and the texts it leaves there are later found through the map under the layout
            // block.
            output.Add(lineBlock);
            map.emplace(block.Get(), lineBlock);
        }
    }
}

void CDocumentAnalyzerManager::AnalyzeTableBlock(IAnalysisPage* page, IPageProcessingParams* params,
                                                 IPageSynthesisParams* synthesisParams) {
    CheckTableAnalysisParameters(params);
    IPageLayout* layout = page->GetLayout();
    ILABlockList* layoutBlocks = layout->GetBlocks();
    // Without blocks there is no area to analyse, so the call ends before a session parameter set
    // or a progress monitor exists.
    if (layoutBlocks->GetCount() == 0) {
        OX_INTERNAL_ERROR_AT(sourceName, 1002);
        return;
    }
    CSessionParametersScope scope(*this, BuildSessionParametersWith(params, synthesisParams));
    CLAProgressMonitor monitor(MakeRange(0, 100));
    Image::IImageDocument* document = page->GetImageDocument();
    // The reference is needed just to build the transform and is dropped at once. The recognition
    // step fetches its own.
    OxObj::CPtr<IPageObjectSource> ownObjects = GetPageObjectSource(page);
    CDocumentTransform transform(document, ownObjects.Get());
    ownObjects.Release();
    OxObj::CPtr<Image::IRegion> area = BuildUnionRegion(layoutBlocks);
    // The pointer is kept so that the data the analysis ends up with can be compared with it
    // further down.
    CImagePreprocessingData* stored = ReadPreprocessingData(layout);
    CRequestAndResult analysis;
    RunWithRestarts(analysis, CProgressSlice{0, 13}, transform, area.Get(), params, stored, false, false);
    // Both objects are dereferenced from here on, so the run ends if either is missing.
    if (analysis.Request.IsNull() || analysis.Result.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object", 245);
        return;
    }
    DetectTableProperties(*analysis.Request, *analysis.Result);
    // The found lines are matched with the layout blocks in the pixels of the page image. A result
    // found on a transformed image would not fit those blocks, so the run ends before anything is
    // written to the layout.
    if (transform.GetTransformedDocument() != nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 1038);
        return;
    }
    CImagePreprocessingData* built = analysis.Request->GetBuiltPreprocessingData();
    // Data is stored just when the analysis built a new object. If it worked with the stored one,
    // the layout already has it.
    if (built != nullptr && built != stored) {
        StorePreprocessingData(built, layout);
    }
    CRectArray lines;
    CollectTextLineRects(*analysis.Result, *analysis.Request, lines);
    CMergedBlockMap map;
    CLABlockArray lineBlocks;
    SplitBlocksIntoLineBlocks(layoutBlocks, lines, lineBlocks, map);
    CTextTree tree;
    const bool flag = GetRecognitionFlag(document);
    {
        // The inner braces let go of the page objects as soon as recognition is over, before the
        // results are written.
        OxObj::CPtr<IPageObjectSource> pageObjects = GetPageObjectSource(page);
        RecognizeBlocks(CProgressSlice{13, 94}, document, pageObjects.Get(), lineBlocks, CRectArray(), flag, tree);
    }
    // The request and result array is empty, so what gets written are the recognised texts of the
    // line blocks. This has to precede the merge, which reads the texts from those blocks.
    WriteAnalysisResults(page, CRequestAndResultArray(), &tree, lineBlocks, CProgressSlice{94, 100});
    const CLABlockArray layoutCopy = CopyBlockList(layoutBlocks);
    // The reset comes before the merge, because afterwards the blocks already hold the new texts
    // and a reset would act on those.
    ResetBlocksForRecognition(layoutCopy);
    MergeMappedBlockTexts(layoutCopy, map);
    ReportCancellation(monitor);
}

OxObj::CPtr<CFoundTableBlock> CDocumentAnalyzerManager::AnalyzeTableInRect(const CRect16& rect,
                                                                           CImagesAndObjectsStore& store) {
    CExtractedImageObjects& objects = store.GetExtractedObjects();
    const int factor = store.GetReductionFactor();
    // Integer division rounds towards zero: at a factor of 4, a rectangle from 10 to 43 becomes 2
    // to 10. One from 8 to 11 becomes 2 to 2, which is empty and ends in the too-small error
    // below.
    const CRectangularArea area(rect.Left / factor, rect.Top / factor, rect.Right / factor, rect.Bottom / factor);
    if (area.left >= area.right || area.top >= area.bottom) {
        OxObj::GenerateCheck(ErrTableTooSmall());
    }
    OxObj::CPtr<CTableModelStructure> structure = AnalyzeTableInArea(area, objects, GetParameter(1));
    if (structure.IsNull()) {
        OxObj::GenerateCheck(ErrCantAnalyzeTable());
    }
    std::unique_ptr<CTableDocumentModelObject> table(
            CTableDocumentModelObject::Create(structure.Get(), CQuality::Maximum));
    table->Finish();
    CDocumentAnalysisResultCreator creator(objects);
    creator.AddModelObject(table.get(), Rgn::CRegion(area.ToRect()));
    const OxObj::CPtr<CDocumentAnalysisResult> result = creator.GetResult();
    // One model object went in, so exactly one block must come out, and it must be a table.
    if (result->GetBlockCount() != 1) {
        OX_INTERNAL_ERROR_AT(sourceName, 2525);
    }
    auto* found = dynamic_cast<CFoundTableBlock*>(result->GetBlock(0));
    if (found == nullptr) {
        OX_INTERNAL_ERROR_AT("Object", 252);
    }
    // The returned reference keeps the block alive once the local result is gone.
    return OxObj::CPtr<CFoundTableBlock>(found);
}

void CDocumentAnalyzerManager::AnalyzeTableBlockByIndex(IAnalysisPage* page, int index, IPageLayout* layout) {
    ILABlockList* blocks = layout->GetBlocks();
    if (index < 0 || index >= blocks->GetCount()) {
        OX_INTERNAL_ERROR_AT(sourceName, 2380);
        return;
    }
    // Only the bounding rectangle is used from here on, so a block of irregular shape is analysed
    // as its full rectangle.
    const OxObj::CRect bounds = blocks->GetItem(index)->GetRegion()->GetBoundingRect();
    Image::IImageDocument* document = page->GetImageDocument();
    OxObj::CPtr<CImagesAndObjectsStore> store(new CImagesAndObjectsStore(document, bounds));
    // The table's text and every kind of rule but the white gaps, which the
    // table analysis finds itself.
    CImagesAndObjectsPreparer preparer(document);
    preparer.NeedObjects = true;
    preparer.NeedWhiteObjects = true;
    preparer.NeedBlackSeparators = true;
    preparer.NeedDottedSeparators = true;
    preparer.NeedGradientSeparators = true;
    const Rgn::CRegion area(bounds);
    CImagePreprocessingData* stored = ReadPreprocessingData(layout);
    const int resolution = document->GetImage()->GetInfo()->GetHorizontalResolution();
    // Stored data serves only if it fits the image's horizontal resolution. Otherwise the preparer
    // makes its own while it fills the store.
    if (stored != nullptr && stored->IsUsableAt(resolution)) {
        preparer.SetPreprocessingData(stored);
        preparer.Prepare(area, static_cast<IBlockPreprocessingParams*>(nullptr), store);
    } else {
        preparer.CreatePreprocessingData(area, nullptr, false, store);
    }
    OxObj::CRect inStore = bounds;
    // The conversion changes its argument, so it works on a copy. The table analysis expects store
    // coordinates.
    store->RectFromPage(inStore);
    const OxObj::CPtr<CFoundTableBlock> table = AnalyzeTableInRect(CRect16::FromRect(inStore), *store);

    // The detector works on the found table itself, so inversion and orientation must both be
    // settled before the writer puts the table into the layout.
    CTablePropertiesDetector detector(table.Get());
    detector.DetectCellsInversion(store->GetExtractedObjects());
    auto* pageFlags = dynamic_cast<IBinaryAttributes*>(GetParameter(0));
    auto* tableFlags = dynamic_cast<IBinaryAttributes*>(GetParameter(1));
    CTableOrientationRequest orientation;
    orientation.store = store.Get();
    orientation.objects = &store->GetExtractedObjects();
    orientation.recognizerParameters = GetParameter(2);
    orientation.preprocessingData = stored;
    // A parameter object without attributes counts as having no flags set.
    orientation.pageFlags = pageFlags != nullptr ? pageFlags->GetAttributes() : 0;
    orientation.tableFlags = tableFlags != nullptr ? tableFlags->GetAttributes() : 0;
    detector.DetectCellsOrientation(orientation);

    CLayoutWriter writer(layout, *store);
    writer.ReplaceBlockWithTable(index, *table, 0, 0, dynamic_cast<IRecognizerParams*>(GetParameter(2)));
}

void CDocumentAnalyzerManager::AnalyzeLayoutWithSynthesis(IAnalysisPage* page, IPageProcessingParams* params,
                                                          int index) {
    CSessionParametersScope scope(*this, BuildSessionParameters(params));
    CLAProgressMonitor monitor(MakeRange(0, 98));
    Image::IImageDocument* document = page->GetImageDocument();
    // This runs before the table analysis, which reads the preprocessing data back from the
    // layout.
    EnsurePreprocessingData(document, dynamic_cast<IPageAnalysisParams*>(params->GetPageFlags()), page->GetLayout());
    AnalyzeTableBlockByIndex(page, index, page->GetLayout());
    SynthesizePage(page, CProgressSlice{98, 100});
    ReportCancellation(monitor);
}
