// The launcher: its command line as the main program receives it, and copies
// of the launcher started from another folder beside a stand-in main program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LauncherCommandLine.h"
#include "Shell/ShellExecute.h"
#include "TestFolder.h"

extern char** environ;

namespace {

TEST(LauncherCommandLine, EveryArgumentReachesTheMainProgramUnchanged) {
    struct Case {
        std::vector<std::u16string> arguments;
        std::u16string parameters;
    };
    const Case cases[] = {
            {{}, u" -C"},
            {{u"notes.txt"}, u"notes.txt -C"},
            {{u"/home/a b/my notes.txt"}, u"\"/home/a b/my notes.txt\" -C"},
            {{u"a\"b", u""}, u"\"a\\\"b\" \"\" -C"},
            {{u"end\\ x\\"}, u"\"end\\ x\\\\\" -C"},
    };
    for (const Case& c : cases) {
        const std::u16string parameters = Launcher::MainProgramParameters(c.arguments);
        EXPECT_EQ(parameters, c.parameters);
        // Split as the shell layer splits a program's parameters, the main
        // program gets back what the launcher was given, then the switch.
        std::vector<std::u16string> expected = c.arguments;
        expected.push_back(u"-C");
        EXPECT_EQ(Shell::SplitParameters(parameters.c_str()), expected);
    }
}

class LauncherRun : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(programs.Path() + "/bin");
        std::filesystem::copy_file(CALVEX_BIN_DIR "/PdfStarter", launcher());
    }

    std::string launcher() const { return programs.Path() + "/bin/PdfStarter"; }
    std::string output() const { return programs.Path() + "/arguments"; }

    void InstallMainProgram() const {
        std::filesystem::copy_file(CALVEX_BIN_DIR "/LauncherArgumentProbe", programs.Path() + "/bin/Calvex");
    }

    // Runs the launcher in another folder; its exit status.
    int Launch(const std::vector<std::string>& arguments) const {
        std::vector<std::string> words{launcher()};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        // The copied launcher finds the program's libraries in the build's program folder.
        std::vector<std::string> variables{"LD_LIBRARY_PATH=" CALVEX_BIN_DIR, "CALVEX_PROBE_OUTPUT=" + output()};
        for (char** variable = environ; *variable; variable++) {
            if (std::strncmp(*variable, "LD_LIBRARY_PATH=", 16) != 0) {
                variables.push_back(*variable);
            }
        }
        std::vector<char*> environment;
        for (std::string& variable : variables) {
            environment.push_back(variable.data());
        }
        environment.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, elsewhere.Path().c_str());
        // Its message goes to a file, not into the test's output.
        posix_spawn_file_actions_addopen(&actions, 2, (programs.Path() + "/messages").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t child = -1;
        const int error = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environment.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(error, 0);
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // What the stand-in main program recorded: its folder, then its
    // arguments. The launcher does not wait for it, so this waits for the file.
    std::vector<std::string> Recorded() const {
        for (int i = 0; i < 500 && !std::filesystem::exists(output()); i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::ifstream file(output());
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    std::string Messages() const {
        std::ifstream file(programs.Path() + "/messages");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    CTestFolder programs;
    CTestFolder elsewhere;
};

TEST_F(LauncherRun, StartsTheMainProgramBesideItWithItsArgumentsAndTheSwitch) {
    InstallMainProgram();
    std::ofstream(elsewhere / "notes.txt") << "x";
    EXPECT_EQ(Launch({"notes.txt", "my notes.txt"}), 0);
    const std::vector<std::string> expected{elsewhere.Path(), "notes.txt", "my notes.txt", "-C"};
    EXPECT_EQ(Recorded(), expected);
}

TEST_F(LauncherRun, WithoutArgumentsTheMainProgramGetsOnlyTheSwitch) {
    InstallMainProgram();
    EXPECT_EQ(Launch({}), 0);
    const std::vector<std::string> expected{elsewhere.Path(), "-C"};
    EXPECT_EQ(Recorded(), expected);
}

TEST_F(LauncherRun, AMainProgramThatCannotStartFailsTheLaunch) {
    // None beside the launcher (one in the working folder is not looked at).
    std::filesystem::copy_file(CALVEX_BIN_DIR "/LauncherArgumentProbe", elsewhere / "Calvex");
    EXPECT_EQ(Launch({"notes.txt"}), 1);
    EXPECT_EQ(Messages(), "PdfStarter: cannot start " + programs.Path() + "/bin/Calvex: it is missing\n");
    // One that is no program.
    std::ofstream(programs.Path() + "/bin/Calvex") << "#!/bin/sh\n";
    std::filesystem::permissions(programs.Path() + "/bin/Calvex", std::filesystem::perms::owner_all);
    EXPECT_EQ(Launch({"notes.txt"}), 1);
    EXPECT_EQ(Messages(), "PdfStarter: cannot start " + programs.Path() + "/bin/Calvex: it is not a program\n");
    EXPECT_FALSE(std::filesystem::exists(output()));
}

} // namespace
