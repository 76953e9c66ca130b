// A helper started through StartInOwnGroup: it ends as its own program
// ends, in a group of its own, without this process's descriptors, and it
// and its own helpers are gone soon after this process is killed.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "TestFolder.h"
#include "Win/ChildProcess.h"
#include "ProcessState.h"

namespace {

// Starts sh with the script and waits for it; the status as waitpid gives it.
int RunShell(const std::string& script, int& startError) {
    pid_t child = 0;
    startError = Win::StartInOwnGroup({"/bin/sh", "-c", script}, {}, child);
    if (startError != 0) {
        return -1;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

std::vector<pid_t> ReadPids(const std::string& path) {
    std::vector<pid_t> pids;
    std::ifstream in(path);
    for (pid_t pid = 0; in >> pid;) {
        pids.push_back(pid);
    }
    return pids;
}

bool EndsWithin(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (IsRunning(pid) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return !IsRunning(pid);
}

TEST(ChildProcess, TheChildEndsAsItsProgramEnds) {
    struct Case {
        const char* script;
        bool exited;
        int code; // the exit code, or the signal
    };
    const Case cases[] = {
            {"exit 0", true, 0},
            {"exit 7", true, 7},
            {"kill -TERM $$", false, SIGTERM},
            {"kill -KILL $$", false, SIGKILL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        int startError = 0;
        const int status = RunShell(c.script, startError);
        ASSERT_EQ(startError, 0);
        ASSERT_EQ(WIFEXITED(status), c.exited);
        EXPECT_EQ(c.exited ? WEXITSTATUS(status) : WTERMSIG(status), c.code);
    }
}

TEST(ChildProcess, AProgramThatCannotRunIsTheErrorOfTheStart) {
    CTestFolder folder;
    std::ofstream(folder / "plain") << "not a program";
    pid_t child = 0;
    EXPECT_EQ(Win::StartInOwnGroup({folder / "missing"}, {}, child), ENOENT);
    EXPECT_EQ(Win::StartInOwnGroup({folder / "plain"}, {}, child), EACCES);
    EXPECT_EQ(Win::StartInOwnGroup({}, {}, child), EINVAL);
    // No child is left behind to be waited for.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

TEST(ChildProcess, TheHelperHasItsOwnGroupTheEnvironmentAndNoOtherDescriptor) {
    CTestFolder folder;
    const int open = ::open((folder / "held").c_str(), O_RDWR | O_CREAT, 0600); // not close-on-exec
    ASSERT_GE(open, 0);
    int startError = 0;
    const int status = RunShell("ls /proc/self/fd > '" + folder / "fds" + "'; cut -d' ' -f5 /proc/$$/stat > '" +
                                        folder / "group" + "'; echo $$ >> '" + folder / "group" +
                                        "'; printf %s \"$NOTE\" > '" + folder / "note" + "'",
                                startError);
    ASSERT_EQ(startError, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::close(open);
    // ls sees its standard streams and the listing it reads, nothing of ours.
    std::ifstream fds(folder / "fds");
    std::vector<int> numbers;
    for (int number = 0; fds >> number;) {
        numbers.push_back(number);
    }
    EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2, 3}));
    const std::vector<pid_t> group = ReadPids(folder / "group");
    ASSERT_EQ(group.size(), 2u);
    EXPECT_NE(group[0], getpgrp());

    pid_t child = 0;
    ASSERT_EQ(Win::StartInOwnGroup({"/bin/sh", "-c", "printf %s \"$NOTE\" > '" + folder / "note" + "'"}, {"NOTE=given"},
                                   child),
              0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    std::ifstream note(folder / "note");
    std::string text;
    std::getline(note, text);
    EXPECT_EQ(text, "given");
}

TEST(ChildProcess, AKilledProgramTakesItsHelpersWithIt) {
    CTestFolder folder;
    const std::string pids = folder / "pids";
    // The program: starts a helper that starts a helper of its own (as the
    // office converter does), both hanging, then waits to be killed.
    const pid_t program = fork();
    if (program == 0) {
        pid_t child = 0;
        const int error = Win::StartInOwnGroup(
                {"/bin/sh", "-c", "echo $$ >> '" + pids + "'; sleep 120 & echo $! >> '" + pids + "'; wait"}, {}, child);
        if (error != 0) {
            _exit(1);
        }
        for (;;) {
            pause();
        }
    }
    ASSERT_GT(program, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ReadPids(pids).size() < 2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::vector<pid_t> helpers = ReadPids(pids);
    ASSERT_EQ(helpers.size(), 2u);
    ASSERT_TRUE(IsRunning(helpers[0]) && IsRunning(helpers[1]));
    kill(program, SIGKILL);
    ASSERT_EQ(waitpid(program, nullptr, 0), program);
    for (const pid_t helper : helpers) {
        EXPECT_TRUE(EndsWithin(helper, std::chrono::seconds(2))) << helper;
    }
}

} // namespace

namespace {

// Starts sh with the script in a group of its own; 0 when it could not start.
pid_t StartShell(const std::string& script) {
    pid_t child = 0;
    return Win::StartInOwnGroup({"/bin/sh", "-c", script}, {}, child) == 0 ? child : 0;
}

} // namespace

TEST(ChildProcess, TheEndWatchReturnsOnceTheChildHasEndedAndLeavesItToBeReaped) {
    // A wait far longer than any test may take: it returns because the
    // child ended, and the child is then there to be reaped at once.
    const pid_t child = StartShell("exit 5");
    ASSERT_GT(child, 0);
    Win::CChildEndWatch end(child);
    EXPECT_TRUE(end.WaitUpTo(std::chrono::hours(1)));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WNOHANG), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 5);
}

TEST(ChildProcess, TheEndWatchOfARunningChildReturnsWhenItsTimeIsUp) {
    const pid_t child = StartShell("exec sleep 60");
    ASSERT_GT(child, 0);
    {
        Win::CChildEndWatch end(child);
        EXPECT_FALSE(end.WaitUpTo(std::chrono::milliseconds(1)));
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, WNOHANG), 0); // still running, not reaped
        kill(-child, SIGKILL);
        EXPECT_TRUE(end.WaitUpTo(std::chrono::hours(1)));
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFSIGNALED(status));
}
