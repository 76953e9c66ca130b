// Starting a helper program: with an argument vector (never through a
// command interpreter), standard input, output and error on /dev/null, none
// of this process's other descriptors, in a process group of its own so that
// its own helpers end with it. The group also ends when this process ends,
// however it ends (a kill -9 included), so that no helper runs on for a
// program that is gone.
#pragma once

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

// An absolute path as a file URL, every byte outside the unreserved set escaped.
std::string FileUrl(const std::string& path);

} // namespace Win
