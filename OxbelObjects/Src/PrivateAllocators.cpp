// The library's private allocators: the size classes of string bodies, the
// default 128-byte pool and the reserve of out-of-memory exception objects.
#include <mutex>

#include "OxObj/Exception.h"
#include "OxObj/Memory.h"
#include "ProcessWide.h"
#include "Win/Debug.h"

namespace OxObj {

namespace {

constexpr int poolPageSize = 65536;
// Ascending order matters, because ClassOf takes the first size that fits. The constructor below
// repeats these sizes in the same order, so that an index found here also selects the pool, and
// largestStringBodyClass has to equal the last of them.
constexpr int stringBodyClasses[] = {32, 64, 128, 256, 512};
constexpr int stringBodyClassCount = sizeof stringBodyClasses / sizeof stringBodyClasses[0];
constexpr int largestStringBodyClass = 512;

// Blocks carry no record of their class: Free works it out again from the size the caller passes.
// The requested size and the reported one lead to the same pool: 100 and 128 both give the
// 128-byte class.
class CStringBodyAllocator {
public:
    CStringBodyAllocator()
        : pools{{32, poolPageSize}, {64, poolPageSize}, {128, poolPageSize}, {256, poolPageSize}, {512, poolPageSize}} {
    }

    // Reports in allocated how many bytes the caller may really use: a request for 40 yields 64.
    // Above 512 bytes the block comes from the process heap at its exact size, without taking the
    // mutex.
    void* Alloc(int size, int& allocated) {
        if (size < 0) {
            OX_INTERNAL_ERROR();
            allocated = 0;
            return nullptr;
        }
        int index = ClassOf(size);
        if (index < 0) {
            allocated = size;
            return ProcessHeapAlloc(static_cast<size_t>(size));
        }
        std::lock_guard<std::mutex> lock(mutex);
        void* block = pools[index].Alloc();
        allocated = stringBodyClasses[index];
        return block;
    }

    void Free(void* block, int size) {
        if (!block) {
            return;
        }
        int index = ClassOf(size);
        if (index < 0) {
            ProcessHeapFree(block);
            return;
        }
        std::lock_guard<std::mutex> lock(mutex);
        pools[index].Free(block);
    }

private:
    // Sizes 0 to 32 give class 0, 33 gives class 1, and 513 gives -1, which stands for the process
    // heap in both Alloc and Free.
    static int ClassOf(int size) {
        if (size > largestStringBodyClass) {
            return -1;
        }
        for (int i = 0; i < stringBodyClassCount; i++) {
            if (size <= stringBodyClasses[i]) {
                return i;
            }
        }
        return -1;
    }

    std::mutex mutex;
    CBlockManager pools[stringBodyClassCount];
};

class CDefaultBlockPool {
public:
    void* Alloc() {
        std::lock_guard<std::mutex> lock(mutex);
        return pool.Alloc();
    }
    void Free(void* block) {
        std::lock_guard<std::mutex> lock(mutex);
        pool.Free(block);
    }

private:
    std::mutex mutex;
    CBlockManager pool{DefaultBlockPoolBlockSize, poolPageSize};
};

// Storage for one CMemoryException (a virtual-table pointer).
constexpr size_t memoryExceptionSize = sizeof(void*);

// Serves out-of-memory exceptions from slots inside the object itself, so that creating one needs
// no heap at the moment the heap has failed.
class CMemoryExceptionPool {
public:
    void* Alloc(size_t size) {
        if (size != memoryExceptionSize) {
            OX_INTERNAL_ERROR_AT("PrivateAllocators", 235);
            return nullptr;
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (CSlot& slot : slots) {
                if (!slot.used) {
                    slot.used = true;
                    return slot.storage;
                }
            }
        }
        // All slots are taken. The mutex was released at the end of the block above, so other
        // threads can still return slots while the message is shown. No value is returned after
        // the abort, so it must not come back.
        MessageBoxW(CUnicodeString(u"Not enough memory!"), 0x1010);
        Win::AbortProcess("Not enough memory!");
    }

    // Finds the slot by comparing storage addresses. The lock is dropped before either error is
    // raised, because the mutex is not recursive and error handling may come back to this pool.
    void Free(void* storage) {
        std::unique_lock<std::mutex> lock(mutex);
        for (CSlot& slot : slots) {
            if (slot.storage != storage) {
                continue;
            }
            // The address is one of the slots, but it was already released: a second release is
            // reported instead of being accepted silently.
            if (!slot.used) {
                lock.unlock();
                OX_INTERNAL_ERROR_AT("PrivateAllocators", 255);
                return;
            }
            slot.used = false;
            return;
        }
        lock.unlock();
        OX_INTERNAL_ERROR_AT("PrivateAllocators", 261);
    }

    int InUse() {
        std::lock_guard<std::mutex> lock(mutex);
        int count = 0;
        for (const CSlot& slot : slots) {
            count += slot.used ? 1 : 0;
        }
        return count;
    }

private:
    struct CSlot {
        bool used = false;
        alignas(void*) unsigned char storage[memoryExceptionSize];
    };

    std::mutex mutex;
    CSlot slots[MemoryExceptionReserveSize];
};

} // namespace

void* StringBodyAlloc(int size, int& allocated) {
    return ProcessWideObject<CStringBodyAllocator>().Alloc(size, allocated);
}

void StringBodyFree(void* block, int size) { ProcessWideObject<CStringBodyAllocator>().Free(block, size); }

void* DefaultBlockPoolAlloc() { return ProcessWideObject<CDefaultBlockPool>().Alloc(); }

void DefaultBlockPoolFree(void* block) { ProcessWideObject<CDefaultBlockPool>().Free(block); }

void* MemoryExceptionReserveAlloc(size_t size) { return ProcessWideObject<CMemoryExceptionPool>().Alloc(size); }

void MemoryExceptionReserveFree(void* storage) { ProcessWideObject<CMemoryExceptionPool>().Free(storage); }

int MemoryExceptionReserveInUse() { return ProcessWideObject<CMemoryExceptionPool>().InUse(); }

} // namespace OxObj
