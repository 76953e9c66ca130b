// The context menu as a user meets it: the program registered by its
// registration run, calvex-shell listing the menu for files of the working
// folder and running a command, and the main program's automation server
// carrying it out.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "ComTestFolders.h"
#include "Win/Registry.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct CRun {
    int ExitCode = -1;
    std::string Output; // standard output and error together
};

// Runs the program in the folder with the test's environment and waits for it.
CRun RunProgram(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder) {
    const std::string outputPath = folder + "/.output";
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    CRun run;
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(child, &status, 0);
        run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(outputPath);
    std::ostringstream text;
    text << in.rdbuf();
    run.Output = text.str();
    fs::remove(outputPath);
    return run;
}

std::string Program(const char* name) {
    std::string path = CALVEX_BIN_DIR;
    path.append("/").append(name);
    return path;
}

class ShellHostTrial : public ::testing::Test {
protected:
    void SetUp() override {
        work = folders.Root() + "/work";
        fs::create_directories(work);
        setenv("XDG_CONFIG_HOME", (folders.Root() + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (folders.Root() + "/data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (folders.Root() + "/cache").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("OMP_THREAD_LIMIT", "1", 1);
        const CRun install = RunProgram(Program("Calvex"), {"-Install"}, work);
        ASSERT_EQ(install.ExitCode, 0) << install.Output;
    }
    void TearDown() override { RunProgram(Program("Calvex"), {"-Deinstall"}, work); }

    CComTestFolders folders;
    std::string work;
};

TEST_F(ShellHostTrial, ConvertIntoSearchablePdfFromTheMenu) {
    fs::copy_file(std::string(CALVEX_SOURCE_DIR) + "/Samples/scanned.pdf", work + "/scanned.pdf");
    const CRun menu = RunProgram(Program("calvex-shell"), {"menu", "scanned.pdf"}, work);
    ASSERT_EQ(menu.ExitCode, 0) << menu.Output;
    EXPECT_NE(menu.Output.find("Zentu PDF Calvex 3.0"), std::string::npos) << menu.Output;
    EXPECT_NE(menu.Output.find("Convert into Searchable PDF"), std::string::npos) << menu.Output;

    const CRun command =
            RunProgram(Program("calvex-shell"), {"run", "Convert into Searchable PDF", "scanned.pdf"}, work);
    ASSERT_EQ(command.ExitCode, 0) << command.Output;
    // The server converts after the extension let it go; the result is
    // written under a temporary name and renamed into place.
    const fs::path result = work + "/scanned(1).pdf";
    for (int i = 0; i < 1800 && !fs::exists(result); i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(fs::exists(result));
    const CRun text = RunProgram("/usr/bin/pdftotext", {result.string(), "-"}, work);
    ASSERT_EQ(text.ExitCode, 0) << text.Output;
    EXPECT_NE(text.Output.find("quarterly report"), std::string::npos) << text.Output;
    EXPECT_NE(text.Output.find("river"), std::string::npos) << text.Output;
}

TEST_F(ShellHostTrial, TheHostRefusesWhatTheMenuDoesNotOffer) {
    std::ofstream(work + "/a.pdf") << "%PDF-1.4\n";
    std::ofstream(work + "/notes.txt") << "notes\n";
    // The creation menu for a text file; a command it does not have.
    CRun run = RunProgram(Program("calvex-shell"), {"menu", "notes.txt"}, work);
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_NE(run.Output.find("Create PDF Document"), std::string::npos) << run.Output;
    run = RunProgram(Program("calvex-shell"), {"run", "Convert into Searchable PDF", "notes.txt"}, work);
    EXPECT_EQ(run.ExitCode, 1) << run.Output;
    // A missing file, and no arguments.
    run = RunProgram(Program("calvex-shell"), {"menu", "missing.pdf"}, work);
    EXPECT_EQ(run.ExitCode, 1) << run.Output;
    EXPECT_NE(run.Output.find("missing.pdf"), std::string::npos) << run.Output;
    EXPECT_EQ(RunProgram(Program("calvex-shell"), {"menu"}, work).ExitCode, 2);
    // A folder is no file, whatever its name.
    fs::create_directory(work + "/Scans.pdf");
    run = RunProgram(Program("calvex-shell"), {"menu", "Scans.pdf"}, work);
    EXPECT_EQ(run.ExitCode, 1) << run.Output;
    EXPECT_NE(run.Output.find("offers nothing"), std::string::npos) << run.Output;
    // The integration switched off for the machine: no menu.
    Win::RegSetString(HKEY_LOCAL_MACHINE, u"Software\\Zentu\\PDFCalvex\\3.00", u"ShellIntegration", u"false");
    run = RunProgram(Program("calvex-shell"), {"menu", "a.pdf"}, work);
    EXPECT_EQ(run.ExitCode, 1) << run.Output;
    EXPECT_NE(run.Output.find("offers nothing"), std::string::npos) << run.Output;
    Win::RegSetString(HKEY_LOCAL_MACHINE, u"Software\\Zentu\\PDFCalvex\\3.00", u"ShellIntegration", u"true");
    EXPECT_EQ(RunProgram(Program("calvex-shell"), {"menu", "a.pdf"}, work).ExitCode, 0);
    // After the uninstall the shell finds no extension.
    ASSERT_EQ(RunProgram(Program("Calvex"), {"-Deinstall"}, work).ExitCode, 0);
    run = RunProgram(Program("calvex-shell"), {"menu", "a.pdf"}, work);
    EXPECT_EQ(run.ExitCode, 1) << run.Output;
    EXPECT_NE(run.Output.find("Calvex -Install"), std::string::npos) << run.Output;
}

} // namespace
