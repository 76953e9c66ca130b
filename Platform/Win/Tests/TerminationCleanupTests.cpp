/*
 * Checks that registered files, folders and process groups are removed or killed by the clean-up,
 * first through a direct call in this process and then through a real SIGTERM in a forked child.
 * An object registers its target when it is constructed, and Release takes the target back. Both
 * tests read the fate of a forked process with waitpid, and both put their process id into the
 * temporary names so that parallel runs do not collide.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "Win/TerminationCleanup.h"

namespace fs = std::filesystem;

namespace {

TEST(TerminationCleanup, RemovesWhatIsRegisteredAndLeavesWhatWasReleased) {
    const fs::path root = fs::temp_directory_path() / ("calvex-cleanup-" + std::to_string(getpid()));
    fs::create_directories(root / "work" / "profile");
    std::ofstream(root / "work" / "profile" / "settings") << "x";
    std::ofstream(root / "result.part") << "half";
    std::ofstream(root / "kept.doc") << "whole";

    // A helper in a process group of its own, as the office converter runs.
    const pid_t helper = fork();
    if (helper == 0) {
        setpgid(0, 0);
        pause();
        _exit(0);
    }
    ASSERT_GT(helper, 0);
    // Parent and child both call setpgid because either may run first after the fork; this way the
    // group exists before it is registered below.
    setpgid(helper, helper);

    Win::CTerminationCleanup part(Win::CTerminationCleanup::TK_File, (root / "result.part").string());
    Win::CTerminationCleanup work(Win::CTerminationCleanup::TK_Folder, (root / "work").string());
    Win::CTerminationCleanup group(helper);
    Win::CTerminationCleanup kept(Win::CTerminationCleanup::TK_File, (root / "kept.doc").string());
    kept.Release(); // committed: no longer the clean-up's

    Win::RunTerminationCleanupForTests();

    EXPECT_FALSE(fs::exists(root / "result.part"));
    EXPECT_FALSE(fs::exists(root / "work"));
    EXPECT_TRUE(fs::exists(root / "kept.doc"));
    int status = 0;
    ASSERT_EQ(waitpid(helper, &status, 0), helper);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    fs::remove_all(root);
}

TEST(TerminationCleanup, AStopSignalCleansUpAndEndsTheProcessWithThatSignal) {
    const fs::path part = fs::temp_directory_path() / ("calvex-stop-" + std::to_string(getpid()) + ".part");
    std::ofstream(part) << "half";
    const pid_t child = fork();
    if (child == 0) {
        // Installed in the child only, so the test runner keeps its own signal handling.
        Win::InstallTerminationCleanup();
        Win::CTerminationCleanup removeOnStop(Win::CTerminationCleanup::TK_File, part.string());
        raise(SIGTERM);
        for (;;) {
            pause(); // the watcher ends the process
        }
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_FALSE(fs::exists(part));
}

} // namespace
