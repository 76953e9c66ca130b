// Bit sets: CDynamicBitSet (32-bit words, the first one inline; bit i is bit
// i mod 32 of word i / 32) and CDynamicPagedBitSet (pages of 128 bits in a
// list sorted by page number, taken from an allocator the user supplies).
#pragma once

#include <cstdint>

#include "OxObj/Array.h"
#include "OxObj/Memory.h"
#include "Win/Types.h"

namespace OxObj {

// Number of set bits of every byte value.
extern const unsigned char BitSetElementsTable[256];

class CDynamicBitSet {
public:
    CDynamicBitSet() = default;
    CDynamicBitSet(const CDynamicBitSet& other) = default;
    // Moving leaves the source empty.
    CDynamicBitSet(CDynamicBitSet&& other) noexcept = default;
    // The length becomes the source's (growing first when needed); self-assignment does nothing.
    CDynamicBitSet& operator=(const CDynamicBitSet& other);
    CDynamicBitSet& operator=(CDynamicBitSet&& other) noexcept = default;

    // Length in 32-bit words.
    int Length() const { return words.Size(); }
    // Grows to at least the given number of words (new words clear); a length
    // below the current one is an internal error.
    void SetLength(int wordCount);

    bool Has(int bit) const {
        int word = bit >> 5;
        return bit >= 0 && word < words.Size() && (words.Ptr()[word] >> (bit & 31) & 1u) != 0;
    }
    // Sets a bit, growing the set when needed.
    void Set(int bit);
    void Reset(int bit);
    // Clears every bit; the length stays.
    void ClearAll();
    // Length 0.
    void Empty() { words.Empty(); }
    bool IsEmpty() const;
    int Count() const;

    // Grows to the other's length and ORs word by word.
    CDynamicBitSet& operator|=(const CDynamicBitSet& other);
    // Over the words both sets have, clears every bit set in the other.
    void Subtract(const CDynamicBitSet& other);

    // The first set bit after bit (-1 starts at bit 0); -1 when none.
    int FindNextSet(int bit) const;
    // The last set bit below bit; -1 when none (bit 0 gives -1).
    int FindPreviousSet(int bit) const;
    int FindPrevious(int bit) const { return FindPreviousSet(bit); }

    const DWORD* Words() const { return words.Ptr(); }

private:
    CInlineBufferArray<DWORD, 1> words;
};

// A sparse bit set: only pages of 128 bits that hold set bits exist. Pages
// come from the allocator given at construction (null: the current manager
// through doAlloc).
class CDynamicPagedBitSet {
public:
    static constexpr int BitsPerPage = 128;

    struct CPage {
        CPage* next;
        int number;
        DWORD bits[4];

        // Set bits of the page, counted byte by byte.
        int GetCount() const;
        // The first set bit at or after position (0..127) within the page; -1 when none.
        int FindFrom(int position) const;
    };

    explicit CDynamicPagedBitSet(IMemoryManager* allocator = nullptr) : allocator(allocator) {}
    // Copies the pages with the source's allocator.
    CDynamicPagedBitSet(const CDynamicPagedBitSet& other);
    CDynamicPagedBitSet(CDynamicPagedBitSet&& other) noexcept;
    CDynamicPagedBitSet& operator=(const CDynamicPagedBitSet& other);
    CDynamicPagedBitSet& operator=(CDynamicPagedBitSet&& other) noexcept;
    ~CDynamicPagedBitSet() { Empty(); }

    bool Has(int bit) const;
    void Set(int bit);
    // Clears a bit; a page left without bits is kept.
    void Reset(int bit);
    // Returns every page to the allocator.
    void Empty();
    bool IsEmpty() const;
    int Count() const;
    int PageCount() const;

    CDynamicPagedBitSet& operator|=(const CDynamicPagedBitSet& other);

    // -1 for an empty set; else the first set bit.
    int FindFirst() const;
    // The first set bit after position; -1 when none.
    int FindNext(int position) const;

    const CPage* FirstPage() const { return first; }

private:
    CPage* NewPage(int number, CPage* next);
    void FreePage(CPage* page);

    CPage* first = nullptr;
    IMemoryManager* allocator;
};

} // namespace OxObj
