// Debugger services on Linux.
#include "Win/Debug.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include <atomic>

#include "Win/CodePages.h"

namespace {

// Answers Win32 debugger calls through /proc, signals and stderr. OutputDebugStringW gives its
// text to the hook, loaded once from the atomic so that a concurrent SetDebugOutputHook cannot
// change it between test and call, and then writes UTF-8 to stderr when the environment variable
// is "1" or a tracer is attached.
std::atomic<Win::DebugOutputHook> debugOutputHook{nullptr};

} // namespace

BOOL IsDebuggerPresent() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) {
        return FALSE;
    }
    char line[256];
    long tracer = 0;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            // strtol skips the blank after the colon; a result of 0 means that no process traces
            // this one.
            tracer = std::strtol(line + 10, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return tracer != 0 ? TRUE : FALSE;
}

void DebugBreak() { std::raise(SIGTRAP); }

void OutputDebugStringW(const WCHAR* text) {
    if (!text) {
        return;
    }
    std::u16string value(text);
    if (Win::DebugOutputHook hook = debugOutputHook.load()) {
        hook(value);
    }
    const char* wanted = std::getenv("CALVEX_DEBUG_OUTPUT");
    if ((wanted && std::strcmp(wanted, "1") == 0) || IsDebuggerPresent()) {
        std::string utf8 = Win::Utf16ToUtf8(value);
        std::fwrite(utf8.data(), 1, utf8.size(), stderr);
        std::fflush(stderr);
    }
}

namespace Win {

void SetDebugOutputHook(DebugOutputHook hook) { debugOutputHook.store(hook); }

void AbortProcess(const char* message) {
    std::fprintf(stderr, "\n%s\n", message);
    std::fflush(stderr);
    // _exit runs no atexit handlers or static destructors.
    _exit(3);
}

} // namespace Win
