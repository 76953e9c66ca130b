/*
 * Keeps a table rectangle divided into cells that are linked both ways across their shared sides.
 * A cut sets coordinates and split lines first, then shares out the neighbours and last the
 * objects, because objects are judged by inner rectangles that depend on those lines. A merge
 * takes over the outer links and the objects of the cells it absorbs, then unlinks and deletes
 * them, so pointers to absorbed cells must not be used afterwards.
 */
#include "Stages/Tables/TableCellsStructure.h"

#include <algorithm>

#include "Export/RationalFunctions.h"
#include "OxObj/Exception.h"
#include "Stages/Tables/TableStructure.h"

namespace {

bool IsValidSide(int side) { return side >= CS_Left && side <= CS_Bottom; }

// Strict comparisons: rectangles that only touch do not overlap, so rows 0..40 and 40..100 are
// separate.
bool OverlapsRows(const CRectangularArea& a, const CRectangularArea& b) { return a.top < b.bottom && b.top < a.bottom; }
bool OverlapsColumns(const CRectangularArea& a, const CRectangularArea& b) {
    return a.left < b.right && b.left < a.right;
}

} // namespace

int SideCoordinate(const CRectangularArea& rect, int side) {
    switch (side) {
    case CS_Left:
        return rect.left;
    case CS_Top:
        return rect.top;
    case CS_Right:
        return rect.right;
    default:
        return rect.bottom;
    }
}

// Sides are numbered around the rectangle, so two steps modulo 4 reach the opposite one: CS_Left 0
// gives 2, CS_Bottom 3 gives 1. MergeWithNeighbours relies on the same numbering.
TCellSide OppositeSide(int side) {
    if (!IsValidSide(side)) {
        OX_INTERNAL_ERROR();
        return CS_Left;
    }
    return static_cast<TCellSide>((side + 2) % 4);
}

CTableCell* CTableCell::GetSingleNeighbour(int side) const {
    if (neighbours[side].Size() != 1) {
        OX_INTERNAL_ERROR();
        return nullptr;
    }
    return neighbours[side][0];
}

void CTableCell::GetNeighbours(int side, OxObj::CArray<CTableCell*>& out) const {
    out.SetSize(0);
    for (CTableCell* cell : neighbours[side]) {
        out.Add(cell);
    }
}

bool CTableCell::IsSideSpannedByNeighbours(int side) const {
    if (!IsValidSide(side)) {
        OX_INTERNAL_ERROR();
        return false;
    }
    const OxObj::CArray<CTableCell*>& list = neighbours[side];
    if (list.IsEmpty()) {
        return false;
    }
    const bool vertical = side == CS_Left || side == CS_Right;
    int from = 32767;
    int to = -32768;
    int covered = 0;
    for (const CTableCell* cell : list) {
        if (vertical ? (cell->left != list[0]->left || cell->right != list[0]->right)
                     : (cell->top != list[0]->top || cell->bottom != list[0]->bottom)) {
            return false;
        }
        const int start = vertical ? cell->top : cell->left;
        const int end = vertical ? cell->bottom : cell->right;
        from = std::min(from, start);
        to = std::max(to, end);
        covered += end - start;
    }
    // Neighbours of one side never overlap, so their lengths add up to the union's.
    const int sideStart = vertical ? top : left;
    const int sideEnd = vertical ? bottom : right;
    return from == sideStart && to == sideEnd && covered == sideEnd - sideStart;
}

// The overlap must come from a single explicit interval; shorter pieces are not added up. With a
// side of 200 and a fraction of 1/2, one rule covering 110 passes, while two covering 60 each do
// not.
bool CTableCell::IsSideRuled(int side, const OxObj::rational& fraction) const {
    if (!(fraction.numerator > 0 && fraction.numerator <= fraction.denominator)) {
        OX_INTERNAL_ERROR();
        return false;
    }
    const CSplitLine* line = splitLines[side];
    if (line == nullptr) {
        return false;
    }
    const bool alongX = side == CS_Top || side == CS_Bottom;
    const int start = alongX ? left : top;
    const int end = alongX ? right : bottom;
    // With 0, an interval that merely touches the end of the side would pass.
    const int needed = std::max(1, static_cast<int>(RationalTimesInt(fraction, end - start)));
    for (const CSplitInterval& interval : line->Point->Intervals) {
        if ((interval.flags & SPK_Explicit) == 0) {
            continue;
        }
        const int from = std::max(start, alongX ? int(interval.rect.left) : int(interval.rect.top));
        const int to = std::min(end, alongX ? int(interval.rect.right) : int(interval.rect.bottom));
        if (to - from >= needed) {
            return true;
        }
    }
    return false;
}

// Moves each side that lies on an explicit split point inward past the rules beside this cell. Of
// several intervals the one reaching least far into the cell decides: with left at 100 and rules
// spanning 98..103 and 97..105, inner.left becomes 103.
CRectangularArea CTableCell::GetInnerRect() const {
    CRectangularArea inner = *this;
    for (int side = CS_Left; side <= CS_Bottom; side++) {
        const CSplitLine* line = splitLines[side];
        if (line == nullptr || (line->Point->Flags & SPK_Explicit) == 0) {
            continue;
        }
        const bool columnSide = side == CS_Left || side == CS_Right;
        if (columnSide == line->Point->IsHorizontal) {
            OX_INTERNAL_ERROR();
            continue;
        }
        bool found = false;
        int edge = 0;
        for (const CSplitInterval& interval : line->Point->Intervals) {
            if ((interval.flags & SPK_Explicit) == 0 ||
                !(columnSide ? OverlapsRows(interval.rect, *this) : OverlapsColumns(interval.rect, *this))) {
                continue;
            }
            // The near sides take the rule's far edge, the far sides its near edge.
            const int value = SideCoordinate(interval.rect, OppositeSide(side));
            const bool nearSide = side == CS_Left || side == CS_Top;
            edge = !found ? value : (nearSide ? std::min(edge, value) : std::max(edge, value));
            found = true;
        }
        if (!found) {
            continue;
        }
        // Clamping to the cell's own side keeps a rule that ends short of it from enlarging the
        // rectangle.
        switch (side) {
        case CS_Left:
            inner.left = static_cast<std::int16_t>(std::max<int>(left, edge));
            break;
        case CS_Top:
            inner.top = static_cast<std::int16_t>(std::max<int>(top, edge));
            break;
        case CS_Right:
            inner.right = static_cast<std::int16_t>(std::min<int>(right, edge));
            break;
        default:
            inner.bottom = static_cast<std::int16_t>(std::min<int>(bottom, edge));
            break;
        }
    }
    return inner.IsEmpty() ? CRectangularArea(*this) : inner;
}

// Changes this cell's list only; the caller updates the other cell to keep the link mutual. A cell
// already listed is not added again, so the cut and merge loops may offer it repeatedly and one
// removal is enough.
void CTableCell::AddNeighbour(int side, CTableCell* cell) {
    if (neighbours[side].Find(cell) < 0) {
        neighbours[side].Add(cell);
    }
}

void CTableCell::RemoveNeighbour(int side, CTableCell* cell) {
    const int index = neighbours[side].Find(cell);
    if (index >= 0) {
        neighbours[side].DeleteAt(index);
    }
}

CTableCellsStructure::CTableCellsStructure(const CRectangularArea& tableRect, const CImageObjectList& objects,
                                           CSplitLine* left, CSplitLine* top, CSplitLine* right, CSplitLine* bottom)
    : table(tableRect) {
    if (table.IsEmpty()) {
        OX_INTERNAL_ERROR();
        return;
    }
    CCell* cell = new CCell;
    static_cast<CRectangularArea&>(*cell) = table;
    for (CImageObject* object = objects.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        cell->Objects.Add(object);
    }
    cell->splitLines[CS_Left] = left;
    cell->splitLines[CS_Top] = top;
    cell->splitLines[CS_Right] = right;
    cell->splitLines[CS_Bottom] = bottom;
    cells.AddLast(cell);
    if (!IsValid()) {
        OX_INTERNAL_ERROR();
    }
}

CTableCell* CTableCellsStructure::GetNextCell(const CTableCell* cell) const {
    return OxObj::CList<CCell>::Next(static_cast<const CCell*>(cell));
}

bool CTableCellsStructure::IsOnTableSide(const CTableCell* cell, int side) const {
    if (!IsValidSide(side)) {
        OX_INTERNAL_ERROR();
        return false;
    }
    return SideCoordinate(*cell, side) == SideCoordinate(table, side);
}

// A rectangle that meets no cell also gives true. Test this before MergeCellsInRect, which may
// already have replaced some cells when it finds one that is only partly covered.
bool CTableCellsStructure::IsUnionOfCells(const CRectangularArea& rect) const {
    for (const CTableCell* cell = GetFirstCell(); cell != nullptr; cell = GetNextCell(cell)) {
        if (cell->Intersects(rect) && !rect.ContainsWithTolerance(*cell, 0, 0)) {
            return false;
        }
    }
    return true;
}

CRectangularArea CTableCellsStructure::GetContentRect() const {
    CRectangularArea content;
    for (const CTableCell* cell = GetFirstCell(); cell != nullptr; cell = GetNextCell(cell)) {
        content.Union(content, cell->ContentRect);
    }
    return content;
}

// Follows each link from both ends. Consistent links alone would not reveal every gap or overlap,
// hence the final comparison of areas.
bool CTableCellsStructure::IsValid() const {
    std::int64_t area = 0;
    for (const CTableCell* cell = GetFirstCell(); cell != nullptr; cell = GetNextCell(cell)) {
        area += cell->Area();
        for (int side = CS_Left; side <= CS_Bottom; side++) {
            const OxObj::CArray<CTableCell*>& list = cell->neighbours[side];
            if (IsOnTableSide(cell, side)) {
                if (!list.IsEmpty()) {
                    return false;
                }
                continue;
            }
            if (list.IsEmpty()) {
                return false;
            }
            const int opposite = OppositeSide(side);
            for (const CTableCell* neighbour : list) {
                if (neighbour == cell || neighbour->splitLines[opposite] != cell->splitLines[side] ||
                    SideCoordinate(*neighbour, opposite) != SideCoordinate(*cell, side) ||
                    neighbour->neighbours[opposite].Find(const_cast<CTableCell*>(cell)) < 0) {
                    return false;
                }
            }
        }
    }
    return area == static_cast<std::int64_t>(table.Width()) * table.Height();
}

void CTableCellsStructure::CutHorizontally(CTableCell* cell, CSplitLine* line) { Cut(cell, line, true); }

void CTableCellsStructure::CutVertically(CTableCell* cell, CSplitLine* line) { Cut(cell, line, false); }

// The cell keeps the upper or left part and a new cell takes the rest: rows 0..100 cut at 40 leave
// 0..40 in the cell and give 40..100 to the new one. The direction and position of the line are
// checked before anything changes.
void CTableCellsStructure::Cut(CTableCell* cell, CSplitLine* line, bool horizontally) {
    const int position = line->Position();
    if (line->IsHorizontal() != horizontally) {
        OX_INTERNAL_ERROR();
        return;
    }
    if (horizontally ? !(cell->top <= position && position < cell->bottom)
                     : !(cell->left <= position && position < cell->right)) {
        OX_INTERNAL_ERROR();
        return;
    }
    const int farSide = horizontally ? CS_Bottom : CS_Right;
    const int nearSide = OppositeSide(farSide);
    CCell* added = new CCell;
    static_cast<CRectangularArea&>(*added) = *cell;
    if (horizontally) {
        added->top = static_cast<std::int16_t>(position);
        cell->bottom = static_cast<std::int16_t>(position);
    } else {
        added->left = static_cast<std::int16_t>(position);
        cell->right = static_cast<std::int16_t>(position);
    }
    cells.InsertAfter(AsCell(cell), added);
    // The new part must inherit the split lines before the shared side is overwritten, because the
    // cell's old far line now bounds the new part alone.
    for (int side = CS_Left; side <= CS_Bottom; side++) {
        added->splitLines[side] = cell->splitLines[side];
    }
    added->splitLines[nearSide] = line;
    cell->splitLines[farSide] = line;

    // The far neighbours move to the new part.
    for (CTableCell* neighbour : cell->neighbours[farSide]) {
        neighbour->RemoveNeighbour(nearSide, cell);
        neighbour->AddNeighbour(nearSide, added);
        added->neighbours[farSide].Add(neighbour);
    }
    cell->neighbours[farSide].SetSize(0);
    cell->neighbours[farSide].Add(added);
    added->neighbours[nearSide].Add(cell);

    // The neighbours along the cut are shared out by their overlap with each part.
    const int sides[2] = {horizontally ? CS_Left : CS_Top, horizontally ? CS_Right : CS_Bottom};
    for (const int side : sides) {
        const int opposite = OppositeSide(side);
        OxObj::CArray<CTableCell*>& list = cell->neighbours[side];
        // Walked backwards because DeleteAt moves the later entries. A neighbour reaching across
        // the cut overlaps both parts and is linked to both; one that stops at the cut keeps a
        // single link.
        for (int i = list.Size() - 1; i >= 0; i--) {
            CTableCell* neighbour = list[i];
            const bool overlapsCell =
                    horizontally ? OverlapsRows(*neighbour, *cell) : OverlapsColumns(*neighbour, *cell);
            const bool overlapsAdded =
                    horizontally ? OverlapsRows(*neighbour, *added) : OverlapsColumns(*neighbour, *added);
            if (!overlapsCell) {
                list.DeleteAt(i);
                neighbour->RemoveNeighbour(opposite, cell);
            }
            if (overlapsAdded) {
                added->AddNeighbour(side, neighbour);
                neighbour->AddNeighbour(opposite, added);
            }
        }
    }
    RedistributeObjects(*cell, *added);
}

// Shares the cell's objects between the two parts by their inner rectangles. An object reaching
// well into both is listed in both; one that lies in neither, such as one within the width of the
// rule between them, leaves both lists.
void CTableCellsStructure::RedistributeObjects(CTableCell& kept, CTableCell& added) {
    const CRectangularArea keptInner = kept.GetInnerRect();
    const CRectangularArea addedInner = added.GetInnerRect();
    // An object belongs to a part when enough of its body, not only a sliver, lies in it.
    const auto liesIn = [](const CRectangularArea& o, const CRectangularArea& inner) {
        // The margin is limited by the object's other dimension, so a long text line counts after
        // a short reach. An object 40 wide and 12 high has dx = min(10, 6) = 6: spanning 96..136,
        // it misses a part ending at 100, as 102 is not below 100, but lies in one starting at
        // 104.
        const int dx = std::min(o.Width() / 4, o.Height() / 2);
        const int dy = std::min(o.Height() / 4, o.Width() / 2);
        return o.Intersects(inner) && o.left + dx < inner.right && inner.left < o.right - dx &&
               o.top + dy < inner.bottom && inner.top < o.bottom - dy;
    };
    for (int i = kept.Objects.Size() - 1; i >= 0; i--) {
        CImageObject* object = kept.Objects[i];
        const bool inKept = liesIn(object->Rect(), keptInner);
        if (liesIn(object->Rect(), addedInner)) {
            added.Objects.Add(object);
        }
        if (!inKept) {
            kept.Objects.DeleteAt(i);
        }
    }
}

// The cell's own lists stay filled, so this suits only a cell that is deleted next.
void CTableCellsStructure::Unlink(CTableCell* cell) {
    for (int side = CS_Left; side <= CS_Bottom; side++) {
        for (CTableCell* neighbour : cell->neighbours[side]) {
            neighbour->RemoveNeighbour(OppositeSide(side), cell);
        }
    }
}

// The result is a proper rectangle only if the neighbours span the side exactly, which
// IsSideSpannedByNeighbours tells; the split line check alone does not ensure it.
void CTableCellsStructure::MergeWithNeighbours(CTableCell* cell, int side) {
    if (!IsValidSide(side)) {
        OX_INTERNAL_ERROR();
        return;
    }
    // A copy, because Unlink shortens the cell's own list during the loop.
    const OxObj::CArray<CTableCell*> absorbed(cell->neighbours[side]);
    CSplitLine* commonLine = absorbed.IsEmpty() ? nullptr : absorbed[0]->splitLines[side];
    for (const CTableCell* neighbour : absorbed) {
        if (neighbour->splitLines[side] != commonLine) {
            OX_INTERNAL_ERROR();
            return;
        }
    }
    cell->splitLines[side] = commonLine;
    const int opposite = OppositeSide(side);
    // The two sides perpendicular to the merge: for CS_Right (2) these are CS_Bottom (3) and
    // CS_Top (1).
    const int across[2] = {(side + 1) % 4, (side + 3) % 4};
    for (int i = absorbed.Size() - 1; i >= 0; i--) {
        CTableCell* neighbour = absorbed[i];
        static_cast<CRectangularArea&>(*cell) = CRectangularArea::UnionOf(*cell, *neighbour);
        for (const int taken : {side, across[0], across[1]}) {
            for (CTableCell* outer : neighbour->neighbours[taken]) {
                // Absorbed neighbours can border each other. Taking over the links of one puts the
                // cell into the list of the next, and this skip keeps the cell from becoming its
                // own neighbour; that temporary link goes when the next one is unlinked.
                if (outer == cell) {
                    continue;
                }
                cell->AddNeighbour(taken, outer);
                outer->AddNeighbour(OppositeSide(taken), cell);
            }
        }
        for (CImageObject* object : neighbour->Objects) {
            cell->Objects.Add(object);
        }
        Unlink(neighbour);
        cell->RemoveNeighbour(opposite, neighbour);
        delete AsCell(neighbour);
    }
}

// Builds the new cell from the links, objects and outer split lines of the cells it replaces.
// Returns null when no cell meets the rectangle.
CTableCell* CTableCellsStructure::MergeCellsInRect(const CRectangularArea& rect) {
    CCell* merged = nullptr;
    CSplitLine* noted[4] = {nullptr, nullptr, nullptr, nullptr};
    bool notedSet[4] = {false, false, false, false};
    CCell* next = nullptr;
    for (CCell* cell = cells.First(); cell != nullptr; cell = next) {
        // Fetched before the cell is deleted. The new cell is inserted before the current one, so
        // the walk does not reach it.
        next = OxObj::CList<CCell>::Next(cell);
        if (cell == merged) {
            OX_INTERNAL_ERROR();
            return nullptr;
        }
        if (!cell->Intersects(rect)) {
            continue;
        }
        if (!rect.ContainsWithTolerance(*cell, 0, 0)) {
            OX_INTERNAL_ERROR();
            return nullptr;
        }
        if (merged == nullptr) {
            merged = new CCell;
            static_cast<CRectangularArea&>(*merged) = *cell;
            cells.InsertBefore(cell, merged);
        }
        static_cast<CRectangularArea&>(*merged) = CRectangularArea::UnionOf(*merged, *cell);
        for (int side = CS_Left; side <= CS_Bottom; side++) {
            // Links to cells still to be replaced are taken too, and Unlink removes them when
            // those cells are reached. By then such a cell lists the new cell, which so becomes
            // its own neighbour until the loop after the walk clears that.
            for (CTableCell* neighbour : cell->neighbours[side]) {
                merged->AddNeighbour(side, neighbour);
                neighbour->AddNeighbour(OppositeSide(side), merged);
            }
            // Cells along one side of the rectangle must agree on the split line there, since the
            // new cell holds one per side. A side that no replaced cell reaches gets null.
            if (SideCoordinate(*cell, side) == SideCoordinate(rect, side)) {
                if (notedSet[side] && noted[side] != cell->splitLines[side]) {
                    OX_INTERNAL_ERROR();
                    return nullptr;
                }
                noted[side] = cell->splitLines[side];
                notedSet[side] = true;
            }
        }
        for (CImageObject* object : cell->Objects) {
            merged->Objects.Add(object);
        }
        Unlink(cell);
        delete cell;
    }
    if (merged == nullptr) {
        return nullptr;
    }
    // The cells inside the rectangle were its own neighbours: drop them from its lists.
    for (int side = CS_Left; side <= CS_Bottom; side++) {
        merged->RemoveNeighbour(side, merged);
        merged->splitLines[side] = noted[side];
    }
    return merged;
}
