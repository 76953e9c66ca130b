/*
 * Turns blocks of a page, given by the host or found by document analysis, into recognised text
 * hung in a text tree. The Add methods append a node to the tree and, when some of its area lies
 * inside the page limit, a holder that prepares the image and knows which node text to fill.
 * Recognize then prepares the holders, flattens them into recognition blocks, runs the session and
 * lets the holders hand results on, so adding has to be finished before it starts. Blocks whose
 * own words are supplied and spell well bypass the session. During the run the session calls back
 * into this object for progress, cancellation and messages, naming blocks by their position in
 * sessionBlocks.
 */
#include "Stages/Recognition/TextRecognizer.h"

#include "Stages/RecognitionLines/ParamBasedOnTextType.h"
#include "Stages/Recognition/HostParamsCopy.h"
#include "Stages/Recognition/TableRecognizerBlock.h"
#include "OxObj/Exception.h"
#include "Page/Images/HostRegions.h"
#include "Page/Results/OperationHelpers.h"
#include "Core/Session/LAHeapManager.h"
#include "Core/Session/LASettings.h"
#include "Core/Session/LAStartup.h"

namespace {

const char* const sourceName = "TextRecognizer";

// A block turned a quarter for its vertical text: its own words do not read in its lines.
constexpr DWORD turnedBlockAttribute = 0x4;

// Said once per recognition run when own words were replaced by recognition.
const char16_t* const misspelledOwnTextWarning =
        u"Some of the page's own text does not spell words of its languages; that text is recognised from the page "
        u"image.";
constexpr int misspelledOwnTextCode = 16;

// A function-local static is constructed on first use, so a factory can be registered from another
// unit's static initialiser whatever the initialisation order.
TRecognitionStorePreparerFactory& PreparerFactory() {
    static TRecognitionStorePreparerFactory factory;
    return factory;
}

// The recognition session of the thread's call: calls on several threads
// each recognise through their own.
OxObj::CPtr<IRecognizerSession>& SessionRecognizer() {
    thread_local OxObj::CPtr<IRecognizerSession> session;
    return session;
}

} // namespace

// A recogniser keeps the preparer it has made, so a new factory reaches only those that have not
// yet called GetPreparer.
void SetRecognitionStorePreparerFactory(TRecognitionStorePreparerFactory factory) {
    PreparerFactory() = std::move(factory);
}

// Each call creates a session and puts it in the thread's slot in place of the previous one. Call
// it once at the start of a run and pass the result on; a second call would yield a different
// session, not the one the blocks were prepared with.
OxObj::CPtr<IRecognizerSession> GetSessionRecognizer() {
    OxObj::CPtr<IRecognizerSession>& session = SessionRecognizer();
    CCallerMemoryScope callerMemory;
    // A new session per run: the host's name may be lent to another session
    // between runs (a test's scripted recogniser).
    session = OxObj::CreateObject<IRecognizerSession>(u"RecognizerSession");
    if (session.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object", 252);
    }
    return session;
}

// For recognising blocks the host gives. The limit is the image rectangle minus the excluded
// rectangles, and later areas are intersected with it. On an image of 2000 by 3000, excluding (0,
// 0, 2000, 200) leaves rows 200 to 3000, and a block lying wholly in the top strip gets no holder.
CTextRecognizer::CTextRecognizer(Image::IImageDocument* givenDocument, IPageObjectSource* objects, int* flags,
                                 const CProgressRange& range, CTextTree& givenRoot, CImagePreprocessingData* data,
                                 const OxObj::CArray<OxObj::CRect>& excluded)
    : takesGivenBlocks(true), document(givenDocument), pageObjects(objects), preprocessingData(data), monitor(range),
      root(givenRoot), resultFlags(flags) {
    Image::IImageInfo* info = document->GetImage()->GetInfo();
    limit = Rgn::CRegion(OxObj::CRect(0, 0, info->GetWidth(), info->GetHeight()));
    Rgn::CRegion excludedRegion;
    for (const OxObj::CRect& rect : excluded) {
        excludedRegion.AddRect(rect);
    }
    if (!excludedRegion.IsEmpty()) {
        limit.Combine(excludedRegion, Rgn::SubtractRuns);
    }
}

// For work on an already extracted page. The store is kept by address, not copied, so it must
// outlive this object's Add calls, which read its reduction factor and convert regions through it.
CTextRecognizer::CTextRecognizer(const CImagesAndObjectsStore& store, IPageObjectSource* objects, int* flags,
                                 const CProgressRange& range, CTextTree& givenRoot, CImagePreprocessingData* data)
    : document(store.Document), pageObjects(objects), preprocessingData(data), limit(store.PageRect), monitor(range),
      root(givenRoot), resultFlags(flags), requestStore(&store) {}

// The entries of blocks are plain pointers to recognition blocks that belong to the holders, so
// they are dropped before their owners go.
CTextRecognizer::~CTextRecognizer() {
    blocks.Empty();
    holders.Empty();
}

// Made on first use and then shared by the regions and tables of this recogniser. A page store set
// earlier is passed on here, one set later is forwarded by SetPageStore, so the two may come in
// either order.
IRecognitionStorePreparer& CTextRecognizer::GetPreparer() {
    if (!preparer) {
        if (!PreparerFactory()) {
            OX_INTERNAL_ERROR_AT("PtrOwner", 32);
        }
        preparer = PreparerFactory()(document);
        if (!preparer) {
            OX_INTERNAL_ERROR_AT("PtrOwner", 32);
        }
        if (pageStore != nullptr) {
            preparer->SetPageStore(*pageStore);
        }
    }
    return *preparer;
}

void CTextRecognizer::SetPageStore(CImagesAndObjectsStore& store) {
    pageStore = &store;
    if (preparer) {
        preparer->SetPageStore(store);
    }
}

// The node stays in the tree even when the region lies outside the limit: the result of
// AddRegionHolder is not used, and the node then simply has no holder to fill it.
void CTextRecognizer::AddBlockForRegion(IRecognizerParams* params, IBlockPreprocessingParams* blockParams,
                                        const Rgn::CRegion& region) {
    if (region.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 300);
        return;
    }
    // Holds a reference for the whole call, since the smart pointers made further down release
    // theirs as they go out of scope.
    OxObj::CPtr<IBlockPreprocessingParams> keptParams(blockParams);
    auto* node = new CLATextBlock;
    root.AddLast(node);
    AddRegionHolder(params, blockParams, region, *node, nullptr);
}

// Returns false, with no holder added and the node untouched, when nothing of the region is inside
// the limit; what becomes of the node is the caller's choice. The region is expected in page
// coordinates, as the limit is. The passed block parameters are themselves modified.
bool CTextRecognizer::AddRegionHolder(IRecognizerParams* params, IBlockPreprocessingParams* blockParams,
                                      const Rgn::CRegion& region, CLATextBlock& node, ILABlock* givenBlock) {
    Rgn::CRegion area = region;
    area.Combine(limit, Rgn::IntersectRuns);
    if (area.IsEmpty()) {
        return false;
    }
    bool cjk = false;
    int verticalMode = 0;
    {
        CCallerMemoryScope callerMemory;
        // Inversion 2 leaves the decision to the preparation. The setting overrides whatever the
        // given parameters held.
        if (IsAlwaysDetectInversionOn()) {
            blockParams->SetInversion(2);
        }
        if (pageObjects != nullptr) {
            blockParams->SetPreparationMode(2);
        }
        // Without recogniser parameters the languages are unknown, so the area counts as neither
        // CJK nor vertical.
        cjk = params != nullptr && HasLanguageFromFixedSet(*params, GetCJKLanguages());
        verticalMode = cjk ? params->GetVerticalTextMode() : 0;
    }
    // The preparer is shared, so the flag is set anew for each region; otherwise the previous
    // region's value would still hold during the preparation below.
    GetPreparer().SetCJKText(cjk);
    // Vertical CJK text is recognised on the area turned a quarter, where its
    // columns are lines: every area with mode 1, the areas whose text runs
    // vertically with mode 2.
    bool turned = false;
    OxObj::CPtr<IBlockPreprocessingParams> used(blockParams);
    // Mode 1 needs no look at the image, so the parameters are turned first and one preparation is
    // enough. Mode 2 can judge the text direction only from a prepared, unturned store, so a
    // vertical area is prepared twice and the first store is dropped.
    if (verticalMode == 1) {
        turned = true;
        used = TurnBlockParams(blockParams);
    }
    OxObj::CPtr<CImagesAndObjectsStore> store = PrepareStore(area, used.Get());
    if (turned) {
        CCallerMemoryScope callerMemory;
        // Without this the given parameters would still say 2, undecided, because the answer was
        // written only to the turned copy. An unturned area needs no copying, as there the
        // preparation works on blockParams directly.
        if (blockParams->GetInversion() == 2) {
            // The preparation decided the inversion on the turned copy.
            blockParams->SetInversion(used->GetInversion());
        }
    }
    if (verticalMode == 2 && IsVerticalText(*store, area)) {
        if (turned) {
            OX_INTERNAL_ERROR_AT(sourceName, givenBlock != nullptr ? 529 : 352);
        }
        turned = true;
        used = TurnBlockParams(blockParams);
        store = PrepareStore(area, used.Get());
    }
    AddPreparedHolder(params, used.Get(), store, node, turned, givenBlock);
    return true;
}

// The store spans the bounding rectangle of the area, while the preparer also receives the area
// itself, which need not be a rectangle.
OxObj::CPtr<CImagesAndObjectsStore> CTextRecognizer::PrepareStore(const Rgn::CRegion& area,
                                                                  IBlockPreprocessingParams* blockParams) {
    OxObj::CPtr<CImagesAndObjectsStore> store(new CImagesAndObjectsStore(document, area.GetBoundingRect()));
    GetPreparer().Prepare(area, blockParams, *store);
    return store;
}

// Nothing is turned here: the parameters are used as they come, and the caller says through turned
// how the holder is to treat them.
void CTextRecognizer::AddTextHolder(IRecognizerParams* params, IBlockPreprocessingParams* blockParams,
                                    const Rgn::CRegion& area, CLATextBlock& node, bool turned, ILABlock* givenBlock) {
    AddPreparedHolder(params, blockParams, PrepareStore(area, blockParams), node, turned, givenBlock);
}

// The holder writes into the node's own text, so from here on the node must live until the run has
// finished. The order of these calls is the order of recognition.
void CTextRecognizer::AddPreparedHolder(IRecognizerParams* params, IBlockPreprocessingParams* blockParams,
                                        const OxObj::CPtr<CImagesAndObjectsStore>& store, CLATextBlock& node,
                                        bool turned, ILABlock* givenBlock) {
    OxObj::CPtr<CRecognizerBlock> holder(new CRecognizerBlock(givenBlock, blockParams, store, params,
                                                              node.GetRecognizedText(), OxObj::CArray<int>(), turned));
    holder->SetPreprocessingData(preprocessingData);
    holders.Add(OxObj::CPtr<CRecognizerBlockBase>(holder.Get()));
}

// Blocks that are neither text nor table are passed over without an error, so the caller need not
// filter them out.
void CTextRecognizer::AddGivenBlock(ILABlock* block) {
    if (!takesGivenBlocks) {
        OX_INTERNAL_ERROR_AT(sourceName, 183);
        return;
    }
    if (IsTextBlock(block)) {
        AddGivenTextBlock(block);
    } else if (IsTableBlock(block)) {
        AddGivenTableBlock(block);
    }
}

void CTextRecognizer::AddGivenTextBlock(ILABlock* block) {
    OxObj::CPtr<ILATextBlock> textBlock = AsTextBlock(block);
    if (textBlock.IsNull()) {
        OX_INTERNAL_ERROR_AT("Errors", 128);
        return;
    }
    auto* node = new CLATextBlock;
    root.AddLast(node);
    node->SetRecognitionHostBlock(textBlock.Get());
    Rgn::CRegion region = RegionOfHost(textBlock->GetRegion());
    // The limit is in page coordinates, so a region given in the request store's coordinates has
    // to be converted before it can be clipped.
    if (requestStore != nullptr) {
        requestStore->ConvertRegionToPage(region);
    }
    if (!AddRegionHolder(textBlock->GetRecognizerParams(), textBlock->GetBlockParams(), region, *node, block)) {
        // Nothing of the block lies on the page: no node stands for it.
        delete node;
    }
}

// The node is built first and deleted again if the table turns out to have no text cells or to lie
// outside the limit, so in both cases nothing reaches holders.
void CTextRecognizer::AddGivenTableBlock(ILABlock* block) {
    OxObj::CPtr<ILATableBlock> tableBlock = AsTableBlock(block);
    if (tableBlock.IsNull()) {
        OX_INTERNAL_ERROR_AT("Errors", 128);
        return;
    }
    auto* node = new CLATextTable;
    root.AddLast(node);
    node->SetRecognitionHostTable(tableBlock.Get());
    {
        ITableCellList* cells = tableBlock->GetCells();
        for (int i = 0; i < cells->GetCount(); i++) {
            ITableCell* cell = cells->GetItem(i);
            // A cell that holds a picture has no text to recognise.
            if ((cell->GetAttributes() & 0x1) != 0) {
                continue;
            }
            auto* cellNode =
                    new CLATextTableCell(cell->GetGridRect(), cell->GetBlockParams(), cell->GetRecognizerParams());
            node->AddLast(cellNode);
            cellNode->SetRecognitionHostCell(cell);
        }
        // Reached when the table has no cells or when every cell holds a picture.
        if (node->GetChildCount() == 0) {
            delete node;
            return;
        }
        // The host's lines are taken as they are; unlike in AddRequestTableBlock, no outer edges
        // are added to them.
        ITableBoundaryList* rows = tableBlock->GetHorizontalLines();
        for (int i = 0; i < rows->GetCount(); i++) {
            node->AddRowBoundary(rows->GetItem(i)->GetPosition());
        }
        ITableBoundaryList* columns = tableBlock->GetVerticalLines();
        for (int i = 0; i < columns->GetCount(); i++) {
            node->AddColumnBoundary(columns->GetItem(i)->GetPosition());
        }
    }
    // The clipped area only answers whether any of the table is on the page. The holder gets the
    // whole table, not the clipped part.
    Rgn::CRegion tableArea(node->GetRect());
    tableArea.Combine(limit, Rgn::IntersectRuns);
    if (tableArea.IsEmpty()) {
        delete node;
        return;
    }
    // Constructing the holder sorts the node's cells and prepares the table's area, so the cells
    // and boundaries must be complete by now.
    OxObj::CPtr<CTableRecognizerBlock> holder(new CTableRecognizerBlock(block, *node, GetPreparer(), document));
    holder->SetPreprocessingData(preprocessingData);
    holders.Add(OxObj::CPtr<CRecognizerBlockBase>(holder.Get()));
}

// Text type 7 is left out unless all text blocks are wanted. A block that claims to be text but
// does not convert is let through, so that AddGivenTextBlock reports the error rather than the
// block vanishing here.
bool CTextRecognizer::IsBlockToRecognize(ILABlock* block, bool allTextBlocks) {
    if (IsTableBlock(block)) {
        return true;
    }
    if (!IsTextBlock(block)) {
        return false;
    }
    OxObj::CPtr<ILATextBlock> textBlock = AsTextBlock(block);
    return allTextBlocks || textBlock.IsNull() || textBlock->GetTextType() != 7;
}

// Result is in page coordinates. A block without a region of its own is represented by its
// rectangle. Found blocks are in the coordinates of the extracted, possibly reduced image, so with
// a reduction factor of 2 an x of 100 becomes 200. Scaling must come before clipping, because the
// limit is in page units.
Rgn::CRegion CTextRecognizer::MakeEntryRegion(const CFoundBlock& block) const {
    Rgn::CRegion region = block.GetRegion();
    if (region.IsEmpty() && !block.GetRect().IsZero()) {
        region = Rgn::CRegion(block.GetRect().ToRect());
    }
    if (requestStore != nullptr && !requestStore->ExtractedObjects.IsNull()) {
        const int f = requestStore->GetReductionFactor();
        if (f != 1) {
            region.Scale(f, 1, f, 1);
        }
    }
    region.Combine(limit, Rgn::IntersectRuns);
    return region;
}

// Walks the analysis result in its order, which becomes the order of both the tree and the
// recognition. The same recogniser parameters serve all blocks, and kinds other than text and
// table are skipped.
void CTextRecognizer::AddRequestBlocks(IRecognizerParams* params, const CDocumentAnalysisResult* result) {
    if (result == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 196);
        return;
    }
    for (int i = 0; i < result->GetBlockCount(); i++) {
        CFoundBlock* block = result->GetBlock(i);
        if (block->GetKind() == FBK_Text) {
            AddRequestTextBlock(params, static_cast<CFoundTextBlock&>(*block));
        } else if (block->GetKind() == FBK_Table) {
            AddRequestTableBlock(params, static_cast<CFoundTableBlock&>(*block));
        }
    }
}

void CTextRecognizer::AddRequestTextBlock(IRecognizerParams* params, CFoundTextBlock& block) {
    auto* node = new CLATextBlock;
    root.AddLast(node);
    node->SetFoundBlock(&block);
    const Rgn::CRegion area = MakeEntryRegion(block);
    // The node remains, linked to its found block but without text, so the tree still has an entry
    // for it. AddGivenTextBlock deletes its node in this case.
    if (area.IsEmpty()) {
        return;
    }
    OxObj::CPtr<IBlockPreprocessingParams> blockParams;
    int verticalMode = 0;
    {
        CCallerMemoryScope callerMemory;
        blockParams = OxObj::CreateObject<IBlockPreprocessingParams>(u"BlockPreprocessingParams");
        // The analysis has already settled the inversion, so it is passed as a firm 1 or 0 and
        // never as the undecided 2.
        blockParams->SetInversion(block.IsInverted() ? 1 : 0);
        if (pageObjects != nullptr) {
            blockParams->SetPreparationMode(2);
        }
        if (params != nullptr && HasLanguageFromFixedSet(*params, GetCJKLanguages())) {
            verticalMode = params->GetVerticalTextMode();
        }
    }
    // A block of vertical CJK text is recognised turned a quarter, where its columns
    // are lines; with mode 1 every block is.
    if (verticalMode == 1 || (verticalMode == 2 && block.IsVertical())) {
        blockParams = TurnBlockParams(blockParams.Get());
    }
    AddTextHolder(params, blockParams.Get(), area, *node, block.IsVertical());
}

void CTextRecognizer::AddRequestTableBlock(IRecognizerParams* params, CFoundTableBlock& found) {
    auto* node = new CLATextTable;
    root.AddLast(node);
    node->SetFoundTable(&found);
    OxObj::CPtr<IBlockPreprocessingParams> tableParams;
    {
        CCallerMemoryScope callerMemory;
        tableParams = OxObj::CreateObject<IBlockPreprocessingParams>(u"BlockPreprocessingParams");
        tableParams->SetInversion(0);
    }
    for (int i = 0; i < found.GetCellCount(); i++) {
        CFoundTableCell* cell = found.GetCell(i);
        const CCellGridSpan span = found.GetCellGridSpan(*cell);
        OxObj::CPtr<IBlockPreprocessingParams> cellParams = tableParams;
        // Plain cells share one parameters object. Only inverted or turned cells get their own,
        // because changing the shared one would alter every plain cell.
        if (cell->IsInverted() || cell->GetOrientation() != 0) {
            // Orientation 1, 2, 3 turn the cell's image by the rotation codes 2, 1, 3.
            static const int rotationOfOrientation[] = {0, 2, 1, 3};
            const int orientation = cell->GetOrientation();
            CCallerMemoryScope callerMemory;
            cellParams = OxObj::CreateObject<IBlockPreprocessingParams>(u"BlockPreprocessingParams");
            cellParams->SetInversion(cell->IsInverted() ? 1 : 0);
            // The range check guards the array: an orientation outside 0 to 3 leaves the cell
            // unturned.
            cellParams->SetRotation(orientation >= 0 && orientation <= 3 ? rotationOfOrientation[orientation] : 0);
        }
        // The span is in rows and columns of the grid, not in pixels; the positions come from the
        // boundaries added below.
        auto* cellNode = new CLATextTableCell(OxObj::CRect(span.Left, span.Top, span.Right, span.Bottom),
                                              cellParams.Get(), params);
        node->AddLast(cellNode);
        cellNode->SetFoundCell(cell);
    }
    const CRect16& rect = found.GetTableRect();
    // The found table lists its inner boundaries only, so the outer edges go in before and after
    // them to keep the order. A top of 100, inner boundaries at 200 and 300 and a bottom of 400
    // give 100, 200, 300, 400, which bound three rows.
    node->AddRowBoundary(rect.Top);
    for (int i = 0; i < found.GetRowBoundaryCount(); i++) {
        node->AddRowBoundary(found.GetRowBoundaryPosition(i));
    }
    node->AddRowBoundary(rect.Bottom);
    node->AddColumnBoundary(rect.Left);
    for (int i = 0; i < found.GetColumnBoundaryCount(); i++) {
        node->AddColumnBoundary(found.GetColumnBoundaryPosition(i));
    }
    node->AddColumnBoundary(rect.Right);
    Rgn::CRegion tableArea(node->GetRect());
    tableArea.Combine(limit, Rgn::IntersectRuns);
    // As with text blocks of a request, the node stays in the tree even though nothing will be
    // recognised for it.
    if (node->GetChildCount() == 0 || tableArea.IsEmpty()) {
        return;
    }
    OxObj::CPtr<CTableRecognizerBlock> holder(new CTableRecognizerBlock(nullptr, *node, GetPreparer(), document));
    holder->SetPreprocessingData(preprocessingData);
    holders.Add(OxObj::CPtr<CRecognizerBlockBase>(holder.Get()));
}

// Call it once per object, after the last Add call. RunSession only ever appends to sessionBlocks,
// so on a second run the indexes reported by the session would no longer match.
void CTextRecognizer::Recognize() {
    OxObj::CPtr<IRecognizerSession> session = GetSessionRecognizer();
    for (int i = 0; i < holders.Size(); i++) {
        holders[i]->Prepare(session.Get());
        // Text flows on from one text holder to the next and ends before a table and at the last
        // holder. For text, text, table, text, the second and fourth are marked.
        if (i + 1 == holders.Size() || !holders[i + 1]->IsTextBlock()) {
            holders[i]->MarkTextFlowEnd();
        }
    }
    for (const OxObj::CPtr<CRecognizerBlockBase>& holder : holders) {
        holder->CollectBlocks(blocks);
    }
    for (CRecognizerBlock* block : blocks) {
        block->ModifyAttributes(0x8, blockAttributeSwitch ? 0x8 : 0);
    }
    // Text does not flow between blocks of different inversion either. This goes over the flat
    // list, so it also separates cell groups within a table, which the loop over holders cannot
    // see. For inversions 0, 0, 1 the second block is marked.
    for (int i = 0; i + 1 < blocks.Size(); i++) {
        if (blocks[i]->GetStore().IsInverted != blocks[i + 1]->GetStore().IsInverted) {
            blocks[i]->MarkTextFlowEnd();
        }
    }
    const DWORD result = RunSession(session.Get());
    // The bits are added to what the caller's flags already hold, so an earlier result is not
    // lost. A null pointer means the caller does not want them.
    if (resultFlags != nullptr) {
        *resultFlags |= ((result & RR_Stopped) != 0 ? 0x2 : 0) | ((result & RR_Incomplete) != 0 ? 0x1 : 0);
    }
    // Must follow the session and the filling from own words, because a table hands its groups'
    // lines to the cells here. The statistics come last for the same reason: before this step the
    // cells have no text to count.
    for (const OxObj::CPtr<CRecognizerBlockBase>& holder : holders) {
        holder->Finish();
    }
    FinishTextTree();
}

// Sorts the blocks into three: those without usable own words are recognised, those with
// well-spelt own words are filled at once and never reach the session, and the doubtful ones are
// recognised first and decided on afterwards.
DWORD CTextRecognizer::RunSession(IRecognizerSession* session) {
    OxObj::CArray<IRecognizerBlock*> interfaces;
    // Blocks whose own words no dictionary knows are recognised as well; they
    // get their own words back unless the recogniser reads proper words there.
    struct CDoubtful {
        CRecognizerBlock* Block;
        std::vector<const CXTextObject*> Words;
        CSpelling Own;
    };
    std::vector<CDoubtful> doubtful;
    for (CRecognizerBlock* block : blocks) {
        std::vector<const CXTextObject*> words = SuppliedWordsOf(*block);
        if (!words.empty()) {
            const DWORD handle = block->GetSessionParamsHandle();
            const CSpelling own = SpellOwnWords(words, [&](const OxObj::CUnicodeString& word) {
                CCallerMemoryScope callerMemory;
                return session->IsDictionaryWord(handle, word);
            });
            if (!IsDoubtfulSpelling(own)) {
                FillFromSuppliedWords(*block, words);
                continue;
            }
            doubtful.push_back(CDoubtful{block, std::move(words), own});
        }
        // Both lists grow together, so an index reported by the session finds its block. If the
        // second of three blocks was filled from own words, the session's index 1 means the third
        // block.
        sessionBlocks.Add(block);
        interfaces.Add(block);
    }
    DWORD result = 0;
    {
        CCallerMemoryScope callerMemory;
        // Called even when no block is left for it, with a count of 0. Passing this object makes
        // OnBlockRecognized and OnMessage run inside the call, so sessionBlocks must be complete
        // beforehand.
        result = session->Recognize(interfaces.Ptr(), interfaces.Size(), this, nullptr, pageObjects);
    }
    bool recognisedInstead = false;
    for (const CDoubtful& entry : doubtful) {
        IRecognizerText* text = entry.Block->GetRecognizedText();
        // Recognition has to prove itself: with no text, no result or no better spelling than the
        // block's own words, those words are used.
        if (text != nullptr && text->HoldsResult() && RecognitionOutspells(SpellRecognisedText(*text), entry.Own)) {
            recognisedInstead = true;
            continue;
        }
        FillFromSuppliedWords(*entry.Block, entry.Words);
    }
    if (recognisedInstead) {
        monitor.Warn(misspelledOwnTextCode, misspelledOwnTextWarning, 0);
    }
    return result;
}

// An empty result means the block has to be recognised. That covers turned blocks, blocks without
// a text or region, and stores at a reduced scale. The block's region is in store coordinates and
// is mapped to the page for the lookup. The returned pointers are not owned by the caller.
std::vector<const CXTextObject*> CTextRecognizer::SuppliedWordsOf(CRecognizerBlock& block) const {
    if (suppliedWords.IsEmpty() || (block.GetAttributes() & turnedBlockAttribute) != 0) {
        return {};
    }
    const CImagesAndObjectsStore& store = block.GetStore();
    if (block.GetRecognizedText() == nullptr || block.GetRegion() == nullptr || store.GetReductionFactor() != 1) {
        return {};
    }
    OxObj::CRect pageRect = block.GetRegion()->GetBoundingRect();
    store.RectToPage(pageRect);
    return suppliedWords.WordsOfBlock(pageRect);
}

// The text and region are used unchecked: SuppliedWordsOf returns words only for blocks that have
// both. The words lie in page coordinates, so each rectangle is mapped back into the block's
// store, the reverse of the mapping made for the lookup.
void CTextRecognizer::FillFromSuppliedWords(CRecognizerBlock& block, const std::vector<const CXTextObject*>& words) {
    const CImagesAndObjectsStore& store = block.GetStore();
    IRecognizerText* text = block.GetRecognizedText();
    const OxObj::CRect blockRect = block.GetRegion()->GetBoundingRect();
    CCallerMemoryScope callerMemory;
    FillTextFromWords(
            words, blockRect,
            [&](const OxObj::CRect& rect) {
                OxObj::CRect mapped = rect;
                store.RectFromPage(mapped);
                return mapped;
            },
            *text);
}

// The kind decides the cast, so it must match the node's real type: 1 for text, 2 for a table.
// Nodes without a holder are visited as well.
void CTextRecognizer::FinishTextTree() {
    for (CLeafTree* child = root.First(); child != nullptr; child = child->Next()) {
        auto* node = static_cast<CTextTree*>(child);
        if (node->GetKind() == 1) {
            static_cast<CLATextBlock*>(node)->CollectLineStatistics();
        } else if (node->GetKind() == 2) {
            auto* table = static_cast<CLATextTable*>(node);
            for (CLeafTree* cell = table->First(); cell != nullptr; cell = cell->Next()) {
                // The cell's own statistics must be collected before they are added to the
                // table's.
                static_cast<CLATextTableCell*>(cell)->CollectLineStatistics();
                table->AddCellStatistics(*static_cast<CLATextTableCell*>(cell));
            }
        } else {
            OX_INTERNAL_ERROR_AT(sourceName, 756);
        }
    }
}

// Called by the session while it recognises; the return value tells it whether to go on, and turns
// false once the monitor is cancelled.
bool CTextRecognizer::OnBlockRecognized(int step, int percent, int index, IRecognizerText* text) {
    // The host calls in while RunSession has the caller's memory in force, so the library's own
    // heap is selected again for the work done here.
    CPrivateHeapScope libraryMemory;
    // The block index comes from the host: it is checked before use.
    if (index < 0 || index >= sessionBlocks.Size() || text == nullptr) {
        monitor.ReportCurrent();
        return !monitor.IsCancelled();
    }
    const CImagesAndObjectsStore& store = sessionBlocks[index]->GetStore();
    // The text rectangle is in the block's store coordinates. It is mapped to the page and
    // clipped, so text lying wholly outside the page counts as no progress.
    OxObj::CRect rect = text->GetRect();
    store.RectToPage(rect);
    rect.Intersect(rect, store.PageRect);
    if (rect.IsEmpty()) {
        // No progress to report, but the caller is still asked whether to go on.
        monitor.ReportCurrent();
        return !monitor.IsCancelled();
    }
    monitor.NotifyStep(step, 0);
    // A percentage outside 0 to 100 is reported as an error and not handed to the monitor.
    if (percent < 0 || percent > 100) {
        OX_INTERNAL_ERROR_AT("LAProgressMonitor", 98);
        return !monitor.IsCancelled();
    }
    monitor.SetProgress(percent);
    return !monitor.IsCancelled();
}

// Passes a host message on as a warning with a block number: 0 for the page, otherwise the block's
// position counted from 1.
void CTextRecognizer::OnMessage(int code, const OxObj::CUnicodeString& text, int index) {
    CPrivateHeapScope libraryMemory;
    // The block index comes from the host: outside the blocks it counts as the page.
    int value = 0;
    if (index >= 0 && index < sessionBlocks.Size() && sessionBlocks[index]->GetGivenBlock() != nullptr) {
        // The number refers to blocks, not to sessionBlocks, so it is unaffected by blocks that
        // bypassed the session. With the second of three filled from own words, index 1 is the
        // third block and is reported as 3. Blocks without a host block keep 0.
        value = 1 + blocks.Find(sessionBlocks[index]);
    }
    monitor.Warn(code, text, value);
}
