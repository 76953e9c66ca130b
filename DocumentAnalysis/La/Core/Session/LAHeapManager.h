// The private memory of one analysis call: a private heap that is thrown
// away in one step when the call ends, and four fixed-size block pools for
// the very frequent small objects of the analysis.
#pragma once

#include <atomic>

#include "OxObj/Memory.h"

// A memory manager over a private heap: every block it gives out is kept on
// one list, so that Destroy frees the whole heap at once.
class CLAPrivateHeap : public OxObj::IMemoryManager {
public:
    CLAPrivateHeap() = default;
    ~CLAPrivateHeap() override;
    CLAPrivateHeap(const CLAPrivateHeap&) = delete;
    CLAPrivateHeap& operator=(const CLAPrivateHeap&) = delete;

    // Gives the manager a heap; a heap already there is an internal error.
    void Create();
    // Non-null while the manager has a heap.
    const void* Handle() const { return created ? this : nullptr; }
    // Frees every block still allocated and drops the heap.
    void Destroy(bool freeAll);
    // Blocks allocated and not freed yet.
    int BlockCount() const { return blockCount; }

    // A block; without a heap an internal error. Never null.
    void* Alloc(size_t size) override;
    void Free(void* block) override;

private:
    struct CBlockLink;
    CBlockLink* blocks = nullptr;
    int blockCount = 0;
    bool created = false;
};

// The four block sizes of the call's pools. Each pool is the current block
// manager of the type it serves while the call runs; the sizes are those of
// the packed records, widened where a type holds pointers.
enum TLABlockPool {
    LBP_Link36 = 0,   // component records shared by image objects (CConnectedComponent)
    LBP_Entry12 = 1,  // the nodes of component lists
    LBP_Simple80 = 2, // simple image objects (CSimpleImageObject)
    LBP_Old96 = 3,    // old image objects of the legacy pipeline (COldImageObject)
    LBP_Count = 4
};

// The current pool of one block size (null outside a call).
OxObj::CBlockManager* GetCurrentBlockPool(TLABlockPool pool);

// The library's one private heap; it owns memory only while a call runs.
CLAPrivateHeap& GetLAPrivateHeap();

// The memory manager that was current when the most recent call's private
// memory was created (null before the first call).
OxObj::IMemoryManager* GetRememberedCallerMemoryManager();

// Whether an analysis call holds the private memory now.
bool IsAnalysisCallRunning();

// The manager under which objects for the host are made: the remembered
// caller's manager while a call runs; between calls the thread's current one,
// since a remembered manager may be gone by then.
OxObj::IMemoryManager* GetCallerMemoryManager();

// Makes the caller's manager current for the lifetime of the object.
class CCallerMemoryScope {
public:
    CCallerMemoryScope() : switcher(GetCallerMemoryManager()) {}
    CCallerMemoryScope(const CCallerMemoryScope&) = delete;
    CCallerMemoryScope& operator=(const CCallerMemoryScope&) = delete;

private:
    OxObj::CMemoryManagerSwitcher switcher;
};

// Makes the private heap current while a call runs (for host callbacks into
// library objects); does nothing between calls.
class CPrivateHeapScope {
public:
    CPrivateHeapScope();
    CPrivateHeapScope(const CPrivateHeapScope&) = delete;
    CPrivateHeapScope& operator=(const CPrivateHeapScope&) = delete;

private:
    OxObj::CMemoryManagerSwitcher switcher;
};

// The private memory of one call. Construction claims the calling thread's
// call slot (a second call on the same thread, from inside the first, is an
// internal error before any of its state is touched; calls on other threads
// have slots, pools and heaps of their own), creates the four pools,
// installs each as the block manager of the type it serves, creates the
// private heap and remembers the caller's manager. Destruction destroys the
// heap with everything in it, puts the previous pools and type managers back
// and frees the slot. Outside a call the pooled types come from the current
// memory manager. A block goes back to the manager installed when it is
// freed, so no pooled object may cross the start or the end of a call.
class CLAHeapManager {
public:
    CLAHeapManager();
    ~CLAHeapManager();
    CLAHeapManager(const CLAHeapManager&) = delete;
    CLAHeapManager& operator=(const CLAHeapManager&) = delete;

private:
    // The type one pool serves: its object size and its block-manager slot.
    struct CPooledType {
        size_t objectSize;
        OxObj::IMemoryManager* (*currentManager)();
        void (*installManager)(OxObj::IMemoryManager* manager);
    };
    template <class T>
    static CPooledType PooledTypeOf();

    // One pool with the pool of its size and the manager of its type that
    // were current before it. Blocks have the given size, or the type's size
    // where that is larger; a page holds 1024 blocks.
    class CPool {
    public:
        CPool(TLABlockPool pool, int blockSize, const CPooledType& type);
        ~CPool();
        CPool(const CPool&) = delete;
        CPool& operator=(const CPool&) = delete;

    private:
        TLABlockPool pool;
        CPooledType type;
        OxObj::CBlockManager manager;
        OxObj::CBlockManager* previous;
        OxObj::IMemoryManager* previousTypeManager;
    };

    // Claims the call slot first, so that a refused call changes nothing.
    struct CCallSlot {
        CCallSlot();
        ~CCallSlot();
    };

    CCallSlot slot;
    CPool pool1;
    CPool pool2;
    CPool pool3;
    CPool pool4;
};
