// Opening documents and addresses with the desktop's handler.
#include "Shell/ShellExecute.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Printer/VirtualPrinter.h"
#include "Win/Errors.h"
#include "Win/CodePages.h"

extern char** environ;

namespace {

const char* const openerProgram = "xdg-open";
// How long a synchronous open waits for the handler to take the document.
constexpr auto synchronousWait = std::chrono::seconds(5);

// xdg-open's exit codes.
constexpr int openerFileMissing = 2;

const char16_t* const allowedSchemes[] = {u"http", u"https", u"mailto"};

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool SameTextNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); i++) {
        if (Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return true;
}

// The scheme of an address ("https" of "https://..."); empty for a path. A
// single letter before the colon is a drive, not a scheme.
std::u16string_view SchemeOf(std::u16string_view text) {
    const size_t colon = text.find(u':');
    if (colon == std::u16string_view::npos || colon < 2) {
        return {};
    }
    for (size_t i = 0; i < colon; i++) {
        const char16_t c = text[i];
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        const bool other = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
        if (!letter && !(i > 0 && other)) {
            return {};
        }
    }
    return text.substr(0, colon);
}

bool HasControlCharacters(std::u16string_view text) {
    for (char16_t c : text) {
        if (c < 0x20 || c == 0x7F) {
            return true;
        }
    }
    return false;
}

BOOL Fail(SHELLEXECUTEINFOW* info, DWORD code, std::intptr_t answer) {
    info->hInstApp = reinterpret_cast<HINSTANCE>(answer);
    SetLastError(code);
    return FALSE;
}

// An existing file or folder as an absolute system path; empty when none.
std::string ExistingPath(const std::u16string& file, const std::u16string& directory) {
    std::string path = Win::Utf16ToUtf8(file);
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    std::string folder = Win::Utf16ToUtf8(directory);
    if (!path.empty() && path[0] != '/' && !folder.empty() && folder != ".") {
        path = folder + "/" + path;
    }
    char resolved[PATH_MAX];
    struct stat status {};
    if (path.empty() || !realpath(path.c_str(), resolved) || stat(resolved, &status) != 0) {
        return {};
    }
    return resolved;
}

// Whether the path names a program: an executable regular file of the
// system's program format. A document that merely carries the execute
// permission (as every file of some mounted file systems does) is opened,
// never run.
bool IsProgram(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || access(path.c_str(), X_OK) != 0) {
        return false;
    }
    char magic[4] = {};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    const size_t read = std::fread(magic, 1, sizeof(magic), file);
    std::fclose(file);
    return read == sizeof(magic) && std::memcmp(magic,
                                                "\x7F"
                                                "ELF",
                                                sizeof(magic)) == 0;
}

// Starts the program with the arguments; -1 with errno's code in error when
// it cannot be started (the start reports a program that cannot be run).
pid_t StartProgram(const std::string& program, const std::vector<std::u16string>& parameters,
                   const std::string& directory, int& error) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!directory.empty() && directory != ".") {
        posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    }
    std::vector<std::string> arguments{program};
    for (const std::u16string& parameter : parameters) {
        arguments.push_back(Win::Utf16ToUtf8(parameter));
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t child = -1;
    error = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? child : -1;
}

// Starts the handler with the one argument; -1 when it cannot be started. Its
// own messages go nowhere: with no viewer installed it names every program it
// tried, and the caller reports the failure once (see CUnwaitedOpen).
pid_t StartOpener(const std::string& target, const std::string& directory) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!directory.empty() && directory != ".") {
        posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = openerProgram;
    std::string argument = target;
    char* arguments[] = {program.data(), argument.data(), nullptr};
    pid_t child = -1;
    const int result = posix_spawnp(&child, openerProgram, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? child : -1;
}

// An open whose caller stopped waiting before the handler ended: whichever of
// the two comes last (the caller giving up, the handler ending with a failure)
// writes the one line that tells the user no program opened the document.
class CUnwaitedOpen {
public:
    explicit CUnwaitedOpen(std::string openedTarget) : target(std::move(openedTarget)) {}

    // The handler ended with the status.
    void Ended(int exitStatus) {
        std::lock_guard<std::mutex> lock(guard);
        ended = true;
        status = exitStatus;
        ReportWhenBothKnown();
    }
    // The caller returned without the handler's answer.
    void CallerGone() {
        std::lock_guard<std::mutex> lock(guard);
        callerGone = true;
        ReportWhenBothKnown();
    }

private:
    void ReportWhenBothKnown() const {
        if (ended && callerGone && status != 0) {
            std::fprintf(stderr, "%s: no program opened %s (%s ended with %d)\n", program_invocation_short_name,
                         target.c_str(), openerProgram, status);
        }
    }

    std::mutex guard;
    std::string target;
    bool ended = false;
    bool callerGone = false;
    int status = 0;
};

// The handler's exit status, read by a thread that reaps the process
// whenever it ends, so that no finished child is left behind.
std::shared_future<int> WatchExit(pid_t child, std::shared_ptr<CUnwaitedOpen> open = nullptr) {
    auto status = std::make_shared<std::promise<int>>();
    std::shared_future<int> result = status->get_future().share();
    std::thread([child, status, open] {
        int wait = 0;
        while (waitpid(child, &wait, 0) < 0 && errno == EINTR) {
        }
        const int exitStatus = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
        status->set_value(exitStatus);
        if (open) {
            open->Ended(exitStatus);
        }
    }).detach();
    return result;
}

// "printto": the file goes to the printer named by the first parameter,
// which the printer layer prints beside the caller.
BOOL PrintToPrinter(SHELLEXECUTEINFOW* info) {
    const std::vector<std::u16string> parameters = Shell::SplitParameters(info->lpParameters);
    if (parameters.empty()) {
        return Fail(info, ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC);
    }
    const std::string path =
            ExistingPath(info->lpFile ? info->lpFile : u"", info->lpDirectory ? info->lpDirectory : u"");
    if (path.empty()) {
        return Fail(info, ERROR_FILE_NOT_FOUND, SE_ERR_FNF);
    }
    const HRESULT started = Printer::PrintTo(Win::Utf8ToUtf16(path), parameters[0]);
    if (FAILED(started)) {
        return Fail(info,
                    started == HRESULT_FROM_WIN32(Printer::ERROR_INVALID_PRINTER_NAME)
                            ? Printer::ERROR_INVALID_PRINTER_NAME
                            : ERROR_NO_ASSOCIATION,
                    SE_ERR_NOASSOC);
    }
    info->hInstApp = reinterpret_cast<HINSTANCE>(ShellExecuteSucceeded);
    return TRUE;
}

} // namespace

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info) {
    if (!info || info->cbSize != sizeof(SHELLEXECUTEINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->hProcess = nullptr;
    if (info->lpVerb && SameTextNoCase(info->lpVerb, u"printto")) {
        return PrintToPrinter(info);
    }
    if (info->lpVerb && *info->lpVerb && !SameTextNoCase(info->lpVerb, u"open")) {
        return Fail(info, ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC);
    }
    const std::u16string file = info->lpFile ? info->lpFile : u"";
    const std::u16string directory = info->lpDirectory ? info->lpDirectory : u"";

    if (SchemeOf(file).empty()) {
        const std::string program = ExistingPath(file, directory);
        if (program.empty()) {
            return Fail(info, ERROR_FILE_NOT_FOUND, SE_ERR_FNF);
        }
        if (IsProgram(program)) {
            int error = 0;
            const pid_t child = StartProgram(program, Shell::SplitParameters(info->lpParameters),
                                             Win::Utf16ToUtf8(directory), error);
            if (child < 0) {
                return error == EACCES ? Fail(info, ERROR_ACCESS_DENIED, SE_ERR_ACCESSDENIED)
                                       : Fail(info, ERROR_FILE_NOT_FOUND, SE_ERR_FNF);
            }
            // Reaped whenever it ends; the caller does not wait for it.
            WatchExit(child);
            info->hInstApp = reinterpret_cast<HINSTANCE>(ShellExecuteSucceeded);
            return TRUE;
        }
    }

    // A document or address is opened as it is: there is nothing to pass it.
    if (info->lpParameters && *info->lpParameters) {
        return Fail(info, ERROR_INVALID_PARAMETER, SE_ERR_NOASSOC);
    }

    std::string target;
    if (!SchemeOf(file).empty()) {
        if (HasControlCharacters(file)) {
            return Fail(info, ERROR_INVALID_PARAMETER, SE_ERR_NOASSOC);
        }
        if (!Shell::IsAllowedAddress(file.c_str())) {
            return Fail(info, ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC);
        }
        target = Win::Utf16ToUtf8(file);
    } else {
        // An absolute path never reads as an option of the handler.
        target = ExistingPath(file, directory);
        if (target.empty()) {
            return Fail(info, ERROR_FILE_NOT_FOUND, SE_ERR_FNF);
        }
    }

    const pid_t child = StartOpener(target, Win::Utf16ToUtf8(directory));
    if (child < 0) {
        return Fail(info, ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC);
    }
    auto open = std::make_shared<CUnwaitedOpen>(target);
    std::shared_future<int> exit = WatchExit(child, open);
    const auto wait = (info->fMask & SEE_MASK_NOASYNC) != 0
                              ? std::chrono::duration_cast<std::chrono::milliseconds>(synchronousWait)
                              : std::chrono::milliseconds(0);
    if (exit.wait_for(wait) == std::future_status::ready && exit.get() != 0) {
        return exit.get() == openerFileMissing ? Fail(info, ERROR_FILE_NOT_FOUND, SE_ERR_FNF)
                                               : Fail(info, ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC);
    }
    // The handler may still fail; it is then told once, on standard error.
    open->CallerGone();
    info->hInstApp = reinterpret_cast<HINSTANCE>(ShellExecuteSucceeded);
    return TRUE;
}

namespace Shell {

bool IsAllowedAddress(const char16_t* text) {
    if (!text) {
        return false;
    }
    const std::u16string_view scheme = SchemeOf(text);
    for (const char16_t* allowed : allowedSchemes) {
        if (SameTextNoCase(scheme, allowed)) {
            return true;
        }
    }
    return false;
}

std::vector<std::u16string> SplitParameters(const char16_t* parameters) {
    std::vector<std::u16string> arguments;
    if (!parameters) {
        return arguments;
    }
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
    const char16_t* p = parameters;
    for (;;) {
        while (blank(*p)) {
            p++;
        }
        if (!*p) {
            return arguments;
        }
        std::u16string argument;
        bool quoted = false;
        while (*p && (quoted || !blank(*p))) {
            size_t backslashes = 0;
            while (*p == u'\\') {
                backslashes++;
                p++;
            }
            if (*p == u'"') {
                argument.append(backslashes / 2, u'\\');
                if (backslashes % 2 == 1) {
                    argument += u'"';
                    p++;
                } else if (quoted && p[1] == u'"') {
                    argument += u'"';
                    p += 2;
                } else {
                    quoted = !quoted;
                    p++;
                }
                continue;
            }
            argument.append(backslashes, u'\\');
            if (*p && (quoted || !blank(*p))) {
                argument += *p++;
            }
        }
        arguments.push_back(argument);
    }
}

} // namespace Shell
