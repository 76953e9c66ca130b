// The text layer of a searchable PDF of a scanned two-column page: a reader
// that finds the text's order from the words' places (pdftotext, a viewer's
// copy) reads the page's lines one after another, the left column before
// the right, each word whole (a word broken at a line's end joined).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CharacterErrorRate.h"
#include "ExportFixture.h"
#include "ScannedPdf.h"

namespace EngineTesting {

namespace {

constexpr int searchablePdfFormat = 6;
constexpr int linesPerColumn = 14;
constexpr size_t lineLength = 34;

// Lines of Helvetica 11 down a column from its top left corner; their texts are appended to lines.
std::string Column(int left, int top, int seed, std::vector<std::string>& lines) {
    std::string content = "BT /F1 11 Tf 15 TL " + std::to_string(left) + " " + std::to_string(top) + " Td\n";
    for (int i = 0; i < linesPerColumn; i++) {
        lines.push_back(ScanProseLine(seed + i, lineLength));
        content += "(" + lines.back() + ") '\n";
    }
    return content + "ET\n";
}

// The words of the text one space apart.
std::string Words(const std::string& text) {
    std::string words;
    std::string word;
    for (const char c : text + " ") {
        if (c == ' ' || c == '\n' || c == '\f' || c == '\t') {
            if (!word.empty()) {
                words += (words.empty() ? "" : " ") + word;
            }
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

// Lines of Helvetica 12 down a column from its top left corner.
std::string Lines(int left, int top, const std::vector<std::string>& lines) {
    std::string content = "BT /F1 12 Tf 16 TL " + std::to_string(left) + " " + std::to_string(top) + " Td\n";
    for (const std::string& line : lines) {
        content += "(" + line + ") '\n";
    }
    return content + "ET\n";
}

} // namespace

TEST(TextLayerOrder, ATwoColumnScanReadsInOrderFromItsSearchablePdf) {
    if (!HasProgram("pdftotext")) {
        GTEST_SKIP() << "pdftotext is missing";
    }
    struct CCase {
        const char* name;
        CTestPage page;
        std::string expected;
    };
    std::vector<CCase> cases;
    {
        CTestPage page;
        page.width = 612;
        page.height = 400;
        std::vector<std::string> lines;
        page.content = Column(50, 360, 1, lines);
        page.content += Column(330, 360, 40, lines);
        std::string expected;
        for (const std::string& line : lines) {
            expected += line + " ";
        }
        cases.push_back({"two columns of prose", page, expected});
    }
    {
        // Words broken at the lines' ends, and lines with descenders and
        // without: the reader joins the halves, and no line falls out of its
        // column. (It joins the compound broken at its hyphen too.)
        CTestPage page;
        page.width = 612;
        page.height = 792;
        page.content =
                Lines(60, 720,
                      {"The river had risen during the", "night and by morning the low-", "er fields were under water.",
                       "Farmers gathered at the well-", "known bridge to watch the cur-", "rent carry branches away."});
        page.content += Lines(330, 720,
                              {"Fence posts and a small boat", "went by, and the children count-",
                               "ed them from the stone wall", "until the bells rang for sup-",
                               "per and the light went down", "behind the quiet hills."});
        cases.push_back({"two columns with words broken at the lines' ends", page,
                         "The river had risen during the night and by morning the lower fields were under water. "
                         "Farmers gathered at the wellknown bridge to watch the current carry branches away. Fence "
                         "posts and a small boat went by, and the children counted them from the stone wall until "
                         "the bells rang for supper and the light went down behind the quiet hills."});
    }
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CScratchFolder scans;
        WritePdf(scans.File("page.pdf"), {c.page});
        WriteScan(scans.File("page.pdf"), scans.File("scan.pdf"), 300);
        CExportFixture fixture(scans.File("scan.pdf"));
        ASSERT_EQ(fixture.RecognizeInEnglish(), 0u);
        const std::string path = fixture.File("searchable.pdf");
        ASSERT_EQ(fixture.Export(searchablePdfFormat, path), 0u);
        int status = 0;
        const std::string read = Words(RunProgram({"pdftotext", path, "-"}, status));
        ASSERT_EQ(status, 0);
        EXPECT_LE(EngineHost::Testing::CharacterErrorRate(Words(c.expected), read), 0.02) << read;
    }
}

} // namespace EngineTesting
