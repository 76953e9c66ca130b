// The global allocation entry and the process-wide managers.
#include "OxObj/Memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

#include "OxObj/Exception.h"
#include "OxObj/Module.h"

namespace OxObj {

namespace {

// Never destroyed: blocks freed by static destructors of any module still
// find their manager.
template <class T>
union CNeverDestroyed {
    constexpr CNeverDestroyed() : value() {}
    ~CNeverDestroyed() {}
    T value;
};

constinit CNeverDestroyed<CRuntimeHeapManager> runtimeHeapManager;
constinit CNeverDestroyed<CVirtualMemoryManager> virtualMemoryManager;

// The thread's switched-in manager; null at thread start.
constinit thread_local IMemoryManager* currentManager = nullptr;

// Each region of the virtual-memory manager starts with its size.
constexpr size_t regionHeaderSize = 16;

IMemoryManager* AllocatingManager() {
    if (currentManager && (GetDebugFlags() & DF_EnableHeapSwitching) != 0) {
        return currentManager;
    }
    return &runtimeHeapManager.value;
}

struct CBlockHeader {
    IMemoryManager* manager;
    void* reserved;
};
static_assert(sizeof(CBlockHeader) == MemoryBlockHeaderSize);

} // namespace

IMemoryManager* GetRuntimeHeapManager() { return &runtimeHeapManager.value; }

IMemoryManager* GetVirtualMemoryManager() { return &virtualMemoryManager.value; }

void* CRuntimeHeapManager::Alloc(size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (!block) {
        ThrowMemoryException();
    }
    return block;
}

void CRuntimeHeapManager::Free(void* block) { std::free(block); }

void* CVirtualMemoryManager::Alloc(size_t size) {
    if (size > SIZE_MAX - regionHeaderSize) {
        ThrowMemoryException();
    }
    size_t regionSize = size + regionHeaderSize;
    void* region = mmap(nullptr, regionSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED) {
        ThrowMemoryException();
    }
    *static_cast<size_t*>(region) = regionSize;
    return static_cast<char*>(region) + regionHeaderSize;
}

void CVirtualMemoryManager::Free(void* block) {
    if (!block) {
        return;
    }
    void* region = static_cast<char*>(block) - regionHeaderSize;
    if (munmap(region, *static_cast<size_t*>(region)) != 0) {
        OX_INTERNAL_ERROR_AT("PrivateAllocators", 132);
    }
}

void* doAlloc(size_t size) {
    if (size > SIZE_MAX - MemoryBlockHeaderSize) {
        ThrowMemoryException();
    }
    IMemoryManager* manager = AllocatingManager();
    void* block = manager->Alloc(size + MemoryBlockHeaderSize);
    if (!block) {
        ThrowMemoryException();
    }
    CBlockHeader* header = static_cast<CBlockHeader*>(block);
    header->manager = manager;
    header->reserved = nullptr;
    return header + 1;
}

void doFree(void* block) {
    if (!block) {
        return;
    }
    CBlockHeader* header = static_cast<CBlockHeader*>(block) - 1;
    header->manager->Free(header);
}

CMemoryManagerSwitcher::CMemoryManagerSwitcher(IMemoryManager* manager) : previous(currentManager) {
    currentManager = manager;
}

CMemoryManagerSwitcher::~CMemoryManagerSwitcher() { currentManager = previous; }

IMemoryManager* CMemoryManagerSwitcher::CurrentManager() { return currentManager; }

void* CAllocatedOn<RuntimeHeap>::operator new(size_t size) {
    CMemoryManagerSwitcher none(nullptr);
    return doAlloc(size);
}

void CAllocatedOn<RuntimeHeap>::operator delete(void* block) { doFree(block); }

void* CAllocatedOn<RuntimeHeap>::operator new[](size_t size) {
    CMemoryManagerSwitcher none(nullptr);
    return doAlloc(size);
}

void CAllocatedOn<RuntimeHeap>::operator delete[](void* block) { doFree(block); }

void* ProcessHeapAlloc(size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (!block) {
        ThrowMemoryException();
    }
    return block;
}

void ProcessHeapFree(void* block) { std::free(block); }

} // namespace OxObj
