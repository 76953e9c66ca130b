/*
 * Recognises a table by columns of cells. Prepare sorts the cells, cuts them into groups and
 * builds a recognition block with its own image store and text node for each group. CollectBlocks
 * hands those blocks to the session's caller. Finish, called after the session has run, completes
 * the group texts and then moves their lines into new cell texts. The groups list carries the
 * state between these calls, so their order matters.
 */
#include "Manager/Recognizer/TableRecognizerBlock.h"

#include <algorithm>

#include "Manager/Recognizer/RecognizedTextTools.h"
#include "Manager/Recognizer/TextRecognizer.h"
#include "OxObj/Archive.h"
#include "OxObj/Exception.h"
#include "Src/Session/LAHeapManager.h"
#include "Src/Session/LASettings.h"

namespace {

// The kind of a table cell's recognition blocks and texts.
constexpr int cellKind = 2;
// Character flags of a table's group text that no cell keeps.
constexpr DWORD groupCharacterFlags = 0x2 | 0x4;

// Works on a copy because MakeHolder changes the mode and the inversion. Cells may share one
// parameter object, and an inversion of 2 written into it would stop ContinuesGroup from joining
// the cells that come later.
OxObj::CPtr<IBlockPreprocessingParams> DuplicateBlockParams(IBlockPreprocessingParams* source) {
    CCallerMemoryScope callerMemory;
    OxObj::CPtr<IBlockPreprocessingParams> copy =
            OxObj::CreateObject<IBlockPreprocessingParams>(u"BlockPreprocessingParams");
    auto* target = dynamic_cast<IParamsCopy*>(copy.Get());
    if (copy.IsNull() || target == nullptr) {
        OX_INTERNAL_ERROR_AT("Errors", 128);
        return OxObj::CPtr<IBlockPreprocessingParams>(source);
    }
    target->CopyFrom(source);
    return copy;
}

// Equal parameters: the same object, or equal values that the recognition
// reads and equal serialised forms.
bool SameBlockParams(IBlockPreprocessingParams* a, IBlockPreprocessingParams* b) {
    CCallerMemoryScope callerMemory;
    // The cheap getters come first, so serialisation runs only for distinct objects that already
    // agree on them.
    return a == b || (a->GetRotation() == b->GetRotation() && a->GetInversion() == b->GetInversion() &&
                      a->GetAttributes() == b->GetAttributes() && OxObj::IsEqualBySerialization(a, b));
}

bool SameTextParams(IRecognizerParams* a, IRecognizerParams* b) {
    CCallerMemoryScope callerMemory;
    return a == b || (a->GetTextType() == b->GetTextType() && a->GetTextTypeMask() == b->GetTextTypeMask() &&
                      a->GetAttributes() == b->GetAttributes() && OxObj::IsEqualBySerialization(a, b));
}

} // namespace

CTableRecognizerBlock::CTableRecognizerBlock(ILABlock* given, CLATextTable& node, IRecognitionStorePreparer& prepare,
                                             Image::IImageDocument* page)
    : givenBlock(given), table(node), preparer(prepare), document(page) {}

CTableRecognizerBlock::~CTableRecognizerBlock() {
    for (CCellGroup* group : groups) {
        delete group;
    }
}

// Collects the children before relinking them, since moving nodes during the walk would change
// what Next returns. Cells at (left 0, top 0), (1, 0), (0, 1) come out as (0, 0), (0, 1), (1, 0):
// a column's cells become neighbours, which the grouping in Prepare relies on.
void CTableRecognizerBlock::SortCells(OxObj::CArray<CLATextTableCell*>& cells) {
    for (CLeafTree* child = table.First(); child != nullptr; child = child->Next()) {
        cells.Add(static_cast<CLATextTableCell*>(child));
    }
    std::stable_sort(cells.begin(), cells.end(), [](const CLATextTableCell* a, const CLATextTableCell* b) {
        return a->GetGridRect().left != b->GetGridRect().left ? a->GetGridRect().left < b->GetGridRect().left
                                                              : a->GetGridRect().top < b->GetGridRect().top;
    });
    // The node's children follow the recognition order.
    for (CLATextTableCell* cell : cells) {
        table.AddLast(cell);
    }
}

// Grid rectangles exclude their bottom row, so a cell over rows 0 to 2 is continued by one whose
// top is 2. Testing the rotation of the previous cell is enough, because SameBlockParams requires
// the next one to have the same. Inversion 2 keeps a cell in a group of its own.
bool CTableRecognizerBlock::ContinuesGroup(const CLATextTableCell& previous, const CLATextTableCell& next) {
    const OxObj::CRect& a = previous.GetGridRect();
    const OxObj::CRect& b = next.GetGridRect();
    return a.left == b.left && a.right == b.right && b.top == a.bottom &&
           previous.GetBlockParams()->GetRotation() == 0 && previous.GetBlockParams()->GetInversion() != 2 &&
           next.GetBlockParams()->GetInversion() != 2 &&
           SameBlockParams(previous.GetBlockParams(), next.GetBlockParams()) &&
           SameTextParams(previous.GetTextParams(), next.GetTextParams());
}

void CTableRecognizerBlock::Prepare(IRecognizerSession* session) {
    OxObj::CArray<CLATextTableCell*> cells;
    SortCells(cells);
    if (IsSplitTablesByCellsForRecognitionOn()) {
        for (CLATextTableCell* cell : cells) {
            OxObj::CArray<CLATextTableCell*> one;
            one.Add(cell);
            MakeHolder(one, false);
        }
    } else {
        for (int i = 0; i < cells.Size();) {
            OxObj::CArray<CLATextTableCell*> group;
            group.Add(cells[i]);
            int next = i + 1;
            // Compares with the cell added last, not with the first, so a run grows down the
            // column: A, B, C stacked and D in the next column give {A, B, C} and {D}.
            while (next < cells.Size() && ContinuesGroup(*cells[next - 1], *cells[next])) {
                group.Add(cells[next++]);
            }
            MakeHolder(group, true);
            i = next;
        }
    }
    for (CCellGroup* group : groups) {
        group->block->Prepare(session);
    }
    if (!groups.IsEmpty()) {
        // The table ends its own text flow here, because its MarkTextFlowEnd does nothing when the
        // recogniser calls it.
        groups.Last()->block->MarkTextFlowEnd();
    }
}

// The first cell's parameters stand for the whole group, which ContinuesGroup has made sure are
// equal.
void CTableRecognizerBlock::MakeHolder(const OxObj::CArray<CLATextTableCell*>& cells, bool withRowBoundaries) {
    if (cells.IsEmpty()) {
        return;
    }
    auto* group = new CCellGroup;
    Rgn::CRegion region;
    for (CLATextTableCell* cell : cells) {
        group->cells.Add(cell);
        region.AddRect(table.GetCellRect(cell->GetGridRect()));
    }
    OxObj::CArray<int> rowBoundaries;
    if (withRowBoundaries) {
        rowBoundaries.Add(table.GetCellRect(cells[0]->GetGridRect()).top);
        for (int i = 0; i + 1 < cells.Size(); i++) {
            const OxObj::CRect upper = table.GetCellRect(cells[i]->GetGridRect());
            const OxObj::CRect lower = table.GetCellRect(cells[i + 1]->GetGridRect());
            // A boundary between two cells lies midway between their facing edges: an upper bottom
            // of 140 and a lower top of 150 give 145. With the outer top and bottom, n cells have
            // n + 1 boundaries in ascending order.
            rowBoundaries.Add((upper.bottom + lower.top) / 2);
        }
        rowBoundaries.Add(table.GetCellRect(cells.Last()->GetGridRect()).bottom);
    }
    OxObj::CPtr<IBlockPreprocessingParams> blockParams = DuplicateBlockParams(cells[0]->GetBlockParams());
    {
        CCallerMemoryScope callerMemory;
        blockParams->SetPreparationMode(2);
        if (IsAlwaysDetectInversionOn()) {
            blockParams->SetInversion(2);
        }
    }
    // The store covers the bounding rectangle, while the preparer gets the exact region of the
    // cells.
    OxObj::CPtr<CImagesAndObjectsStore> store(new CImagesAndObjectsStore(document, region.GetBoundingRect()));
    preparer.Prepare(region, blockParams.Get(), *store);
    // The block is given the text of the group's node, so the group must stay alive for as long as
    // the block is used.
    group->block = new CRecognizerBlock(givenBlock.Get(), blockParams.Get(), store, cells[0]->GetTextParams(),
                                        group->node.GetRecognizedText(), rowBoundaries, false);
    group->block->SetKind(cellKind);
    groups.Add(group);
}

void CTableRecognizerBlock::CollectBlocks(OxObj::CArray<CRecognizerBlock*>& blocks) {
    for (CCellGroup* group : groups) {
        group->block->CollectBlocks(blocks);
    }
}

// Lines are distributed in a second pass, after the blocks have finished their texts.
void CTableRecognizerBlock::Finish() {
    for (CCellGroup* group : groups) {
        group->block->Finish();
    }
    for (CCellGroup* group : groups) {
        DistributeLines(*group);
    }
}

// Moves lines from the front of the group text until it is empty, so the group node has no lines
// afterwards and the cells hold the result.
void CTableRecognizerBlock::DistributeLines(CCellGroup& group) {
    IRecognizerText* groupText = group.node.GetRecognizedText();
    for (int l = 0; l < groupText->GetLineCount(); l++) {
        IRecognizedLine* line = groupText->GetLine(l);
        for (int w = 0; w < line->GetWordCount(); w++) {
            IRecognizedWord* word = line->GetWord(w);
            for (int v = 0; v < word->GetVariantCount(); v++) {
                IRecognizedVariant* variant = word->GetVariant(v);
                for (int c = 0; c < variant->GetCharCount(); c++) {
                    // Clears two bits and keeps the others: flags of 0x7 become 0x1.
                    variant->GetChar(c)->Flags &= ~groupCharacterFlags;
                }
            }
        }
    }
    OxObj::CArray<OxObj::CPtr<IRecognizerText>> cellTexts;
    for (CLATextTableCell* cell : group.cells) {
        CCallerMemoryScope callerMemory;
        OxObj::CPtr<IRecognizerText> text = OxObj::CreateObject<IRecognizerText>(u"RecognizerText");
        for (int which = 0; which < 2; which++) {
            text->SetProperty(which, groupText->GetProperty(which));
        }
        cell->SetRecognizedText(text.Get());
        cellTexts.Add(text);
    }
    while (groupText->GetLineCount() > 0) {
        IRecognizedLine* line = groupText->GetLine(0);
        // A line with words is placed by the rectangle of its words; without words its own
        // rectangle has to do, so a top of 100 and a height of 30 give 115.
        const int centre = line->GetWordCount() == 0 ? line->GetRect().top + line->GetRect().Height() / 2 : [&] {
            const OxObj::CRect words = GetRecognizedTextRect(line);
            return (words.top + words.bottom) / 2;
        }();
        int target = group.cells.Size() - 1;
        for (int i = 0; i < group.cells.Size(); i++) {
            // The comparison is strict: with cell bottoms at 140 and 200, a centre of 140 goes to
            // the second cell.
            if (table.GetCellRect(group.cells[i]->GetGridRect()).bottom > centre) {
                target = i;
                break;
            }
        }
        // The line is appended before RemoveLine takes it out of the group text, as the pointer
        // comes from that text.
        AppendRecognizedLine(cellTexts[target].Get(), line);
        CCallerMemoryScope callerMemory;
        groupText->RemoveLine(0);
    }
    for (const OxObj::CPtr<IRecognizerText>& text : cellTexts) {
        CRecognizerBlock::PruneRecognizedText(text.Get());
        CCallerMemoryScope callerMemory;
        text->SetMode(cellKind);
        // The state is set after pruning, so it tells whether lines are left: 1 with lines, 2
        // without.
        text->SetState(text->GetLineCount() > 0 ? 1 : 2);
    }
}
