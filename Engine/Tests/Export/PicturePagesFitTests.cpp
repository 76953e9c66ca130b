// Pages with pictures stay one page in DOCX: the text under a picture in the
// right column (with short labels beside the picture, as a chart's legend
// read as text) goes on in that column beside the left one instead of in a
// section of its own below the whole left column; and the caption under a
// picture that stands in the text flow goes on in the flow after it instead
// of a frame at its place that the picture's line could run into. The
// columns of a section each start at their own height.
#include <gtest/gtest.h>

#include <regex>
#include <tuple>

#include "ExportFixture.h"
#include "PageScan.h"
#include "ResultRenderer.h"

namespace EngineTesting {

namespace {

constexpr int pitch = 75;
constexpr int lineHeight = 48;

std::vector<CFixtureLine> Lines(int left, int right, int top, int bottom, const std::string& first) {
    std::vector<CFixtureLine> lines;
    for (int y = top; y + lineHeight <= bottom; y += pitch) {
        const std::string text = y == top ? first : "words of the column on line " + std::to_string((y - top) / pitch);
        lines.push_back({{left, y, right, y + lineHeight}, text});
    }
    return lines;
}

// Lines short enough for a column of a third of the page: the first one's
// text, then the others' of the words and their number.
std::vector<CFixtureLine> ShortLines(int left, int right, int top, int bottom, const std::string& first,
                                     const std::string& words) {
    std::vector<CFixtureLine> lines = Lines(left, right, top, bottom, first);
    for (size_t i = 1; i < lines.size(); i++) {
        lines[i].Text = words + std::to_string(i);
    }
    return lines;
}

// The text from the first words to the last is in one section, which has
// that many columns (its properties follow its text).
void ExpectOneSectionOfColumns(const std::string& document, const std::string& firstWords, const std::string& lastWords,
                               size_t columns) {
    const std::string cols = "<w:cols w:num=\"" + std::to_string(columns) + "\"";
    const size_t first = document.find(firstWords);
    const size_t last = document.find(lastWords);
    ASSERT_NE(first, std::string::npos) << firstWords;
    ASSERT_NE(last, std::string::npos) << lastWords;
    ASSERT_LT(first, last);
    EXPECT_EQ(document.substr(first, last - first).find("<w:sectPr>"), std::string::npos)
            << "a section ends inside the columns, " << columns << " columns";
    const size_t after = document.find("<w:cols ", last);
    ASSERT_NE(after, std::string::npos);
    EXPECT_EQ(document.substr(after, cols.size()), cols);
}

// The paragraph that holds the words stands in a frame.
void ExpectFramed(const std::string& document, const std::string& words) {
    const size_t text = document.find(words);
    ASSERT_NE(text, std::string::npos) << words;
    const size_t paragraph = document.rfind("<w:p>", text);
    ASSERT_NE(paragraph, std::string::npos);
    EXPECT_NE(document.substr(paragraph, text - paragraph).find("<w:framePr"), std::string::npos)
            << words << " stands in the flow";
}

// LibreOffice lays the document out as one page; the test is skipped where it
// cannot be rendered here. It ends the test that calls it.
void ExpectOnePage(CExportFixture& fixture, const std::string& path) {
    if (!CResultRenderer::CanRender(path)) {
        GTEST_SKIP() << "LibreOffice or pdftoppm is not installed";
    }
    const CRenderedResult result = CResultRenderer::Render(path, fixture.File("rendered"));
    EXPECT_EQ(result.Error, "");
    EXPECT_EQ(result.PageCount, 1);
}

} // namespace

// A letter page: a title, a left column down the whole page, a picture at the
// head of the right column with three short labels beside it, and the right
// column's text under both. One section of two columns, the right one's text
// after the labels; one page.
TEST(PicturePagesFit, TextUnderAPictureAndItsLabelsStaysInItsColumn) {
    CExportFixture fixture({CTestPage{612, 792, "", false}});
    fixture.AddTextBlock(0, {{{300, 250, 1400, 320}, "What the carts carried"}});
    fixture.AddTextBlock(0, Lines(300, 1225, 400, 2850, "Left column begins"));
    fixture.AddPicture(0, OxObj::CRect(1325, 420, 1850, 1000));
    for (const auto& [top, label] :
         std::vector<std::pair<int, std::string>>{{500, "wool 34%"}, {620, "grain 22%"}, {740, "salt 18%"}}) {
        fixture.AddTextBlock(0, {{{1950, top, 2200, top + 40}, label}});
    }
    fixture.AddTextBlock(0, Lines(1325, 2250, 1150, 2850, "Right column begins"));
    const std::string docx = fixture.File("labels.docx");
    ASSERT_EQ(fixture.Export(3, docx), 0u);
    const std::string document = ReadPackage(docx).at("word/document.xml");
    ExpectInOrder(TextsOf(document, "w:t"),
                  {"What the carts carried", "Left column begins", "wool 34%", "salt 18%", "Right column begins"});
    EXPECT_EQ(Count(document, "<w:cols w:num=\"2\""), 1);
    const size_t left = document.find("Left column begins");
    const size_t right = document.find("Right column begins");
    ASSERT_NE(left, std::string::npos);
    ASSERT_NE(right, std::string::npos);
    EXPECT_EQ(document.substr(left, right - left).find("<w:sectPr>"), std::string::npos)
            << "a section ends between the left column and the right column's text";
    // A section's properties follow its text: the right column's text is in the two-column section.
    EXPECT_NE(document.find("<w:cols w:num=\"2\"", right), std::string::npos);
    ExpectOnePage(fixture, docx);
}

// A letter page: a paragraph across the column, a picture in the column
// leaving too little room beside it for text (it stands in the flow) and its
// caption under it, then the column's text. The caption's paragraph comes
// right after the picture's, in the flow, not in a frame; one page.
TEST(PicturePagesFit, CaptionUnderAPictureInTheFlowFollowsIt) {
    CExportFixture fixture({CTestPage{612, 792, "", false}});
    fixture.AddTextBlock(0, {{{300, 250, 1200, 320}, "The inn's cat"}});
    fixture.AddTextBlock(0, Lines(300, 2250, 420, 800, "The text above begins"), 0, true);
    fixture.AddPicture(0, OxObj::CRect(650, 900, 1900, 1750));
    fixture.AddTextBlock(0, {{{650, 1810, 1600, 1850}, "Plate 9. The inn's cat asleep in the sun."}}, 2);
    fixture.AddTextBlock(0, Lines(300, 2250, 1950, 3000, "The text below begins"), 0, true);
    const std::string docx = fixture.File("caption.docx");
    ASSERT_EQ(fixture.Export(3, docx), 0u);
    const std::string document = ReadPackage(docx).at("word/document.xml");
    ExpectInOrder(TextsOf(document, "w:t"),
                  {"The text above begins", "Plate 9. The inn's cat asleep in the sun.", "The text below begins"});
    const size_t picture = document.find("<wp:inline");
    const size_t caption = document.find(">Plate 9.");
    ASSERT_NE(picture, std::string::npos) << "the picture does not stand in the flow";
    ASSERT_NE(caption, std::string::npos);
    const size_t captionStart = document.rfind("<w:p>", caption);
    ASSERT_NE(captionStart, std::string::npos);
    const std::string captionParagraph = document.substr(captionStart, caption - captionStart);
    EXPECT_EQ(captionParagraph.find("<w:framePr"), std::string::npos) << captionParagraph;
    // Right after the picture's paragraph.
    EXPECT_EQ(document.find("</w:p>", picture) + 6, captionStart);
    ExpectOnePage(fixture, docx);
}

// An A4 page of one column: text, a chart in the column leaving too little room beside it for
// text, the one short line the layout marked as its caption close over it (a label at the chart's
// top), the chart's own caption farther under it, then text to the foot of the page. The line over
// the chart goes on in the flow right before the picture's paragraph, in no frame: framed at its
// place, it pushed the chart's line below it and the page's last lines on to a second page.
TEST(PicturePagesFit, CaptionCloseOverAPictureInTheFlowLeadsIntoIt) {
    CExportFixture fixture({CTestPage{595, 842, "", false}});
    const std::string longWords = "the words of the column run on across the width, on line ";
    fixture.AddTextBlock(0, {{{271, 219, 996, 282}, "What the fields grew"}});
    fixture.AddTextBlock(0, ShortLines(270, 2100, 400, 1000, "The text above begins", longWords), 0, true);
    fixture.AddTextBlock(0, {{{985, 1179, 1108, 1203}, "flax 11%"}}, 1);
    fixture.AddPicture(0, OxObj::CRect(746, 1209, 1685, 1872));
    fixture.AddTextBlock(0, {{{542, 2029, 1376, 2065}, "Figure 2. Fields by crop."}});
    fixture.AddTextBlock(0, ShortLines(270, 2100, 2197, 3300, "The text below begins", longWords), 0, true);
    const std::string docx = fixture.File("label.docx");
    ASSERT_EQ(fixture.Export(3, docx), 0u);
    const std::string document = ReadPackage(docx).at("word/document.xml");
    ExpectInOrder(TextsOf(document, "w:t"),
                  {"The text above begins", "flax 11%", "Figure 2. Fields by crop.", "The text below begins"});
    const size_t label = document.find(">flax 11%");
    const size_t picture = document.find("<wp:inline");
    ASSERT_NE(label, std::string::npos);
    ASSERT_NE(picture, std::string::npos) << "the picture does not stand in the flow";
    const size_t labelStart = document.rfind("<w:p>", label);
    ASSERT_NE(labelStart, std::string::npos);
    EXPECT_EQ(document.substr(labelStart, label - labelStart).find("<w:framePr"), std::string::npos);
    // Right before the picture's paragraph.
    EXPECT_EQ(document.find("<w:p>", label), document.rfind("<w:p>", picture));
    ExpectOnePage(fixture, docx);
}

// A letter page: a title, a left column down the whole page, and at the head of the right column
// two pictures as wide as it, one under the other, the caption of both close under the second
// (closer than the white a frame under a picture needs), then the column's text. Both pictures stand
// in the flow one after the other and the caption follows the second in the flow: anchored at its
// place with the caption framed under it, the second picture's paragraph came inside the white it
// keeps clear of the text and LibreOffice moved it, the picture and the rest of the column to a
// second page.
TEST(PicturePagesFit, TwoPicturesStackedInAColumnWithTheirCaptionCloseUnderStayInTheFlow) {
    CExportFixture fixture({CTestPage{612, 792, "", false}});
    fixture.AddTextBlock(0, {{{300, 250, 1400, 320}, "Walls and meadows"}});
    fixture.AddTextBlock(0, Lines(300, 1225, 400, 2850, "Left column begins"));
    fixture.AddPicture(0, OxObj::CRect(1325, 420, 2250, 1100));
    fixture.AddPicture(0, OxObj::CRect(1325, 1160, 2250, 1840));
    fixture.AddTextBlock(0, {{{1325, 1855, 2150, 1895}, "Above: the kiln's brick. Below: the meadow."}}, 2);
    fixture.AddTextBlock(0, Lines(1325, 2250, 1990, 2850, "Right column begins"));
    const std::string docx = fixture.File("stacked.docx");
    ASSERT_EQ(fixture.Export(3, docx), 0u);
    const std::string document = ReadPackage(docx).at("word/document.xml");
    ExpectInOrder(TextsOf(document, "w:t"),
                  {"Walls and meadows", "Left column begins", "Above: the kiln's brick.", "Right column begins"});
    EXPECT_EQ(Count(document, "<wp:inline"), 2);
    EXPECT_EQ(Count(document, "<wp:anchor"), 0);
    const size_t second = document.find("<wp:inline", document.find("<wp:inline") + 1);
    const size_t caption = document.find(">Above: the kiln");
    ASSERT_NE(second, std::string::npos);
    ASSERT_NE(caption, std::string::npos);
    const size_t captionStart = document.rfind("<w:p>", caption);
    ASSERT_NE(captionStart, std::string::npos);
    EXPECT_EQ(document.find("</w:p>", second) + 6, captionStart) << "the caption does not follow the second picture";
    EXPECT_EQ(document.substr(captionStart, caption - captionStart).find("<w:framePr"), std::string::npos);
    // So in RTF: neither picture nor the caption stands in a frame at its place on the page.
    const std::string rtfPath = fixture.File("stacked.rtf");
    ASSERT_EQ(fixture.Export(0, rtfPath), 0u);
    const std::string rtf = ReadFile(rtfPath);
    EXPECT_EQ(Count(rtf, "{\\pict"), 2);
    EXPECT_EQ(rtf.find("\\phpg"), std::string::npos);
    if (CResultRenderer::CanRender(rtfPath)) {
        EXPECT_EQ(CResultRenderer::Render(rtfPath, fixture.File("rendered-rtf")).PageCount, 1);
    }
    ExpectOnePage(fixture, docx);
}

// The same page in RTF, its caption of two lines (a paragraph each): both go
// on in the flow after the picture's paragraph, the first one's white counted
// from the picture's foot, where the picture's line ends the flow; one page.
TEST(PicturePagesFit, CaptionOfTwoParagraphsUnderAPictureInTheFlowFollowsItInRtf) {
    CExportFixture fixture({CTestPage{612, 792, "", false}});
    fixture.AddTextBlock(0, {{{300, 250, 1200, 320}, "The inn's cat"}});
    fixture.AddTextBlock(0, Lines(300, 2250, 420, 800, "The text above begins"), 0, true);
    fixture.AddPicture(0, OxObj::CRect(650, 900, 1900, 1750));
    fixture.AddTextBlock(0,
                         {{{650, 1810, 1600, 1850}, "Plate 9. The inn's cat asleep"},
                          {{650, 1870, 1500, 1910}, "in the sun by the door."}},
                         2);
    fixture.AddTextBlock(0, Lines(300, 2250, 1990, 3000, "The text below begins"), 0, true);
    const std::string path = fixture.File("caption.rtf");
    ASSERT_EQ(fixture.Export(0, path), 0u);
    const std::string rtf = ReadFile(path);
    const size_t picture = rtf.find("{\\pict");
    ASSERT_NE(picture, std::string::npos);
    EXPECT_EQ(rtf.find("\\phpg", picture), std::string::npos) << "the picture or its caption stands in a frame";
    const std::vector<std::string> caption = {"Plate 9. The inn's cat asleep", "in the sun by the door."};
    // After the picture's paragraph (its description holds the caption's text too).
    const size_t pictureEnd = rtf.find("}\\par}", picture);
    ASSERT_NE(pictureEnd, std::string::npos);
    size_t from = pictureEnd;
    for (const std::string& line : caption) {
        const size_t at = rtf.find(line, from);
        ASSERT_NE(at, std::string::npos) << line;
        from = at;
    }
    // The first caption paragraph's white above it.
    const size_t text = rtf.find(caption[0], pictureEnd);
    const size_t start = rtf.rfind("{\\pard", text);
    ASSERT_NE(start, std::string::npos);
    const std::string words = rtf.substr(start, text - start);
    std::smatch before;
    ASSERT_TRUE(std::regex_search(words, before, std::regex("\\\\sb([0-9]+)"))) << words;
    EXPECT_NEAR(std::stod(before[1].str()), (1810 - 1750) * 1440.0 / 300, 1440.0 / 12) << words;
    ExpectOnePage(fixture, path);
}

// A letter page: a title across the page, then two columns down to the foot
// of the page, the left one starting well below the title and the right one
// just under it. The right column keeps its own white above it (a reader
// that set the left column's white above the whole section started the right
// column that much lower, and it ran onto a second page).
TEST(PicturePagesFit, ColumnsOfASectionKeepTheirOwnWhiteAboveThem) {
    CExportFixture fixture({CTestPage{612, 792, "", false}});
    fixture.AddTextBlock(0, {{{300, 250, 1400, 320}, "What the carts carried"}});
    fixture.AddTextBlock(0, Lines(300, 1225, 560, 3000, "Left column begins"), 0, true);
    fixture.AddTextBlock(0, Lines(1325, 2250, 400, 3000, "Right column begins"), 0, true);
    const std::string docx = fixture.File("columns.docx");
    ASSERT_EQ(fixture.Export(3, docx), 0u);
    const std::string document = ReadPackage(docx).at("word/document.xml");
    ExpectInOrder(TextsOf(document, "w:t"), {"What the carts carried", "Left column begins", "Right column begins"});
    EXPECT_EQ(Count(document, "<w:cols w:num=\"2\""), 1);
    const std::string rtf = fixture.File("columns.rtf");
    ASSERT_EQ(fixture.Export(0, rtf), 0u);
    EXPECT_NE(ReadFile(rtf).find("\\cols2"), std::string::npos);
    if (!CResultRenderer::CanRender(docx)) {
        GTEST_SKIP() << "LibreOffice or pdftoppm is not installed";
    }
    for (const std::string& path : {docx, rtf}) {
        const CRenderedResult result = CResultRenderer::Render(path, fixture.File("rendered"));
        EXPECT_EQ(result.Error, "") << path;
        EXPECT_EQ(result.PageCount, 1) << path;
    }
}

// A letter page: a title, columns, a picture across them with a caption
// under each column's part, and the columns under it, which the layout read
// in another order than left to right (each caption with the column under
// it): right first of two, and right, left, middle of three. The columns under
// the picture are one section of as many, left to right, not one column
// holding their text one after the other.
TEST(PicturePagesFit, ColumnsUnderAPictureAcrossThemReadOutOfOrderStayColumnsOfOneSection) {
    struct CCase {
        std::vector<std::pair<int, int>> Columns; // left and right edges, left to right
        std::vector<size_t> Read;                 // the columns in the layout's order
    };
    const CCase cases[] = {{{{300, 1225}, {1325, 2250}}, {1, 0}}, {{{300, 910}, {970, 1580}, {1640, 2250}}, {2, 0, 1}}};
    const auto columnLines = [](int left, int right, int top, int bottom, const std::string& first) {
        return ShortLines(left, right, top, bottom, first, "the square line ");
    };
    for (const CCase& each : cases) {
        const std::string count = std::to_string(each.Columns.size());
        CExportFixture fixture({CTestPage{612, 792, "", false}});
        fixture.AddTextBlock(0, {{{300, 250, 1400, 320}, "Market square old and new"}});
        for (size_t c = 0; c < each.Columns.size(); c++) {
            const auto [left, right] = each.Columns[c];
            fixture.AddTextBlock(0, columnLines(left, right, 400, 1000, "Column " + std::to_string(c + 1) + " above"),
                                 0, true);
        }
        fixture.AddPicture(0, OxObj::CRect(300, 1100, 2250, 1900));
        for (size_t c : each.Read) {
            const auto [left, right] = each.Columns[c];
            const std::string name = std::to_string(c + 1);
            fixture.AddTextBlock(0, {{{left, 1960, left + 450, 2000}, "Part " + name + " of the square."}});
            fixture.AddTextBlock(0, columnLines(left, right, 2100, 3000, "Column " + name + " below"), 0, true);
        }
        const std::string docx = fixture.File("across" + count + ".docx");
        ASSERT_EQ(fixture.Export(3, docx), 0u);
        const std::string document = ReadPackage(docx).at("word/document.xml");
        std::vector<std::string> below;
        for (size_t c = 0; c < each.Columns.size(); c++) {
            below.push_back("Column " + std::to_string(c + 1) + " below");
        }
        ExpectInOrder(TextsOf(document, "w:t"), below);
        EXPECT_EQ(Count(document, "<w:cols w:num=\"" + count + "\""), 2) << count;
        ExpectOneSectionOfColumns(document, below.front(), below.back(), each.Columns.size());
        ExpectOnePage(fixture, docx);
    }
}

// A letter page: a title, a first column down the whole page, and a photograph across the last two
// columns that ends their parts above it, while the first runs on beside it; the layout reads both
// parts above before the photograph and the parts under it in either order. The photograph stands at
// its place out of the flow: the page is one section of three columns (the two under the photograph
// not joined into one), each column's part above before its part below; one page.
TEST(PicturePagesFit, ColumnsEndedAboveAPictureAcrossThemBesideAColumnRunningOnStayColumns) {
    const std::vector<std::pair<int, int>> columns = {{300, 910}, {970, 1580}, {1640, 2250}};
    const auto columnLines = [](int left, int right, int top, int bottom, const std::string& first) {
        return ShortLines(left, right, top, bottom, first, "the quay line ");
    };
    for (const std::vector<size_t>& read : {std::vector<size_t>{1, 2}, std::vector<size_t>{2, 1}}) {
        SCOPED_TRACE(read.front() == 1 ? "the parts below read left to right" : "read right to left");
        CExportFixture fixture({CTestPage{612, 792, "", false}});
        fixture.AddTextBlock(0, {{{300, 250, 1400, 320}, "The harbour after the trains"}});
        fixture.AddTextBlock(0, columnLines(300, 910, 400, 3000, "Column 1 whole"), 0, true);
        for (size_t c = 1; c < columns.size(); c++) {
            const auto [left, right] = columns[c];
            fixture.AddTextBlock(0, columnLines(left, right, 400, 1000, "Column " + std::to_string(c + 1) + " above"),
                                 0, true);
        }
        fixture.AddPicture(0, OxObj::CRect(970, 1040, 2250, 1900));
        for (size_t c : read) {
            const auto [left, right] = columns[c];
            fixture.AddTextBlock(0, columnLines(left, right, 2000, 3000, "Column " + std::to_string(c + 1) + " below"),
                                 0, true);
        }
        const std::string docx = fixture.File("ended.docx");
        ASSERT_EQ(fixture.Export(3, docx), 0u);
        const std::string document = ReadPackage(docx).at("word/document.xml");
        ExpectOneSectionOfColumns(document, "Column 1 whole", read.back() == 1 ? "Column 2 below" : "Column 3 below",
                                  3);
        const std::string texts = TextsOf(document, "w:t");
        ExpectInOrder(texts, {"Column 2 above", "Column 2 below"});
        ExpectInOrder(texts, {"Column 3 above", "Column 3 below"});
        EXPECT_NE(document.find("<wp:anchor"), std::string::npos);
        ExpectOnePage(fixture, docx);
    }
}

// A letter page: a title a little wider than the first column (it reaches
// into the second), or across the page with a standfirst under it, columns
// under it, a photograph across the first two columns that interrupts them
// (no text beside it) with its caption under it, and the columns going on
// under it in two paragraphs; the layout reads each column down past the
// photograph before the next. Of two columns (the photograph centred on the
// gutter) and of three (the photograph over the first two, the third running
// down beside it, in one case with a drawing of its own and its caption
// inside it). The columns are one section of as many, each column's text
// above the photograph then below it before the next column's, the
// photograph anchored with the text above and below it; one page.
TEST(PicturePagesFit, ColumnsInterruptedByAPictureAcrossThemStayOneSection) {
    struct CCase {
        std::vector<std::pair<int, int>> Columns; // left and right edges, left to right
        int TitleRight;                           // into the second column, or across the page
        OxObj::CRect Picture;
        size_t Interrupted;   // the columns the picture interrupts, from the first
        OxObj::CRect Drawing; // a picture inside the last column with its caption under it, or none
    };
    const CCase cases[] = {
            {{{300, 1225}, {1325, 2250}}, 1340, OxObj::CRect(650, 1100, 1900, 1900), 2, {}},
            {{{300, 910}, {970, 1580}, {1640, 2250}}, 1010, OxObj::CRect(300, 1100, 1580, 1900), 2, {}},
            {{{300, 910}, {970, 1580}, {1640, 2250}},
             2250,
             OxObj::CRect(300, 1100, 1580, 1900),
             2,
             OxObj::CRect(1660, 1500, 2230, 2000)},
    };
    const auto columnLines = [](int left, int right, int top, int bottom, const std::string& first) {
        return ShortLines(left, right, top, bottom, first, "the field line ");
    };
    for (const CCase& each : cases) {
        const std::string count = std::to_string(each.Columns.size());
        CExportFixture fixture({CTestPage{612, 792, "", false}});
        fixture.AddTextBlock(0, {{{300, 250, each.TitleRight, 320}, "The night the sky came down"}});
        std::vector<std::string> order;
        // The column's text from top to bottom, a paragraph a block.
        const auto addText = [&](int left, int right, int top, int bottom, const std::string& first) {
            fixture.AddTextBlock(0, columnLines(left, right, top, bottom, first), 0, true);
            order.push_back(first);
        };
        if (each.TitleRight >= each.Columns.back().second) {
            addText(300, 2250, 340, 400, "After the storm the village counts its roofs");
        }
        const int textTop = each.TitleRight >= each.Columns.back().second ? 450 : 400;
        for (size_t c = 0; c < each.Columns.size(); c++) {
            const auto [left, right] = each.Columns[c];
            const std::string name = "Column " + std::to_string(c + 1);
            if (c >= each.Interrupted && each.Drawing.IsEmpty()) {
                addText(left, right, textTop, 3000, name + " whole");
                continue;
            }
            if (c >= each.Interrupted) {
                addText(left, right, textTop, each.Drawing.top - 60, name + " above");
                fixture.AddPicture(0, each.Drawing);
                fixture.AddTextBlock(
                        0, {{{left, each.Drawing.bottom + 40, right, each.Drawing.bottom + 80}, "Fig. 2. The trail."}},
                        2);
                order.push_back("Fig. 2. The trail.");
                addText(left, right, each.Drawing.bottom + 160, 3000, name + " below");
                continue;
            }
            addText(left, right, textTop, 1000, name + " above");
            if (c == 0) {
                fixture.AddPicture(0, each.Picture);
                fixture.AddTextBlock(
                        0, {{{each.Picture.left + 100, 1960, each.Picture.right - 100, 2000}, "Plate 4. The shower."}},
                        2);
                order.push_back("Plate 4. The shower.");
            }
            addText(left, right, 2100, 2550, name + " below");
            addText(left, right, 2600, 3000, name + " further");
        }
        const std::string docx = fixture.File("interrupted" + count + ".docx");
        ASSERT_EQ(fixture.Export(3, docx), 0u);
        const std::string document = ReadPackage(docx).at("word/document.xml");
        ExpectInOrder(TextsOf(document, "w:t"), order);
        EXPECT_EQ(Count(document, "<w:cols w:num=\"" + count + "\""), 1) << count;
        ExpectOneSectionOfColumns(document, "Column 1 above", order.back(), each.Columns.size());
        // The photograph stands at its place, the columns' text above and below it, none beside it.
        const size_t anchor = document.find("<wp:anchor");
        ASSERT_NE(anchor, std::string::npos) << count;
        EXPECT_NE(document.find("<wp:wrapTopAndBottom/>", anchor), std::string::npos) << count;
        EXPECT_EQ(Count(document, "<wp:wrapSquare"), 0) << count;
        ExpectOnePage(fixture, docx);
        // So in RTF: the columns of one section, the picture with no text beside it.
        const std::string rtfPath = fixture.File("interrupted" + count + ".rtf");
        ASSERT_EQ(fixture.Export(0, rtfPath), 0u);
        const std::string rtf = ReadFile(rtfPath);
        EXPECT_EQ(Count(rtf, "\\cols" + count), 1) << count;
        const size_t picture = rtf.find("{\\pict");
        ASSERT_NE(picture, std::string::npos) << count;
        const size_t start = rtf.rfind("\\pard", picture);
        ASSERT_NE(start, std::string::npos) << count;
        EXPECT_NE(rtf.substr(start, picture - start).find("\\nowrap"), std::string::npos) << count;
        ExpectOnePage(fixture, rtfPath);
    }
}

// A landscape page of four columns: a title and a byline over the first two, a photograph across the
// top of the last two with its caption under it, a pull quote across the second and third columns,
// and the text of the last two columns under the photograph. The layout reads the photograph after
// the second column's text above the pull quote, or after the whole second column, or reads the pull
// quote after the third column's text above it and the whole fourth column. Every way the columns
// are one section of four, the pull quote in a frame at its place between the second column's text
// above and below it, the caption kept; one page, in DOCX and in RTF.
TEST(PicturePagesFit, PullQuoteAcrossColumnsBesideAPhotographKeepsTheColumnsOneSection) {
    const OxObj::CRect photograph(1680, 245, 3120, 1005);
    const std::string quote = "We have waited three hundred years";
    enum class TOrder { PhotographBeforeQuote, PhotographAfterQuote, QuoteAfterColumnsAbove };
    for (const TOrder order :
         {TOrder::PhotographBeforeQuote, TOrder::PhotographAfterQuote, TOrder::QuoteAfterColumnsAbove}) {
        SCOPED_TRACE(order == TOrder::PhotographBeforeQuote  ? "photograph read before the pull quote"
                     : order == TOrder::PhotographAfterQuote ? "photograph read after"
                                                             : "pull quote read after the columns above it");
        CExportFixture fixture({CTestPage{792, 612, "", false}});
        fixture.AddTextBlock(0, {{{170, 280, 1400, 380}, "A bridge for the town"}});
        fixture.AddTextBlock(0, {{{175, 445, 1050, 490}, "By the valley's own writer"}});
        const auto addColumn = [&fixture](int left, int right, int top, int bottom, const std::string& first) {
            fixture.AddTextBlock(0, ShortLines(left, right, top, bottom, first, "the stalls line "), 0, true);
        };
        const auto addPhotograph = [&]() {
            fixture.AddPicture(0, photograph);
            fixture.AddTextBlock(0, {{{1685, 1020, 2380, 1055}, "The old bridge at dawn."}});
        };
        const auto addQuote = [&fixture, &quote]() {
            fixture.AddTextBlock(0, {{{960, 1350, 1960, 1420}, quote}, {{960, 1430, 1700, 1500}, "for this bridge."}},
                                 0, true);
        };
        addColumn(160, 865, 565, 2300, "Column 1 begins");
        addColumn(930, 1615, 565, 1250, "Column 2 above");
        if (order == TOrder::QuoteAfterColumnsAbove) {
            addPhotograph();
            addColumn(1690, 2385, 1125, 1270, "Column 3 above");
            addColumn(2440, 3125, 1125, 2265, "Column 4 begins");
            addQuote();
            addColumn(935, 1620, 1580, 2270, "Column 2 below");
            addColumn(1690, 2385, 1580, 2270, "Column 3 below");
        } else {
            if (order == TOrder::PhotographBeforeQuote) {
                addPhotograph();
            }
            addQuote();
            addColumn(935, 1620, 1580, 2270, "Column 2 below");
            if (order == TOrder::PhotographAfterQuote) {
                addPhotograph();
            }
            addColumn(1690, 2385, 1125, 1270, "Column 3 above");
            addColumn(1690, 2385, 1580, 2270, "Column 3 below");
            addColumn(2440, 3125, 1125, 2265, "Column 4 begins");
        }
        const std::string docx = fixture.File("quote.docx");
        ASSERT_EQ(fixture.Export(3, docx), 0u);
        const std::string document = ReadPackage(docx).at("word/document.xml");
        ExpectInOrder(TextsOf(document, "w:t"),
                      {"Column 1 begins", "Column 2 above", "Column 2 below", "Column 3 above", "Column 4 begins"});
        EXPECT_EQ(Count(document, "<w:cols w:num=\"4\""), 1);
        ExpectOneSectionOfColumns(document, "Column 1 begins", "Column 4 begins", 4);
        EXPECT_NE(document.find("The old bridge at dawn."), std::string::npos) << "the caption is lost";
        ExpectFramed(document, quote);
        ExpectOnePage(fixture, docx);
        const std::string rtfPath = fixture.File("quote.rtf");
        ASSERT_EQ(fixture.Export(0, rtfPath), 0u);
        const std::string rtf = ReadFile(rtfPath);
        // Sections of columns: only the one of four (the title's section is of one column).
        std::vector<int> columnCounts;
        static const std::regex rtfCols("\\\\cols(\\d+)");
        for (std::sregex_iterator it(rtf.begin(), rtf.end(), rtfCols), end; it != end; ++it) {
            if (const int count = std::stoi((*it)[1].str()); count > 1) {
                columnCounts.push_back(count);
            }
        }
        EXPECT_EQ(columnCounts, std::vector<int>{4});
        ExpectOnePage(fixture, rtfPath);
    }
}

} // namespace EngineTesting

namespace EngineTesting {

// A photograph set across the gutter between two columns, the text of both wrapped round it (short
// lines beside it on each side: left of it a block a line, right of it one block), its caption under
// it, read after both columns.
const OxObj::CRect gutterPhotograph(900, 1200, 1650, 1750);
// The white the text keeps from the photograph on the page, each side.
constexpr int gutterGap = 40;

void AddPhotographOnTheGutter(CExportFixture& fixture) {
    const OxObj::CRect& photograph = gutterPhotograph;
    const int gap = gutterGap;
    fixture.AddTextBlock(0, {{{300, 250, 1800, 320}, "Steam returns to the valley"}});
    for (const auto& [left, right, name] :
         std::vector<std::tuple<int, int, std::string>>{{300, 1225, "Column 1"}, {1325, 2250, "Column 2"}}) {
        fixture.AddTextBlock(0, ShortLines(left, right, 400, 1140, name + " above", "the yard line "), 0, true);
        const bool besideLeft = left < photograph.left;
        const int from = besideLeft ? left : photograph.right + gap;
        const int to = besideLeft ? photograph.left - gap : right;
        std::vector<CFixtureLine> beside;
        for (int y = 1200, k = 1; y + lineHeight <= photograph.bottom; y += pitch, k++) {
            beside.push_back({{from, y, to, y + lineHeight}, "as we go " + std::to_string(k)});
            if (besideLeft) {
                fixture.AddTextBlock(0, {beside.back()});
            }
        }
        if (!besideLeft) {
            fixture.AddTextBlock(0, beside);
        }
        fixture.AddTextBlock(0, ShortLines(left, right, 1870, 3000, name + " below", "the yard line "), 0, true);
    }
    fixture.AddPicture(0, photograph);
    fixture.AddTextBlock(0, {{{photograph.left + 10, 1765, photograph.right - 100, 1805}, "The engine on the bridge."}},
                         2);
}

// The columns stay one section, the photograph is anchored in the first column it meets where the
// page reads it, after the paragraph above it and before the lines beside it, its caption right after
// it, with the text wrapped round it as far from it as on the page; no line beside it stands in a
// frame; one page.
TEST(PicturePagesFit, PhotographAcrossTheGutterIsWrappedByTheTextOfBothColumns) {
    const int gap = gutterGap;
    CExportFixture fixture({CTestPage{612, 792, "", false}});
    AddPhotographOnTheGutter(fixture);
    const std::string docx = fixture.File("gutter.docx");
    ASSERT_EQ(fixture.Export(3, docx), 0u);
    const std::string document = ReadPackage(docx).at("word/document.xml");
    ExpectOneSectionOfColumns(document, "Column 1 above", "Column 2 below", 2);
    EXPECT_EQ(Count(document, "<w:cols w:num=\"2\""), 1);
    ASSERT_EQ(Count(document, "<wp:anchor "), 1);
    const size_t anchor = document.find("<wp:anchor ");
    EXPECT_NE(document.find("<wp:wrapSquare", anchor), std::string::npos);
    // In the columns' section, at its place in the first column's flow, its caption right after it.
    EXPECT_LT(document.find("<w:sectPr>"), anchor);
    ExpectInOrder(document, {"Column 1 above", "<wp:anchor ", "The engine on the bridge.", "as we go 1",
                             "Column 1 below", "Column 2 above"});
    const std::string anchorTag = document.substr(anchor, document.find('>', anchor) - anchor);
    for (const char* side : {"distL", "distR"}) {
        EXPECT_NE(anchorTag.find(std::string(side) + "=\"" + std::to_string(gap * 914400 / 300) + "\""),
                  std::string::npos)
                << anchorTag;
    }
    for (size_t at = document.find("as we go"); at != std::string::npos; at = document.find("as we go", at + 1)) {
        const size_t start = document.rfind("<w:p>", at);
        EXPECT_EQ(document.substr(start, at - start).find("<w:framePr"), std::string::npos)
                << "a line beside the photograph stands in a frame";
    }
    ExpectOnePage(fixture, docx);
}

// The RTF of that page: the photograph is a shape wrapped on both sides at its place in the first
// column's flow, its caption right after it; one page.
TEST(PicturePagesFit, RtfPhotographAcrossTheGutterStandsInItsFirstColumnsFlow) {
    CExportFixture fixture({CTestPage{612, 792, "", false}});
    AddPhotographOnTheGutter(fixture);
    const std::string rtf = fixture.File("gutter.rtf");
    ASSERT_EQ(fixture.Export(0, rtf), 0u);
    const std::string document = ReadFile(rtf);
    ASSERT_EQ(Count(document, "{\\shp{"), 1);
    EXPECT_NE(document.find("\\shpwr2", document.find("{\\shp{")), std::string::npos);
    ExpectInOrder(document, {"Column 1 above", "{\\shp{", "The engine on the bridge.", "as we go 1", "Column 1 below",
                             "\\column", "Column 2 above"});
    ExpectOnePage(fixture, rtf);
}

// The HTML of that page: the photograph is no box laid over the columns but a float in each column
// it meets, level in both, at the head of their text: in the first column a float on its right that
// holds the picture and, under it, its caption, reaching across the gutter; in the second an empty
// float on its left that keeps the picture's room. The columns' text wraps round them.
TEST(PicturePagesFit, HtmlPhotographAcrossTheGutterIsFloatedInBothColumns) {
    CExportFixture fixture({CTestPage{612, 792, "", false}});
    AddPhotographOnTheGutter(fixture);
    const std::string path = fixture.File("gutter.html");
    ASSERT_EQ(fixture.Export(14, path), 0u);
    const std::string html = ReadFile(path);
    ASSERT_EQ(Count(html, "<img "), 1);
    EXPECT_EQ(html.find("class=\"frame\"><img"), std::string::npos) << "the picture is placed over the text";
    const size_t second = html.rfind("<div class=\"column\"");
    const size_t first = html.rfind("<div class=\"column\"", second - 1);
    ASSERT_NE(first, std::string::npos);
    const std::string columns[] = {html.substr(first, second - first), html.substr(second)};
    // The empty float that pushes each picture's float down to its height, and the picture's float.
    const std::regex floats("<div style=\"float:(left|right);clear:both;width:0;height:([-0-9.]+)pt\"></div>\n"
                            "<div class=\"wrapped\" style=\"float:(left|right);width:([0-9.]+)pt;height:([0-9.]+)pt;"
                            "margin-left:([-0-9.]+)pt;margin-right:([-0-9.]+)pt\">");
    std::smatch match[2];
    for (int c = 0; c < 2; c++) {
        SCOPED_TRACE(c);
        ASSERT_TRUE(std::regex_search(columns[c], match[c], floats)) << columns[c];
        EXPECT_EQ(match[c][1].str(), c == 0 ? "right" : "left");
        EXPECT_EQ(match[c][3].str(), match[c][1].str());
        EXPECT_NEAR(std::stod(match[c][4].str()), gutterPhotograph.Width() * 72.0 / 300, 0.1);
        EXPECT_GE(std::stod(match[c][5].str()), gutterPhotograph.Height() * 72.0 / 300);
        // The side the text passes keeps the page's white; the other reaches past the gutter.
        EXPECT_NEAR(std::stod(match[c][c == 0 ? 6 : 7].str()), gutterGap * 72.0 / 300, 0.1);
        EXPECT_LT(std::stod(match[c][c == 0 ? 7 : 6].str()), 0);
        // At the head of the column's text.
        EXPECT_LT(static_cast<size_t>(match[c].position(0)), columns[c].find("above"));
    }
    EXPECT_GT(std::stod(match[0][2].str()), 0);
    EXPECT_EQ(match[0][2].str(), match[1][2].str()) << "the floats stand at different heights";
    // The picture and its caption in the first column's float; the second's is empty.
    const size_t holder = static_cast<size_t>(match[0].position(0));
    ExpectInOrder(columns[0].substr(holder), {"<img ", "The engine on the bridge.", "</div>\n</div>", "above"});
    const size_t room = static_cast<size_t>(match[1].position(0) + match[1].length(0));
    EXPECT_EQ(columns[1].compare(room, 8, "\n</div>\n"), 0) << columns[1].substr(room, 200);
    EXPECT_EQ(Count(html, ">The engine on the bridge.<"), 1);
}

// A photograph on the gutter at the foot of two columns, the text of both wrapped round it and ending
// beside it (short lines on each side), its caption under it, and the page's number under the gutter
// or no number. The columns are one section, the short lines beside the photograph in their columns
// (the number below stands beside none of them), the photograph anchored in that section with the
// text wrapped round it; one page.
TEST(PicturePagesFit, PhotographOnTheGutterAtTheFootOfTheColumnsStaysInTheirSection) {
    const OxObj::CRect photograph(900, 2200, 1650, 2750);
    for (const bool numbered : {true, false}) {
        SCOPED_TRACE(numbered ? "a page number under the gutter" : "no page number");
        CExportFixture fixture({CTestPage{612, 792, "", false}});
        fixture.AddTextBlock(0, {{{300, 250, 1800, 320}, "Winter on the quay"}});
        for (const auto& [left, right, name] :
             std::vector<std::tuple<int, int, std::string>>{{300, 1225, "Column 1"}, {1325, 2250, "Column 2"}}) {
            fixture.AddTextBlock(0, ShortLines(left, right, 400, 2140, name + " above", "the yard line "), 0, true);
            // The lines beside it hold no figures, which would make them its labels.
            const bool besideLeft = left < photograph.left;
            std::vector<CFixtureLine> beside =
                    Lines(besideLeft ? left : photograph.right + gutterGap,
                          besideLeft ? photograph.left - gutterGap : right, 2200, 2600, name + " beside the nets");
            for (size_t k = 1; k < beside.size(); k++) {
                beside[k].Text = "the boats come in";
            }
            fixture.AddTextBlock(0, beside, 0, true);
        }
        fixture.AddPicture(0, photograph);
        fixture.AddTextBlock(0, {{{photograph.left + 10, 2765, photograph.right - 100, 2805}, "The cat on the nets."}},
                             2);
        if (numbered) {
            fixture.AddTextBlock(0, {{{1150, 3000, 1400, 3040}, "Page 24"}});
        }
        const std::string docx = fixture.File("foot.docx");
        ASSERT_EQ(fixture.Export(3, docx), 0u);
        const std::string document = ReadPackage(docx).at("word/document.xml");
        ExpectOneSectionOfColumns(document, "Column 1 above", "Column 2 beside", 2);
        ExpectInOrder(TextsOf(document, "w:t"),
                      {"Column 1 above", "Column 1 beside", "Column 2 above", "Column 2 beside"});
        ASSERT_EQ(Count(document, "<wp:anchor "), 1);
        const size_t anchor = document.find("<wp:anchor ");
        EXPECT_NE(document.find("<wp:wrapSquare", anchor), std::string::npos);
        const size_t columnsEnd = document.find("<w:cols w:num=\"2\"");
        EXPECT_LT(document.find("<w:sectPr>"), anchor) << "the photograph is not in the columns' section";
        EXPECT_LT(anchor, columnsEnd) << "the photograph is in a section of its own under the columns";
        ExpectOnePage(fixture, docx);
    }
}

// A photograph on the gutter between two columns that the layout read in the middle of the second
// column: that column's text above it and its few short lines beside its upper part before it, the
// text under it after it. The columns are one section, the photograph anchored in it with the text
// wrapped round it, the second column's text under the photograph in that column; one page.
TEST(PicturePagesFit, PhotographOnTheGutterReadInTheMiddleOfAColumnKeepsTheColumnsOneSection) {
    const OxObj::CRect& photograph = gutterPhotograph;
    CExportFixture fixture({CTestPage{612, 792, "", false}});
    fixture.AddTextBlock(0, {{{300, 250, 1800, 320}, "Steam returns to the valley"}});
    fixture.AddTextBlock(0, ShortLines(300, 1225, 400, 1140, "Column 1 above", "the yard line "), 0, true);
    for (int y = photograph.top; y + lineHeight <= photograph.bottom; y += pitch) {
        fixture.AddTextBlock(0, {{{300, y, photograph.left - gutterGap, y + lineHeight}, "we went on"}});
    }
    fixture.AddTextBlock(0, ShortLines(300, 1225, 1870, 3000, "Column 1 below", "the yard line "), 0, true);
    std::vector<CFixtureLine> upper = ShortLines(1325, 2250, 400, 1140, "Column 2 above", "the yard line ");
    for (int y = photograph.top; y < photograph.top + photograph.Height() / 3; y += pitch) {
        upper.push_back({{photograph.right + gutterGap, y, 2250, y + lineHeight}, "and so we went"});
    }
    fixture.AddTextBlock(0, upper, 0, true);
    fixture.AddPicture(0, photograph);
    fixture.AddTextBlock(0, {{{photograph.left + 10, 1765, photograph.right - 100, 1805}, "The engine on the bridge."}},
                         2);
    fixture.AddTextBlock(0, ShortLines(1325, 2250, 1870, 3000, "Column 2 below", "the yard line "), 0, true);
    const std::string docx = fixture.File("middle.docx");
    ASSERT_EQ(fixture.Export(3, docx), 0u);
    const std::string document = ReadPackage(docx).at("word/document.xml");
    ExpectOneSectionOfColumns(document, "Column 1 above", "Column 2 below", 2);
    ExpectInOrder(TextsOf(document, "w:t"), {"Column 1 above", "Column 1 below", "Column 2 above", "Column 2 below"});
    ASSERT_EQ(Count(document, "<wp:anchor "), 1);
    const size_t anchor = document.find("<wp:anchor ");
    EXPECT_NE(document.find("<wp:wrapSquare", anchor), std::string::npos);
    EXPECT_LT(document.find("<w:sectPr>"), anchor) << "the photograph is not in the columns' section";
    EXPECT_EQ(Count(document, "<w:framePr"), 1) << "only the caption stands in a frame";
    ExpectOnePage(fixture, docx);
}

// A scanned page of three columns with a dark photograph across the gutter of the last two, their
// text wrapped round it on both sides, a title over the columns. The three columns are one section
// (none of the lines beside the photograph in a section or frame of its own), the photograph is
// anchored in the second column, the first it meets, with the text wrapped round it, and its caption
// (the one frame) follows it there; one page.
TEST(PicturePagesFit, AScannedPhotographAcrossTheGutterKeepsTheThreeColumnsOfItsPage) {
    CScratchFolder folder;
    const CPix scan(pixRead(CALVEX_SAMPLES_DIR "/layout/dark-photograph-across-the-gutter-of-three-columns-scan.jpg"));
    ASSERT_TRUE(scan);
    WriteGreyPicturePdf(folder.File("scan.pdf"), scan.get(), 300);
    CExportFixture fixture(folder.File("scan.pdf"));
    ASSERT_EQ(fixture.RecognizeInEnglish(), 0u);
    const std::string docx = fixture.File("scan.docx");
    ASSERT_EQ(fixture.Export(3, docx), 0u);
    const std::string document = ReadPackage(docx).at("word/document.xml");
    // The title's section of one column, then the three columns.
    EXPECT_EQ(Count(document, "<w:sectPr>"), 2);
    EXPECT_EQ(Count(document, "<w:cols w:num=\"3\""), 1);
    EXPECT_EQ(Count(document, "<w:framePr"), 1) << "only the caption stands in a frame";
    ASSERT_EQ(Count(document, "<wp:anchor "), 1);
    const size_t anchor = document.find("<wp:anchor ");
    EXPECT_NE(document.find("<wp:wrapSquare", anchor), std::string::npos);
    const size_t titleEnd = document.find("<w:sectPr>");
    EXPECT_LT(titleEnd, anchor);
    const size_t firstBreak = document.find("<w:br w:type=\"column\"/>", titleEnd);
    ASSERT_NE(firstBreak, std::string::npos);
    const size_t secondBreak = document.find("<w:br w:type=\"column\"/>", firstBreak + 1);
    EXPECT_LT(firstBreak, anchor) << "the photograph is anchored in the first column";
    EXPECT_LT(anchor, secondBreak) << "the photograph is anchored in the third column";
    const size_t caption = document.find("<w:framePr");
    EXPECT_LT(anchor, caption);
    EXPECT_LT(caption, secondBreak) << "the caption is not in the photograph's column";
    ExpectOnePage(fixture, docx);
}

// A magazine page: a column down the whole left side, two columns of three
// paragraphs each beside it, and a box under both of them (its heading under
// the second column only, its text across both) while the left column runs
// on beside the box. Each of the two columns is read down to its foot, the
// second before the third, the box after both, its heading before its text.
TEST(PicturePagesFit, ColumnsOverABoxAcrossThemAreEachReadWhole) {
    CExportFixture fixture({CTestPage{612, 792, "", false}});
    fixture.AddTextBlock(0, Lines(300, 1000, 400, 3000, "Left column begins"), 0, true);
    for (const auto& [left, right, name] :
         std::vector<std::tuple<int, int, std::string>>{{1100, 1650, "Middle"}, {1750, 2300, "Right"}}) {
        for (int paragraph = 0; paragraph < 3; paragraph++) {
            const int top = 400 + paragraph * 480;
            fixture.AddTextBlock(0,
                                 Lines(left, right, top, top + 400,
                                       name + " paragraph " + std::to_string(paragraph + 1) + " begins"),
                                 0, true);
        }
    }
    fixture.AddTextBlock(0, {{{1100, 1950, 1600, 1998}, "How the box was made"}});
    fixture.AddTextBlock(0, Lines(1100, 2300, 2080, 2500, "The box text begins"), 0, true);
    const std::string docx = fixture.File("box.docx");
    ASSERT_EQ(fixture.Export(3, docx), 0u);
    const std::string texts = TextsOf(ReadPackage(docx).at("word/document.xml"), "w:t");
    ExpectInOrder(texts, {"Left column begins", "Middle paragraph 1 begins", "Middle paragraph 2 begins",
                          "Middle paragraph 3 begins", "Right paragraph 1 begins", "Right paragraph 2 begins",
                          "Right paragraph 3 begins", "How the box was made", "The box text begins"});
}

// The same page laid out in three columns: the two columns over the box keep their own text side
// by side beside the left column (one section of three columns, the box's paragraphs in frames at
// their places under them, read after them), whether the box's heading is a block of its own under
// the middle column or the first paragraph of the box's block; one page.
TEST(PicturePagesFit, ColumnsOverABoxAcrossThemStayColumnsOfTheirOwnWithTheBoxFramedUnderThem) {
    for (const bool headingInBox : {false, true}) {
        SCOPED_TRACE(headingInBox ? "the heading in the box's block" : "the heading a block of its own");
        CExportFixture fixture({CTestPage{612, 792, "", false}});
        fixture.AddTextBlock(0, Lines(300, 1000, 400, 3000, "Left column begins"), 0, true);
        for (const auto& [left, right, name] :
             std::vector<std::tuple<int, int, std::string>>{{1100, 1650, "Middle"}, {1750, 2300, "Right"}}) {
            fixture.AddTextBlock(0, ShortLines(left, right, 400, 1800, name + " column begins", name + " line "), 0,
                                 true);
        }
        const CFixtureLine heading{{1100, 1950, 1600, 2010}, "How the box was made"};
        std::vector<CFixtureLine> box = Lines(1100, 2300, 2120, 2500, "The box text begins");
        if (headingInBox) {
            box.insert(box.begin(), heading);
        } else {
            fixture.AddTextBlock(0, {heading});
        }
        fixture.AddTextBlock(0, box, 0, !headingInBox);
        const std::string docx = fixture.File("box.docx");
        ASSERT_EQ(fixture.Export(3, docx), 0u);
        const std::string document = ReadPackage(docx).at("word/document.xml");
        ExpectOneSectionOfColumns(document, "Left column begins", "The box text begins", 3);
        EXPECT_EQ(Count(document, "<w:sectPr>"), 1);
        ExpectInOrder(TextsOf(document, "w:t"), {"Left column begins", "Middle column begins", "Right column begins",
                                                 "How the box was made", "The box text begins"});
        ExpectFramed(document, "How the box was made");
        ExpectFramed(document, "The box text begins");
        ExpectOnePage(fixture, docx);
    }
}

// A letter page: a boxed note at the head of the right column, read first, a
// title over the two left columns beside it, and three columns under them,
// the right one starting under the box. The box's text stands in a frame at
// its place at the head of the columns' section, so that the left columns
// start under the title, not under the box, and the page stays one page.
TEST(PicturePagesFit, ColumnsUnderATitleBesideABoxAtTheHeadOfTheLastColumnStartUnderTheTitle) {
    CExportFixture fixture({CTestPage{612, 792, "", false}});
    fixture.AddTextBlock(0, {{{1750, 400, 2250, 460}, "Notes from the orchard"}});
    fixture.AddTextBlock(0, ShortLines(1750, 2300, 550, 1450, "The box text begins", "box line "), 0, true);
    fixture.AddTextBlock(0, {{{300, 400, 1500, 480}, "Harbour festival draws crowds"}});
    fixture.AddTextBlock(0, ShortLines(300, 1000, 620, 3000, "Left column begins", "left line "), 0, true);
    fixture.AddTextBlock(0, ShortLines(1100, 1650, 620, 3000, "Middle column begins", "middle line "), 0, true);
    fixture.AddTextBlock(0, ShortLines(1750, 2300, 1600, 3000, "Right column begins", "right line "), 0, true);
    const std::string docx = fixture.File("box-beside-title.docx");
    ASSERT_EQ(fixture.Export(3, docx), 0u);
    const std::string document = ReadPackage(docx).at("word/document.xml");
    ExpectInOrder(TextsOf(document, "w:t"), {"Harbour festival draws crowds", "Left column begins",
                                             "Middle column begins", "Right column begins"});
    ExpectOneSectionOfColumns(document, "The box text begins", "Right column begins", 3);
    ExpectFramed(document, "The box text begins");
    ExpectOnePage(fixture, docx);
}

// A letter page: the first column down the whole page, a ruled box over the two columns right of
// it (its heading and its text inside the rules), and those two columns under the box. One section
// of three columns, the box's paragraphs in frames at its place over the second and third columns,
// which start under it beside the first; one page. (A section of two columns, the second as wide as
// the box, with the columns under it in a section of their own, ran onto a second page.)
TEST(PicturePagesFit, ARuledBoxOverTheColumnsRightOfTheFirstStandsInAFrameOverThem) {
    // The box's rules, 1.5 points thick, round [1080, 380, 2320, 1160] at 300 dpi.
    const std::string rules = "0 g 259 700 298 1.5 re f 259 513.5 298 1.5 re f 259 513.5 1.5 188.5 re f "
                              "556 513.5 1.5 188.5 re f ";
    CExportFixture fixture({CTestPage{612, 792, "", false, 0, rules}});
    fixture.AddTextBlock(0, ShortLines(300, 1000, 400, 3000, "Left column begins", "left line "), 0, true);
    std::vector<CFixtureLine> box = {{{1120, 420, 1700, 480}, "Market hall hours"}};
    for (const CFixtureLine& line : Lines(1120, 2280, 560, 1120, "The box text begins")) {
        box.push_back(line);
    }
    fixture.AddTextBlock(0, box);
    fixture.AddTextBlock(0, ShortLines(1100, 1650, 1300, 3000, "Middle column begins", "middle line "), 0, true);
    fixture.AddTextBlock(0, ShortLines(1750, 2300, 1300, 3000, "Right column begins", "right line "), 0, true);
    const std::string docx = fixture.File("box-over-columns.docx");
    ASSERT_EQ(fixture.Export(3, docx), 0u);
    const std::string document = ReadPackage(docx).at("word/document.xml");
    ExpectInOrder(TextsOf(document, "w:t"), {"Left column begins", "Market hall hours", "The box text begins",
                                             "Middle column begins", "Right column begins"});
    ExpectOneSectionOfColumns(document, "Left column begins", "Right column begins", 3);
    EXPECT_EQ(Count(document, "<w:sectPr>"), 1);
    ExpectFramed(document, "Market hall hours");
    ExpectFramed(document, "The box text begins");
    EXPECT_NE(document.find("<w:pBdr>"), std::string::npos) << "the box is not drawn";
    ExpectOnePage(fixture, docx);
}

// A newspaper page of two stories side by side under the paper's name: a title over the two left
// columns and one over the right column, each with its byline over its first column, read right
// title first. The titles are a section of two columns, each as wide as its title (the paper's name,
// read with the right title, gives that column no width over the left one); the bylines stand in the
// flow at the head of their columns, in one section of three columns, not in frames that push the
// first column down; one page.
TEST(PicturePagesFit, TwoStoriesSideBySideKeepTheirTitlesWidthsAndTheirBylinesInTheFlow) {
    CExportFixture fixture({CTestPage{612, 792, "", false}});
    fixture.AddTextBlock(0, {{{300, 150, 700, 190}, "The Valley Post"}}, 5);
    fixture.AddTextBlock(0, {{{1750, 300, 2250, 380}, "Bridge repairs"}});
    fixture.AddTextBlock(0, {{{300, 300, 1600, 380}, "Harbour festival draws record crowds"}});
    fixture.AddTextBlock(0, {{{300, 460, 600, 500}, "By Lena Marsh"}});
    fixture.AddTextBlock(0, ShortLines(300, 1000, 560, 3000, "Left column begins", "left line "), 0, true);
    fixture.AddTextBlock(0, ShortLines(1100, 1650, 560, 3000, "Middle column begins", "middle line "), 0, true);
    fixture.AddTextBlock(0, {{{1750, 460, 2050, 500}, "By Omar Said"}});
    fixture.AddTextBlock(0, ShortLines(1750, 2300, 560, 3000, "Right column begins", "right line "), 0, true);
    const std::string docx = fixture.File("two-stories.docx");
    ASSERT_EQ(fixture.Export(3, docx), 0u);
    const std::string document = ReadPackage(docx).at("word/document.xml");
    ExpectOneSectionOfColumns(document, "By Lena Marsh", "Right column begins", 3);
    for (const char* byline : {"By Lena Marsh", "By Omar Said"}) {
        const size_t text = document.find(byline);
        ASSERT_NE(text, std::string::npos) << byline;
        const size_t paragraph = document.rfind("<w:p>", text);
        EXPECT_EQ(document.substr(paragraph, text - paragraph).find("<w:framePr"), std::string::npos)
                << byline << " stands in a frame";
    }
    // The titles' section: its first column as wide as the left title (1300 px at 300 dpi).
    std::smatch columns;
    ASSERT_TRUE(std::regex_search(document, columns, std::regex("<w:cols w:num=\"2\"[^>]*><w:col w:w=\"(\\d+)\"")))
            << "the titles are no section of two columns";
    EXPECT_GE(std::stoi(columns[1].str()), 1300 * 1440 / 300 - 1440 / 10);
    ExpectOnePage(fixture, docx);
}

// A magazine page of two stories side by side, four columns: a title over the two left columns,
// which run down the whole page, and over the two right ones a title, a photograph across both
// and its caption, the two columns starting under them (the title read as the photograph's caption
// above it). The four columns are one section, the right story's title framed over its columns and
// the photograph at its place; the right columns' text is not set as one column as wide as the
// photograph.
TEST(PicturePagesFit, ColumnsUnderATitleAndAPhotographOverTheLastColumnsStayColumnsBesideTheFirst) {
    CExportFixture fixture({CTestPage{612, 792, "", false}});
    fixture.AddTextBlock(0, {{{300, 300, 1300, 380}, "Cider press order placed"}});
    fixture.AddTextBlock(0, ShortLines(300, 750, 440, 3000, "First column begins", "first "), 0, true);
    fixture.AddTextBlock(0, ShortLines(850, 1300, 440, 3000, "Second column begins", "second "), 0, true);
    // The title over the photograph, read as its caption above.
    fixture.AddTextBlock(0, {{{1400, 300, 2100, 380}, "Cold store plans"}, {{1400, 400, 1900, 480}, "approved"}}, 1,
                         true);
    fixture.AddPicture(0, OxObj::CRect(1400, 520, 2400, 1250));
    fixture.AddTextBlock(0, {{{1400, 1270, 1900, 1310}, "The engineer who drew the plans."}}, 2);
    fixture.AddTextBlock(0, ShortLines(1400, 1850, 1380, 3000, "Third column begins", "third "), 0, true);
    fixture.AddTextBlock(0, ShortLines(1950, 2400, 1380, 3000, "Fourth column begins", "fourth "), 0, true);
    const std::string docx = fixture.File("two-stories-photo.docx");
    ASSERT_EQ(fixture.Export(3, docx), 0u);
    const std::string document = ReadPackage(docx).at("word/document.xml");
    ExpectInOrder(TextsOf(document, "w:t"),
                  {"First column begins", "Second column begins", "Third column begins", "Fourth column begins"});
    ExpectOneSectionOfColumns(document, "First column begins", "Fourth column begins", 4);
    ExpectFramed(document, "Cold store plans");
    EXPECT_NE(document.find("<wp:anchor"), std::string::npos) << "the photograph stands in the flow";
}

// A newspaper page under a header band: the paper's name at the left and the page number at the
// right (running titles the layout found), the first column down the whole page, a title over the
// other two columns. The header band stands in frames at its places: the page number opens no column
// of its own beside the first column (the title and the columns under it went into sections of
// their own below the first column), and the band keeps the page's top margin.
TEST(PicturePagesFit, AHeaderBandOverTheColumnsStandsInFramesAndOpensNoColumn) {
    CExportFixture fixture({CTestPage{612, 792, "", false}});
    fixture.AddTextBlock(0, {{{300, 150, 900, 190}, "REGIONAL NEWS"}}, 5);
    fixture.AddTextBlock(0, {{{2200, 150, 2240, 190}, "7"}}, 5);
    fixture.AddTextBlock(0, ShortLines(300, 1000, 300, 3000, "Left column begins", "left line "), 0, true);
    fixture.AddTextBlock(0, {{{1100, 300, 2000, 380}, "Harbour towns count the cost"}});
    fixture.AddTextBlock(0, ShortLines(1100, 1650, 520, 3000, "Middle column begins", "middle line "), 0, true);
    fixture.AddTextBlock(0, ShortLines(1750, 2300, 520, 3000, "Right column begins", "right line "), 0, true);
    const std::string docx = fixture.File("header-band.docx");
    ASSERT_EQ(fixture.Export(3, docx), 0u);
    const std::string document = ReadPackage(docx).at("word/document.xml");
    ExpectInOrder(TextsOf(document, "w:t"), {"Left column begins", "Harbour towns count the cost",
                                             "Middle column begins", "Right column begins"});
    ExpectOneSectionOfColumns(document, "Left column begins", "Right column begins", 3);
    ExpectFramed(document, "REGIONAL NEWS");
    ExpectFramed(document, ">7<");
    // The text area starts at the band's top: 150 px at 300 dpi.
    const size_t margin = document.find("<w:pgMar w:top=\"");
    ASSERT_NE(margin, std::string::npos);
    EXPECT_EQ(document.substr(margin, 20), "<w:pgMar w:top=\"720\"") << "the header band left the text area";
    ExpectOnePage(fixture, docx);
}

// A letter page: columns whose text stands over a photograph across them (no text beside it), the
// white between them and the photograph taller than a line, and the
// columns going on under the photograph and its caption. The photograph keeps the white over it clear
// of the text, all but half a line that the text over it may take where the document sets it a little
// longer: the first line under the photograph, which fits in that white, would be set there, over it.
TEST(PicturePagesFit, APhotographAcrossTheColumnsKeepsTheWhiteOverItFromTheTextUnderIt) {
    struct CCase {
        const char* Name;
        std::vector<std::pair<int, int>> Columns; // left and right edges, left to right
        OxObj::CRect Picture;
        int TextAboveBottom; // where the columns' text over the photograph ends
    };
    const CCase cases[] = {
            {"two columns, a line of white", {{300, 1225}, {1325, 2250}}, OxObj::CRect(300, 1100, 2250, 1800), 1000},
            {"three columns, the first two",
             {{300, 910}, {970, 1580}, {1640, 2250}},
             OxObj::CRect(300, 1100, 1580, 1800),
             1000},
    };
    constexpr int emuPerPixel = 914400 / 300;
    for (const CCase& each : cases) {
        SCOPED_TRACE(each.Name);
        CExportFixture fixture({CTestPage{612, 792, "", false}});
        fixture.AddTextBlock(0, {{{300, 250, 1400, 320}, "The harbour in winter"}});
        int textAboveInk = 0;
        for (size_t c = 0; c < each.Columns.size(); c++) {
            const auto [left, right] = each.Columns[c];
            const std::string name = "Column " + std::to_string(c + 1);
            const bool interrupted = std::min(right, each.Picture.right) > std::max(left, each.Picture.left);
            const int aboveBottom = interrupted ? each.TextAboveBottom : 3000;
            std::vector<CFixtureLine> above = ShortLines(left, right, 400, aboveBottom, name + " above", "the quay ");
            textAboveInk = std::max(textAboveInk, interrupted ? above.back().Rect.bottom : 0);
            fixture.AddTextBlock(0, above, 0, true);
            if (c == 0) {
                fixture.AddPicture(0, each.Picture);
                fixture.AddTextBlock(0,
                                     {{{each.Picture.left, each.Picture.bottom + 40, each.Picture.left + 900,
                                        each.Picture.bottom + 80},
                                       "Plate 2. Boats drawn up."}},
                                     2);
            }
            if (interrupted) {
                fixture.AddTextBlock(
                        0, ShortLines(left, right, each.Picture.bottom + 150, 3000, name + " below", "the nets "), 0,
                        true);
            }
        }
        const std::string docx = fixture.File("white.docx");
        ASSERT_EQ(fixture.Export(3, docx), 0u);
        const std::string document = ReadPackage(docx).at("word/document.xml");
        ExpectInOrder(TextsOf(document, "w:t"), {"Column 1 above", "Plate 2. Boats drawn up.", "Column 1 below"});
        ASSERT_EQ(Count(document, "<wp:anchor "), 1);
        const size_t anchor = document.find("<wp:anchor ");
        EXPECT_NE(document.find("<wp:wrapTopAndBottom/>", anchor), std::string::npos);
        const std::string tag = document.substr(anchor, document.find('>', anchor) - anchor);
        std::smatch distT;
        ASSERT_TRUE(std::regex_search(tag, distT, std::regex("distT=\"(\\d+)\""))) << tag;
        const long long kept = std::stoll(distT[1].str()) / emuPerPixel;
        // What the photograph leaves over it below the text's ink: less than a line, more than none.
        const long long room = each.Picture.top - kept - textAboveInk;
        EXPECT_LT(room, lineHeight) << "a line under the photograph fits in the white over it";
        EXPECT_GT(room, 0) << "the text over the photograph has no room to set longer";
    }
}

} // namespace EngineTesting

namespace EngineTesting {

// A letter page: a title of two lines over the first two of four columns, a photograph at the head of
// the last two beside it, and the columns under both. The title's lines end short of the photograph,
// as on the page: the readers do not wrap a paragraph round a picture anchored after it, and the
// title would run on under the photograph on one line, cut where the photograph lies over it.
TEST(PicturePagesFit, ATitleBesideAPhotographOverTheLaterColumnsEndsItsLinesShortOfIt) {
    CExportFixture fixture({CTestPage{612, 792, "", false}});
    const OxObj::CRect photograph(1340, 250, 2250, 1000);
    fixture.AddTextBlock(0, {{{300, 250, 1150, 330}, "Bridge repairs finish"}, {{300, 360, 620, 440}, "early"}}, 0,
                         true);
    const std::pair<int, int> columns[] = {{300, 760}, {810, 1270}, {1340, 1800}, {1850, 2250}};
    for (size_t c = 0; c < 4; c++) {
        const auto [left, right] = columns[c];
        const std::string name = "Column " + std::to_string(c + 1);
        if (c == 2) {
            fixture.AddPicture(0, photograph);
        }
        fixture.AddTextBlock(0, ShortLines(left, right, c < 2 ? 550 : 1100, 3000, name + " begins", "the span "), 0,
                             true);
    }
    const std::string docx = fixture.File("title.docx");
    ASSERT_EQ(fixture.Export(3, docx), 0u);
    const std::string document = ReadPackage(docx).at("word/document.xml");
    ExpectInOrder(TextsOf(document, "w:t"), {"Bridge repairs finish early", "Column 1 begins", "Column 4 begins"});
    const size_t title = document.find(">Bridge repairs finish early<");
    ASSERT_NE(title, std::string::npos);
    const size_t start = document.rfind("<w:p>", title);
    const std::string paragraph = document.substr(start, title - start);
    ASSERT_EQ(paragraph.find("<w:framePr"), std::string::npos) << "the title stands in a frame";
    std::smatch margin;
    const std::string pageMargins = document.substr(document.find("<w:pgMar"));
    ASSERT_TRUE(std::regex_search(pageMargins, margin, std::regex("w:right=\"(\\d+)\"")));
    std::smatch indent;
    ASSERT_TRUE(std::regex_search(paragraph, indent, std::regex("<w:ind [^>]*w:right=\"(\\d+)\""))) << paragraph;
    // Twips from the page's right edge to where the title's lines end.
    const int end = std::stoi(margin[1].str()) + std::stoi(indent[1].str());
    EXPECT_GE(end, (2550 - photograph.left) * 1440 / 300) << "the title runs on under the photograph";
}

} // namespace EngineTesting

namespace EngineTesting {

// A letter page: a chart across both columns at the head of the page, with a scrap of short lines
// close beside its left edge at its height (its turned axis title, which the layout left out of the
// chart and read as text), its caption under it at the left, then two columns. The chart and its
// caption stand over both columns, the scrap's lines framed at their place, the columns in one
// section of two under them; one page. The scrap opened a section of its own that took the caption
// into the first column, which then ran over onto a second page.
TEST(PicturePagesFit, AScrapBesideAChartAcrossTheColumnsLeavesItsCaptionOverThem) {
    CExportFixture fixture({CTestPage{612, 792, "", false}});
    fixture.AddPicture(0, OxObj::CRect(640, 330, 1880, 1330));
    fixture.AddTextBlock(0, {{{526, 700, 557, 722}, "zs"},
                             {{526, 730, 557, 752}, "\u00A9"},
                             {{526, 760, 557, 782}, "\u00B0"},
                             {{526, 790, 557, 812}, "a"}});
    fixture.AddTextBlock(0, {{{527, 1470, 850, 1502}, "Boats by harbour wall."}});
    fixture.AddTextBlock(0, Lines(300, 1212, 1580, 3000, "Left column begins"), 0, true);
    fixture.AddTextBlock(0, Lines(1320, 2250, 1580, 3000, "Right column begins"), 0, true);
    const std::string docx = fixture.File("scrap.docx");
    ASSERT_EQ(fixture.Export(3, docx), 0u);
    const std::string document = ReadPackage(docx).at("word/document.xml");
    ExpectInOrder(TextsOf(document, "w:t"), {"Boats by harbour wall.", "Left column begins", "Right column begins"});
    const size_t caption = document.find("Boats by harbour wall.");
    const size_t left = document.find("Left column begins");
    ASSERT_NE(caption, std::string::npos);
    ASSERT_NE(left, std::string::npos);
    EXPECT_NE(document.substr(caption, left - caption).find("<w:sectPr>"), std::string::npos)
            << "the caption is in the columns' section";
    ExpectOneSectionOfColumns(document, "Left column begins", "Right column begins", 2);
    for (const char* scrap : {">zs<", ">\u00A9<", ">\u00B0<", ">a<"}) {
        ExpectFramed(document, scrap);
    }
    ExpectOnePage(fixture, docx);
}

// A photograph over the second and third of three columns that the layout read first after the
// running head and the page number, its caption under it, then the title and the text of the first
// column beside it, then the second and third columns under it. The columns stand left to right in
// one section of three, the photograph read after the first column and anchored over the other two;
// one page. Read first, the photograph opened a section of its own beside the first column, and the
// columns under it went into a second section below the whole first column.
TEST(PicturePagesFit, APhotographReadBeforeTheColumnBesideItKeepsTheThreeColumnsInOneSection) {
    CExportFixture fixture({CTestPage{612, 792, "", false}});
    fixture.AddTextBlock(0, {{{150, 110, 700, 140}, "THE ORCHESTRA YEAR"}}, 5);
    fixture.AddTextBlock(0, {{{2350, 110, 2400, 140}, "41"}}, 5);
    fixture.AddPicture(0, OxObj::CRect(925, 220, 2400, 1000));
    fixture.AddTextBlock(0, {{{927, 1020, 1800, 1052}, "Night over the bandstand."}});
    fixture.AddTextBlock(0, {{{150, 240, 820, 320}, "Brass in the park"}});
    fixture.AddTextBlock(0, ShortLines(150, 850, 400, 3100, "First column begins", "first "), 0, true);
    fixture.AddTextBlock(0, ShortLines(925, 1625, 1120, 3100, "Second column begins", "second "), 0, true);
    fixture.AddTextBlock(0, ShortLines(1700, 2400, 1120, 3100, "Third column begins", "third "), 0, true);
    const std::string docx = fixture.File("photo-over-columns.docx");
    ASSERT_EQ(fixture.Export(3, docx), 0u);
    const std::string document = ReadPackage(docx).at("word/document.xml");
    ExpectInOrder(TextsOf(document, "w:t"), {"Brass in the park", "First column begins", "Night over the bandstand.",
                                             "Second column begins", "Third column begins"});
    const size_t first = document.find("First column begins");
    const size_t picture = document.find("<w:drawing>");
    ASSERT_NE(picture, std::string::npos);
    EXPECT_LT(first, picture) << "the photograph is read before the first column";
    ExpectOneSectionOfColumns(document, "Brass in the park", "Third column begins", 3);
    ExpectOnePage(fixture, docx);
}

// A photograph over the second and third of three columns with its caption beside it, left of it at
// the head of the first column, and the first column under the caption: the caption ties the
// photograph to the text left of it, so the layout's order stands (the photograph, its caption, the
// first column). Read after the first column, the photograph came after the caption that heads
// that column, parted from it.
TEST(PicturePagesFit, APhotographWithItsCaptionBesideItKeepsTheLayoutOrder) {
    CExportFixture fixture({CTestPage{612, 792, "", false}});
    fixture.AddTextBlock(0, {{{170, 125, 625, 170}, "THE HILL TIMES"}}, 5);
    fixture.AddTextBlock(0, {{{205, 270, 1600, 355}, "New Paths Over the Hills"}});
    fixture.AddTextBlock(0, {{{205, 430, 455, 470}, "By Ruth Hill"}});
    fixture.AddPicture(0, OxObj::CRect(945, 550, 2340, 1335));
    fixture.AddTextBlock(0, {{{205, 1090, 550, 1120}, "Walkers on the old"},
                             {{205, 1135, 550, 1165}, "path above the farm,"},
                             {{205, 1180, 550, 1210}, "seen from the ridge."}});
    fixture.AddTextBlock(0, ShortLines(205, 860, 1285, 3030, "First column begins", "first "), 0, true);
    fixture.AddTextBlock(0, ShortLines(950, 1600, 1425, 3020, "Second column begins", "second "), 0, true);
    fixture.AddTextBlock(0, ShortLines(1690, 2340, 1425, 3020, "Third column begins", "third "), 0, true);
    const std::string docx = fixture.File("photo-with-side-caption.docx");
    ASSERT_EQ(fixture.Export(3, docx), 0u);
    const std::string document = ReadPackage(docx).at("word/document.xml");
    ExpectInOrder(document, {"By Ruth Hill", "<w:drawing>", "Walkers on the old", "First column begins",
                             "Second column begins", "Third column begins"});
    ExpectOnePage(fixture, docx);
}

} // namespace EngineTesting

namespace EngineTesting {

// A worn newspaper page: a headline across the three columns, a byline under it over the first
// column, a photograph over the second and third starting just under the byline's height with its
// caption under it, the first column running down from under the byline and the other two under the
// caption. The headline and byline are a section of their own over the columns; the white the
// photograph keeps over it ends below the byline, which the document sets across the photograph's
// width: reaching up past the byline, it pushed the byline, and the columns under it, below the
// photograph, and the first column ran over onto a second page.
TEST(PicturePagesFit, ABylineOverTheFirstColumnBesideThePhotographsWhiteKeepsThePageOnePage) {
    CExportFixture fixture({CTestPage{612, 792, "", false}});
    const OxObj::CRect photograph(934, 560, 2319, 1420);
    const OxObj::CRect byline(190, 480, 486, 526);
    fixture.AddTextBlock(0, {{{145, 131, 714, 180}, "THE RIVER GAZETTE"}}, 5);
    fixture.AddTextBlock(0, {{{188, 300, 1964, 390}, "Market Day Draws the Valley"}});
    fixture.AddTextBlock(0, {{byline, "By Jane Ford"}});
    fixture.AddTextBlock(0, ShortLines(190, 912, 590, 3075, "First column begins", "market stalls line "), 0, true);
    fixture.AddPicture(0, photograph);
    fixture.AddTextBlock(0, {{{950, 1450, 1664, 1497}, "Stalls along the river."}}, 2);
    fixture.AddTextBlock(0, ShortLines(953, 1622, 1560, 3051, "Second column begins", "second "), 0, true);
    fixture.AddTextBlock(0, ShortLines(1682, 2352, 1560, 3037, "Third column begins", "third "), 0, true);
    fixture.AddTextBlock(0, {{{203, 3152, 511, 3201}, "The River Gazette"}}, 5);
    const std::string docx = fixture.File("byline-beside-white.docx");
    ASSERT_EQ(fixture.Export(3, docx), 0u);
    const std::string document = ReadPackage(docx).at("word/document.xml");
    ExpectInOrder(TextsOf(document, "w:t"), {"Market Day Draws the Valley", "By Jane Ford", "First column begins",
                                             "Stalls along the river.", "Second column begins", "Third column begins"});
    ExpectOneSectionOfColumns(document, "First column begins", "Third column begins", 3);
    ASSERT_EQ(Count(document, "<wp:anchor "), 1);
    const size_t anchor = document.find("<wp:anchor ");
    const std::string tag = document.substr(anchor, document.find('>', anchor) - anchor);
    std::smatch distT;
    ASSERT_TRUE(std::regex_search(tag, distT, std::regex("distT=\"(\\d+)\""))) << tag;
    constexpr int emuPerPixel = 914400 / 300;
    EXPECT_GE(photograph.top - std::stoll(distT[1].str()) / emuPerPixel, byline.bottom)
            << "the white over the photograph reaches up past the byline";
    ExpectOnePage(fixture, docx);
}

} // namespace EngineTesting

namespace EngineTesting {

// A magazine page: a title, a byline under it or not, close over photographs across the page (one
// or two side by side), a caption under them and two columns under it. The document sets the
// title's box from the top margin at the title's ink top, lower than on the page by what the box
// reaches above the ink: the title's (or the byline's) box reached into the photographs, and the
// readers set it under them. In LibreOffice the title and the byline stay over the photographs.
TEST(PicturePagesFit, ATitleCloseOverPhotographsAcrossThePageStaysOverThem) {
    struct CCase {
        const char* Name;
        std::vector<CFixtureLine> Head; // the title and the byline, one paragraph each
        std::vector<OxObj::CRect> Photographs;
    };
    const CCase cases[] = {
            {"a title over two photographs",
             {{{560, 250, 1990, 325}, "Two views of the harbour"}},
             {OxObj::CRect(470, 350, 1350, 930), OxObj::CRect(1450, 350, 2080, 930)}},
            {"a title and a byline over one photograph",
             {{{600, 250, 1900, 325}, "Speaker visits the town"}, {{950, 352, 1550, 392}, "by our science desk"}},
             {OxObj::CRect(600, 410, 1900, 1500)}},
    };
    for (const CCase& each : cases) {
        SCOPED_TRACE(each.Name);
        CExportFixture fixture({CTestPage{612, 792, "", false}});
        for (const CFixtureLine& line : each.Head) {
            fixture.AddTextBlock(0, {line});
        }
        int photographsBottom = 0;
        for (const OxObj::CRect& photograph : each.Photographs) {
            fixture.AddPicture(0, photograph);
            photographsBottom = std::max(photographsBottom, photograph.bottom);
        }
        fixture.AddTextBlock(0, {{{900, photographsBottom + 30, 1650, photographsBottom + 70}, "Seen from the quay."}},
                             2);
        fixture.AddTextBlock(0, Lines(300, 1225, photographsBottom + 150, 3000, "Left column begins"), 0, true);
        fixture.AddTextBlock(0, Lines(1325, 2250, photographsBottom + 150, 3000, "Right column begins"), 0, true);
        const std::string docx = fixture.File("title-over-photographs.docx");
        ASSERT_EQ(fixture.Export(3, docx), 0u);
        if (!CResultRenderer::CanRender(docx)) {
            GTEST_SKIP() << "LibreOffice or pdftoppm is not installed";
        }
        const CRenderedResult result = CResultRenderer::Render(docx, fixture.File("rendered"));
        ASSERT_EQ(result.Error, "");
        EXPECT_EQ(result.PageCount, 1);
        const std::vector<CPdfWord> words = PdfWords(result.Pdf);
        constexpr double pointsPerPixel = 72.0 / 300;
        const double photographsTop = each.Photographs.front().top * pointsPerPixel;
        for (const CFixtureLine& line : each.Head) {
            const std::string first = line.Text.substr(0, line.Text.find(' '));
            const CPdfWord* word = FindPdfWord(words, first);
            ASSERT_NE(word, nullptr) << first;
            EXPECT_LT(word->Top, photographsTop) << first << " is set under the photographs";
            EXPECT_NEAR(word->Top, line.Rect.top * pointsPerPixel, 6) << first << " is not at its place";
        }
        const CPdfWord* column = FindPdfWord(words, "Left");
        ASSERT_NE(column, nullptr);
        EXPECT_GE(column->Top, photographsBottom * pointsPerPixel);
    }
}

} // namespace EngineTesting

namespace EngineTesting {

// A letter page of three columns that fill its height: a title in a large size framed over the first
// two, the third column beside it, a photograph across the last two with the columns' text over and
// under it, and its caption. The title's line, as the document's face sets it, reaches past its ink:
// the columns under it start under that foot, where the page starts them, not a few points lower
// (a column that fills the page then runs a line lower, its last line over the photograph is
// pushed under it and the column runs onto a second page).
TEST(PicturePagesFit, ColumnsUnderATitleInALargeSizeStartWhereThePageStartsThem) {
    static constexpr int thirds[3][2] = {{185, 864}, {924, 1600}, {1660, 2340}};
    auto column = [](int c, int top, int bottom, const std::string& first) {
        std::vector<CFixtureLine> result;
        for (int y = top; y + 34 <= bottom; y += 50) {
            const std::string text = y == top ? first : "the market stalls " + std::to_string((y - top) / 50);
            result.push_back({{thirds[c][0], y, thirds[c][1] - 40, y + 34}, text});
        }
        return result;
    };
    const OxObj::CRect photograph(945, 1264, 2340, 2056);
    CExportFixture fixture({CTestPage{612, 792, "", false}});
    fixture.AddTextBlock(0, {{{190, 225, 1500, 336}, "Night Trains Return"}});
    fixture.AddTextBlock(0, column(0, 421, 3030, "Westward column"), 0, true);
    fixture.AddTextBlock(0, column(1, 421, 1220, "Middle column"), 0, true);
    fixture.AddPicture(0, photograph);
    fixture.AddTextBlock(0, {{{1140, 2080, 1700, 2112}, "The sleeper at dusk."}}, 2);
    fixture.AddTextBlock(0, column(1, 2160, 3030, "Middle goes on"), 0, true);
    fixture.AddTextBlock(0, column(2, 225, 1220, "Eastward column"), 0, true);
    fixture.AddTextBlock(0, column(2, 2160, 3030, "Eastward goes on"), 0, true);
    const std::string docx = fixture.File("title-over-columns.docx");
    ASSERT_EQ(fixture.Export(3, docx), 0u);
    const std::string document = ReadPackage(docx).at("word/document.xml");
    ExpectInOrder(TextsOf(document, "w:t"),
                  {"Night Trains Return", "Westward column", "Middle column", "Middle goes on", "Eastward column"});
    if (!CResultRenderer::CanRender(docx) || !HasProgram("pdftotext")) {
        GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
    }
    const CRenderedResult result = CResultRenderer::Render(docx, fixture.File("rendered"));
    ASSERT_EQ(result.Error, "");
    EXPECT_EQ(result.PageCount, 1);
    const std::vector<CPdfWord> words = PdfWords(result.Pdf);
    // Points: the title's ink ends at 81 points from the page's top, the first lines' ink under it
    // starts at 101.
    for (const char* word : {"Westward", "Middle"}) {
        const CPdfWord* found = FindPdfWord(words, word);
        ASSERT_NE(found, nullptr) << word;
        EXPECT_GT(found->Top, 81) << word;
        EXPECT_LT(found->Top, 101) << word;
    }
}

} // namespace EngineTesting
