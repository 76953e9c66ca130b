// Frames out of the text flow hold their lines in the document's face: a
// title whose face sets wider than the page's keeps its one line (LibreOffice
// gives a frame without a width no more than its column), a frame is never
// wider than the page leaves it, and a frame across columns keeps the next
// column's text below its foot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "Export/DocxWriter.h"
#include "Export/ExportParamsImpl.h"
#include "Export/RtfWriter.h"
#include "Export/Model/PageLayout.h"
#include "Export/Model/ParagraphFinder.h"
#include "Export/Model/TextWidthMeter.h"
#include "ExportFixture.h"
#include "PageScan.h"
#include "ResultRenderer.h"

namespace EngineTesting {

using namespace Engine::Export;

namespace {

constexpr int dpi = 300;
constexpr int pageWidth = 2550;
constexpr int pageHeight = 3300;
const char* const title = "Orchards Recover After the Storm";

CDocParagraph Paragraph(const OxObj::CRect& rect, const std::string& text, double size) {
    CDocParagraph paragraph;
    CDocLine line;
    line.Rect = rect;
    line.FontSize = size;
    CDocWord word;
    word.Text = std::u16string(text.begin(), text.end());
    word.Rect = rect;
    line.Words.push_back(word);
    paragraph.Lines.push_back(line);
    paragraph.Rect = rect;
    paragraph.FontSize = size;
    return paragraph;
}

// A framed paragraph of one line that keeps its line, at the frame's place.
CDocParagraph Framed(const OxObj::CRect& frame, const std::string& text, double size, bool bold) {
    CDocParagraph paragraph = Paragraph(frame, text, size);
    paragraph.Frame = frame;
    paragraph.KeepsLines = true;
    paragraph.Bold = bold;
    return paragraph;
}

// A photograph anchored at its place on the page, drawn there in grey (a PNG of one pixel): a
// picture without pixels is left out of the document and would push no text in the readers.
CDocPicture AnchoredPhoto(const OxObj::CRect& rect) {
    static const char grey[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\0\0\0\0\x3a\x7e\x9b\x55\0\0\0\n"
                               "IDAT\x78\x9c\x63\x68\0\0\0\x82\0\x81\x77\xcd\x72\xb6\0\0\0\0IEND\xae\x42\x60\x82";
    CDocPicture photo;
    photo.Rect = rect;
    photo.Anchored = true;
    photo.Png.assign(grey, sizeof grey - 1);
    photo.Width = 1;
    photo.Height = 1;
    return photo;
}

// A page of the fixture's size and resolution with nothing on it.
CDocPage EmptyPage() {
    CDocPage page;
    page.Width = pageWidth;
    page.Height = pageHeight;
    page.Resolution = dpi;
    return page;
}

// A section of one column of the rectangle, its title at the column's top left as wide as `titleRight`
// reaches, added to the page.
void AddTitleSection(CDocPage& page, const OxObj::CRect& column, int titleRight, const std::string& title,
                     double size) {
    CDocSection head;
    head.Columns.resize(1);
    head.Columns[0].Rect = column;
    head.Columns[0].Items.emplace_back(Paragraph({column.left, column.top, titleRight, column.bottom}, title, size));
    head.Rect = column;
    page.Sections.push_back(head);
}

CDocPage OneSectionPage(std::vector<CDocColumn> columns) {
    CDocPage page = EmptyPage();
    CDocSection section;
    for (const CDocColumn& column : columns) {
        section.Rect.Union(section.Rect, column.Rect);
    }
    section.Columns = std::move(columns);
    page.Sections.push_back(std::move(section));
    return page;
}

} // namespace

// A paragraph of lines one pitch apart, each spread over the rectangle's width.
CDocParagraph Lines(const OxObj::CRect& first, int count, int pitch, const std::string& text, double size) {
    CDocParagraph paragraph = Paragraph(first, text, size);
    for (int i = 1; i < count; i++) {
        const OxObj::CRect rect(first.left, first.top + i * pitch, first.right, first.bottom + i * pitch);
        paragraph.Lines.push_back(Paragraph(rect, text, size).Lines[0]);
        paragraph.Rect.Union(paragraph.Rect, rect);
    }
    return paragraph;
}

// The words of the page written as a DOCX and laid out by LibreOffice, which sets it on one page;
// nothing where LibreOffice or pdftotext is not installed.
std::optional<std::vector<CPdfWord>> WordsOfDocxOnOnePage(const CDocPage& page, CScratchFolder& folder) {
    CDocument document;
    document.Pages.push_back(page);
    const std::string written = folder.File("page.docx");
    CDocxWriter::Write(document, CExportOptions()).Write(written, written);
    if (!CResultRenderer::CanRender(written) || !HasProgram("pdftotext")) {
        return std::nullopt;
    }
    const CRenderedResult result = CResultRenderer::Render(written, folder.File("docx"));
    EXPECT_EQ(result.Error, "");
    EXPECT_EQ(result.PageCount, 1);
    return PdfWords(result.Pdf);
}

// The DOC that LibreOffice converts the DOCX at source (named "source.docx") into, in the folder;
// "" where the conversion fails.
std::string ConvertedToDoc(const std::string& source, CScratchFolder& folder) {
    int status = 0;
    // A profile of its own: a LibreOffice already running for the user would take the
    // conversion over, or refuse it while it holds the user's profile.
    CResultRenderer::Run({"soffice", "-env:UserInstallation=file://" + folder.File("profile"), "--headless",
                          "--norestore", "--convert-to", "doc", "--outdir", folder.Path(), source},
                         status);
    return status == 0 ? folder.File("source.doc") : "";
}

// The page written as a DOCX and rendered by LibreOffice; for the DOC, written with frames of their
// own width and converted to a DOC first, as a conversion to DOC does. Nothing where LibreOffice is
// not installed; a result with an error where the conversion to DOC fails.
std::optional<CRenderedResult> RenderedAsDocxOrDoc(const CDocPage& page, bool doc, CScratchFolder& folder) {
    CDocument document;
    document.Pages.push_back(page);
    CExportOptions options;
    options.FramesOfOwnWidth = doc;
    const std::string source = folder.File("source.docx");
    CDocxWriter::Write(document, options).Write(source, source);
    if (!CResultRenderer::CanRender(source)) {
        return std::nullopt;
    }
    const std::string written = doc ? ConvertedToDoc(source, folder) : source;
    if (written.empty()) {
        CRenderedResult failed;
        failed.Error = "the conversion to DOC failed";
        return failed;
    }
    return CResultRenderer::Render(written, folder.File(doc ? "doc" : "docx"));
}

// The page written as an RTF and rendered by LibreOffice; nothing where LibreOffice is not installed.
std::optional<CRenderedResult> RenderedAsRtf(const CDocPage& page, CScratchFolder& folder) {
    CDocument document;
    document.Pages.push_back(page);
    const std::string source = folder.File("source.rtf");
    std::ofstream(source, std::ios::binary) << CRtfWriter::Write(document, CExportOptions());
    if (!CResultRenderer::CanRender(source)) {
        return std::nullopt;
    }
    return CResultRenderer::Render(source, folder.File("rtf"));
}

// A title (or other text) over the first of two columns, a photograph across both under it anchored
// with it, the first column's text from 1390 and the second's from secondTop, each 20 lines.
CDocPage PhotoAcrossTwoColumnsPage(const OxObj::CRect& over, const OxObj::CRect& photo, int secondTop) {
    std::vector<CDocColumn> placed(2);
    placed[0].Rect = OxObj::CRect(200, 300, 1200, 3000);
    placed[0].Items.emplace_back(Paragraph(over, "Night works on the quay", 24));
    placed[0].Items.emplace_back(AnchoredPhoto(photo));
    placed[0].Items.emplace_back(Lines({200, 1390, 1200, 1420}, 20, 50, "fishermen quay rents fund", 10));
    placed[1].Rect = OxObj::CRect(1300, secondTop, 2300, 3000);
    placed[1].Items.emplace_back(
            Lines({1300, secondTop, 2300, secondTop + 30}, 20, 50, "among small debate frozen", 10));
    return OneSectionPage(placed);
}

// A page of a title over three columns, a photograph over the second and third anchored with the
// title, and its caption in the white beside it, over the first column (the page's other items,
// the byline and the columns' text, as a magazine sets them).
CDocPage SideCaptionPage() {
    CDocPage page = EmptyPage();
    CDocSection head;
    head.Columns.resize(1);
    head.Columns[0].Rect = OxObj::CRect(200, 270, 2340, 470);
    head.Columns[0].Items.emplace_back(Paragraph({200, 270, 1600, 356}, "New Paths Over the Hills", 24));
    head.Columns[0].Items.emplace_back(Paragraph({200, 431, 460, 470}, "By Ruth Hill", 9));
    CDocParagraph caption = Lines({207, 1089, 557, 1122}, 3, 45, "Walkers on the ridge", 8);
    caption.Frame = caption.Rect;
    caption.KeepsLines = true;
    caption.Caption = true;
    head.Columns[0].Items.emplace_back(caption);
    CDocPicture photo;
    photo.Rect = OxObj::CRect(944, 549, 2339, 1337);
    photo.Anchored = true;
    head.Columns[0].Items.emplace_back(photo);
    head.Rect = head.Columns[0].Rect;
    page.Sections.push_back(head);
    CDocSection columns;
    const std::vector<std::tuple<int, int, int>> columnPlaces = {
            {208, 868, 1277}, {948, 1608, 1423}, {1688, 2348, 1419}};
    for (const auto& [left, right, top] : columnPlaces) {
        CDocColumn column;
        column.Rect = OxObj::CRect(left, top, right, 3030);
        column.Items.emplace_back(Lines({left, top, right, top + 30}, 12, 50, "market stone bridge over", 9.5));
        columns.Rect.Union(columns.Rect, column.Rect);
        columns.Columns.push_back(column);
    }
    page.Sections.push_back(columns);
    CPageLayout::Place(page);
    return page;
}

// The frame's width in the document: the widest of its lines in the
// document's face (with a little slack), never less than the frame on the
// page and never past the page's right edge; a frame that keeps its lines
// within its column's width is left to the reader (0).
TEST(FrameWidth, AFrameHoldsItsLinesInTheDocumentFace) {
    struct Case {
        const char* name;
        OxObj::CRect frame;
        const char* text;
        int expected; // -1: at least the line as the document's face sets it; -2: to the page's edge
    };
    const std::vector<Case> cases = {
            {"title wider in its face than its frame and its column", {270, 255, 1170, 345}, title, -1},
            {"short line in a frame wider than its column", {270, 255, 1800, 345}, "Storm", 1530},
            {"short line within its column", {270, 255, 800, 345}, "Storm", 0},
            {"title at the right margin, wider than its column", {1700, 255, 2300, 345}, title, -2},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // The frame's column: the page's one, or the narrow right one of two beside a column of text.
        const bool right = each.expected == -2;
        CDocColumn text;
        text.Rect = OxObj::CRect(250, 250, 1250, 3000);
        text.Items.emplace_back(Paragraph({250, 500, 1250, 540}, "the column's text under the title", 10));
        CDocColumn framing;
        framing.Rect = right ? OxObj::CRect(1700, 250, 2300, 3000) : text.Rect;
        framing.Items.emplace_back(Framed(each.frame, each.text, 23, true));
        framing.Items.emplace_back(Paragraph({framing.Rect.left, 500, framing.Rect.right, 540}, "more text", 10));
        CDocPage page = right ? OneSectionPage({text, framing}) : OneSectionPage({framing});
        CPageLayout::Place(page);
        const auto& placed = std::get<CDocParagraph>(page.Sections[0].Columns[right ? 1 : 0].Items[0]);
        if (each.expected >= 0) {
            EXPECT_EQ(placed.FrameWidth, each.expected);
            continue;
        }
        if (each.expected == -2) {
            EXPECT_EQ(placed.FrameWidth, pageWidth - each.frame.left);
            continue;
        }
        const int set = CTextWidthMeter::WidestLine(placed, dpi);
        EXPECT_GT(set, each.frame.Width());
        EXPECT_GE(placed.FrameWidth, set);
    }
}

// A pull quote framed in the left column reaches across most of the right
// one: the right column's paragraph below it goes on below its foot, as
// every reader places it, instead of adding the page's white above it on
// top of the frame's height.
TEST(FrameWidth, AFrameAcrossColumnsKeepsTheNextColumnBelowItsFoot) {
    CDocColumn left;
    left.Rect = OxObj::CRect(250, 300, 1250, 3000);
    left.Items.emplace_back(Paragraph({250, 300, 1250, 340}, "left column above the quote", 10));
    CDocParagraph quote = Framed({260, 1000, 2000, 1200}, "We have waited three hundred years", 15, false);
    left.Items.emplace_back(quote);
    left.Items.emplace_back(Paragraph({250, 1300, 1250, 1340}, "left column below the quote", 10));
    CDocColumn right;
    right.Rect = OxObj::CRect(1350, 300, 2300, 3000);
    right.Items.emplace_back(Paragraph({1350, 300, 2300, 340}, "right column above the quote", 10));
    right.Items.emplace_back(Paragraph({1350, 1300, 2300, 1340}, "right column below the quote", 10));
    CDocPage page = OneSectionPage({left, right});
    CPageLayout::Place(page);
    const auto& placedQuote = std::get<CDocParagraph>(page.Sections[0].Columns[0].Items[1]);
    EXPECT_FALSE(placedQuote.TextBeside);
    const auto& under = std::get<CDocParagraph>(page.Sections[0].Columns[1].Items[1]);
    EXPECT_GE(under.SpaceBelowObjects, 0);
    EXPECT_LT(under.SpaceBelowObjects, under.SpaceBefore);
    const auto& over = std::get<CDocParagraph>(page.Sections[0].Columns[1].Items[0]);
    EXPECT_EQ(over.SpaceBelowObjects, -1);
}

// A photograph anchored in the middle column reaches into most of the right one, which runs a
// narrow strip of text beside it, and the right column's paragraph ends in that strip. The readers
// wrap the next paragraph round the photograph: one under the photograph starts below it, and its
// white counts from the photograph's foot, not from the strip's last line, which would add the
// photograph's height; one that starts in the strip too stays there.
TEST(FrameWidth, TheParagraphUnderAPhotographOfTheColumnBesideStartsBelowItsFoot) {
    const OxObj::CRect photo(1100, 800, 2050, 1400);
    struct CCase {
        const char* name;
        OxObj::CRect next; // the right column's next paragraph
        bool belowPhotograph;
    };
    const CCase cases[] = {
            {"the next paragraph under the photograph", {1800, 1500, 2500, 1540}, true},
            {"the next paragraph in the strip beside it", {photo.right + 50, 1100, 2500, 1140}, false},
    };
    for (const CCase& each : cases) {
        SCOPED_TRACE(each.name);
        CDocColumn left;
        left.Rect = OxObj::CRect(250, 300, 1000, 3000);
        left.Items.emplace_back(Paragraph({250, 300, 1000, 2000}, "the left column", 10));
        CDocColumn middle;
        middle.Rect = OxObj::CRect(1050, 300, 1750, 3000);
        middle.Items.emplace_back(Paragraph({1050, 300, 1750, 700}, "the middle column over it", 10));
        middle.Items.emplace_back(AnchoredPhoto(photo));
        middle.Items.emplace_back(Paragraph({1050, 1500, 1750, 2000}, "the middle column under it", 10));
        CDocColumn right;
        right.Rect = OxObj::CRect(1800, 300, 2500, 3000);
        // Its last line in the strip beside the photograph.
        CDocParagraph over = Paragraph({1800, 300, 2500, 340}, "the right column", 10);
        over.Lines.push_back(Paragraph({photo.right + 50, 960, 2500, 1000}, "beside", 10).Lines.front());
        over.Rect.bottom = 1000;
        right.Items.emplace_back(over);
        right.Items.emplace_back(Paragraph(each.next, "the right column's next paragraph", 10));
        CDocPage page = OneSectionPage({left, middle, right});
        CPageLayout::Place(page);
        const auto& placed = std::get<CDocPicture>(page.Sections[0].Columns[1].Items[1]);
        ASSERT_TRUE(placed.Anchored);
        const auto& under = std::get<CDocParagraph>(page.Sections[0].Columns[2].Items[1]);
        if (each.belowPhotograph) {
            EXPECT_GE(under.SpaceBelowObjects, 0);
            EXPECT_LE(under.SpaceBelowObjects + placed.GapBottom, each.next.top - photo.bottom);
        } else {
            EXPECT_EQ(under.SpaceBelowObjects, -1);
        }
    }
}

// The title of a page over the columns, set in its frame: in LibreOffice its
// words stay on one line, as on the page, though the document's face at the
// title's size is wider than the title's box on the page.
TEST(FrameWidth, ATitleOverTheColumnsStaysOnOneLineInLibreOffice) {
    static constexpr int thirds[3][2] = {{210, 860}, {950, 1600}, {1690, 2340}};
    auto third = [](int column, int top, int count, const std::string& first) {
        std::vector<CFixtureLine> result;
        for (int i = 0; i < count; i++) {
            const int y = top + i * 60;
            const std::string text = i == 0 ? first : "words on line " + std::to_string(i + 1);
            result.push_back({{thirds[column][0], y, thirds[column][1], y + 30}, text});
        }
        return result;
    };
    CExportFixture fixture({CTestPage{612, 792, "", false}});
    fixture.AddTextBlock(0, third(0, 300, 40, "Left column begins"));
    // Five words in a box much narrower than the document's bold face sets them at the box's size.
    fixture.AddTextBlock(0, {{{thirds[1][0], 300, 1900, 380}, title}});
    fixture.AddTextBlock(0, third(1, 480, 36, "Middle column begins"));
    fixture.AddTextBlock(0, third(2, 480, 36, "Right column begins"));
    const std::string docx = fixture.File("title.docx");
    ASSERT_EQ(fixture.Export(3, docx), 0u);
    const std::string document = ReadPackage(docx).at("word/document.xml");
    const size_t at = document.find("Orchards");
    ASSERT_NE(at, std::string::npos);
    const size_t start = document.rfind("<w:p>", at);
    ASSERT_NE(document.substr(start, at - start).find("<w:framePr w:w="), std::string::npos)
            << "the title stands in a frame of a width";
    const std::string rtf = fixture.File("title.rtf");
    ASSERT_EQ(fixture.Export(0, rtf), 0u);
    const std::string rtfText = ReadFile(rtf);
    const size_t rtfAt = rtfText.find("Orchards");
    ASSERT_NE(rtfAt, std::string::npos);
    EXPECT_NE(rtfText.substr(rtfText.rfind("\\pard", rtfAt), rtfAt - rtfText.rfind("\\pard", rtfAt)).find("\\absw"),
              std::string::npos)
            << "the RTF frame has its width too";
    if (!CResultRenderer::CanRender(docx) || !HasProgram("pdftotext")) {
        GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
    }
    const CRenderedResult result = CResultRenderer::Render(docx, fixture.File("rendered"));
    ASSERT_EQ(result.Error, "");
    EXPECT_EQ(result.PageCount, 1);
    double first = -1;
    double last = -1;
    for (const CPdfWord& word : PdfWords(result.Pdf)) {
        if (word.Text == "Orchards") {
            first = word.Top;
        } else if (word.Text == "Storm") {
            last = word.Top;
        }
    }
    ASSERT_GE(first, 0);
    ASSERT_GE(last, 0);
    EXPECT_NEAR(last, first, 3) << "the title's first and last words on one line (points)";
}

// A caption in the white beside a photograph, over the first column, keeps that column's text
// below it in the document: LibreOffice runs the column from the top of its section into the white
// above a frame of the section above, so the first column's text has the white from there, while
// the columns under the photograph go on below its foot. Rendered, the caption stands above the
// first column's first line, in the DOCX and in the DOC converted from it, as on the page; the
// column's text ran up beside the photograph with the caption inside it.
TEST(FrameWidth, ACaptionOverTheFirstColumnStandsAboveItsTextInDocxAndDoc) {
    CDocPage page = SideCaptionPage();
    const CDocSection& columns = page.Sections[1];
    const auto& first = std::get<CDocParagraph>(columns.Columns[0].Items[0]);
    EXPECT_EQ(first.SpaceBelowObjects, -1) << "the first column's text is not pushed below the caption";
    EXPECT_FALSE(first.BelowPictureOfSectionAbove);
    const auto& underPhoto = std::get<CDocParagraph>(columns.Columns[1].Items[0]);
    EXPECT_GE(underPhoto.SpaceBelowObjects, 0) << "the second column goes on below the photograph";

    CScratchFolder folder;
    CDocument document;
    document.Pages.push_back(page);
    for (const bool doc : {false, true}) {
        SCOPED_TRACE(doc ? "doc" : "docx");
        CExportOptions options;
        options.FramesOfOwnWidth = doc;
        std::string written = folder.File(doc ? "source.docx" : "caption.docx");
        CDocxWriter::Write(document, options).Write(written, written);
        if (!CResultRenderer::CanRender(written) || !HasProgram("pdftotext")) {
            GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
        }
        if (doc) {
            written = ConvertedToDoc(written, folder);
            ASSERT_NE(written, "");
        }
        const CRenderedResult result = CResultRenderer::Render(written, folder.File(doc ? "doc" : "docx"));
        ASSERT_EQ(result.Error, "");
        EXPECT_EQ(result.PageCount, 1);
        const std::vector<CPdfWord> words = PdfWords(result.Pdf);
        double captionFoot = -1;
        double columnHead = 1e9;
        for (const CPdfWord& word : words) {
            if (word.Text == "ridge") {
                captionFoot = std::max(captionFoot, word.Bottom);
            } else if (word.Text == "market" && word.Right < PixelsToPoints(868, dpi)) {
                columnHead = std::min(columnHead, word.Top);
            }
        }
        ASSERT_GE(captionFoot, 0);
        EXPECT_GT(columnHead, captionFoot) << "the first column's first line under the caption (points)";
    }
}

// A page number in a frame of its own at the page's foot, the frame as wide as its two figures'
// ink: in the DOC converted from the document, the frame holds both figures on its one line.
TEST(FrameWidth, APageNumbersFrameHoldsAllItsFiguresInTheDoc) {
    CDocColumn column;
    column.Rect = OxObj::CRect(250, 300, 2300, 3000);
    column.Items.emplace_back(Lines({250, 300, 2300, 340}, 10, 50, "kiln stone bridge over the river", 10));
    column.Items.emplace_back(Framed({2240, 3090, 2276, 3120}, "41", 9, false));
    CDocPage page = OneSectionPage({column});
    CPageLayout::Place(page);
    CScratchFolder folder;
    const std::optional<CRenderedResult> result = RenderedAsDocxOrDoc(page, true, folder);
    if (!result || !HasProgram("pdftotext")) {
        GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
    }
    ASSERT_EQ(result->Error, "");
    std::vector<std::string> texts;
    for (const CPdfWord& word : PdfWords(result->Pdf)) {
        texts.push_back(word.Text);
    }
    EXPECT_NE(std::find(texts.begin(), texts.end(), "41"), texts.end()) << "the page number whole on its line";
}

// A chart whose box starts at its axis a little right of the margin, the column's text beside it on
// its right: in the document the text passes the chart on that side only, none of its words set in
// the narrow strip between the margin and the chart.
TEST(FrameWidth, TextBesideAChartNearTheMarginPassesItOnTheWideSideOnly) {
    CDocColumn column;
    column.Rect = OxObj::CRect(200, 300, 2350, 3000);
    const char* const wide = "the cellar kept the barrels cool through the summer while the orchard men pressed";
    column.Items.emplace_back(Lines({200, 300, 2350, 340}, 8, 50, wide, 10));
    const OxObj::CRect chart(326, 760, 1246, 1300);
    column.Items.emplace_back(AnchoredPhoto(chart));
    column.Items.emplace_back(Lines({1316, 760, 2350, 800}, 11, 50, "upland barrels tank with farms bridge", 10));
    column.Items.emplace_back(Lines({200, 1360, 2350, 1400}, 6, 50, wide, 10));
    CDocPage page = OneSectionPage({column});
    CPageLayout::Place(page);
    CScratchFolder folder;
    const std::optional<std::vector<CPdfWord>> words = WordsOfDocxOnOnePage(page, folder);
    if (!words) {
        GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
    }
    int beside = 0;
    for (const CPdfWord& word : *words) {
        const bool inRows =
                word.Bottom > PixelsToPoints(chart.top, dpi) && word.Top < PixelsToPoints(chart.bottom, dpi);
        if (!inRows) {
            continue;
        }
        EXPECT_GT(word.Left, PixelsToPoints(chart.right, dpi)) << word.Text << " beside the chart on its left";
        beside++;
    }
    EXPECT_GT(beside, 0) << "the text beside the chart on its right";
}

// A photograph that fills the first of two columns under the title, the text beside it in the
// second, and its caption under it, which the layout read after the text beside: the caption
// follows the photograph in its column, so that no reader sets the photograph under the caption's
// frame where the title sets taller than on the page.
TEST(FrameWidth, ACaptionReadAfterTheColumnBesideFollowsItsPhotograph) {
    CDocPage page = EmptyPage();
    AddTitleSection(page, {316, 280, 2450, 400}, 1400, "Sorting shed reopens", 34);
    CDocSection columns;
    columns.Columns.resize(2);
    columns.Columns[0].Rect = OxObj::CRect(316, 470, 1616, 1490);
    CDocPicture photo;
    photo.Rect = OxObj::CRect(316, 470, 1616, 1420);
    photo.Anchored = true;
    columns.Columns[0].Items.emplace_back(photo);
    columns.Columns[1].Rect = OxObj::CRect(1680, 470, 2450, 1490);
    columns.Columns[1].Items.emplace_back(Lines({1680, 470, 2450, 505}, 20, 50, "late brick halt chimney", 10));
    CDocParagraph caption = Paragraph({316, 1450, 1000, 1485}, "The shed's new grading belt", 8.5);
    caption.Frame = caption.Rect;
    caption.KeepsLines = true;
    caption.Caption = true;
    columns.Columns[1].Items.emplace_back(caption);
    for (const CDocColumn& column : columns.Columns) {
        columns.Rect.Union(columns.Rect, column.Rect);
    }
    page.Sections.push_back(columns);
    CPageLayout::Place(page);
    const std::vector<CDocItem>& first = page.Sections[1].Columns[0].Items;
    ASSERT_EQ(first.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<CDocPicture>(first[0]));
    const auto* placed = std::get_if<CDocParagraph>(&first[1]);
    ASSERT_NE(placed, nullptr) << "the caption right after its photograph";
    EXPECT_TRUE(placed->Caption);
    for (const CDocItem& item : page.Sections[1].Columns[1].Items) {
        const auto* paragraph = std::get_if<CDocParagraph>(&item);
        EXPECT_TRUE(paragraph != nullptr && !paragraph->Caption) << "no caption left in the column beside";
    }
}

// A title framed across three columns at the page's head and a photograph over the second and third
// under it, anchored with the second, kept clear of the text by the white between them; the first
// column's text under the title, the others' under the photograph. The second and third columns'
// text starts under the title in the readers, and no line of it fits in the white over the
// photograph: they start it at the photograph's foot, and its white counts from there, not from the
// title's foot as well (which counted the photograph's height twice and ran the columns onto a
// second page). In LibreOffice each column's first line stands where the page has it, on one page.
TEST(FrameWidth, TheColumnsUnderAPhotographBelowAFramedTitleCountTheirWhiteOnce) {
    const OxObj::CRect photo(944, 408, 2334, 1314);
    std::vector<CDocColumn> columns(3);
    columns[0].Rect = OxObj::CRect(220, 200, 877, 3000);
    CDocParagraph title = Framed({220, 200, 2065, 334}, "The halt meadow", 30, true);
    title.RunningTitle = true;
    columns[0].Items.emplace_back(title);
    columns[0].Items.emplace_back(Lines({220, 410, 877, 440}, 50, 50, "grant wool early council", 9));
    columns[1].Rect = OxObj::CRect(944, 408, 1600, 3000);
    columns[1].Items.emplace_back(AnchoredPhoto(photo));
    columns[1].Items.emplace_back(Lines({944, 1400, 1600, 1430}, 30, 50, "barrels viaduct kiln late", 9));
    columns[2].Rect = OxObj::CRect(1672, 1400, 2334, 3000);
    columns[2].Items.emplace_back(Lines({1672, 1406, 2334, 1436}, 30, 50, "furnace pears season", 9));
    CDocPage page = OneSectionPage(columns);
    CPageLayout::Place(page);
    const auto& second = std::get<CDocParagraph>(page.Sections[0].Columns[1].Items[1]);
    const auto& third = std::get<CDocParagraph>(page.Sections[0].Columns[2].Items[0]);
    for (const CDocParagraph* paragraph : {&second, &third}) {
        EXPECT_GE(paragraph->SpaceBelowObjects, 0) << "the column goes on below the photograph";
        EXPECT_LE(paragraph->SpaceBelowObjects, paragraph->Rect.top - photo.bottom)
                << "its white counted from the photograph's foot";
    }

    CScratchFolder folder;
    const std::optional<std::vector<CPdfWord>> rendered = WordsOfDocxOnOnePage(page, folder);
    if (!rendered) {
        GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
    }
    for (const auto& [first, left, top] : {std::tuple{"barrels", 944, 1400}, {"furnace", 1672, 1406}}) {
        SCOPED_TRACE(first);
        std::optional<double> firstTop;
        for (const CPdfWord& word : *rendered) {
            if (word.Text == first && word.Left >= PixelsToPoints(left, dpi) - 10) {
                EXPECT_GT(word.Top, PixelsToPoints(photo.bottom, dpi)) << "a line of the column over the photograph";
                firstTop = std::min(firstTop.value_or(word.Top), word.Top);
            }
        }
        ASSERT_TRUE(firstTop.has_value()) << "no line of the column on the page";
        EXPECT_LT(*firstTop, PixelsToPoints(top + 100, dpi)) << "the column starts two lines low or more";
    }
}

// A title of two lines in large type framed over a photograph across the columns, the photograph's
// top a few pixels under the title's ink. The readers set the first line's box, not its ink, at the
// frame's top: the frame starts where that box does, so that the title's last line stays over the
// photograph in LibreOffice instead of running into it, under the picture.
TEST(FrameWidth, ATitleFramedCloseOverAPhotographEndsOverIt) {
    const OxObj::CRect photo(200, 572, 2300, 1300);
    CDocParagraph title = Paragraph({200, 250, 1700, 375}, "Highfold growers open the", 40);
    title.Lines.push_back(Paragraph({200, 440, 1200, 565}, "terraces to visitors", 40).Lines[0]);
    title.Rect = OxObj::CRect(200, 250, 1700, 565);
    title.Frame = title.Rect;
    title.KeepsLines = true;
    title.Bold = true;
    title.LinePitch = 190;
    std::vector<CDocColumn> columns(2);
    columns[0].Rect = OxObj::CRect(200, 250, 1200, 3000);
    columns[0].Items.emplace_back(title);
    columns[0].Items.emplace_back(AnchoredPhoto(photo));
    columns[0].Items.emplace_back(Lines({200, 1400, 1200, 1430}, 20, 50, "terrace walks each weekend", 10));
    columns[1].Rect = OxObj::CRect(1300, 1400, 2300, 3000);
    columns[1].Items.emplace_back(Lines({1300, 1400, 2300, 1430}, 20, 50, "viaduct halt reopens", 10));
    CDocPage page = OneSectionPage(columns);
    CPageLayout::Place(page);
    const auto& placed = std::get<CDocParagraph>(page.Sections[0].Columns[0].Items[0]);
    EXPECT_LE(placed.Frame.top, CParagraphFinder::BoxTop(placed, dpi)) << "the frame starts under its first line's box";
    EXPECT_EQ(placed.Frame.bottom, title.Frame.bottom);

    CScratchFolder folder;
    const std::optional<std::vector<CPdfWord>> rendered = WordsOfDocxOnOnePage(page, folder);
    if (!rendered) {
        GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
    }
    const CPdfWord* last = FindPdfWord(*rendered, "visitors");
    ASSERT_NE(last, nullptr);
    // The line's box reaches under its ink by the face's descent; its letters end over the photograph.
    EXPECT_LT(last->Bottom - (last->Bottom - last->Top) / 4, PixelsToPoints(photo.top, dpi))
            << "the title's last line runs into the photograph";
}

// Justified lines that end short of the column on the page keep their right
// indent only as far as the document's face leaves their widest line room: a
// line that the face sets wider than its ink on the page would push its last
// word onto a line of its own (a size rounded up to half points, a misread
// letter), and a face that sets it narrower leaves the page's indent.
TEST(FrameWidth, AJustifiedParagraphKeepsRoomForItsLinesInTheDocumentFace) {
    const std::string text = "shepherds crossed the northern pass before the winter snow";
    const double size = 10.5;
    const int set = static_cast<int>(std::ceil(CTextWidthMeter::Points(std::u16string(text.begin(), text.end()),
                                                                       TDocFontFamily::Serif, false, false, size) *
                                               dpi / 72.0));
    const int columnLeft = 300;
    const int columnRight = 2250;
    for (const double onPage : {0.97, 1.05}) {
        SCOPED_TRACE(onPage);
        const int right = columnLeft + static_cast<int>(set * onPage);
        CDocColumn column;
        column.Rect = OxObj::CRect(columnLeft, 400, columnRight, 1000);
        column.Items.emplace_back(Lines({columnLeft, 400, columnRight, 444}, 2, 56, "a full line of the column", size));
        column.Items.emplace_back(Lines({columnLeft, 600, right, 644}, 3, 56, text, size));
        CDocPage page = OneSectionPage({column});
        CPageLayout::Place(page);
        const auto& paragraph = std::get<CDocParagraph>(page.Sections[0].Columns[0].Items[1]);
        ASSERT_EQ(paragraph.Alignment, TDocAlignment::Justified);
        const int room = page.Sections[0].Columns[0].Rect.Width() - paragraph.LeftIndent - paragraph.RightIndent;
        EXPECT_GE(room, set);
        EXPECT_LE(room, std::max(right - columnLeft, set + set / CTextWidthMeter::slackParts + 1));
    }
}

// The document's columns hold their lines as the document's face sets them:
// a column, and the page's text for the last one, reaches as far as its
// widest line set at its size needs, with a reader's slack, where the page's
// ink ends a little short of that (a size rounded to half points); into the
// gutter before the next column by no more than a quarter of it, whatever the
// lines need: the document keeps the page's gutters.
TEST(FrameWidth, ColumnsHoldTheirLinesInTheDocumentsFace) {
    const std::string text = "shepherds drove flocks down toward warm valleys";
    const double set = CTextWidthMeter::Points(std::u16string(text.begin(), text.end()), TDocFontFamily::Serif, false,
                                               false, 10.5) *
                       dpi / 72;
    const int needed =
            static_cast<int>(std::ceil(set)) + static_cast<int>(std::ceil(set)) / CTextWidthMeter::slackParts;
    const struct {
        const char* name;
        double inkShare; // the lines' ink on the page as a share of their set width
        int gap;         // pixels between the columns on the page
    } cases[] = {{"ink a little short", 0.99, 200},
                 {"lines far wider than a narrow gap", 0.8, 60},
                 {"lines wider than the room a wide gap leaves", 0.9, 150}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const int ink = static_cast<int>(set * each.inkShare);
        std::vector<CDocColumn> columns(2);
        for (int c = 0; c < 2; c++) {
            const int left = 300 + c * (ink + each.gap);
            columns[c].Rect = OxObj::CRect(left, 400, left + ink, 1000);
            columns[c].Items.emplace_back(Lines({left, 400, left + ink, 440}, 10, 60, text, 10.5));
        }
        const int rightLeft = columns[1].Rect.left;
        CDocPage page = OneSectionPage(std::move(columns));
        CPageLayout::Place(page);
        const std::vector<CDocColumn>& placed = page.Sections[0].Columns;
        const int gutter = std::max(dpi / 12, each.gap - each.gap / 4);
        EXPECT_EQ(placed[0].Rect.right, std::min(300 + needed, rightLeft - gutter));
        EXPECT_EQ(placed[1].Rect.left, rightLeft);
        EXPECT_EQ(page.Body.right, rightLeft + needed);
    }
}


// A photograph over the first two of three columns, the third running on beside it, and its
// caption under it over the first column, which the layout read after the third column's text:
// the photograph stands in the first column's order where the page has it and the caption right
// after it, out of the flow with no text beside it, and the first column's text goes on below
// both. In LibreOffice no line of the first column under the photograph runs over the caption.
TEST(FrameWidth, ACaptionUnderAPhotographAcrossTwoOfThreeColumnsFollowsItAndKeepsItsColumnBelow) {
    static constexpr int columns[3][2] = {{200, 860}, {950, 1600}, {1690, 2340}};
    const OxObj::CRect photoRect(205, 1330, 1600, 2175);
    const OxObj::CRect captionRect(210, 2196, 660, 2228);
    std::vector<CDocColumn> placed(3);
    for (int c = 0; c < 3; c++) {
        CDocColumn& column = placed[static_cast<size_t>(c)];
        const int left = columns[c][0];
        const int right = columns[c][1];
        column.Rect = OxObj::CRect(left, 300, right, 3000);
        if (c == 2) {
            column.Items.emplace_back(Lines({left, 300, right, 330}, 54, 50, "orchard valley river", 10));
            continue;
        }
        column.Items.emplace_back(Lines({left, 300, right, 330}, 20, 50, "market stone bridge over", 10));
        column.Items.emplace_back(Lines({left, 2290, right, 2320}, 14, 50, c == 0 ? "goods week" : "water pass", 10));
    }
    CDocPicture photo;
    photo.Rect = photoRect;
    photo.Anchored = true;
    placed[0].Items.emplace_back(photo);
    CDocParagraph caption = Paragraph(captionRect, "Old trees by the stone wall.", 8);
    caption.Frame = captionRect;
    caption.KeepsLines = true;
    caption.Caption = true;
    placed[2].Items.emplace_back(caption);
    CDocPage page = OneSectionPage(placed);
    CPageLayout::Place(page);

    const std::vector<CDocItem>& first = page.Sections[0].Columns[0].Items;
    ASSERT_EQ(first.size(), 4u);
    EXPECT_TRUE(std::holds_alternative<CDocPicture>(first[1])) << "the photograph after the paragraph it interrupts";
    ASSERT_TRUE(std::holds_alternative<CDocParagraph>(first[2]));
    const auto& placedCaption = std::get<CDocParagraph>(first[2]);
    EXPECT_TRUE(placedCaption.Caption) << "the caption right after its photograph";
    EXPECT_FALSE(placedCaption.TextBeside) << "no text of its columns passes beside the caption";
    const auto& under = std::get<CDocParagraph>(first[3]);
    EXPECT_GE(under.SpaceBelowObjects, 0) << "the first column goes on below the photograph and its caption";
    EXPECT_LT(under.SpaceBelowObjects, under.SpaceBefore);
    EXPECT_EQ(page.Sections[0].Columns[2].Items.size(), 1u) << "the third column keeps its text alone";

    CScratchFolder folder;
    const std::optional<std::vector<CPdfWord>> rendered = WordsOfDocxOnOnePage(page, folder);
    if (!rendered) {
        GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
    }
    const std::vector<CPdfWord>& words = *rendered;
    const CPdfWord* wall = FindPdfWord(words, "wall.");
    ASSERT_NE(wall, nullptr);
    const CPdfWord* trees = FindPdfWord(words, "trees");
    ASSERT_NE(trees, nullptr);
    for (const CPdfWord& word : words) {
        if ((word.Text == "goods" || word.Text == "week") && word.Right < PixelsToPoints(columns[0][1], dpi)) {
            EXPECT_FALSE(word.Bottom > trees->Top && word.Top < wall->Bottom)
                    << word.Text << " at " << word.Top << " runs over the caption (points)";
        }
    }
}

// A title over the first of two columns and a photograph across both under it, anchored with the
// title; each column's text goes on under the photograph. The second column's first paragraph keeps
// its white from the section's top, not from the photograph's foot: the readers set the column's
// first line in the white beside the title, over the photograph, and the white from its foot would
// leave the line there. In LibreOffice the second column's first words stand under the photograph.
TEST(FrameWidth, TheSecondColumnUnderAPhotographAcrossBothUnderATitleStartsBelowThePhotograph) {
    static constexpr int columns[2][2] = {{200, 1200}, {1300, 2300}};
    const OxObj::CRect photoRect(200, 520, 2300, 1300);
    CDocPage page = PhotoAcrossTwoColumnsPage({200, 300, 1000, 400}, photoRect, 1390);
    CPageLayout::Place(page);

    const auto& second = std::get<CDocParagraph>(page.Sections[0].Columns[1].Items[0]);
    EXPECT_LT(second.SpaceBelowObjects, 0) << "the white is reckoned from the photograph's foot";

    CScratchFolder folder;
    const std::optional<std::vector<CPdfWord>> rendered = WordsOfDocxOnOnePage(page, folder);
    if (!rendered) {
        GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
    }
    const double photoBottom = PixelsToPoints(photoRect.bottom, dpi);
    size_t seen = 0;
    for (const CPdfWord& word : *rendered) {
        if (word.Text == "among" && word.Left >= PixelsToPoints(columns[1][0], dpi) - 10) {
            seen++;
            EXPECT_GT(word.Top, photoBottom) << "a line of the second column at " << word.Top << " over the photograph";
        }
    }
    EXPECT_EQ(seen, 20u);
}

// A photograph across both columns, anchored in the first under the text over it; each column's first
// paragraph under it. Where the white between the text over the photograph and its top holds a line,
// the readers set a paragraph's first line there, over the photograph, unless its white is reckoned
// from the text's foot: so for the first column's own photograph, and for the second column whose
// first line's box reaches a few pixels over the photograph's foot (its ink below it, a skewed scan).
// Where the white over the photograph holds no line, the readers start the text at its foot and the
// white is reckoned from there.
TEST(FrameWidth, EachColumnUnderAPhotographAcrossBothStartsBelowIt) {
    static constexpr int columns[2][2] = {{200, 1200}, {1300, 2300}};
    struct CCase {
        const char* name;
        OxObj::CRect over;  // the text over the photograph in the first column
        bool whiteFromText; // the first column's white is reckoned from that text's foot
    };
    const CCase cases[] = {
            {"a title well over the photograph", {200, 300, 1000, 400}, true},
            {"a title close over the photograph", {200, 410, 1000, 510}, false},
    };
    const OxObj::CRect photoRect(200, 520, 2300, 1300);
    for (const CCase& each : cases) {
        SCOPED_TRACE(each.name);
        CDocPage page = PhotoAcrossTwoColumnsPage(each.over, photoRect, 1304);
        CPageLayout::Place(page);

        const auto& first = std::get<CDocParagraph>(page.Sections[0].Columns[0].Items[2]);
        EXPECT_EQ(first.SpaceBelowObjects < 0, each.whiteFromText) << first.SpaceBelowObjects;
        const auto& second = std::get<CDocParagraph>(page.Sections[0].Columns[1].Items[0]);
        EXPECT_LT(second.SpaceBelowObjects, 0) << "the white is reckoned from the photograph's foot";

        CScratchFolder folder;
        const std::optional<std::vector<CPdfWord>> rendered = WordsOfDocxOnOnePage(page, folder);
        if (!rendered) {
            GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
        }
        const double photoBottom = PixelsToPoints(photoRect.bottom, dpi);
        size_t seen[2] = {0, 0};
        for (const CPdfWord& word : *rendered) {
            const size_t column = word.Left >= PixelsToPoints(columns[1][0], dpi) - 10 ? 1 : 0;
            if (word.Text == (column == 0 ? "fishermen" : "among")) {
                seen[column]++;
                EXPECT_GT((word.Top + word.Bottom) / 2, photoBottom)
                        << "a line of column " << column + 1 << " at " << word.Top << " over the photograph";
            }
        }
        EXPECT_EQ(seen[0], 20u);
        EXPECT_EQ(seen[1], 20u);
    }
}

// A title framed over the first two of three columns, well below the top of the section, which the
// third column's text starts at. Its frame has no text beside it: the readers set the first column's
// first line in the white over the frame unless its white is reckoned from the section's top, while
// the second column's text goes on below the frame's foot. So too under the page's running title,
// framed in a section of its own over the section's top, and for a first line as tall as three (a
// drop capital beside it, set in the line). In LibreOffice every line of the first two columns
// stands under the title.
TEST(FrameWidth, TheColumnsUnderATitleFramedBelowTheSectionsTopStartBelowIt) {
    static constexpr int columns[3][2] = {{200, 900}, {1000, 1700}, {1800, 2500}};
    struct CCase {
        const char* name;
        bool runningTitle; // framed in a section over the columns' section, at the page's top
        bool dropCap;      // the first column's first line three lines tall
    };
    const CCase cases[] = {
            {"a title alone over the columns", false, false},
            {"a running title over the page", true, false},
            {"a drop capital beside the first lines", false, true},
    };
    const OxObj::CRect titleRect(200, 420, 1700, 580);
    for (const CCase& each : cases) {
        SCOPED_TRACE(each.name);
        std::vector<CDocColumn> placed(3);
        for (int c = 0; c < 3; c++) {
            const int top = c == 2 ? 300 : 680;
            placed[c].Rect = OxObj::CRect(columns[c][0], top, columns[c][1], 3000);
            if (c == 0) {
                placed[c].Items.emplace_back(Framed(titleRect, "Night works on the quay", 36, true));
            }
            CDocParagraph text = Lines({columns[c][0], top, columns[c][1], top + 30}, 20, 50,
                                       c == 2 ? "harbour lamps lit" : "fishermen quay rents fund", 10);
            if (c == 0 && each.dropCap) {
                text.Lines.front().Rect.bottom = top + 130;
            }
            placed[c].Items.emplace_back(text);
        }
        CDocPage page = OneSectionPage(placed);
        if (each.runningTitle) {
            CDocSection head;
            CDocColumn column;
            column.Rect = OxObj::CRect(200, 300, 2500, 340);
            column.Items.emplace_back(Framed(column.Rect, "The Harbour Weekly", 10, false));
            head.Rect = column.Rect;
            head.Columns.push_back(column);
            page.Sections.insert(page.Sections.begin(), head);
        }
        CPageLayout::Place(page);

        const auto& first = std::get<CDocParagraph>(page.Sections.back().Columns[0].Items[1]);
        EXPECT_LT(first.SpaceBelowObjects, 0) << "the white is reckoned from the section's top";

        CScratchFolder folder;
        const std::optional<std::vector<CPdfWord>> rendered = WordsOfDocxOnOnePage(page, folder);
        if (!rendered) {
            GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
        }
        const double titleBottom = PixelsToPoints(titleRect.bottom, dpi);
        size_t seen[2] = {0, 0};
        for (const CPdfWord& word : *rendered) {
            if (word.Text == "fishermen") {
                const size_t column = word.Left >= PixelsToPoints(columns[1][0], dpi) - 10 ? 1 : 0;
                seen[column]++;
                EXPECT_GT(word.Top, titleBottom)
                        << "a line of column " << column + 1 << " at " << word.Top << " over the title's foot";
            }
        }
        EXPECT_EQ(seen[0], 20u);
        EXPECT_EQ(seen[1], 20u);
    }
}


// A list item (its first word the bullet the page shows) in a box framed with its lines, or in the
// column's flow. In the frame it keeps its bullet once, as the page's text at the head of its first
// line, and no list mark or list indent: the mark would stand before the bullet a second time and
// the indent narrow every line the frame holds at the page's width, so that each broke in two and the
// box ran down over the column under it. In the flow it is an item of the document's list.
TEST(FrameWidth, AListItemFramedWithItsLinesKeepsItsOwnBulletAndNoListIndent) {
    for (const bool framed : {true, false}) {
        SCOPED_TRACE(framed ? "framed" : "in the flow");
        CDocParagraph item = Lines({1700, 400, 2300, 440}, 3, 60, "the store at the museum", 10);
        CDocWord bullet;
        bullet.Text = u"\u2022";
        bullet.Rect = OxObj::CRect(1700, 400, 1720, 440);
        item.Lines[0].Words.insert(item.Lines[0].Words.begin(), bullet);
        item.ListItem = true;
        if (framed) {
            item.Frame = OxObj::CRect(1700, 400, 2300, 560);
            item.KeepsLines = true;
        }
        CDocColumn column;
        column.Rect = OxObj::CRect(250, 250, 2300, 3000);
        column.Items.emplace_back(Paragraph({250, 300, 1250, 340}, "the column's text", 10));
        column.Items.emplace_back(item);
        CDocument document;
        document.Pages.push_back(OneSectionPage({column}));
        CPageLayout::Place(document.Pages[0]);
        CScratchFolder folder;
        const std::string written = folder.File("list.docx");
        CDocxWriter::Write(document, CExportOptions()).Write(written, written);
        const std::string xml = ReadPackage(written).at("word/document.xml");
        const size_t text = xml.find("the store at the museum");
        ASSERT_NE(text, std::string::npos);
        const size_t start = xml.rfind("<w:p>", text);
        const std::string paragraph = xml.substr(start, xml.find("</w:p>", text) - start);
        EXPECT_EQ(paragraph.find("<w:framePr") != std::string::npos, framed) << paragraph;
        EXPECT_EQ(paragraph.find("<w:numPr>") == std::string::npos, framed) << paragraph;
        EXPECT_EQ(Count(paragraph, "\xE2\x80\xA2"), framed ? 1 : 0) << paragraph;
    }
}


// A newsletter's head: its name and the line under it, a running title framed at the page's head
// and reaching a little into the second column, beside the logo at the left; a photograph across
// both columns under it, anchored in the first with its caption, each column's text under them.
// The logo stays anchored beside the name (in the flow it went down under the head's frames and
// the photograph), and the second column's white counts from the photograph's foot: the readers,
// who start that column under the name's frame, push its first paragraph, white and all, below
// the photograph, so white reckoned from the name's foot set the column at the page's foot and its
// text on a second page.
TEST(FrameWidth, AMastheadBesideItsLogoKeepsTheColumnsUnderThePhotographOnThePage) {
    const OxObj::CRect logo(204, 154, 457, 407);
    const OxObj::CRect photo(200, 560, 2280, 1560);
    std::vector<CDocColumn> columns(2);
    columns[0].Rect = OxObj::CRect(192, 154, 1216, 3282);
    CDocParagraph name = Framed({523, 187, 1339, 319}, "The Dome", 44, false);
    name.RunningTitle = true;
    CDocParagraph under = Framed({534, 353, 1240, 391}, "Newsletter of the Observatory Friends", 9, false);
    under.RunningTitle = true;
    columns[0].Items.emplace_back(name);
    columns[0].Items.emplace_back(under);
    columns[0].Items.emplace_back(AnchoredPhoto(logo));
    columns[0].Items.emplace_back(AnchoredPhoto(photo));
    CDocParagraph caption = Framed({192, 1584, 1246, 1632}, "Members at the autumn open evening", 9.5, false);
    caption.Caption = true;
    columns[0].Items.emplace_back(caption);
    columns[0].Items.emplace_back(Lines({192, 1716, 1216, 1756}, 30, 46, "cargo pupils evening lens", 9.5));
    columns[1].Rect = OxObj::CRect(1266, 1716, 2289, 3282);
    columns[1].Items.emplace_back(Lines({1266, 1716, 2289, 1756}, 30, 46, "oven winter proving", 9.5));
    CDocPage page = OneSectionPage(columns);
    CPageLayout::Place(page);
    EXPECT_FALSE(std::get<CDocPicture>(page.Sections[0].Columns[0].Items[2]).InFlow) << "the logo";
    const auto& second = std::get<CDocParagraph>(page.Sections[0].Columns[1].Items[0]);
    EXPECT_GE(second.SpaceBelowObjects, 0) << "the second column goes on below the photograph";
    EXPECT_LE(second.SpaceBelowObjects, second.Rect.top - photo.bottom) << "its white counted from the photograph";

    CScratchFolder folder;
    const std::optional<std::vector<CPdfWord>> rendered = WordsOfDocxOnOnePage(page, folder);
    if (!rendered) {
        GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
    }
    const CPdfWord* oven = FindPdfWord(*rendered, "oven");
    ASSERT_NE(oven, nullptr);
    EXPECT_LT(oven->Top, PixelsToPoints(1716 + 100, dpi)) << "the second column starts two lines low or more";
}

} // namespace EngineTesting

namespace EngineTesting {

// A side box's heading framed in a box of its own at the head of its column, under a title across
// the columns, and the box's text close under it: the text's white from the flow's foot starts it
// no higher than the heading box's foot, border and all. Set higher, its first line meets the
// heading's box, the readers push it below the box and add that white there a second time.
TEST(FrameWidth, TextUnderABoxedHeadingAtTheColumnsHeadStartsBelowTheBox) {
    CDocPage page = EmptyPage();
    AddTitleSection(page, {200, 270, 2340, 356}, 1600, "Clear skies over the north dome", 24);
    CDocSection columns;
    for (const auto& [left, right] : {std::pair{200, 1000}, std::pair{1100, 1900}}) {
        CDocColumn column;
        column.Rect = OxObj::CRect(left, 480, right, 3000);
        if (left == 200) {
            CDocParagraph heading = Framed({210, 480, 990, 520}, "How to join", 10, true);
            heading.Border = true;
            column.Items.emplace_back(heading);
        }
        column.Items.emplace_back(Lines({left + 10, 545, right - 10, 575}, 10, 45, "buoy starter teacher", 9));
        columns.Rect.Union(columns.Rect, column.Rect);
        columns.Columns.push_back(column);
    }
    page.Sections.push_back(columns);
    CPageLayout::Place(page);
    const auto& box = std::get<CDocParagraph>(page.Sections[1].Columns[0].Items[0]);
    ASSERT_FALSE(box.TextBeside);
    const auto& text = std::get<CDocParagraph>(page.Sections[1].Columns[0].Items[1]);
    const int border = static_cast<int>(std::lround(dpi * 3.5 / 72));
    // The white over the heading's box holds a line: the text keeps its white from the flow's foot.
    EXPECT_LT(text.SpaceBelowObjects, 0);
    EXPECT_GE(page.Sections[1].Top + text.SpaceBefore, CParagraphFinder::BoxBottom(box, dpi) + 2 * border);
}

} // namespace EngineTesting

namespace EngineTesting {

// A caption of one line framed under a photograph that fills its column, the column holding no text
// of the flow after it: the frame stands with the next column's text, and a reader that sizes a
// frame without a width by that column wraps the caption onto a second line. It gets its width; a
// caption with its column's text after it is left to the reader.
TEST(FrameWidth, ACaptionFramedAtItsColumnsEndHasItsWidth) {
    for (const bool textAfter : {false, true}) {
        SCOPED_TRACE(textAfter ? "its column's text after it" : "nothing of its column after it");
        CDocColumn photoColumn;
        photoColumn.Rect = OxObj::CRect(220, 450, 1540, 1460);
        photoColumn.Items.emplace_back(AnchoredPhoto({220, 450, 1540, 1400}));
        CDocParagraph caption =
                Framed({220, 1418, 1200, 1454}, "The shed's new grading belt; by the co-operative", 8.5, false);
        caption.Caption = true;
        photoColumn.Items.emplace_back(caption);
        if (textAfter) {
            photoColumn.Items.emplace_back(Paragraph({220, 1500, 1540, 1530}, "the column goes on", 10));
        }
        CDocColumn text;
        text.Rect = OxObj::CRect(1620, 450, 2370, 1460);
        text.Items.emplace_back(Lines({1620, 450, 2370, 480}, 30, 33, "late brick halt chimney after", 10));
        CDocPage page = OneSectionPage({photoColumn, text});
        CPageLayout::Place(page);
        const auto& placed = std::get<CDocParagraph>(page.Sections[0].Columns[0].Items[1]);
        if (textAfter) {
            EXPECT_EQ(placed.FrameWidth, 0);
        } else {
            EXPECT_GE(placed.FrameWidth, CTextWidthMeter::WidestLine(placed, dpi));
        }
    }
}

// A page number close under the gutter of two full columns, its frame reaching a little into both:
// the columns' last lines, whose boxes in the reader reach a little lower than their ink, pass
// beside it, so that neither they nor the second column's text go on to a second page, in the DOCX
// and in the DOC (where the frame has its own width).
TEST(FrameWidth, ColumnsSetLongerThanThePagePassBesideAPageNumberUnderThem) {
    // Each line a paragraph of its own (a list's items), so that the reader breaks none of them.
    const auto column = [](int left, int right, const std::string& text) {
        CDocColumn each;
        each.Rect = OxObj::CRect(left, 300, right, 3090);
        for (int top = 300; top < 3090; top += 50) {
            each.Items.emplace_back(Paragraph({left, top, left + 600, top + 40}, text, 10));
        }
        return each;
    };
    CDocColumn first = column(250, 1225, "kiln stone bridge over");
    CDocColumn second = column(1325, 2300, "quay rents fund the harbour");
    second.Items.emplace_back(Framed({1190, 3092, 1360, 3127}, "- 9 -", 9, false));
    CDocPage page = OneSectionPage({first, second});
    CPageLayout::Place(page);
    for (const bool doc : {false, true}) {
        SCOPED_TRACE(doc ? "DOC" : "DOCX");
        CScratchFolder folder;
        const std::optional<CRenderedResult> result = RenderedAsDocxOrDoc(page, doc, folder);
        if (!result) {
            GTEST_SKIP() << "LibreOffice is not installed";
        }
        ASSERT_EQ(result->Error, "");
        EXPECT_EQ(result->PageCount, 1);
    }
}

// Headings across the page over sections of two columns down to the foot of the text area: the
// document sets each line at the page's pitch and each column at its section's top, so the page
// stays one page in the DOCX, in the DOC converted from it and in the RTF. Once in two long
// sections of lines closer than the face's own line (tight leading), once in many short sections
// at a loose pitch (the lines of a point that head each column).
TEST(FrameWidth, ColumnsUnderHeadingsAcrossThePageKeepToItsLength) {
    struct CCase {
        const char* Name;
        int Sections;
        int Lines; // of a paragraph; each column holds two
        int Pitch;
    };
    for (const auto& [name, sections, lines, pitch] :
         {CCase{"tight leading", 2, 14, 45}, CCase{"many sections", 9, 2, 52}}) {
        SCOPED_TRACE(name);
        CDocPage page = EmptyPage();
        int y = 300;
        for (int s = 0; s < sections; s++) {
            AddTitleSection(page, {250, y, 2300, y + 50}, 1400, "Harbour Works " + std::to_string(s + 1), 14);
            y += 50 + 30;
            CDocSection body;
            int foot = y;
            for (const auto& [left, right] : {std::pair{250, 1225}, std::pair{1325, 2300}}) {
                CDocColumn column;
                int top = y;
                for (int p = 0; p < 2; p++) {
                    // One word a line, more than half the column wide: the reader breaks the lines
                    // where the page does.
                    CDocParagraph paragraph =
                            Lines({left, top, left + 600, top + 30}, lines, pitch, "harbourwallsandmillstream", 10);
                    paragraph.LinePitch = pitch;
                    top = paragraph.Rect.bottom + pitch / 2;
                    column.Items.emplace_back(std::move(paragraph));
                }
                column.Rect = OxObj::CRect(left, y, right, top - pitch / 2);
                foot = std::max(foot, column.Rect.bottom);
                body.Rect.Union(body.Rect, column.Rect);
                body.Columns.push_back(std::move(column));
            }
            page.Sections.push_back(std::move(body));
            y = foot + 30;
        }
        page.Body = OxObj::CRect(250, 300, 2300, y - 30);
        ASSERT_LT(page.Body.bottom, pageHeight - 150) << "the fixture's text runs off the page";
        CPageLayout::Place(page);
        for (const std::string format : {"DOCX", "DOC", "RTF"}) {
            SCOPED_TRACE(format);
            CScratchFolder folder;
            const std::optional<CRenderedResult> result =
                    format == "RTF" ? RenderedAsRtf(page, folder) : RenderedAsDocxOrDoc(page, format == "DOC", folder);
            if (!result) {
                GTEST_SKIP() << "LibreOffice is not installed";
            }
            ASSERT_EQ(result->Error, "");
            EXPECT_EQ(result->PageCount, 1);
        }
    }
}

} // namespace EngineTesting

namespace EngineTesting {

// A photograph in the white between two columns, the second column's lines' ink a few pixels inside
// its edge and a photograph of its own as wide as the column in its flow, whose top comes within the
// first photograph's rows: the first photograph's white on each side ends short of the column
// beside, and the document keeps both photographs at their places on one page (a white reaching
// into the second column leaves its photograph no room there, and the readers set it lower and the
// column's last lines on a second page).
TEST(FrameWidth, APhotographBetweenColumnsKeepsItsWhiteOutOfThemAndItsPlace) {
    const OxObj::CRect photo(944, 379, 1609, 1043);
    std::vector<CDocColumn> columns(2);
    columns[0].Rect = OxObj::CRect(211, 300, 871, 2900);
    columns[0].Items.emplace_back(AnchoredPhoto(photo));
    columns[0].Items.emplace_back(Lines({211, 300, 871, 340}, 40, 46, "market trucks work the ferry", 9.5));
    columns[1].Rect = OxObj::CRect(1677, 300, 2347, 2900);
    columns[1].Items.emplace_back(Lines({1682, 300, 2342, 340}, 12, 46, "welcomed road bank long across", 9.5));
    const OxObj::CRect inColumn(1677, 900, 2347, 1564);
    columns[1].Items.emplace_back(AnchoredPhoto(inColumn));
    columns[1].Items.emplace_back(Lines({1682, 1640, 2342, 1680}, 26, 46, "hundred stone trucks square", 9.5));
    CDocPage page = OneSectionPage(columns);
    CPageLayout::Place(page);
    // Placed where the text passes beside it, wherever that is in the columns.
    const CDocPicture* placed = nullptr;
    for (const CDocColumn& column : page.Sections[0].Columns) {
        for (const CDocItem& item : column.Items) {
            const auto* picture = std::get_if<CDocPicture>(&item);
            placed = picture != nullptr && picture->Rect == photo ? picture : placed;
        }
    }
    ASSERT_NE(placed, nullptr);
    EXPECT_GT(placed->GapRight, 0) << "the photograph keeps white on its right";
    EXPECT_LT(placed->Rect.right + placed->GapRight, page.Sections[0].Columns[1].Rect.left);
    EXPECT_GT(placed->Rect.left - placed->GapLeft, page.Sections[0].Columns[0].Rect.right);

    CScratchFolder folder;
    const std::optional<CRenderedResult> result = RenderedAsDocxOrDoc(page, false, folder);
    if (!result) {
        GTEST_SKIP() << "LibreOffice is not installed";
    }
    ASSERT_EQ(result->Error, "");
    EXPECT_EQ(result->PageCount, 1);
    // Each photograph's grey at its place on the page, near its top.
    const int scale = 10;
    const CPix grey = RenderGreyPage(result->Pdf, dpi / scale);
    ASSERT_NE(grey, nullptr);
    for (const OxObj::CRect& each : {photo, inColumn}) {
        l_uint32 value = 255;
        pixGetPixel(grey.get(), (each.left + each.right) / 2 / scale, (each.top + each.Height() / 8) / scale, &value);
        EXPECT_LT(value, 200u) << "the photograph at " << each.left << " stands at its place";
    }
}

} // namespace EngineTesting
