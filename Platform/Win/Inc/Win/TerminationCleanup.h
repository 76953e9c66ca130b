// What a run leaves behind while it works — half-written files, work folders,
// helper programs in their own process groups — removed and ended when the
// process is stopped by SIGINT, SIGTERM or SIGHUP, before it dies of that
// signal. Ordinary exits clean up through the owners' destructors; this only
// covers the exit that runs no destructor.
//
// The signal handler only writes the signal's number into a pipe; a watcher
// thread does the work outside signal context, then ends the process with the
// same signal, so the parent sees the usual status.
#pragma once

#include <string>
#include <sys/types.h>

namespace Win {

// Installs the handlers and the watcher thread; later calls do nothing.
void InstallTerminationCleanup();

// One thing to clean up, registered for the object's lifetime. Release()
// (or the destructor) takes it off the list; it does not remove anything
// itself: the owner does that on its ordinary paths.
class CTerminationCleanup {
public:
    enum TKind { TK_File, TK_Folder, TK_ProcessGroup };

    CTerminationCleanup() = default;
    CTerminationCleanup(TKind kind, const std::string& path);
    // A process group, ended with SIGKILL.
    explicit CTerminationCleanup(pid_t group);
    ~CTerminationCleanup();
    CTerminationCleanup(const CTerminationCleanup&) = delete;
    CTerminationCleanup& operator=(const CTerminationCleanup&) = delete;

    // Registers what this object stands for, in place of what it stood for before.
    void Watch(TKind kind, const std::string& path);
    void WatchGroup(pid_t group);
    void Release();

private:
    long id = 0;
};

// Runs the clean-up of everything registered, as on a stop; for tests.
void RunTerminationCleanupForTests();

} // namespace Win
