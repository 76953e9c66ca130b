#pragma once

// The rows of a run-length image kept in large chunks of entries, so that a whole
// image needs few allocations; rows that follow each other in a chunk share their
// terminators, and the entry just before every row's first entry is a terminator too.
// An entry is one run (TEntryTraits::RunOf), possibly with data of its own; rows end
// with the terminator entry. Rows are appended in order: AllocRow, write, CommitRow.

#include <algorithm>

#include "OxObj/Array.h"
#include "OxObj/Exception.h"
#include "Core/RunLength/RLELine.h"

// The entry of a plain run-length row: the run itself.
struct CPlainRunTraits {
    using TEntry = RLELine::CRun;
    static constexpr TEntry Terminator() { return RLELine::Terminator; }
    static RLELine::CRun RunOf(const TEntry& entry) { return entry; }
};

template <class TTraits>
class CRLERowStorage {
public:
    using TEntry = typename TTraits::TEntry;

    // The chunk size computed from the image size.
    static constexpr int DefaultChunkSize = -1;

    // height rows, every one empty. requested: entries per chunk (min(n + 1, largest)),
    // or DefaultChunkSize to derive it from the size.
    CRLERowStorage(int width, int height, int requested) : chunkSize(ComputeChunkSize(width, height, requested)) {
        rows.SetSize(std::max(height, 0));
    }
    ~CRLERowStorage() {
        for (int i = 0; i < chunks.Size(); i++) {
            delete[] chunks[i].memory;
        }
    }
    CRLERowStorage(const CRLERowStorage&) = delete;
    CRLERowStorage& operator=(const CRLERowStorage&) = delete;

    int RowCount() const { return rows.Size(); }
    int RowsFilled() const { return rowsFilled; }
    int ChunkSize() const { return chunkSize; }
    int ChunkCount() const { return chunks.Size(); }

    // Room for n entries of the next row, its terminator included: the row starts
    // right after the previous one when that ended at the end of the current chunk's
    // used part, otherwise after a terminator written first. A row longer than a chunk
    // gets a chunk of its own size. Internal error when every row is filled or n < 1.
    TEntry* AllocRow(int n) {
        OX_ASSERT(n >= 1 && rowsFilled < rows.Size() && pendingRow == nullptr);
        const TEntry* previousEnd = rowsFilled > 0 ? rows[rowsFilled - 1].end : nullptr;
        bool sharesTerminator = false;
        if (currentChunk >= 0) {
            CChunk& chunk = chunks[currentChunk];
            sharesTerminator = previousEnd == chunk.memory + chunk.used;
            const int needed = n + (sharesTerminator ? 0 : 1);
            if (chunk.used + needed > chunk.capacity) {
                sharesTerminator = false;
                currentChunk++;
            }
        } else {
            currentChunk = 0;
        }
        if (currentChunk >= chunks.Size() || chunks[currentChunk].capacity < n + 1) {
            const int capacity = std::max(chunkSize, n + 1);
            if (currentChunk < chunks.Size()) {
                delete[] chunks[currentChunk].memory;
                chunks[currentChunk] = CChunk{new TEntry[capacity], capacity, 0};
            } else {
                chunks.Add(CChunk{new TEntry[capacity], capacity, 0});
            }
        }
        CChunk& chunk = chunks[currentChunk];
        if (!sharesTerminator) {
            chunk.memory[chunk.used++] = TTraits::Terminator();
        }
        pendingRow = chunk.memory + chunk.used;
        return pendingRow;
    }
    // Ends the row begun by AllocRow at end (the entry after its terminator).
    void CommitRow(const TEntry* end) {
        OX_ASSERT(pendingRow != nullptr);
        CChunk& chunk = chunks[currentChunk];
        OX_ASSERT(end > pendingRow && end <= chunk.memory + chunk.capacity);
        rows[rowsFilled].start = pendingRow;
        rows[rowsFilled].end = const_cast<TEntry*>(end);
        chunk.used = static_cast<int>(end - chunk.memory);
        rowsFilled++;
        pendingRow = nullptr;
    }
    // Appends a whole row (runs and terminator) by copying it.
    void AppendRow(const TEntry* row) {
        const int n = static_cast<int>(RowEndOf(row) - row);
        TEntry* target = AllocRow(n);
        std::copy(row, row + n, target);
        CommitRow(target + n);
    }

    // The first entry of a row and the entry after its terminator.
    const TEntry* RowStart(int row) const { return rows[row].start; }
    const TEntry* RowEnd(int row) const { return rows[row].end; }
    TEntry* RowStart(int row) { return rows[row].start; }

    // The entry after the terminator of the row that starts at row.
    static const TEntry* RowEndOf(const TEntry* row) {
        while (!TTraits::RunOf(*row).IsTerminator()) {
            row++;
        }
        return row + 1;
    }

    // Empty again: no row filled, no chunk in use (the chunks are kept).
    void ResetRows() {
        rowsFilled = 0;
        currentChunk = -1;
        pendingRow = nullptr;
        for (int i = 0; i < chunks.Size(); i++) {
            chunks[i].used = 0;
        }
        for (int i = 0; i < rows.Size(); i++) {
            rows[i] = CRowSpan();
        }
    }

    // Every row filled, preceded by a terminator, with sorted runs separated by white
    // inside [0, width), ending at its end pointer and holding the terminator only as
    // its last entry.
    bool AreRowsValid(int width) const {
        if (rowsFilled != rows.Size()) {
            return false;
        }
        for (int row = 0; row < rows.Size(); row++) {
            const TEntry* entry = rows[row].start;
            if (entry == nullptr || !TTraits::RunOf(*(entry - 1)).IsTerminator()) {
                return false;
            }
            int previousEnd = -1;
            for (; entry < rows[row].end - 1; entry++) {
                const RLELine::CRun run = TTraits::RunOf(*entry);
                if (run.IsTerminator() || run.start <= previousEnd || run.start < 0 || run.start >= run.end ||
                    run.end > width) {
                    return false;
                }
                previousEnd = run.end;
            }
            if (entry != rows[row].end - 1 || !TTraits::RunOf(*entry).IsTerminator()) {
                return false;
            }
        }
        return true;
    }

    // Entries per chunk: min(n + 1, largest) for a requested size n; derived from the
    // size otherwise, from b, the most entries one row can need, and c, the entries of
    // the whole image at worst: c when it fits a chunk of 0xFFFC bytes; else b plus a
    // 32nd of c (at least a chunk of 0xFFFC bytes); b plus the largest chunk for huge images.
    static int ComputeChunkSize(int width, int height, int requested) {
        const int entryBytes = static_cast<int>(sizeof(TEntry));
        const int smallChunkEntries = smallChunkBytes / entryBytes;
        const int hugeImageParts = hugeImageBytes / entryBytes;
        const int largestChunkEntries = largestChunkBytes / entryBytes;
        if (requested != DefaultChunkSize) {
            return std::min(requested + 1, largestChunkEntries);
        }
        const int rowEntries = (width + 3) / 2;
        const long long imageEntries = static_cast<long long>(height) * rowEntries + 1;
        if (imageEntries <= smallChunkEntries) {
            return static_cast<int>(imageEntries);
        }
        if (imageEntries / largeImageParts < hugeImageParts) {
            return rowEntries + std::max(static_cast<int>(imageEntries / largeImageParts), smallChunkEntries);
        }
        return rowEntries + largestChunkEntries;
    }

private:
    static constexpr int smallChunkBytes = 0xFFFC;
    static constexpr int largeImageParts = 32;
    static constexpr int hugeImageBytes = 0x40000;
    static constexpr int largestChunkBytes = 0x3FFFC;

    struct CRowSpan {
        TEntry* start = nullptr;
        TEntry* end = nullptr;
    };
    struct CChunk {
        TEntry* memory;
        int capacity;
        int used;
    };

    int rowsFilled = 0;
    OxObj::CArray<CRowSpan> rows;
    int chunkSize;
    // Most images fit one chunk: the list of chunks needs no allocation of its own.
    OxObj::CInlineBufferArray<CChunk, 2> chunks;
    int currentChunk = -1;
    TEntry* pendingRow = nullptr;
};
