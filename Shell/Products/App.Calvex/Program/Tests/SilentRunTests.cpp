// The silent run through the program itself: two PDF files and no switch
// convert into word-processor documents beside the first file; a missing or
// foreign file is a named error with nothing written; the scanned sample's
// document carries the text it was drawn from.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>

#include "TestSupport/AppTestSupport.h"
#include "FileSizeLimit.h"
#include "CharacterErrorRate.h"
#include "Runs/Application/CalvexApp.h"
#include "OxObj/Exception.h"
#include "OxObj/Setup.h"
#include "Program/Tests/ProgramRun.h"
#include "PageScan.h"
#include "TestPdfWriter.h"
#include "Win/ModuleFiles.h"
#include "ProcessState.h"

namespace fs = std::filesystem;

namespace {

using ProgramTest::RunCalvex;

// Each run gets its own folders for the user's settings and engine work.
class SilentRunTest : public ::testing::Test {
protected:
    // The word-processor target writes the newer format (its default is the older one).
    void SetUp() override { OxObj::CSetup<OxObj::CUnicodeString>(u"Export\\doc", u"Mode", u"doc").Set(u"docx"); }
    void TearDown() override { OxObj::CSetup<OxObj::CUnicodeString>(u"Export\\doc", u"Mode", u"doc").SetDefault(); }
    std::vector<std::string> Environment() const {
        return {"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + home.Path() + "/config",
                "XDG_DATA_HOME=" + home.Path() + "/data", "XDG_CACHE_HOME=" + home.Path() + "/cache",
                "OMP_THREAD_LIMIT=1"};
    }
    std::string Pdf(const std::string& name, const std::string& text) {
        return PdfAt(folder.Path() + "/" + name, text);
    }
    static std::string PdfAt(const std::string& path, const std::string& text) {
        EngineTesting::CTestPage page;
        page.width = 300;
        page.height = 200;
        page.text = text;
        EngineTesting::WritePdf(path, {page});
        return path;
    }
    // Every file and folder below path, hidden ones too, by full path.
    static std::vector<std::string> FilesBelow(const std::string& path) {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(path)) {
            names.push_back(entry.path().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> FilesIn(const std::string& path) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    AppTest::CTempFolder folder;
    AppTest::CTempFolder home;
};

TEST_F(SilentRunTest, TwoFilesWithoutSwitchWriteDocumentsBesideTheFirst) {
    // Names as a user types them in a folder: relative, with "./", with
    // spaces and letters beyond ASCII; the results land beside the first
    // file, their full paths one per line, and nothing else is left behind.
    struct Case {
        const char* name;
        std::string first, second;
        std::string firstResult, secondResult;
    } cases[] = {
            {"relative", "in/report.pdf", "notes.pdf", "in/report.docx", "in/notes.docx"},
            {"dot-slash", "./report.pdf", "./in/../notes.pdf", "report.docx", "notes.docx"},
            {"spaces and accents", "Größe und Maß.pdf", "in/résumé 2.pdf", "Größe und Maß.docx", "résumé 2.docx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppTest::CTempFolder work;
        fs::create_directories(work.Path() + "/in");
        PdfAt(work.Path() + "/" + c.first, "First");
        PdfAt(work.Path() + "/" + c.second, "Second");
        const std::vector<std::string> before = FilesBelow(work.Path());
        const ProgramTest::CProgramResult run = RunCalvex({c.first, c.second}, Environment(), {work.Path(), {}});
        EXPECT_EQ(run.ExitCode, 0) << run.Errors;
        const std::string firstResult = fs::weakly_canonical(work.Path() + "/" + c.firstResult).string();
        const std::string secondResult = fs::weakly_canonical(work.Path() + "/" + c.secondResult).string();
        EXPECT_EQ(run.Output, firstResult + "\n" + secondResult + "\n");
        std::vector<std::string> expected = before;
        expected.push_back(firstResult);
        expected.push_back(secondResult);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FilesBelow(work.Path()), expected);
        // Progress reaches standard error when no display shows the dialog.
        EXPECT_NE(run.Errors.find("progress:"), std::string::npos);
    }
}

TEST_F(SilentRunTest, APagesMessageStandsUnderItsOwnFileWithItsNumberInThatFile) {
    // The pages of both files are recognised by the same workers, yet the
    // log names each page as the file has it, under that file's name: the
    // empty second page of the first file and the empty first page of the
    // second, not "Page 4" at the end of the first file.
    const auto write = [&](const std::string& name, const std::vector<std::string>& texts) {
        std::vector<EngineTesting::CTestPage> pages;
        for (const std::string& text : texts) {
            pages.push_back(EngineTesting::CTestPage{300, 200, text});
        }
        EngineTesting::WritePdf(folder.Path() + "/" + name, pages);
    };
    write("first.pdf", {"Alpha", "", "Bravo"});
    write("second.pdf", {"", "Delta"});
    const ProgramTest::CProgramResult run = RunCalvex({"first.pdf", "second.pdf"}, Environment(), {folder.Path(), {}});
    EXPECT_EQ(run.ExitCode, 0) << run.Errors;
    // The log lines in the order they were written, each with its depth.
    std::vector<std::string> log;
    std::istringstream lines(run.Errors);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("log: ", 0) == 0) {
            log.push_back(line.substr(5));
        }
    }
    const auto at = [&](const std::string& text) {
        return std::find_if(log.begin(), log.end(),
                            [&](const std::string& line) { return line.find(text) != std::string::npos; }) -
               log.begin();
    };
    const std::string empty = "No text was found on the page.";
    const auto first = at("first.pdf"), second = at("second.pdf");
    const auto firstEmpty = at("Page 2: " + empty), secondEmpty = at("Page 1: " + empty);
    ASSERT_LT(second, static_cast<long>(log.size())) << run.Errors;
    EXPECT_LT(first, firstEmpty) << run.Errors;
    EXPECT_LT(firstEmpty, second) << run.Errors;
    EXPECT_LT(second, secondEmpty) << run.Errors;
    EXPECT_LT(secondEmpty, static_cast<long>(log.size())) << run.Errors;
    // Each stands below its file's name, not at the top of the log.
    EXPECT_EQ(log[firstEmpty].rfind("  ", 0), 0u) << log[firstEmpty];
    EXPECT_EQ(run.Errors.find("Page 4"), std::string::npos) << run.Errors;
}

TEST_F(SilentRunTest, MissingOrForeignFileIsANamedErrorAndWritesNothing) {
    const std::string good = Pdf("good.pdf", "Text");
    { std::ofstream(folder.Path() + "/letter.pdf") << "not a PDF at all"; }
    struct Case {
        const char* name;
        std::string second;
        std::string expected;
    } cases[] = {
            {"missing", "absent.pdf", folder.Path() + "/absent.pdf: Cannot access the PDF file"},
            {"foreign", "letter.pdf", folder.Path() + "/letter.pdf: letter.pdf is not a valid PDF file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> before = FilesIn(folder.Path());
        const ProgramTest::CProgramResult run = RunCalvex({"good.pdf", c.second}, Environment(), {folder.Path(), {}});
        EXPECT_NE(run.ExitCode, 0);
        // The message names the file, in UTF-8 on standard error; nothing on
        // standard output, nothing written.
        EXPECT_NE(run.Errors.find(c.expected), std::string::npos) << run.Errors;
        EXPECT_EQ(run.Errors.find_first_of(std::string("\r\0", 2)), std::string::npos) << "UTF-8 lines";
        EXPECT_EQ(run.Output, "");
        EXPECT_EQ(FilesIn(folder.Path()), before);
    }
}

TEST_F(SilentRunTest, TheStoredInterfaceLanguageIsTheLanguageOfTheNextStart) {
    Pdf("good.pdf", "Text");
    // What the Help menu's Deutsch stores; the next start speaks German.
    OxObj::CSetup<int> language(u"Oxbel Objects", u"InterfaceLanguage", -1);
    language.Set(2);
    const ProgramTest::CProgramResult run = RunCalvex({"good.pdf", "absent.pdf"}, Environment(), {folder.Path(), {}});
    language.SetDefault();
    EXPECT_NE(run.ExitCode, 0);
    EXPECT_NE(run.Errors.find("Auf die PDF-Datei kann nicht zugegriffen werden"), std::string::npos) << run.Errors;
}

TEST_F(SilentRunTest, APageThatCannotBeConvertedFailsTheRunButNotTheOtherPagesOrFiles) {
    // Small files whose forms nest six deep, each drawing the next thirty
    // times: the page of the first goes past the operation limit; the
    // second's paints nothing (a few bytes changed), so only the page's time
    // limit ends its render and the pass that reads its words. Each page is
    // left blank, and the run ends by itself. The file lies between two
    // files of several pages, whose pages the same workers recognise: each
    // result still holds its own file's pages in their order, and the
    // results come in the files' order.
    struct Case {
        const char* file;
        int renderSeconds; // 0: the default limit
        const char* failure;
    } cases[] = {
            {"corpus/nested-forms.pdf", 0, "of the file 'nested.pdf' draws more objects than a page can hold"},
            {"faults/nested-forms-painting-nothing.pdf", 2, "of the file 'nested.pdf' takes too long to render"},
    };
    const std::vector<std::vector<std::string>> words = {{"Alpha", "Bravo", "Charlie"}, {"Delta", "Echo", "Foxtrot"}};
    for (const char* name : {"a.pdf", "b.pdf"}) {
        std::vector<EngineTesting::CTestPage> pages;
        for (const std::string& word : words[name[0] - 'a']) {
            pages.push_back(EngineTesting::CTestPage{300, 200, word});
        }
        EngineTesting::WritePdf(folder.Path() + "/" + name, pages);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        fs::copy_file(std::string(CALVEX_SAMPLES_DIR) + "/../Fuzz/PdfBatch/" + c.file, folder.Path() + "/nested.pdf",
                      fs::copy_options::overwrite_existing);
        OxObj::CSetup<int> workers{u"Engine", u"RecognitionWorkers", 0};
        workers.Set(3);
        OxObj::CSetup<int> renderSeconds{u"Engine", u"PageRenderSeconds", 60};
        if (c.renderSeconds != 0) {
            renderSeconds.Set(c.renderSeconds);
        }
        // A run that has not ended after two minutes is held by the page.
        const auto held = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        ProgramTest::CRunOptions options{folder.Path(), [&] { return std::chrono::steady_clock::now() > held; }};
        options.StopSignal = SIGKILL;
        const ProgramTest::CProgramResult run = RunCalvex({"a.pdf", "nested.pdf", "b.pdf"}, Environment(), options);
        workers.SetDefault();
        renderSeconds.SetDefault();
        EXPECT_EQ(run.StopSignal, 0) << "the run did not end by itself";
        EXPECT_NE(run.ExitCode, 0) << run.Errors;
        EXPECT_NE(run.Errors.find(c.failure), std::string::npos) << run.Errors;
        EXPECT_EQ(run.Output,
                  folder.Path() + "/a.docx\n" + folder.Path() + "/nested.docx\n" + folder.Path() + "/b.docx\n");
        const std::string texts[] = {ProgramTest::ReadDocxText(folder.Path() + "/a.docx"),
                                     ProgramTest::ReadDocxText(folder.Path() + "/b.docx")};
        for (int file = 0; file < 2; file++) {
            SCOPED_TRACE(texts[file]);
            size_t last = 0;
            for (const std::string& word : words[file]) {
                const size_t at = texts[file].find(word);
                ASSERT_NE(at, std::string::npos) << word;
                EXPECT_GE(at, last) << word;
                last = at;
            }
            for (const std::string& word : words[1 - file]) {
                EXPECT_EQ(texts[file].find(word), std::string::npos) << word;
            }
        }
        for (const char* result : {"a.docx", "nested.docx", "b.docx"}) {
            fs::remove(folder.Path() + "/" + result);
        }
    }
}

// ---- the office formats through a converter double ----

// A stand-in for the office converter on PATH: it notes its process id and
// then behaves as told (a shell script body: hangs, or fails at once).
class CConverterDouble {
public:
    explicit CConverterDouble(const std::string& behaviour) {
        pidFile = bin.Path() + "/pids";
        argumentFile = bin.Path() + "/arguments";
        // PIDS in the behaviour stands for the file of process ids.
        std::string body = behaviour;
        for (size_t at = body.find("PIDS"); at != std::string::npos; at = body.find("PIDS", at)) {
            body.replace(at, 4, "'" + pidFile + "'");
        }
        std::ofstream script(bin.Path() + "/soffice");
        script << "#!/bin/sh\n"
               << "echo $$ >> '" << pidFile << "'\n"
               << "printf '%s\\n' \"$@\" > '" << argumentFile << "'\n"
               << body << "\n";
        script.close();
        chmod((bin.Path() + "/soffice").c_str(), 0755);
    }
    std::string PathVariable() const {
        const char* path = std::getenv("PATH");
        return "PATH=" + bin.Path() + ":" + (path != nullptr ? path : "/usr/bin:/bin");
    }
    // A file beside the double, for what it notes.
    std::string NoteFile(const std::string& name) const { return bin.Path() + "/" + name; }
    std::vector<pid_t> Pids() const {
        std::vector<pid_t> pids;
        std::ifstream in(pidFile);
        for (pid_t pid = 0; in >> pid;) {
            pids.push_back(pid);
        }
        return pids;
    }
    // The arguments of the last start, one a line.
    std::vector<std::string> Arguments() const { return AppTest::ReadLines(argumentFile); }
    std::string pidFile;
    std::string argumentFile;

private:
    AppTest::CTempFolder bin;
};

class SilentOfficeRunTest : public SilentRunTest {
protected:
    void SetUp() override { OxObj::CSetup<OxObj::CUnicodeString>(u"Export\\doc", u"Mode", u"doc").SetDefault(); }
};

TEST_F(SilentOfficeRunTest, StopOrKillWhileTheConverterWorksLeavesNothingInTheUsersFolders) {
    // The user's own runtime folder holds the program's private folders.
    AppTest::CTempFolder runtime;
    chmod(runtime.Path().c_str(), 0700);
    const std::string work = runtime.Path() + "/calvex-convert";
    const std::string batches = runtime.Path() + "/Calvex";
    Pdf("a.pdf", "First");
    Pdf("b.pdf", "Second");
    const std::vector<std::string> before = FilesBelow(folder.Path());
    for (const int signal : {SIGTERM, SIGKILL}) {
        // The converter's group runs a helper, as the real one does; both
        // hang. It notes its temporary folder and leaves a file in it.
        CConverterDouble hanging("printf '%s' \"$TMPDIR\" > \"$0.tmpdir\"\ntouch \"$TMPDIR/lu1.tmp\"\n"
                                 "sleep 120 &\necho $! >> PIDS\nwait");
        std::vector<std::string> environment = Environment();
        environment.push_back(hanging.PathVariable());
        environment.push_back("XDG_RUNTIME_DIR=" + runtime.Path());
        ProgramTest::CRunOptions options{folder.Path(), [&] { return hanging.Pids().size() >= 2; }};
        options.StopSignal = signal;
        const ProgramTest::CProgramResult run = RunCalvex({"a.pdf", "b.pdf"}, environment, options);
        EXPECT_EQ(run.StopSignal, signal) << run.Errors;
        const std::vector<pid_t> pids = hanging.Pids();
        ASSERT_GE(pids.size(), 2u);
        for (pid_t pid : pids) {
            if (signal == SIGKILL) {
                kill(pid, SIGKILL); // nothing of the killed program could end them
            }
            // The group is ended at once; give the system a moment to reap it.
            for (int i = 0; i < 40 && IsRunning(pid); i++) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            EXPECT_FALSE(IsRunning(pid)) << pid;
        }
        // Nothing of the conversion ever was in the user's folder, and the
        // converter's temporary files were in the run's private folder.
        EXPECT_EQ(FilesBelow(folder.Path()), before) << signal;
        const std::vector<std::string> noted = AppTest::ReadLines(hanging.NoteFile("soffice.tmpdir"));
        ASSERT_EQ(noted.size(), 1u);
        const std::string temporary = noted[0];
        EXPECT_EQ(temporary.rfind(work + "/", 0), 0u) << temporary;
        if (signal == SIGTERM) {
            // A stop removes the work folders and their locks.
            EXPECT_EQ(FilesBelow(work), std::vector<std::string>{});
            EXPECT_EQ(FilesBelow(batches), std::vector<std::string>{});
        } else {
            // A kill leaves them (the kept converter's and the file's) in
            // the private folder, for a later run to remove once they are
            // old enough not to be a run's that starts.
            EXPECT_TRUE(fs::exists(temporary + "/lu1.tmp"));
            const fs::path left = fs::path(temporary).parent_path();
            const timespec old[2] = {{0, UTIME_OMIT}, {time(nullptr) - 3600, 0}};
            for (const auto& entry : fs::directory_iterator(work)) {
                ASSERT_EQ(utimensat(AT_FDCWD, entry.path().c_str(), old, AT_SYMLINK_NOFOLLOW), 0);
            }
            CConverterDouble failing("exit 3");
            environment[environment.size() - 2] = failing.PathVariable();
            EXPECT_NE(RunCalvex({"a.pdf", "b.pdf"}, environment, {folder.Path(), {}}).ExitCode, 0);
            EXPECT_FALSE(fs::exists(left));
            EXPECT_EQ(FilesBelow(work), std::vector<std::string>{});
            EXPECT_EQ(FilesBelow(folder.Path()), before);
        }
    }
}

TEST_F(SilentOfficeRunTest, AFileTheConverterFailsFailsTheRun) {
    // A converter that fails at every start, the one meant to be kept too.
    CConverterDouble failing("exit 3");
    Pdf("a.pdf", "First");
    Pdf("b.pdf", "Second");
    const std::vector<std::string> before = FilesBelow(folder.Path());
    std::vector<std::string> environment = Environment();
    environment.push_back(failing.PathVariable());
    // The converter's profile is in the run's private folder, named by an
    // absolute file address with its bytes escaped.
    AppTest::CTempFolder runtime;
    const std::string spaced = runtime.Path() + "/my runtime";
    fs::create_directory(spaced);
    chmod(spaced.c_str(), 0700);
    environment.push_back("XDG_RUNTIME_DIR=" + spaced);
    const ProgramTest::CProgramResult run = RunCalvex({"a.pdf", "b.pdf"}, environment, {folder.Path(), {}});
    EXPECT_NE(run.ExitCode, 0) << run.Errors;
    EXPECT_EQ(failing.Pids().size(), 3u) << "the converter to keep once, then each file";
    const std::vector<std::string> arguments = failing.Arguments();
    const auto profile = std::find_if(arguments.begin(), arguments.end(), [&](const std::string& argument) {
        return argument.rfind("-env:UserInstallation=file://" + runtime.Path() + "/my%20runtime/calvex-convert/run.",
                              0) == 0;
    });
    EXPECT_NE(profile, arguments.end());
    EXPECT_EQ(run.Output, "");
    EXPECT_EQ(FilesBelow(folder.Path()), before);
    EXPECT_EQ(FilesBelow(spaced + "/calvex-convert"), std::vector<std::string>{});
}

TEST_F(SilentOfficeRunTest, OneConverterConvertsTheFilesOfARunAndNothingOfItIsLeft) {
    AppTest::CTempFolder bin;
    AppTest::CTempFolder runtime;
    chmod(runtime.Path().c_str(), 0700);
    fs::create_symlink(CALVEX_OFFICE_DOUBLE, bin.Path() + "/soffice");
    Pdf("a.pdf", "First");
    Pdf("b.pdf", "Second");
    std::vector<std::string> environment = Environment();
    const char* path = std::getenv("PATH");
    environment.push_back("PATH=" + bin.Path() + ":" + (path != nullptr ? path : "/usr/bin:/bin"));
    environment.push_back("OFFICE_DOUBLE_NOTES=" + bin.Path());
    environment.push_back("XDG_RUNTIME_DIR=" + runtime.Path());
    const ProgramTest::CProgramResult run = RunCalvex({"a.pdf", "b.pdf"}, environment, {folder.Path(), {}});
    EXPECT_EQ(run.ExitCode, 0) << run.Errors;
    EXPECT_EQ(run.Output, folder.Path() + "/a.doc\n" + folder.Path() + "/b.doc\n");
    const std::vector<std::string> starts = AppTest::ReadLines(bin.Path() + "/starts");
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[0].rfind("instance ", 0), 0u) << starts[0];
    for (size_t i = 1; i < starts.size(); i++) {
        EXPECT_NE(starts[i].find(" served"), std::string::npos) << starts[i];
    }
    const pid_t instance = std::stoi(starts[0].substr(std::string("instance ").size()));
    for (int i = 0; i < 40 && IsRunning(instance); i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_FALSE(IsRunning(instance));
    EXPECT_EQ(FilesBelow(runtime.Path() + "/calvex-convert"), std::vector<std::string>{});
}

// A folder nobody may write into while the object lives: its mode, and for
// the superuser (who writes anywhere) its immutable flag where the file
// system has one.
class CUnwritableFolder {
public:
    explicit CUnwritableFolder(const std::string& path) : path(path) {
        fs::create_directories(path);
        chmod(path.c_str(), 0500);
        if (access(path.c_str(), W_OK) == 0) {
            SetImmutable(true);
        }
        locked = access(path.c_str(), W_OK) != 0 && !CanCreateFileIn(path);
    }
    ~CUnwritableFolder() {
        SetImmutable(false);
        chmod(path.c_str(), 0700);
    }
    bool locked = false;

private:
    static bool CanCreateFileIn(const std::string& folder) {
        const std::string probe = folder + "/.probe";
        const int descriptor = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (descriptor < 0) {
            return false;
        }
        close(descriptor);
        unlink(probe.c_str());
        return true;
    }
    void SetImmutable(bool on) {
        const int descriptor = open(path.c_str(), O_RDONLY | O_DIRECTORY);
        if (descriptor < 0) {
            return;
        }
        int flags = 0;
        if (ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            ioctl(descriptor, FS_IOC_SETFLAGS, &flags);
        }
        close(descriptor);
    }
    std::string path;
};

TEST_F(SilentRunTest, AFirstFileInAFolderThatCannotBeWrittenGivesResultsInTheDocumentsFolder) {
    const std::string documents = home.Path() + "/Documents";
    fs::create_directories(documents);
    const std::string locked = folder.Path() + "/locked";
    fs::create_directories(locked);
    Pdf("locked/a.pdf", "First");
    Pdf("b.pdf", "Second");
    CUnwritableFolder unwritable(locked);
    if (!unwritable.locked) {
        GTEST_SKIP() << "no way to make a folder unwritable for this user here";
    }
    EXPECT_EQ(GetSilentOutputFolder(OxObj::CUnicodeString::FromUtf8(locked + "/a.pdf")).ToUtf8(),
              CShellSettings::GetDefaultDocumentsFolder().ToUtf8());
    std::vector<std::string> environment = Environment();
    environment.push_back("XDG_DOCUMENTS_DIR=" + documents);
    const ProgramTest::CProgramResult run = RunCalvex({"locked/a.pdf", "b.pdf"}, environment, {folder.Path(), {}});
    EXPECT_EQ(run.ExitCode, 0) << run.Errors;
    EXPECT_EQ(run.Output, documents + "/a.docx\n" + documents + "/b.docx\n");
    EXPECT_TRUE(fs::exists(documents + "/a.docx"));
    EXPECT_TRUE(fs::exists(documents + "/b.docx"));
}

// ---- protected files ----

TEST_F(SilentRunTest, AProtectedFileIsAskedForOnTheTerminalAndLeftOutWhereNobodyCanBeAsked) {
    Pdf("plain.pdf", "Open text");
    const std::string open = Pdf("open.pdf", "Secret text");
    ASSERT_EQ(ProgramTest::RunProgram("/usr/bin/qpdf", {"--encrypt", "hidden", "owner", "256", "--", open,
                                                        folder.Path() + "/locked.pdf"})
                      .ExitCode,
              0);
    // No display: the question goes to the terminal, without echo, and a wrong answer is asked again.
    std::vector<std::string> environment = Environment();
    for (const char* none : {"QT_QPA_PLATFORM=", "DISPLAY=", "WAYLAND_DISPLAY="}) {
        environment.emplace_back(none);
    }
    environment.erase(environment.begin());
    const ProgramTest::CTerminalResult asked =
            ProgramTest::RunOnTerminal(Win::GetProgramFolder() + "/Calvex", {"plain.pdf", "locked.pdf"}, environment,
                                       folder.Path(), {{"locked.pdf", "wrong"}, {"locked.pdf", "hidden"}});
    EXPECT_EQ(asked.ExitCode, 0) << asked.Shown;
    EXPECT_EQ(asked.Shown.find("hidden"), std::string::npos) << asked.Shown;
    EXPECT_EQ(asked.Shown.find("wrong"), std::string::npos) << asked.Shown;
    EXPECT_NE(ProgramTest::ReadDocxText(folder.Path() + "/locked.docx").find("Secret text"), std::string::npos);
    EXPECT_TRUE(fs::exists(folder.Path() + "/plain.docx"));

    // Without a terminal or a display nobody can be asked: the file is left
    // out by name, the others are converted, and the run fails.
    fs::remove(folder.Path() + "/locked.docx");
    fs::remove(folder.Path() + "/plain.docx");
    ProgramTest::CRunOptions detached{folder.Path(), {}};
    detached.WithoutTerminal = true;
    const ProgramTest::CProgramResult unasked = RunCalvex({"plain.pdf", "locked.pdf"}, environment, detached);
    EXPECT_NE(unasked.ExitCode, 0);
    EXPECT_NE(unasked.Errors.find("locked.pdf"), std::string::npos) << unasked.Errors;
    EXPECT_FALSE(fs::exists(folder.Path() + "/locked.docx"));
    EXPECT_TRUE(fs::exists(folder.Path() + "/plain.docx"));
}

TEST_F(SilentRunTest, AFullDiskFailsTheRunAndKeepsEveryFile) {
    // A file-size limit fails every write past it as a full disk does; it
    // holds for the program too, which starts under it.
    constexpr rlim_t belowAnyDocument = 1200;
    Pdf("a.pdf", "First");
    Pdf("b.pdf", "Second");
    { std::ofstream(folder.Path() + "/a.docx") << "previous"; }
    const std::vector<std::string> before = FilesBelow(folder.Path());
    ProgramTest::CProgramResult run;
    {
        const CFileSizeLimit limit(belowAnyDocument);
        run = RunCalvex({"a.pdf", "b.pdf"}, Environment(), {folder.Path(), {}});
    }
    EXPECT_NE(run.ExitCode, 0) << run.Errors;
    EXPECT_EQ(run.Output, "");
    EXPECT_EQ(run.Errors.find("Saved to"), std::string::npos) << run.Errors;
    const size_t named = run.Errors.find("cannot be written: ");
    ASSERT_NE(named, std::string::npos) << run.Errors;
    EXPECT_NE(run.Errors.find("File too large", named), std::string::npos) << run.Errors;
    // The message names the file the user gets, not a temporary one.
    EXPECT_NE(run.Errors.find(folder.Path() + "/a(1).docx cannot be written"), std::string::npos) << run.Errors;
    EXPECT_EQ(run.Errors.find(".part"), std::string::npos) << run.Errors;
    EXPECT_EQ(FilesBelow(folder.Path()), before);
    std::ifstream previous(folder.Path() + "/a.docx");
    std::string kept;
    std::getline(previous, kept);
    EXPECT_EQ(kept, "previous");
}

TEST_F(SilentRunTest, WithoutARuntimeFolderNothingIsMadeAtAFixedNameInTheTemporaryFolder) {
    // No runtime folder of the user: the windowing layer would make one at a
    // name any other user could make first in the shared temporary folder.
    const std::string temporary = home.Path() + "/tmp";
    fs::create_directories(temporary);
    Pdf("a.pdf", "First");
    Pdf("b.pdf", "Second");
    std::vector<std::string> environment = Environment();
    environment.push_back("TMPDIR=" + temporary);
    environment.push_back("XDG_RUNTIME_DIR=");
    const ProgramTest::CProgramResult run = RunCalvex({"a.pdf", "b.pdf"}, environment, {folder.Path(), {}});
    EXPECT_EQ(run.ExitCode, 0) << run.Errors;
    EXPECT_EQ(FilesIn(temporary), std::vector<std::string>{});
    // It was shown a private folder of the user instead, made at a fresh name.
    const std::vector<std::string> kept = AppTest::ReadLines(home.Path() + "/cache/calvex/calvex-runtime.folder");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].rfind("/tmp/calvex-runtime-", 0), 0u) << kept[0];
    struct stat info {};
    ASSERT_EQ(lstat(kept[0].c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, geteuid());
    // Only while the windowing layer started: the program's own private
    // folders are where its peers look for them, not inside that folder.
    const std::vector<std::string> engine = AppTest::ReadLines(home.Path() + "/cache/calvex/calvex-engine.folder");
    ASSERT_EQ(engine.size(), 1u);
    EXPECT_EQ(engine[0].rfind("/tmp/calvex-engine-", 0), 0u) << engine[0];
    fs::remove_all(kept[0]);
    fs::remove_all(engine[0]);
}

// ---- the scanned sample ----

// A dim colour scan as a cheap scanner makes it: text lines beside a grey
// photograph, every tone squeezed between ink at 70 and paper at 200, and a
// little independent noise on each colour channel (so that the page is a
// colour picture whose photograph is grey).
constexpr int dimScanDpi = 150;
constexpr int dimInk = 70;
constexpr int dimPaper = 200;
// The photograph, in points from the top left corner of a 400 x 300 point page.
constexpr int photoLeft = 230, photoTop = 40, photoRight = 370, photoBottom = 250;

// The scan's path; its picture in scanned.
std::string DimColourScan(const std::string& folder, EngineTesting::CPix& scanned) {
    EngineTesting::CTestPage page;
    page.width = 400;
    page.height = 300;
    std::string content;
    char buffer[96];
    for (int y = photoTop; y < photoBottom; y += 2) {
        for (int x = photoLeft; x < photoRight; x += 2) {
            const double shade = 0.5 + 0.2 * std::sin((x - photoLeft) / 9.0) * std::cos((y - photoTop) / 13.0);
            std::snprintf(buffer, sizeof buffer, "%.3f g %d %d 2 2 re f\n", shade, x, page.height - y - 2);
            content += buffer;
        }
    }
    content += "0 g\n";
    const char* const lines[] = {"The quick brown fox jumps", "over the lazy dog while",   "the scanner hums along a",
                                 "page of plain words that",  "sit beside the photograph", "of a quiet harbour town."};
    for (int i = 0; i < 6; i++) {
        content += "BT /F1 12 Tf 24 " + std::to_string(page.height - 60 - 30 * i) + " Td (" + lines[i] + ") Tj ET\n";
    }
    page.content = content;
    const std::string drawn = folder + "/drawn.pdf";
    EngineTesting::WritePdf(drawn, {page});
    EngineTesting::CPix grey = EngineTesting::RenderGreyPage(drawn, dimScanDpi);
    EngineTesting::CPix colour(pixCreate(pixGetWidth(grey.get()), pixGetHeight(grey.get()), 32));
    for (int y = 0; y < pixGetHeight(grey.get()); y++) {
        for (int x = 0; x < pixGetWidth(grey.get()); x++) {
            l_uint32 value = 0;
            pixGetPixel(grey.get(), x, y, &value);
            const int tone = dimInk + static_cast<int>(value) * (dimPaper - dimInk) / 255;
            const unsigned hash = (static_cast<unsigned>(x) * 73856093u) ^ (static_cast<unsigned>(y) * 19349663u);
            const auto noisy = [&](int shift) { return tone + static_cast<int>((hash >> shift) % 5) - 2; };
            composeRGBPixel(noisy(3), noisy(11), noisy(19), &value);
            pixSetPixel(colour.get(), x, y, value);
        }
    }
    const std::string scan = folder + "/scan.pdf";
    EngineTesting::WritePicturePdf(scan, colour.get(), dimScanDpi);
    scanned = std::move(colour);
    return scan;
}

// The spread of a picture's tones: its 5th to its 95th percentile of grey.
int ToneSpread(PIX* picture) {
    EngineTesting::CPix tones(pixGetDepth(picture) == 8 ? pixClone(picture) : pixConvertRGBToLuminance(picture));
    std::vector<int> values;
    for (int y = 0; y < pixGetHeight(tones.get()); y++) {
        for (int x = 0; x < pixGetWidth(tones.get()); x++) {
            l_uint32 value = 0;
            pixGetPixel(tones.get(), x, y, &value);
            values.push_back(static_cast<int>(value));
        }
    }
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() * 19 / 20] - values[values.size() / 20];
}

// The silent run exports the photograph of a dim colour scan as its enhanced
// picture: grey (its content has no colour) and with its levels stretched
// from the page's ink and paper, so that its tones spread far wider than on
// the scan.
TEST_F(SilentRunTest, APhotographOfADimColourScanIsExportedGreyWithItsLevelsStretched) {
    EngineTesting::CPix scanned;
    const std::string scan = DimColourScan(folder.Path(), scanned);
    const double scale = dimScanDpi / 72.0;
    const int inset = 4;
    BOX* photo = boxCreate(static_cast<int>(photoLeft * scale) + inset, static_cast<int>(photoTop * scale) + inset,
                           static_cast<int>((photoRight - photoLeft) * scale) - 2 * inset,
                           static_cast<int>((photoBottom - photoTop) * scale) - 2 * inset);
    EngineTesting::CPix scannedPhoto(pixClipRectangle(scanned.get(), photo, nullptr));
    boxDestroy(&photo);
    const int scannedSpread = ToneSpread(scannedPhoto.get());

    const ProgramTest::CProgramResult run = RunCalvex({scan, Pdf("other.pdf", "Other")}, Environment());
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    const std::string png = ProgramTest::ReadPackagePart(folder.Path() + "/scan.docx", "word/media/picture1.png");
    ASSERT_FALSE(png.empty()) << "the document holds no picture";
    EngineTesting::CPix picture(pixReadMem(reinterpret_cast<const l_uint8*>(png.data()), png.size()));
    ASSERT_TRUE(picture);
    EXPECT_EQ(pixGetDepth(picture.get()), 8) << "the grey photograph is exported in colour";
    // Stretched from ink 70 and paper 200 to black and white: about twice as wide.
    const int spread = ToneSpread(picture.get());
    EXPECT_GT(spread, scannedSpread * 3 / 2) << "scanned " << scannedSpread << ", exported " << spread;
}

using EngineHost::Testing::CharacterErrorRate;
using ProgramTest::Normalized;
using ProgramTest::SampleText;

TEST_F(SilentRunTest, ScannedSampleConvertsToItsTextInReadingOrder) {
    const std::string scanned = folder.Path() + "/scanned.pdf";
    const std::string digital = folder.Path() + "/born-digital.pdf";
    fs::copy_file(std::string(CALVEX_SAMPLES_DIR) + "/scanned.pdf", scanned);
    fs::copy_file(std::string(CALVEX_SAMPLES_DIR) + "/born-digital.pdf", digital);
    const ProgramTest::CProgramResult run = RunCalvex({scanned, digital}, Environment());
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    const std::string text = ProgramTest::ReadDocxText(folder.Path() + "/scanned.docx");
    const double rate = CharacterErrorRate(Normalized(SampleText("scanned.txt")), Normalized(text));
    EXPECT_LT(rate, 0.02) << text;
}

} // namespace
