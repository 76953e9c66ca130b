/*
 * Builds and edits a two-sided graph of rules, in which horizontal and vertical nodes refer to
 * each other through symmetric connection lists. Connecting first sorts and joins pieces of one
 * line, then records the meetings. Pruning and splitting both work by setting marks, repeating
 * passes until nothing changes, and then deleting or moving the marked nodes. The two pointer
 * arrays own the nodes, while the image objects inside them are borrowed. Index-based queries
 * refer to the current array positions, so removal or splitting makes earlier indexes stale.
 */
#include "Stages/Separators/SeparatorsConglomerate.h"

#include <algorithm>

#include "OxObj/Exception.h"

namespace {

using CSeparator = CSeparatorsConglomerate::CSeparator;

void SortByKey(OxObj::CPointerArray<CSeparator>& separators, bool isHorizontal) {
    std::sort(separators.begin(), separators.end(), [&](const CSeparator* a, const CSeparator* b) {
        return isHorizontal ? a->rect.top < b->rect.top : a->rect.left < b->rect.left;
    });
}

// Whether two of one direction overlap once widened by A along and B across.
bool OverlapWidened(const CRectangularArea& i, const CRectangularArea& r, int along, int across, bool isHorizontal) {
    // One tolerance is applied to the gap between the two, not one for each side, and the
    // comparisons are strict: horizontal pieces at 0 to 100 and 110 to 200 do not join with an
    // along tolerance of 10 but do with 11.
    const int dx = isHorizontal ? along : across;
    const int dy = isHorizontal ? across : along;
    return i.left - dx < r.right && r.left < i.right + dx && i.top - dy < r.bottom && r.top < i.bottom + dy;
}

void Unlink(CSeparator* from, CSeparator* removed) {
    const int index = from->connections.Find(removed);
    // Connections are recorded on both ends, so a missing back link means the graph is
    // inconsistent.
    if (index < 0) {
        OX_INTERNAL_ERROR_AT("SeparatorsConglomerate", 0);
    }
    from->connections.DeleteAt(index);
}

int LiveConnections(const CSeparator* s) {
    int count = 0;
    for (const CSeparator* c : s->connections) {
        count += c->visited ? 0 : 1;
    }
    return count;
}

// Marks the unmarked separators with fewer live connections than the minimum.
bool MarkWeak(OxObj::CPointerArray<CSeparator>& separators, int minimal) {
    bool marked = false;
    for (CSeparator* s : separators) {
        // A mark counts at once for separators examined later in the pass. Live counts can only
        // fall, and a minimum of zero or less marks nothing.
        if (!s->visited && LiveConnections(s) < minimal) {
            s->visited = true;
            marked = true;
        }
    }
    return marked;
}

void DeleteMarked(OxObj::CPointerArray<CSeparator>& separators) {
    for (int i = separators.Size() - 1; i >= 0; i--) {
        CSeparator* s = separators[i];
        if (!s->visited) {
            continue;
        }
        // The neighbours must drop their pointers before the separator leaves the owning array, or
        // they would keep links to a removed node.
        for (CSeparator* c : s->connections) {
            Unlink(c, s);
        }
        separators.DeleteAt(i);
    }
}

// Marks the unmarked separators that have a marked connection.
bool Spread(OxObj::CPointerArray<CSeparator>& separators) {
    bool marked = false;
    for (CSeparator* s : separators) {
        if (!s->visited &&
            std::any_of(s->connections.begin(), s->connections.end(), [](const CSeparator* c) { return c->visited; })) {
            s->visited = true;
            marked = true;
        }
    }
    return marked;
}

void MoveMarked(OxObj::CPointerArray<CSeparator>& from, OxObj::CPointerArray<CSeparator>& to) {
    // Kept separators are packed to the front, and both groups keep their relative order.
    int kept = 0;
    for (int i = 0; i < from.Size(); i++) {
        CSeparator* s = from[i];
        if (s->visited) {
            to.Add(s);
        } else {
            from[kept++] = s;
        }
    }
    // The tail still holds pointers that were moved to the other array or packed further forward.
    // They are nulled so that shrinking this owning array finds no live separator there.
    for (int i = kept; i < from.Size(); i++) {
        from[i] = nullptr;
    }
    from.SetSize(kept);
}

} // namespace

CSeparatorsConglomerate::~CSeparatorsConglomerate() {
    vertical.DeleteAll();
    horizontal.DeleteAll();
}

void CSeparatorsConglomerate::AddSeparator(CImageObject* separator, int alongTolerance, int acrossTolerance) {
    CSeparator* wrapped = new CSeparator();
    wrapped->rect = separator->Rect();
    wrapped->separators.Add(separator);
    wrapped->alongTolerance = alongTolerance;
    wrapped->acrossTolerance = acrossTolerance;
    (separator->IsVertical() ? vertical : horizontal).Add(wrapped);
}

void CSeparatorsConglomerate::Join(OxObj::CPointerArray<CSeparator>& separators, bool isHorizontal) {
    // A separator that absorbed another is tried again at the same index, since its rectangle and
    // tolerances may have grown enough to reach a piece that was out of range before.
    int i = 0;
    while (i < separators.Size()) {
        CSeparator* s = separators[i];
        bool joined = false;
        for (int r = separators.Size() - 1; r > i; r--) {
            CSeparator* other = separators[r];
            const int along = std::max(s->alongTolerance, other->alongTolerance);
            const int across = std::max(s->acrossTolerance, other->acrossTolerance);
            if (!OverlapWidened(s->rect, other->rect, along, across, isHorizontal)) {
                continue;
            }
            // The array is sorted and the absorbed one stands later, so the union keeps the top or
            // left edge of s and the sort order holds.
            s->rect.Union(s->rect, other->rect);
            for (CImageObject* object : other->separators) {
                s->separators.Add(object);
            }
            s->alongTolerance = along;
            s->acrossTolerance = across;
            separators.DeleteAt(r);
            joined = true;
            break;
        }
        if (!joined) {
            i++;
        }
    }
}

void CSeparatorsConglomerate::Connect() {
    for (CSeparator* s : horizontal) {
        // Old connections have to go before the joining, which removes separators they might point
        // to. Connecting waits until both directions are joined, so the links refer to the
        // surviving ones.
        s->connections.Empty();
        s->visited = false;
    }
    for (CSeparator* s : vertical) {
        s->connections.Empty();
        s->visited = false;
    }
    SortByKey(horizontal, true);
    SortByKey(vertical, false);
    Join(horizontal, true);
    Join(vertical, false);
    for (CSeparator* h : horizontal) {
        for (CSeparator* v : vertical) {
            // The horizontal one is lengthened sideways and the vertical one up and down, each by
            // its own along tolerance; the across tolerances play no part. A horizontal rule
            // ending at 100 with tolerance 6 meets a vertical one starting at 104, but not one
            // starting at 106.
            if (h->rect.left - h->alongTolerance < v->rect.right && v->rect.left < h->rect.right + h->alongTolerance &&
                v->rect.top - v->alongTolerance < h->rect.bottom && h->rect.top < v->rect.bottom + v->alongTolerance) {
                h->connections.Add(v);
                v->connections.Add(h);
            }
        }
    }
}

void CSeparatorsConglomerate::RemoveWeaklyConnected(int minimalConnections) {
    for (CSeparator* s : horizontal) {
        s->visited = false;
    }
    for (CSeparator* s : vertical) {
        s->visited = false;
    }
    bool marked = true;
    while (marked) {
        // Losing a vertical separator can make a horizontal one weak and the reverse, so both
        // passes repeat until neither marks. Separate variables make sure that the second pass
        // runs even when the first has marked something.
        const bool horizontalMarked = MarkWeak(horizontal, minimalConnections);
        const bool verticalMarked = MarkWeak(vertical, minimalConnections);
        marked = horizontalMarked || verticalMarked;
    }
    DeleteMarked(horizontal);
    DeleteMarked(vertical);
}

void CSeparatorsConglomerate::SplitIntoConnectedParts(OxObj::CArray<CSeparatorsConglomerate*>& parts) {
    for (CSeparator* s : horizontal) {
        s->visited = false;
    }
    for (CSeparator* s : vertical) {
        s->visited = false;
    }
    while (!horizontal.IsEmpty() || !vertical.IsEmpty()) {
        (horizontal.IsEmpty() ? vertical[0] : horizontal[0])->visited = true;
        bool marked = true;
        while (marked) {
            const bool horizontalMarked = Spread(horizontal);
            const bool verticalMarked = Spread(vertical);
            marked = horizontalMarked || verticalMarked;
        }
        CSeparatorsConglomerate* part = new CSeparatorsConglomerate();
        parts.Add(part);
        // The nodes themselves move, not copies, so the connection pointers within a part stay
        // valid.
        MoveMarked(horizontal, part->horizontal);
        MoveMarked(vertical, part->vertical);
    }
}

void CSeparatorsConglomerate::GetHorzConnections(int index, OxObj::CArray<CSeparator*>& out) const {
    out.Empty();
    for (CSeparator* c : horizontal[index]->connections) {
        out.Add(c);
    }
}

void CSeparatorsConglomerate::GetVertConnections(int index, OxObj::CArray<CSeparator*>& out) const {
    out.Empty();
    for (CSeparator* c : vertical[index]->connections) {
        out.Add(c);
    }
}

OxObj::CDynamicBitSet CSeparatorsConglomerate::GetConnectionIndexes(const CSeparator& separator,
                                                                    const OxObj::CPointerArray<CSeparator>& other) {
    OxObj::CDynamicBitSet indexes;
    for (CSeparator* c : separator.connections) {
        const int index = other.Find(c);
        if (index < 0) {
            OX_INTERNAL_ERROR_AT("SeparatorsConglomerate", 0);
        }
        indexes.Set(index);
    }
    return indexes;
}

void CSeparatorsConglomerate::Intersect(const OxObj::CDynamicBitSet& a, const OxObj::CDynamicBitSet& b,
                                        OxObj::CDynamicBitSet& out) {
    // The output is cleared before the inputs are read, so it must not be the same set as either
    // of them.
    out.ClearAll();
    for (int bit = a.FindNextSet(-1); bit >= 0; bit = a.FindNextSet(bit)) {
        if (b.Has(bit)) {
            out.Set(bit);
        }
    }
}

void CSeparatorsConglomerate::GetCommonHorzConnections(int verticalA, int verticalB, OxObj::CDynamicBitSet& out) const {
    // If one vertical meets horizontals 0, 2 and 3 and the other meets 2, 3 and 5, the result has
    // bits 2 and 3.
    Intersect(GetConnectionIndexes(*vertical[verticalA], horizontal),
              GetConnectionIndexes(*vertical[verticalB], horizontal), out);
}

void CSeparatorsConglomerate::GetCommonVertConnections(int horizontalA, int horizontalB,
                                                       OxObj::CDynamicBitSet& out) const {
    Intersect(GetConnectionIndexes(*horizontal[horizontalA], vertical),
              GetConnectionIndexes(*horizontal[horizontalB], vertical), out);
}
