// CUnicodeSet: a set of UTF-16 code units kept as 64 lazily allocated pages of
// 1024 bits (128 bytes from the default block pool); only the pages that hold
// members exist, so a Latin set costs one page.
#pragma once

#include "Win/Types.h"

namespace OxObj {

class CUnicodeSet {
public:
    static constexpr int PageCount = 64;
    static constexpr int UnitsPerPage = 1024;

    CUnicodeSet();
    // Every code unit of the zero-terminated text becomes a member.
    explicit CUnicodeSet(const WCHAR* members);
    CUnicodeSet(const CUnicodeSet& other);
    CUnicodeSet(CUnicodeSet&& other) noexcept;
    // Returns every page to the default pool.
    ~CUnicodeSet();
    CUnicodeSet& operator=(const CUnicodeSet& other);
    CUnicodeSet& operator=(CUnicodeSet&& other) noexcept;

    // Membership: one memory access after the page lookup; false without a page.
    bool Has(WCHAR c) const {
        const DWORD* page = pages[c / UnitsPerPage];
        return page != nullptr && (page[(c / 32) % 32] >> (c % 32) & 1u) != 0;
    }

    void Add(WCHAR c);
    // Adds every unit from first to last, both included.
    void AddRange(WCHAR first, WCHAR last);
    void Add(const WCHAR* members);
    void Remove(WCHAR c);
    // Pages are kept; members are cleared.
    void Clear();
    bool IsEmpty() const;

    // Members of either set.
    CUnicodeSet& operator|=(const CUnicodeSet& other);
    // Members of both sets.
    CUnicodeSet& operator&=(const CUnicodeSet& other);
    bool operator==(const CUnicodeSet& other) const;

    // Index of the first unit of text that is not a member (or is one); -1 when none.
    int FirstExcluding(const WCHAR* text) const;
    int FirstIncluding(const WCHAR* text) const;

    // Number of pages allocated.
    int AllocatedPages() const;

private:
    DWORD* Page(int index);
    void FreePages();

    DWORD* pages[PageCount];
};

// The sets built at start-up (they live until the process ends):
// U+0009-U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029,
// U+202F, U+3000;
const CUnicodeSet& BlankCharacters();
// "0123456789";
const CUnicodeSet& DecimalDigits();
// the characters not allowed in file names: * ? < > : " | \ /
const CUnicodeSet& FileNameForbiddenCharacters();

} // namespace OxObj
