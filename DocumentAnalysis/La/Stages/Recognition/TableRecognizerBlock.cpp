/*
 * Has a table recognised as a series of blocks, each covering one cell or several stacked cells of
 * equal settings. Prepare orders the cells, forms the groups, hands the blocks their grid
 * separators and prepares them; after the host's run Finish moves the lines of each group's text
 * into the cells by height. The store of the whole table serves the search for separators, while
 * each group's block reads from a store of its own. All blocks point to the one extraObjects list
 * kept here.
 */
#include "Stages/Recognition/TableRecognizerBlock.h"

#include <algorithm>
#include <climits>

#include "Stages/Recognition/HostParamsCopy.h"
#include "Stages/Recognition/RecognizedTextTools.h"
#include "Stages/Recognition/TextRecognizer.h"
#include "Export/RoundingDivisions.h"
#include "OxObj/Archive.h"
#include "OxObj/Exception.h"
#include "Page/Images/HostRegions.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Stages/Separators/DottedSeparatorExtractor.h"
#include "Core/Session/LAHeapManager.h"
#include "Core/Session/LASettings.h"

namespace {

// The kind of a table cell's recognition blocks and texts.
constexpr int cellKind = 2;
// Character flags of a table's group text that no cell keeps.
constexpr DWORD groupCharacterFlags = 0x2 | 0x4;

// Equal parameters: the same object, or equal values that the recognition
// reads and equal serialised forms.
bool SameBlockParams(IBlockPreprocessingParams* a, IBlockPreprocessingParams* b) {
    // Two null pointers count as equal; otherwise both must be set. The few values are compared
    // first, so that the serialised forms are needed only when those agree.
    CCallerMemoryScope callerMemory;
    return a == b || (a->GetRotation() == b->GetRotation() && a->GetInversion() == b->GetInversion() &&
                      a->GetAttributes() == b->GetAttributes() && OxObj::IsEqualBySerialization(a, b));
}

// Same scheme as for the block parameters, with the text type and its mask as the values compared
// first.
bool SameTextParams(IRecognizerParams* a, IRecognizerParams* b) {
    CCallerMemoryScope callerMemory;
    return a == b || (a->GetTextType() == b->GetTextType() && a->GetTextTypeMask() == b->GetTextTypeMask() &&
                      a->GetAttributes() == b->GetAttributes() && OxObj::IsEqualBySerialization(a, b));
}

} // namespace

CTableRecognizerBlock::CTableRecognizerBlock(ILABlock* given, CLATextTable& node, IRecognitionStorePreparer& prepare,
                                             Image::IImageDocument* page)
    : givenBlock(given), table(node), preparer(prepare), document(page) {
    // This store spans the table's rectangle and is prepared without block parameters. Its
    // extracted objects later supply the dotted and black separators.
    const OxObj::CRect rect = table.GetRect();
    store = new CImagesAndObjectsStore(document, rect);
    preparer.Prepare(Rgn::CRegion(rect), nullptr, *store);
}

CTableRecognizerBlock::~CTableRecognizerBlock() {
    for (CCellGroup* group : groups) {
        delete group;
    }
    // The list goes after the groups because their blocks were given a pointer to it.
    extraObjects.DeleteAll();
}

// Collects the children first and sorts the copy, since moving nodes while walking their links
// would upset the walk. The order is column by column, each from top to bottom, which puts the
// cells that can form a group next to each other.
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

// Tells whether two neighbours in the sorted order can share a block: same columns, no grid row
// between them, equal parameters. Grid rows 0 to 1 and 1 to 2 join, 0 to 1 and 2 to 3 do not.
// Rotation must be 0 because the lines are later shared out by height; testing one cell is enough,
// as the parameters must be equal anyway. Inversion 2, which MakeHolder sets when inversion is to
// be detected, keeps a cell on its own.
bool CTableRecognizerBlock::ContinuesGroup(const CLATextTableCell& previous, const CLATextTableCell& next) {
    const OxObj::CRect& a = previous.GetGridRect();
    const OxObj::CRect& b = next.GetGridRect();
    return a.left == b.left && a.right == b.right && b.top == a.bottom &&
           previous.GetBlockParams()->GetRotation() == 0 && previous.GetBlockParams()->GetInversion() != 2 &&
           next.GetBlockParams()->GetInversion() != 2 &&
           SameBlockParams(previous.GetBlockParams(), next.GetBlockParams()) &&
           SameTextParams(previous.GetTextParams(), next.GetTextParams());
}

// Returns the indices of the separators that lie inside a column and not on its edges. One sweep
// does it, so the separators must come sorted by their left side and the edges must rise. With
// edges 0, 100, 200 and tolerance 3, a separator at 40 to 42 is inside, one at 98 to 101 is the
// rule at 100 and moves the sweep on, and one at 150 to 152 is inside the second column.
std::vector<int> CTableRecognizerBlock::FindSeparatorsInsideColumns(const std::vector<CRectangularArea>& separators,
                                                                    const std::vector<int>& edges, int tolerance) {
    std::vector<int> inside;
    size_t column = 0;
    for (size_t i = 0; i < separators.size() && column + 1 < edges.size(); i++) {
        const CRectangularArea& s = separators[i];
        const int centre = (s.left + s.right) / 2;
        // A separator is looked at again after the sweep moved on a column.
        while (column + 1 < edges.size()) {
            const int left = edges[column];
            const int right = edges[column + 1];
            // An edge belongs to the separator when it falls within the separator's width, widened
            // by the tolerance on both sides.
            const auto onEdge = [&](int edge) { return s.left - tolerance <= edge && edge <= s.right + tolerance; };
            if (centre < left || onEdge(left)) {
                // The separator lies before the column or on its left edge: it is dropped, and the
                // column stays because the next separator may still be inside it.
                break;
            }
            if (onEdge(right)) {
                // The rule of the column's right edge.
                column++;
                break;
            }
            if (centre > right) {
                // The sweep runs on to the column that holds the centre. Past the last edge both
                // loops end, so separators to the right of the table are left out.
                column++;
                continue;
            }
            inside.push_back(static_cast<int>(i));
            break;
        }
    }
    return inside;
}

// Gives the recogniser back what was taken for a vertical dotted line but stands inside a column,
// where it may be text such as a stack of like characters. Each dot becomes an image object in
// extraObjects.
void CTableRecognizerBlock::MakeObjectsFromDottedSeparators() {
    CExtractedImageObjects& objects = store->GetExtractedObjects();
    // The extracted objects use reduced coordinates, so page values are divided by this factor
    // before they are compared.
    const int f = store->GetReductionFactor();
    const OxObj::CRect rect = table.GetRect();
    std::vector<CDottedSeparatorImageObject*> vertical;
    for (CImageObject* object = objects.DottedSeparators().First(); object != nullptr; object = object->Next()) {
        const CRectangularArea& r = object->Rect();
        // A separator must lie within the table's width but need only overlap its height.
        if (object->IsVertical() && r.left >= rect.left / f && r.right <= rect.right / f && r.bottom > rect.top / f &&
            r.top < rect.bottom / f) {
            vertical.push_back(static_cast<CDottedSeparatorImageObject*>(object));
        }
    }
    // FindSeparatorsInsideColumns relies on this order.
    std::stable_sort(vertical.begin(), vertical.end(),
                     [](const CImageObject* a, const CImageObject* b) { return a->Rect().left < b->Rect().left; });
    std::vector<CRectangularArea> rects;
    for (const CImageObject* separator : vertical) {
        rects.push_back(separator->Rect());
    }
    std::vector<int> edges;
    for (int x : table.GetColumnBoundaries()) {
        edges.push_back(x / f);
    }
    // The table's own sides complete the edges where the column boundaries lack them. Adding the
    // left side first also makes sure that the list is not empty when its last element is read.
    if (edges.empty() || edges.front() != rect.left / f) {
        edges.insert(edges.begin(), rect.left / f);
    }
    if (edges.back() != rect.right / f) {
        edges.push_back(rect.right / f);
    }
    // The tolerance is two points at the resolution of the extraction; at 144 dots per inch that
    // is 4 pixels.
    const int tolerance = PointsToPixels(2, objects.ExtractionResolution());
    const int heightEstimate = objects.TypicalLetterHeight();
    for (int index : FindSeparatorsInsideColumns(rects, edges, tolerance)) {
        const CDottedSeparatorImageObject& separator = *vertical[index];
        // Dots much smaller than the letters are a leader, not text.
        if (heightEstimate > 0 && 3 * GetAverageDotLength(separator) < heightEstimate) {
            // For a letter height of 30 an average dot length of 9 is skipped (27 < 30) and one of
            // 10 is kept. Without a height estimate the test is off and the dots are kept.
            continue;
        }
        for (const CConnectedComponentList::CNode* dot = separator.Dots().First(); dot != nullptr; dot = dot->next) {
            CSimpleImageObject* piece = CSimpleImageObject::CreateFromComponents(*dot);
            piece->ClassBitsForUpdate() = CImageObjectClassBits(0x4000 | 0x80 | 0x8000);
            extraObjects.AddLast(piece);
        }
    }
}

// Runs in a fixed order: the groups must exist before AddSeparators walks them, and extraObjects
// is filled before the blocks that point to it are prepared.
void CTableRecognizerBlock::Prepare(IRecognizerSession* session) {
    MakeObjectsFromDottedSeparators();
    OxObj::CArray<CLATextTableCell*> cells;
    SortCells(cells);
    if (IsSplitTablesByCellsForRecognitionOn()) {
        for (CLATextTableCell* cell : cells) {
            OxObj::CArray<CLATextTableCell*> one;
            one.Add(cell);
            // With one cell to a block there is nothing to divide, so no row boundaries are
            // passed.
            MakeHolder(one, false);
        }
    } else {
        for (int i = 0; i < cells.Size();) {
            OxObj::CArray<CLATextTableCell*> group;
            group.Add(cells[i]);
            int next = i + 1;
            // Each cell is compared with the one added just before it, so a group grows as a
            // chain. Cells A and B with equal parameters, followed by C and D with others, give
            // the groups AB and CD.
            while (next < cells.Size() && ContinuesGroup(*cells[next - 1], *cells[next])) {
                group.Add(cells[next++]);
            }
            MakeHolder(group, true);
            i = next;
        }
    }
    AddSeparators();
    for (CCellGroup* group : groups) {
        group->block->Prepare(session);
    }
    // The text flow runs through all cells and ends after the last block. A table without cells
    // has no groups and marks nothing.
    if (!groups.IsEmpty()) {
        groups.Last()->block->MarkTextFlowEnd();
    }
}

// Builds the block of one group and adds it to groups. The first cell's parameters stand for all,
// which holds because ContinuesGroup has required them to be equal.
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
        // A group of n cells gets n + 1 boundaries: its top, the middle between each pair of
        // neighbours, and its bottom. Cells at 100 to 140 and 144 to 180 give 100, 142 and 180.
        rowBoundaries.Add(table.GetCellRect(cells[0]->GetGridRect()).top);
        for (int i = 0; i + 1 < cells.Size(); i++) {
            const OxObj::CRect upper = table.GetCellRect(cells[i]->GetGridRect());
            const OxObj::CRect lower = table.GetCellRect(cells[i + 1]->GetGridRect());
            rowBoundaries.Add((upper.bottom + lower.top) / 2);
        }
        rowBoundaries.Add(table.GetCellRect(cells.Last()->GetGridRect()).bottom);
    }
    // The block works on a duplicate because the mode and inversion set below are meant for this
    // block and not for the cell's own parameters.
    OxObj::CPtr<IBlockPreprocessingParams> blockParams =
            DuplicateHostParams(u"BlockPreprocessingParams", cells[0]->GetBlockParams());
    {
        CCallerMemoryScope callerMemory;
        blockParams->SetPreparationMode(2);
        if (IsAlwaysDetectInversionOn()) {
            blockParams->SetInversion(2);
        }
    }
    // This local store hides the member of the same name: it covers the group's bounding
    // rectangle, while the member covers the whole table.
    OxObj::CPtr<CImagesAndObjectsStore> store(new CImagesAndObjectsStore(document, region.GetBoundingRect()));
    preparer.Prepare(region, blockParams.Get(), *store);
    // The recognised text belongs to the group's node and not to a cell; DistributeLines empties
    // it into the cells afterwards.
    group->block = new CRecognizerBlock(givenBlock.Get(), blockParams.Get(), store, cells[0]->GetTextParams(),
                                        group->node.GetRecognizedText(), rowBoundaries, false);
    group->block->SetKind(cellKind);
    group->block->SetExtraObjects(&extraObjects);
    group->block->SetPreprocessingData(preprocessingData);
    groups.Add(group);
}

// Decides from the separators found in the whole table whether the blocks get grid lines. Rows
// need enough evidence in number and total length; for columns a single vertical separator, solid
// or dotted, is enough.
void CTableRecognizerBlock::AddSeparators() {
    CExtractedImageObjects& objects = store->GetExtractedObjects();
    const int m = store->GetReductionFactor();
    int count = 0;
    long long length = 0;
    bool verticalRule = false;
    bool verticalDots = false;
    for (CImageObject* s = objects.BlackSeparators().First(); s != nullptr; s = s->Next()) {
        verticalRule = verticalRule || s->IsVertical();
        if (!s->IsVertical()) {
            count++;
            // Widths are scaled back from the reduced image to page pixels, the unit of the wanted
            // length.
            length += static_cast<long long>(s->Width()) * m;
        }
    }
    for (CImageObject* s = objects.DottedSeparators().First(); s != nullptr; s = s->Next()) {
        verticalDots = verticalDots || s->IsVertical();
        if (!s->IsVertical()) {
            count++;
            length += static_cast<long long>(s->Width()) * m;
        }
    }
    // Enough long horizontal rules for two per row boundary: the table is ruled.
    const long long rows = table.GetRowBoundaries().Size();
    const long long width = store->PageRect.Width();
    // The full measure is two rules per row boundary, each a third of the page rectangle's width:
    // 6 boundaries and a width of 1500 ask for 12 rules and 6000 pixels in all.
    const long long wantedLength = 2 * rows * width / 3;
    if (wantedLength < 0 || 2 * rows > INT_MAX) {
        OX_INTERNAL_ERROR_AT("Quality", 512);
        return;
    }
    // Reaching the full value gives the maximum quality, and less gives the ratio. A full value of
    // zero takes the first branch, so there is no division by zero.
    const auto rising = [](long long value, long long full) {
        return value >= full ? CQuality(CQuality::Maximum)
                             : CQuality::FromRatio(static_cast<double>(value), static_cast<double>(full));
    };
    // Number and length are combined as independent evidence. Once the result passes the limit,
    // every group gets its row lines, including those where no rule was found.
    if (CQuality::CombineIndependent(rising(count, 2 * rows), rising(length, wantedLength)) > 512) {
        AddRowSeparators();
    }
    if (verticalRule || verticalDots) {
        AddColumnSeparators();
    }
}

// Maps a page band into the block's image and clips it there. The clipped rectangle comes back in
// mapped, from which the callers take the thickness; a band wholly outside gives a null region,
// which they skip.
OxObj::CPtr<Image::IRegion> CTableRecognizerBlock::BandRegion(const CRecognizerBlock& block, OxObj::CRect band,
                                                              OxObj::CRect& mapped) {
    const CImagesAndObjectsStore& cellStore = block.GetStore();
    cellStore.RectFromPage(band);
    Image::IImageDocument* image = cellStore.GetImageDocument();
    mapped.Intersect(band, OxObj::CRect(0, 0, image->GetWidth(), image->GetHeight()));
    if (mapped.IsEmpty()) {
        return OxObj::CPtr<Image::IRegion>();
    }
    return CreateHostRegion(Rgn::CRegion(mapped));
}

// Gives each block a horizontal grid line at the top of each of its cells and at the bottom of the
// last, so two cells get three lines. All of them span the common width of the group.
void CTableRecognizerBlock::AddRowSeparators() {
    // Half the thickness of a line: 300 dots per inch give 3, so a band is 6 pixels high before
    // clipping.
    const int d = store->GetImageView().GetResolution() / 100;
    for (CCellGroup* group : groups) {
        OxObj::CRect bounds;
        for (const CLATextTableCell* cell : group->cells) {
            bounds.Union(bounds, table.GetCellRect(cell->GetGridRect()));
        }
        for (int k = 0; k <= group->cells.Size(); k++) {
            const int y = k < group->cells.Size() ? table.GetCellRect(group->cells[k]->GetGridRect()).top
                                                  : table.GetCellRect(group->cells.Last()->GetGridRect()).bottom;
            OxObj::CRect mapped;
            OxObj::CPtr<Image::IRegion> region =
                    BandRegion(*group->block, OxObj::CRect(bounds.left, y - d, bounds.right, y + d), mapped);
            if (!region.IsNull()) {
                // The thickness is the height left after clipping, which is smaller for a line on
                // the block's outer edge, where part of the band falls outside the image. Kind 0
                // marks a table grid line.
                group->block->AddHorizontalSeparator(region.Get(), mapped.Height(), 0);
            }
        }
    }
}

// Works cell by cell, not over the whole group: each cell adds a line at its left and right side,
// as long as the cell is high.
void CTableRecognizerBlock::AddColumnSeparators() {
    const int a = store->GetImageView().GetResolution() / 100;
    for (CCellGroup* group : groups) {
        for (const CLATextTableCell* cell : group->cells) {
            const OxObj::CRect c = table.GetCellRect(cell->GetGridRect());
            for (const int x : {c.left, c.right}) {
                OxObj::CRect mapped;
                OxObj::CPtr<Image::IRegion> region =
                        BandRegion(*group->block, OxObj::CRect(x - a, c.top, x + a, c.bottom), mapped);
                if (!region.IsNull()) {
                    group->block->AddVerticalSeparator(region.Get(), mapped.Width(), 0);
                }
            }
        }
    }
}

void CTableRecognizerBlock::CollectBlocks(OxObj::CArray<CRecognizerBlock*>& blocks) {
    for (CCellGroup* group : groups) {
        group->block->CollectBlocks(blocks);
    }
}

// All blocks are finished before lines are shared out, because a block's Finish brings its text to
// page coordinates and DistributeLines compares the lines with cell rectangles on the page.
void CTableRecognizerBlock::Finish() {
    for (CCellGroup* group : groups) {
        group->block->Finish();
    }
    for (CCellGroup* group : groups) {
        DistributeLines(*group);
    }
}

void CTableRecognizerBlock::DistributeLines(CCellGroup& group) {
    IRecognizerText* groupText = group.node.GetRecognizedText();
    for (int l = 0; l < groupText->GetLineCount(); l++) {
        IRecognizedLine* line = groupText->GetLine(l);
        for (int w = 0; w < line->GetWordCount(); w++) {
            IRecognizedWord* word = line->GetWord(w);
            for (int v = 0; v < word->GetVariantCount(); v++) {
                IRecognizedVariant* variant = word->GetVariant(v);
                for (int c = 0; c < variant->GetCharCount(); c++) {
                    // The flags are cleared while the lines still stand in the group's text,
                    // before any is carried over to a cell.
                    variant->GetChar(c)->Flags &= ~groupCharacterFlags;
                }
            }
        }
    }
    OxObj::CArray<OxObj::CPtr<IRecognizerText>> cellTexts;
    // Every cell gets a text of its own, even if no line falls to it. cellTexts runs parallel to
    // group.cells, so a cell's index also finds its text.
    for (CLATextTableCell* cell : group.cells) {
        CCallerMemoryScope callerMemory;
        OxObj::CPtr<IRecognizerText> text = OxObj::CreateObject<IRecognizerText>(u"RecognizerText");
        for (int which = 0; which < 2; which++) {
            text->SetProperty(which, groupText->GetProperty(which));
        }
        cell->SetRecognizedText(text.Get());
        cellTexts.Add(text);
    }
    // Lines are taken from the front until the group's text is empty, which keeps their order
    // within each cell. The loop ends only because each pass removes the line it has handled.
    while (groupText->GetLineCount() > 0) {
        IRecognizedLine* line = groupText->GetLine(0);
        // The height of a line is judged by the rectangle of its recognised text; a line without
        // words has none, so its own rectangle is used.
        const int centre = line->GetWordCount() == 0 ? line->GetRect().top + line->GetRect().Height() / 2 : [&] {
            const OxObj::CRect words = GetRecognizedTextRect(line);
            return (words.top + words.bottom) / 2;
        }();
        // The first cell whose bottom lies below the centre takes the line, and the last cell
        // takes what lies lower still. With bottoms at 140 and 180, a centre of 139 goes to the
        // first cell, while 140 and 200 go to the second.
        int target = group.cells.Size() - 1;
        for (int i = 0; i < group.cells.Size(); i++) {
            if (table.GetCellRect(group.cells[i]->GetGridRect()).bottom > centre) {
                target = i;
                break;
            }
        }
        // The line is appended before it is removed, since it still belongs to the group's text.
        AppendRecognizedLine(cellTexts[target].Get(), line);
        CCallerMemoryScope callerMemory;
        groupText->RemoveLine(0);
    }
    for (const OxObj::CPtr<IRecognizerText>& text : cellTexts) {
        // Pruning comes before the state is set, so a cell whose lines are all removed counts as
        // empty and gets state 2.
        CRecognizerBlock::PruneRecognizedText(text.Get());
        CCallerMemoryScope callerMemory;
        text->SetMode(cellKind);
        text->SetState(text->GetLineCount() > 0 ? 1 : 2);
    }
}
