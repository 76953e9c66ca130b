// The table-block analysis of the operation runner: the area of the layout's
// blocks is analysed as a page, every layout block is cut into one text block
// per text line found in it, the line blocks are recognised and their texts
// handed back to the blocks they were cut from.
#include "Frame/Analysis/DocumentAnalyzerManager.h"

#include "Stages/RecognitionLines/RecLinesExtractor.h"
#include "Frame/Analysis/LayoutQueries.h"
#include "Page/Results/OperationHelpers.h"
#include "Core/Session/LAHeapManager.h"

namespace {

constexpr const char* sourceName = "DocumentAnalyzerManager";

// The line rectangles of one found text block, in page-image pixels.
void CollectBlockLineRects(const CImagesAndObjectsStore& store, IRecognizerParams* params, const CFoundTextBlock& block,
                           CRectArray& output) {
    const int factor = store.GetReductionFactor();
    Rgn::CRegion region = block.GetRegion();
    // The block's region is scaled before the extractor gets it; a factor of 1 would change
    // nothing, so that case is skipped.
    if (factor != 1) {
        region.Scale(factor, 1, factor, 1);
    }
    OxObj::CArray<int> rowBoundaries;
    CRecLinesExtractor extractor(store, nullptr, params, region, rowBoundaries);
    extractor.Run();
    for (int i = 0; i < extractor.GetLineCount(); i++) {
        const OxObj::CRect& line = extractor.GetLine(i).rect;
        // The extractor's line rectangles are multiplied by the same factor before RectToPage
        // moves them to page coordinates. With a factor of 2, a line at 10, 20, 110, 40 becomes
        // 20, 40, 220, 80.
        OxObj::CRect rect(line.left * factor, line.top * factor, line.right * factor, line.bottom * factor);
        store.RectToPage(rect);
        output.Add(rect);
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
    CopyParameterObject(from->GetRecognizerParams(), to->GetRecognizerParams());
    CopyParameterObject(from->GetBlockParams(), to->GetBlockParams());
    to->GetProperties()->SetInverted(from->GetProperties()->IsInverted());
    to->GetProperties()->SetRotation(from->GetProperties()->GetRotation());
}

} // namespace

// Puts the lines of the found blocks into one flat list that no longer tells which block a line
// came from; SplitBlocksIntoLineBlocks matches them to layout blocks again by position. A block
// that is not text is reported and skipped, and the rest still count.
void CDocumentAnalyzerManager::CollectTextLineRects(const CDocumentAnalysisResult& result,
                                                    const CDocumentAnalyzerRequest& request, CRectArray& output) {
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

// Tests each layout block against the whole line list. A line that fits two blocks is cut into a
// piece for each, and one that fits no block is dropped.
void SplitBlocksIntoLineBlocks(ILABlockList* blocks, const CRectArray& lines, CLABlockArray& output,
                               CMergedBlockMap& map) {
    CCallerMemoryScope callerMemory;
    for (int b = 0; b < blocks->GetCount(); b++) {
        OxObj::CPtr<ILABlock> block(blocks->GetItem(b));
        Image::IRegion* region = block->GetRegion();
        const OxObj::CRect box = region->GetBoundingRect();
        for (const OxObj::CRect& line : lines) {
            // A line must touch the block's region and lie within its height, edges included. For
            // a block from 100 to 200, a line at 120 to 140 is taken, while one at 190 to 210 is
            // skipped because it crosses the bottom. Width is not tested, since the clipping below
            // cuts off what sticks out sideways.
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
            // The clipping works on a copy, so the layout block keeps its own region. Starting
            // from the region and not from its bounding box also keeps the line block inside a
            // block that is not rectangular.
            lineRegion->Assign(region);
            lineRegion->IntersectRect(line);
            // The region was already found to intersect this line, so an empty piece is an
            // internal error; only this line is left out.
            if (lineRegion->IsEmpty()) {
                OX_INTERNAL_ERROR_AT(sourceName, 450);
                continue;
            }
            lineBlock->SetRegion(lineRegion.Get());
            output.Add(lineBlock);
            // The output feeds recognition, while the map keeps the way back from a line block to
            // the layout block that receives its text.
            map.emplace(block.Get(), lineBlock);
        }
    }
}

// Runs analysis, recognition and writing under one session scope, with progress slices that meet
// at 13 and 94. An empty layout is an internal error, since its blocks supply the area to analyse.
void CDocumentAnalyzerManager::AnalyzeTableBlock(IAnalysisPage* page, IPageProcessingParams* params,
                                                 IPageSynthesisParams* synthesisParams) {
    CheckTableAnalysisParameters(params);
    IPageLayout* layout = page->GetLayout();
    ILABlockList* layoutBlocks = layout->GetBlocks();
    if (layoutBlocks->GetCount() == 0) {
        OX_INTERNAL_ERROR_AT(sourceName, 1002);
        return;
    }
    // The scope opens before the monitor, so it closes after it and the parameters hold for the
    // whole run.
    CSessionParametersScope scope(*this, BuildSessionParametersWith(params, synthesisParams));
    CLAProgressMonitor monitor(MakeRange(0, 100));
    Image::IImageDocument* document = page->GetImageDocument();
    OxObj::CPtr<IPageObjectSource> ownObjects = GetPageObjectSource(page);
    CDocumentTransform transform(document, ownObjects.Get());
    // This reference is needed only to build the transform; recognition fetches the source from
    // the page again further down.
    ownObjects.Release();
    OxObj::CPtr<Image::IRegion> area = BuildUnionRegion(layoutBlocks);
    CImagePreprocessingData* stored = ReadPreprocessingData(layout);
    CRequestAndResult analysis;
    RunWithRestarts(analysis, CProgressSlice{0, 13}, transform, area.Get(), params, stored, false, false);
    if (analysis.Request.IsNull() || analysis.Result.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object", 245);
        return;
    }
    DetectTableProperties(*analysis.Request, *analysis.Result);
    // The lines are compared with the layout's own regions and recognised on the original
    // document, so a result found on a transformed image would not match either of them.
    if (transform.GetTransformedDocument() != nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 1038);
        return;
    }
    CImagePreprocessingData* built = analysis.Request->GetBuiltPreprocessingData();
    // Data is written back only when the analysis built a new object; if it used the stored one,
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
        OxObj::CPtr<IPageObjectSource> pageObjects = GetPageObjectSource(page);
        RecognizeBlocks(CProgressSlice{13, 94}, document, pageObjects.Get(), lineBlocks, CRectArray(), flag, tree);
    }
    WriteAnalysisResults(page, CRequestAndResultArray(), &tree, lineBlocks, CProgressSlice{94, 100});
    const CLABlockArray layoutCopy = CopyBlockList(layoutBlocks);
    // The reset comes before the merge so that it cannot act on blocks that have already received
    // their lines' texts.
    ResetBlocksForRecognition(layoutCopy);
    MergeMappedBlockTexts(layoutCopy, map);
    ReportCancellation(monitor);
}
