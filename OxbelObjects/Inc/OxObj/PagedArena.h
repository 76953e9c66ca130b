// CPagedArena: memory handed out from fixed-size pages without per-allocation
// bookkeeping; pages are never returned one by one, only the unused tail or
// all of them at once.
#pragma once

#include "OxObj/Array.h"

namespace OxObj {

class CPagedArena {
public:
    explicit CPagedArena(int pageSize);
    CPagedArena(const CPagedArena&) = delete;
    CPagedArena& operator=(const CPagedArena&) = delete;
    ~CPagedArena() { FreeAll(); }

    // bytes (rounded up to 8 to keep blocks aligned) from the current page when
    // they fit, else from the next page. More than a page is an internal error.
    void* Alloc(int bytes);
    // Advances to the next page (allocating one when none is left there) and
    // sets its used count to 0.
    void NextPage();
    // Frees the pages after the current one.
    void FreeUnusedPages();
    // Frees every page and the page array; no page is current.
    void FreeAll();

    int PageSize() const { return pageSize; }
    // Index of the current page; -1 when none.
    int CurrentPage() const { return current; }
    int PageCount() const { return pages.Size(); }
    int UsedBytes(int page) const { return pages[page].used; }

private:
    struct CPageEntry {
        char* page;
        int used;
    };

    int pageSize;
    int current = -1;
    CArray<CPageEntry> pages;
};

} // namespace OxObj
