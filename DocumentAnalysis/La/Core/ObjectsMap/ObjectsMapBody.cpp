/*
 * Answers which of a fixed set of rectangles meet a query rectangle or a band of rows. Build sorts
 * the objects, which fixes their numbers, and enters larger sets in two grids staggered by half a
 * cell. A query is clipped to the map, gathers candidates from the cells it covers, narrows those
 * along its edges by intersecting the two grids, and then tests each candidate's exact rectangle.
 * Small sets are scanned in sorted order instead. Queries work only between Build and Reset.
 */
#include "Core/ObjectsMap/ObjectsMapBody.h"

#include <algorithm>

#include "OxObj/Exception.h"
#include "OxObj/QuickSort.h"

namespace {

// The step of the grid is the side divided into this many parts, and never less than
// the minimum step.
const int stepsPerSide = 40;
const int minimumStep = 10;

OxObj::CRect IntersectionOf(const OxObj::CRect& a, const OxObj::CRect& b) {
    return OxObj::CRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                        std::min(a.bottom, b.bottom));
}


bool Meets(const CRectangularArea& object, const OxObj::CRect& q) {
    return object.left < q.right && q.left < object.right && object.top < q.bottom && q.top < object.bottom;
}

} // namespace

void CObjectsMapBody::Build(const OxObj::CRect& mapRect) {
    if (built) {
        OX_INTERNAL_ERROR_AT("ObjectsMapBody", 76);
    }
    built = true;
    rect = mapRect;
    if (rect.IsEmpty()) {
        OX_INTERNAL_ERROR_AT("ObjectsMapBody", 80);
    }
    // Sides below 440 get the minimum step of 10; a height of 1000 gives 1000 / 40 = 25, so the
    // grid rows below are 50 tall.
    cellHeight = std::max(minimumStep, (rect.bottom - rect.top) / stepsPerSide);
    cellWidth = std::max(minimumStep, (rect.right - rect.left) / stepsPerSide);
    // Numbers are indexes into this order, so the sort has to come before RegisterObjects, and
    // ScanObjectsMeeting relies on the rising tops to stop early.
    OxObj::QuickSort(objects.Ptr(), objects.Size(), [](const CRectangularArea* a, const CRectangularArea* b) {
        return a->top < b->top || (a->top == b->top && a->left < b->left);
    });
    if (objects.Size() < MinimumObjectsForGrid) {
        return;
    }
    gridUsed = true;
    firstGrid.Create(rect, 2 * cellHeight, 2 * cellWidth);
    // Starting one step earlier puts this grid's borders in the middle of the first grid's cells:
    // with a step of 25 and the top at 0, rows start at -25, 25, 75 instead of 0, 50, 100.
    secondGrid.Create(OxObj::CRect(rect.left - cellWidth, rect.top - cellHeight, rect.right, rect.bottom),
                      2 * cellHeight, 2 * cellWidth);
    RegisterObjects();
}

void CObjectsMapBody::RegisterObjects() {
    for (int number = 0; number < objects.Size(); number++) {
        const CRectangularArea& object = *objects[number];
        const OxObj::CRect part = IntersectionOf(object.ToRect(), rect);
        if (part.IsEmpty()) {
            continue;
        }
        for (CObjectsMapBodyGrid* grid : {&firstGrid, &secondGrid}) {
            int row1 = 0;
            int column1 = 0;
            int row2 = 0;
            int column2 = 0;
            grid->CellOf(part.left, part.top, row1, column1);
            // The far sides are exclusive: a part ending at 50 belongs to the cell of pixel 49,
            // and passing the map's own right or bottom would raise error 96 in CellOf.
            grid->CellOf(part.right - 1, part.bottom - 1, row2, column2);
            grid->SetInBlock(number, row1, column1, row2, column2);
        }
    }
}

void CObjectsMapBody::Reset() {
    rect = OxObj::CRect();
    built = false;
    gridUsed = false;
    cellWidth = -1;
    cellHeight = -1;
    firstGrid.Reset();
    secondGrid.Reset();
    objects.FreeBuffer();
}

void CObjectsMapBody::AddBoundaryRows(OxObj::CDynamicPagedBitSet& result, int r1, int r2, int c1, int c2, int s1,
                                      int s2, int d1, int d2) const {
    OxObj::CDynamicPagedBitSet topRow = NewObjectSet();
    firstGrid.AddRowCells(topRow, r1, c1, c2);
    OxObj::CDynamicPagedBitSet bottomRow = NewObjectSet();
    if (r1 == r2) {
        // The copy is taken before topRow is narrowed, because the top and bottom edges are
        // filtered separately below.
        bottomRow = topRow;
    } else {
        firstGrid.AddRowCells(bottomRow, r2, c1, c2);
    }
    // The second grid's cells are shifted by half a cell: where the query's edge lies
    // in the half of a first-grid cell that the second grid cuts off, the objects of
    // both cells are the ones that can reach the edge.
    OxObj::CDynamicPagedBitSet working = NewObjectSet();
    bool workingHasTop = false;
    // With a step of 25 and the map's top at 0, query rows 30 to 160 give r1 = 0 and s1 = 55 / 50
    // = 1. What meets the query in row 0 lies in 30 to 50, inside second-grid row 25 to 75, so the
    // intersection drops no match.
    if (r1 != s1) {
        secondGrid.AddRowCells(working, s1, d1, d2);
        workingHasTop = true;
        IntersectObjectSets(topRow, working);
    }
    if (r2 == s2) {
        // Query rows 30 to 60 give s1 = s2 = 1, and working already holds that row. When s1
        // differs, its row stays in working, which can only let extra candidates through to
        // KeepObjectsMeeting.
        if (!(s1 == s2 && workingHasTop)) {
            secondGrid.AddRowCells(working, s2, d1, d2);
        }
        IntersectObjectSets(bottomRow, working);
    }
    result |= topRow;
    result |= bottomRow;
}

// The same narrowing as AddBoundaryRows with the axes exchanged. Corner cells are read by both
// methods, and a number kept by either stays a candidate.
void CObjectsMapBody::AddBoundaryColumns(OxObj::CDynamicPagedBitSet& result, int r1, int r2, int c1, int c2, int s1,
                                         int s2, int d1, int d2) const {
    OxObj::CDynamicPagedBitSet leftColumn = NewObjectSet();
    firstGrid.AddColumnCells(leftColumn, c1, r1, r2);
    OxObj::CDynamicPagedBitSet rightColumn = NewObjectSet();
    if (c1 == c2) {
        rightColumn = leftColumn;
    } else {
        firstGrid.AddColumnCells(rightColumn, c2, r1, r2);
    }
    OxObj::CDynamicPagedBitSet working = NewObjectSet();
    bool workingHasLeft = false;
    if (c1 != d1) {
        secondGrid.AddColumnCells(working, d1, s1, s2);
        workingHasLeft = true;
        IntersectObjectSets(leftColumn, working);
    }
    if (c2 == d2) {
        if (!(d1 == d2 && workingHasLeft)) {
            secondGrid.AddColumnCells(working, d2, s1, s2);
        }
        IntersectObjectSets(rightColumn, working);
    }
    result |= leftColumn;
    result |= rightColumn;
}

OxObj::CDynamicPagedBitSet CObjectsMapBody::GetObjectsInRect(const OxObj::CRect& query) const {
    if (!built) {
        OX_INTERNAL_ERROR_AT("ObjectsMapBody", 99);
    }
    // CellOf raises an error for points outside a grid, so the query is clipped first.
    const OxObj::CRect q = IntersectionOf(query, rect);
    if (q.IsEmpty()) {
        return NewObjectSet();
    }
    if (!gridUsed) {
        return ScanObjectsMeeting(q);
    }
    OxObj::CDynamicPagedBitSet candidates = NewObjectSet();
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0, s1 = 0, d1 = 0, s2 = 0, d2 = 0;
    firstGrid.CellOf(q.left, q.top, r1, c1);
    firstGrid.CellOf(q.right - 1, q.bottom - 1, r2, c2);
    secondGrid.CellOf(q.left, q.top, s1, d1);
    secondGrid.CellOf(q.right - 1, q.bottom - 1, s2, d2);
    // Only cells strictly inside the span are taken whole: rows 0 to 3 and columns 0 to 3 leave
    // the 2 x 2 block in the middle. A span of one or two cells leaves none.
    for (int row = r1 + 1; row < r2; row++) {
        for (int column = c1 + 1; column < c2; column++) {
            candidates |= firstGrid.Cell(row, column);
        }
    }
    AddBoundaryRows(candidates, r1, r2, c1, c2, s1, s2, d1, d2);
    AddBoundaryColumns(candidates, r1, r2, c1, c2, s1, s2, d1, d2);
    return KeepObjectsMeeting(candidates, q);
}

OxObj::CDynamicPagedBitSet CObjectsMapBody::GetObjectsInBand(int top, int bottom) const {
    if (!built) {
        OX_INTERNAL_ERROR_AT("ObjectsMapBody", 119);
    }
    const int a = std::max(top, rect.top);
    const int b = std::min(bottom, rect.bottom);
    if (a >= b) {
        return NewObjectSet();
    }
    // Objects beside the map are never found, as with the grids.
    const OxObj::CRect band(rect.left, a, rect.right, b);
    if (!gridUsed) {
        return ScanObjectsMeeting(band);
    }
    OxObj::CDynamicPagedBitSet candidates = NewObjectSet();
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0, s1 = 0, d1 = 0, s2 = 0, d2 = 0;
    firstGrid.CellOf(rect.left, a, r1, c1);
    firstGrid.CellOf(rect.right - 1, b - 1, r2, c2);
    secondGrid.CellOf(rect.left, a, s1, d1);
    secondGrid.CellOf(rect.right - 1, b - 1, s2, d2);
    // The band spans the full width, so inner rows are taken from the first to the last column and
    // no boundary columns are needed.
    for (int row = r1 + 1; row < r2; row++) {
        firstGrid.AddRowCells(candidates, row, c1, c2);
    }
    AddBoundaryRows(candidates, r1, r2, c1, c2, s1, s2, d1, d2);
    return KeepObjectsMeeting(candidates, band);
}

OxObj::CDynamicPagedBitSet CObjectsMapBody::ScanObjectsMeeting(const OxObj::CRect& q) const {
    // The objects are sorted by top: the scan ends at the first one below q.
    OxObj::CDynamicPagedBitSet result = NewObjectSet();
    // The scan has to start at number 0, since a tall object with a small top may still reach q.
    for (int number = 0; number < objects.Size(); number++) {
        const CRectangularArea& object = *objects[number];
        if (object.top >= q.bottom) {
            break;
        }
        if (Meets(object, q)) {
            result.Set(number);
        }
    }
    return result;
}

OxObj::CDynamicPagedBitSet CObjectsMapBody::KeepObjectsMeeting(const OxObj::CDynamicPagedBitSet& candidates,
                                                               const OxObj::CRect& q) const {
    // The grids give every object that reaches into the cells along the query's edges;
    // those that stop short of the query itself are dropped here.
    OxObj::CDynamicPagedBitSet result = NewObjectSet();
    for (int number = candidates.FindFirst(); number >= 0; number = candidates.FindNext(number)) {
        if (Meets(*objects[number], q)) {
            result.Set(number);
        }
    }
    return result;
}
