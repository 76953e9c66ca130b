// Locks and thread-local slots on POSIX threads.
#include "Win/Threads.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>

// Provides Win32-style locks, thread-local slots and process and thread ids on top of POSIX
// threads and Linux calls. A critical section is one recursive mutex and has to be initialized
// before it is entered and deleted only when no thread holds it. The slot functions share one
// process-wide table that maps a small index to a pthread key, so an index is usable between the
// TlsAlloc that returns it and its TlsFree.
void InitializeCriticalSection(CRITICAL_SECTION* section) {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    // Recursive, so the owning thread can enter again without blocking itself; it must then leave
    // as many times as it entered.
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&section->mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

void DeleteCriticalSection(CRITICAL_SECTION* section) { pthread_mutex_destroy(&section->mutex); }

void EnterCriticalSection(CRITICAL_SECTION* section) { pthread_mutex_lock(&section->mutex); }

void LeaveCriticalSection(CRITICAL_SECTION* section) { pthread_mutex_unlock(&section->mutex); }

// FALSE while another thread holds the lock; the owner itself succeeds and owes one more
// LeaveCriticalSection.
BOOL TryEnterCriticalSection(CRITICAL_SECTION* section) {
    return pthread_mutex_trylock(&section->mutex) == 0 ? TRUE : FALSE;
}

namespace {

// Slot indexes are small numbers, as the callers keep them in 32-bit words;
// each maps to a POSIX key.
constexpr DWORD maxTlsSlots = 1088;

// keys[i] is meaningful only while used[i] is true; the keys start out uninitialized.
struct TlsTable {
    std::mutex lock;
    pthread_key_t keys[maxTlsSlots];
    bool used[maxTlsSlots] = {};
};

TlsTable& Table() {
    // Never destroyed: slots may be read by static destructors of other modules.
    static TlsTable* table = new TlsTable;
    return *table;
}

} // namespace

// Hands out the lowest free index: with 0 and 1 taken and 0 then freed, the next call returns 0.
DWORD TlsAlloc() {
    TlsTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    for (DWORD index = 0; index < maxTlsSlots; index++) {
        if (!table.used[index]) {
            // There is no destructor, so what a slot points to is not released when a thread ends.
            if (pthread_key_create(&table.keys[index], nullptr) != 0) {
                return TLS_OUT_OF_INDEXES;
            }
            table.used[index] = true;
            return index;
        }
    }
    return TLS_OUT_OF_INDEXES;
}

BOOL TlsFree(DWORD index) {
    TlsTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    if (index >= maxTlsSlots || !table.used[index]) {
        return FALSE;
    }
    pthread_key_delete(table.keys[index]);
    // The index can now be handed out again, with a new key that reads as null in every thread.
    table.used[index] = false;
    return TRUE;
}

// Null means either an unallocated index or a slot this thread has not set.
void* TlsGetValue(DWORD index) {
    TlsTable& table = Table();
    if (index >= maxTlsSlots || !table.used[index]) {
        return nullptr;
    }
    return pthread_getspecific(table.keys[index]);
}

BOOL TlsSetValue(DWORD index, void* value) {
    TlsTable& table = Table();
    if (index >= maxTlsSlots || !table.used[index]) {
        return FALSE;
    }
    return pthread_setspecific(table.keys[index], value) == 0 ? TRUE : FALSE;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

DWORD GetCurrentThreadId() { return static_cast<DWORD>(syscall(SYS_gettid)); }
