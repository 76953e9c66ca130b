// Thread-local values: each thread sees its own zero-initialised value of a
// CThreadLocal<T>, allocated at the thread's first use and freed at process end.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>

#include "Win/Types.h"

namespace OxObj {

// The process-wide table of per-thread slot arrays behind every CThreadLocal.
class CThreadLocalStorage {
public:
    // The calling thread's storage of the slot (bytes, zero-initialised at
    // the thread's first use); slot numbers come from NewSlot.
    static void* GetSlotStorage(int slot, size_t size);
    // A new slot number.
    static int NewSlot();
    // How many slots are allocated.
    static int SlotCount();
};

// One value per thread; T must be trivially destructible (the storage is
// zeroed bytes, freed at process end without running destructors).
template <class T>
class CThreadLocal {
    static_assert(std::is_trivially_destructible_v<T>, "per-thread values are freed without destructors");

public:
    CThreadLocal() = default;
    CThreadLocal(const CThreadLocal&) = delete;
    CThreadLocal& operator=(const CThreadLocal&) = delete;

    T& Get() { return *static_cast<T*>(CThreadLocalStorage::GetSlotStorage(Slot(), sizeof(T))); }
    T& operator*() { return Get(); }
    T* operator->() { return &Get(); }

private:
    int Slot() {
        int current = __atomic_load_n(&slot, __ATOMIC_ACQUIRE);
        if (current >= 0) {
            return current;
        }
        int fresh = CThreadLocalStorage::NewSlot();
        int expected = -1;
        if (__atomic_compare_exchange_n(&slot, &expected, fresh, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
            return fresh;
        }
        return expected;
    }

    int slot = -1;
};

} // namespace OxObj
