/*
 * Splits text lines in the gaps between their words where a table line of the other direction
 * passes through. Candidate cuts are first collected for horizontal and vertical lines, then each
 * is weighed against the lines around it and may be cancelled, and at last the lines with cuts
 * left are replaced by their pieces. The cuts and the objects map hold plain pointers to the
 * lines, so all weighing must be finished before the first line is deleted.
 */
#include "Stages/Tables/TableLinesCutter.h"

#include <algorithm>

#include "OxObj/Exception.h"
#include "OxObj/QuickSort.h"
#include "Core/ObjectsMap/ObjectsMap.h"
#include "Stages/Tables/TableSplitPoints.h"
#include "Stages/Tables/TableTextLines.h"

namespace {

// The largest position below x, the fallback when there is none or x is at or before it.
int PositionBelow(const OxObj::CArray<int>& positions, int x, int fallback) {
    // Starting from the fallback also bounds the result: with positions 5 and 40 and fallback 10,
    // x = 30 gives 10, not 5.
    int found = fallback;
    if (x <= fallback) {
        return fallback;
    }
    for (const int p : positions) {
        if (p < x) {
            found = std::max(found, p);
        }
    }
    return found;
}

// The smallest position above x, the fallback when there is none or x is at or past it.
int PositionAbove(const OxObj::CArray<int>& positions, int x, int fallback) {
    int found = fallback;
    if (x >= fallback) {
        return fallback;
    }
    for (const int p : positions) {
        if (p > x) {
            found = std::min(found, p);
        }
    }
    return found;
}

// The largest position at or before x; the fallback when there is none or x is before it.
int PositionAtOrBelow(const OxObj::CArray<int>& positions, int x, int fallback) {
    if (x < fallback) {
        return fallback;
    }
    int found = fallback;
    for (const int p : positions) {
        if (p <= x) {
            found = std::max(found, p);
        }
    }
    return found;
}

// The smallest position at or after x; the fallback when there is none or x is past it. With
// positions 50 and 80 and fallback 100, x = 50 gives 50 and x = 81 gives 100.
int PositionAtOrAbove(const OxObj::CArray<int>& positions, int x, int fallback) {
    if (x > fallback) {
        return fallback;
    }
    int found = fallback;
    for (const int p : positions) {
        if (p >= x) {
            found = std::min(found, p);
        }
    }
    return found;
}

} // namespace

// A reference of -1 means that none was found, and that side of the rectangle stays as it is. For
// a vertical line the highest reference replaces the left side and the lowest the right.
CRectangularArea GetLineReferenceBand(const CImageObject& line) {
    CRectangularArea band = line.Rect();
    const int highest = GetHighestWordReference(line);
    const int lowest = GetLowestWordReference(line);
    if (line.IsVertical()) {
        band.left = static_cast<std::int16_t>(highest != -1 ? highest : band.left);
        band.right = static_cast<std::int16_t>(lowest != -1 ? lowest : band.right);
    } else {
        band.top = static_cast<std::int16_t>(highest != -1 ? highest : band.top);
        band.bottom = static_cast<std::int16_t>(lowest != -1 ? lowest : band.bottom);
    }
    return band;
}

CTableLinesCutter::CTableLinesCutter(const CRectangularArea& tableRect, int lengthIn,
                                     const OxObj::CArray<int>& columnPositions, const OxObj::CArray<int>& rowPositions)
    : table(tableRect), length(lengthIn) {
    CollectCutPositions(columnPositions, columns);
    CollectCutPositions(rowPositions, rows);
}

// Equal values are neighbours once sorted, so 70, 30, 70 becomes 30, 70. A repeated position would
// cut the same gap twice and give a piece without words.
void CTableLinesCutter::CollectCutPositions(const OxObj::CArray<int>& from, OxObj::CArray<int>& to) {
    to = from;
    OxObj::QuickSort(to.Ptr(), to.Size());
    for (int i = to.Size() - 1; i > 0; i--) {
        if (to[i] == to[i - 1]) {
            to.DeleteAt(i);
        }
    }
}

void CTableLinesCutter::CollectCuts(CImageObjectList& lines, bool vertical, OxObj::CArray<CCut>& cuts) const {
    // A line is cut across its direction: column positions cut horizontal lines, row positions cut
    // vertical ones.
    const OxObj::CArray<int>& positions = vertical ? rows : columns;
    for (CImageObject* object = lines.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        auto* line = dynamic_cast<CLineImageObject*>(object);
        if (line == nullptr || line->IsVertical() != vertical) {
            continue;
        }
        for (const int x : positions) {
            const int start = vertical ? line->top : line->left;
            const int end = vertical ? line->bottom : line->right;
            if (x < start || x >= end) {
                continue;
            }
            bool inWord = false;
            // A position inside a word gives no cut, so words stay whole. The end of a word is
            // already outside it: with words at 10 to 40 and 60 to 90, position 40 cuts, while 39
            // and 60 do not.
            for (const CImageObject* word : line->Words) {
                inWord = inWord ||
                         (vertical ? (word->top <= x && x < word->bottom) : (word->left <= x && x < word->right));
            }
            if (!inWord) {
                cuts.Add(CCut{line, x});
            }
        }
    }
}

// Builds the cell around the cut and measures how far the reference bands of the lines in it reach
// together. Along the line the cell runs to the next positions strictly before and after the cut,
// so it takes in both columns that the cut parts. Across the line it runs to the positions that
// enclose the line's own band. The table's edges stand in where there is no such position.
bool CTableLinesCutter::IsCutCancelled(const CCut& cut, bool vertical, const CObjectsMap<CImageObject>& map) const {
    const CRectangularArea band = GetLineReferenceBand(*cut.line);
    CRectangularArea cell;
    if (!vertical) {
        cell.left = static_cast<std::int16_t>(PositionBelow(columns, cut.position, table.left));
        cell.right = static_cast<std::int16_t>(PositionAbove(columns, cut.position, table.right));
        cell.top = static_cast<std::int16_t>(PositionAtOrBelow(rows, band.top, table.top));
        cell.bottom = static_cast<std::int16_t>(PositionAtOrAbove(rows, band.bottom, table.bottom));
    } else {
        cell.top = static_cast<std::int16_t>(PositionBelow(rows, cut.position, table.top));
        cell.bottom = static_cast<std::int16_t>(PositionAbove(rows, cut.position, table.bottom));
        cell.left = static_cast<std::int16_t>(PositionAtOrBelow(columns, band.left, table.left));
        cell.right = static_cast<std::int16_t>(PositionAtOrAbove(columns, band.right, table.right));
    }
    OxObj::CArray<CImageObject*> near;
    map.FindObjects(cell.ToRect(), near);
    CRectangularArea united;
    for (const CImageObject* other : near) {
        const CRectangularArea b = GetLineReferenceBand(*other);
        if (b.left < cell.right && cell.left < b.right && b.top < cell.bottom && cell.top < b.bottom &&
            b.top >= cell.top && b.bottom <= cell.bottom) {
            united.Union(united, b);
        }
    }
    const int across = vertical ? band.Width() : band.Height();
    // With a band 20 high, a block of 59 cancels the cut and one of 60 lets it stand. A line alone
    // in its cell spans no more than its own band, so its cut is cancelled.
    return (vertical ? united.Width() : united.Height()) < 3 * across;
}

void CTableLinesCutter::Cut(CImageObjectList& lines) {
    OxObj::CArray<CCut> horzCuts;
    OxObj::CArray<CCut> vertCuts;
    CollectCuts(lines, false, horzCuts);
    CollectCuts(lines, true, vertCuts);
    if (horzCuts.IsEmpty() && vertCuts.IsEmpty()) {
        return;
    }
    CRectangularArea all;
    CObjectsMap<CImageObject> map;
    // The map takes every line of the list, not just those with cuts, since uncut neighbours count
    // towards the block too.
    for (CImageObject* object = lines.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        all.Union(all, object->Rect());
        map.AddObject(object);
    }
    if (all.IsEmpty()) {
        return;
    }
    map.Build(all.ToRect());
    // Both directions are weighed before any line is cut, because cutting deletes lines that the
    // map still points to. The map is not searched after this loop.
    for (int pass = 0; pass < 2; pass++) {
        OxObj::CArray<CCut>& cuts = pass == 0 ? horzCuts : vertCuts;
        for (int i = cuts.Size() - 1; i >= 0; i--) {
            if (IsCutCancelled(cuts[i], pass == 1, map)) {
                cuts.DeleteAt(i);
            }
        }
    }
    // The two sets never share a line, as each was collected from lines of one direction, so
    // deleting lines here leaves no dangling pointer in the vertical cuts.
    CutLines(horzCuts, lines);
    CutLines(vertCuts, lines);
}

void CTableLinesCutter::CutLines(OxObj::CArray<CCut>& cuts, CImageObjectList& lines) const {
    while (!cuts.IsEmpty()) {
        CLineImageObject* line = cuts.Last().line;
        OxObj::CArray<int> positions;
        // All cuts of the line are taken out together, since the line is deleted once it has been
        // cut and no remaining cut may refer to it. Each round removes at least the last cut, so
        // the outer loop ends.
        for (int i = cuts.Size() - 1; i >= 0; i--) {
            if (cuts[i].line == line) {
                positions.Add(cuts[i].position);
                cuts.DeleteAt(i);
            }
        }
        // CutLine works down from the largest position and relies on ascending order.
        OxObj::QuickSort(positions.Ptr(), positions.Size());
        CImageObjectList pieces;
        CutLine(*line, positions, pieces);
        CImageObject* next = nullptr;
        for (CImageObject* piece = pieces.First(); piece != nullptr; piece = next) {
            // The next piece is fetched first, because an empty piece is deleted within the loop.
            // Such a piece arises when no word starts between two neighbouring positions.
            next = CImageObjectList::Next(piece);
            if (piece->IsEmpty()) {
                piece->Detach();
                delete piece;
            }
        }
        // If no piece is left, the original line stays in the list.
        if (!pieces.IsEmpty()) {
            line->Detach();
            delete line;
            lines.AddListLast(pieces);
        }
    }
}

void CTableLinesCutter::CutLine(const CLineImageObject& line, const OxObj::CArray<int>& positions,
                                CImageObjectList& pieces) {
    const bool vertical = line.IsVertical();
    for (const CImageObject* word : line.Words) {
        if (word == nullptr) {
            OX_INTERNAL_ERROR_AT("LineImageObject", 0);
            return;
        }
    }
    OxObj::CArray<char> taken;
    taken.SetSize(line.Words.Size());
    for (char& mark : taken) {
        mark = 0;
    }
    // From the largest position down, each piece takes the untaken words that start at
    // or after it; a last piece takes the rest. Every piece keeps the line's word order.
    for (int p = positions.Size(); p >= 0; p--) {
        CLineImageObject* piece = CLineImageObject::Create();
        piece->SetFlags(line.Flags());
        CRectangularArea rect;
        for (int w = 0; w < line.Words.Size(); w++) {
            const CImageObject* word = line.Words[w];
            // With positions 50 and 100 and words starting at 10, 60, 120 and 70, the first piece
            // takes 120, the second 60 and 70, the last 10. At p = 0 the position is not read, so
            // every word left over is taken.
            if (taken[w] != 0 || (p > 0 && (vertical ? word->top : word->left) < positions[p - 1])) {
                continue;
            }
            taken[w] = 1;
            piece->Words.Add(line.Words[w]);
            rect.Union(rect, word->Rect());
        }
        // A piece that took no word keeps its initial rectangle, and CutLines discards pieces that
        // are empty.
        piece->SetRect(rect);
        pieces.AddLast(piece);
    }
}

void CutObjectsBySplitLines(const CRectangularArea& table, int length, const CSplitPointArray& horz,
                            const CSplitPointArray& vert, CImageObjectList& lines) {
    OxObj::CArray<int> rows;
    OxObj::CArray<int> columns;
    GetSplitPointPositions(horz, rows);
    GetSplitPointPositions(vert, columns);
    // The constructor takes columns before rows, the reverse of this function's own order. Both
    // are arrays of int, so the compiler would not notice a swap.
    CTableLinesCutter(table, length, columns, rows).Cut(lines);
}
