#include "Core/Session/LAHeapManager.h"

#include <algorithm>
#include <cstdlib>

#include "Core/Objects/ConnectedComponent.h"
#include "Core/Objects/ImageObjectLegacy.h"
#include "OxObj/Exception.h"
#include "Core/Objects/SimpleImageObject.h"

namespace {

constexpr int blocksPerPage = 1024;

int BlockSizeFor(int blockSize, size_t objectSize) { return std::max(blockSize, static_cast<int>(objectSize)); }

// A call's memory belongs to the thread it runs on: calls on several threads
// at once each have their own slot, pools and private heap.

// The call slot: set while a call holds the private memory.
thread_local std::atomic<bool> callRunning{false};

thread_local OxObj::CBlockManager* currentPools[LBP_Count] = {};

// Not cleared when a call ends, as the host may ask for it between calls;
// GetCallerMemoryManager decides whether it may still be used.
thread_local OxObj::IMemoryManager* rememberedCallerManager = nullptr;

thread_local CLAPrivateHeap privateHeap;

} // namespace

// The list link in front of every block of the private heap; 16 bytes keep
// the alignment that the memory header promises.
struct CLAPrivateHeap::CBlockLink {
    CBlockLink* previous;
    CBlockLink* next;
};


CLAPrivateHeap::~CLAPrivateHeap() { Destroy(true); }

void CLAPrivateHeap::Create() {
    if (created) {
        OX_INTERNAL_ERROR();
        return;
    }
    created = true;
}

void CLAPrivateHeap::Destroy(bool freeAll) {
    if (freeAll) {
        while (blocks != nullptr) {
            CBlockLink* next = blocks->next;
            std::free(blocks);
            blocks = next;
        }
        blockCount = 0;
    }
    created = false;
}

void* CLAPrivateHeap::Alloc(size_t size) {
    if (!created) {
        OX_INTERNAL_ERROR();
        OxObj::ThrowMemoryException();
    }
    CBlockLink* link = static_cast<CBlockLink*>(std::malloc(sizeof(CBlockLink) + size));
    if (link == nullptr) {
        OxObj::ThrowMemoryException();
    }
    link->previous = nullptr;
    link->next = blocks;
    if (blocks != nullptr) {
        blocks->previous = link;
    }
    blocks = link;
    blockCount++;
    return link + 1;
}

void CLAPrivateHeap::Free(void* block) {
    if (block == nullptr) {
        return;
    }
    CBlockLink* link = static_cast<CBlockLink*>(block) - 1;
    if (link->previous != nullptr) {
        link->previous->next = link->next;
    } else {
        blocks = link->next;
    }
    if (link->next != nullptr) {
        link->next->previous = link->previous;
    }
    blockCount--;
    std::free(link);
}

OxObj::CBlockManager* GetCurrentBlockPool(TLABlockPool pool) { return currentPools[pool]; }

CLAPrivateHeap& GetLAPrivateHeap() { return privateHeap; }

OxObj::IMemoryManager* GetRememberedCallerMemoryManager() { return rememberedCallerManager; }

bool IsAnalysisCallRunning() { return callRunning.load(); }

OxObj::IMemoryManager* GetCallerMemoryManager() {
    if (privateHeap.Handle() != nullptr) {
        return rememberedCallerManager;
    }
    return OxObj::CMemoryManagerSwitcher::CurrentManager();
}

CPrivateHeapScope::CPrivateHeapScope()
    : switcher(privateHeap.Handle() != nullptr ? &privateHeap : OxObj::CMemoryManagerSwitcher::CurrentManager()) {}

CLAHeapManager::CCallSlot::CCallSlot() {
    bool expected = false;
    if (!callRunning.compare_exchange_strong(expected, true)) {
        // Another call holds the private memory: refuse without touching it.
        OX_INTERNAL_ERROR();
        OxObj::ThrowUserException();
    }
}

CLAHeapManager::CCallSlot::~CCallSlot() { callRunning.store(false); }

template <class T>
CLAHeapManager::CPooledType CLAHeapManager::PooledTypeOf() {
    return {sizeof(T), &OxObj::CBlockAllocated<T>::CurrentBlockManager,
            &OxObj::CBlockAllocated<T>::SetCurrentBlockManager};
}

CLAHeapManager::CPool::CPool(TLABlockPool pool, int blockSize, const CPooledType& type)
    : pool(pool), type(type),
      manager(BlockSizeFor(blockSize, type.objectSize), BlockSizeFor(blockSize, type.objectSize) * blocksPerPage),
      previous(currentPools[pool]), previousTypeManager(type.currentManager()) {
    currentPools[pool] = &manager;
    type.installManager(&manager);
}

CLAHeapManager::CPool::~CPool() {
    type.installManager(previousTypeManager);
    currentPools[pool] = previous;
}

CLAHeapManager::CLAHeapManager()
    : pool1(LBP_Link36, 36, PooledTypeOf<CConnectedComponent>()),
      pool2(LBP_Entry12, 12, PooledTypeOf<CConnectedComponentList::CNode>()),
      pool3(LBP_Simple80, 80, PooledTypeOf<CSimpleImageObject>()),
      pool4(LBP_Old96, 96, PooledTypeOf<COldImageObject>()) {
    if (privateHeap.Handle() != nullptr) {
        // The last call did not end: its heap is not ours to reuse.
        OX_INTERNAL_ERROR();
        OxObj::ThrowUserException();
    }
    privateHeap.Create();
    OxObj::IMemoryManager* caller = OxObj::CMemoryManagerSwitcher::CurrentManager();
    if (caller == &privateHeap) {
        privateHeap.Destroy(true);
        OX_INTERNAL_ERROR();
        OxObj::ThrowUserException();
    }
    rememberedCallerManager = caller;
}

CLAHeapManager::~CLAHeapManager() {
    privateHeap.Destroy(true);
    // The pools (4, 3, 2, 1) and then the call slot go with the members.
}
