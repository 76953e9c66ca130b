// Threads with nothing of their own to do lend themselves to another
// thread's list of independent tasks: at the end of a run, when no page is
// left to take, the workers done with theirs take the blocks of the pages
// still being recognised, so that no core waits while the last page is read
// block by block on one thread.
//
// A list is run by its own thread and by every thread lending itself while
// it runs; each task runs once, on one of them. Its results are told on the
// list's own thread in the tasks' order, whoever ran them, so what comes of
// the list is what one thread running the tasks in order would make. A
// lent thread runs a task under the memory manager and message handler of
// the list's thread. Lent threads wait without spinning; nothing is queued
// beyond the lists being run, one task each at a time.
#pragma once

#include <functional>

namespace EngineHost {

class CSharedTasks {
public:
    // Runs task(0) ... task(count - 1) on the calling thread and on the lent
    // threads, and calls told(i) on the calling thread for each i in order
    // once task i is done. A false answer of told stops the list: no task is
    // started after it, and Run returns once the tasks started are done.
    // A task or told that raises stops the list as well, and what it raised
    // is raised again here once the started tasks are done; a task must
    // therefore catch what its list may go on after. Under a memory manager
    // that is not the run time's heap (not safe on several threads) every
    // task runs on the calling thread.
    static void Run(int count, const std::function<void(int)>& task, const std::function<bool(int)>& told);

    // Lends the calling thread to the lists being run until finished answers
    // true. finished is asked when the thread starts lending and again after
    // every Wake; it is called without any lock of this class held.
    static void Lend(const std::function<bool()>& finished);

    // Has every lending thread ask its finished again.
    static void Wake();

    // The tasks run on a lent thread since the process started.
    static long LentTaskCount();
};

} // namespace EngineHost
