// CUnicodeSet: pages of 1024 bits from the default 128-byte block pool.

#include "OxObj/UnicodeSet.h"

#include <cstring>

#include "OxObj/Memory.h"

namespace OxObj {

namespace {

// 1024 / 32 = 32 words, so 128 bytes a page; Page and the copies write that many bytes into one
// pool block.
constexpr int wordsPerPage = CUnicodeSet::UnitsPerPage / 32;
constexpr size_t pageBytes = wordsPerPage * sizeof(DWORD);
static_assert(pageBytes == DefaultBlockPoolBlockSize, "a set page is one block of the default pool");

} // namespace

// A null page stands for 1024 absent characters, so an empty set owns no memory from the pool.
CUnicodeSet::CUnicodeSet() {
    for (DWORD*& page : pages) {
        page = nullptr;
    }
}

// The default constructor runs first, since Add tests the page pointers for null.
CUnicodeSet::CUnicodeSet(const WCHAR* members) : CUnicodeSet() { Add(members); }

CUnicodeSet::CUnicodeSet(const CUnicodeSet& other) : CUnicodeSet() { *this = other; }

// The pages change owner and other is left a valid empty set.
CUnicodeSet::CUnicodeSet(CUnicodeSet&& other) noexcept {
    for (int i = 0; i < PageCount; i++) {
        pages[i] = other.pages[i];
        other.pages[i] = nullptr;
    }
}

CUnicodeSet::~CUnicodeSet() { FreePages(); }

CUnicodeSet& CUnicodeSet::operator=(const CUnicodeSet& other) {
    // Copying a page onto itself would be an overlapping memcpy.
    if (this == &other) {
        return *this;
    }
    for (int i = 0; i < PageCount; i++) {
        if (other.pages[i] != nullptr) {
            std::memcpy(Page(i), other.pages[i], pageBytes);
        } else if (pages[i] != nullptr) {
            DefaultBlockPoolFree(pages[i]);
            pages[i] = nullptr;
        }
    }
    return *this;
}

// Swaps the pages, so other ends up with this set's former ones and frees them in its destructor.
CUnicodeSet& CUnicodeSet::operator=(CUnicodeSet&& other) noexcept {
    if (this != &other) {
        for (int i = 0; i < PageCount; i++) {
            DWORD* mine = pages[i];
            pages[i] = other.pages[i];
            other.pages[i] = mine;
        }
    }
    return *this;
}

void CUnicodeSet::FreePages() {
    for (DWORD*& page : pages) {
        if (page != nullptr) {
            DefaultBlockPoolFree(page);
            page = nullptr;
        }
    }
}

// The page of a range, taken from the pool and zeroed on first use.
DWORD* CUnicodeSet::Page(int index) {
    if (pages[index] == nullptr) {
        auto* page = static_cast<DWORD*>(DefaultBlockPoolAlloc());
        std::memset(page, 0, pageBytes);
        pages[index] = page;
    }
    return pages[index];
}

// For 0x20AC (8364) this is page 8364 / 1024 = 8, word 261 % 32 = 5 and bit 8364 % 32 = 12.
void CUnicodeSet::Add(WCHAR c) { Page(c / UnitsPerPage)[(c / 32) % wordsPerPage] |= DWORD(1) << (c % 32); }

void CUnicodeSet::AddRange(WCHAR first, WCHAR last) {
    // c is wider than WCHAR so that the loop ends for last = 0xFFFF; a WCHAR would wrap to 0 and
    // go on. Nothing is added when first is above last.
    for (unsigned c = first; c <= last; c++) {
        Add(static_cast<WCHAR>(c));
    }
}

void CUnicodeSet::Add(const WCHAR* members) {
    if (members == nullptr) {
        return;
    }
    for (const WCHAR* p = members; *p != 0; p++) {
        Add(*p);
    }
}

// No page is allocated to remove from, and a page whose last bit goes stays allocated.
void CUnicodeSet::Remove(WCHAR c) {
    DWORD* page = pages[c / UnitsPerPage];
    if (page != nullptr) {
        page[(c / 32) % wordsPerPage] &= ~(DWORD(1) << (c % 32));
    }
}

// Keeps the pages for reuse, so AllocatedPages does not change.
void CUnicodeSet::Clear() {
    for (DWORD* page : pages) {
        if (page != nullptr) {
            std::memset(page, 0, pageBytes);
        }
    }
}

bool CUnicodeSet::IsEmpty() const {
    for (const DWORD* page : pages) {
        if (page != nullptr) {
            // An allocated page may be all zero after Remove, Clear or &=, so its words must be
            // looked at.
            for (int w = 0; w < wordsPerPage; w++) {
                if (page[w] != 0) {
                    return false;
                }
            }
        }
    }
    return true;
}

CUnicodeSet& CUnicodeSet::operator|=(const CUnicodeSet& other) {
    if (this == &other) {
        return *this;
    }
    for (int i = 0; i < PageCount; i++) {
        if (other.pages[i] != nullptr) {
            DWORD* page = Page(i);
            for (int w = 0; w < wordsPerPage; w++) {
                page[w] |= other.pages[i][w];
            }
        }
    }
    return *this;
}

CUnicodeSet& CUnicodeSet::operator&=(const CUnicodeSet& other) {
    if (this == &other) {
        return *this;
    }
    for (int i = 0; i < PageCount; i++) {
        if (pages[i] == nullptr) {
            continue;
        }
        // Nothing in this range can be in both sets, so the page goes back to the pool.
        if (other.pages[i] == nullptr) {
            DefaultBlockPoolFree(pages[i]);
            pages[i] = nullptr;
            continue;
        }
        for (int w = 0; w < wordsPerPage; w++) {
            pages[i][w] &= other.pages[i][w];
        }
    }
    return *this;
}

bool CUnicodeSet::operator==(const CUnicodeSet& other) const {
    for (int i = 0; i < PageCount; i++) {
        for (int w = 0; w < wordsPerPage; w++) {
            // A null page compares as zeros: a set that was filled and cleared equals a new one.
            DWORD a = pages[i] != nullptr ? pages[i][w] : 0;
            DWORD b = other.pages[i] != nullptr ? other.pages[i][w] : 0;
            if (a != b) {
                return false;
            }
        }
    }
    return true;
}

// With the set of decimal digits, "12a3" gives 2. The result is -1 when all characters are in the
// set, and for null or empty text.
int CUnicodeSet::FirstExcluding(const WCHAR* text) const {
    if (text == nullptr) {
        return -1;
    }
    for (int i = 0; text[i] != 0; i++) {
        if (!Has(text[i])) {
            return i;
        }
    }
    return -1;
}

int CUnicodeSet::FirstIncluding(const WCHAR* text) const {
    if (text == nullptr) {
        return -1;
    }
    for (int i = 0; text[i] != 0; i++) {
        if (Has(text[i])) {
            return i;
        }
    }
    return -1;
}

int CUnicodeSet::AllocatedPages() const {
    int count = 0;
    for (const DWORD* page : pages) {
        count += page != nullptr ? 1 : 0;
    }
    return count;
}

// The built-in sets are made on first use and never destroyed, so that they
// stay usable while other static objects are torn down at process end. They
// are made under the default memory manager: a first use inside a call with a
// private heap must not leave them in memory that dies with the call.
namespace {

template <class TMake>
const CUnicodeSet* MakeBuiltInSet(TMake make) {
    CMemoryManagerSwitcher defaultManager(nullptr);
    return make();
}

} // namespace

// These are the blanks of CUnicodeString::IsSpace, so Trim removes the no-break space 0x00A0 too.
// They lie in pages 0, 5, 8 and 12, hence four blocks.
const CUnicodeSet& BlankCharacters() {
    static const CUnicodeSet* blanks = MakeBuiltInSet([] {
        auto* set = new CUnicodeSet();
        set->AddRange(0x0009, 0x000D);
        set->Add(0x0020);
        set->Add(0x0085);
        set->Add(0x00A0);
        set->Add(0x1680);
        set->AddRange(0x2000, 0x200A);
        set->Add(0x2028);
        set->Add(0x2029);
        set->Add(0x202F);
        set->Add(0x3000);
        return set;
    });
    return *blanks;
}

const CUnicodeSet& DecimalDigits() {
    static const CUnicodeSet* digits = MakeBuiltInSet([] { return new CUnicodeSet(u"0123456789"); });
    return *digits;
}

// Holds both slashes and the colon, so it suits a single file name, not a path.
const CUnicodeSet& FileNameForbiddenCharacters() {
    static const CUnicodeSet* forbidden = MakeBuiltInSet([] { return new CUnicodeSet(u"*?<>:\"|\\/"); });
    return *forbidden;
}

} // namespace OxObj
