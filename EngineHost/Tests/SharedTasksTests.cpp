// Lists of tasks run by their own thread and by threads lent to them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "EngineHost/SharedTasks.h"
#include "OxObj/Memory.h"
#include "OxObj/MessageHandlers.h"

namespace EngineHost::Testing {
namespace {

// A thread lent to the lists until the test ends it.
class CLentThread {
public:
    CLentThread() : thread([this] { CSharedTasks::Lend([this] { return over.load(); }); }) {}
    ~CLentThread() {
        over = true;
        CSharedTasks::Wake();
        thread.join();
    }
    std::thread::id Id() const { return thread.get_id(); }

private:
    std::atomic<bool> over{false};
    std::thread thread;
};

// Holds a task until another thread has done one of the list's tasks, so that
// the lent thread surely takes part in the list (bounded, so that a list that
// never lends fails the test instead of hanging it).
class CGate {
public:
    void Passed() {
        std::lock_guard<std::mutex> guard(lock);
        passed = true;
        changed.notify_all();
    }
    bool Wait() {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(30), [this] { return passed; });
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    bool passed = false;
};

// A manager of the caller's own (it hands the blocks on to the run time's
// heap, so that it may serve as the thread's manager for the whole test).
class CCallersOwnManager : public OxObj::IMemoryManager {
public:
    void* Alloc(size_t size) override { return OxObj::GetRuntimeHeapManager()->Alloc(size); }
    void Free(void* block) override { OxObj::GetRuntimeHeapManager()->Free(block); }
};

struct CRecord {
    std::mutex lock;
    std::vector<std::thread::id> ranOn;
    std::vector<int> told;
    std::vector<std::thread::id> toldOn;
};

TEST(SharedTasks, ALentThreadTakesTasksAndTheirResultsAreToldInOrderOnTheListsThread) {
    CLentThread lent;
    const int count = 8;
    CRecord record;
    record.ranOn.resize(count);
    CGate gate;
    bool gatePassed = true;
    bool waited = false;
    const std::thread::id caller = std::this_thread::get_id();
    const long lentBefore = CSharedTasks::LentTaskCount();
    CSharedTasks::Run(
            count,
            [&](int i) {
                if (std::this_thread::get_id() == caller && !waited) {
                    // The first task the list's own thread takes (the lent
                    // thread may take the list's first task before it) waits
                    // for a task done on the lent thread: the results still
                    // come in order.
                    waited = true;
                    gatePassed = gate.Wait();
                }
                std::lock_guard<std::mutex> guard(record.lock);
                record.ranOn[i] = std::this_thread::get_id();
                if (std::this_thread::get_id() == lent.Id()) {
                    gate.Passed();
                }
            },
            [&](int i) {
                record.told.push_back(i);
                record.toldOn.push_back(std::this_thread::get_id());
                return true;
            });
    EXPECT_TRUE(gatePassed);
    EXPECT_EQ(record.told, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    for (const std::thread::id& id : record.toldOn) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }
    int onLent = 0;
    for (const std::thread::id& id : record.ranOn) {
        EXPECT_TRUE(id == std::this_thread::get_id() || id == lent.Id());
        onLent += id == lent.Id() ? 1 : 0;
    }
    EXPECT_GE(onLent, 1);
    EXPECT_EQ(CSharedTasks::LentTaskCount() - lentBefore, onLent);
}

// A lent thread runs a task with the message handler of the list's thread,
// so what a task says reaches that thread's page.
TEST(SharedTasks, ALentTaskRunsWithTheMessageHandlerOfTheListsThread) {
    CLentThread lent;
    OxObj::CConsoleMessageHandler own;
    OxObj::CMessageHandlerSwitcher switcher(&own);
    CGate gate;
    std::vector<OxObj::CMessageHandler*> handlers(4, nullptr);
    bool lentRan = false;
    CSharedTasks::Run(
            4,
            [&](int i) {
                if (i == 0) {
                    gate.Wait();
                }
                handlers[i] = OxObj::GetCurrentMessageHandler();
                if (std::this_thread::get_id() == lent.Id()) {
                    lentRan = true;
                    gate.Passed();
                }
            },
            [](int) { return true; });
    EXPECT_TRUE(lentRan);
    for (OxObj::CMessageHandler* handler : handlers) {
        EXPECT_EQ(handler, &own);
    }
}

// A false answer stops the list, and so does a task that raises, whose error
// comes out of Run after the results before it were told; nothing is started
// after either. Under a manager that is not the run time's heap every task
// runs on the list's own thread.
TEST(SharedTasks, AStopOrAFailureEndsTheListAndAPrivateManagerKeepsItOnItsThread) {
    CLentThread lent;
    {
        std::vector<int> told;
        std::atomic<int> started{0};
        std::atomic<int> ended{0};
        CSharedTasks::Run(
                50,
                [&](int) {
                    started++;
                    std::this_thread::yield();
                    ended++;
                },
                [&](int i) {
                    told.push_back(i);
                    return i < 2;
                });
        EXPECT_EQ(told, (std::vector<int>{0, 1, 2}));
        // Run returns once every task started on the lent thread is done.
        EXPECT_EQ(started.load(), ended.load());
    }
    {
        std::vector<int> told;
        EXPECT_THROW(CSharedTasks::Run(
                             50,
                             [&](int i) {
                                 if (i == 3) {
                                     throw std::runtime_error("block 3");
                                 }
                             },
                             [&](int i) {
                                 told.push_back(i);
                                 return true;
                             }),
                     std::runtime_error);
        EXPECT_EQ(told, (std::vector<int>{0, 1, 2}));
    }
    {
        CCallersOwnManager own;
        OxObj::CMemoryManagerSwitcher privateMemory(&own);
        std::vector<std::thread::id> ranOn;
        CSharedTasks::Run(
                6, [&](int) { ranOn.push_back(std::this_thread::get_id()); }, [](int) { return true; });
        EXPECT_EQ(ranOn, std::vector<std::thread::id>(6, std::this_thread::get_id()));
    }
}

// A lent thread leaves once its finished answers true, asked again at a Wake.
TEST(SharedTasks, ALentThreadLeavesWhenWokenAndFinished) {
    std::atomic<bool> over{false};
    std::atomic<int> asked{0};
    std::thread thread([&] {
        CSharedTasks::Lend([&] {
            asked++;
            return over.load();
        });
    });
    while (asked.load() == 0) {
        std::this_thread::yield();
    }
    over = true;
    CSharedTasks::Wake();
    thread.join();
    EXPECT_GE(asked.load(), 2);
}

} // namespace
} // namespace EngineHost::Testing
