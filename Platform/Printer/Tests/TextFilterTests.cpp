// The print queue's text filter, run as CUPS runs it: a text past the page
// limit stops with its message and in little memory, and a job ends when it
// is told to stop.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "TestFolder.h"

namespace {

// The filter on the job's text, its PDF written to output and its messages to
// errors; the text comes from the file named, or from input when it is -1.
pid_t StartFilter(const std::string& text, int input, const std::string& output, const std::string& errors) {
    const pid_t child = fork();
    if (child == 0) {
        if (input >= 0) {
            dup2(input, STDIN_FILENO);
        }
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0) {
            _exit(127);
        }
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        if (text.empty()) {
            execl(CALVEX_TEXT_FILTER, CALVEX_TEXT_FILTER, "1", "user", "Title", "1", "", nullptr);
        } else {
            execl(CALVEX_TEXT_FILTER, CALVEX_TEXT_FILTER, "1", "user", "Title", "1", "", text.c_str(), nullptr);
        }
        _exit(127);
    }
    return child;
}

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(TextFilter, ATextPastThePageLimitStopsWithItsMessageInLittleMemory) {
    // Some 10,000 pages take the filter a few MB; a filter that kept the
    // lines or the pages of these texts took hundreds.
    constexpr long peakLimitMiB = 128;
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
            {"1 MiB of form feeds", std::string(1 << 20, '\f')},
            {"10 MB of newlines", std::string(10'000'000, '\n')},
    };
    for (const auto& job : cases) {
        SCOPED_TRACE(job.name);
        CTestFolder folder;
        const std::string text = folder / "job.txt";
        std::ofstream(text, std::ios::binary) << job.text;
        const pid_t child = StartFilter(text, -1, folder / "out.pdf", folder / "errors.txt");
        ASSERT_GT(child, 0);
        int status = 0;
        struct rusage usage {};
        ASSERT_EQ(wait4(child, &status, 0, &usage), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        EXPECT_EQ(Contents(folder / "errors.txt"),
                  "ERROR: The text has more than 10000 pages; a print job takes at most that many.\n");
        EXPECT_LT(usage.ru_maxrss / 1024, peakLimitMiB);
        // The document stops short of its end: the backend takes no cut PDF.
        EXPECT_EQ(Contents(folder / "out.pdf").find("%%EOF"), std::string::npos);
    }
}

TEST(TextFilter, AJobEndsAtOnceWhenCupsStopsIt) {
    // The text comes through a pipe that stays open, as a long job's does.
    CTestFolder folder;
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = StartFilter("", pipeEnds[0], folder / "out.pdf", folder / "errors.txt");
    ASSERT_GT(child, 0);
    close(pipeEnds[0]);
    std::string pages;
    for (int line = 0; line < 58 * 100; line++) {
        pages += "A line of the job's text, number " + std::to_string(line) + "\n";
    }
    ASSERT_EQ(write(pipeEnds[1], pages.data(), pages.size()), static_cast<ssize_t>(pages.size()));
    ASSERT_EQ(kill(child, SIGTERM), 0);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    close(pipeEnds[1]);
    if (ended == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    EXPECT_EQ(ended, child) << "the filter ran on for more than a second after SIGTERM";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
}
