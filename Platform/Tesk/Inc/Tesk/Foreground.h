// Foreground permission: a process lets another bring its window to the
// front, before it asks that process to show something.
#pragma once

#include "Tesk/WinUser.h"

constexpr DWORD ASFW_ANY = static_cast<DWORD>(-1);

// Gives the permission to the process (ASFW_ANY: to every process). On this
// window system the desktop itself decides which window comes to the front,
// so there is nothing to hand over: TRUE for ASFW_ANY or a running process,
// FALSE with ERROR_INVALID_PARAMETER for a process that does not exist.
// Exported by name, so that callers can look it up in the loaded library.
extern "C" BOOL AllowSetForegroundWindow(DWORD processId);
