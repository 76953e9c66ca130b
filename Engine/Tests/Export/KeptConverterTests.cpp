// The office formats' converter kept for a run: one instance converts every
// document, one that hangs or dies is replaced, and nothing of it is left
// once it is ended. The converter is the engine's stand-in (office-double).
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ExportFixture.h"
#include "Export/Exporter.h"
#include "Export/OfficeConverter.h"
#include "ScopedEnvironment.h"
#include "Win/TerminationCleanup.h"
#include "ProcessState.h"

namespace EngineTesting {

namespace {

using Engine::Export::COfficeConverter;

// The parent of a running process (the keeper that started an instance), 0
// when it is gone.
pid_t ParentOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    std::istringstream fields(close == std::string::npos ? std::string() : line.substr(close + 1));
    std::string state;
    pid_t parent = 0;
    fields >> state >> parent;
    return parent;
}

// Whether the process has ended within two seconds: a process killed goes in
// its own time, and on a busy machine that is not at once.
bool EndsSoon(pid_t pid) {
    for (int i = 0; i < 100 && IsRunning(pid); i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return !IsRunning(pid);
}

// What the stand-in noted of its starts.
struct CStarts {
    std::vector<pid_t> Instances;
    int Served = 0;
    int Alone = 0;
};

// The stand-in first on PATH as soffice, its notes and the user's private
// folder (where the run's profile lives) in the fixture's folder.
class KeptConverter : public ::testing::Test {
protected:
    KeptConverter()
        : fixture({CTestPage{300, 200, "", false}}), path("PATH", fixture.File("tools") + ":/usr/bin:/bin"),
          notes("OFFICE_DOUBLE_NOTES", fixture.Folder()), runtime("XDG_RUNTIME_DIR", fixture.File("runtime")) {
        std::filesystem::create_directory(fixture.File("tools"));
        std::filesystem::create_symlink(CALVEX_OFFICE_DOUBLE, fixture.File("tools/soffice"));
        std::filesystem::create_directory(fixture.File("runtime"));
        chmod(fixture.File("runtime").c_str(), 0700);
        fixture.AddTextBlock(0, {{{100, 100, 500, 150}, "Text"}});
    }
    ~KeptConverter() override {
        COfficeConverter::EndKeptConverter();
        COfficeConverter::SetTimeLimit(0);
    }

    // Exports a DOC; the error's id, empty when it was written whole.
    std::u16string ExportDoc(const std::string& name) {
        std::u16string error;
        fixture.Export(1, fixture.File(name), nullptr, &error);
        if (error.empty()) {
            EXPECT_EQ(ReadFile(fixture.File(name)).substr(0, 8), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") << name;
        }
        return error;
    }
    CStarts Starts() const {
        CStarts starts;
        std::ifstream in(fixture.File("starts"));
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            std::string kind, how;
            pid_t pid = 0;
            fields >> kind >> pid >> how;
            if (kind == "instance") {
                starts.Instances.push_back(pid);
            }
            starts.Served += how == "served" ? 1 : 0;
            starts.Alone += how == "alone" ? 1 : 0;
        }
        return starts;
    }
    // What is in the user's private folder of conversions.
    std::vector<std::string> LeftInPrivateFolder() const {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(fixture.File("runtime/calvex-convert"), ignored)) {
            names.push_back(entry.path().string());
        }
        return names;
    }

    CExportFixture fixture;
    CScopedEnvironment path;
    CScopedEnvironment notes;
    CScopedEnvironment runtime;
};

} // namespace

TEST_F(KeptConverter, OneInstanceConvertsEveryDocumentAndNothingIsLeftOnceItEnds) {
    EXPECT_EQ(ExportDoc("a.doc"), u"");
    EXPECT_EQ(ExportDoc("b.doc"), u"");
    const CStarts starts = Starts();
    ASSERT_EQ(starts.Instances.size(), 1u);
    EXPECT_EQ(starts.Served, 2);
    EXPECT_EQ(starts.Alone, 0);
    // Between documents only the instance's folder is there.
    EXPECT_FALSE(LeftInPrivateFolder().empty());
    COfficeConverter::EndKeptConverter();
    EXPECT_TRUE(EndsSoon(starts.Instances[0]));
    EXPECT_EQ(LeftInPrivateFolder(), std::vector<std::string>{});
    // The next document starts a fresh one.
    EXPECT_EQ(ExportDoc("c.doc"), u"");
    EXPECT_EQ(Starts().Instances.size(), 2u);
}

TEST_F(KeptConverter, AnInstanceKilledOrHungIsReplacedAndTheHungDocumentIsTheNamedError) {
    EXPECT_EQ(ExportDoc("a.doc"), u"");
    // Killed between two documents: the next one starts a fresh instance.
    const pid_t killed = Starts().Instances.back();
    const pid_t keeper = ParentOf(killed);
    kill(killed, SIGKILL);
    // The signal is delivered in its own time: the next document comes once
    // the instance and the keeper that started it have ended, as one killed a
    // while before it would have (while its keeper still runs, the document is
    // converted alone).
    EXPECT_TRUE(EndsSoon(killed));
    EXPECT_TRUE(keeper == 0 || EndsSoon(keeper));
    EXPECT_EQ(ExportDoc("b.doc"), u"");
    ASSERT_EQ(Starts().Instances.size(), 2u);
    EXPECT_EQ(Starts().Served, 2);
    // Hung: the document fails when its time is up, the previous file
    // stays, the hung instance is ended, and the next document is served.
    const pid_t hung = Starts().Instances.back();
    kill(hung, SIGSTOP);
    COfficeConverter::SetTimeLimit(1);
    const std::string previous = ReadFile(fixture.File("b.doc"));
    EXPECT_EQ(ExportDoc("b.doc"), u"ERR_ENGINE_EXPORT_CONVERTER_FAILED");
    EXPECT_EQ(ReadFile(fixture.File("b.doc")), previous);
    EXPECT_TRUE(EndsSoon(hung));
    COfficeConverter::SetTimeLimit(0);
    EXPECT_EQ(ExportDoc("c.doc"), u"");
    EXPECT_EQ(Starts().Instances.size(), 3u);
}

TEST_F(KeptConverter, AnInstanceThatDiesUnderADocumentIsReplacedAndTheDocumentConverted) {
    const CScopedEnvironment dies("OFFICE_DOUBLE_DIE_AT", "2");
    EXPECT_EQ(ExportDoc("a.doc"), u"");
    EXPECT_EQ(ExportDoc("b.doc"), u"");
    const CStarts starts = Starts();
    EXPECT_EQ(starts.Instances.size(), 2u);
    EXPECT_EQ(starts.Served, 3); // b.doc twice
}

TEST_F(KeptConverter, AConverterThatCannotBeKeptConvertsEachDocumentItselfAndIsStartedOnce) {
    const CScopedEnvironment quits("OFFICE_DOUBLE_INSTANCE", "quit");
    // Started at the first document, or ahead of the run's documents.
    for (const bool ahead : {false, true}) {
        std::filesystem::remove(fixture.File("starts"));
        if (ahead) {
            COfficeConverter::StartKeptConverter();
        }
        EXPECT_EQ(ExportDoc("a.doc"), u"");
        EXPECT_EQ(ExportDoc("b.doc"), u"");
        const CStarts starts = Starts();
        EXPECT_EQ(starts.Instances.size(), 1u) << (ahead ? "ahead" : "at the first document");
        EXPECT_EQ(starts.Alone, 2);
        COfficeConverter::EndKeptConverter();
    }
}

TEST_F(KeptConverter, AnInstanceStartedAheadIsWaitedForAndServesEveryDocument) {
    // The instance listens well after a client could have come: a
    // conversion that did not wait for it would convert alone, or start a
    // second instance on the profile.
    const CScopedEnvironment slow("OFFICE_DOUBLE_LISTEN_AFTER", "300");
    COfficeConverter::StartKeptConverter();
    COfficeConverter::StartKeptConverter(); // one running already: nothing more
    EXPECT_EQ(ExportDoc("a.doc"), u"");
    EXPECT_EQ(ExportDoc("b.doc"), u"");
    const CStarts starts = Starts();
    EXPECT_EQ(starts.Instances.size(), 1u);
    EXPECT_EQ(starts.Served, 2);
    EXPECT_EQ(starts.Alone, 0);
}

TEST_F(KeptConverter, OnlyTheOfficeFormatsHaveTheConverterStartedBeforeTheirPagesAreRecognised) {
    // The run's folder is made as the instance is started.
    const struct {
        int format;
        bool starts;
    } cases[] = {{1, true}, {4, true}, {16, true}, {17, true}, {0, false}, {3, false}, {6, false}, {21, false}};
    for (const auto& c : cases) {
        Engine::Export::CExporter::PrepareFor(c.format);
        EXPECT_EQ(!LeftInPrivateFolder().empty(), c.starts) << "format " << c.format;
        COfficeConverter::EndKeptConverter();
    }
}

TEST_F(KeptConverter, AStopBySignalEndsTheInstanceAndRemovesItsFolder) {
    EXPECT_EQ(ExportDoc("a.doc"), u"");
    const pid_t instance = Starts().Instances.at(0);
    Win::RunTerminationCleanupForTests();
    EXPECT_TRUE(EndsSoon(instance));
    EXPECT_EQ(LeftInPrivateFolder(), std::vector<std::string>{});
}

} // namespace EngineTesting
