// A born-digital page whose text runs sideways or upside down as the page
// shows (the file turns the page, or its text is drawn turned) is read with
// its text upright: its lines come out whole and in order.
#include <gtest/gtest.h>

#include "ExportFixture.h"

namespace EngineTesting {

namespace {

// Four lines of prose in Helvetica 12, drawn upright on a letter-size page
// from the top down: one paragraph.
const char* const proseLines[] = {"The harbour opens its gates at dawn", "Boats leave with the morning tide",
                                  "Nets are mended on the quay by noon", "Fish are sold in the hall at dusk"};

std::string ProseContent() {
    std::string content;
    for (int line = 0; line < 4; line++) {
        content += "BT /F1 12 Tf 72 " + std::to_string(700 - 20 * line) + " Td (" + proseLines[line] + ") Tj ET ";
    }
    return content;
}

// The prose page, turned by the page's /Rotate, or drawn turned about the
// page's centre by a matrix (rotate 0).
CTestPage ProsePage(int rotate, const std::string& matrix) {
    CTestPage page;
    page.width = 612;
    page.height = 792;
    page.rotate = rotate;
    page.content = matrix.empty() ? ProseContent() : "q " + matrix + " cm " + ProseContent() + "Q";
    return page;
}

// The prose as the text export writes it: its lines one paragraph.
std::string ProseText() {
    std::string text;
    for (const char* line : proseLines) {
        text += (text.empty() ? "" : " ") + std::string(line);
    }
    return text + "\n";
}

} // namespace

TEST(ExportTurnedPage, TheLinesOfATurnedPageComeOutInOrder) {
    const struct {
        int rotate;
        const char* matrix;
    } cases[] = {
            {90, ""},
            {180, ""},
            {270, ""},
            // Upside down about the page's centre, the page itself upright.
            {0, "-1 0 0 -1 612 792"},
            // A quarter turn counter-clockwise onto a landscape sheet drawn
            // on the portrait page: the page's text runs bottom to top.
            {0, "0 1 -1 0 792 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("rotate " + std::to_string(c.rotate) + ", matrix \"" + c.matrix + "\"");
        CExportFixture fixture({ProsePage(c.rotate, c.matrix)});
        ASSERT_EQ(fixture.RecognizeInEnglish(), 0u);
        const std::string path = fixture.File("turned.txt");
        ASSERT_EQ(fixture.Export(10, path), 0u);
        EXPECT_EQ(ReadFile(path), ProseText());
    }
}

// A two-page file with its second page turned: each page's lines, page by page.
TEST(ExportTurnedPage, ATurnedPageAmongUprightOnesKeepsItsPlace) {
    CTestPage first = ProsePage(0, "");
    first.content = "BT /F1 12 Tf 72 700 Td (The first page stands upright) Tj ET";
    CExportFixture fixture({first, ProsePage(90, "")});
    ASSERT_EQ(fixture.RecognizeInEnglish(), 0u);
    const std::string path = fixture.File("pages.txt");
    ASSERT_EQ(fixture.Export(10, path), 0u);
    const std::string text = ReadFile(path);
    const size_t second = text.find(proseLines[0]);
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "The first page stands upright\n");
    EXPECT_EQ(text.substr(second), ProseText());
}

// The searchable PDF of a turned page shows it as the file turns it, its
// text layer over the page's own words, each where the page draws it.
TEST(ExportTurnedPage, TheSearchablePdfOfATurnedPageLaysEachWordOverItself) {
    if (!HasProgram("pdftotext")) {
        GTEST_SKIP() << "pdftotext is missing";
    }
    for (const int rotate : {90, 180, 270}) {
        SCOPED_TRACE("rotate " + std::to_string(rotate));
        CExportFixture fixture({ProsePage(rotate, "")});
        ASSERT_EQ(fixture.RecognizeInEnglish(), 0u);
        const std::string path = fixture.File("turned.pdf");
        ASSERT_EQ(fixture.Export(6, path), 0u);
        const std::vector<CPdfWord> source = PdfWords(fixture.SourcePdf());
        const std::vector<CPdfWord> written = PdfWords(path);
        for (const char* text : {"harbour", "morning", "quay", "dusk"}) {
            const CPdfWord* drawn = FindPdfWord(source, text);
            const CPdfWord* laid = FindPdfWord(written, text);
            ASSERT_NE(drawn, nullptr) << text;
            ASSERT_NE(laid, nullptr) << text;
            const double middleX = (drawn->Left + drawn->Right) / 2, middleY = (drawn->Top + drawn->Bottom) / 2;
            EXPECT_NEAR((laid->Left + laid->Right) / 2, middleX, 4) << text;
            EXPECT_NEAR((laid->Top + laid->Bottom) / 2, middleY, 4) << text;
        }
        // The layer reads as the page itself does.
        int status = 0;
        EXPECT_EQ(RunProgram({"pdftotext", "-layout", path, "-"}, status),
                  RunProgram({"pdftotext", "-layout", fixture.SourcePdf(), "-"}, status));
    }
}

} // namespace EngineTesting
