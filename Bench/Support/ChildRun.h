// One side of a comparison run in its own child process, so that its peak
// memory is its own: the child reports what it measured through a pipe, the
// parent adds the child's peak resident size.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

// What a child measured: its time, a count of what it found, and the time of
// a preparation it does not count (0 when it has none).
struct CChildReport {
    double milliseconds = 0;
    int count = 0;
    double preparationMilliseconds = 0;
};

struct CChildRun {
    bool ok = false;
    CChildReport report;
    long peakMiB = 0;
};

// Runs run(report) in a child; ok is false when run answers false, the child
// fails or does not report.
inline CChildRun RunInChild(const std::function<bool(CChildReport&)>& run) {
    CChildRun result;
    int channel[2];
    if (pipe(channel) != 0) {
        return result;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        CChildReport report;
        const bool written = run(report) && write(channel[1], &report, sizeof(report)) == sizeof(report);
        _exit(written ? 0 : 1);
    }
    close(channel[1]);
    const bool read = child > 0 && ::read(channel[0], &result.report, sizeof(result.report)) == sizeof(result.report);
    close(channel[0]);
    int status = 0;
    struct rusage usage {};
    if (child <= 0 || wait4(child, &status, 0, &usage) != child) {
        return result;
    }
    result.peakMiB = usage.ru_maxrss / 1024;
    result.ok = read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}
