// The pool of equal blocks.
#include "OxObj/Memory.h"

#include "OxObj/Exception.h"

namespace OxObj {

namespace {

// A pool cuts large pages into equal slots and threads a list of freed slots through the slots
// themselves. Alloc takes a freed slot first, then the next unused one in the newest page, and
// only then starts another page. When the bytes in use fall to zero, Free moves the pages to a
// spare list for StartPage to reuse. Pages go back to their memory manager only in the destructor.
constexpr int slotAlignment = 8;
constexpr int pageHeaderSize = 8;
// Pages of this size or more come from virtual memory.
constexpr int virtualMemoryPageSize = 65536;

// For values that are not negative: 20 with multiple 8 gives 27 / 8 * 8 = 24.
int RoundUp(int value, int multiple) { return (value + multiple - 1) / multiple * multiple; }

} // namespace

// A page: the link to the next page in its 8-byte header, then the payload.
struct CBlockManager::CPage {
    CPage* next;
    unsigned char* Payload() { return reinterpret_cast<unsigned char*>(this) + pageHeaderSize; }
};
// The payload begins right behind the link, so the header must be exactly one pointer.
static_assert(sizeof(void*) == pageHeaderSize);

// A slot has at least 8 bytes, since a freed one must hold the list link. Block size 20 and page
// size 1000 give slots of 24 and a payload of 992, rounded up to 1008 so that 42 slots fit
// exactly.
CBlockManager::CBlockManager(int blockSize, int pageSize) : blockSize(blockSize) {
    slotSize = blockSize <= slotAlignment ? slotAlignment : RoundUp(blockSize, slotAlignment);
    int payload = pageSize - pageHeaderSize;
    if (payload < slotSize) {
        payload = slotSize;
    }
    pagePayload = RoundUp(payload, slotSize);
}

CBlockManager::~CBlockManager() {
    FreePages(usedPages);
    FreePages(sparePages);
}

// Depends only on a size fixed in the constructor, so pages are freed through the same manager
// that supplied them.
bool CBlockManager::UsesVirtualMemory() const { return pagePayload + pageHeaderSize >= virtualMemoryPageSize; }

void CBlockManager::FreePages(CPage* pages) {
    IMemoryManager* manager = UsesVirtualMemory() ? GetVirtualMemoryManager() : GetRuntimeHeapManager();
    while (pages) {
        CPage* next = pages->next;
        manager->Free(pages);
        pages = next;
    }
}

void CBlockManager::StartPage() {
    CPage* page = sparePages;
    if (page) {
        sparePages = page->next;
    } else {
        IMemoryManager* manager = UsesVirtualMemory() ? GetVirtualMemoryManager() : GetRuntimeHeapManager();
        page = static_cast<CPage*>(manager->Alloc(static_cast<size_t>(pagePayload) + pageHeaderSize));
        pagesAllocated++;
    }
    page->next = usedPages;
    usedPages = page;
    // The offset belongs to the head of usedPages, the only page still being cut.
    offset = 0;
}

void* CBlockManager::Alloc(size_t size) {
    // Any size up to the block size gets a full slot.
    if (size > static_cast<size_t>(blockSize > 0 ? blockSize : 0)) {
        OX_INTERNAL_ERROR_AT("Alloc.h", 602);
        return nullptr;
    }
    return Alloc();
}

void* CBlockManager::Alloc() {
    if (freeList) {
        void* block = freeList;
        freeList = *static_cast<void**>(block);
        // The counters work in block sizes, not in the rounded slot sizes.
        bytesOnFreeList -= blockSize;
        bytesInUse += blockSize;
        return block;
    }
    if (!usedPages || offset + slotSize > pagePayload) {
        StartPage();
    }
    void* block = usedPages->Payload() + offset;
    offset += slotSize;
    bytesInUse += blockSize;
    return block;
}

void CBlockManager::Free(void* block) {
    if (!block) {
        return;
    }
    *static_cast<void**>(block) = freeList;
    freeList = block;
    bytesOnFreeList += blockSize;
    bytesInUse -= blockSize;
    if (bytesInUse > 0) {
        return;
    }
    // The last block came back: every page becomes a spare, kept for the next fill.
    freeList = nullptr;
    // The free list is dropped first because its links lie inside these pages, which will be cut
    // again from the start.
    while (usedPages) {
        CPage* next = usedPages->next;
        usedPages->next = sparePages;
        sparePages = usedPages;
        usedPages = next;
    }
    offset = 0;
    bytesOnFreeList = 0;
    bytesInUse = 0;
}

} // namespace OxObj
