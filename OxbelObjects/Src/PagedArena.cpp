// Paged arena.

#include "OxObj/PagedArena.h"

#include "OxObj/Exception.h"

namespace OxObj {

namespace {

constexpr int blockAlignment = 8;

} // namespace

CPagedArena::CPagedArena(int pageSize) : pageSize(pageSize) {
    if (pageSize <= 0) {
        OX_INTERNAL_ERROR();
        this->pageSize = 4096;
    }
}

// Moves on by one page. A page already held past current is taken again before doAlloc is asked
// for another, and its used count restarts at 0.
void CPagedArena::NextPage() {
    int next = current + 1;
    if (next >= pages.Size()) {
        char* page = static_cast<char*>(doAlloc(static_cast<size_t>(pageSize)));
        pages.Add(CPageEntry{page, 0});
    }
    current = next;
    pages[current].used = 0;
}

// Sizes are rounded up to a multiple of 8: 13 bytes become 20 / 8 * 8 = 16. A block lies within
// one page, so a request above pageSize is refused.
void* CPagedArena::Alloc(int bytes) {
    int size = (bytes + blockAlignment - 1) / blockAlignment * blockAlignment;
    if (bytes < 0 || size > pageSize) {
        OX_INTERNAL_ERROR();
        return nullptr;
    }
    if (current < 0 || pages[current].used + size > pageSize) {
        NextPage();
    }
    CPageEntry& entry = pages[current];
    void* block = entry.page + entry.used;
    entry.used += size;
    return block;
}

// Pages up to current stay; with current at -1 the whole list goes.
void CPagedArena::FreeUnusedPages() {
    for (int i = current + 1; i < pages.Size(); i++) {
        doFree(pages[i].page);
    }
    pages.SetSize(current + 1);
}

void CPagedArena::FreeAll() {
    current = -1;
    for (int i = 0; i < pages.Size(); i++) {
        doFree(pages[i].page);
    }
    pages.FreeBuffer();
}

} // namespace OxObj
