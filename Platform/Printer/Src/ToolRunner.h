// Starting the printer's helper programs: found on the search path, started
// with an argument vector in a process group of their own, waited for under
// a time limit and ended with their whole group however the wait ends.
#pragma once

#include <atomic>
#include <string>
#include <vector>

namespace Printer::Detail {

// The program's full path from the tool search path; empty when missing.
std::string FindTool(const std::string& name);

enum TToolResult { TR_Done, TR_Failed, TR_TimeLimit, TR_Stopped };

// Runs the program (arguments[0] a full path) with standard input, output
// and error on /dev/null, and with the environment changes given
// ("NAME=value" entries replace those of the process). TR_Failed when it
// cannot start or ends with a non-zero status.
TToolResult RunTool(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                    int timeLimitSeconds, const std::atomic<bool>& stop);

void SetSearchPath(const std::string& folders);

} // namespace Printer::Detail
