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
#include <map>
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

// ---- the file managers' menus ----

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The files of the file managers' menu folders below the test's folders, with their texts.
std::map<std::string, std::string> MenuFiles(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const char* folder : {"data/kio", "data/nautilus", "data/nemo", "data/calvex", "config/Thunar"}) {
        const fs::path top = fs::path(root) / folder;
        files[folder] = fs::exists(top) ? "folder" : "none";
        if (!fs::exists(top)) {
            continue;
        }
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top)) {
            files[entry.path().string()] = entry.is_directory() ? "folder" : ReadAll(entry.path());
        }
    }
    return files;
}

// The value of the key in the group of a desktop-entry-like file, empty when missing.
std::string KeyOf(const std::string& text, const std::string& group, const std::string& key) {
    std::istringstream in(text);
    bool inGroup = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] == '[') {
            inGroup = line == "[" + group + "]";
        } else if (inGroup && line.rfind(key + "=", 0) == 0) {
            return line.substr(key.size() + 1);
        }
    }
    return {};
}

// A command line of the menus with the file in place of %F, for the shell:
// the desktop entries' string escapes undone, and "%%" as one "%".
std::string CommandFor(const std::string& line, const std::string& file, bool desktopValue) {
    std::string command;
    for (size_t i = 0; i < line.size(); i++) {
        if (desktopValue && line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '\\') {
            command += '\\';
            i++;
        } else if (line.compare(i, 2, "%%") == 0) {
            command += '%';
            i++;
        } else if (line.compare(i, 2, "%F") == 0) {
            command += "'" + file + "'";
            i++;
        } else {
            command += line[i];
        }
    }
    return command;
}

std::string XmlUnescaped(std::string text) {
    for (const auto& [entity, c] : std::vector<std::pair<std::string, std::string>>{
                 {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}}) {
        for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
            text.replace(at, entity.size(), c);
        }
    }
    return text;
}

// The command of the Thunar action of the unique id.
std::string ThunarCommand(const std::string& xml, const std::string& id) {
    const size_t at = xml.find("<unique-id>" + id + "</unique-id>");
    if (at == std::string::npos) {
        return {};
    }
    const size_t start = xml.rfind("<action>", at);
    const size_t open = xml.find("<command>", start);
    const size_t close = xml.find("</command>", open);
    return XmlUnescaped(xml.substr(open + 9, close - open - 9));
}

TEST_F(ShellHostTrial, TheFileManagersMenusRunTheMenusCommandsAndTheDeinstallRemovesThem) {
    const std::string root = folders.Root();
    ASSERT_EQ(RunProgram(Program("Calvex"), {"-Deinstall"}, work).ExitCode, 0);
    // The user's own Thunar action and a Bates profile are there before the install.
    fs::create_directories(root + "/config/Thunar");
    const std::string userActions = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n<action>\n"
                                    "\t<name>Open Terminal Here</name>\n\t<unique-id>1700000000-1</unique-id>\n"
                                    "\t<command>xterm</command>\n\t<directories/>\n</action>\n</actions>\n";
    std::ofstream(root + "/config/Thunar/uca.xml") << userActions;
    Win::RegSetString(HKEY_CURRENT_USER, u"Software\\Zentu\\PDFCalvex\\3.00", u"BatesNames", u"Court A");
    const std::map<std::string, std::string> before = MenuFiles(root);
    const CRun install = RunProgram(Program("Calvex"), {"-Install"}, work);
    ASSERT_EQ(install.ExitCode, 0) << install.Output;

    // KDE: service menus that validate (the desktop entry rules know only
    // applications' MimeType and Actions keys: those two are the service
    // menu's own), executable, with the PDF menu's and the creation menu's commands.
    std::string kdePdf;
    std::string kdeAll;
    for (const fs::directory_entry& entry : fs::directory_iterator(root + "/data/kio/servicemenus")) {
        const std::string text = ReadAll(entry.path());
        kdeAll += text;
        EXPECT_NE(fs::status(entry.path()).permissions() & fs::perms::owner_exec, fs::perms::none);
        const CRun check = RunProgram("/usr/bin/desktop-file-validate", {entry.path().string()}, work);
        std::istringstream lines(check.Output);
        for (std::string line; std::getline(lines, line);) {
            const bool serviceKey =
                    line.find("but the type is \"Service\"") != std::string::npos &&
                    (line.find("\"MimeType\"") != std::string::npos || line.find("\"Actions\"") != std::string::npos);
            EXPECT_TRUE(serviceKey) << line;
        }
        if (KeyOf(text, "Desktop Entry", "MimeType") == "application/pdf;" &&
            text.find("Name=Convert into Searchable PDF") != std::string::npos) {
            kdePdf = text;
        }
    }
    ASSERT_FALSE(kdePdf.empty()) << kdeAll;
    EXPECT_EQ(KeyOf(kdePdf, "Desktop Entry", "X-KDE-Submenu"), "Zentu PDF Calvex 3.0");
    EXPECT_NE(kdeAll.find("Name=Create PDF Document"), std::string::npos) << kdeAll;
    EXPECT_NE(kdeAll.find(": Court A"), std::string::npos) << kdeAll;
    EXPECT_NE(kdeAll.find("X-KDE-MaxNumberOfUrls=1"), std::string::npos) << kdeAll;
    // Nautilus: a script per command in the menu's folders.
    const fs::path script = root + "/data/nautilus/scripts/Zentu PDF Calvex 3.0/Convert into Searchable PDF";
    ASSERT_TRUE(fs::exists(script));
    EXPECT_NE(fs::status(script).permissions() & fs::perms::owner_exec, fs::perms::none);
    // Nemo: an action per command, for PDF files.
    const std::string nemo = ReadAll(root + "/data/nemo/actions/calvex-pdf-1003.nemo_action");
    EXPECT_EQ(KeyOf(nemo, "Nemo Action", "Extensions"), "pdf;");
    EXPECT_EQ(KeyOf(nemo, "Nemo Action", "Selection"), "notnone");
    // Thunar: the user's action kept beside the program's, in a file that parses.
    const std::string uca = ReadAll(root + "/config/Thunar/uca.xml");
    const CRun parse = RunProgram("/usr/bin/xmllint", {"--noout", root + "/config/Thunar/uca.xml"}, work);
    EXPECT_EQ(parse.ExitCode, 0) << parse.Output;
    EXPECT_NE(uca.find("<unique-id>1700000000-1</unique-id>"), std::string::npos) << uca;

    // Each menu's command on a file of its own folder gives the searchable PDF
    // the context menu's command gives.
    const std::map<std::string, std::string> commands = {
            {"kde", CommandFor(KeyOf(kdePdf, "Desktop Action pdf-1003", "Exec"), "FILE", true)},
            {"nemo", CommandFor(KeyOf(nemo, "Nemo Action", "Exec"), "FILE", true)},
            {"thunar", CommandFor(ThunarCommand(uca, "calvex-pdf-1003"), "FILE", false)},
            {"nautilus", "'" + script.string() + "' 'FILE'"}};
    const std::string sample = std::string(CALVEX_SOURCE_DIR) + "/Samples/born-digital.pdf";
    for (const auto& [manager, line] : commands) {
        SCOPED_TRACE(manager + ": " + line);
        const std::string folder = work + "/" + manager;
        fs::create_directories(folder);
        fs::copy_file(sample, folder + "/born-digital.pdf");
        std::string command = line;
        command.replace(command.find("FILE"), 4, folder + "/born-digital.pdf");
        const CRun run = RunProgram("/bin/sh", {"-c", command}, folder);
        EXPECT_EQ(run.ExitCode, 0) << run.Output;
    }
    for (const auto& [manager, line] : commands) {
        const fs::path result = work + "/" + manager + "/born-digital(1).pdf";
        for (int i = 0; i < 1800 && !fs::exists(result); i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_TRUE(fs::exists(result)) << manager;
        const CRun text = RunProgram("/usr/bin/pdftotext", {result.string(), "-"}, work);
        EXPECT_NE(text.Output.find("open day"), std::string::npos) << manager << ": " << text.Output;
    }

    // The deinstall leaves the folders as they were, the user's action in place.
    ASSERT_EQ(RunProgram(Program("Calvex"), {"-Deinstall"}, work).ExitCode, 0);
    EXPECT_EQ(MenuFiles(root), before);
}

} // namespace
