/*
 * Finds helper programs and runs them to their end under a time limit and a stop flag. FindTool
 * looks through the folders set by SetSearchPath, or PATH when none are set. RunTool polls the
 * child and, on leaving its loop, kills the whole process group, so that helpers started by the
 * tool do not outlive it.
 */
#include "ToolRunner.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "Win/ChildProcess.h"
#include "Win/TerminationCleanup.h"

namespace Printer::Detail {

namespace {

constexpr auto pollInterval = std::chrono::milliseconds(50);

std::mutex& PathLock() {
    static std::mutex lock;
    return lock;
}
std::string& SearchPath() {
    static std::string path;
    return path;
}

// Folders can carry the execute bit too, so the regular-file test is needed beside access.
bool IsExecutable(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

} // namespace

void SetSearchPath(const std::string& folders) {
    std::lock_guard<std::mutex> guard(PathLock());
    SearchPath() = folders;
}

std::string FindTool(const std::string& name) {
    std::string folders;
    {
        std::lock_guard<std::mutex> guard(PathLock());
        folders = SearchPath();
    }
    if (folders.empty()) {
        const char* path = std::getenv("PATH");
        folders = path != nullptr ? path : "";
    }
    size_t start = 0;
    while (start <= folders.size()) {
        // Without a further colon, find gives npos and min turns it into the text's length; start
        // then passes the end and the loop is over. Empty and relative entries are skipped below.
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = folders.substr(start, end - start);
        if (!folder.empty() && folder[0] == '/' && IsExecutable(folder + "/" + name)) {
            return folder + "/" + name;
        }
        start = end + 1;
    }
    return {};
}

TToolResult RunTool(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                    int timeLimitSeconds, const std::atomic<bool>& stop) {
    pid_t child = 0;
    if (Win::StartInOwnGroup(arguments, environment, child) != 0) {
        return TR_Failed;
    }
    Win::CTerminationCleanup endOnStop(child);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeLimitSeconds);
    TToolResult result = TR_Failed;
    Win::CChildEndWatch end(child);
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(child, &status, WNOHANG);
        // The end of the child is looked at before the stop flag and the deadline, so a tool that
        // has just finished keeps its own result.
        if (done == child) {
            result = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? TR_Done : TR_Failed;
            kill(-child, SIGKILL); // helpers it left behind
            return result;
        }
        if (done < 0 && errno != EINTR) {
            break;
        }
        if (stop.load()) {
            result = TR_Stopped;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            result = TR_TimeLimit;
            break;
        }
        end.WaitUpTo(pollInterval);
    }
    kill(-child, SIGKILL);
    // The killed child must still be waited for, or it would stay a zombie; a signal may interrupt
    // the wait, which is then repeated.
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return result;
}

} // namespace Printer::Detail
