// Memory managers: every block remembers the manager that produced it, so a
// block always goes back to its own manager whatever manager is current when
// it is freed. A thread may switch a private manager in for a stretch of code.
#pragma once

#include <cstddef>

namespace OxObj {

// A pluggable allocator. Alloc never returns null: it raises the memory
// exception when nothing is left; Free ignores null.
class IMemoryManager {
public:
    virtual ~IMemoryManager() = default;
    virtual void* Alloc(size_t size) = 0;
    virtual void Free(void* block) = 0;
};

// Size of the header that doAlloc writes in front of every block. Its first
// word is the manager that produced the block; 16 bytes keep the 16-byte
// alignment that operator new owes on this platform.
constexpr size_t MemoryBlockHeaderSize = 16;

// Allocates size bytes from the thread's current manager (the runtime heap
// manager unless a manager is switched in and the debug flag
// EnableHeapSwitching is set). Throws CMemoryException* when memory is out.
void* doAlloc(size_t size);

// Returns a block of doAlloc to the manager named in its header; null is ignored.
void doFree(void* block);

// The language run time's heap (malloc); the default manager of every thread.
class CRuntimeHeapManager : public IMemoryManager {
public:
    constexpr CRuntimeHeapManager() = default;
    void* Alloc(size_t size) override;
    void Free(void* block) override;
};

// Fresh committed virtual memory for every block, released as a whole.
class CVirtualMemoryManager : public IMemoryManager {
public:
    constexpr CVirtualMemoryManager() = default;
    void* Alloc(size_t size) override;
    void Free(void* block) override;
};

// The process-wide instances; they live until the process ends.
IMemoryManager* GetRuntimeHeapManager();
IMemoryManager* GetVirtualMemoryManager();

// A pool of equal blocks carved from pages. Not locked: use it from one
// thread at a time. Pages of payload + 8 below 65536 bytes come from the
// runtime heap, larger ones from virtual memory; they are kept for reuse
// until the pool is destroyed. Blocks are 8-byte aligned. A pool switched in
// as the current manager receives doAlloc's requests, which are the object
// size plus MemoryBlockHeaderSize.
class CBlockManager : public IMemoryManager {
public:
    CBlockManager(int blockSize, int pageSize);
    ~CBlockManager() override;
    CBlockManager(const CBlockManager&) = delete;
    CBlockManager& operator=(const CBlockManager&) = delete;

    // A block; a size above the block size is an internal error.
    void* Alloc(size_t size) override;
    // A block of the pool's block size.
    void* Alloc();
    void Free(void* block) override;

    int BlockSize() const { return blockSize; }
    int SlotSize() const { return slotSize; }
    int PagePayload() const { return pagePayload; }
    int BytesInUse() const { return bytesInUse; }
    int BytesOnFreeList() const { return bytesOnFreeList; }
    // Pages taken from a manager over the pool's life (reused pages not counted).
    int PagesAllocated() const { return pagesAllocated; }
    // Whether the pool's pages come from the virtual-memory manager.
    bool UsesVirtualMemory() const;

private:
    struct CPage;
    void StartPage();
    void FreePages(CPage* pages);

    void* freeList = nullptr;
    CPage* usedPages = nullptr;
    CPage* sparePages = nullptr;
    int offset = 0;
    int bytesOnFreeList = 0;
    int blockSize;
    int slotSize;
    int pagePayload;
    int bytesInUse = 0;
    int pagesAllocated = 0;
};

// Makes a manager current for the calling thread while it lives (null: none,
// that is the default manager); switchers nest strictly.
class CMemoryManagerSwitcher {
public:
    explicit CMemoryManagerSwitcher(IMemoryManager* manager);
    ~CMemoryManagerSwitcher();
    CMemoryManagerSwitcher(const CMemoryManagerSwitcher&) = delete;
    CMemoryManagerSwitcher& operator=(const CMemoryManagerSwitcher&) = delete;

    IMemoryManager* PreviousManager() const { return previous; }
    // The thread's switched-in manager; null when none is.
    static IMemoryManager* CurrentManager();

private:
    IMemoryManager* previous;
};

struct RuntimeHeap;

template <class Heap>
class CAllocatedOn;

// Objects of classes derived from this always come from the runtime heap
// manager, whatever manager the thread has switched in.
template <>
class CAllocatedOn<RuntimeHeap> {
public:
    static void* operator new(size_t size);
    static void operator delete(void* block);
    static void* operator new[](size_t size);
    static void operator delete[](void* block);
    static void* operator new(size_t, void* place) { return place; }
    static void operator delete(void*, void*) {}
};

// String bodies: size classes 32, 64, 128, 256 and 512 bytes from pools,
// larger bodies from the process heap with exactly the size asked. allocated
// receives the size granted; the free names the size given to the allocation
// or the size granted.
void* StringBodyAlloc(int size, int& allocated);
void StringBodyFree(void* block, int size);

// The default pool of 128-byte blocks (pages of character sets).
constexpr int DefaultBlockPoolBlockSize = 128;
void* DefaultBlockPoolAlloc();
void DefaultBlockPoolFree(void* block);

// The library's own bookkeeping: the system process heap, never a switched-in
// manager and without a block header. Throws CMemoryException* when out.
void* ProcessHeapAlloc(size_t size);
void ProcessHeapFree(void* block);

// The reserve of out-of-memory exception objects (64 of them), so that memory
// exhaustion can always be reported without allocating.
constexpr int MemoryExceptionReserveSize = 64;
void* MemoryExceptionReserveAlloc(size_t size);
void MemoryExceptionReserveFree(void* storage);
// Slots of the reserve in use now.
int MemoryExceptionReserveInUse();

} // namespace OxObj
