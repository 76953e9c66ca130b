// Starting a helper program: with an argument vector (never through a
// command interpreter), standard input, output and error on /dev/null, none
// of this process's other descriptors, in a process group of its own so that
// its own helpers end with it. The group also ends when this process ends,
// however it ends (a kill -9 included), so that no helper runs on for a
// program that is gone.
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace Win {

// Starts arguments[0] (a full path) with the arguments. environment holds
// "NAME=value" entries that replace or add to the process's own. Returns 0
// with the child's id (also its group's), or the errno of the failed start
// (a program that cannot be run is ENOENT, EACCES and the like). The child
// is waited for with waitpid and ends as the helper ends (its exit code, or
// the signal that ended the helper).
int StartInOwnGroup(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                    pid_t& child);

// Learns at once of the end of a child of this process, for a caller that
// polls it (waitpid with WNOHANG) between looks at a stop request or a time
// limit: instead of sleeping its whole interval, the caller's wait returns as
// soon as the child has ended. Nothing is reaped here.
class CChildEndWatch {
public:
    explicit CChildEndWatch(pid_t child);
    ~CChildEndWatch();
    CChildEndWatch(const CChildEndWatch&) = delete;
    CChildEndWatch& operator=(const CChildEndWatch&) = delete;

    // Waits until the child has ended or the time has passed, whichever
    // comes first; true when it has ended (waitpid then collects it at once).
    // Where the system cannot watch the child, sleeps the whole time and
    // answers false.
    bool WaitUpTo(std::chrono::milliseconds longest);

private:
    int descriptor;
};

// An absolute path as a file URL, every byte outside the unreserved set escaped.
std::string FileUrl(const std::string& path);

} // namespace Win
