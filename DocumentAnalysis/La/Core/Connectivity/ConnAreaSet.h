#pragma once

// The connected areas of a run-length image, found row by row in one pass: each run
// of a row joins the areas of the runs of the row above that touch it (union-find
// over the areas), and the areas are handed over as soon as no later row can reach
// them. The set is generic in its area record and in its join policy, which decides
// which touching runs connect and what an area accumulates from its runs.
//
// An area record derives from OxObj::CListNode of itself and from
// OxObj::CBlockAllocated of itself and has `rect` (CRectangularArea) and `parent`
// (null for a root). A policy supplies:
//   bool Connects(const RLELine::CRun& above, const RLELine::CRun& run);
//   void StartRun(int start, int end);          // a run of the current row begins
//   void Accept(const RLELine::CRun& above, bool first); // a connecting run above
//   void Loop(TArea& root);                     // one whose root was already joined
//   void TakeRun(TArea& area, int start, int end, int y);
//   void Fold(TArea& root, const TArea& area);  // area joined under root
//
// Rows are kept either in two own buffers (only the previous row is held) or in one
// external buffer that holds the entries of all rows fed, one row after the other,
// until the caller drops the leading ones; with an external buffer the caller runs
// ResolveAll after a row whose joins absorbed areas.

#include <cstring>
#include <vector>

#include "Core/RunLength/RLELine.h"
#include "Export/RectangularArea.h"
#include "OxObj/Exception.h"
#include "OxObj/List.h"
#include "OxObj/Memory.h"

// A block manager of area-sized blocks in chunks of ChunkBytes, current for the area
// type while it lives; the previous manager comes back at its end, also when an
// exception passes. Every area made under it must be deleted before it ends.
template <class TArea, int ChunkBytes>
class CConnAreaPool {
public:
    CConnAreaPool() : manager(sizeof(TArea), ChunkBytes), scope(&manager) {}
    CConnAreaPool(const CConnAreaPool&) = delete;
    CConnAreaPool& operator=(const CConnAreaPool&) = delete;

private:
    OxObj::CBlockManager manager;
    OxObj::CBlockManagerScope<TArea> scope;
};

// One run of a stored row and the area it belongs to; a row ends with the
// terminator run.
template <class TArea>
struct CConnAreaEntry {
    RLELine::CRun run;
    TArea* area;

    bool IsTerminator() const { return run.IsTerminator(); }
};

// The root of an area (it has no parent).
template <class TArea>
TArea* RootOfArea(TArea* area) {
    while (area->parent != nullptr) {
        area = area->parent;
    }
    return area;
}

template <class TArea, class TPolicy>
class CConnAreaSet {
public:
    using TEntry = CConnAreaEntry<TArea>;

    // Areas made go to output. external: a buffer of capacity entries for the rows
    // (null: own buffers sized for the width).
    CConnAreaSet(OxObj::CList<TArea>& output, int width, TEntry* external, int capacity, TPolicy policy)
        : output(output), policy(policy), externalBuffer(external), externalCapacity(capacity) {
        const int rowEntries = (width + 3) / 2 + 1;
        if (external == nullptr) {
            buffers[0].resize(rowEntries);
            buffers[1].resize(rowEntries);
            buffers[0][0] = Terminator();
            previous = buffers[0].data();
            next = buffers[1].data();
        } else {
            // The empty previous row is not stored: the first row goes to the start.
            previous = &emptyRow;
            next = external;
        }
    }
    CConnAreaSet(const CConnAreaSet&) = delete;
    CConnAreaSet& operator=(const CConnAreaSet&) = delete;
    ~CConnAreaSet() { absorbed.DeleteAll(); }

    int AreaCount() const { return areaCount; }
    // The index of the next row.
    int RowIndex() const { return y; }
    bool HasExternalBuffer() const { return externalBuffer != nullptr; }
    bool HasAbsorbedAreas() const { return !absorbed.IsEmpty(); }
    TPolicy& Policy() { return policy; }
    // The entries of the last row joined.
    const TEntry* LastRow() const { return previous; }
    // With an external buffer: the entries stored so far.
    int StoredEntries() const { return static_cast<int>(next - externalBuffer); }

    // Joins the next row (runs up to its terminator); returns the position after the
    // terminator.
    const RLELine::CRun* AddRow(const RLELine::CRun* row) {
        TEntry* current = next;
        const int room =
                externalBuffer != nullptr ? externalCapacity - StoredEntries() : static_cast<int>(buffers[0].size());
        if (room < RowCapacity(row)) {
            OX_INTERNAL_ERROR_AT("ConnArea", 380);
        }
        bool joined = false;
        const TEntry* above = previous;
        TEntry* out = current;
        for (; !row->IsTerminator(); row++) {
            const int s = row->start;
            const int e = row->End();
            while (static_cast<std::uint16_t>(above->run.end) < s) {
                above++;
            }
            TArea* area = nullptr;
            TArea* root = nullptr;
            policy.StartRun(s, e);
            for (const TEntry* q = above; q->run.start <= e; q++) {
                if (!policy.Connects(q->run, *row)) {
                    continue;
                }
                if (area == nullptr) {
                    area = q->area;
                    policy.Accept(q->run, true);
                    continue;
                }
                policy.Accept(q->run, false);
                if (root == nullptr) {
                    root = RootOfArea(area);
                }
                TArea* other = RootOfArea(q->area);
                if (other == root) {
                    policy.Loop(*root);
                } else {
                    other->parent = root;
                    joined = true;
                }
            }
            if (area == nullptr) {
                area = new TArea();
                output.AddLast(area);
                areaCount++;
            }
            policy.TakeRun(*area, s, e, y);
            out->run = *row;
            out->area = area;
            out++;
        }
        *out = Terminator();
        if (joined) {
            for (TEntry* entry = current; !entry->IsTerminator(); entry++) {
                entry->area = RootOfArea(entry->area);
            }
            for (const TEntry* entry = previous; !entry->IsTerminator(); entry++) {
                TArea* area = entry->area;
                if (area->parent == nullptr || absorbed.HasChild(area)) {
                    continue;
                }
                TArea* root = RootOfArea(area);
                policy.Fold(*root, *area);
                areaCount--;
                absorbed.AddFirst(area);
            }
        }
        if (externalBuffer == nullptr) {
            absorbed.DeleteAll();
            previous = current;
            next = current == buffers[0].data() ? buffers[1].data() : buffers[0].data();
        } else {
            previous = current;
            next = out + 1;
        }
        y++;
        return row + 1;
    }

    // Moves the areas that the last row joined (those that may still grow) from the
    // output list to the empty list, each once.
    void TakeAreas(OxObj::CList<TArea>& list) {
        if (!list.IsEmpty()) {
            OX_INTERNAL_ERROR_AT("ConnArea", 316);
        }
        for (const TEntry* entry = previous; !entry->IsTerminator(); entry++) {
            TArea* area = entry->area;
            if (!list.HasChild(area)) {
                list.AddLast(area);
            }
        }
    }

    // External buffer: points every stored entry to its root and deletes the
    // absorbed areas.
    void ResolveAll() {
        for (TEntry* entry = externalBuffer; entry != nullptr && entry < next; entry++) {
            if (!entry->IsTerminator()) {
                entry->area = RootOfArea(entry->area);
            }
        }
        absorbed.DeleteAll();
    }

    // External buffer: removes the first n stored entries.
    void DropLeadingEntries(int n) {
        if (externalBuffer == nullptr) {
            OX_INTERNAL_ERROR_AT("ConnArea", 422);
        }
        if (n > StoredEntries()) {
            OX_INTERNAL_ERROR_AT("ConnArea", 425);
        }
        std::memmove(static_cast<void*>(externalBuffer), externalBuffer + n, (StoredEntries() - n) * sizeof(TEntry));
        next -= n;
        if (previous != &emptyRow) {
            previous -= n;
            if (previous < externalBuffer) {
                previous = &emptyRow;
            }
        }
    }

    // The entries a row of width w may need (its runs and the terminator).
    static int EntriesForWidth(int width) { return (width + 3) / 2 + 1; }

private:
    static TEntry Terminator() { return TEntry{RLELine::Terminator, nullptr}; }
    static int RowCapacity(const RLELine::CRun* row) {
        int n = 1;
        while (!row[n - 1].IsTerminator()) {
            n++;
        }
        return n;
    }

    OxObj::CList<TArea>& output;
    TPolicy policy;
    OxObj::CList<TArea> absorbed;
    std::vector<TEntry> buffers[2];
    TEntry* externalBuffer;
    int externalCapacity;
    TEntry emptyRow = Terminator();
    const TEntry* previous = nullptr;
    TEntry* next = nullptr;
    int areaCount = 0;
    int y = 0;
};
