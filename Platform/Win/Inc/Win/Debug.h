// Debugger presence, breakpoints, debug output and process abort.
#pragma once

#include <string>

#include "Win/Types.h"

// True when a debugger traces this process.
BOOL IsDebuggerPresent();

// Stops in the debugger (a breakpoint trap).
void DebugBreak();

// Debug output: goes to standard error when a debugger is attached or the
// environment variable CALVEX_DEBUG_OUTPUT is 1, and to the hook when one is set.
void OutputDebugStringW(const WCHAR* text);

namespace Win {

using DebugOutputHook = void (*)(const std::u16string& text);

// Installs a receiver of every debug text (tests); null removes it.
void SetDebugOutputHook(DebugOutputHook hook);

// Ends the process the way an abort does: the message on standard error,
// then exit code 3.
[[noreturn]] void AbortProcess(const char* message = "abnormal program termination");

} // namespace Win
