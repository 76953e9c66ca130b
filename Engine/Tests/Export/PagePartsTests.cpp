// Parts of a page that are not the body's flow: the line numbers down the
// margin of pleading paper stay one number a line beside the body; the two
// pages of an open book come out each in its own reading order, the left one
// first; the lines of text inside a picture stay with the picture; a box set
// into the text stands in a frame with the text around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "ExportFixture.h"
#include "Host/Layout.h"
#include "ResultRenderer.h"

namespace EngineTesting {

namespace {

constexpr int numberCount = 28;
constexpr int firstLineTop = 250;
constexpr int linePitch = 100;
constexpr int lineHeight = 48;
// The pleading page's lines: ink as high as 11.5-point text's (the fixture's
// letters all take the line's height).
constexpr int pleadingLineHeight = 36;
constexpr int numbersRight = 240;
constexpr int bodyLeft = 360;
constexpr int bodyRight = 2250;

const char* const prose[] = {"the parties agree that the terms below shall bind them and their heirs",
                             "from the day this paper is signed until the court orders otherwise and",
                             "every payment named here falls due on the first day of each month"};

std::string BodyLine(int i) { return "Line" + std::to_string(i + 1) + " " + prose[i % 3]; }

// Pleading paper: the numbers 1..28 right-aligned before the body, one at
// each line's height, as one block (one paragraph of the host text, as the
// recogniser gives it), and the double-spaced body beside them.
void AddPleadingPage(CExportFixture& fixture, int numberType) {
    std::vector<CFixtureLine> numbers;
    std::vector<CFixtureLine> body;
    for (int i = 0; i < numberCount; i++) {
        const int top = firstLineTop + i * linePitch;
        const std::string number = std::to_string(i + 1);
        const int bottom = top + pleadingLineHeight;
        numbers.push_back({{numbersRight - 28 * static_cast<int>(number.size()), top, numbersRight, bottom}, number});
        body.push_back({{bodyLeft, top, bodyRight, bottom}, BodyLine(i)});
    }
    fixture.AddTextBlock(0, numbers, numberType, true);
    fixture.AddTextBlock(0, body, 0, true);
}

struct CNumberingCase {
    const char* Name;
    int NumberType; // 8: marked by the layout; 0: a block of numbers alone
};

const CNumberingCase numberingCases[] = {{"marked", 8}, {"unmarked", 0}};

} // namespace

TEST(PageParts, PleadingNumbersStandOneALineInFramesBesideTheBody) {
    for (const CNumberingCase& each : numberingCases) {
        SCOPED_TRACE(each.Name);
        CExportFixture fixture({{612, 792, "", false}});
        AddPleadingPage(fixture, each.NumberType);
        const std::string path = fixture.File(std::string(each.Name) + ".docx");
        ASSERT_EQ(fixture.Export(3, path), 0u);
        const std::string document = ReadPackage(path).at("word/document.xml");
        // Each number is a paragraph of its own in a frame at its height; the
        // body is one column whose left margin is the body's edge.
        const std::vector<std::string> paragraphs = ParagraphTexts(document);
        for (int n = 1; n <= numberCount; n++) {
            EXPECT_EQ(std::count(paragraphs.begin(), paragraphs.end(), std::to_string(n)), 1) << n;
        }
        EXPECT_EQ(Count(document, "<w:framePr"), numberCount);
        const std::regex frameTop("<w:framePr [^>]*w:y=\"([0-9]+)\"");
        std::vector<int> tops;
        for (std::sregex_iterator match(document.begin(), document.end(), frameTop), end; match != end; ++match) {
            tops.push_back(std::stoi((*match)[1].str()));
        }
        ASSERT_EQ(tops.size(), static_cast<size_t>(numberCount));
        for (int i = 0; i < numberCount; i++) {
            EXPECT_NEAR(tops[i], (firstLineTop + i * linePitch) * 1440.0 / 300, 2) << i;
        }
        EXPECT_EQ(Count(document, "<w:cols w:num=\"2\""), 0);
        EXPECT_NE(document.find("w:left=\"" + std::to_string(bodyLeft * 1440 / 300) + "\""), std::string::npos);
        ExpectInOrder(TextsOf(document, "w:t"), {BodyLine(0), BodyLine(27)});
    }
}

TEST(PageParts, PleadingNumbersStayOneALineInRtfHtmlAndFlowingText) {
    struct CCase {
        int Format;
        const char* Name;
        const char* Frame; // how the format opens a number's frame
    };
    for (const CCase& each :
         {CCase{0, "pleading.rtf", "\\phpg\\pvpg"}, CCase{14, "pleading.html", "class=\"frame\""}}) {
        SCOPED_TRACE(each.Name);
        CExportFixture fixture({{612, 792, "", false}});
        AddPleadingPage(fixture, 8);
        const std::string path = fixture.File(each.Name);
        ASSERT_EQ(fixture.Export(each.Format, path), 0u);
        const std::string text = ReadFile(path);
        EXPECT_EQ(Count(text, each.Frame), numberCount);
        EXPECT_EQ(Count(text, "1 2 3"), 0);
    }
    CExportFixture fixture({{612, 792, "", false}});
    AddPleadingPage(fixture, 8);
    fixture.Batch()->GetOptions()->GetExportParams()->GetWordProcessorGroup()->SetLayoutValue(ELV_WordStream);
    const std::string path = fixture.File("flowing.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    const std::string document = ReadPackage(path).at("word/document.xml");
    EXPECT_EQ(Count(document, "<w:framePr"), 0);
    const std::vector<std::string> paragraphs = ParagraphTexts(document);
    for (int n = 1; n <= numberCount; n++) {
        EXPECT_EQ(std::count(paragraphs.begin(), paragraphs.end(), std::to_string(n)), 1) << n;
    }
}

// What a user sees in LibreOffice: one page, each number alone at its
// line's height left of the body, and no word of the body beside the numbers.
TEST(PageParts, PleadingPageRendersWithTheNumbersAtTheirLines) {
    CExportFixture fixture({{612, 792, "", false}});
    AddPleadingPage(fixture, 8);
    const std::string path = fixture.File("pleading.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    if (!CResultRenderer::CanRender(path)) {
        GTEST_SKIP() << "LibreOffice or pdftoppm is not installed";
    }
    const CRenderedResult rendered = CResultRenderer::Render(path, fixture.File("rendered"));
    ASSERT_EQ(rendered.Error, "");
    EXPECT_EQ(rendered.PageCount, 1);
    const double points = 72.0 / 300;
    int numbers = 0;
    for (const CPdfWord& word : PdfWords(rendered.Pdf)) {
        if (word.Left < bodyLeft * points - 6) {
            const int number = std::stoi(word.Text.empty() || !isdigit(word.Text[0]) ? "0" : word.Text);
            ASSERT_GE(number, 1) << "a word of the body beside the numbers: " << word.Text;
            const double lineTop = (firstLineTop + (number - 1) * linePitch) * points;
            EXPECT_NEAR(word.Top, lineTop, 6) << word.Text;
            EXPECT_LE(word.Right, numbersRight * points + 6) << word.Text;
            numbers++;
        }
    }
    EXPECT_EQ(numbers, numberCount);
}

namespace {

constexpr int spreadSplit = 2550;

std::vector<CFixtureLine> PageLines(int left, const std::string& side) {
    std::vector<CFixtureLine> lines;
    for (int i = 0; i < 6; i++) {
        const int top = 450 + i * 75;
        lines.push_back(
                {{left, top, left + 1950, top + lineHeight}, side + std::to_string(i + 1) + " " + prose[i % 3]});
    }
    return lines;
}

// An open book: on each page a heading, a body and a page number at its
// foot, the lines of both pages at the same heights; the layout gives the
// left page's blocks first and the split between the pages.
void AddSpread(CExportFixture& fixture) {
    for (const auto& [left, side] : {std::pair{300, std::string("Left")}, {2850, std::string("Right")}}) {
        fixture.AddTextBlock(0, {{{left, 300, left + 1100, 360}, side + " page heading"}});
        fixture.AddTextBlock(0, PageLines(left, side), 0, true);
        fixture.AddTextBlock(0, {{{left + 950, 3000, left + 1000, 3048}, side == "Left" ? "12" : "13"}});
    }
    OxObj::CPtr<IExtendedLayoutInfo> info =
            OxObj::CastObject<IExtendedLayoutInfo>(fixture.Page(0)->GetLayoutPage()->GetLayout()->GetExtendedInfo());
    info->SetSplitPosition(spreadSplit);
}

const std::vector<std::string> spreadOrder = {"Left page heading",  "Left1",  "Left6",  "12",
                                              "Right page heading", "Right1", "Right6", "13"};

} // namespace

TEST(PageParts, TwoFacingPagesComeOutEachInItsOwnReadingOrder) {
    for (const bool flowing : {false, true}) {
        SCOPED_TRACE(flowing ? "flowing" : "layout kept");
        CExportFixture fixture({{1224, 792, "", false}});
        AddSpread(fixture);
        if (flowing) {
            fixture.Batch()->GetOptions()->GetExportParams()->GetWordProcessorGroup()->SetLayoutValue(ELV_WordStream);
        }
        const std::string path = fixture.File("spread.docx");
        ASSERT_EQ(fixture.Export(3, path), 0u);
        const std::string document = ReadPackage(path).at("word/document.xml");
        ExpectInOrder(TextsOf(document, "w:t"), spreadOrder);
        for (const std::string& paragraph : ParagraphTexts(document)) {
            EXPECT_FALSE(paragraph.find("Left") != std::string::npos && paragraph.find("Right") != std::string::npos)
                    << paragraph;
        }
        // With the layout kept the pages are the two columns of one section,
        // and the page numbers at their feet stand in frames where they are.
        EXPECT_EQ(Count(document, "<w:cols w:num=\"2\""), flowing ? 0 : 1);
        EXPECT_EQ(Count(document, "<w:framePr"), flowing ? 0 : 2);
        EXPECT_EQ(Count(document, "<w:sectPr>"), 1);
    }
    // The plain text reads the same way.
    CExportFixture fixture({{1224, 792, "", false}});
    AddSpread(fixture);
    const std::string path = fixture.File("spread.txt");
    ASSERT_EQ(fixture.Export(10, path), 0u);
    ExpectInOrder(ReadFile(path), spreadOrder);
}

namespace {

const OxObj::CRect chart(300, 700, 1500, 1500);

// A picture with two lines of text inside it (the layout gives them after
// everything else), the body above and below it.
void AddPictureWithText(CExportFixture& fixture) {
    fixture.AddTextBlock(0, {{{300, 450, 2250, 498}, "Body above the chart"}});
    fixture.AddPicture(0, chart);
    fixture.AddTextBlock(0, {{{300, 1700, 2250, 1748}, "Body below the chart"}});
    fixture.AddTextBlock(0, {{{400, 800, 900, 848}, "Flow in spring"}}, 7);
    fixture.AddTextBlock(0, {{{400, 1300, 900, 1348}, "Flow in autumn"}}, 7);
}

} // namespace

TEST(PageParts, TextInsideAPictureStaysWithThePicture) {
    // The layout kept: the picture shows its text, which is its description
    // and not a paragraph of the flow.
    {
        CExportFixture fixture({{612, 792, "", false}});
        AddPictureWithText(fixture);
        const std::string path = fixture.File("chart.docx");
        ASSERT_EQ(fixture.Export(3, path), 0u);
        const std::string document = ReadPackage(path).at("word/document.xml");
        EXPECT_NE(document.find("descr=\"Flow in spring Flow in autumn\""), std::string::npos);
        EXPECT_EQ(Count(TextsOf(document, "w:t"), "Flow in"), 0);
        const std::string html = fixture.File("chart.html");
        ASSERT_EQ(fixture.Export(14, html), 0u);
        EXPECT_EQ(Count(ReadFile(html), "alt=\"Flow in spring Flow in autumn\""), 1);
    }
    // Flowing text: the lines follow the picture, one a paragraph, before the body below.
    CExportFixture fixture({{612, 792, "", false}});
    AddPictureWithText(fixture);
    fixture.Batch()->GetOptions()->GetExportParams()->GetWordProcessorGroup()->SetLayoutValue(ELV_WordStream);
    const std::string path = fixture.File("flowing.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    const std::string document = ReadPackage(path).at("word/document.xml");
    const size_t picture = document.find("<wp:inline");
    ASSERT_NE(picture, std::string::npos);
    EXPECT_GT(document.find("Flow in spring"), picture);
    ExpectInOrder(document.substr(picture),
                  {"Flow in spring</w:t></w:r></w:p>", "Flow in autumn</w:t></w:r></w:p>", "Body below the chart"});
}

TEST(PageParts, ABoxInsideTheTextIsAFrameWithTheTextAroundIt) {
    CExportFixture fixture({{612, 792, "", false}});
    std::vector<CFixtureLine> above;
    std::vector<CFixtureLine> beside;
    std::vector<CFixtureLine> below;
    for (int i = 0; i < 4; i++) {
        above.push_back({{300, 450 + i * 75, 2250, 498 + i * 75}, "Above" + std::to_string(i) + " " + prose[i % 3]});
        beside.push_back({{300, 800 + i * 75, 1500, 848 + i * 75}, "Beside" + std::to_string(i) + " " + prose[i % 3]});
        below.push_back({{300, 1150 + i * 75, 2250, 1198 + i * 75}, "Below" + std::to_string(i) + " " + prose[i % 3]});
    }
    fixture.AddTextBlock(0, above, 0, true);
    fixture.AddTextBlock(0, beside, 0, true);
    fixture.AddTextBlock(0, {{{1600, 800, 2250, 848}, "Box heading"}, {{1600, 875, 2250, 923}, "the box text"}});
    fixture.AddTextBlock(0, below, 0, true);
    const std::string path = fixture.File("box.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    const std::string document = ReadPackage(path).at("word/document.xml");
    // One section of one column, the box in a frame at its place.
    EXPECT_EQ(Count(document, "<w:sectPr>"), 1);
    EXPECT_EQ(Count(document, "w:type=\"column\""), 0);
    const std::regex frame("<w:framePr [^>]*w:x=\"([0-9]+)\" w:y=\"([0-9]+)\"");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(document, found, frame));
    EXPECT_NEAR(std::stoi(found[1].str()), 1600 * 1440 / 300, 100);
    EXPECT_NEAR(std::stoi(found[2].str()), 800 * 1440 / 300, 10);
    ExpectInOrder(TextsOf(document, "w:t"), {"Above0", "Beside3", "Box heading", "Below0"});
}

// Two columns of 60 and 40 % of the text's width, as long as each other,
// with text across the page above and below: two columns, not a box.
TEST(PageParts, ANarrowColumnAsLongAsItsNeighbourStaysAColumn) {
    CExportFixture fixture({{612, 792, "", false}});
    std::vector<CFixtureLine> above;
    std::vector<CFixtureLine> wide;
    std::vector<CFixtureLine> narrow;
    std::vector<CFixtureLine> below;
    for (int i = 0; i < 4; i++) {
        above.push_back({{300, 450 + i * 75, 2250, 498 + i * 75}, "Above" + std::to_string(i) + " " + prose[i % 3]});
        below.push_back({{300, 1350 + i * 75, 2250, 1398 + i * 75}, "Below" + std::to_string(i) + " " + prose[i % 3]});
    }
    for (int i = 0; i < 6; i++) {
        wide.push_back({{300, 800 + i * 75, 1420, 848 + i * 75}, "Wide" + std::to_string(i) + " " + prose[i % 3]});
        narrow.push_back(
                {{1520, 800 + i * 75, 2250, 848 + i * 75}, "Narrow" + std::to_string(i) + " the parties agree"});
    }
    fixture.AddTextBlock(0, above, 0, true);
    fixture.AddTextBlock(0, wide, 0, true);
    fixture.AddTextBlock(0, narrow, 0, true);
    fixture.AddTextBlock(0, below, 0, true);
    const std::string path = fixture.File("sixty.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    const std::string document = ReadPackage(path).at("word/document.xml");
    EXPECT_EQ(Count(document, "<w:cols w:num=\"2\""), 1);
    EXPECT_EQ(Count(document, "<w:framePr"), 0);
    ExpectInOrder(TextsOf(document, "w:t"), {"Above3", "Wide0", "Wide5", "Narrow0", "Narrow5", "Below0"});
}


namespace {

// Whether the paragraph that holds the text stands in a frame.
bool IsFramed(const std::string& document, const std::string& text) {
    const size_t at = document.find(text);
    const size_t start = document.rfind("<w:p>", at);
    if (at == std::string::npos || start == std::string::npos) {
        ADD_FAILURE() << text << " is not in the document";
        return false;
    }
    return document.substr(start, at - start).find("<w:framePr") != std::string::npos;
}

} // namespace

// A running head with the page number at its right end, a one-line title
// under it over part of the page, and two columns: the head and the page
// number side by side are no columns whose foot the title is. The title
// heads the columns in the flow, the page number stands in a frame where it
// is, and the two columns are one section.
TEST(PageParts, ATitleUnderTheRunningHeadAndItsPageNumberIsNoLineOfThePagesFoot) {
    CExportFixture fixture({{612, 792, "", false}});
    fixture.AddTextBlock(0, {{{246, 123, 677, 156}, "COUNTRY LIFE"}});
    fixture.AddTextBlock(0, {{{2275, 130, 2314, 155}, "23"}});
    fixture.AddTextBlock(0, {{{243, 284, 1506, 386}, "Walls of the Valley"}});
    std::vector<CFixtureLine> left;
    std::vector<CFixtureLine> right;
    for (int i = 0; i < 30; i++) {
        const int top = 484 + i * 85;
        left.push_back({{244, top, 1228, top + 48}, "Left" + std::to_string(i) + " the walls of the old valley"});
        right.push_back({{1332, top, 2316, top + 48}, "Right" + std::to_string(i) + " the walls of the old valley"});
    }
    fixture.AddTextBlock(0, left);
    fixture.AddTextBlock(0, right);
    const std::string path = fixture.File("head.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    const std::string document = ReadPackage(path).at("word/document.xml");
    EXPECT_TRUE(IsFramed(document, ">23<")) << "the page number is in the flow";
    EXPECT_FALSE(IsFramed(document, "Walls of the Valley"));
    EXPECT_EQ(Count(document, "<w:cols w:num=\"2\""), 1);
    ExpectInOrder(TextsOf(document, "w:t"), {"COUNTRY LIFE", "Walls of the Valley", "Left0", "Left29", "Right0"});
    const size_t columns = document.find("Left0");
    ASSERT_NE(columns, std::string::npos);
    EXPECT_EQ(document.find(">23<", columns), std::string::npos) << "the page number is read in the columns";
}

} // namespace EngineTesting
