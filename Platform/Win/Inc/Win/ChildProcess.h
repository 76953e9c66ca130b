// Starting a helper program: with an argument vector (never through a
// command interpreter), standard input, output and error on /dev/null, in a
// process group of its own so that its own helpers end with it.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace Win {

// Starts arguments[0] (a full path) with the arguments. environment holds
// "NAME=value" entries that replace or add to the process's own. Returns 0
// with the child's id (also its group's), or the errno of the failed start.
int StartInOwnGroup(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                    pid_t& child);

// An absolute path as a file URL, every byte outside the unreserved set escaped.
std::string FileUrl(const std::string& path);

} // namespace Win
