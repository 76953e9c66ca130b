/*
 * Removes temporary files and folders and kills helper process groups when a signal stops the
 * program. CTerminationCleanup objects enter what they guard in a shared, locked table and take it
 * out on Release or destruction. InstallTerminationCleanup starts a watcher thread and sets the
 * signal handlers; a handler only writes the signal's number into a pipe, and the watcher does the
 * cleanup and then ends the process. Until it has been installed, entries are kept but no signal
 * acts on them.
 */
#include "Win/TerminationCleanup.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace Win {

namespace {

// The path serves files and folders, the group only process groups; the other one stays empty or
// 0.
struct CEntry {
    CTerminationCleanup::TKind kind;
    std::string path;
    pid_t group = 0;
};

// The lock guards all the other members. Identifiers start at 1 because 0 means that an object
// watches nothing.
struct CCleanupState {
    std::mutex lock;
    std::map<long, CEntry> entries;
    long nextId = 1;
    bool installed = false;
};

CCleanupState& State() {
    // Never destroyed, because the detached watcher and static objects may still use it while the
    // process exits.
    static CCleanupState* state = new CCleanupState; // lives to process end
    return *state;
}

// The write end of the watcher's pipe; -1 before installation.
int signalPipe = -1;

constexpr int stopSignals[] = {SIGINT, SIGTERM, SIGHUP};

long Add(const CEntry& entry) {
    CCleanupState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    const long id = state.nextId++;
    state.entries.emplace(id, entry);
    return id;
}

// Helper programs first, so that none writes into a folder being removed.
void CleanUpAll() {
    CCleanupState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    for (const auto& [id, entry] : state.entries) {
        // A group of 0 must not get through: kill would then signal the program's own group.
        if (entry.kind == CTerminationCleanup::TK_ProcessGroup && entry.group > 0) {
            kill(-entry.group, SIGKILL);
        }
    }
    for (const auto& [id, entry] : state.entries) {
        // A path may already be gone, and one failed removal must not stop the others.
        std::error_code ignored;
        if (entry.kind == CTerminationCleanup::TK_File) {
            std::filesystem::remove(entry.path, ignored);
        } else if (entry.kind == CTerminationCleanup::TK_Folder) {
            std::filesystem::remove_all(entry.path, ignored);
        }
    }
    state.entries.clear();
}

extern "C" void OnStopSignal(int signal) {
    // The handler may interrupt code that is about to read errno, so its value is restored. Taking
    // the lock or removing files here could deadlock, which is why only a byte is written.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    if (write(signalPipe, &number, 1) < 0) {
        // Nothing can be reported from here; the watcher may still run.
    }
    errno = saved;
}

void WatchForStop(int readEnd) {
    unsigned char number = 0;
    for (;;) {
        const ssize_t got = read(readEnd, &number, 1);
        if (got == 1) {
            break;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        return;
    }
    CleanUpAll();
    // Die of the signal itself, as the parent expects of a stopped program.
    std::signal(number, SIG_DFL);
    raise(number);
    // Reached only if the raised signal did not end the process; the status follows the shell's
    // convention, 143 for SIGTERM (15).
    _exit(128 + number);
}

} // namespace

void InstallTerminationCleanup() {
    CCleanupState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.installed) {
        return;
    }
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        // The installed flag stays false, so a later call tries again.
        return;
    }
    // The pipe and the watcher must be in place before the first handler is, or a signal would be
    // written to descriptor -1 and lost.
    signalPipe = ends[1];
    std::thread(WatchForStop, ends[0]).detach();
    for (int signal : stopSignals) {
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        // Interrupted system calls resume, so the other threads do not see stray EINTR errors
        // while the watcher cleans up.
        action.sa_flags = SA_RESTART;
        sigaction(signal, &action, nullptr);
    }
    state.installed = true;
}

CTerminationCleanup::CTerminationCleanup(TKind kind, const std::string& path) : id(Add(CEntry{kind, path, 0})) {}

CTerminationCleanup::CTerminationCleanup(pid_t group) : id(Add(CEntry{TK_ProcessGroup, std::string(), group})) {}

CTerminationCleanup::~CTerminationCleanup() { Release(); }

// An object holds one entry at a time; the earlier one is dropped without removing what it named.
void CTerminationCleanup::Watch(TKind kind, const std::string& path) {
    Release();
    id = Add(CEntry{kind, path, 0});
}

void CTerminationCleanup::WatchGroup(pid_t group) {
    Release();
    id = Add(CEntry{TK_ProcessGroup, std::string(), group});
}

// Only ends the watch and deletes nothing on disk. It waits while a cleanup holds the lock, and
// repeated calls do nothing.
void CTerminationCleanup::Release() {
    if (id == 0) {
        return;
    }
    CCleanupState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.entries.erase(id);
    id = 0;
}

// Runs the cleanup without a signal, so the process goes on; objects released later find their
// entries gone, which does no harm.
void RunTerminationCleanupForTests() { CleanUpAll(); }

} // namespace Win
