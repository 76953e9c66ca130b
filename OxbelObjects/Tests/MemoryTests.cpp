// Memory managers: block headers, switching, the block pool, the private
// allocators and the exception reserve.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "CoreTestSupport.h"
#include "OxObj/Memory.h"
#include "OxObj/Module.h"

using namespace OxObj;
using namespace CoreTest;

namespace {

// A manager over malloc that counts what passes through it.
class CCountingManager : public IMemoryManager {
public:
    // Counts each request, even one for which malloc returns null.
    void* Alloc(size_t size) override {
        allocations++;
        return std::malloc(size);
    }
    // Null is passed on to free, which ignores it, but isn't counted, so frees can be compared
    // with the number of real blocks.
    void Free(void* block) override {
        if (block) {
            frees++;
        }
        std::free(block);
    }
    int allocations = 0;
    int frees = 0;
};

// Keeps the optimiser from dropping an allocation whose block is never used.
void* volatile escaped = nullptr;
template <class T>
T* Escape(T* block) {
    // A compiler may remove a matching new and delete altogether. Storing the address in a
    // volatile variable is an observable effect, so the allocation has to take place.
    escaped = block;
    return block;
}

class MemoryTest : public CCoreTest {};

// A block goes back to the manager it came from, whichever manager is current when it is deleted.
// The test deletes a pool block after the switch has ended, then a heap block while two other
// managers are switched in.
TEST_F(MemoryTest, Block_ReturnsToItsOwnManagerAcrossSwitches) {
    CCountingManager pool;
    int* fromPool = nullptr;
    {
        CMemoryManagerSwitcher switcher(&pool);
        EXPECT_EQ(CMemoryManagerSwitcher::CurrentManager(), &pool);
        EXPECT_EQ(switcher.PreviousManager(), nullptr);
        fromPool = Escape(new int(7));
    }
    // The destructor of the switcher has put back the earlier state, in which no manager was set.
    EXPECT_EQ(CMemoryManagerSwitcher::CurrentManager(), nullptr);
    EXPECT_EQ(pool.allocations, 1);
    delete fromPool;
    EXPECT_EQ(pool.frees, 1);

    int* fromHeap = Escape(new int(8));
    {
        CMemoryManagerSwitcher switcher(&pool);
        CCountingManager inner;
        CMemoryManagerSwitcher nested(&inner);
        EXPECT_EQ(nested.PreviousManager(), &pool);
        // The heap block must not reach the switched-in pool, whose count of frees therefore stays
        // at 1.
        delete fromHeap;
    }
    EXPECT_EQ(pool.frees, 1);
    doFree(nullptr);
}

TEST_F(MemoryTest, HeapSwitchingOff_IgnoresTheSwitchedInManager) {
    // Clears this one flag and keeps the other defaults. It comes before the switchers, so both
    // run with heap switching off.
    SetDebugFlags(DefaultDebugFlags & ~DF_EnableHeapSwitching);
    CCountingManager pool;
    int* block = nullptr;
    {
        CMemoryManagerSwitcher switcher(&pool);
        block = Escape(new int(1));
    }
    EXPECT_EQ(pool.allocations, 0);
    {
        CMemoryManagerSwitcher switcher(&pool);
        // The block came from the heap although a pool was switched in, so deleting it under the
        // same pool must not reach that pool either.
        delete block;
    }
    EXPECT_EQ(pool.frees, 0);
}

// A thrown exception can outlive the scope that switched a manager in, because unwinding destroys
// the switcher and a local pool before an outer handler runs. Its memory must therefore not come
// from the current manager.
TEST_F(MemoryTest, ExceptionsComeFromTheRuntimeHeap) {
    CCountingManager pool;
    CMemoryManagerSwitcher switcher(&pool);
    CException* exception = Escape(new CLastErrorException(5));
    exception->Delete();
    EXPECT_EQ(pool.allocations, 0);
}

// An alignment of 64 is above the usual default of operator new, so those expressions use the
// overloads that take std::align_val_t. The array form is checked as well, since it has its own
// operators.
TEST_F(MemoryTest, OperatorNew_KeepsAlignments) {
    struct alignas(16) CSixteen {
        char bytes[16];
    };
    struct alignas(64) CSixtyFour {
        char bytes[64];
    };
    for (int i = 0; i < 8; i++) {
        CSixteen* sixteen = Escape(new CSixteen);
        CSixtyFour* sixtyFour = Escape(new CSixtyFour);
        CSixtyFour* array = Escape(new CSixtyFour[3]);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(sixteen) % 16, 0u);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(sixtyFour) % 64, 0u);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(array) % 64, 0u);
        delete sixteen;
        delete sixtyFour;
        delete[] array;
    }
}

TEST_F(MemoryTest, OperatorNew_OutOfMemory) {
    // No heap can supply half of the address range, so the request fails without using up real
    // memory.
    size_t huge = SIZE_MAX / 2;
    EXPECT_EQ(Escape(::operator new(huge, std::nothrow)), nullptr);
    try {
        ::operator delete(Escape(::operator new(huge)));
        // Reached only if the allocation succeeded. The failure has to arrive as a pointer to a
        // CMemoryException, not as std::bad_alloc.
        FAIL() << "no memory exception";
    } catch (CException* exception) {
        EXPECT_NE(dynamic_cast<CMemoryException*>(exception), nullptr);
        // Delete comes before the reserve is checked, since the exception may hold a reserve slot
        // until then.
        exception->Delete();
    }
    EXPECT_EQ(MemoryExceptionReserveInUse(), 0);
}

// Block sizes round up to a multiple of 8, and even size 0 gets a slot of 8. A page payload is a
// whole number of slots and may exceed the page size asked for: 65560 is 1639 slots of 40, and
// 4104 is 171 slots of 24. A page size of 100 still gives one slot of 128.
TEST_F(MemoryTest, BlockManager_SlotAndPayloadRules) {
    struct Case {
        int blockSize;
        int pageSize;
        int slotSize;
        int payload;
        bool virtualMemory;
    };
    const Case cases[] = {
            {12, 65536, 16, 65536, true}, {1, 4096, 8, 4088, false},   {0, 4096, 8, 4088, false},
            {36, 65536, 40, 65560, true}, {128, 100, 128, 128, false}, {24, 4096, 24, 4104, false},
    };
    for (const Case& c : cases) {
        CBlockManager pool(c.blockSize, c.pageSize);
        EXPECT_EQ(pool.SlotSize(), c.slotSize) << c.blockSize;
        EXPECT_EQ(pool.PagePayload(), c.payload) << c.blockSize;
        EXPECT_EQ(pool.UsesVirtualMemory(), c.virtualMemory) << c.blockSize;
        void* a = pool.Alloc();
        void* b = pool.Alloc();
        // Where two slots fit into a page, the blocks lie one slot apart. With a payload of 128
        // and a slot of 128, the second block needs a second page.
        if (c.payload >= 2 * c.slotSize) {
            EXPECT_EQ(static_cast<char*>(b) - static_cast<char*>(a), c.slotSize);
        } else {
            EXPECT_EQ(pool.PagesAllocated(), 2);
        }
        pool.Free(a);
        pool.Free(b);
    }
}

TEST_F(MemoryTest, BlockManager_FreeListAndPageReuse) {
    CBlockManager pool(24, 4096);
    // 4104 / 24 gives 171 slots, so one more block, the 172nd, forces a second page.
    int slotsPerPage = pool.PagePayload() / pool.SlotSize();
    std::vector<void*> blocks;
    for (int i = 0; i < slotsPerPage + 1; i++) {
        blocks.push_back(pool.Alloc());
    }
    EXPECT_EQ(pool.PagesAllocated(), 2);
    EXPECT_EQ(pool.BytesInUse(), 24 * (slotsPerPage + 1));

    // The last block freed is the first handed out again.
    pool.Free(blocks[3]);
    pool.Free(blocks[5]);
    EXPECT_EQ(pool.BytesOnFreeList(), 48);
    // Taking both blocks back also makes every entry of the vector live again, so the loop below
    // frees each block exactly once.
    EXPECT_EQ(pool.Alloc(), blocks[5]);
    EXPECT_EQ(pool.Alloc(), blocks[3]);

    // Emptied completely, the pool keeps its pages for the next fill.
    for (void* block : blocks) {
        pool.Free(block);
    }
    EXPECT_EQ(pool.BytesInUse(), 0);
    // Once the last block is returned, the free list is empty too, instead of holding 172 entries.
    EXPECT_EQ(pool.BytesOnFreeList(), 0);
    for (int i = 0; i < slotsPerPage + 1; i++) {
        pool.Alloc();
    }
    EXPECT_EQ(pool.PagesAllocated(), 2);
    pool.Free(nullptr);
}

TEST_F(MemoryTest, BlockManager_AsCurrentManager) {
    // The manager is asked for the object together with its block header, so the block size has to
    // cover both. With sizeof(double) alone the request would be larger than a block, which is an
    // internal error.
    CBlockManager pool(static_cast<int>(sizeof(double) + MemoryBlockHeaderSize), 4096);
    double* value = nullptr;
    {
        CMemoryManagerSwitcher switcher(&pool);
        value = Escape(new double(2.5));
    }
    EXPECT_EQ(pool.BytesInUse(), pool.BlockSize());
    delete value;
    EXPECT_EQ(pool.BytesInUse(), 0);
}

TEST_F(MemoryTest, BlockManager_LargerThanBlockIsInternalError) {
    CBlockManager pool(16, 4096);
    try {
        pool.Alloc(17);
        FAIL() << "no internal error";
    } catch (CException* exception) {
        CInternalError* error = dynamic_cast<CInternalError*>(exception);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->SourceName(), CUnicodeString(u"Alloc"));
        EXPECT_EQ(error->Line(), 602);
        exception->Delete();
    }
    // The refused request leaves the pool usable, and a request of exactly the block size is
    // accepted.
    EXPECT_NE(pool.Alloc(16), nullptr);
}

// Small sizes round up to a class, so 33 takes 64 bytes and 129 takes 256. Above 512 the size is
// kept as asked: 513 stays 513.
TEST_F(MemoryTest, StringBodies_SizeClasses) {
    struct Case {
        int size;
        int allocated;
    };
    const Case cases[] = {{1, 32}, {32, 32}, {33, 64}, {129, 256}, {512, 512}, {513, 513}, {4000, 4000}};
    for (const Case& c : cases) {
        int allocated = 0;
        void* block = StringBodyAlloc(c.size, allocated);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(allocated, c.allocated) << c.size;
        // Touches the last byte reported, since a caller may use the whole allocated size and not
        // just the part it asked for.
        static_cast<char*>(block)[allocated - 1] = 'x';
        // The free call gets the size that was reported, not the size requested.
        StringBodyFree(block, allocated);
    }

    // The default pool lives as long as the process, so blocks that earlier
    // tests gave back wait on its free list in whatever order they came. Take
    // blocks until two in a row lie one block apart: once the free list is
    // used up the pool cuts fresh blocks one after another, and blocks of any
    // other size can never be exactly one block apart.
    constexpr int blockLimit = 1 << 17;
    std::vector<char*> taken{static_cast<char*>(DefaultBlockPoolAlloc())};
    std::ptrdiff_t distance = 0;
    // The limit of 131072 blocks ends the loop if no neighbouring pair ever turns up; the check
    // below then fails.
    while (distance != DefaultBlockPoolBlockSize && static_cast<int>(taken.size()) < blockLimit) {
        taken.push_back(static_cast<char*>(DefaultBlockPoolAlloc()));
        distance = taken.back() - taken[taken.size() - 2];
    }
    EXPECT_EQ(distance, DefaultBlockPoolBlockSize) << "after " << taken.size() << " blocks";
    for (auto block = taken.rbegin(); block != taken.rend(); ++block) {
        DefaultBlockPoolFree(*block);
    }
}

// Takes exactly as many slots as the reserve has, because one more would end the process. Each
// misuse must raise an internal error with the line number listed for it.
TEST_F(MemoryTest, ExceptionReserve_SlotsAndMisuse) {
    std::vector<void*> slots;
    for (int i = 0; i < MemoryExceptionReserveSize; i++) {
        slots.push_back(MemoryExceptionReserveAlloc(sizeof(CMemoryException)));
    }
    EXPECT_EQ(MemoryExceptionReserveInUse(), MemoryExceptionReserveSize);
    for (void* slot : slots) {
        MemoryExceptionReserveFree(slot);
    }
    EXPECT_EQ(MemoryExceptionReserveInUse(), 0);

    struct Case {
        const char* what;
        void (*misuse)();
        int line;
    };
    // Static, so that the lambda can use it without a capture; only lambdas without captures
    // convert to the plain function pointer in Case.
    static int notASlot;
    const Case cases[] = {
            {"size", [] { MemoryExceptionReserveAlloc(4); }, 235},
            {"slot not in use",
             [] {
                 void* slot = MemoryExceptionReserveAlloc(sizeof(CMemoryException));
                 MemoryExceptionReserveFree(slot);
                 MemoryExceptionReserveFree(slot);
             },
             255},
            {"not a slot", [] { MemoryExceptionReserveFree(&notASlot); }, 261},
    };
    for (const Case& c : cases) {
        try {
            c.misuse();
            // Records the failure and goes on with the next case, whereas FAIL would leave the
            // test.
            ADD_FAILURE() << c.what;
        } catch (CException* exception) {
            CInternalError* error = dynamic_cast<CInternalError*>(exception);
            ASSERT_NE(error, nullptr) << c.what;
            EXPECT_EQ(error->Line(), c.line) << c.what;
            exception->Delete();
        }
    }
}

// The loop asks for one slot more than the reserve holds. EXPECT_EXIT runs it in a child process,
// so the slots taken there don't affect the reserve of later tests.
TEST_F(MemoryTest, ExceptionReserve_ExhaustedEndsTheProcess) {
    EXPECT_EXIT(
            {
                for (int i = 0; i <= MemoryExceptionReserveSize; i++) {
                    MemoryExceptionReserveAlloc(sizeof(CMemoryException));
                }
            },
            ::testing::ExitedWithCode(3), "Not enough memory!");
}

// Process heap blocks bypass the switched-in manager in both directions: one is allocated before
// the switch and freed during it, the other allocated during it and freed afterwards.
TEST_F(MemoryTest, ProcessHeap) {
    void* block = ProcessHeapAlloc(100);
    ASSERT_NE(block, nullptr);
    CCountingManager pool;
    {
        CMemoryManagerSwitcher switcher(&pool);
        ProcessHeapFree(block);
        block = ProcessHeapAlloc(10);
    }
    EXPECT_EQ(pool.allocations, 0);
    ProcessHeapFree(block);
}

} // namespace
