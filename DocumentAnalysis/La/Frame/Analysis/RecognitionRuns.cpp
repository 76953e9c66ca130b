// The recognition and synthesis runs of the operation runner and the three
// recognition operations: the given blocks, the analysed page, the analysed
// regions.
#include "Frame/Analysis/DocumentAnalyzerManager.h"

#include "Stages/BarCode/BarcodesRecognizer.h"
#include "Stages/Checkmark/CheckmarksRecognizer.h"
#include "Host/Sessions.h"
#include "Frame/Analysis/LayoutQueries.h"
#include "Frame/Analysis/RecognitionOutcome.h"
#include "Frame/Analysis/RequestRecognition.h"
#include "Page/Results/FoundBarcodeBlock.h"
#include "Page/Results/OperationHelpers.h"
#include "Page/Results/SynthesisBlockImpl.h"
#include "Core/Session/LAHeapManager.h"

namespace {

constexpr const char* sourceName = "DocumentAnalyzerManager";

// Synthesis flags of the recognition flag: 0x1 asks for it, 0x8 always on.
constexpr DWORD RecognitionFlagWanted = 0x1;
// Tested after 0x1, so 0x8 alone asks for nothing.
constexpr DWORD RecognitionFlagAlways = 0x8;

// Synthesis flag 0x10: the page's levels are measured for the result blocks.
constexpr DWORD SynthesisEnhancesResults = 0x10;

// The inversion setting a recognised block must not keep: undetermined.
constexpr int UndeterminedInversion = 2;

// A fresh "PageProcessingParams" whose page flags the steps change in order,
// as the session's parameter set.
struct CFlagChange {
    // Clear and Set are passed in this order to ModifyAttributes; a change with Clear 0 just
    // switches flags on.
    DWORD Clear;
    DWORD Set;
};

// Taking the array by reference lets the compiler deduce its length, so a caller adds or drops a
// change without keeping a count. The parameter object is declared outside the inner block because
// it must outlive the caller's memory scope, which ends before the session's set is built from it.
template <size_t N>
CSessionParameters BuildParameterSetWithFlags(const CFlagChange (&changes)[N]) {
    OxObj::CPtr<IPageProcessingParams> params;
    {
        CCallerMemoryScope callerMemory;
        params = OxObj::CreateObject<IPageProcessingParams>(u"PageProcessingParams");
        for (const CFlagChange& change : changes) {
            params->GetPageFlags()->ModifyAttributes(change.Clear, change.Set);
        }
    }
    return BuildSessionParameters(params.Get());
}

// Stops at the first match; an empty list gives false, which spares RecognizeBlocks the passes for
// that kind.
bool HasBlockOfKind(const CLABlockArray& blocks, bool (*test)(ILABlock*)) {
    for (int i = 0; i < blocks.Size(); i++) {
        if (test(blocks[i].Get())) {
            return true;
        }
    }
    return false;
}

// Joins the two checkmark kinds into a single test with the signature HasBlockOfKind expects.
bool IsAnyCheckmarkBlock(ILABlock* block) { return IsCheckmarkBlock(block) || IsGroupCheckmarkBlock(block); }

} // namespace

// Works on a copy of the session's set and replaces one slot: the text recogniser's parameters for
// a text block, the barcode parameters for a barcode block. Blocks of other kinds get the
// session's set unchanged. Callers put the result in force with a CSessionParametersScope.
CSessionParameters CDocumentAnalyzerManager::BuildBlockParameterSet(ILABlock* block) const {
    CSessionParameters set = GetParameters();
    if (OxObj::CPtr<ILATextBlock> text = AsTextBlock(block); !text.IsNull()) {
        set.Objects[TextBlockParamsIndex] = text->GetRecognizerParams();
    } else if (OxObj::CPtr<ILABarcodeBlock> barcode = AsBarcodeBlock(block); !barcode.IsNull()) {
        set.Objects[BarcodeParamsIndex] = barcode->GetParameters();
    }
    return set;
}

// In sum 0x10 is switched on and 0x1, 0x4 and 0x8 are switched off; the other page flags keep the
// values of a fresh object.
CSessionParameters CDocumentAnalyzerManager::BuildPreprocessingParameterSet() {
    const CFlagChange changes[] = {{0x8, 0}, {0, 0x10}, {0x4, 0}, {0x1, 0}};
    return BuildParameterSetWithFlags(changes);
}

// The argument decides 0x1 alone: true sets it, false clears it. No later change touches a bit
// that an earlier one set, so 0x10, 0x200, 0x10000 and 0x100000 end up on whatever the order. A
// new entry that overlaps one of these bits would make the order count.
CSessionParameters CDocumentAnalyzerManager::BuildStraightenedLinesParameterSet(bool flag) {
    const CFlagChange changes[] = {{flag ? 0u : 0x1u, flag ? 0x1u : 0u},
                                   {0, 0x10},
                                   {0x4, 0},
                                   {0, 0x200},
                                   {0, 0x10000},
                                   {0, 0x100000},
                                   {0x80000, 0},
                                   {0xa, 0},
                                   {0x20, 0},
                                   {0x1000, 0},
                                   {0x2000, 0},
                                   {0x4000, 0},
                                   {0x8000, 0},
                                   {0x60000, 0},
                                   {0xe00000, 0}};
    return BuildParameterSetWithFlags(changes);
}

// A missing parameter object, or one without attributes, reads as 0, so the callers' flag tests
// fail and neither the recognition flag nor the enhancing of result blocks is asked for.
DWORD CDocumentAnalyzerManager::GetSynthesisFlags() const {
    auto* synthesis = dynamic_cast<IBinaryAttributes*>(GetParameter(SynthesisParamsIndex));
    return synthesis != nullptr ? synthesis->GetAttributes() : 0;
}

// Flags 0x9 give true for every image, 0x1 gives true for a colour image alone, and 0x8 gives
// false because the wanted bit is missing. A document without a colour image counts as
// black-and-white and gives false.
bool CDocumentAnalyzerManager::GetRecognitionFlag(Image::IImageDocument* document) const {
    const DWORD synthesisFlags = GetSynthesisFlags();
    if ((synthesisFlags & RecognitionFlagWanted) == 0) {
        return false;
    }
    if ((synthesisFlags & RecognitionFlagAlways) != 0) {
        return true;
    }
    Image::IImage* colour = document->GetColorImage();
    const int kind = colour != nullptr ? colour->GetColorKind() : Image::CK_BlackWhite;
    if (kind != Image::CK_BlackWhite && kind != Image::CK_Gray && kind != Image::CK_Color) {
        OX_INTERNAL_ERROR_AT("ImageDocument", 120);
    }
    return kind == Image::CK_Color;
}

// The block's set is built before the scope takes hold, so it starts from the session's own
// parameters and not from those of the block added before.
void CDocumentAnalyzerManager::AddBlockToTextRecognizer(CTextRecognizer& recognizer, ILABlock* block) {
    CSessionParametersScope scope(*this, BuildBlockParameterSet(block));
    // The block is read under its own parameters, the session's while the scope lasts.
    recognizer.AddGivenBlock(block);
}

// Reads the blocks found by one analysis and adds their nodes to the tree. Being stopped on entry
// is an internal error, so callers test IsStopped first; the request and the result must both be
// present.
void CDocumentAnalyzerManager::RecognizeText(const CProgressSlice& slice, const CRequestAndResult& analysis,
                                             IPageObjectSource* ownObjects, bool flag, CTextTree& tree) {
    if (IsStopped()) {
        OX_INTERNAL_ERROR_AT(sourceName, 2086);
        return;
    }
    if (analysis.Request.IsNull() || analysis.Result.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object", 245);
        return;
    }
    // The request's preprocessing data brings the page's textured zones to every block.
    CTextRecognizer recognizer(*analysis.Request->GetStore(), ownObjects, flags, MakeRange(slice), tree,
                               analysis.Request->GetPreprocessingData());
    recognizer.SetBlockAttributeSwitch(flag);
    if (ownObjects != nullptr) {
        // Blocks the page's own words explain take them as their text.
        CSuppliedWordsText words;
        // These are addresses inside the request, not copies: the analysis has to stay alive until
        // the recogniser has finished.
        words.Words = &analysis.Request->GetOwnWords();
        words.Untrusted = &analysis.Request->GetUntrustedWords();
        words.ReadArea = analysis.Request->GetReadArea();
        recognizer.SetSuppliedWords(words);
    }
    // The switch and the supplied words are set before the request is handed over, and Recognize
    // comes last, when the recogniser has all it needs.
    RecognizeWithRequestParameters(recognizer, analysis);
    recognizer.Recognize();
}

// Reads blocks that already exist, in up to three passes over the same list: text first, then
// barcodes, then checkmarks. The text pass is handed blocks of every kind and runs in its own
// scope, so its recogniser is gone before the other passes begin. The three passes report within
// the same progress slice.
void CDocumentAnalyzerManager::RecognizeBlocks(const CProgressSlice& slice, Image::IImageDocument* document,
                                               IPageObjectSource* ownObjects, const CLABlockArray& blocks,
                                               const CRectArray& excluded, bool flag, CTextTree& tree,
                                               CImagePreprocessingData* data) {
    {
        CTextRecognizer recognizer(document, ownObjects, flags, MakeRange(slice), tree, data, excluded);
        recognizer.SetBlockAttributeSwitch(flag);
        // The blocks of a black-and-white page are prepared on the page's own
        // image and take their objects from one extraction of the page. Those
        // of a page with a grey or colour layer are each prepared on a copy
        // that keeps the layer, in the copy's coordinates, and extract their own.
        if (!document->KeepsImageMode() &&
            HasBlockOfKind(blocks, [](ILABlock* block) { return IsTextBlock(block) || IsTableBlock(block); })) {
            recognizer.SetPageStore(GetPageStore(document, data));
        }
        for (int i = 0; i < blocks.Size(); i++) {
            AddBlockToTextRecognizer(recognizer, blocks[i].Get());
        }
        recognizer.Recognize();
    }
    const bool barcodes = HasBlockOfKind(blocks, IsBarcodeBlock);
    const bool checkmarks = HasBlockOfKind(blocks, IsAnyCheckmarkBlock);
    // Leaving here also avoids building preprocessing data for a page whose blocks need neither of
    // the remaining passes.
    if (IsStopped() || (!barcodes && !checkmarks)) {
        return;
    }
    // The areas' images are prepared from the page's preprocessing data.
    OxObj::CPtr<CImagePreprocessingData> built;
    // Without data from the caller, it is built for the whole image. The owning pointer is
    // declared outside this branch because data merely points to the object, and both passes below
    // use it.
    if (data == nullptr) {
        built = BuildPreprocessingData(document, nullptr,
                                       OxObj::CRect(0, 0, document->GetWidth(), document->GetHeight()));
        data = built.Get();
    }
    if (barcodes) {
        RecognizeBarcodesInBlocks(slice, document, data, blocks);
    }
    // A stop during the barcode pass must be caught here, since RecognizeCheckmarks treats being
    // stopped on entry as an internal error.
    if (checkmarks && !IsStopped()) {
        RecognizeCheckmarks(slice, document, data, blocks);
    }
}

// Registers the blocks and runs the reading, but writes nothing to them. Each block is paired with
// its barcode text in pendingBarcodes, where the pairs wait for WritePendingBarcodes.
void CDocumentAnalyzerManager::RecognizeBarcodesInBlocks(const CProgressSlice& slice, Image::IImageDocument* document,
                                                         CImagePreprocessingData* data, const CLABlockArray& blocks) {
    if (IsStopped()) {
        OX_INTERNAL_ERROR_AT(sourceName, 2132);
        return;
    }
    CBarcodesRecognizer recognizer(document, data, MakeRange(slice));
    for (int i = 0; i < blocks.Size(); i++) {
        ILABlock* block = blocks[i].Get();
        // Made anew for each block, so one barcode block's parameters do not carry over to the
        // next.
        CSessionParametersScope scope(*this, BuildBlockParameterSet(block));
        OxObj::CPtr<Barcodes::CBarcodeText> text = recognizer.AddBarcode(block);
        // A null text means there is nothing to write later, so the block gets no pending entry.
        // The text is kept before Recognize runs and is not looked into until the pending barcodes
        // are written.
        if (!text.IsNull()) {
            pendingBarcodes.Add(CBlockBarcode{OxObj::CPtr<ILABlock>(block), text});
        }
    }
    recognizer.Recognize();
}

// Hands over the whole block list, each block under its own parameter set, and leaves nothing
// pending in the manager, unlike the barcode pass.
void CDocumentAnalyzerManager::RecognizeCheckmarks(const CProgressSlice& slice, Image::IImageDocument* document,
                                                   CImagePreprocessingData* data, const CLABlockArray& blocks) {
    if (IsStopped()) {
        OX_INTERNAL_ERROR_AT(sourceName, 2179);
        return;
    }
    CCheckmarksRecognizer recognizer(document, data, MakeRange(slice));
    for (int i = 0; i < blocks.Size(); i++) {
        CSessionParametersScope scope(*this, BuildBlockParameterSet(blocks[i].Get()));
        recognizer.AddBlock(blocks[i].Get());
    }
    recognizer.Recognize();
}

void CDocumentAnalyzerManager::WritePendingBarcodes() {
    for (const CBlockBarcode& reading : pendingBarcodes) {
        // A reading without text is passed on as null, so its block is still visited and not
        // skipped.
        WriteBarcodeTextToBlock(reading.Text->HasText() ? reading.Text.Get() : nullptr, reading.Block.Get());
    }
    // Emptying the list keeps a later call from writing the same readings a second time.
    pendingBarcodes.Empty();
}

// Turns the leaves of the tree that hold a result into synthesis blocks, runs the synthesis and
// clears away what it consumed. The block list is changed in place: on return the caller's list
// lacks the consumed blocks as well.
void CDocumentAnalyzerManager::BuildSynthesisBlocks(IAnalysisPage* page, CTextTree& tree, CLABlockArray& blocks,
                                                    const CProgressSlice& slice) {
    OxObj::CArray<OxObj::CPtr<CSynthesisBlock>> synthesis;
    // A table with cells is not a leaf, so the walk comes to its cells one by one; a table that is
    // itself a leaf has none.
    for (CLeafTree* leaf = tree.GetFirstLeaf(); leaf != nullptr; leaf = leaf->GetNextLeaf(&tree)) {
        auto* node = dynamic_cast<CLATextBlockBase*>(leaf);
        if (node == nullptr) {
            // A table without cells holds no text to synthesise.
            if (dynamic_cast<CLATextTable*>(leaf) == nullptr) {
                OX_INTERNAL_ERROR_AT(sourceName, 3090);
            }
            continue;
        }
        IRecognizerText* text = node->GetRecognizedText();
        if (text == nullptr || !text->HoldsResult()) {
            continue;
        }
        OxObj::CPtr<CSynthesisBlock> block;
        {
            CCallerMemoryScope callerMemory;
            block = new CSynthesisBlock(node);
        }
        // The block's attribute 0x1 already follows its inversion; a block
        // whose inversion the recognition left undetermined cannot be placed.
        if (block->GetBlockPreprocessingParams()->GetInversion() == UndeterminedInversion) {
            OX_INTERNAL_ERROR_AT(sourceName, 3099);
            continue;
        }
        synthesis.Add(block);
    }
    // Runs even when no text block was gathered, so a page with nothing but barcodes still gets
    // its readings written.
    WritePendingBarcodes();
    SynthesizeBlocks(page, synthesis, slice);
    // Must follow the synthesis: what is removed depends on which nodes are marked as synthesised
    // and on whether lines were written into the host blocks.
    RemoveSynthesizedBlocks(tree, page->GetLayout(), blocks);
}

void CDocumentAnalyzerManager::SynthesizeBlocks(IAnalysisPage* page,
                                                const OxObj::CArray<OxObj::CPtr<CSynthesisBlock>>& blocks,
                                                const CProgressSlice& slice) {
    CSynthesisProgressMonitor monitor(MakeRange(slice));
    // With nothing to synthesise, progress is still reported for the slice, but no synthesizer is
    // created.
    if (blocks.IsEmpty()) {
        monitor.ReportCurrent();
        return;
    }
    CCallerMemoryScope callerMemory;
    // The synthesizer takes a plain array of pointers. Ownership stays with the blocks parameter,
    // which holds the objects for the length of the call.
    OxObj::CArray<ISynthesisBlock*> handed;
    for (const OxObj::CPtr<CSynthesisBlock>& block : blocks) {
        handed.Add(block.Get());
    }
    OxObj::CPtr<ITextSynthezer> synthesizer = OxObj::CreateObject<ITextSynthezer>(u"Synthesis.TextSynthezer");
    auto* params = dynamic_cast<IPageSynthesisParams*>(GetParameter(SynthesisParamsIndex));
    synthesizer->Synthesize(page, handed.Ptr(), handed.Size(), params, &monitor);
}

// Reads the given blocks as they stand, without analysing the page, so the later steps get an
// empty list of analyses. Progress up to 94 belongs to the reading and the rest to the writing. A
// page store from an earlier step is reused when it still fits.
void CDocumentAnalyzerManager::AnalyzeBlocksWithRecognition(IAnalysisPage* page, IPageSynthesisParams* params,
                                                            const CLABlockArray& blocks,
                                                            CImagesAndObjectsStore* givenPageStore) {
    CSessionParametersScope scope(*this, BuildSessionParametersWith(nullptr, params));
    CLAProgressMonitor monitor(MakeRange(0, 100));
    IPageLayout* layout = page->GetLayout();
    Image::IImageDocument* document = page->GetImageDocument();
    // Read before EnsurePreprocessingData, which may replace the layout's data; comparing this
    // pointer with the layout's data afterwards shows whether it did.
    CImagePreprocessingData* layoutData = ReadPreprocessingData(layout);
    EnsurePreprocessingData(document, nullptr, layout);
    // The given store was prepared with the data the layout keeps: new data
    // (the layout's did not fit the image) would prepare another store.
    if (givenPageStore != nullptr && givenPageStore->Document == document && layoutData != nullptr &&
        ReadPreprocessingData(layout) == layoutData) {
        pageStore = givenPageStore;
    }
    CRectArray excluded;
    CollectCoveredPictureRects(layout, excluded);
    // Old texts are cleared before the reading, so a block that yields nothing this time does not
    // keep its earlier result.
    ResetBlocksForRecognition(blocks);
    const bool flag = GetRecognitionFlag(document);
    CTextTree tree;
    {
        OxObj::CPtr<IPageObjectSource> ownObjects = GetPageObjectSource(page);
        RecognizeBlocks(CProgressSlice{0, 94}, document, ownObjects.Get(), blocks, excluded, flag, tree,
                        ReadPreprocessingData(layout));
    }
    // Levels are measured for pages without objects of their own, and then just when the synthesis
    // flags ask for it.
    if (HasNoOwnObjects(GetPageObjectSource(page).Get()) && (GetSynthesisFlags() & SynthesisEnhancesResults) != 0) {
        EnhanceResultBlocks(document, ReadPreprocessingData(layout), CRequestAndResultArray(), layout, true);
    }
    WriteAnalysisResults(page, CRequestAndResultArray(), &tree, blocks, CProgressSlice{94, 100});
    ReportCancellation(monitor);
}

// Analyses the whole page, reads what was found and replaces the layout's blocks with the result.
// The slices are 0 to 13 for analysis, 13 to 94 for reading and 94 to 100 for writing, the same
// bounds SplitRecognitionProgress gives for 0 to 100 with analysis blocks.
void CDocumentAnalyzerManager::RecognizeAndSynthesize(IAnalysisPage* page, IPageProcessingParams* params,
                                                      IPageSynthesisParams* synthesisParams) {
    CSessionParametersScope scope(*this, BuildSessionParametersWith(params, synthesisParams));
    CLAProgressMonitor monitor(MakeRange(0, 100));
    IPageLayout* layout = page->GetLayout();
    Image::IImageDocument* document = page->GetImageDocument();
    OxObj::CPtr<IPageObjectSource> ownObjects = GetPageObjectSource(page);
    CDocumentTransform transform(document, ownObjects.Get());
    // This reference is given up before the analysis; the reading below asks the page for its
    // object source again, after the analysis has been applied to the page.
    ownObjects.Release();
    CImagePreprocessingData* stored = ReadPreprocessingData(layout);
    CRequestAndResult analysis;
    AnalyzeWithFallback(analysis, CProgressSlice{0, 13}, transform, stored);
    if (analysis.Request.IsNull() || analysis.Result.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object", 245);
        return;
    }
    CImagePreprocessingData* built = analysis.Request->GetBuiltPreprocessingData();
    // Data is stored only if the analysis built some and it is not the object the layout already
    // holds.
    if (built != nullptr && built != stored) {
        StorePreprocessingData(built, layout);
    }
    ApplyAnalysisToPage(page, transform, analysis);
    const bool flag = GetRecognitionFlag(document);
    CTextTree tree;
    {
        OxObj::CPtr<IPageObjectSource> pageObjects = GetPageObjectSource(page);
        // A stopped run skips the reading, which would otherwise report an internal error, and
        // goes on with an empty tree to the writing and the cancellation report.
        if (!IsStopped()) {
            RecognizeText(CProgressSlice{13, 94}, analysis, pageObjects.Get(), flag, tree);
        }
    }
    {
        CCallerMemoryScope callerMemory;
        // The earlier blocks are dropped after the reading and before the new results are written,
        // so old and new blocks do not stand side by side in the layout.
        layout->GetBlocks()->RemoveAll();
    }
    if (HasNoOwnObjects(GetPageObjectSource(page).Get())) {
        // The image analysed, not a new image a restart may have given the page.
        CRequestAndResultArray analyses;
        analyses.Add(analysis);
        CImagePreprocessingData* current = analysis.Request->GetPreprocessingData();
        // Unlike EnhanceResultBlocks below, this runs whatever the synthesis flags say. The
        // picture list is empty, as the page was analysed as a whole and no picture blocks were
        // given.
        EnhanceBlocks(document, current, analyses, CPictureObjectArray(), layout, true);
        if ((GetSynthesisFlags() & SynthesisEnhancesResults) != 0) {
            EnhanceResultBlocks(document, current, analyses, layout, true);
        }
    }
    WriteAnalysisResult(page, analysis, &tree, CProgressSlice{94, 100});
    ReportNothingFound(monitor, layout);
    ReportCancellation(monitor);
}

// Combines the two other operations: the regions among the given blocks are analysed and their
// finds read, then the given blocks themselves are read. Both kinds of reading add to one tree,
// which is written in a single step at the end.
void CDocumentAnalyzerManager::RecognizeInRegions(IAnalysisPage* page, IPageSynthesisParams* params,
                                                  const CLABlockArray& blocks) {
    CSessionParametersScope scope(*this, BuildSessionParametersWith(nullptr, params));
    CLAProgressMonitor monitor(MakeRange(0, 100));
    CLABlockArray forAnalysis;
    CollectAnalysisBlocks(forAnalysis, blocks);
    CProgressSlice analysisSlice;
    CProgressSlice recognitionSlice;
    CProgressSlice writingSlice;
    // With regions to analyse, the slices are 0 to 13, 13 to 94 and 94 to 100; without any, the
    // analysis slice is empty and the recognition runs from 0 to 94.
    SplitRecognitionProgress(0, 100, !forAnalysis.IsEmpty(), analysisSlice, recognitionSlice, writingSlice);
    IPageLayout* layout = page->GetLayout();
    CRectArray excluded;
    CollectCoveredPictureRects(layout, excluded);
    CRequestAndResultArray analyses;
    Image::IImageDocument* document = page->GetImageDocument();
    EnsurePreprocessingData(document, nullptr, layout);
    CImagePreprocessingData* data = ReadPreprocessingData(layout);
    {
        OxObj::CPtr<IPageObjectSource> ownObjects = GetPageObjectSource(page);
        AnalyzeRegions(analysisSlice, document, ownObjects.Get(), blocks, excluded, data, analyses);
    }
    if (HasNoOwnObjects(GetPageObjectSource(page).Get())) {
        CLABlockArray pictureBlocks;
        CollectPictureBlocks(pictureBlocks, blocks);
        CPictureObjectArray pictures;
        CollectPictureObjects(document, pictureBlocks, pictures);
        EnhanceBlocks(document, data, analyses, pictures, layout, true);
        if ((GetSynthesisFlags() & SynthesisEnhancesResults) != 0) {
            EnhanceResultBlocks(document, data, analyses, layout, true);
        }
    }
    // Comes before the first reading, so no text or status from an earlier run is mixed with the
    // new results.
    ResetBlocksForRecognition(blocks);
    CTextTree tree;
    OxObj::CArray<int> weights;
    for (const CRequestAndResult& analysis : analyses) {
        weights.Add(analysis.Result->GetBlockCount());
    }
    // The given blocks come last with their own number as weight. Analyses with 6 and 2 found
    // blocks and 8 given blocks share 13 to 94 as 13 to 43, 43 to 53 and 53 to 94.
    weights.Add(blocks.Size());
    OxObj::CArray<CProgressSlice> parts;
    SplitProgressByWeights(recognitionSlice, weights, parts);
    // One slice per analysis plus one for the given blocks: the loop below indexes parts by
    // analysis, and RecognizeBlocks takes the last.
    if (parts.Size() != analyses.Size() + 1) {
        OX_INTERNAL_ERROR_AT(sourceName, 1189);
        return;
    }
    const bool flag = GetRecognitionFlag(document);
    for (int i = 0; i < analyses.Size(); i++) {
        OxObj::CPtr<IPageObjectSource> ownObjects = GetPageObjectSource(page);
        // Tested on each pass, as a stop may come during any of the readings and RecognizeText
        // must not be entered after it.
        if (!IsStopped()) {
            RecognizeText(parts[i], analyses[i], ownObjects.Get(), flag, tree);
        }
    }
    {
        OxObj::CPtr<IPageObjectSource> ownObjects = GetPageObjectSource(page);
        RecognizeBlocks(parts.Last(), document, ownObjects.Get(), blocks, excluded, flag, tree, data);
    }
    WriteAnalysisResults(page, analyses, &tree, blocks, writingSlice);
    ReportNothingFound(monitor, layout);
    ReportCancellation(monitor);
}
