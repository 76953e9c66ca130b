// Debugger services on Linux.
#include "Win/Debug.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include <atomic>

namespace {

std::atomic<Win::DebugOutputHook> debugOutputHook{nullptr};

// Standard error takes UTF-8; a lone surrogate becomes U+FFFD.
std::string ToUtf8(const std::u16string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

BOOL IsDebuggerPresent()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return FALSE;
    char line[256];
    long tracer = 0;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            tracer = std::strtol(line + 10, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return tracer != 0 ? TRUE : FALSE;
}

void DebugBreak()
{
    std::raise(SIGTRAP);
}

void OutputDebugStringW(const WCHAR* text)
{
    if (!text)
        return;
    std::u16string value(text);
    if (Win::DebugOutputHook hook = debugOutputHook.load())
        hook(value);
    const char* wanted = std::getenv("CALVEX_DEBUG_OUTPUT");
    if ((wanted && std::strcmp(wanted, "1") == 0) || IsDebuggerPresent()) {
        std::string utf8 = ToUtf8(value);
        std::fwrite(utf8.data(), 1, utf8.size(), stderr);
        std::fflush(stderr);
    }
}

namespace Win {

void SetDebugOutputHook(DebugOutputHook hook)
{
    debugOutputHook.store(hook);
}

void AbortProcess(const char* message)
{
    std::fprintf(stderr, "\n%s\n", message);
    std::fflush(stderr);
    _exit(3);
}

} // namespace Win
