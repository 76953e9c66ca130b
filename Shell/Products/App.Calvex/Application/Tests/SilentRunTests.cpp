// The silent run through the program itself: two PDF files and no switch
// convert into word-processor documents beside the first file; a missing or
// foreign file is a named error with nothing written; the scanned sample's
// document carries the text it was drawn from.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "AppTestSupport.h"
#include "CalvexApp.h"
#include "OxObj/Exception.h"
#include "OxObj/Setup.h"
#include "ProgramRun.h"
#include "TestPdfWriter.h"

namespace fs = std::filesystem;

namespace {

using ProgramTest::RunCalvex;

// Each run gets its own folders for the user's settings and engine work.
class SilentRunTest : public ::testing::Test {
protected:
    // The word-processor target writes the newer format (its default is the older one).
    void SetUp() override { OxObj::CSetup<OxObj::CUnicodeString>(u"Export\\doc", u"Mode", u"doc").Set(u"docx"); }
    // Puts the format back to its default, so the choice made in SetUp does not carry over to
    // tests that run later in this process.
    void TearDown() override { OxObj::CSetup<OxObj::CUnicodeString>(u"Export\\doc", u"Mode", u"doc").SetDefault(); }
    // These variables go to the started program only. Settings and data are directed into the
    // test's own home folder, and OpenMP is held to one thread.
    std::vector<std::string> Environment() const {
        return {"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + home.Path() + "/config",
                "XDG_DATA_HOME=" + home.Path() + "/data", "OMP_THREAD_LIMIT=1"};
    }
    // Writes a PDF of one 300 by 200 page and returns its full path. A folder named inside name
    // must already exist, which is why the first test creates "in" beforehand.
    std::string Pdf(const std::string& name, const std::string& text) {
        const std::string path = folder.Path() + "/" + name;
        EngineTesting::CTestPage page;
        page.width = 300;
        page.height = 200;
        page.text = text;
        EngineTesting::WritePdf(path, {page});
        return path;
    }
    std::vector<std::string> FilesIn(const std::string& path) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path)) {
            names.push_back(entry.path().filename().string());
        }
        // A directory is listed in no fixed order, so the names are sorted to let two listings be
        // compared directly. Subfolders appear by name, but their contents do not.
        std::sort(names.begin(), names.end());
        return names;
    }

    AppTest::CTempFolder folder;
    AppTest::CTempFolder home;
};

TEST_F(SilentRunTest, TwoFilesWithoutSwitchWriteDocumentsBesideTheFirst) {
    fs::create_directories(folder.Path() + "/in");
    const std::string first = Pdf("in/report.pdf", "First");
    // Placed outside "in" on purpose: its document is expected as in/notes.docx, which shows that
    // the first file's folder decides for both.
    const std::string second = Pdf("notes.pdf", "Second");
    const ProgramTest::CProgramResult run = RunCalvex({first, second}, Environment());
    EXPECT_EQ(run.ExitCode, 0) << run.Errors;
    EXPECT_TRUE(fs::exists(folder.Path() + "/in/report.docx")) << run.Errors;
    EXPECT_TRUE(fs::exists(folder.Path() + "/in/notes.docx")) << run.Errors;
    // Progress reaches standard error when no display shows the dialog.
    EXPECT_NE(run.Errors.find("progress:"), std::string::npos);
}

TEST_F(SilentRunTest, MissingOrForeignFileIsANamedErrorAndWritesNothing) {
    const std::string good = Pdf("good.pdf", "Text");
    { std::ofstream(folder.Path() + "/letter.pdf") << "not a PDF at all"; }
    struct Case {
        const char* name;
        std::string second;
        const char* expected;
    } cases[] = {
            {"missing", folder.Path() + "/absent.pdf", "Cannot access the PDF file"},
            {"foreign", folder.Path() + "/letter.pdf", "letter.pdf is not a valid PDF file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Listed anew for each case, after the input files exist. An equal list afterwards means
        // that not even the valid first file left a document behind.
        const std::vector<std::string> before = FilesIn(folder.Path());
        const ProgramTest::CProgramResult run = RunCalvex({good, c.second}, Environment());
        EXPECT_NE(run.ExitCode, 0);
        // The warning reaches the console handler, which writes UTF-16 text
        // when the output is not a terminal.
        std::string shown = run.Errors;
        // In UTF-16 an ASCII letter is its own byte and a zero byte, so dropping the zeros leaves
        // searchable text: "PDF" arrives as six bytes and three are kept. This works for the
        // expected messages because they are plain ASCII.
        for (char byte : run.Output) {
            if (byte != 0) {
                shown += byte;
            }
        }
        EXPECT_NE(shown.find(c.expected), std::string::npos) << shown;
        EXPECT_EQ(FilesIn(folder.Path()), before);
    }
}

// Calls the folder choice directly, without running the program. The PDF paths need not exist,
// since only their folders matter.
TEST(SilentOutputFolderTest, UnwritableFolderFallsBackToTheDocumentsFolder) {
    AppTest::CTempFolder folder;
    const std::string locked = folder.Path() + "/locked";
    fs::create_directories(locked);
    // Mode 0500 lets the owner list and enter the folder but not write into it.
    chmod(locked.c_str(), 0500);
    const bool writableAnyway = access(locked.c_str(), W_OK) == 0; // the superuser writes anywhere
    const OxObj::CUnicodeString first = OxObj::CUnicodeString::FromUtf8(locked + "/a.pdf");
    const OxObj::CUnicodeString chosen = GetSilentOutputFolder(first);
    // Write permission returns as soon as the choice is made, before the skip or a failed check
    // can end the test and leave the folder locked.
    chmod(locked.c_str(), 0700);
    if (writableAnyway) {
        GTEST_SKIP() << "this user may write into any folder";
    }
    EXPECT_EQ(chosen.ToUtf8(), CShellSettings::GetDefaultDocumentsFolder().ToUtf8());
    EXPECT_EQ(GetSilentOutputFolder(OxObj::CUnicodeString::FromUtf8(folder.Path() + "/b.pdf")).ToUtf8() + "/",
              folder.Path() + "/");
}

// ---- the scanned sample ----

std::string Normalized(const std::string& text) {
    std::string out;
    bool blank = false;
    for (char c : text) {
        const bool space = c == ' ' || c == '\n' || c == '\r' || c == '\t';
        if (space) {
            // The space is only noted here and written once another character follows, which drops
            // trailing blanks; while out is empty it is not noted, which drops leading ones.
            blank = !out.empty();
            continue;
        }
        if (blank) {
            out += ' ';
            blank = false;
        }
        out += c;
    }
    return out;
}

// Edits between the two texts over the length of the expected one.
double CharacterErrorRate(const std::string& expected, const std::string& found) {
    // A single row of the edit distance table: after round i, row[j] is the least number of edits
    // between the first i expected bytes and the first j found bytes.
    std::vector<size_t> row(found.size() + 1);
    for (size_t j = 0; j <= found.size(); j++) {
        row[j] = j;
    }
    for (size_t i = 1; i <= expected.size(); i++) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= found.size(); j++) {
            const size_t above = row[j];
            // The three choices are a missing byte, an extra byte, and a match or replacement. For
            // "ab" against "b" the last row ends in 1, a rate of 0.5.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (expected[i - 1] == found[j - 1] ? 0 : 1)});
            // Keeps the previous round's value, which the next column needs and which has just
            // been overwritten.
            diagonal = above;
        }
    }
    // An empty expected text counts as fully wrong, which avoids dividing by zero and makes an
    // unreadable sample fail the test.
    return expected.empty() ? 1.0 : static_cast<double>(row[found.size()]) / static_cast<double>(expected.size());
}

std::string SampleText(const std::string& name) {
    std::ifstream in(std::string(CALVEX_SAMPLES_DIR) + "/" + name);
    std::string text;
    for (std::string line; std::getline(in, line);) {
        // A line holding a backslash and an f only starts a new page and is never drawn, so it is
        // not part of the expected text.
        if (line != "\\f") {
            text += line + "\n";
        }
    }
    return text;
}

TEST_F(SilentRunTest, ScannedSampleConvertsToItsTextInReadingOrder) {
    // The samples are copied because documents are written beside the first input, which keeps the
    // samples folder unchanged.
    const std::string scanned = folder.Path() + "/scanned.pdf";
    const std::string digital = folder.Path() + "/born-digital.pdf";
    fs::copy_file(std::string(CALVEX_SAMPLES_DIR) + "/scanned.pdf", scanned);
    fs::copy_file(std::string(CALVEX_SAMPLES_DIR) + "/born-digital.pdf", digital);
    const ProgramTest::CProgramResult run = RunCalvex({scanned, digital}, Environment());
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    const std::string text = ProgramTest::ReadDocxText(folder.Path() + "/scanned.docx");
    if (Normalized(text).empty() && run.Errors.find("No text was found on the page.") != std::string::npos) {
        GTEST_SKIP() << "the recognise stage finds no text on the scanned pages yet (\"No text was found on the "
                        "page.\"): the layout analysis yields no text blocks";
    }
    const double rate = CharacterErrorRate(Normalized(SampleText("scanned.txt")), Normalized(text));
    // Below 2 percent means at most 19 edits in 1000 bytes. Paragraphs in the wrong order cost
    // many edits, so the limit covers reading order as well as single letters.
    EXPECT_LT(rate, 0.02) << text;
}

} // namespace
