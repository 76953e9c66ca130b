/*
 * Cuts whole tables out of a block together with the captions and empty space around them. The
 * constructor keeps the usable tables; Split gathers the text lines outside them and grows a copy
 * of the tables one after another, first over horizontal lines in AbsorbLines, then over free
 * space in GrowIntoBand. The two line lists are shared state: an absorbed line leaves
 * horizontalOutside and no longer counts as an obstacle in later steps. The grown rectangles
 * become blocks and also the cut-outs of the remainder.
 */
#include "Stages/BlockSplitting/RXYCSplitterByTables.h"

#include <algorithm>

#include "OxObj/Exception.h"
#include "Stages/BlockSplitting/RXYCTools.h"

namespace {

const char* const sourceName = "RXYCSplitterByTables";

bool Meets(const CRectangularArea& a, const CRectangularArea& b) { return a.Intersects(b); }

bool AnyMeets(const OxObj::CArray<CImageObject*>& lines, const CRectangularArea& rect) {
    for (const CImageObject* line : lines) {
        if (Meets(line->Rect(), rect)) {
            return true;
        }
    }
    return false;
}

CRectangularArea United(const CRectangularArea& a, const CRectangularArea& b) {
    CRectangularArea u;
    u.Union(a, b);
    return u;
}

} // namespace

// The block and both line lists are held by reference and must outlive this object.
CRXYCSplitterByTables::CRXYCSplitterByTables(CRXYCBlock& block, const OxObj::CArray<CRectangularArea>& tableRects,
                                             const CImageObjectList& horizontalLines,
                                             const CImageObjectList& verticalLines)
    : block(block), horizontalLines(horizontalLines), verticalLines(verticalLines) {
    const Rgn::CRegion& region = block.GetRegion();
    for (const CRectangularArea& table : tableRects) {
        if (block.Rect().ContainsWithTolerance(table, 0, 0) && !table.IsEmpty() &&
            region.ContainsRect(table.ToRect())) {
            tables.Add(table);
        }
    }
}

// A line that sticks out of the block is ignored and so cannot hinder growth, while one that lies
// partly in a table counts as outside it.
void CRXYCSplitterByTables::CollectLinesOutside(const CImageObjectList& lines,
                                                OxObj::CArray<CImageObject*>& out) const {
    for (CImageObject* line = lines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        if (!block.Rect().ContainsWithTolerance(line->Rect(), 0, 0)) {
            continue;
        }
        bool inTable = false;
        for (const CRectangularArea& table : tables) {
            inTable = inTable || table.ContainsWithTolerance(line->Rect(), 0, 0);
        }
        if (!inTable) {
            out.Add(line);
        }
    }
}

bool CRXYCSplitterByTables::Accepts(const OxObj::CArray<CRectangularArea>& grown, int index,
                                    const CImageObject& line) const {
    // The union can cover ground that neither part touches. A table over x 0 to 100, y 200 to 300
    // and a line over x 50 to 150, y 150 to 180 unite to x 0 to 150, y 150 to 300, so a vertical
    // line at x 120, y 250 refuses the match.
    const CRectangularArea u = United(grown[index], line.Rect());
    for (int k = 0; k < grown.Size(); k++) {
        if (k != index && Meets(grown[k], u)) {
            return false;
        }
    }
    return !AnyMeets(verticalOutside, u);
}

void CRXYCSplitterByTables::AbsorbLines(OxObj::CArray<CRectangularArea>& grown, int index) {
    const auto overlapsAcross = [&](const CImageObject* line) {
        return line->left < grown[index].right && grown[index].left < line->right;
    };
    // Relies on the lines being sorted by top: the last one starting above the table is tried
    // first, then those further up. A line without horizontal overlap is skipped, but a refused
    // one ends the climb, so the table does not jump over it.
    int last = -1;
    for (int i = 0; i < horizontalOutside.Size(); i++) {
        if (horizontalOutside[i]->top < grown[index].top) {
            last = i;
        }
    }
    for (int i = last; i >= 0; i--) {
        CImageObject* line = horizontalOutside[i];
        if (!overlapsAcross(line)) {
            continue;
        }
        if (!Accepts(grown, index, *line)) {
            break;
        }
        grown[index] = United(grown[index], line->Rect());
        horizontalOutside.DeleteAt(i);
    }
    // After a deletion the next line moves into slot i, so the index advances only for skipped
    // lines. Overlap is tested against the table as grown so far, so a wide caption can bring
    // further lines within reach.
    for (int i = 0; i < horizontalOutside.Size();) {
        CImageObject* line = horizontalOutside[i];
        if (line->bottom <= grown[index].bottom || !overlapsAcross(line)) {
            i++;
            continue;
        }
        if (!Accepts(grown, index, *line)) {
            break;
        }
        grown[index] = United(grown[index], line->Rect());
        horizontalOutside.DeleteAt(i);
    }
}

void CRXYCSplitterByTables::GrowIntoBand(OxObj::CArray<CRectangularArea>& grown, int index, int side) const {
    const CRectangularArea& t = grown[index];
    const CRectangularArea& b = block.Rect();
    CRectangularArea band;
    switch (side) {
    case 0:
        band = CRectangularArea(t.left, b.top, t.right, t.top);
        break;
    case 1:
        band = CRectangularArea(t.left, t.bottom, t.right, b.bottom);
        break;
    case 2:
        band = CRectangularArea(b.left, t.top, t.left, t.bottom);
        break;
    case 3:
        band = CRectangularArea(t.right, t.top, b.right, t.bottom);
        break;
    default:
        OX_INTERNAL_ERROR_AT(sourceName, 338);
        return;
    }
    // Other tables shorten the band, and the nearest one decides. Above a table with its top at
    // 400, a table ending at 150 cuts a band of 0 to 400 down to 150 to 400.
    for (int k = 0; k < grown.Size(); k++) {
        if (k == index || !Meets(grown[k], band)) {
            continue;
        }
        const CRectangularArea& other = grown[k];
        switch (side) {
        case 0:
            band.top = std::max(band.top, other.bottom);
            break;
        case 1:
            band.bottom = std::min(band.bottom, other.top);
            break;
        case 2:
            band.left = std::max(band.left, other.right);
            break;
        default:
            band.right = std::min(band.right, other.left);
            break;
        }
    }
    // Lines do not shorten the band as tables do: a single one in it stops the growth on this side
    // altogether.
    if (band.IsEmpty() || AnyMeets(horizontalOutside, band) || AnyMeets(verticalOutside, band)) {
        return;
    }
    grown[index] = United(grown[index], band);
}

bool CRXYCSplitterByTables::Split(CRXYCSplitResult& result) {
    if (tables.IsEmpty()) {
        return false;
    }
    horizontalOutside.Empty();
    verticalOutside.Empty();
    CollectLinesOutside(horizontalLines, horizontalOutside);
    std::stable_sort(horizontalOutside.begin(), horizontalOutside.end(),
                     [](const CImageObject* a, const CImageObject* b) { return a->top < b->top; });
    CollectLinesOutside(verticalLines, verticalOutside);
    OxObj::CArray<CRectangularArea> grown(tables);
    // Lines go first, since a caption not yet absorbed would block the band it lies in. The bands
    // above and below precede those at the sides, which then span the gained height. Each table is
    // finished before the next, so earlier tables have first claim on lines and space.
    for (int i = 0; i < grown.Size(); i++) {
        AbsorbLines(grown, i);
        for (int side = 0; side < 4; side++) {
            GrowIntoBand(grown, i, side);
        }
    }
    OxObj::CArray<CRectangularArea> cuts;
    for (const CRectangularArea& table : grown) {
        const CRectangularArea clipped = CRectangularArea::IntersectionOf(table, block.Rect());
        result.NewBlocks.Add(new CRXYCBlock(block.Page(), clipped));
        cuts.Add(clipped);
    }
    AddRemainder(block, cuts, result);
    return true;
}
