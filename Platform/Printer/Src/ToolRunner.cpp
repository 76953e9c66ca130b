#include "ToolRunner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "Win/TerminationCleanup.h"

extern char** environ;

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
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (std::string& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; entry++) {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('='));
        bool replaced = false;
        for (const std::string& change : environment) {
            replaced = replaced || change.substr(0, change.find('=')) == name;
        }
        if (!replaced) {
            variables.push_back(variable);
        }
    }
    variables.insert(variables.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (std::string& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        return TR_Failed;
    }
    Win::CTerminationCleanup endOnStop(child);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeLimitSeconds);
    TToolResult result = TR_Failed;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(child, &status, WNOHANG);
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
        std::this_thread::sleep_for(pollInterval);
    }
    kill(-child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return result;
}

} // namespace Printer::Detail
