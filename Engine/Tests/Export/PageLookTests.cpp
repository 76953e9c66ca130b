// A page of a title, two columns (a picture at the head of the right one)
// and a ruled table below them, built from host blocks at 300 dpi, in DOCX,
// RTF and HTML: the columns stay columns at their widths, the table keeps
// the widths of its grid, the picture its size and place, the text its
// reading order; the DOCX fills one page in LibreOffice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "Export/Model/DocumentBuilder.h"
#include "Export/Model/PageInk.h"
#include "ExportFixture.h"
#include "ResultRenderer.h"
#include "ScannedPdf.h"

namespace EngineTesting {

namespace {

// Letter size: 2550 x 3300 pixels at 300 dpi. The page rules the table's
// three row edges and its outer column edges (72 and 540 points), not the
// column edges inside it.
CTestPage LetterPage() {
    CTestPage page{612, 792, "", false};
    page.content = "0 g 72 431 468 2 re f 72 413 468 2 re f 72 395 468 2 re f 71 396 2 36 re f 539 396 2 36 re f\n";
    return page;
}
constexpr int leftColumn = 300;
constexpr int leftColumnRight = 1225;
constexpr int rightColumn = 1325;
constexpr int rightColumnRight = 2250;
constexpr int pitch = 75;
constexpr int lineHeight = 48;
const OxObj::CRect pictureRect(1325, 450, 2250, 1050);
const std::vector<int> tableColumns = {300, 900, 1500, 2250};

std::vector<CFixtureLine> ColumnLines(int left, int right, int top, int count, const std::string& first) {
    std::vector<CFixtureLine> lines;
    for (int i = 0; i < count; i++) {
        const std::string text = i == 0 ? first : "line " + std::to_string(i + 1) + " of the column text here";
        lines.push_back({{left, top + i * pitch, right, top + i * pitch + lineHeight}, text});
    }
    return lines;
}

class PageLook : public testing::Test {
protected:
    PageLook() : fixture({LetterPage()}) {
        fixture.AddTextBlock(0, {{{300, 300, 1400, 360}, "The river survey"}});
        fixture.AddTextBlock(0, ColumnLines(leftColumn, leftColumnRight, 450, 12, "Left column begins"));
        fixture.AddPicture(0, pictureRect);
        fixture.AddTextBlock(0, ColumnLines(rightColumn, rightColumnRight, 1125, 3, "Right column begins"));
        fixture.AddTable(0, {{1500, 1575, 1650}, tableColumns, {"Station", "Level", "Change", "Mill", "1.20", "+0.4"}});
    }

    std::string Exported(int format, const std::string& name) {
        const std::string path = fixture.File(name);
        EXPECT_EQ(fixture.Export(format, path), 0u);
        return path;
    }

    // LibreOffice's pages of a document, 0 when it cannot be rendered here.
    int RenderedPages(const std::string& path) {
        if (!CResultRenderer::CanRender(path)) {
            return 0;
        }
        const CRenderedResult result = CResultRenderer::Render(path, fixture.File("rendered"));
        EXPECT_EQ(result.Error, "");
        EXPECT_EQ(static_cast<int>(result.Pngs.size()), result.PageCount);
        return result.PageCount;
    }

    CExportFixture fixture;
};

const std::vector<std::string> readingOrder = {
        "The river survey", "Left column begins", "Right column begins", "Station", "Change", "+0.4"};

// Twips of pixels at 300 dpi.
double Twips(int pixels) { return pixels * 1440.0 / 300; }

std::vector<double> Numbers(const std::string& text, const std::string& pattern) {
    std::vector<double> numbers;
    const std::regex expression(pattern);
    for (std::sregex_iterator match(text.begin(), text.end(), expression), end; match != end; ++match) {
        numbers.push_back(std::stod((*match)[1].str()));
    }
    return numbers;
}

// The lines of one of three columns across a letter page from top down to bottom, 60 pixels apart and
// height high, the first one's text first.
std::vector<CFixtureLine> ThirdColumnLines(int column, int top, int bottom, const std::string& first, int height) {
    static constexpr int thirds[3][2] = {{210, 860}, {950, 1600}, {1690, 2340}};
    std::vector<CFixtureLine> result;
    for (int y = top; y + lineHeight <= bottom; y += 60) {
        const std::string text = y == top ? first : "words on line " + std::to_string((y - top) / 60 + 1);
        result.push_back({{thirds[column][0], y, thirds[column][1], y + height}, text});
    }
    return result;
}

void ExpectWithin(double value, double expected, double share) { EXPECT_NEAR(value, expected, expected * share); }

// Each written document fills one page in LibreOffice (skipped where it cannot render).
void ExpectOnePageEach(CExportFixture& fixture, const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        if (!CResultRenderer::CanRender(path)) {
            GTEST_SKIP() << "LibreOffice or pdftoppm is not installed";
        }
        const CRenderedResult result = CResultRenderer::Render(path, fixture.File("rendered"));
        ASSERT_EQ(result.Error, "");
        EXPECT_EQ(result.PageCount, 1);
    }
}

} // namespace

TEST_F(PageLook, Docx_ColumnsTableWidthsAndPictureOnOnePage) {
    const std::string path = Exported(3, "look.docx");
    const auto parts = ReadPackage(path);
    const std::string& document = parts.at("word/document.xml");
    ExpectInOrder(TextsOf(document, "w:t"), readingOrder);
    // The columns: a two-column section at the columns' widths and gap.
    ASSERT_EQ(Count(document, "<w:cols w:num=\"2\""), 1);
    const std::vector<double> columns = Numbers(document, "<w:col w:w=\"([0-9]+)\"");
    ASSERT_EQ(columns.size(), 2u);
    ExpectWithin(columns[0], Twips(leftColumnRight - leftColumn), 0.1);
    ExpectWithin(columns[1], Twips(rightColumnRight - rightColumn), 0.1);
    // The margins are the page's.
    EXPECT_NE(document.find("w:left=\"1440\""), std::string::npos);
    EXPECT_NE(document.find("w:top=\"1440\""), std::string::npos);
    // The table: its grid's widths, kept by a fixed layout.
    const std::vector<double> grid = Numbers(document, "<w:gridCol w:w=\"([0-9]+)\"");
    ASSERT_EQ(grid.size(), 3u);
    for (size_t c = 0; c < grid.size(); c++) {
        ExpectWithin(grid[c], Twips(tableColumns[c + 1] - tableColumns[c]), 0.1);
    }
    EXPECT_EQ(Count(document, "<w:tblLayout w:type=\"fixed\"/>"), 1);
    // The right column's text goes on below the picture that fills the
    // column's width: its white above counts from the picture's foot, not
    // from the column's head as well.
    const size_t right = document.rfind("<w:spacing w:before=\"", document.find("Right column begins"));
    ASSERT_NE(right, std::string::npos);
    EXPECT_LT(std::atof(document.c_str() + right + 21), Twips(1125 - pictureRect.bottom));
    // The white between the columns' end and the table stands before it.
    const std::vector<double> spacer = Numbers(
            document,
            "w:line=\"([0-9]+)\" w:lineRule=\"exact\"/><w:rPr><w:sz w:val=\"2\"/></w:rPr></w:pPr></w:p><w:tbl>");
    ASSERT_EQ(spacer.size(), 1u);
    EXPECT_NEAR(spacer[0], Twips(1500 - (450 + 11 * pitch + lineHeight)), Twips(40));
    // Borders where the page has rules: every row edge, the outer column edges only.
    const std::string table = document.substr(document.find("<w:tbl>"));
    EXPECT_EQ(Count(table, "<w:top w:val=\"single\""), 6);
    EXPECT_EQ(Count(table, "<w:bottom w:val=\"single\""), 6);
    EXPECT_EQ(Count(table, "<w:left w:val=\"single\""), 2);
    EXPECT_EQ(Count(table, "<w:right w:val=\"single\""), 2);
    EXPECT_EQ(Count(table, "<w:left w:val=\"nil\"/>"), 4);
    // Each row at least as high as on the page, not shrunk round its text.
    const std::vector<double> rows = Numbers(table, "<w:trHeight w:val=\"([0-9]+)\" w:hRule=\"atLeast\"/>");
    ASSERT_EQ(rows.size(), 2u);
    for (double row : rows) {
        EXPECT_NEAR(row, Twips(75), 1);
    }
    // The paragraph the document needs after the table is a point high, not a line of the default size.
    const size_t after = table.find("</w:tbl>") + std::string("</w:tbl>").size();
    EXPECT_EQ(table.substr(after, table.find("</w:p>", after) - after)
                      .find("<w:p><w:pPr><w:spacing w:before=\"0\" "
                            "w:line=\"20\" w:lineRule=\"exact\"/>"),
              0u)
            << table.substr(after, 200);
    // The picture: embedded at its size.
    EXPECT_EQ(parts.count("word/media/picture1.png"), 1u);
    const std::vector<double> extent = Numbers(document, "<wp:extent cx=\"([0-9]+)\"");
    ASSERT_EQ(extent.size(), 1u);
    ExpectWithin(extent[0], pictureRect.Width() * 914400.0 / 300, 0.05);
    const int pages = RenderedPages(path);
    if (pages > 0) {
        EXPECT_EQ(pages, 1);
    }
}

TEST_F(PageLook, Rtf_ColumnsTableWidthsAndPictureOnOnePage) {
    const std::string path = Exported(0, "look.rtf");
    const std::string rtf = ReadFile(path);
    EXPECT_EQ(Count(rtf, "\\cols2"), 1);
    const std::vector<double> widths = Numbers(rtf, "\\\\colw([0-9]+)");
    ASSERT_EQ(widths.size(), 2u);
    ExpectWithin(widths[0], Twips(leftColumnRight - leftColumn), 0.1);
    // Cell edges from the margin: the grid's right edges.
    const std::vector<double> edges = Numbers(rtf, "\\\\cellx([0-9]+)");
    ASSERT_GE(edges.size(), 3u);
    for (size_t c = 0; c < 3; c++) {
        ExpectWithin(edges[c], Twips(tableColumns[c + 1] - tableColumns[0]), 0.1);
    }
    EXPECT_EQ(Count(rtf, "\\clbrdrl\\brdrs"), 2); // the outer column edges only
    EXPECT_EQ(Count(rtf, "\\clbrdrt\\brdrs"), 6);
    // Each row at least as high as on the page.
    const std::vector<double> rows = Numbers(rtf, "\\\\trrh([0-9]+)");
    ASSERT_EQ(rows.size(), 2u);
    for (double row : rows) {
        EXPECT_NEAR(row, Twips(75), 1);
    }
    const std::vector<double> pictureWidth = Numbers(rtf, "\\\\picwgoal([0-9]+)");
    ASSERT_EQ(pictureWidth.size(), 1u);
    ExpectWithin(pictureWidth[0], Twips(pictureRect.Width()), 0.05);
}

// What LibreOffice shows of the RTF: the right column (its picture and the
// text below it, both in frames ending the section before the table) on the
// one page, beside the left column.
TEST_F(PageLook, Rtf_RightColumnAndPictureShowInLibreOffice) {
    const std::string path = Exported(0, "shown.rtf");
    if (!CResultRenderer::CanRender(path) || !HasProgram("pdfimages")) {
        GTEST_SKIP() << "LibreOffice or pdfimages is not installed";
    }
    const CRenderedResult result = CResultRenderer::Render(path, fixture.File("shown"));
    ASSERT_EQ(result.Error, "");
    EXPECT_EQ(result.PageCount, 1);
    double leftColumnX = -1;
    double rightColumnX = -1;
    for (const CPdfWord& word : PdfWords(result.Pdf)) {
        leftColumnX = word.Text == "Left" ? word.Left : leftColumnX;
        rightColumnX = word.Text == "Right" ? word.Left : rightColumnX;
    }
    ASSERT_GE(leftColumnX, 0);
    ASSERT_GE(rightColumnX, 0) << "the right column is missing";
    EXPECT_NEAR(rightColumnX - leftColumnX, (rightColumn - leftColumn) * 72.0 / 300, 18);
    int status = 0;
    const std::string images = RunProgram({"pdfimages", "-list", result.Pdf}, status);
    EXPECT_GE(Count(images, " image "), 1) << images;
}

TEST_F(PageLook, Html_ColumnsTableWidthsAndPictureFileBeside) {
    const std::string path = Exported(14, "look.html");
    const std::string html = ReadFile(path);
    ExpectInOrder(html, readingOrder);
    // The picture is a file beside the document, shown at its size.
    EXPECT_NE(html.find("<img src=\"look_files/picture1.png\""), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(fixture.File("look_files/picture1.png")));
    const std::vector<double> widths = Numbers(html, "<img [^>]*width:([0-9.]+)pt");
    ASSERT_EQ(widths.size(), 1u);
    ExpectWithin(widths[0], pictureRect.Width() * 72.0 / 300, 0.05);
    const std::vector<double> grid = Numbers(html, "<col style=\"width:([0-9.]+)pt\"");
    ASSERT_EQ(grid.size(), 3u);
    for (size_t c = 0; c < grid.size(); c++) {
        ExpectWithin(grid[c], (tableColumns[c + 1] - tableColumns[c]) * 72.0 / 300, 0.1);
    }
    EXPECT_EQ(Count(html, "class=\"column\""), 4); // the title, two columns, the table
}

// A born-digital page whose two columns of words the layout took as one
// block: the document keeps them as two columns, the left one read first.
namespace {

// The characters of a text but its white space.
std::string Letters(const std::string& text) {
    std::string letters;
    std::copy_if(text.begin(), text.end(), std::back_inserter(letters),
                 [](char code) { return !std::isspace(static_cast<unsigned char>(code)) && code != '|'; });
    return letters;
}

// The characters an RTF file shows: its groups of fonts, styles and pictures
// and its control words left out.
std::string RtfText(std::string rtf) {
    rtf = std::regex_replace(rtf, std::regex("\\{\\\\(fonttbl|stylesheet)(\\{[^}]*\\})*\\}"), "");
    // A picture's description is a group inside its picture's group.
    rtf = std::regex_replace(rtf, std::regex("\\{\\\\\\*\\\\picprop(\\{\\\\sp(\\{[^}]*\\})*\\})*\\}"), "");
    rtf = std::regex_replace(rtf, std::regex("\\{\\\\pict[^}]*\\}"), "");
    rtf = std::regex_replace(rtf, std::regex("\\\\[a-z]+-?[0-9]* ?"), "");
    return std::regex_replace(rtf, std::regex("[{}]"), "");
}

// The characters an HTML file shows: its head and tags left out.
std::string HtmlText(std::string html) {
    html = std::regex_replace(html, std::regex("<head>[\\s\\S]*</head>"), "");
    html = std::regex_replace(html, std::regex("<[^>]*>"), "");
    return std::regex_replace(html, std::regex("&amp;"), "&");
}

// The characters that must change to turn one text into the other.
size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); j++) {
        row[j] = j;
    }
    for (size_t i = 1; i <= a.size(); i++) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); j++) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

} // namespace

// Every format holds the page's text as the DOCX does: at most one
// character in two hundred differs (white space aside).
TEST_F(PageLook, EveryFormatHoldsTheTextOfTheDocx) {
    const std::string docx = Letters(TextsOf(ReadPackage(Exported(3, "text.docx")).at("word/document.xml"), "w:t"));
    ASSERT_GT(docx.size(), 100u);
    std::vector<std::pair<std::string, std::string>> formats = {
            {"txt", Letters(ReadFile(Exported(10, "text.txt")))},
            {"rtf", Letters(RtfText(ReadFile(Exported(0, "text.rtf"))))},
            {"html", Letters(HtmlText(ReadFile(Exported(14, "text.html"))))}};
    if (HasProgram("pdftotext")) {
        int status = 0;
        // The text layer in the order it is written.
        formats.emplace_back("pdf", Letters(RunProgram({"pdftotext", "-raw", Exported(6, "text.pdf"), "-"}, status)));
    }
    for (const auto& [name, letters] : formats) {
        const double rate = 1.0 * EditDistance(letters, docx) / docx.size();
        EXPECT_LE(rate, 0.005) << name << ": " << letters << "\n docx: " << docx;
    }
}

// A presentation is the page once: a slide of the page's size whose only
// picture is the page's picture at its place, the table's rules as lines,
// the page's text as text on it, each of its lines once in what LibreOffice
// shows, as in the DOCX.
TEST_F(PageLook, Presentation_ThePageOnceOnASlideOfItsSize) {
    if (!HasProgram("soffice") || !HasProgram("pdftotext") || !HasProgram("pdfinfo")) {
        GTEST_SKIP() << "LibreOffice or poppler's tools are not installed";
    }
    const std::string path = Exported(17, "slides.pptx");
    const auto parts = ReadPackage(path);
    // The slide's size in EMU: the page's 8.5 x 11 inches.
    const std::vector<double> size = Numbers(parts.at("ppt/presentation.xml"), "<p:sldSz cx=\"([0-9]+)\"");
    ASSERT_EQ(size.size(), 1u);
    ExpectWithin(size[0], 8.5 * 914400, 0.01);
    const std::string& slide = parts.at("ppt/slides/slide1.xml");
    EXPECT_EQ(parts.count("ppt/slides/slide2.xml"), 0u);
    // One picture, the page's, within 5 % of its place and size (no picture
    // of the whole page under the text).
    ASSERT_EQ(Count(slide, "<p:pic>"), 1) << slide;
    const std::string picture = slide.substr(slide.find("<p:pic>"));
    const std::vector<double> offset = Numbers(picture, "<a:off x=\"([0-9]+)\"");
    const std::vector<double> top = Numbers(picture, "<a:off x=\"[0-9]+\" y=\"([0-9]+)\"");
    const std::vector<double> extent = Numbers(picture, "<a:ext cx=\"([0-9]+)\"");
    const std::vector<double> height = Numbers(picture, "<a:ext cx=\"[0-9]+\" cy=\"([0-9]+)\"");
    ASSERT_FALSE(offset.empty() || top.empty() || extent.empty() || height.empty());
    const double emu = 914400.0 / 300;
    ExpectWithin(offset[0], pictureRect.left * emu, 0.05);
    ExpectWithin(top[0], pictureRect.top * emu, 0.05);
    ExpectWithin(extent[0], pictureRect.Width() * emu, 0.05);
    ExpectWithin(height[0], pictureRect.Height() * emu, 0.05);
    // The table's rules where the page has them: each of its three rows'
    // edges across its three columns, its outer column edges along its two
    // rows, none inside.
    EXPECT_EQ(Count(slide, "prst=\"line\""), 3 * 3 + 2 * 2);
    // What LibreOffice shows of the PPTX and of the PPT: one page of the
    // page's size, each line of the page once, the text of the DOCX.
    const std::string docx = Letters(TextsOf(ReadPackage(Exported(3, "slides.docx")).at("word/document.xml"), "w:t"));
    for (const std::string& shownPath : {path, Exported(16, "slides.ppt")}) {
        SCOPED_TRACE(shownPath);
        const CRenderedResult result = CResultRenderer::Render(shownPath, shownPath + ".rendered");
        ASSERT_EQ(result.Error, "");
        EXPECT_EQ(result.PageCount, 1);
        int status = 0;
        const std::string info = RunProgram({"pdfinfo", result.Pdf}, status);
        EXPECT_NE(info.find(" 612 x 792 pts"), std::string::npos) << info;
        const std::string shown = RunProgram({"pdftotext", "-layout", result.Pdf, "-"}, status);
        for (const std::string& line : {"The river survey", "Left column begins", "Right column begins",
                                        "line 12 of the column text here", "Station"}) {
            EXPECT_EQ(Count(shown, line), 1) << line << " in\n" << shown;
        }
        const std::string raw = Letters(RunProgram({"pdftotext", "-raw", result.Pdf, "-"}, status));
        EXPECT_LE(1.0 * EditDistance(raw, docx) / docx.size(), 0.005) << raw << "\n docx: " << docx;
    }
}

// A chart at the head of the second column, under a title over the first column that reaches past
// it, and a label of two letters that the layout cut from the chart's right edge and read before the
// chart: the page keeps its two columns, the chart, its caption and the second column's text in the
// second, not set under the first column's text as one column.
TEST(PageFill, AChartsLabelReadBeforeItKeepsTheSecondColumnBesideTheFirst) {
    CExportFixture fixture({CTestPage{612, 792, "", false}});
    fixture.AddTextBlock(0, {{{leftColumn, 250, 1500, 340}, "Ferry season in numbers"}});
    fixture.AddTextBlock(0, ColumnLines(leftColumn, leftColumnRight, 450, 30, "Left column begins"));
    fixture.AddTextBlock(0, {{{2180, 560, 2215, 600}, "th"}});
    fixture.AddPicture(0, {1350, 620, 2100, 1150});
    fixture.AddTextBlock(0, {{{rightColumn, 1200, 2200, 1240}, "Daily crossings over the season"}});
    fixture.AddTextBlock(0, ColumnLines(rightColumn, rightColumnRight, 1350, 18, "Right column begins"));
    const std::string path = fixture.File("chart.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    const std::string document = ReadPackage(path).at("word/document.xml");
    EXPECT_EQ(Count(document, "<w:cols w:num=\"2\""), 1);
    const size_t left = document.find("Left column begins");
    const size_t right = document.find("Right column begins");
    ASSERT_NE(left, std::string::npos);
    ASSERT_NE(right, std::string::npos);
    const size_t columnBreak = document.find("w:type=\"column\"", left);
    EXPECT_LT(columnBreak, right) << "the second column's text after the break to the second column";
}

// Two columns side by side at the head of the page start at one height in
// LibreOffice: the break to the second column leaves no line of the
// document's default size above its text.
TEST(PageFill, TheSecondColumnStartsAtItsPlace) {
    CExportFixture fixture({CTestPage{612, 792, "", false}});
    fixture.AddTextBlock(0, ColumnLines(leftColumn, leftColumnRight, 300, 6, "Westward stations"), 0, true);
    fixture.AddTextBlock(0, ColumnLines(rightColumn, rightColumnRight, 300, 6, "Eastward stations"), 0, true);
    fixture.AddTextBlock(0, ColumnLines(leftColumn, rightColumnRight, 900, 3, "Across the page below"), 0, true);
    const std::string path = fixture.File("columns.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    ASSERT_EQ(Count(ReadPackage(path).at("word/document.xml"), "<w:cols w:num=\"2\""), 1);
    if (!CResultRenderer::CanRender(path) || !HasProgram("pdftotext")) {
        GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
    }
    const CRenderedResult result = CResultRenderer::Render(path, fixture.File("rendered"));
    ASSERT_EQ(result.Error, "");
    double west = -1;
    double east = -1;
    for (const CPdfWord& word : PdfWords(result.Pdf)) {
        if (word.Text == "Westward") {
            west = word.Top;
        } else if (word.Text == "Eastward") {
            east = word.Top;
        }
    }
    ASSERT_GE(west, 0);
    ASSERT_GE(east, 0);
    EXPECT_NEAR(east, west, 3); // points
}

// A catalogue's grid read out of order: the photographs of the middle and the right column first,
// then the names under the left column's photograph, then the middle's and the right's. The columns
// stand left to right in the DOCX and the RTF, each with a width of its own, the left one's text
// first: met in the order read, the middle column would get a width below nothing and its text
// would be set a letter a line.
TEST(PageLookCatalogue, ColumnsReadOutOfOrderStandLeftToRightEachWithAWidth) {
    CExportFixture fixture({CTestPage{612, 792, "", false}});
    fixture.AddPicture(0, {950, 400, 1600, 1000});
    fixture.AddPicture(0, {1690, 400, 2340, 1000});
    fixture.AddTextBlock(0, ThirdColumnLines(0, 1060, 1900, "Enamel mug", lineHeight), 0, true);
    fixture.AddTextBlock(0, ThirdColumnLines(1, 1060, 1900, "Oil bottle", lineHeight), 0, true);
    fixture.AddTextBlock(0, ThirdColumnLines(2, 1060, 1900, "Brass lamp", lineHeight), 0, true);
    const std::string docx = fixture.File("grid.docx");
    ASSERT_EQ(fixture.Export(3, docx), 0u);
    const std::string document = ReadPackage(docx).at("word/document.xml");
    const std::string rtf = fixture.File("grid.rtf");
    ASSERT_EQ(fixture.Export(0, rtf), 0u);
    const std::string rtfText = ReadFile(rtf);
    for (const auto& [text, widths] : {std::pair{document, Numbers(document, "<w:col w:w=\"(-?[0-9]+)\"")},
                                       std::pair{rtfText, Numbers(rtfText, "\\\\colw(-?[0-9]+)")}}) {
        ASSERT_EQ(widths.size(), 3u);
        for (double width : widths) {
            // A third of the page's text width or so: 650 pixels are 3120 twips.
            EXPECT_GT(width, 2500);
        }
        ExpectInOrder(text, {"Enamel", "Oil", "Brass"});
    }
}

TEST(PageLookOwnWords, TwoColumnsOfOneBlockStayColumns) {
    CTestPage page{612, 792, "", false};
    for (int column = 0; column < 2; column++) {
        for (int line = 0; line < 8; line++) {
            page.content += "BT /F1 10 Tf " + std::to_string(72 + column * 252) + " " +
                            std::to_string(700 - line * 14) + " Td (" + (column == 0 ? "left" : "right") +
                            " column line " + std::to_string(line + 1) + " of words) Tj ET\n";
        }
    }
    CExportFixture fixture({page});
    // One block over both columns (its own text is the page's words).
    fixture.AddTextBlock(0, {{{290, 350, 1900, 1000}, "both columns"}});
    const std::string path = fixture.File("own.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    const std::string document = ReadPackage(path).at("word/document.xml");
    EXPECT_EQ(Count(document, "<w:cols w:num=\"2\""), 1);
    ExpectInOrder(document, {"left column line 1", "left column line 8", "right column line 1", "right column line 8"});
}

} // namespace EngineTesting

namespace EngineTesting {

// A page scanned a little turned: down the left column its lines drift a
// few pixels sideways, so that its last paragraph passes the edge of the
// ones above. The column still stands beside the picture's column, not in
// the one column of the title above.
TEST(PageLookTurned, AColumnWhoseLinesDriftStaysAColumn) {
    for (const int drift : {0, -4, 4}) {
        SCOPED_TRACE(drift);
        CExportFixture fixture({CTestPage{612, 792, "", false}});
        fixture.AddTextBlock(0, {{{300, 300, 1400, 360}, "The river survey"}});
        std::vector<CFixtureLine> head = ColumnLines(leftColumn, leftColumnRight, 450, 5, "Left column begins");
        head.back().Rect.Offset(drift, 0);
        fixture.AddTextBlock(0, head);
        fixture.AddPicture(0, pictureRect);
        fixture.AddTextBlock(0, ColumnLines(leftColumn + drift, leftColumnRight + drift, 900, 5, "Left goes on"));
        fixture.AddTextBlock(0, ColumnLines(rightColumn, rightColumnRight, 1125, 3, "Right column begins"));
        const std::string path = fixture.File("turned.docx");
        ASSERT_EQ(fixture.Export(3, path), 0u);
        const std::string document = ReadPackage(path).at("word/document.xml");
        ExpectInOrder(document, {"The river survey", "<w:sectPr>", "Left column begins", "Left goes on",
                                 "Right column begins", "<w:cols w:num=\"2\""});
        const size_t left = document.find("Left column begins");
        const size_t right = document.find("Right column begins");
        ASSERT_NE(left, std::string::npos);
        ASSERT_NE(right, std::string::npos);
        EXPECT_EQ(document.substr(left, right - left).find("<w:sectPr>"), std::string::npos)
                << "the left column's head ends a section of its own";
    }
}

} // namespace EngineTesting

namespace EngineTesting {

// A magazine page: a title, two columns broken by a photograph across both, the layout reading each
// column down past it. The DOCX keeps one two-column section holding the four column parts in that
// order with the photograph anchored at its place between them, every paragraph in one size; the RTF
// keeps one two-column section too; both fill one page in LibreOffice.
TEST(PageLookMagazine, ColumnsReadDownPastAPhotographAcrossThemStayOneSectionOnOnePage) {
    CExportFixture fixture({CTestPage{612, 792, "", false}});
    fixture.AddTextBlock(0, {{{300, 300, 1800, 400}, "Harvest in the valley"}});
    fixture.AddTextBlock(0, ColumnLines(leftColumn, leftColumnRight, 500, 6, "Left column begins"));
    fixture.AddPicture(0, OxObj::CRect(leftColumn, 1000, rightColumnRight, 1600));
    fixture.AddTextBlock(0, ColumnLines(leftColumn, leftColumnRight, 1700, 6, "Left column goes on"));
    fixture.AddTextBlock(0, ColumnLines(rightColumn, rightColumnRight, 500, 6, "Right column begins"));
    fixture.AddTextBlock(0, ColumnLines(rightColumn, rightColumnRight, 1700, 6, "Right column goes on"));
    const std::string docx = fixture.File("magazine.docx");
    const std::string rtf = fixture.File("magazine.rtf");
    ASSERT_EQ(fixture.Export(3, docx), 0u);
    ASSERT_EQ(fixture.Export(0, rtf), 0u);
    const std::string document = ReadPackage(docx).at("word/document.xml");
    ExpectInOrder(TextsOf(document, "w:t"), {"Harvest in the valley", "Left column begins", "Left column goes on",
                                             "Right column begins", "Right column goes on"});
    EXPECT_EQ(Count(document, "<w:cols w:num=\"2\""), 1);
    EXPECT_EQ(Count(document, "<wp:anchor"), 1);
    EXPECT_EQ(Count(ReadFile(rtf), "\\cols2"), 1);
    const std::regex paragraph("<w:p>.*?</w:p>|<w:p .*?</w:p>");
    const std::regex size("<w:sz w:val=\"([0-9]+)\"");
    for (std::sregex_iterator each(document.begin(), document.end(), paragraph), end; each != end; ++each) {
        const std::string text = each->str();
        std::vector<std::string> sizes;
        for (std::sregex_iterator match(text.begin(), text.end(), size); match != end; ++match) {
            sizes.push_back((*match)[1].str());
        }
        std::sort(sizes.begin(), sizes.end());
        sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
        EXPECT_LE(sizes.size(), 1u) << text.substr(0, 200);
    }
    ExpectOnePageEach(fixture, {docx, rtf});
}

// A three-column magazine page read as the layout reads it: the running head, the title over the two
// right columns, the left column down past the photograph across the two left columns and its
// caption, then the drop cap before the byline above it, the middle column and the right one. The
// drop cap, a picture at its place, does not keep the byline above it out of its column: the DOCX
// holds the three columns side by side in one section, the byline at the head of the middle one.
TEST(PageLookMagazine, ABylineReadAfterTheDropCapBelowItStaysInItsColumn) {
    auto lines = [](int column, int top, int bottom, const std::string& first) {
        return ThirdColumnLines(column, top, bottom, first, 30);
    };
    CExportFixture fixture({CTestPage{612, 792, "", false}});
    fixture.AddTextBlock(0, {{{182, 126, 636, 159}, "GARDEN AND HOME"}});
    fixture.AddTextBlock(0, {{{950, 288, 2056, 386}, "Apples of the Valley"}});
    fixture.AddTextBlock(0, lines(0, 280, 1470, "Left column begins"));
    fixture.AddPicture(0, OxObj::CRect(207, 1511, 1604, 2178));
    fixture.AddTextBlock(0, {{{212, 2196, 661, 2228}, "Old trees by the wall."}}, 2);
    fixture.AddTextBlock(0, lines(0, 2290, 3030, "Left column goes on"));
    fixture.AddPicture(0, OxObj::CRect(959, 575, 1036, 674));
    fixture.AddTextBlock(0, {{{953, 442, 1260, 479}, "By Mary Stone"}});
    fixture.AddTextBlock(0, lines(1, 563, 3030, "Middle column begins"));
    fixture.AddTextBlock(0, lines(2, 563, 3060, "Right column begins"));
    fixture.AddTextBlock(0, {{{182, 3141, 479, 3166}, "Garden and Home"}});
    const std::string docx = fixture.File("three-columns.docx");
    ASSERT_EQ(fixture.Export(3, docx), 0u);
    const std::string document = ReadPackage(docx).at("word/document.xml");
    ExpectInOrder(TextsOf(document, "w:t"), {"Left column begins", "Left column goes on", "By Mary Stone",
                                             "Middle column begins", "Right column begins"});
    EXPECT_EQ(Count(document, "<w:cols w:num=\"3\""), 1);
    const size_t left = document.find("Left column begins");
    const size_t right = document.find("Right column begins");
    ASSERT_NE(left, std::string::npos);
    ASSERT_NE(right, std::string::npos);
    const std::string band = document.substr(left, right - left);
    EXPECT_EQ(band.find("<w:sectPr>"), std::string::npos) << "a section ends inside the three columns";
    ExpectInOrder(band, {"Left column goes on", "<w:br w:type=\"column\"/>", "By Mary Stone", "Middle column begins",
                         "<w:br w:type=\"column\"/>"});
}

// A title in large type across two columns that the layout cut at their gutter: its left half read
// first, then the left column, then its right half, then the right column. The DOCX sets the title
// as one paragraph of all its words in a section of one column before the two columns' section, and
// fills one page; one over the two right columns of three, cut so, is one paragraph over them in
// their section. Short blocks side by side a gutter apart, their lines at the same heights, are two
// columns still.
TEST(PageLookMagazine, ATitleCutAtTheGutterIsOneParagraphAboveTheColumns) {
    struct Case {
        const char* name;
        std::vector<std::vector<CFixtureLine>> blocks; // in reading order
        std::vector<std::string> paragraphs;           // whole paragraphs of the document, in order
        std::vector<double> sections;                  // each section's column count
    };
    const std::vector<Case> cases = {
            {"cut title",
             {{{{300, 300, 1290, 400}, "Old mill may open its"}},
              ColumnLines(leftColumn, leftColumnRight, 450, 12, "Left column begins"),
              {{{1320, 300, 1900, 400}, "doors again"}},
              ColumnLines(rightColumn, rightColumnRight, 450, 12, "Right column begins")},
             {"Old mill may open its doors again", "Left column begins", "Right column begins"},
             {1, 2}},
            {"title over two of three columns cut",
             {ThirdColumnLines(0, 300, 2700, "Left column begins", 30),
              {{{950, 300, 1560, 380}, "Apples of the"}},
              {{{950, 430, 1260, 467}, "By Mary Stone"}},
              ThirdColumnLines(1, 560, 2720, "Middle column begins", 30),
              {{{1590, 300, 2000, 380}, "Valley"}},
              ThirdColumnLines(2, 560, 2720, "Right column begins", 30)},
             {"Left column begins", "Apples of the Valley", "Middle column begins", "Right column begins"},
             {3}},
            {"notes side by side",
             {ColumnLines(leftColumn, leftColumnRight, 300, 3, "Left note begins"),
              ColumnLines(rightColumn, rightColumnRight, 300, 3, "Right note begins")},
             {"Left note begins", "line 3 of the column text here", "Right note begins"},
             {2}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        CExportFixture fixture({CTestPage{612, 792, "", false}});
        for (const std::vector<CFixtureLine>& block : each.blocks) {
            fixture.AddTextBlock(0, block);
        }
        const std::string docx = fixture.File("cut.docx");
        ASSERT_EQ(fixture.Export(3, docx), 0u);
        const std::string document = ReadPackage(docx).at("word/document.xml");
        std::vector<std::string> written;
        for (const std::string& texts : ParagraphTexts(document)) {
            written.push_back(WordsOf(texts));
        }
        auto at = written.begin();
        for (const std::string& paragraph : each.paragraphs) {
            at = std::find(at, written.end(), paragraph);
            if (at == written.end()) {
                ADD_FAILURE() << "no paragraph \"" << paragraph << "\" in its place";
                break;
            }
        }
        EXPECT_EQ(Numbers(document, "<w:cols w:num=\"(\\d+)\""), each.sections);
        if (CResultRenderer::CanRender(docx)) {
            const CRenderedResult result = CResultRenderer::Render(docx, fixture.File("rendered"));
            ASSERT_EQ(result.Error, "");
            EXPECT_EQ(result.PageCount, 1);
        }
    }
}

// Magazine pages whose columns an item across them interrupts, as the layout reads them: a pull
// quote across both columns after the left column's head (the right column starts above it), and a
// title with its byline over the two right columns of three, read after the left column, and one over
// the two left columns, read first, the right column beside it from its height. Each
// stays one section of its columns side by side, the quote or the title in frames at their places,
// and fills one page in LibreOffice.
TEST(PageLookMagazine, AQuoteOrATitleAcrossColumnsStandsInAFrameBesideThem) {
    struct Case {
        const char* name;
        std::vector<std::vector<CFixtureLine>> blocks; // in reading order
        int columns;
        std::vector<std::string> framed; // paragraphs out of the flow
        std::vector<std::string> order;
    };
    static constexpr int thirds[3][2] = {{210, 860}, {950, 1600}, {1690, 2340}};
    // Short lines, as a narrow column's are.
    auto third = [](int column, int top, int count, const std::string& first) {
        std::vector<CFixtureLine> result;
        for (int i = 0; i < count; i++) {
            const int y = top + i * 60;
            const std::string text = i == 0 ? first : "words on line " + std::to_string(i + 1);
            result.push_back({{thirds[column][0], y, thirds[column][1], y + 30}, text});
        }
        return result;
    };
    const std::vector<Case> cases = {
            {"quote",
             {ColumnLines(leftColumn, leftColumnRight, 300, 10, "Left column begins"),
              {{{leftColumn + 50, 1100, rightColumnRight - 50, 1190}, "We have waited three hundred years"}},
              ColumnLines(leftColumn, leftColumnRight, 1300, 10, "Left column goes on"),
              ColumnLines(rightColumn, rightColumnRight, 300, 10, "Right column begins"),
              ColumnLines(rightColumn, rightColumnRight, 1300, 10, "Right column goes on")},
             2,
             {"We have waited"},
             {"Left column begins", "We have waited", "Left column goes on", "Right column begins",
              "Right column goes on"}},
            {"title",
             {third(0, 300, 40, "Left column begins"),
              {{{thirds[1][0], 300, 2000, 380}, "Apples of the Valley"}},
              {{{thirds[1][0], 430, 1260, 467}, "By Mary Stone"}},
              third(1, 560, 36, "Middle column begins"),
              third(2, 560, 36, "Right column begins")},
             3,
             {"Apples of the Valley", "By Mary Stone"},
             {"Left column begins", "Apples of the Valley", "Middle column begins", "Right column begins"}},
            // A headline with its byline over the two left columns, read first; the right column
            // starts at the headline's height beside it.
            {"left title",
             {{{{thirds[0][0], 300, 1500, 380}, "Apples of the Valley"}},
              {{{thirds[0][0], 430, 620, 467}, "By Mary Stone"}},
              third(0, 560, 36, "Left column begins"),
              third(1, 560, 36, "Middle column begins"),
              third(2, 300, 40, "Right column begins")},
             3,
             {"Apples of the Valley", "By Mary Stone"},
             {"Apples of the Valley", "Left column begins", "Middle column begins", "Right column begins"}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        CExportFixture fixture({CTestPage{612, 792, "", false}});
        for (const std::vector<CFixtureLine>& block : each.blocks) {
            fixture.AddTextBlock(0, block);
        }
        const std::string docx = fixture.File(std::string(each.name) + ".docx");
        ASSERT_EQ(fixture.Export(3, docx), 0u);
        const std::string document = ReadPackage(docx).at("word/document.xml");
        EXPECT_EQ(Count(document, "<w:cols w:num=\"" + std::to_string(each.columns) + "\""), 1);
        EXPECT_EQ(Count(document, "<w:sectPr>"), 1) << "the columns are one section";
        ExpectInOrder(TextsOf(document, "w:t"), each.order);
        for (const std::string& text : each.framed) {
            const size_t at = document.find(text);
            ASSERT_NE(at, std::string::npos) << text;
            const size_t start = document.rfind("<w:p>", at);
            EXPECT_NE(document.substr(start, at - start).find("<w:framePr"), std::string::npos) << text;
        }
        if (!CResultRenderer::CanRender(docx)) {
            GTEST_SKIP() << "LibreOffice or pdftoppm is not installed";
        }
        const CRenderedResult result = CResultRenderer::Render(docx, fixture.File("rendered"));
        ASSERT_EQ(result.Error, "");
        EXPECT_EQ(result.PageCount, 1);
    }
}

// A newspaper page: the headline across the page, a photograph under it across the two left columns
// of three, the right column beside the photograph from under the headline, the left two under it.
// The columns below the photograph start at its foot side by side, and the page stays one page.
TEST(PageLookMagazine, ColumnsUnderAPhotographBelowTheHeadlineStartAtItsFoot) {
    // Lines a little lower than a third's usual ones, for the page to hold the longest column in
    // LibreOffice's face.
    auto third = [](int column, int top, int bottom, const std::string& first) {
        return ThirdColumnLines(column, top, bottom, first, 26);
    };
    CExportFixture fixture({CTestPage{612, 792, "", false}});
    fixture.AddTextBlock(0, {{{210, 250, 1300, 350}, "The Bridge"}});
    fixture.AddPicture(0, OxObj::CRect(210, 450, 1600, 1400));
    fixture.AddTextBlock(0, third(0, 1500, 2800, "Westward column"));
    fixture.AddTextBlock(0, third(1, 1500, 2800, "Middle column"));
    fixture.AddTextBlock(0, third(2, 450, 2800, "Eastward column"));
    const std::string docx = fixture.File("news.docx");
    const std::string rtf = fixture.File("news.rtf");
    ASSERT_EQ(fixture.Export(3, docx), 0u);
    ASSERT_EQ(fixture.Export(0, rtf), 0u);
    const std::string document = ReadPackage(docx).at("word/document.xml");
    ExpectInOrder(TextsOf(document, "w:t"), {"The Bridge", "Westward column", "Middle column", "Eastward column"});
    EXPECT_EQ(Count(document, "<w:cols w:num=\"3\""), 1);
    EXPECT_EQ(Count(ReadFile(rtf), "\\cols3"), 1);
    // HTML places the photograph by its position, out of the flow: the column's own white keeps its
    // text below it (1150 pixels, 276 points, from the headline's foot).
    const std::string html = fixture.File("news.html");
    ASSERT_EQ(fixture.Export(14, html), 0u);
    const std::string page = ReadFile(html);
    const size_t west = page.find("Westward column");
    ASSERT_NE(west, std::string::npos);
    const std::vector<double> margins =
            Numbers(page.substr(page.rfind("<p", west), west - page.rfind("<p", west)), "margin:([0-9.]+)pt");
    ASSERT_EQ(margins.size(), 1u);
    EXPECT_GT(margins[0], 240);
    for (const std::string& path : {docx, rtf}) {
        SCOPED_TRACE(path);
        if (!CResultRenderer::CanRender(path) || !HasProgram("pdftotext")) {
            GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
        }
        const CRenderedResult result = CResultRenderer::Render(path, fixture.File("rendered"));
        ASSERT_EQ(result.Error, "");
        EXPECT_EQ(result.PageCount, 1);
        std::map<std::string, double> tops;
        for (const CPdfWord& word : PdfWords(result.Pdf)) {
            tops.emplace(word.Text, word.Top);
        }
        ASSERT_TRUE(tops.count("Westward") && tops.count("Middle") && tops.count("Eastward"));
        // Points: the photograph's foot is at 336 points from the top, the columns under it at 360
        // (the first column's white under the photograph is LibreOffice's to set).
        for (const char* word : {"Westward", "Middle"}) {
            EXPECT_GE(tops[word], 330) << word;
            EXPECT_LE(tops[word], 372) << word;
        }
        EXPECT_LT(tops["Eastward"], 200);
    }
}

// A landscape newspaper page of four columns: a photograph across the two right ones, the third
// column's text above and under it, the fourth column's text cut short above it (it fills the
// column down to the photograph, then the story ends). The short fourth column is one of the
// page's columns, not a note beside the text: the DOCX keeps four columns in one section, the
// fourth column's text in the flow, and the page stays one page.
TEST(PageLookMagazine, AColumnCutShortAboveAPhotographAcrossItStaysAColumn) {
    // Quarters of an A4 landscape page (3508 x 2480 pixels at 300 dpi).
    static constexpr int quarters[4][2] = {{180, 920}, {980, 1720}, {1780, 2520}, {2580, 3320}};
    auto lines = [](int column, int top, int bottom, const std::string& first) {
        std::vector<CFixtureLine> result;
        for (int y = top; y + 30 <= bottom; y += 52) {
            const std::string text = y == top ? first : "words on line " + std::to_string((y - top) / 52 + 1);
            result.push_back({{quarters[column][0], y, quarters[column][1], y + 30}, text});
        }
        return result;
    };
    CExportFixture fixture({CTestPage{842, 595, "", false}});
    fixture.AddTextBlock(0, lines(0, 250, 2250, "First column begins"));
    fixture.AddTextBlock(0, lines(1, 250, 2250, "Second column begins"));
    fixture.AddTextBlock(0, lines(2, 250, 900, "Third column begins"));
    fixture.AddPicture(0, OxObj::CRect(quarters[2][0], 960, quarters[3][1], 1800));
    fixture.AddTextBlock(0, lines(2, 1900, 2250, "Third column goes on"));
    fixture.AddTextBlock(0, lines(3, 250, 700, "Fourth column begins"));
    const std::string docx = fixture.File("newspaper.docx");
    ASSERT_EQ(fixture.Export(3, docx), 0u);
    const std::string document = ReadPackage(docx).at("word/document.xml");
    ExpectInOrder(TextsOf(document, "w:t"), {"First column begins", "Second column begins", "Third column begins",
                                             "Third column goes on", "Fourth column begins"});
    EXPECT_EQ(Count(document, "<w:cols w:num=\"4\""), 1);
    EXPECT_EQ(Count(document, "<w:framePr"), 0) << "the fourth column's text is set in no frame";
    EXPECT_EQ(Count(document, "<wp:anchor"), 1);
    ExpectOnePageEach(fixture, {docx});
}

// A magazine page whose three columns (the right one short) end above a photograph across all three,
// its caption under it and the running foot with the page number at the page's foot. The photograph
// stands at its place under the columns, which stay the page's one section; the foot and the page
// number stand in frames; the DOCX and the RTF fill one page. Text that goes on in the flow under the
// photograph (a paragraph across the page) starts a section under the columns as before.
TEST(PageLookMagazine, APhotographUnderAllTheColumnsStandsAtItsPlaceInTheirSection) {
    auto third = [](int column, int top, int bottom, const std::string& first) {
        return ThirdColumnLines(column, top, bottom, first, 30);
    };
    struct Case {
        const char* name;
        std::vector<CFixtureLine> under; // what follows the caption, in reading order
        int sections;
    };
    const std::vector<Case> cases = {
            {"foot", {{{193, 3144, 501, 3184}, "Home and Garden"}, {{2340, 3125, 2390, 3161}, "64"}}, 2},
            {"text", ColumnLines(leftColumn, rightColumnRight, 2990, 3, "The text under the photograph"), 3},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        CExportFixture fixture({CTestPage{612, 792, "", false}});
        fixture.AddTextBlock(0, {{{161, 129, 503, 162}, "HOME AND GARDEN"}});
        fixture.AddTextBlock(0, {{{196, 270, 1926, 369}, "Stone Walls Through the Seasons"}});
        fixture.AddTextBlock(0, third(0, 560, 2010, "Left column begins"));
        fixture.AddTextBlock(0, third(1, 560, 2010, "Middle column begins"));
        fixture.AddTextBlock(0, third(2, 560, 1350, "Right column begins"));
        fixture.AddPicture(0, OxObj::CRect(211, 2056, 2340, 2880));
        fixture.AddTextBlock(0, {{{218, 2900, 768, 2940}, "The east wall after the first frost."}}, 2);
        for (const CFixtureLine& line : each.under) {
            fixture.AddTextBlock(0, {line});
        }
        const std::string docx = fixture.File(std::string(each.name) + ".docx");
        const std::string rtf = fixture.File(std::string(each.name) + ".rtf");
        ASSERT_EQ(fixture.Export(3, docx), 0u);
        ASSERT_EQ(fixture.Export(0, rtf), 0u);
        const std::string document = ReadPackage(docx).at("word/document.xml");
        ExpectInOrder(TextsOf(document, "w:t"),
                      {"Left column begins", "Middle column begins", "Right column begins", "The east wall"});
        EXPECT_EQ(Count(document, "<w:cols w:num=\"3\""), 1);
        EXPECT_EQ(Count(document, "<wp:anchor"), 1);
        // The head and the title over the columns are a section of their own.
        EXPECT_EQ(Count(document, "<w:sectPr>"), each.sections);
        EXPECT_EQ(Count(ReadFile(rtf), "\\cols3"), 1);
        if (each.sections != 2) {
            continue;
        }
        for (const std::string text : {"Home and Garden", "64"}) {
            const size_t at = document.find(">" + text + "<");
            ASSERT_NE(at, std::string::npos) << text;
            const size_t start = document.rfind("<w:p>", at);
            EXPECT_NE(document.substr(start, at - start).find("<w:framePr"), std::string::npos) << text;
        }
        ExpectOnePageEach(fixture, {docx, rtf});
    }
}

// A photograph the layout read as a ruled table (its shades cut into cells of junk) is a picture in
// the document; a table of text over white paper stays a table.
TEST(PageLookMagazine, APhotographReadAsATableIsAPicture) {
    CTestPage page{612, 792, "", false};
    // A grey photograph from 72 to 540 points across, 500 to 700 points up (pixels 300..2250, 383..1216).
    page.content = "0.45 g 72 500 468 200 re f\n";
    CExportFixture fixture({page});
    fixture.AddTextBlock(0, ColumnLines(leftColumn, rightColumnRight, 1300, 4, "The text under the photograph"));
    fixture.AddTable(0, {{383, 800, 1216}, {300, 1200, 2250}, {"SEBO", "RER", "eee", "8 eS"}});
    fixture.AddTable(0, {{1800, 1875, 1950}, tableColumns, {"Station", "Level", "Change", "Mill", "1.20", "+0.4"}});
    const std::string docx = fixture.File("photo-table.docx");
    ASSERT_EQ(fixture.Export(3, docx), 0u);
    const std::string document = ReadPackage(docx).at("word/document.xml");
    EXPECT_EQ(Count(document, "<w:tbl>"), 1);
    EXPECT_EQ(document.find("SEBO"), std::string::npos);
    EXPECT_NE(document.find("Station"), std::string::npos);
    EXPECT_EQ(Count(document, "<w:drawing>"), 1);
}

// The page with a caption in smaller type under the picture, which the
// layout did not mark as one: in DOCX, RTF and HTML the caption is a
// paragraph of its own in the caption style, right after the picture and
// before the column's text under it, which is not in that style.
TEST(PageLookCaption, TheCaptionIsAParagraphOfItsOwnRightAfterThePictureInEveryWordFormat) {
    CExportFixture fixture({LetterPage()});
    fixture.AddTextBlock(0, {{{300, 300, 1400, 360}, "The river survey"}});
    fixture.AddTextBlock(0, ColumnLines(leftColumn, leftColumnRight, 450, 12, "Left column begins"));
    fixture.AddPicture(0, pictureRect);
    fixture.AddTextBlock(0, {{{rightColumn, 1065, 1990, 1100}, "Figure 3. Stalls by the church."}});
    fixture.AddTextBlock(0, ColumnLines(rightColumn, rightColumnRight, 1140, 3, "Right column begins"));
    fixture.AddTable(0, {{1500, 1575, 1650}, tableColumns, {"Station", "Level", "Change", "Mill", "1.20", "+0.4"}});
    struct CFormat {
        int Format;
        const char* Name;
        const char* Picture;   // where the picture is written
        const char* Paragraph; // where a paragraph starts
        const char* Style;     // the caption style in the paragraph's start
    };
    const CFormat formats[] = {{3, "mixed.docx", "<w:drawing>", "<w:p>", "<w:pStyle w:val=\"Caption\"/>"},
                               {0, "mixed.rtf", "\\pict", "\\pard", "\\s1"},
                               {14, "mixed.html", "<img ", "<p", "class=\"caption\""}};
    for (const CFormat& each : formats) {
        SCOPED_TRACE(each.Name);
        const std::string path = fixture.File(each.Name);
        ASSERT_EQ(fixture.Export(each.Format, path), 0u);
        const std::string text = each.Format == 3 ? ReadPackage(path).at("word/document.xml") : ReadFile(path);
        ExpectInOrder(text, {"Left column begins", each.Picture, "Right column begins", "Station"});
        // The caption's own text, after the picture's description of it.
        const size_t caption = text.rfind("Figure 3.");
        ASSERT_NE(caption, std::string::npos);
        const size_t start = text.rfind(each.Paragraph, caption);
        ASSERT_NE(start, std::string::npos);
        EXPECT_GT(start, text.rfind(each.Picture, caption)) << "the caption shares the picture's paragraph";
        EXPECT_NE(text.substr(start, caption - start).find(each.Style), std::string::npos) << "not a caption";
        const size_t body = text.find("Right column begins");
        const size_t bodyStart = text.rfind(each.Paragraph, body);
        EXPECT_GT(bodyStart, caption) << "the caption is not before the column's text in its own paragraph";
        EXPECT_EQ(text.substr(bodyStart, body - bodyStart).find(each.Style), std::string::npos);
    }
}

// A caption under a picture at the head of the right column leaves too
// little of the column beside it for a word or two: in LibreOffice the
// column's text starts below the caption (DOCX and RTF), not squeezed into
// the strip at its right.
TEST(PageLookCaption, TheColumnGoesOnBelowACaptionThatLeavesNoRoomBesideIt) {
    for (const char* name : {"caption.docx", "caption.rtf"}) {
        SCOPED_TRACE(name);
        CExportFixture fixture({CTestPage{612, 792, "", false}});
        fixture.AddTextBlock(0, {{{300, 300, 1400, 360}, "The river survey"}});
        fixture.AddTextBlock(0, ColumnLines(leftColumn, leftColumnRight, 450, 12, "Left column begins"));
        fixture.AddPicture(0, pictureRect);
        const OxObj::CRect caption(rightColumn, 1065, 2060, 1110);
        fixture.AddTextBlock(0, {{caption, "Figure 1. The gauge station at the bank."}}, 2);
        fixture.AddTextBlock(0, ColumnLines(rightColumn, rightColumnRight, 1140, 4, "Right column begins"));
        const std::string path = fixture.File(name);
        const bool rtf = std::string(name).ends_with(".rtf");
        ASSERT_EQ(fixture.Export(rtf ? 0 : 3, path), 0u);
        // The picture across its column and the caption: no text beside either.
        if (rtf) {
            EXPECT_EQ(Count(ReadFile(path), "\\nowrap"), 2);
        } else {
            EXPECT_EQ(Count(ReadPackage(path).at("word/document.xml"), "w:wrap=\"notBeside\""), 1);
        }
        if (!CResultRenderer::CanRender(path)) {
            GTEST_SKIP() << "LibreOffice or pdftoppm is not installed";
        }
        const CRenderedResult result = CResultRenderer::Render(path, fixture.File("rendered"));
        ASSERT_EQ(result.Error, "");
        double figure = -1;
        double figureTop = -1;
        double right = -1;
        for (const CPdfWord& word : PdfWords(result.Pdf)) {
            figureTop = word.Text == "Figure" && figure < 0 ? word.Top : figureTop;
            figure = word.Text == "Figure" && figure < 0 ? word.Bottom : figure;
            right = word.Text == "Right" && right < 0 ? word.Top : right;
        }
        ASSERT_GE(figure, 0);
        ASSERT_GE(right, 0);
        // Below the caption's line, whose word box reaches a little below the box the reader
        // starts the next line at: a line beside it would start level with its top.
        EXPECT_GE(right, figure - (figure - figureTop) / 4) << "the column's first line stands beside the caption";
        // and no lower than on the page: its white counts from the caption's foot.
        EXPECT_NEAR(right, 1140 * 72.0 / 300, 0.3 * 72) << "points from the top";
    }
}

// A caption of one line and one of two lines under pictures show whole in
// LibreOffice, in DOC as in DOCX: each line as the page breaks it, none cut
// off in the caption's frame (the DOC converter keeps a frame that sizes
// itself to its text at exactly its text's width, which its reader then
// wraps, the wrapped words hidden).
TEST(PageLookCaption, ACaptionShowsWholeOnItsLinesInDocAndDocx) {
    for (const char* name : {"captions.doc", "captions.docx"}) {
        SCOPED_TRACE(name);
        CExportFixture fixture({CTestPage{612, 792, "", false}});
        fixture.AddTextBlock(0, ColumnLines(leftColumn, leftColumnRight, 450, 14, "Left column begins"));
        fixture.AddPicture(0, pictureRect);
        fixture.AddTextBlock(0, {{{rightColumn, 1065, 1990, 1100}, "Figure 3. Stalls by the church."}}, 2);
        fixture.AddPicture(0, OxObj::CRect(rightColumn, 1300, rightColumnRight, 1800));
        fixture.AddTextBlock(0,
                             {{{rightColumn, 1815, 2200, 1850}, "Figure 4. Sales by year,"},
                              {{rightColumn, 1865, 1900, 1900}, "counted at the gate."}},
                             2);
        const std::string path = fixture.File(name);
        ASSERT_EQ(fixture.Export(std::string(name).ends_with(".doc") ? 1 : 3, path), 0u);
        if (!CResultRenderer::CanRender(path)) {
            GTEST_SKIP() << "LibreOffice or pdftoppm is not installed";
        }
        const CRenderedResult result = CResultRenderer::Render(path, fixture.File("rendered"));
        ASSERT_EQ(result.Error, "");
        std::map<std::string, double> tops;
        for (const CPdfWord& word : PdfWords(result.Pdf)) {
            tops.emplace(word.Text, word.Top);
        }
        for (const char* word : {"Figure", "church.", "4.", "year,", "counted", "gate."}) {
            EXPECT_EQ(tops.count(word), 1u) << word << " is not shown";
        }
        EXPECT_NEAR(tops["church."], tops["Figure"], 2) << "the first caption's line is broken";
        EXPECT_NEAR(tops["year,"], tops["4."], 2) << "the second caption's first line is broken";
        EXPECT_GT(tops["gate."], tops["year,"] + 5) << "the second caption's lines are joined";
    }
}

// A scanned letter page of ragged lines between margins of its own (1.25 in
// on the left, the longest line ending about 1 in from the right edge) keeps
// them in DOCX and RTF: each margin within 0.2 in of where the page's ink
// starts and ends (the bottom one, below text that ends high, is free).
TEST(PageLookMargins, AScanKeepsItsMarginsInDocxAndRtf) {
    if (!HasProgram("pdftotext")) {
        GTEST_SKIP() << "pdftotext is missing";
    }
    const char* lines[] = {"The survey team measured the water level at twelve stations along the",
                           "river during the spring months. The level rose by forty centimetres",
                           "after the heavy rain in April and fell again slowly through May. Two",
                           "stations near the old bridge showed the largest change, and the team",
                           "repaired the gauge at the mill.",
                           "The samples of water were clear at most stations. A few samples from the",
                           "northern bank carried fine sand, which the team expects after a flood."};
    std::string content = "BT /F2 15 Tf 22 TL 90 700 Td\n";
    for (const char* line : lines) {
        content += std::string("(") + line + ") '\n";
    }
    CScratchFolder scans;
    WritePdf(scans.File("text.pdf"), {CTestPage{612, 792, "", false, 0, content + "ET\n"}});
    // The page's margins, in points, from where its words stand.
    double left = 612, top = 792, right = 0;
    for (const CPdfWord& word : PdfWords(scans.File("text.pdf"))) {
        left = std::min(left, word.Left);
        top = std::min(top, word.Top);
        right = std::max(right, word.Right);
    }
    ASSERT_NEAR(612 - right, 72, 18) << "the longest line ends about an inch from the edge";
    WriteScan(scans.File("text.pdf"), scans.File("scan.pdf"), 300, 0, 0.3);
    CExportFixture fixture(scans.File("scan.pdf"));
    ASSERT_EQ(fixture.RecognizeInEnglish(), 0u);
    struct Written {
        int format;
        const char* name;
        std::vector<std::string> marks; // left, top, right margin in twips
    };
    for (const Written& w : {Written{3, "margins.docx", {"w:left=\"", "w:top=\"", "w:right=\""}},
                             Written{0, "margins.rtf", {"\\margl", "\\margt", "\\margr"}}}) {
        SCOPED_TRACE(w.name);
        const std::string path = fixture.File(w.name);
        ASSERT_EQ(fixture.Export(w.format, path), 0u);
        const std::string written = w.format == 3 ? ReadPackage(path).at("word/document.xml") : ReadFile(path);
        const double expected[] = {left, top, 612 - right};
        for (size_t m = 0; m < w.marks.size(); m++) {
            SCOPED_TRACE(w.marks[m]);
            const size_t at = written.find(w.marks[m]);
            ASSERT_NE(at, std::string::npos);
            EXPECT_NEAR(std::atof(written.c_str() + at + w.marks[m].size()) / 20, expected[m], 0.2 * 72);
        }
    }
}

// A side note in a box the page rules around it (a title and two paragraphs) keeps its box in the
// DOCX: every paragraph of it bordered, all with the same side indents, so that the readers draw
// one box around them. Rules that do not close a box around the text, or that run on past its
// corners (a rule across the page), draw none; rules of its own over and under the text alone (a
// pull quote) rule its first paragraph over and its last under, at the white the page leaves.
TEST(PageLookBox, ASideNoteInARuledBoxStaysInOneBox) {
    // The note's lines in pixels at 300 dpi; the box's rules, 1.5 points thick, in points.
    // The title set a little in, the first paragraph's lines short of the box's right side.
    const std::vector<CFixtureLine> note = {{{1420, 2000, 1700, 2048}, "In brief"},
                                            {{1400, 2100, 2120, 2148}, "The bridge opens on Monday at nine and"},
                                            {{1400, 2175, 2120, 2223}, "the market after it opens at ten."},
                                            {{1460, 2250, 2200, 2298}, "Stalls return to the square on the"},
                                            {{1400, 2325, 1900, 2373}, "first Saturday of May."}};
    const std::string top = "324 322.5 216 1.5 re f ", bottom = "324 216 216 1.5 re f ";
    const std::string sides = "324 216 1.5 108 re f 538.5 216 1.5 108 re f ";
    const struct {
        const char* name;
        std::string rules;
        bool titleApart; // the title a block of its own over the note's text
        bool boxed;
        bool ruledOff; // a top border on its first paragraph, a bottom one on its last
    } cases[] = {{"a ruled box", top + bottom + sides, false, true, false},
                 {"a ruled box with its title a block of its own", top + bottom + sides, true, true, false},
                 {"rules above and below only", top + bottom, false, false, true},
                 // A photograph in the gutter's other side, level with the rule under the note.
                 {"rules above and below beside a photograph", top + bottom + "0.5 g 290 170 38 100 re f 0 g ", false,
                  false, true},
                 {"a rule below only", bottom, false, false, false},
                 {"rules above and below across the page", "72 322.5 468 1.5 re f 72 216 468 1.5 re f ", false, false,
                  false},
                 {"a box whose top rule runs across the page", "72 322.5 468 1.5 re f " + bottom + sides, false, false,
                  false}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        CExportFixture fixture({CTestPage{612, 792, "", false, 0, "0 g " + each.rules}});
        fixture.AddTextBlock(0, ColumnLines(leftColumn, leftColumnRight, 300, 30, "The column beside the note"));
        if (each.titleApart) {
            fixture.AddTextBlock(0, {note.front()});
            fixture.AddTextBlock(0, std::vector<CFixtureLine>(note.begin() + 1, note.end()));
        } else {
            fixture.AddTextBlock(0, note);
        }
        const std::string path = fixture.File("note.docx");
        ASSERT_EQ(fixture.Export(3, path), 0u);
        const std::string document = ReadPackage(path).at("word/document.xml");
        const std::regex paragraphPattern("<w:p[ >][\\s\\S]*?</w:p>");
        std::set<std::string> indents;
        int bordered = 0;
        struct Ruled {
            std::string sides;
            int space;
            std::string text;
        };
        std::vector<Ruled> ruled; // the paragraphs bordered over or under only
        for (std::sregex_iterator it(document.begin(), document.end(), paragraphPattern), end; it != end; ++it) {
            const std::string xml = it->str();
            if (xml.find("<w:pBdr>") == std::string::npos) {
                continue;
            }
            bordered++;
            // Which sides are drawn and the white over a rule's side.
            std::string drawn;
            static const std::regex sidePattern("<w:(top|left|bottom|right) [^>]*w:space=\"(\\d+)\"");
            int space = -1;
            for (std::sregex_iterator side(xml.begin(), xml.end(), sidePattern), none; side != none; ++side) {
                drawn += (*side)[1].str() + " ";
                space = std::stoi((*side)[2].str());
            }
            if (drawn.find("left") == std::string::npos) {
                ruled.push_back({drawn, space, xml});
            }
            // The side indents (none written may stand for both 0).
            std::smatch indent;
            static const std::regex sidesPattern("<w:ind w:left=\"(\\d+)\" w:right=\"(\\d+)\"");
            indents.insert(std::regex_search(xml, indent, sidesPattern) ? indent[1].str() + " " + indent[2].str()
                                                                        : "0 0");
            EXPECT_EQ(xml.find("column beside"), std::string::npos) << "the column's text is bordered";
        }
        if (each.boxed) {
            EXPECT_GE(bordered, each.titleApart ? 3 : 2) << "the note's paragraphs are not bordered";
            EXPECT_EQ(indents.size(), 1u) << "the note's paragraphs stand in boxes of their own";
            EXPECT_EQ(ruled.size(), 0u) << "a box's paragraph ruled over or under alone";
        } else if (each.ruledOff) {
            // The rule over at about 11 points from the text, the one under at about 5.
            ASSERT_EQ(bordered, 2) << "the first and the last paragraph ruled";
            ASSERT_EQ(ruled.size(), 2u);
            EXPECT_NE(ruled[0].sides.find("top "), std::string::npos);
            EXPECT_EQ(ruled[0].sides.find("bottom "), std::string::npos);
            EXPECT_NEAR(ruled[0].space, 11, 3);
            EXPECT_NE(ruled[1].sides.find("bottom "), std::string::npos);
            EXPECT_EQ(ruled[1].sides.find("top "), std::string::npos);
            EXPECT_NEAR(ruled[1].space, 5, 3);
            EXPECT_NE(ruled[1].text.find("first Saturday"), std::string::npos);
            // The other formats draw the same two rules.
            const std::string rtfPath = fixture.File("note.rtf"), htmlPath = fixture.File("note.html");
            ASSERT_EQ(fixture.Export(0, rtfPath), 0u);
            const std::string rtf = ReadFile(rtfPath);
            EXPECT_NE(rtf.find("\\brdrt\\brdrs"), std::string::npos);
            EXPECT_NE(rtf.find("\\brdrb\\brdrs"), std::string::npos);
            EXPECT_EQ(rtf.find("\\box"), std::string::npos);
            ASSERT_EQ(fixture.Export(14, htmlPath), 0u);
            const std::string html = ReadFile(htmlPath);
            EXPECT_NE(html.find("border-top:2px solid"), std::string::npos);
            EXPECT_NE(html.find("border-bottom:2px solid"), std::string::npos);
            EXPECT_EQ(html.find("border:2px"), std::string::npos);
        } else {
            EXPECT_EQ(bordered, 0);
        }
        // A conversion measures the boxes with the words, before the page's
        // image goes: the same answers for the note, the column beside it never boxed.
        IBatchPage* page = fixture.Page(0);
        const auto kept = Engine::Export::CDocumentBuilder::MeasureWords(page->GetLayoutPage(), page->GetResolution());
        ASSERT_NE(kept, nullptr);
        ILABlockList* blocks = page->GetLayoutPage()->GetLayout()->GetBlocks();
        ASSERT_EQ(blocks->GetCount(), each.titleApart ? 3 : 2);
        for (int i = 0; i < blocks->GetCount(); i++) {
            const std::optional<bool> boxed = kept->FindBoxed(blocks->GetItem(i)->GetRegion()->GetBoundingRect());
            ASSERT_TRUE(boxed.has_value()) << "block " << i;
            EXPECT_EQ(*boxed, i > 0 && each.boxed) << "block " << i;
        }
    }
}

// A note on a tinted ground keeps its shading in DOCX, RTF and HTML; the column beside it on the
// paper does not take it. A page on grey paper all over, and a dark box (its text would be written
// dark on it), shade nothing.
TEST(PageLookBox, ANoteOnATintedGroundKeepsItsShading) {
    const std::vector<CFixtureLine> note = {{{1400, 2000, 2120, 2048}, "The bridge opens on Monday at nine and"},
                                            {{1400, 2075, 2120, 2123}, "the market after it opens at ten."},
                                            {{1400, 2150, 2120, 2198}, "Stalls return to the square on the"},
                                            {{1400, 2225, 1900, 2273}, "first Saturday of May."}};
    const struct {
        const char* name;
        std::string ground;
        bool shaded;
    } cases[] = {{"a light tint under the note", "0.85 g 324 216 216 132 re f ", true},
                 {"grey paper all over", "0.85 g 0 0 612 792 re f ", false},
                 {"a dark box", "0.3 g 324 216 216 132 re f ", false},
                 {"no tint", "", false}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        CExportFixture fixture({CTestPage{612, 792, "", false, 0, each.ground}});
        fixture.AddTextBlock(0, ColumnLines(leftColumn, leftColumnRight, 300, 30, "The column beside the note"));
        fixture.AddTextBlock(0, note);
        const std::string path = fixture.File("note.docx");
        ASSERT_EQ(fixture.Export(3, path), 0u);
        const std::string document = ReadPackage(path).at("word/document.xml");
        const std::regex paragraphPattern("<w:p[ >][\\s\\S]*?</w:p>");
        int shaded = 0;
        for (std::sregex_iterator it(document.begin(), document.end(), paragraphPattern), end; it != end; ++it) {
            const std::string xml = it->str();
            static const std::regex shadingPattern("<w:shd [^>]*w:fill=\"([0-9A-F]{6})\"");
            std::smatch fill;
            if (!std::regex_search(xml, fill, shadingPattern)) {
                continue;
            }
            shaded++;
            EXPECT_EQ(xml.find("column beside"), std::string::npos) << "the column on the paper is shaded";
            // The tint's grey, 0.85 of white.
            EXPECT_NEAR(std::stoi(fill[1].str().substr(0, 2), nullptr, 16), 217, 16);
        }
        if (!each.shaded) {
            EXPECT_EQ(shaded, 0);
            continue;
        }
        EXPECT_GE(shaded, 1) << "the note is not shaded";
        const std::string rtfPath = fixture.File("note.rtf"), htmlPath = fixture.File("note.html");
        ASSERT_EQ(fixture.Export(0, rtfPath), 0u);
        EXPECT_NE(ReadFile(rtfPath).find("\\cbpat"), std::string::npos);
        ASSERT_EQ(fixture.Export(14, htmlPath), 0u);
        EXPECT_NE(ReadFile(htmlPath).find("background-color:#"), std::string::npos);
    }
}

// A scan whose light falls off toward its right side darkens the paper gradually, past the
// three-quarter grey near the side, and its straightening left a white sliver along that side:
// neither the note in the darkened part nor the page number in the darkest is written shaded,
// nor ruled over and under (every row there is inked).
TEST(PageLookBox, UnevenLightShadesNothingAndDrawsNoRules) {
    std::string falloff;
    for (int x = 250; x < 608; x += 4) {
        const double grey = std::max(0.55, 1.0 - 0.0016 * (x + 2 - 250));
        falloff += std::to_string(grey) + " g " + std::to_string(x) + " 0 4 792 re f ";
    }
    falloff += "1 g 608 0 4 792 re f ";
    const std::vector<CFixtureLine> note = {{{1400, 2000, 2120, 2048}, "The bridge opens on Monday at nine and"},
                                            {{1400, 2075, 2120, 2123}, "the market after it opens at ten."},
                                            {{1400, 2150, 2120, 2198}, "Stalls return to the square on the"},
                                            {{1400, 2225, 1900, 2273}, "first Saturday of May."}};
    CExportFixture fixture({CTestPage{612, 792, "", false, 0, falloff}});
    fixture.AddTextBlock(0, ColumnLines(leftColumn, leftColumnRight, 300, 30, "The column beside the note"));
    fixture.AddTextBlock(0, note);
    fixture.AddTextBlock(0, {{{2300, 3050, 2350, 3098}, "18"}});
    const std::string path = fixture.File("falloff.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    const std::string document = ReadPackage(path).at("word/document.xml");
    ASSERT_NE(document.find("Saturday"), std::string::npos);
    ASSERT_NE(document.find(">18<"), std::string::npos);
    EXPECT_EQ(document.find("<w:shd "), std::string::npos) << "the fall-off of the light is shaded";
    EXPECT_EQ(document.find("<w:pBdr>"), std::string::npos) << "the darkened paper is ruled";
}

} // namespace EngineTesting
