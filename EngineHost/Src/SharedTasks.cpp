#include "EngineHost/SharedTasks.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <vector>

#include "OxObj/Memory.h"
#include "OxObj/MessageHandlers.h"

namespace EngineHost {

namespace {

// One list being run. Everything but the task and the thread's settings is
// guarded by the lock below.
struct CList {
    const std::function<void(int)>* task = nullptr;
    int count = 0;
    int next = 0; // the first task not started
    int lent = 0; // tasks running on lent threads
    bool closed = false;
    std::vector<char> done;
    std::vector<std::exception_ptr> failures;
    OxObj::IMemoryManager* manager = nullptr;
    OxObj::CMessageHandler* handler = nullptr;
    std::condition_variable changed; // a lent thread finished one of its tasks
};

std::mutex lock;
std::condition_variable lendersWoken;
// The lists with a task left to start, oldest first.
std::vector<CList*> open;
// Counts the calls of Wake, so that a lending thread asks finished again.
long wakes = 0;
std::atomic<long> lentTasks{0};

void Withdraw(CList& list) { open.erase(std::remove(open.begin(), open.end(), &list), open.end()); }

// The next task of the list, or -1 when none is left to start (under the lock).
int Take(CList& list) {
    if (list.closed || list.next >= list.count) {
        return -1;
    }
    const int index = list.next++;
    if (list.next == list.count) {
        Withdraw(list);
    }
    return index;
}

void RunTask(CList& list, int index) {
    try {
        (*list.task)(index);
    } catch (...) {
        std::lock_guard<std::mutex> guard(lock);
        list.failures[index] = std::current_exception();
    }
}

} // namespace

void CSharedTasks::Run(int count, const std::function<void(int)>& task, const std::function<bool(int)>& told) {
    OxObj::IMemoryManager* manager = OxObj::CMemoryManagerSwitcher::CurrentManager();
    if (count == 1 || (manager != nullptr && manager != OxObj::GetRuntimeHeapManager())) {
        for (int i = 0; i < count; i++) {
            task(i);
            if (!told(i)) {
                return;
            }
        }
        return;
    }
    if (count <= 0) {
        return;
    }
    CList list;
    list.task = &task;
    list.count = count;
    list.done.assign(count, 0);
    list.failures.resize(count);
    list.manager = manager;
    list.handler = OxObj::GetCurrentMessageHandler();
    {
        std::lock_guard<std::mutex> guard(lock);
        open.push_back(&list);
    }
    lendersWoken.notify_all();
    std::exception_ptr failure;
    int reported = 0;
    bool stopped = false;
    while (!stopped && reported < count) {
        int index = -1;
        {
            std::lock_guard<std::mutex> guard(lock);
            index = Take(list);
        }
        if (index >= 0) {
            RunTask(list, index);
            std::lock_guard<std::mutex> guard(lock);
            list.done[index] = 1;
        }
        // Tell what is done in order, up to the first task still running.
        while (!stopped && reported < count) {
            std::exception_ptr failed;
            {
                std::unique_lock<std::mutex> guard(lock);
                if (index < 0) {
                    // Nothing left to start here: wait for the lent threads.
                    list.changed.wait(guard, [&] { return list.done[reported] != 0; });
                }
                if (list.done[reported] == 0) {
                    break;
                }
                failed = list.failures[reported];
            }
            if (failed) {
                failure = failed;
                stopped = true;
                break;
            }
            try {
                stopped = !told(reported);
            } catch (...) {
                failure = std::current_exception();
                stopped = true;
            }
            reported++;
        }
    }
    {
        std::unique_lock<std::mutex> guard(lock);
        list.closed = true;
        Withdraw(list);
        list.changed.wait(guard, [&] { return list.lent == 0; });
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void CSharedTasks::Lend(const std::function<bool()>& finished) {
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        CList* list = nullptr;
        int index = -1;
        for (CList* candidate : open) {
            index = Take(*candidate);
            if (index >= 0) {
                list = candidate;
                break;
            }
        }
        if (list != nullptr) {
            list->lent++;
            guard.unlock();
            {
                OxObj::CMemoryManagerSwitcher memory(list->manager);
                OxObj::CMessageHandlerSwitcher messages(list->handler);
                RunTask(*list, index);
            }
            lentTasks++;
            guard.lock();
            list->done[index] = 1;
            list->lent--;
            // Told under the lock: the list's thread may end the list as soon
            // as it sees the task done.
            list->changed.notify_all();
            continue;
        }
        const long seen = wakes;
        guard.unlock();
        const bool over = finished();
        guard.lock();
        if (over) {
            return;
        }
        lendersWoken.wait(guard, [&] { return wakes != seen || !open.empty(); });
    }
}

void CSharedTasks::Wake() {
    {
        std::lock_guard<std::mutex> guard(lock);
        wakes++;
    }
    lendersWoken.notify_all();
}

long CSharedTasks::LentTaskCount() { return lentTasks.load(); }

} // namespace EngineHost
