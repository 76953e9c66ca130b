// Bit sets.

#include "OxObj/BitSet.h"

#include "OxObj/Exception.h"

namespace OxObj {

namespace {

// The code holds two bit sets and the table of bit counts that both use for counting. One set
// keeps a flat array of 32-bit words; the other keeps a linked list of four-word pages in
// ascending page number, so wide gaps cost no storage. In both, a bit index splits into a word
// (index >> 5) and a place in it (index & 31), after the paged set has first divided by
// BitsPerPage. Setting a bit may add storage, while resetting and searching do not. The searches
// return -1 when nothing is left, so a walk passes each result back in until it gets -1.
constexpr unsigned char BitCount(int byte) {
    return static_cast<unsigned char>((byte & 1) + (byte >> 1 & 1) + (byte >> 2 & 1) + (byte >> 3 & 1) +
                                      (byte >> 4 & 1) + (byte >> 5 & 1) + (byte >> 6 & 1) + (byte >> 7 & 1));
}

// Lowest set bit of a non-zero word.
int LowestBit(DWORD word) { return __builtin_ctz(word); }

// Highest set bit of a non-zero word.
int HighestBit(DWORD word) { return 31 - __builtin_clz(word); }

// Adds the table counts of the four bytes: 0x00000103 gives 2 + 1 + 0 + 0 = 3. The top byte needs
// no mask because the word is unsigned and the shift brings in zeros.
int WordBitCount(DWORD word) {
    return BitSetElementsTable[word & 0xFF] + BitSetElementsTable[word >> 8 & 0xFF] +
           BitSetElementsTable[word >> 16 & 0xFF] + BitSetElementsTable[word >> 24];
}

} // namespace

// Entry n is the number of ones in n, so entry 7 is 3. Each macro level repeats the one below it
// four times, from 4 entries to 16, 64 and 256. The argument has no parentheses inside the macros,
// which works because it is only ever added to.
const unsigned char BitSetElementsTable[256] = {
#define OX_COUNTS4(n) BitCount(n), BitCount(n + 1), BitCount(n + 2), BitCount(n + 3)
#define OX_COUNTS16(n) OX_COUNTS4(n), OX_COUNTS4(n + 4), OX_COUNTS4(n + 8), OX_COUNTS4(n + 12)
#define OX_COUNTS64(n) OX_COUNTS16(n), OX_COUNTS16(n + 16), OX_COUNTS16(n + 32), OX_COUNTS16(n + 48)
        OX_COUNTS64(0), OX_COUNTS64(64), OX_COUNTS64(128), OX_COUNTS64(192)
#undef OX_COUNTS64
#undef OX_COUNTS16
#undef OX_COUNTS4
};

// CDynamicBitSet

CDynamicBitSet& CDynamicBitSet::operator=(const CDynamicBitSet& other) {
    if (this == &other) {
        return *this;
    }
    int length = other.words.Size();
    if (words.Capacity() < length) {
        words.Grow(length);
    }
    words.SetSize(length);
    // Each word up to the new size is overwritten, so old contents of this set cannot survive.
    for (int i = 0; i < length; i++) {
        words[i] = other.words.Ptr()[i];
    }
    return *this;
}

// The length is in words, not bits, and can only stay or rise: a smaller count is an internal
// error and leaves the set as it was. Bit 70 needs three words.
void CDynamicBitSet::SetLength(int wordCount) {
    if (wordCount < words.Size()) {
        OX_INTERNAL_ERROR();
        return;
    }
    words.SetSize(wordCount);
}

// Grows the array just far enough for the bit. Bit 70 goes to word 2 at place 6, so a shorter set
// becomes three words long.
void CDynamicBitSet::Set(int bit) {
    if (bit < 0) {
        OX_INTERNAL_ERROR();
        return;
    }
    int word = bit >> 5;
    if (word >= words.Size()) {
        // The OR below needs the added words to start as zero.
        words.SetSize(word + 1);
    }
    words.Ptr()[word] |= DWORD(1) << (bit & 31);
}

// A bit outside the array is already absent, so it is ignored and the array does not grow. The
// word index of a negative bit is worked out but not used.
void CDynamicBitSet::Reset(int bit) {
    int word = bit >> 5;
    if (bit >= 0 && word < words.Size()) {
        words.Ptr()[word] &= ~(DWORD(1) << (bit & 31));
    }
}

// The length stays, so later bits in the same range need no growth.
void CDynamicBitSet::ClearAll() {
    for (int i = 0; i < words.Size(); i++) {
        words.Ptr()[i] = 0;
    }
}

// Looks at contents, not length: a set of zero words is as empty as one without words.
bool CDynamicBitSet::IsEmpty() const {
    for (int i = 0; i < words.Size(); i++) {
        if (words.Ptr()[i] != 0) {
            return false;
        }
    }
    return true;
}

int CDynamicBitSet::Count() const {
    int count = 0;
    for (int i = 0; i < words.Size(); i++) {
        count += WordBitCount(words.Ptr()[i]);
    }
    return count;
}

CDynamicBitSet& CDynamicBitSet::operator|=(const CDynamicBitSet& other) {
    if (this == &other) {
        return *this;
    }
    // Only a longer operand makes this set grow. Words beyond the operand's end keep their bits.
    if (words.Size() < other.words.Size()) {
        words.SetSize(other.words.Size());
    }
    for (int i = 0; i < other.words.Size(); i++) {
        words.Ptr()[i] |= other.words.Ptr()[i];
    }
    return *this;
}

// Only words present in both sets matter: past the other's end there is nothing to remove, and
// past this set's end nothing to remove it from.
void CDynamicBitSet::Subtract(const CDynamicBitSet& other) {
    int common = words.Size() < other.words.Size() ? words.Size() : other.words.Size();
    if (this == &other) {
        ClearAll();
        return;
    }
    for (int i = 0; i < common; i++) {
        words.Ptr()[i] &= ~other.words.Ptr()[i];
    }
}

// Finds the first set bit strictly after the given one; a negative argument starts at bit 0. With
// bits 3 and 40 set, asking after 3 masks word 0 from place 4 and gets zero, then finds place 8 in
// word 1 and returns 40.
int CDynamicBitSet::FindNextSet(int bit) const {
    int start = bit + 1;
    if (start < 0) {
        start = 0;
    }
    int word = start >> 5;
    if (word >= words.Size()) {
        return -1;
    }
    // Only the first word is masked, to drop places below the start; later words count in full.
    DWORD bits = words.Ptr()[word] & (~DWORD(0) << (start & 31));
    for (;;) {
        if (bits != 0) {
            return word * 32 + LowestBit(bits);
        }
        if (++word >= words.Size()) {
            return -1;
        }
        bits = words.Ptr()[word];
    }
}

// Finds the last set bit strictly below the given one. With bits 3 and 40 set, asking below 40
// makes last 39, so word 1 is cut to its low 8 places, which leaves out bit 40; word 0 then yields
// 3.
int CDynamicBitSet::FindPreviousSet(int bit) const {
    if (bit <= 0 || words.Size() == 0) {
        return -1;
    }
    int last = bit - 1; // the highest bit that may be returned
    int word = last >> 5;
    DWORD bits;
    // A start beyond the array falls back to the last word, taken whole since all its bits lie
    // below the start.
    if (word >= words.Size()) {
        word = words.Size() - 1;
        bits = words.Ptr()[word];
    } else {
        int shift = 31 - (last & 31);
        bits = words.Ptr()[word] & (~DWORD(0) >> shift);
    }
    for (;;) {
        if (bits != 0) {
            return word * 32 + HighestBit(bits);
        }
        if (--word < 0) {
            return -1;
        }
        bits = words.Ptr()[word];
    }
}

// CDynamicPagedBitSet

int CDynamicPagedBitSet::CPage::GetCount() const {
    int count = 0;
    // Byte order does not matter here, as only the sum of the byte counts is used.
    const auto* bytes = reinterpret_cast<const unsigned char*>(bits);
    for (size_t i = 0; i < sizeof(bits); i++) {
        count += BitSetElementsTable[bytes[i]];
    }
    return count;
}

// The position and the result are relative to the page. Only the word holding the position is
// masked, and a position past the fourth word returns -1 without reading any.
int CDynamicPagedBitSet::CPage::FindFrom(int position) const {
    for (int word = position >> 5; word < 4; word++) {
        DWORD value = bits[word];
        if (word == position >> 5) {
            value &= ~DWORD(0) << (position & 31);
        }
        if (value != 0) {
            return word * 32 + LowestBit(value);
        }
    }
    return -1;
}

// The copy draws its pages from the source's allocator.
CDynamicPagedBitSet::CDynamicPagedBitSet(const CDynamicPagedBitSet& other) : allocator(other.allocator) {
    *this = other;
}

// Takes over the page list without copying; the source is left empty but keeps its allocator.
CDynamicPagedBitSet::CDynamicPagedBitSet(CDynamicPagedBitSet&& other) noexcept
    : first(other.first), allocator(other.allocator) {
    other.first = nullptr;
}

// Copies page by page with this set's own allocator, which is not replaced by the other's.
CDynamicPagedBitSet& CDynamicPagedBitSet::operator=(const CDynamicPagedBitSet& other) {
    if (this == &other) {
        return *this;
    }
    Empty();
    // The tail is the address of the link to fill next, so pages are appended in order and the
    // list ends in null after each step.
    CPage** tail = &first;
    for (const CPage* page = other.first; page != nullptr; page = page->next) {
        CPage* copy = NewPage(page->number, nullptr);
        for (int w = 0; w < 4; w++) {
            copy->bits[w] = page->bits[w];
        }
        *tail = copy;
        tail = &copy->next;
    }
    return *this;
}

CDynamicPagedBitSet& CDynamicPagedBitSet::operator=(CDynamicPagedBitSet&& other) noexcept {
    if (this != &other) {
        // The old pages must go before the allocator is replaced, since they have to return to the
        // one they came from.
        Empty();
        first = other.first;
        allocator = other.allocator;
        other.first = nullptr;
    }
    return *this;
}

// The block is raw storage, so every field is filled in here. The caller stores the page in the
// list at its ordered place.
CDynamicPagedBitSet::CPage* CDynamicPagedBitSet::NewPage(int number, CPage* next) {
    void* block = allocator != nullptr ? allocator->Alloc(sizeof(CPage)) : doAlloc(sizeof(CPage));
    auto* page = static_cast<CPage*>(block);
    page->next = next;
    page->number = number;
    for (DWORD& word : page->bits) {
        word = 0;
    }
    return page;
}

// Repeats the choice made in NewPage, so the allocator must not change while the set has pages.
void CDynamicPagedBitSet::FreePage(CPage* page) {
    if (allocator != nullptr) {
        allocator->Free(page);
    } else {
        doFree(page);
    }
}

void CDynamicPagedBitSet::Empty() {
    CPage* page = first;
    first = nullptr;
    while (page != nullptr) {
        // The link is read before the page that holds it is freed.
        CPage* next = page->next;
        FreePage(page);
        page = next;
    }
}

bool CDynamicPagedBitSet::Has(int bit) const {
    if (bit < 0) {
        return false;
    }
    int number = bit / BitsPerPage;
    // Ascending order lets the walk stop at the first page with a higher number.
    for (const CPage* page = first; page != nullptr && page->number <= number; page = page->next) {
        if (page->number == number) {
            int offset = bit % BitsPerPage;
            return (page->bits[offset >> 5] >> (offset & 31) & 1u) != 0;
        }
    }
    return false;
}

void CDynamicPagedBitSet::Set(int bit) {
    if (bit < 0) {
        OX_INTERNAL_ERROR();
        return;
    }
    int number = bit / BitsPerPage;
    // Walking the address of the link, not the page, makes insertion at the head, in the middle
    // and at the end one case. A page is added only if its number is missing, so numbers stay
    // unique and ordered.
    CPage** link = &first;
    while (*link != nullptr && (*link)->number < number) {
        link = &(*link)->next;
    }
    if (*link == nullptr || (*link)->number != number) {
        *link = NewPage(number, *link);
    }
    int offset = bit % BitsPerPage;
    (*link)->bits[offset >> 5] |= DWORD(1) << (offset & 31);
}

void CDynamicPagedBitSet::Reset(int bit) {
    if (bit < 0) {
        return;
    }
    int number = bit / BitsPerPage;
    for (CPage* page = first; page != nullptr && page->number <= number; page = page->next) {
        if (page->number == number) {
            int offset = bit % BitsPerPage;
            // The page stays in the list even if this was its last bit.
            page->bits[offset >> 5] &= ~(DWORD(1) << (offset & 31));
            return;
        }
    }
}

bool CDynamicPagedBitSet::IsEmpty() const {
    for (const CPage* page = first; page != nullptr; page = page->next) {
        // Pages may hold only zeros after a Reset, so having pages does not prove that bits are
        // set.
        if ((page->bits[0] | page->bits[1] | page->bits[2] | page->bits[3]) != 0) {
            return false;
        }
    }
    return true;
}

int CDynamicPagedBitSet::Count() const {
    int count = 0;
    for (const CPage* page = first; page != nullptr; page = page->next) {
        count += page->GetCount();
    }
    return count;
}

// Counts zeroed pages too, so it measures storage and not contents.
int CDynamicPagedBitSet::PageCount() const {
    int count = 0;
    for (const CPage* page = first; page != nullptr; page = page->next) {
        count++;
    }
    return count;
}

CDynamicPagedBitSet& CDynamicPagedBitSet::operator|=(const CDynamicPagedBitSet& other) {
    if (this == &other) {
        return *this;
    }
    // Both lists are ordered, so the link moves only forward and one pass merges them.
    CPage** link = &first;
    for (const CPage* page = other.first; page != nullptr; page = page->next) {
        while (*link != nullptr && (*link)->number < page->number) {
            link = &(*link)->next;
        }
        if (*link == nullptr || (*link)->number != page->number) {
            *link = NewPage(page->number, *link);
        }
        for (int w = 0; w < 4; w++) {
            (*link)->bits[w] |= page->bits[w];
        }
    }
    return *this;
}

int CDynamicPagedBitSet::FindFirst() const {
    for (const CPage* page = first; page != nullptr; page = page->next) {
        int found = page->FindFrom(0);
        // A zeroed page has no result, and the search moves on to the next.
        if (found >= 0) {
            return page->number * BitsPerPage + found;
        }
    }
    return -1;
}

int CDynamicPagedBitSet::FindNext(int position) const {
    if (position < -1) {
        position = -1;
    }
    // Page -1 lies below every real page, so a search from -1 begins each page at its first bit.
    int number = position < 0 ? -1 : position / BitsPerPage;
    for (const CPage* page = first; page != nullptr; page = page->next) {
        if (page->number < number) {
            continue; // pages below the position's page
        }
        // The search begins one place after the position, but only in the position's own page. If
        // the position is that page's last bit, the start reaches BitsPerPage and the page is
        // skipped.
        int start = page->number == number ? position % BitsPerPage + 1 : 0;
        if (start >= BitsPerPage) {
            continue;
        }
        int found = page->FindFrom(start);
        if (found >= 0) {
            return page->number * BitsPerPage + found;
        }
    }
    return -1;
}

} // namespace OxObj
