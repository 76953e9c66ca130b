/*
 * Carries the outcome of a recognition from the text tree into the host's layout blocks. Blocks
 * are emptied and set to status 0 before a reading; afterwards the direct children of the tree
 * pass their states to their host blocks, picture cells and merged blocks get their contents, and
 * blocks the synthesizer consumed leave both tree and layout. The steps keep no state between
 * calls: they work on the blocks, tree and layout handed in, so the caller's order of calls
 * decides what each one finds.
 */
#include "Frame/Analysis/RecognitionOutcome.h"

#include "Frame/Analysis/LayoutQueries.h"
#include "OxObj/Exception.h"
#include "Page/Results/OperationHelpers.h"
#include "Core/Session/LAHeapManager.h"

namespace {

constexpr const char* sourceName = "DocumentAnalyzerManager";

// Attribute 0x1 of a table cell: the cell holds a picture; of a picture
// block: text or a table meets it.
constexpr DWORD PictureCellAttribute = 0x1;
constexpr DWORD TouchedPictureAttribute = 0x1;

// The three states are consecutive, which lets ApplyRecognitionState test a node's state with one
// range check.
constexpr int NotRecognized = 0;
constexpr int PartlyRecognized = 1;
constexpr int Recognized = 2;

// The end of the range is the position just past the last line: three lines give {0, 0} to {3, 0},
// and a text without lines gives an empty range at {0, 0}.
void RemoveAllLines(IHostText* text) { text->RemoveRange(CTextPosition{0, 0}, CTextPosition{text->GetLineCount(), 0}); }

void ResetBlock(ILABlock* block) {
    if (IsTextBlock(block)) {
        block->SetStatus(NotRecognized);
        RemoveAllLines(AsTextBlock(block)->GetText());
    } else if (IsTableBlock(block)) {
        block->SetStatus(NotRecognized);
        ITableCellList* cells = AsTableBlock(block)->GetCells();
        for (int i = 0; i < cells->GetCount(); i++) {
            RemoveAllLines(cells->GetItem(i)->GetText());
        }
    } else if (IsBarcodeBlock(block)) {
        block->SetStatus(NotRecognized);
        RemoveAllLines(AsBarcodeBlock(block)->GetText());
    }
}

// Whether the node is exactly one of a text-block node and a table node.
bool IsTextOrTableNode(CTextTree* node, int errorLine) {
    const bool text = dynamic_cast<CLATextBlock*>(node) != nullptr;
    const bool table = dynamic_cast<CLATextTable*>(node) != nullptr;
    // Both casts failing and both succeeding give equal values, so one comparison catches either
    // case. The caller passes its own error number: 3354 when states are applied, 3158 when
    // consumed blocks are removed.
    if (text == table) {
        OX_INTERNAL_ERROR_AT(sourceName, errorLine);
        return false;
    }
    return true;
}

// Children that are no cells, or cells without a recognised text, touch neither flag, so a table
// of such children counts as recognised. Cells with states 2 (three lines) and 0 give 1; states 2
// (no lines) and 0 give 0; states 1 and 2 give 2, because just a state of 0 clears the first flag.
int TableRecognitionState(CLATextTable& table) {
    bool noneUnrecognized = true;
    bool somethingRead = false;
    for (CLeafTree* child = table.First(); child != nullptr; child = child->Next()) {
        auto* cell = dynamic_cast<CLATextTableCell*>(child);
        IRecognizerText* text = cell != nullptr ? cell->GetRecognizedText() : nullptr;
        if (text == nullptr) {
            continue;
        }
        const int state = text->GetState();
        if (state == NotRecognized) {
            noneUnrecognized = false;
        }
        // A cell that was recognised but holds no lines is not evidence of a reading: beside an
        // unrecognised cell it leaves the table at 0.
        if (state == PartlyRecognized || (state == Recognized && text->GetLineCount() > 0)) {
            somethingRead = true;
        }
    }
    if (noneUnrecognized) {
        return Recognized;
    }
    return somethingRead ? PartlyRecognized : NotRecognized;
}

// Null counts as no lines, so callers pass a text on without testing it.
bool HoldsLines(IHostText* text) { return text != nullptr && text->GetLineCount() > 0; }

// Whether the synthesizer left its text in the host block: the host's
// synthesis writes a block's reading into the block's own text (or its
// cells' texts), and such a block is the only place that text lives.
bool HoldsSynthesizedText(ILABlock* block) {
    if (OxObj::CPtr<ILATextBlock> text = AsTextBlock(block); !text.IsNull()) {
        return HoldsLines(text->GetText());
    }
    if (OxObj::CPtr<ILATableBlock> table = AsTableBlock(block); !table.IsNull()) {
        ITableCellList* cells = table->GetCells();
        for (int i = 0; i < cells->GetCount(); i++) {
            if (HoldsLines(cells->GetItem(i)->GetText())) {
                return true;
            }
        }
    }
    return false;
}

// The host block a direct child of the tree stands for when the synthesizer
// consumed it; null otherwise. A block that holds the synthesized text was
// filled rather than consumed: taking it out would lose the page's text.
ILABlock* ConsumedHostBlock(CTextTree* node) {
    ILABlock* host = nullptr;
    if (auto* text = dynamic_cast<CLATextBlock*>(node)) {
        const int fromFoundBlock = 1;
        // Both conditions are needed: a synthesised node of another origin gives no host here and
        // therefore keeps its block in the layout.
        if (text->IsSynthesized() && text->GetOrigin() == fromFoundBlock) {
            host = text->GetHostBlock();
        }
    } else if (auto* table = dynamic_cast<CLATextTable*>(node); table != nullptr && IsSynthesizedFoundTable(table)) {
        host = table->GetHostTable();
    }
    // The null test comes first because HoldsSynthesizedText looks into the block. The whole
    // conjunction is the condition of the conditional operator.
    return host != nullptr && !HoldsSynthesizedText(host) ? host : nullptr;
}

} // namespace

void ResetBlocksForRecognition(const CLABlockArray& blocks) {
    CCallerMemoryScope callerMemory;
    for (int i = 0; i < blocks.Size(); i++) {
        ResetBlock(blocks[i].Get());
    }
}

void ResetBlocksForRecognition(ILABlockArray* blocks) { ResetBlocksForRecognition(CopyBlockArray(blocks)); }

void ApplyRecognitionState(CTextTree& tree) {
    CCallerMemoryScope callerMemory;
    for (CLeafTree* child = tree.First(); child != nullptr; child = child->Next()) {
        auto* node = static_cast<CTextTree*>(child);
        if (!IsTextOrTableNode(node, 3354)) {
            continue;
        }
        if (auto* text = dynamic_cast<CLATextBlock*>(node)) {
            ILATextBlock* host = text->GetHostBlock();
            if (host == nullptr) {
                // A text node must have a host block, so a missing one is an internal error, while
                // a table node without a host table is passed over silently below.
                OX_INTERNAL_ERROR_AT(sourceName, 3370);
                continue;
            }
            const int state = text->GetRecognizedText()->GetState();
            if (state < NotRecognized || state > Recognized) {
                OX_INTERNAL_ERROR_AT(sourceName, 3384);
                continue;
            }
            host->SetStatus(state);
        } else {
            // The static cast holds because IsTextOrTableNode has shown the node to be exactly one
            // of the two kinds and the cast to a text block has just failed.
            auto* table = static_cast<CLATextTable*>(node);
            if (table->GetHostTable() != nullptr) {
                table->GetHostTable()->SetStatus(TableRecognitionState(*table));
            }
        }
    }
}

// The attribute is cleared here but not set: a picture that is touched keeps whatever value it
// had. Each picture is compared with the layout's blocks up to the first text or table that
// overlaps it.
void MarkIsolatedPictures(IPageLayout* layout) {
    CCallerMemoryScope callerMemory;
    ILABlockList* blocks = layout->GetBlocks();
    const int count = blocks->GetCount();
    for (int i = 0; i < count; i++) {
        ILABlock* picture = blocks->GetItem(i);
        if (!IsPictureBlock(picture)) {
            continue;
        }
        Image::IRegion* pictureRegion = picture->GetRegion();
        bool touched = false;
        for (int j = 0; j < count && !touched; j++) {
            ILABlock* other = blocks->GetItem(j);
            touched = (IsTextBlock(other) || IsTableBlock(other)) && other->GetRegion()->Overlaps(pictureRegion);
        }
        if (!touched) {
            picture->ModifyAttributes(TouchedPictureAttribute, 0);
        }
    }
}

void ConvertPictureCells(const CLABlockArray& written) {
    CCallerMemoryScope callerMemory;
    for (int i = 0; i < written.Size(); i++) {
        OxObj::CPtr<ILATableBlock> table = AsTableBlock(written[i].Get());
        if (table.IsNull()) {
            continue;
        }
        ITableCellList* cells = table->GetCells();
        const int count = cells->GetCount();
        int pictureCells = 0;
        for (int c = 0; c < count; c++) {
            ITableCell* cell = cells->GetItem(c);
            if ((cell->GetAttributes() & PictureCellAttribute) == 0) {
                continue;
            }
            pictureCells++;
            OxObj::CPtr<ILARasterPicture> picture = OxObj::CreateObject<ILARasterPicture>(u"LARasterPicture");
            picture->GetRectObject()->SetRect(GetHostTableCellRect(table.Get(), cell->GetGridRect()));
            IHostText* text = cell->GetText();
            RemoveAllLines(text);
            text->InsertEmptyLine(CTextPosition{text->GetLineCount(), 0});
            text->InsertObject(CTextPosition{0, 0}, picture.Get());
        }
        // With three picture cells out of four the status stays as it was, since the fourth cell's
        // reading still counts. Zero cells also compare equal.
        if (pictureCells == count) {
            table->SetStatus(Recognized);
        }
    }
}

void MergeMappedBlockTexts(const CLABlockArray& blocks, const CMergedBlockMap& map) {
    CCallerMemoryScope callerMemory;
    for (int i = 0; i < blocks.Size(); i++) {
        ILABlock* block = blocks[i].Get();
        // The map's key is the block that receives text and the mapped value the block that gives
        // it. A block without entries has an empty range: its text stays and it still gets the
        // final status.
        const auto range = map.equal_range(block);
        for (auto entry = range.first; entry != range.second; ++entry) {
            OxObj::CPtr<ILATextBlock> target = AsTextBlock(block);
            OxObj::CPtr<ILATextBlock> merged = AsTextBlock(entry->second.Get());
            if (target.IsNull() || merged.IsNull()) {
                OX_INTERNAL_ERROR_AT(sourceName, 3420);
                continue;
            }
            target->GetText()->TakeOverText(merged->GetText());
        }
        block->SetStatus(Recognized);
    }
}

void RemoveSynthesizedBlocks(CTextTree& tree, IPageLayout* layout, CLABlockArray& written) {
    CCallerMemoryScope callerMemory;
    CLeafTree* child = tree.First();
    while (child != nullptr) {
        // The next sibling is fetched before the node can be deleted below; afterwards the node
        // could no longer be asked for it.
        CLeafTree* next = child->Next();
        auto* node = static_cast<CTextTree*>(child);
        ILABlock* host = IsTextOrTableNode(node, 3158) ? ConsumedHostBlock(node) : nullptr;
        if (host != nullptr) {
            // This reference keeps the block alive while the written list and the layout drop
            // theirs, as the block is still needed for the layout search after the first removal.
            OxObj::CPtr<ILABlock> block(host);
            for (int i = 0; i < written.Size(); i++) {
                if (written[i].Get() == block.Get()) {
                    written.DeleteAt(i);
                    break;
                }
            }
            ILABlockList* blocks = layout->GetBlocks();
            const int index = blocks->IndexOf(block.Get());
            if (index == -1) {
                OX_INTERNAL_ERROR_AT(sourceName, 3146);
            } else {
                blocks->RemoveAt(index);
            }
            // The node goes even when its block was not found in the layout, so the tree keeps no
            // node for a consumed block.
            child->Delete();
        }
        child = next;
    }
}
