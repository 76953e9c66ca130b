/*
 * Presents a page layout's recognised blocks and its extra marked areas (redactions and stamps) as
 * one list of areas, and edits them in steps that can be undone. ReadAreas builds the list. The
 * other CAreaEdit methods only record what is to change, reading the layout as it stands; Apply
 * alone changes it, forwards or backwards, from the recorded steps. Blocks are tracked by pointer
 * and position, extra areas by a number that is unique within the run.
 */
#include "PageAreas.h"

#include "OxObj/Exception.h"

#include <algorithm>

namespace OxbelUI::Detail {

namespace {

// The counter lives in a function, so it is ready whenever it is first used. NewExtraAreaId raises
// it before returning it, so the first number given out is 1.
int& LastExtraId() {
    static int last = 0;
    return last;
}

int AreaKindOfBlock(int blockKind) {
    switch (blockKind) {
    case LBK_Text:
        return AK_Text;
    case LBK_Table:
        return AK_Table;
    case LBK_Picture:
        return AK_Picture;
    default:
        // Tells ReadAreas to leave the block out of the list.
        return -1;
    }
}

// Only text and table blocks give properties here; for others, such as pictures, the result is
// null and callers must test for it.
IBlockProperties* PropertiesOf(ILABlock* block) {
    if (auto* text = dynamic_cast<ILATextBlock*>(block)) {
        return text->GetProperties();
    }
    if (auto* table = dynamic_cast<ILATableBlock*>(block)) {
        return table->GetProperties();
    }
    return nullptr;
}

void Insert(ILABlockList* blocks, ILABlock* block, int index) {
    const int count = blocks->GetCount();
    // A negative index or one past the end appends: with three blocks, both -1 and 5 insert at 3.
    blocks->InsertAt(index < 0 || index > count ? count : index, block);
}

void Remove(ILABlockList* blocks, ILABlock* block) {
    const int index = blocks->IndexOf(block);
    if (index >= 0) {
        blocks->RemoveAt(index);
    }
}

// Works on a duplicate, so the block keeps its present region until the result is set on it.
OxObj::CPtr<Image::IRegion> RegionOf(ILABlock* block, const std::vector<OxObj::CRect>& rects) {
    OxObj::CPtr<Image::IRegion> region = block->GetRegion()->Duplicate();
    OxObj::CArray<OxObj::CRect> all;
    for (const OxObj::CRect& rect : rects) {
        all.Add(rect);
    }
    region->SetRects(all);
    return region;
}

std::vector<CExtraArea>::iterator FindExtra(std::vector<CExtraArea>& areas, int id) {
    return std::find_if(areas.begin(), areas.end(), [id](const CExtraArea& area) { return area.Id == id; });
}

} // namespace

std::vector<CExtraArea>& ExtraAreasOf(IPageLayout* layout) {
    if (std::vector<CExtraArea>* areas = layout != nullptr ? MarkedAreasOf(layout) : nullptr) {
        return *areas;
    }
    // A layout that keeps no marked areas takes none.
    static std::vector<CExtraArea> none;
    // This list is shared by all such calls, so whatever a caller put into it is thrown away
    // before the next one sees it.
    none.clear();
    return none;
}

int NewExtraAreaId() { return ++LastExtraId(); }

// Together with DirectionOfRotation this maps the two vertical directions there and back; anything
// else becomes no rotation, or horizontal text the other way.
int RotationOfDirection(int direction) {
    switch (direction) {
    case TD_TopToBottom:
        return Image::RC_Turn90;
    case TD_BottomToTop:
        return Image::RC_TurnMinus90;
    default:
        return Image::RC_None;
    }
}

int DirectionOfRotation(int rotation) {
    switch (rotation) {
    case Image::RC_Turn90:
        return TD_TopToBottom;
    case Image::RC_TurnMinus90:
        return TD_BottomToTop;
    default:
        return TD_Horizontal;
    }
}

// Blocks come first in layout order, then the extra areas. An area without a block is an extra
// one, and the editing methods tell the two apart by that. A null layout gives an empty list.
std::vector<CShownArea> ReadAreas(IPageLayout* layout) {
    std::vector<CShownArea> areas;
    if (layout == nullptr) {
        return areas;
    }
    ILABlockList* blocks = layout->GetBlocks();
    for (int i = 0; i < blocks->GetCount(); i++) {
        ILABlock* block = blocks->GetItem(i);
        const int kind = AreaKindOfBlock(block->GetKind());
        if (kind < 0) {
            continue;
        }
        CShownArea area;
        area.Kind = kind;
        area.Block = block;
        OxObj::CArray<OxObj::CRect> rects;
        block->GetRegion()->GetRects(rects);
        for (const OxObj::CRect& rect : rects) {
            area.Rects.push_back(rect);
            area.Bounds.Union(area.Bounds, rect);
        }
        if (IBlockProperties* properties = PropertiesOf(block)) {
            area.Direction = DirectionOfRotation(properties->GetRotation());
        }
        // A block whose region has no rectangles has nothing to show or to click, so it is left
        // out.
        if (!area.Rects.empty()) {
            areas.push_back(area);
        }
    }
    for (const CExtraArea& extra : ExtraAreasOf(layout)) {
        CShownArea area;
        area.Kind = extra.Kind;
        area.ExtraId = extra.Id;
        area.Rects.push_back(extra.Rect);
        area.Bounds = extra.Rect;
        area.Mark = extra;
        areas.push_back(area);
    }
    return areas;
}

OxObj::CPtr<ILABlock> CreateBlockOfKind(int kind) {
    switch (kind) {
    case AK_Text:
        return OxObj::CreateObject<ILABlock>(u"LATextBlock");
    case AK_Table:
        return OxObj::CreateObject<ILABlock>(u"LATableBlock");
    case AK_Picture:
        return OxObj::CreateObject<ILABlock>(u"LAPictureBlock");
    default:
        // Redactions and stamps are not blocks, so asking for one here is a programming error;
        // AddArea sorts them out before it calls.
        OX_INTERNAL_ERROR();
        return OxObj::CPtr<ILABlock>();
    }
}

int CAreaEdit::IndexOf(const CShownArea& area) const {
    return area.Block != nullptr ? layout->GetBlocks()->IndexOf(area.Block) : -1;
}

void CAreaEdit::RemoveArea(const CShownArea& area) {
    if (area.Block != nullptr) {
        // The position is noted before anything is removed, so it is the one in the full list. The
        // smart pointer keeps the block alive while it is out of the layout, ready for an undo.
        removedBlocks.push_back({OxObj::CPtr<ILABlock>(area.Block), IndexOf(area)});
        return;
    }
    std::vector<CExtraArea>& extras = ExtraAreasOf(layout.Get());
    auto found = FindExtra(extras, area.ExtraId);
    if (found != extras.end()) {
        removedExtras.push_back(*found);
    }
}

// The index counts in the list as it is after the removed blocks are gone, since Apply removes
// before it inserts; a negative one appends. Redactions and stamps use neither the index nor the
// direction.
void CAreaEdit::AddArea(int kind, const std::vector<OxObj::CRect>& rects, int direction, int index) {
    if (kind == AK_Redacted || kind == AK_Stamp) {
        CExtraArea extra;
        extra.Id = NewExtraAreaId();
        extra.Kind = kind;
        for (const OxObj::CRect& rect : rects) {
            // An extra area has a single rectangle, so several are merged into the one around
            // them: (0, 0, 10, 10) and (20, 0, 30, 10) become (0, 0, 30, 10).
            extra.Rect.Union(extra.Rect, rect);
        }
        addedExtras.push_back(extra);
        return;
    }
    OxObj::CPtr<ILABlock> block = CreateBlockOfKind(kind);
    block->SetRegion(RegionOf(block.Get(), rects).Get());
    if (IBlockProperties* properties = PropertiesOf(block.Get())) {
        properties->SetRotation(RotationOfDirection(direction));
    }
    addedBlocks.push_back({block, index});
}

void CAreaEdit::AddStamp(const CExtraArea& stamp) {
    CExtraArea added = stamp;
    // The given stamp may be a copy of one on the page, and two areas with one number could not be
    // told apart by FindExtra.
    added.Id = NewExtraAreaId();
    added.Kind = AK_Stamp;
    addedExtras.push_back(added);
}

void CAreaEdit::ChangeRects(const CShownArea& area, const std::vector<OxObj::CRect>& rects) {
    if (area.Block != nullptr) {
        // Both regions are copies, so neither saved state changes with the block's own region.
        regionSteps.push_back(
                {OxObj::CPtr<ILABlock>(area.Block), area.Block->GetRegion()->Duplicate(), RegionOf(area.Block, rects)});
        return;
    }
    std::vector<CExtraArea>& extras = ExtraAreasOf(layout.Get());
    auto found = FindExtra(extras, area.ExtraId);
    if (found != extras.end()) {
        CExtraArea after = *found;
        after.Rect = OxObj::CRect();
        for (const OxObj::CRect& rect : rects) {
            after.Rect.Union(after.Rect, rect);
        }
        extraSteps.push_back({*found, after});
    }
}

void CAreaEdit::ChangeDirection(const CShownArea& area, int direction) {
    // Choosing the direction the area already has records nothing, so the edit can stay empty.
    if (area.Block != nullptr && PropertiesOf(area.Block) != nullptr && area.Direction != direction) {
        directionSteps.push_back({OxObj::CPtr<ILABlock>(area.Block), area.Direction, direction});
    }
}

void CAreaEdit::ChangeStampStyle(const CShownArea& area, bool bold, bool italic) {
    std::vector<CExtraArea>& extras = ExtraAreasOf(layout.Get());
    auto found = FindExtra(extras, area.ExtraId);
    if (area.Block == nullptr && found != extras.end() && found->Kind == AK_Stamp) {
        CExtraArea after = *found;
        const DWORD style = (bold ? DWORD{MSA_Bold} : 0) | (italic ? DWORD{MSA_Italic} : 0);
        // Clears both style bits before setting the wanted ones, and keeps the other attributes.
        // Asking for italic only on a bold stamp thus removes the bold.
        after.Attributes = (after.Attributes & ~DWORD{MSA_Bold | MSA_Italic}) | style;
        extraSteps.push_back({*found, after});
    }
}

void CAreaEdit::ChangeStamp(const CShownArea& area, const CExtraArea& look) {
    std::vector<CExtraArea>& extras = ExtraAreasOf(layout.Get());
    auto found = FindExtra(extras, area.ExtraId);
    if (area.Block == nullptr && found != extras.end() && found->Kind == AK_Stamp) {
        CExtraArea after = look;
        // The look may come from elsewhere with a number of its own; the stamp must keep its
        // number, because Apply finds it by that in both directions.
        after.Id = found->Id;
        after.Kind = AK_Stamp;
        // The stamp keeps its top left corner; a look with a size brings it.
        const OxObj::CRect& size = look.Rect.IsEmpty() ? found->Rect : look.Rect;
        // A stamp at (100, 50, 200, 90) given a look of 60 by 30 becomes (100, 50, 160, 80).
        after.Rect = OxObj::CRect(found->Rect.left, found->Rect.top, found->Rect.left + size.Width(),
                                  found->Rect.top + size.Height());
        extraSteps.push_back({*found, after});
    }
}

namespace {

// The grid rectangles of a table's cells, in the cells' order.
std::vector<OxObj::CRect> CellRectsOf(ILATableBlock* table) {
    std::vector<OxObj::CRect> rects;
    ITableCellList* cells = table->GetCells();
    for (int i = 0; i < cells->GetCount(); i++) {
        rects.push_back(cells->GetItem(i)->GetGridRect());
    }
    return rects;
}

// The cells of a table become those of the rectangles (which do not overlap
// and cover its grid): one cell over the grid first, then each rectangle
// replaces what it overlaps.
void SetCellRects(ILATableBlock* table, const std::vector<OxObj::CRect>& rects) {
    // A grid has one line more than it has columns, so 4 vertical lines make 3 columns. A table
    // without lines still counts as one cell.
    const int columns = std::max(table->GetVerticalLines()->GetCount() - 1, 1);
    const int rows = std::max(table->GetHorizontalLines()->GetCount() - 1, 1);
    ITableCellList* cells = table->GetCells();
    cells->AddCell(OxObj::CRect(0, 0, columns, rows));
    for (const OxObj::CRect& rect : rects) {
        cells->AddCell(rect);
    }
}

} // namespace

// Splitting gives each grid square its own cell, and otherwise the whole grid becomes one cell. An
// area that is not a table is ignored.
void CAreaEdit::ChangeCells(const CShownArea& area, bool split) {
    auto* table = dynamic_cast<ILATableBlock*>(area.Block);
    if (table == nullptr) {
        return;
    }
    const int columns = std::max(table->GetVerticalLines()->GetCount() - 1, 1);
    const int rows = std::max(table->GetHorizontalLines()->GetCount() - 1, 1);
    std::vector<OxObj::CRect> after;
    if (split) {
        for (int row = 0; row < rows; row++) {
            for (int column = 0; column < columns; column++) {
                // Goes row by row, which is the order the comparison below sorts by. A grid of 2
                // by 2 gives (0, 0, 1, 1), (1, 0, 2, 1), (0, 1, 1, 2) and (1, 1, 2, 2).
                after.emplace_back(column, row, column + 1, row + 1);
            }
        }
    } else {
        after.emplace_back(0, 0, columns, rows);
    }
    std::vector<OxObj::CRect> before = CellRectsOf(table);
    auto order = [](const OxObj::CRect& a, const OxObj::CRect& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    };
    // Only this copy is sorted for the comparison; the step keeps the cells in the table's own
    // order. If the cells already are as wanted, nothing is recorded.
    std::vector<OxObj::CRect> sortedBefore = before;
    std::sort(sortedBefore.begin(), sortedBefore.end(), order);
    if (sortedBefore == after) {
        return;
    }
    cellSteps.push_back({OxObj::CPtr<ILATableBlock>(table), std::move(before), std::move(after)});
}

// Must test each list of steps that Apply carries out; a kind of step left out here would make an
// edit holding only that look empty.
bool CAreaEdit::IsEmpty() const {
    return removedBlocks.empty() && addedBlocks.empty() && removedExtras.empty() && addedExtras.empty() &&
           regionSteps.empty() && extraSteps.empty() && directionSteps.empty() && cellSteps.empty();
}

// True carries the edit out and false takes it back. The two must alternate, because each run
// expects the layout the other one left.
void CAreaEdit::Apply(bool forward) {
    ILABlockList* blocks = layout->GetBlocks();
    const std::vector<CBlockStep>& goes = forward ? removedBlocks : addedBlocks;
    std::vector<CBlockStep> comes = forward ? addedBlocks : removedBlocks;
    // Removing comes before inserting, so that on undo the added blocks no longer shift the
    // positions noted in RemoveArea.
    for (const CBlockStep& step : goes) {
        Remove(blocks, step.Block.Get());
    }
    // Back into their old places, the lowest first, so that each index is
    // the one the block had.
    std::stable_sort(comes.begin(), comes.end(), [](const CBlockStep& a, const CBlockStep& b) {
        // Take A and B removed from A, B, C: inserting B at 1 first would give C, B and then A, C,
        // B, while 0 before 1 restores A, B, C. Blocks without a position count as the highest and
        // are appended last, in the order they were recorded.
        return (a.Index < 0 ? INT32_MAX : a.Index) < (b.Index < 0 ? INT32_MAX : b.Index);
    });
    for (const CBlockStep& step : comes) {
        Insert(blocks, step.Block.Get(), step.Index);
    }
    for (const CRegionStep& step : regionSteps) {
        // The block gets a fresh copy each time, so later changes to its region do not reach the
        // saved one, which is needed again for the next undo or redo.
        step.Block->SetRegion((forward ? step.After : step.Before)->Duplicate().Get());
    }
    for (const CDirectionStep& step : directionSteps) {
        // The properties cannot be null here, since ChangeDirection records only blocks that have
        // them.
        PropertiesOf(step.Block.Get())->SetRotation(RotationOfDirection(forward ? step.After : step.Before));
    }
    for (const CCellStep& step : cellSteps) {
        SetCellRects(step.Table.Get(), forward ? step.After : step.Before);
    }
    std::vector<CExtraArea>& extras = ExtraAreasOf(layout.Get());
    for (const CExtraArea& gone : forward ? removedExtras : addedExtras) {
        auto found = FindExtra(extras, gone.Id);
        if (found != extras.end()) {
            extras.erase(found);
        }
    }
    for (const CExtraArea& back : forward ? addedExtras : removedExtras) {
        extras.push_back(back);
    }
    // Numbers rise as areas are made, so sorting puts a restored area back in its place: after
    // undoing the removal of 2, the list 1, 3, 2 becomes 1, 2, 3.
    std::sort(extras.begin(), extras.end(), [](const CExtraArea& a, const CExtraArea& b) { return a.Id < b.Id; });
    // Runs after areas have been added or taken out. The search by the old number works both ways
    // because no recorded change alters it, and an area that is gone is skipped.
    for (const CExtraStep& step : extraSteps) {
        auto found = FindExtra(extras, step.Before.Id);
        if (found != extras.end()) {
            *found = forward ? step.After : step.Before;
        }
    }
}

} // namespace OxbelUI::Detail
