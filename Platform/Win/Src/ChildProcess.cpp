#include "Win/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <mutex>
#include <thread>

extern char** environ;

namespace Win {

namespace {

// ---- the group's keeper ----
//
// The helper runs under a keeper: a forked copy of this process that leads
// the helper's process group, waits for the helper and ends with the same
// status, so that the caller waits for it as for the helper itself. The
// keeper also holds the read end of a pipe whose only writer is this process;
// when this process ends in any way (a kill -9 included), the pipe reports
// its end and the keeper kills its whole group: the helper and every helper
// of its own, which a death signal of the helper alone would not reach.
//
// Between fork and exec only async-signal-safe calls are made (the process
// has threads): raw system calls, no allocation, no locks.

// How long the keeper sleeps between looks at its helper when the system
// cannot report the helper's end on a descriptor.
constexpr int keeperPollMs = 50;
// A keeper's descriptors once it has closed the rest.
constexpr int keeperDeathPipe = 3;
constexpr int keeperErrorPipe = 4;

// Closes every descriptor from first up, by one system call where there is one.
void CloseFrom(int first) {
    if (syscall(SYS_close_range, static_cast<unsigned>(first), ~0U, 0) == 0) {
        return;
    }
    const long limit = sysconf(_SC_OPEN_MAX);
    for (long descriptor = first; descriptor < (limit > 0 ? limit : 1024); descriptor++) {
        close(static_cast<int>(descriptor));
    }
}

// Default handling and no blocked signal: the handlers of this process
// (its stop handler writes into a pipe of its own) mean nothing in the child.
void ResetSignals() {
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    for (int number = 1; number < NSIG; number++) {
        sigaction(number, &defaults, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Puts from on descriptor to; from is closed. False when it cannot.
bool MoveDescriptor(int from, int to) {
    if (from == to) {
        return fcntl(to, F_SETFD, 0) == 0;
    }
    if (dup2(from, to) < 0) {
        return false;
    }
    close(from);
    return true;
}

// Ends the keeper as its helper ended.
[[noreturn]] void EndAs(int status) {
    if (WIFSIGNALED(status)) {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        kill(getpid(), WTERMSIG(status));
        _exit(128 + WTERMSIG(status));
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
}

[[noreturn]] void RunHelper(char* const* argv, char* const* envp) {
    close(keeperDeathPipe);
    execve(argv[0], argv, envp);
    const int error = errno;
    if (write(keeperErrorPipe, &error, sizeof error) < 0) {
        // The keeper reports a failed start by the exit code alone.
    }
    _exit(127);
}

// The keeper: a child that leads the group. Sets up the standard streams,
// starts the helper, then waits for it or for the end of its parent.
[[noreturn]] void Keep(int deathPipe, int errorPipe, char* const* argv, char* const* envp) {
    ResetSignals();
    const int devNull = open("/dev/null", O_RDWR);
    if (devNull < 0 || dup2(devNull, STDIN_FILENO) < 0 || dup2(devNull, STDOUT_FILENO) < 0 ||
        dup2(devNull, STDERR_FILENO) < 0) {
        _exit(127);
    }
    // The two pipes at fixed places, then nothing else: a copy of a
    // descriptor of this process (a lock another thread holds, a file being
    // written) must not stay open as long as the helper runs.
    const int deathCopy = fcntl(deathPipe, F_DUPFD, keeperErrorPipe + 1);
    const int errorCopy = fcntl(errorPipe, F_DUPFD, keeperErrorPipe + 1);
    if (deathCopy < 0 || errorCopy < 0 || !MoveDescriptor(deathCopy, keeperDeathPipe) ||
        !MoveDescriptor(errorCopy, keeperErrorPipe)) {
        _exit(127);
    }
    CloseFrom(keeperErrorPipe + 1);
    fcntl(keeperDeathPipe, F_SETFD, FD_CLOEXEC);
    fcntl(keeperErrorPipe, F_SETFD, FD_CLOEXEC);
    // vfork: the keeper's copy of the process has no use for a copy of its own.
    const pid_t helper = vfork();
    if (helper < 0) {
        const int error = errno;
        if (write(keeperErrorPipe, &error, sizeof error) < 0) {
        }
        _exit(127);
    }
    if (helper == 0) {
        RunHelper(argv, envp);
    }
    close(keeperErrorPipe);
    const int helperEnd = static_cast<int>(syscall(SYS_pidfd_open, helper, 0));
    pollfd watched[2] = {{keeperDeathPipe, POLLIN, 0}, {helperEnd, POLLIN, 0}};
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(helper, &status, WNOHANG);
        if (done == helper) {
            EndAs(status);
        }
        if (done < 0 && errno != EINTR) {
            _exit(127);
        }
        watched[0].revents = 0;
        watched[1].revents = 0;
        const int ready = poll(watched, helperEnd >= 0 ? 2 : 1, helperEnd >= 0 ? -1 : keeperPollMs);
        if (ready > 0 && watched[0].revents != 0) {
            // The parent has gone (its write end closed): nothing may run on.
            kill(0, SIGKILL);
            _exit(127);
        }
    }
}

// The write ends of the pipes of keepers that may still run. A pipe whose
// keeper has ended (its read end closed) reports an error and is closed at
// the next start, so that the descriptors held follow the helpers running.
std::mutex deathPipesLock;
std::vector<int> deathPipes;

void RememberDeathPipe(int writeEnd) {
    std::lock_guard<std::mutex> guard(deathPipesLock);
    std::erase_if(deathPipes, [](int held) {
        pollfd state{held, 0, 0};
        if (poll(&state, 1, 0) == 1 && (state.revents & POLLERR) != 0) {
            close(held);
            return true;
        }
        return false;
    });
    deathPipes.push_back(writeEnd);
}

} // namespace

int StartInOwnGroup(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                    pid_t& child) {
    if (arguments.empty() || arguments[0].empty()) {
        return EINVAL;
    }
    std::vector<std::string> argumentCopies = arguments;
    std::vector<char*> argv;
    for (std::string& argument : argumentCopies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; entry++) {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('=') + 1);
        bool replaced = false;
        for (const std::string& change : environment) {
            replaced = replaced || change.compare(0, name.size(), name) == 0;
        }
        if (!replaced) {
            variables.push_back(variable);
        }
    }
    variables.insert(variables.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (std::string& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    // The death pipe's write end stays in this process while the keeper
    // runs: the system closes it when the process ends, however it ends.
    int deathPipe[2];
    if (pipe2(deathPipe, O_CLOEXEC) != 0) {
        return errno;
    }
    int errorPipe[2];
    if (pipe2(errorPipe, O_CLOEXEC) != 0) {
        const int error = errno;
        close(deathPipe[0]);
        close(deathPipe[1]);
        return error;
    }
    const pid_t keeper = fork();
    if (keeper == 0) {
        setpgid(0, 0); // its own group, so a stop ends the helpers too
        close(deathPipe[1]);
        close(errorPipe[0]);
        Keep(deathPipe[0], errorPipe[1], argv.data(), envp.data());
    }
    const int forkError = errno;
    close(deathPipe[0]);
    close(errorPipe[1]);
    if (keeper < 0) {
        close(deathPipe[1]);
        close(errorPipe[0]);
        return forkError;
    }
    // The group exists before the caller signals it, whichever process runs first.
    setpgid(keeper, keeper);
    // The helper's start is known once every write end of the error pipe is
    // closed: by the keeper once the helper is forked, by the helper at its exec.
    int startError = 0;
    ssize_t got = 0;
    while ((got = read(errorPipe[0], &startError, sizeof startError)) < 0 && errno == EINTR) {
    }
    close(errorPipe[0]);
    if (got > 0) {
        close(deathPipe[1]);
        int status = 0;
        while (waitpid(keeper, &status, 0) < 0 && errno == EINTR) {
        }
        return startError != 0 ? startError : ECHILD;
    }
    RememberDeathPipe(deathPipe[1]);
    child = keeper;
    return 0;
}

CChildEndWatch::CChildEndWatch(pid_t child) : descriptor(static_cast<int>(syscall(SYS_pidfd_open, child, 0))) {}

CChildEndWatch::~CChildEndWatch() {
    if (descriptor >= 0) {
        close(descriptor);
    }
}

bool CChildEndWatch::WaitUpTo(std::chrono::milliseconds longest) {
    if (descriptor < 0) {
        std::this_thread::sleep_for(longest);
        return false;
    }
    // The descriptor turns readable when the child ends; a signal that cuts
    // the wait short only makes the caller look again sooner.
    pollfd watched{descriptor, POLLIN, 0};
    return poll(&watched, 1, static_cast<int>(longest.count())) > 0 && (watched.revents & POLLIN) != 0;
}

std::string FileUrl(const std::string& path) {
    static const char digits[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const unsigned char c : path) {
        if (std::isalnum(c) != 0 || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += digits[c >> 4];
            url += digits[c & 0xF];
        }
    }
    return url;
}

} // namespace Win
