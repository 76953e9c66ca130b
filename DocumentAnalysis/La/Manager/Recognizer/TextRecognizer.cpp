/*
 * Turns page areas into recognition blocks and runs them through the session. Adding an area
 * creates its node and, if part of it lies on the page, a prepared store and a holder. Recognize
 * then flattens the holders into the blocks array, whose order gives the indexes that the session
 * passes back to the two callbacks. Memory scopes switch between the caller's heap for host calls
 * and the private heap inside callbacks.
 */
#include "Manager/Recognizer/TextRecognizer.h"

#include "OxObj/Exception.h"
#include "Src/Session/LAHeapManager.h"
#include "Src/Session/LASettings.h"

namespace {

const char* const sourceName = "TextRecognizer";

// The local static is built on first use, so a factory can be set even while other static objects
// are being initialised.
TRecognitionStorePreparerFactory& PreparerFactory() {
    static TRecognitionStorePreparerFactory factory;
    return factory;
}

OxObj::CPtr<IRecognizerSession>& SessionRecognizer() {
    static OxObj::CPtr<IRecognizerSession> session;
    return session;
}

} // namespace

void SetRecognitionStorePreparerFactory(TRecognitionStorePreparerFactory factory) {
    PreparerFactory() = std::move(factory);
}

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

// The document must not be null, as the page limit is read from its image at once.
CTextRecognizer::CTextRecognizer(Image::IImageDocument* givenDocument, IPageObjectSource* objects, int* flags,
                                 const CProgressRange& range, CTextTree& givenRoot)
    : document(givenDocument), pageObjects(objects), monitor(range), root(givenRoot), resultFlags(flags) {
    Image::IImageInfo* info = document->GetImage()->GetInfo();
    limit = Rgn::CRegion(OxObj::CRect(0, 0, info->GetWidth(), info->GetHeight()));
}

CTextRecognizer::~CTextRecognizer() {
    // The array holds plain pointers to blocks that the holders keep alive, so it is emptied
    // first.
    blocks.Empty();
    holders.Empty();
}

// Makes the preparer on first need and keeps it, so the areas of one recogniser share it.
IRecognitionStorePreparer& CTextRecognizer::GetPreparer() {
    if (!preparer) {
        if (!PreparerFactory()) {
            OX_INTERNAL_ERROR_AT("PtrOwner", 32);
        }
        preparer = PreparerFactory()(document);
        if (!preparer) {
            OX_INTERNAL_ERROR_AT("PtrOwner", 32);
        }
    }
    return *preparer;
}

void CTextRecognizer::AddBlockForRegion(IRecognizerParams* params, IBlockPreprocessingParams* blockParams,
                                        const Rgn::CRegion& region) {
    if (region.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 300);
        return;
    }
    OxObj::CPtr<IBlockPreprocessingParams> keptParams(blockParams);
    auto* node = new CLATextBlock;
    // The node joins the tree before the area is cut, so results keep one node per added area, in
    // order.
    root.AddLast(node);
    Rgn::CRegion area = region;
    // On a page 1000 wide, an area from 900 to 1100 is cut to 900 to 1000. One wholly outside
    // becomes empty and gets no holder, so the session never sees it.
    area.Combine(limit, Rgn::IntersectRuns);
    if (area.IsEmpty()) {
        return;
    }
    if (IsAlwaysDetectInversionOn()) {
        CCallerMemoryScope callerMemory;
        blockParams->SetInversion(2);
    }
    if (pageObjects != nullptr) {
        CCallerMemoryScope callerMemory;
        blockParams->SetPreparationMode(2);
    }
    OxObj::CPtr<CImagesAndObjectsStore> store(new CImagesAndObjectsStore(document, area.GetBoundingRect()));
    GetPreparer().Prepare(area, blockParams, *store);
    OxObj::CPtr<CRecognizerBlock> holder(new CRecognizerBlock(nullptr, blockParams, store, params,
                                                              node->GetRecognizedText(), OxObj::CArray<int>(), false));
    holders.Add(OxObj::CPtr<CRecognizerBlockBase>(holder.Get()));
}

void CTextRecognizer::Recognize() {
    OxObj::CPtr<IRecognizerSession> session = GetSessionRecognizer();
    for (int i = 0; i < holders.Size(); i++) {
        holders[i]->Prepare(session.Get());
        // For text, text, table, text the marks fall on the second and the fourth holder: the flow
        // ends before a table and at the end of the list.
        if (i + 1 == holders.Size() || !holders[i + 1]->IsTextBlock()) {
            holders[i]->MarkTextFlowEnd();
        }
    }
    // Blocks are collected after all holders are prepared, because a table creates its blocks in
    // Prepare.
    for (const OxObj::CPtr<CRecognizerBlockBase>& holder : holders) {
        holder->CollectBlocks(blocks);
    }
    for (CRecognizerBlock* block : blocks) {
        block->ModifyAttributes(0x8, blockAttributeSwitch ? 0x8 : 0);
    }
    for (int i = 0; i + 1 < blocks.Size(); i++) {
        // Neighbouring blocks of opposite inversion do not share a text flow either. This reads
        // the stores, so they must have been prepared.
        if (blocks[i]->GetStore().Inverted != blocks[i + 1]->GetStore().Inverted) {
            blocks[i]->MarkTextFlowEnd();
        }
    }
    const DWORD result = RunSession(session.Get());
    // The bits are added to what the caller already has there; a run both stopped and incomplete
    // adds 0x3.
    if (resultFlags != nullptr) {
        *resultFlags |= ((result & RR_Stopped) != 0 ? 0x2 : 0) | ((result & RR_Incomplete) != 0 ? 0x1 : 0);
    }
    // Holders finish before the tree does, since the line statistics are gathered from the texts
    // they complete.
    for (const OxObj::CPtr<CRecognizerBlockBase>& holder : holders) {
        holder->Finish();
    }
    FinishTextTree();
}

// Builds a separate array because an array of derived pointers cannot be passed as one of
// interface pointers. The order stays that of blocks, which the callbacks index.
DWORD CTextRecognizer::RunSession(IRecognizerSession* session) {
    OxObj::CArray<IRecognizerBlock*> interfaces;
    for (CRecognizerBlock* block : blocks) {
        interfaces.Add(block);
    }
    CCallerMemoryScope callerMemory;
    return session->Recognize(interfaces.Ptr(), interfaces.Size(), this, nullptr, pageObjects);
}

void CTextRecognizer::FinishTextTree() {
    for (CLeafTree* child = root.First(); child != nullptr; child = child->Next()) {
        auto* node = static_cast<CTextTree*>(child);
        if (node->GetKind() == 1) {
            static_cast<CLATextBlock*>(node)->CollectLineStatistics();
        } else if (node->GetKind() == 2) {
            auto* table = static_cast<CLATextTable*>(node);
            // A cell's own statistics are collected before the table adds them to its own.
            for (CLeafTree* cell = table->First(); cell != nullptr; cell = cell->Next()) {
                static_cast<CLATextTableCell*>(cell)->CollectLineStatistics();
                table->AddCellStatistics(*static_cast<CLATextTableCell*>(cell));
            }
        } else {
            OX_INTERNAL_ERROR_AT(sourceName, 756);
        }
    }
}

// Returns false once the caller has cancelled, on each path. The text's rectangle is turned from
// store into page coordinates and cut to the store's page rectangle before it is judged empty.
bool CTextRecognizer::OnBlockRecognized(int step, int percent, int index, IRecognizerText* text) {
    CPrivateHeapScope libraryMemory;
    // The block index comes from the host: it is checked before use.
    if (index < 0 || index >= blocks.Size() || text == nullptr) {
        return !monitor.IsCancelled();
    }
    const CImagesAndObjectsStore& store = blocks[index]->GetStore();
    OxObj::CRect rect = text->GetRect();
    store.RectToPage(rect);
    rect.Intersect(rect, store.PageRect);
    if (rect.IsEmpty()) {
        // Nothing to report; a stop asked for earlier still holds.
        return !monitor.IsCancelled();
    }
    monitor.NotifyStep(step, 0);
    if (percent < 0 || percent > 100) {
        OX_INTERNAL_ERROR_AT("LAProgressMonitor", 98);
        return !monitor.IsCancelled();
    }
    monitor.SetProgress(percent);
    return !monitor.IsCancelled();
}

void CTextRecognizer::OnMessage(int code, const OxObj::CUnicodeString& text, int index) {
    CPrivateHeapScope libraryMemory;
    // The block index comes from the host: outside the blocks it counts as the page.
    int value = 0;
    // A block at index 3 is reported as 4, leaving 0 for the page. A block without a given block,
    // such as those from AddBlockForRegion, is reported as 0 too.
    if (index >= 0 && index < blocks.Size() && blocks[index]->GetGivenBlock() != nullptr) {
        value = 1 + index;
    }
    monitor.Warn(code, text, value);
}
