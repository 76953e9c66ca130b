/*
 * Runs two cache tools in turn on subfolders of a data folder, finding the program through PATH
 * and starting it by its full path. A missing tool or folder ends that step silently. A failed
 * start or a non-zero exit is printed to standard error and goes no further, so the second tool is
 * tried whatever became of the first. The caller is blocked until both steps are over.
 */
#include "Shell/DesktopCaches.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "Win/ChildProcess.h"

namespace Shell {

namespace {

bool IsFolder(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The tool's full path from PATH; empty when it is not installed.
std::string FindTool(const std::string& tool) {
    // An unset PATH falls back to the two standard folders; an empty element between two colons
    // stands for the current folder.
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + tool;
        struct stat status {};
        if (stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

// Runs the tool on the folder and waits for it.
void RunTool(const std::string& tool, const std::vector<std::string>& options, const std::string& folder) {
    const std::string program = FindTool(tool);
    if (program.empty() || !IsFolder(folder)) {
        return;
    }
    std::vector<std::string> arguments{program};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(folder);
    pid_t child = 0;
    const int error = Win::StartInOwnGroup(arguments, {}, child);
    if (error != 0) {
        std::fprintf(stderr, "%s cannot be started: %s\n", program.c_str(), std::strerror(error));
        return;
    }
    int status = 0;
    // A signal can interrupt the wait. Without the repeat the child would stay unreaped and status
    // would still be 0, which the test below reads as success.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s could not refresh %s\n", tool.c_str(), folder.c_str());
    }
}

} // namespace

void RefreshDesktopCaches(const std::string& dataFolder) {
    RunTool("update-desktop-database", {"-q"}, dataFolder + "/applications");
    // A hicolor folder of a prefix often has no index.theme of its own.
    RunTool("gtk-update-icon-cache", {"-q", "-f", "-t"}, dataFolder + "/icons/hicolor");
}

} // namespace Shell
