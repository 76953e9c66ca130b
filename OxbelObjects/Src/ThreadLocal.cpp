// Per-thread values: each thread's slot array is kept in one TLS index and
// listed process-wide, so that everything is freed at process end.
#include "OxObj/ThreadLocal.h"

#include <cstring>

#include "OxObj/Array.h"
#include "OxObj/Exception.h"
#include "OxObj/Memory.h"
#include "OxObj/Trace.h"
#include "Win/Threads.h"

namespace OxObj {

namespace {

// One thread's slots: storage pointers by slot number.
struct CThreadSlots {
    // Null while count is 0; a null entry is a slot this thread has not used yet.
    void** storage;
    int count;
};

class CThreadLocalTable {
public:
    CThreadLocalTable() : index(TlsAlloc()) {
        // Construction goes on without an index; Storage then reports the error and returns null.
        if (index == TLS_OUT_OF_INDEXES) {
            Trace(u"Not enough TLS indices\n");
        }
    }
    // Frees the blocks of all listed threads, ended ones included, as raw memory: no destructor of
    // an object kept in a slot runs here.
    ~CThreadLocalTable() {
        for (CThreadSlots* slots : threads) {
            for (int i = 0; i < slots->count; i++) {
                ProcessHeapFree(slots->storage[i]);
            }
            ProcessHeapFree(slots->storage);
            ProcessHeapFree(slots);
        }
        if (index != TLS_OUT_OF_INDEXES) {
            TlsFree(index);
        }
    }

    // Numbers start at 0 and are not given back; the lock keeps two threads from getting the same
    // one.
    int NewSlot() {
        Win::CLock lock(section.Get());
        return slotCount++;
    }
    int SlotCount() {
        Win::CLock lock(section.Get());
        return slotCount;
    }

    // size counts only at a thread's first use of the slot; later calls return the same block
    // whatever size they pass.
    void* Storage(int slot, size_t size) {
        if (index == TLS_OUT_OF_INDEXES || slot < 0) {
            OX_INTERNAL_ERROR();
            return nullptr;
        }
        CThreadSlots* slots = static_cast<CThreadSlots*>(TlsGetValue(index));
        if (!slots) {
            slots = static_cast<CThreadSlots*>(ProcessHeapAlloc(sizeof(CThreadSlots)));
            *slots = CThreadSlots{nullptr, 0};
            TlsSetValue(index, slots);
            Win::CLock lock(section.Get());
            threads.Add(slots);
        }
        if (slot >= slots->count) {
            // The array grows under the lock: the destructor may walk it.
            Win::CLock lock(section.Get());
            // Grows just far enough for this slot: with count 2 and slot 5 the new array has 6
            // entries, 0 and 1 copied and 2 to 5 null. Blocks already handed out do not move, only
            // the array of pointers to them.
            int count = slot + 1;
            void** grown = static_cast<void**>(ProcessHeapAlloc(sizeof(void*) * static_cast<size_t>(count)));
            std::memset(grown, 0, sizeof(void*) * static_cast<size_t>(count));
            if (slots->count > 0) {
                std::memcpy(grown, slots->storage, sizeof(void*) * static_cast<size_t>(slots->count));
            }
            ProcessHeapFree(slots->storage);
            slots->storage = grown;
            slots->count = count;
        }
        if (!slots->storage[slot]) {
            void* storage = ProcessHeapAlloc(size);
            std::memset(storage, 0, size);
            slots->storage[slot] = storage;
        }
        return slots->storage[slot];
    }

private:
    Win::CCriticalSection section;
    DWORD index;
    int slotCount = 0;
    CArray<CThreadSlots*> threads;
};

// Built at the first call, so static objects of other files can use it whatever their construction
// order.
CThreadLocalTable& Table() {
    static CThreadLocalTable table;
    return table;
}

} // namespace

void* CThreadLocalStorage::GetSlotStorage(int slot, size_t size) { return Table().Storage(slot, size); }

int CThreadLocalStorage::NewSlot() { return Table().NewSlot(); }

int CThreadLocalStorage::SlotCount() { return Table().SlotCount(); }

} // namespace OxObj
