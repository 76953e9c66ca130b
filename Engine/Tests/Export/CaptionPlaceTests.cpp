// A picture's caption on a magazine page: which block next to the photograph
// is its caption (a byline over the photograph is not, where a caption in
// smaller type stands under it), and that the caption's frame keeps the
// columns' text off its band, as the page does, instead of letting the
// column's first line run beside or under it (DOCX, RTF).
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "ExportFixture.h"
#include "ResultRenderer.h"

namespace EngineTesting {

namespace {

// A page at 300 dpi: a photograph across both columns, the columns under it.
const OxObj::CRect photoRect(300, 600, 2250, 1400);

std::vector<CFixtureLine> ColumnLines(int left, int right, int top, const std::string& first) {
    std::vector<CFixtureLine> lines;
    for (int i = 0; i < 16; i++) {
        const std::string text = i == 0 ? first : "line " + std::to_string(i + 1) + " of the column goes on here";
        lines.push_back({{left, top + i * 75, right, top + i * 75 + 48}, text});
    }
    return lines;
}

// The paragraph of the DOCX's document whose run starts with the text, or "".
std::string ParagraphWith(const std::string& document, const std::string& text) {
    for (const std::string& paragraph : DocumentParagraphs(document)) {
        if (paragraph.find(">" + text) != std::string::npos) { // in a run, not a picture's description
            return paragraph;
        }
    }
    return "";
}

// The picture's description in the DOCX.
std::string Description(const std::string& document) {
    std::smatch match;
    static const std::regex descr("<wp:docPr [^>]*descr=\"([^\"]*)\"");
    return std::regex_search(document, match, descr) ? match[1].str() : "";
}

} // namespace

// Which block by the photograph is its caption: the block under it; the
// block over it where nothing stands under it; and where a byline in the
// body's type stands over it and a caption in smaller type under it, the
// caption, with the byline a paragraph of the page's text.
TEST(CaptionPlace, TheCaptionIsTheBlockInSmallerTypeUnderThePictureNotTheBylineOverIt) {
    const std::string byline = "By Sam Wright";
    const std::string caption = "Young trees along the north field.";
    const CFixtureLine bylineOver{{300, 500, 800, 556}, byline};
    const CFixtureLine captionOver{{300, 530, 1100, 566}, caption};
    const CFixtureLine captionUnder{{300, 1430, 1100, 1466}, caption};
    struct CCase {
        const char* Name;
        std::vector<CFixtureLine> Blocks; // each a block of one line
        std::string Caption;              // the text in the caption style
        std::string NotCaption;           // text by the picture that is not its caption, or ""
    };
    const CCase cases[] = {
            {"caption under", {captionUnder}, caption, ""},
            {"caption over, nothing under", {captionOver}, caption, ""},
            {"byline over, caption under", {bylineOver, captionUnder}, caption, byline},
    };
    for (const CCase& each : cases) {
        SCOPED_TRACE(each.Name);
        CExportFixture fixture({{612, 792, "", false}});
        fixture.AddTextBlock(0, {{{300, 300, 2000, 400}, "Orchards Recover After the Storm"}});
        for (const CFixtureLine& line : each.Blocks) {
            fixture.AddTextBlock(0, {line});
        }
        fixture.AddPicture(0, photoRect);
        fixture.AddTextBlock(0, ColumnLines(300, 1200, 1600, "Left column begins"));
        fixture.AddTextBlock(0, ColumnLines(1350, 2250, 1600, "Right column begins"));
        const std::string path = fixture.File("caption.docx");
        ASSERT_EQ(fixture.Export(3, path), 0u);
        const std::string document = ReadPackage(path).at("word/document.xml");
        const std::string style = "<w:pStyle w:val=\"Caption\"/>";
        EXPECT_NE(ParagraphWith(document, each.Caption).find(style), std::string::npos) << "not a caption";
        EXPECT_EQ(Description(document), each.Caption);
        if (!each.NotCaption.empty()) {
            const std::string paragraph = ParagraphWith(document, each.NotCaption);
            ASSERT_NE(paragraph, "");
            EXPECT_EQ(paragraph.find(style), std::string::npos) << "styled as the caption";
            EXPECT_EQ(paragraph.find("<w:framePr"), std::string::npos) << "framed as the caption";
        }
    }
}

// A line in smaller type directly under the title, as close to it as to the
// photograph under it, nothing under the photograph: a byline of the title,
// no caption. It stays a paragraph of the page's text, unframed, between the
// title and the photograph, also where the layout read the photograph first.
TEST(CaptionPlace, ALineDirectlyUnderTheTitleOverThePictureIsItsBylineNotTheCaption) {
    const std::string byline = "By Sam Wright";
    for (const bool pictureFirst : {false, true}) {
        SCOPED_TRACE(pictureFirst ? "photograph read first" : "byline read first");
        CExportFixture fixture({{612, 792, "", false}});
        fixture.AddTextBlock(0, {{{300, 400, 2000, 490}, "Orchards Recover After the Storm"}});
        if (pictureFirst) {
            fixture.AddPicture(0, photoRect);
        }
        fixture.AddTextBlock(0, {{{300, 505, 800, 541}, byline}});
        if (!pictureFirst) {
            fixture.AddPicture(0, photoRect);
        }
        fixture.AddTextBlock(0, ColumnLines(300, 1200, 1600, "Left column begins"));
        fixture.AddTextBlock(0, ColumnLines(1350, 2250, 1600, "Right column begins"));
        const std::string path = fixture.File("byline.docx");
        ASSERT_EQ(fixture.Export(3, path), 0u);
        const std::string document = ReadPackage(path).at("word/document.xml");
        const std::string paragraph = ParagraphWith(document, byline);
        ASSERT_NE(paragraph, "");
        EXPECT_EQ(paragraph.find("<w:pStyle w:val=\"Caption\"/>"), std::string::npos) << "styled as a caption";
        EXPECT_EQ(paragraph.find("<w:framePr"), std::string::npos) << "framed as a caption";
        EXPECT_EQ(Description(document), "");
        EXPECT_LT(document.find(">Orchards"), document.find(">" + byline));
        EXPECT_LT(document.find(">" + byline), document.find("<w:drawing>"));
    }
}

// A caption under the photograph that the layout found as one block with
// the left column's text under it: the caption's lines, in smaller type and
// with more white under them than between them (or, for a caption of one
// line, than between the lines of the column's paragraph under it), are the
// caption; the column's text under them is not, and a line in the body's
// type at the column's head is no caption either, even standing alone.
TEST(CaptionPlace, ACaptionInSmallerTypeAtTheHeadOfTheColumnsBlockIsTheCaption) {
    struct CCase {
        const char* Name;
        std::vector<CFixtureLine> Head; // the block's lines over the column's
        int ColumnTop;
        std::vector<std::string> Captions; // the head's texts styled as the caption
    };
    const CCase cases[] = {
            {"two lines",
             {{{300, 1430, 1100, 1466}, "Young trees along the north field,"},
              {{300, 1480, 900, 1516}, "seen from the road."}},
             1560,
             {"Young trees", "seen from"}},
            // Farther from the photograph than from the column under it, as a scan's caption may stand.
            {"one line", {{{300, 1465, 1100, 1501}, "Young trees along the north field."}}, 1540, {"Young trees"}},
            {"one line in the body's type",
             {{{300, 1465, 1100, 1513}, "Young trees along the north field."}},
             1560,
             {}},
    };
    const std::string style = "<w:pStyle w:val=\"Caption\"/>";
    for (const CCase& each : cases) {
        SCOPED_TRACE(each.Name);
        CExportFixture fixture({{612, 792, "", false}});
        fixture.AddTextBlock(0, {{{300, 300, 2000, 400}, "Orchards Recover After the Storm"}});
        fixture.AddPicture(0, photoRect);
        std::vector<CFixtureLine> block = each.Head;
        for (const CFixtureLine& line : ColumnLines(300, 1200, each.ColumnTop, "Left column begins")) {
            block.push_back(line);
        }
        fixture.AddTextBlock(0, block);
        fixture.AddTextBlock(0, ColumnLines(1350, 2250, each.ColumnTop, "Right column begins"));
        const std::string path = fixture.File("caption.docx");
        ASSERT_EQ(fixture.Export(3, path), 0u);
        const std::string document = ReadPackage(path).at("word/document.xml");
        for (const std::string& caption : each.Captions) {
            EXPECT_NE(ParagraphWith(document, caption).find(style), std::string::npos) << caption;
        }
        if (each.Captions.empty()) {
            EXPECT_EQ(document.find(style), std::string::npos) << "a line of the body styled as the caption";
        }
        const std::string body = ParagraphWith(document, "Left column begins");
        ASSERT_NE(body, "");
        EXPECT_EQ(body.find(style), std::string::npos) << "the column's text styled as the caption";
        EXPECT_LT(document.find(">Young trees"), document.find(">Left column begins"));
    }
}

// A chart with its years in a row right under its drawing (its own text),
// and its caption under the years: farther from the drawing than a caption
// stands, near the years. The caption stands off the chart's labels: it is
// the chart's caption, and its description leads with it; the years are no
// caption and no paragraph of the page.
TEST(CaptionPlace, ACaptionUnderAChartsAxisFiguresIsTheChartsCaption) {
    // The layout may have taken the years, the nearest line under the chart, for its caption.
    for (const int yearsType : {0, 2}) {
        SCOPED_TRACE(yearsType);
        CExportFixture fixture({{612, 792, "", false}});
        fixture.AddTextBlock(0, {{{300, 300, 2000, 400}, "Orchards Recover After the Storm"}});
        fixture.AddPicture(0, photoRect);
        fixture.AddTextBlock(0, {{{320, 1410, 2200, 1446}, "2000 2001 2002 2003 2004 2005"}}, yearsType);
        fixture.AddTextBlock(0, {{{300, 1510, 1100, 1546}, "Figure 4. Sales by year."}});
        fixture.AddTextBlock(0, ColumnLines(300, 1200, 1650, "Left column begins"));
        fixture.AddTextBlock(0, ColumnLines(1350, 2250, 1650, "Right column begins"));
        const std::string path = fixture.File("chart.docx");
        ASSERT_EQ(fixture.Export(3, path), 0u);
        const std::string document = ReadPackage(path).at("word/document.xml");
        EXPECT_NE(ParagraphWith(document, "Figure 4.").find("<w:pStyle w:val=\"Caption\"/>"), std::string::npos);
        EXPECT_EQ(Description(document).rfind("Figure 4. Sales by year.", 0), 0u) << Description(document);
        EXPECT_EQ(ParagraphWith(document, "2000"), "") << "the chart's years are a paragraph";
    }
}

// A caption that leads with its number ("Figure 2.") under a chart is its
// caption though it stands half an inch off the chart's drawing, nearer the
// text under it than the chart; a line that does not say it is a caption stays
// body text at that distance, and so does a numbered one with a paragraph
// between it and the picture.
TEST(CaptionPlace, ANumberedCaptionHalfAnInchUnderAChartIsItsCaption) {
    struct CCase {
        const char* Name;
        std::string Text;
        bool Between;
        bool Caption;
    };
    const CCase cases[] = {
            {"numbered", "Figure 2. Fields by crop, in the year of the survey.", false, true},
            {"shortened", "Fig. 2 Fields by crop, in the year of the survey.", false, true},
            {"unnumbered", "Fields by crop, in the year of the survey.", false, false},
            {"text between", "Figure 2. Fields by crop, in the year of the survey.", true, false},
    };
    for (const CCase& one : cases) {
        SCOPED_TRACE(one.Name);
        CExportFixture fixture({{612, 792, "", false}});
        fixture.AddTextBlock(0, {{{300, 300, 2000, 400}, "What the Fields Grew"}});
        fixture.AddPicture(0, photoRect);
        if (one.Between) {
            fixture.AddTextBlock(0, {{{300, 1440, 1100, 1476}, "A line of text set under it."}});
        }
        fixture.AddTextBlock(0, {{{500, 1556, 1400, 1592}, one.Text}});
        fixture.AddTextBlock(0, ColumnLines(300, 2200, 1720, "More body text begins"));
        const std::string path = fixture.File("numbered.docx");
        ASSERT_EQ(fixture.Export(3, path), 0u);
        const std::string document = ReadPackage(path).at("word/document.xml");
        const std::string caption = ParagraphWith(document, one.Text.substr(0, 8));
        ASSERT_NE(caption, "");
        EXPECT_EQ(caption.find("<w:pStyle w:val=\"Caption\"/>") != std::string::npos, one.Caption);
    }
}

// A caption under a photograph across the columns, the columns' text under
// it: nothing stands beside the caption on the page, so its frame keeps the
// text off its band (DOCX "notBeside", RTF "\nowrap"), and rendered the
// left column's first line stands under the caption, not on its line.
TEST(CaptionPlace, TheColumnsTextStaysOffTheBandOfACaptionWithNothingBesideIt) {
    const std::string caption = "Farmers at the Saturday market.";
    const OxObj::CRect captionRect(300, 1430, 1050, 1466);
    for (const char* name : {"band.docx", "band.rtf"}) {
        SCOPED_TRACE(name);
        const bool docx = std::string(name).ends_with(".docx");
        CExportFixture fixture({{612, 792, "", false}});
        fixture.AddTextBlock(0, {{{300, 460, 2000, 540}, "Harvest Brings the Valley Together"}});
        fixture.AddPicture(0, photoRect);
        fixture.AddTextBlock(0, {{captionRect, caption}});
        fixture.AddTextBlock(0, ColumnLines(300, 1200, 1530, "Left column begins"));
        fixture.AddTextBlock(0, ColumnLines(1350, 2250, 1530, "Right column begins"));
        const std::string path = fixture.File(name);
        ASSERT_EQ(fixture.Export(docx ? 3 : 0, path), 0u);
        if (!docx) {
            const std::string rtf = ReadFile(path);
            const size_t at = rtf.find(caption + "\\par"); // the paragraph, not the picture's description
            ASSERT_NE(at, std::string::npos);
            const size_t start = rtf.rfind("{\\pard", at);
            ASSERT_NE(start, std::string::npos);
            EXPECT_NE(rtf.substr(start, at - start).find("\\nowrap"), std::string::npos);
            continue;
        }
        const std::string document = ReadPackage(path).at("word/document.xml");
        EXPECT_NE(ParagraphWith(document, caption).find("w:wrap=\"notBeside\""), std::string::npos);
        if (!CResultRenderer::CanRender(path)) {
            GTEST_SKIP() << "LibreOffice or pdftoppm is not installed";
        }
        const CRenderedResult rendered = CResultRenderer::Render(path, fixture.File("rendered"));
        ASSERT_EQ(rendered.Error, "");
        const std::vector<CPdfWord> words = PdfWords(rendered.Pdf);
        const CPdfWord* farmers = FindPdfWord(words, "Farmers");
        const CPdfWord* left = FindPdfWord(words, "Left");
        ASSERT_NE(farmers, nullptr);
        ASSERT_NE(left, nullptr);
        EXPECT_GT(left->Top, (farmers->Top + farmers->Bottom) / 2)
                << "the column's first line runs on the caption's line";
        EXPECT_NEAR(farmers->Top, captionRect.top * 72.0 / 300, 8) << "the caption left its place";
    }
}

// A picture inside a text block, its caption level with a line of the body
// text beside it: the recogniser reads the row as one line, the body's words,
// a gutter of white, the caption's words. The caption leaves the body's line
// as a caption paragraph of its own right after the picture, whether it
// stands under the picture (picture right or left of the text) or beyond it
// within its rows; a body line that runs on under the picture without such
// white keeps its words.
TEST(CaptionPlace, ACaptionLevelWithTheBodyTextBesideThePictureIsItsOwnParagraphAfterIt) {
    const std::string caption = "Plate 1. A traveller in a white suit.";
    const std::string gutter(60, ' ');
    struct CCase {
        const char* Name;
        OxObj::CRect Picture;
        int BodyLeft; // the body text's lines beside the picture
        int BodyRight;
        CFixtureLine Level;  // the line level with the caption
        std::string Caption; // the caption that leaves it, or "" for none
    };
    const CCase cases[] = {
            {"under, picture right",
             {1400, 300, 2250, 1100},
             300,
             1250,
             {{300, 1120, 2200, 1160}, "warm shepherds from travellers" + gutter + caption},
             caption},
            {"under, picture left",
             {300, 300, 1150, 1100},
             1300,
             2250,
             {{400, 1120, 2250, 1160}, caption + gutter + "warm shepherds from travellers"},
             caption},
            {"beyond, in its rows",
             {1000, 300, 1700, 1100},
             300,
             900,
             {{300, 700, 2150, 740}, "warm shepherds travellers" + gutter + "Plate 1. A traveller."},
             "Plate 1. A traveller."},
            {"body line under it",
             {1400, 300, 2250, 1100},
             300,
             1250,
             {{300, 1120, 2000, 1160}, "warm shepherds summer flocks about from travellers and their long roads"},
             ""},
    };
    for (const CCase& each : cases) {
        SCOPED_TRACE(each.Name);
        std::vector<CFixtureLine> body;
        for (int top = 300; top + 40 <= each.Picture.bottom; top += 56) {
            if (top < each.Level.Rect.top - 20 || top > each.Level.Rect.bottom) {
                body.push_back({{each.BodyLeft, top, each.BodyRight, top + 40}, "line of the text beside"});
            } else {
                body.push_back(each.Level);
            }
        }
        if (each.Level.Rect.top >= each.Picture.bottom) {
            body.push_back(each.Level);
        }
        for (int top = each.Level.Rect.top + 56; top < 1500; top += 56) {
            body.push_back({{300, top, 2250, top + 40}, "line of the text across the page under the picture"});
        }
        CExportFixture fixture({{612, 792, "", false}});
        fixture.AddPicture(0, each.Picture);
        fixture.AddTextBlock(0, body, 0, true);
        const std::string path = fixture.File("level.docx");
        ASSERT_EQ(fixture.Export(3, path), 0u);
        const std::vector<std::string> paragraphs = DocumentParagraphs(ReadPackage(path).at("word/document.xml"));
        const auto picture = std::find_if(paragraphs.begin(), paragraphs.end(), [](const std::string& paragraph) {
            return paragraph.find("<w:drawing>") != std::string::npos;
        });
        ASSERT_NE(picture, paragraphs.end());
        if (each.Caption.empty()) {
            const std::string whole = ParagraphWith(ReadPackage(path).at("word/document.xml"), "warm shepherds");
            EXPECT_NE(whole.find("long roads"), std::string::npos) << whole;
            EXPECT_EQ(whole.find("<w:pStyle w:val=\"Caption\"/>"), std::string::npos);
            continue;
        }
        ASSERT_NE(picture + 1, paragraphs.end());
        const std::string& after = picture[1];
        EXPECT_NE(after.find(">" + each.Caption + "<"), std::string::npos) << after;
        EXPECT_NE(after.find("<w:pStyle w:val=\"Caption\"/>"), std::string::npos) << after;
        for (const std::string& paragraph : paragraphs) {
            if (paragraph.find("warm shepherds") != std::string::npos) {
                EXPECT_EQ(paragraph.find("Plate"), std::string::npos) << "the caption left on the body's line";
            }
        }
    }
}

// A short block in larger type beside the photograph is its caption unless
// the page rules it off over and under with rules of its own: that is a pull
// quote, read in its column's flow, neither styled nor described as the
// caption.
TEST(CaptionPlace, AQuoteBetweenRulesBesideThePictureIsNoCaption) {
    const OxObj::CRect picture(300, 600, 1200, 1400);
    const std::vector<CFixtureLine> quote = {{{1260, 900, 2000, 948}, "Nobody rows out alone"},
                                             {{1260, 975, 1900, 1023}, "in a winter like this"}};
    // 1.5-point rules over and under the quote, in points (300 dpi pixels times 0.24).
    const std::string over = "300 584.16 182.4 1.44 re f ", under = "300 536.16 182.4 1.44 re f ";
    const struct {
        const char* name;
        std::string rules;
        bool caption;
    } cases[] = {{"no rules", "", true},
                 {"a rule under it only", under, true},
                 {"rules over and under", over + under, false}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        CExportFixture fixture({CTestPage{612, 792, "", false, 0, "0 g " + each.rules}});
        fixture.AddTextBlock(0, {{{300, 300, 2000, 400}, "Winter on the Quay"}});
        fixture.AddPicture(0, picture);
        fixture.AddTextBlock(0, quote);
        fixture.AddTextBlock(0, ColumnLines(300, 2250, 1600, "The column begins under the photograph"));
        const std::string path = fixture.File("quote.docx");
        ASSERT_EQ(fixture.Export(3, path), 0u);
        const std::string document = ReadPackage(path).at("word/document.xml");
        const std::string paragraph = ParagraphWith(document, "Nobody rows out alone");
        ASSERT_NE(paragraph, "");
        EXPECT_EQ(paragraph.find("<w:pStyle w:val=\"Caption\"/>") != std::string::npos, each.caption);
        EXPECT_EQ(Description(document).find("Nobody rows") != std::string::npos, each.caption);
    }
}

} // namespace EngineTesting
