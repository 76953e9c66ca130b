// The export of a born-digital page: its own words are its text, and a block
// that holds none of them (a scan placed on the page) keeps what was
// recognised from its image.
#include <gtest/gtest.h>

#include "ExportFixture.h"
#include "ResultRenderer.h"

namespace EngineTesting {

TEST(ExportBornDigital, ABlockWithoutOwnWordsKeepsItsRecognisedText) {
    // The page's own words lie near its foot; the block at its top covers a
    // picture with text, read by the recogniser.
    CExportFixture fixture({{300, 200, "Own words", false}});
    fixture.AddTextBlock(0, {{{0, 0, 1250, 300}, "Scanned words"}});
    fixture.AddTextBlock(0, {{{0, 600, 1250, 833}, "Misread wards"}});
    const std::string path = fixture.File("own.txt");
    ASSERT_EQ(fixture.Export(10, path), 0u);
    EXPECT_EQ(ReadFile(path), "Scanned words\nOwn words\n");
}

// A column whose region goes round a picture's caption (its bounds take the caption
// in) leaves the caption's own words to the caption's block: they are not read into
// the column's text, and the caption does not fall back on what was recognised.
TEST(ExportBornDigital, ACaptionInsideTheBoundsOfAColumnRoundItKeepsItsOwnWords) {
    CTestPage page{300, 200, "Column foot", false};
    page.content = "BT /F1 12 Tf 10 170 Td (Column head) Tj ET BT /F1 12 Tf 150 100 Td (Tabby keeps watch) Tj ET";
    CExportFixture fixture({page});
    // The column: across the page's top, then down its left side past the caption.
    fixture.AddTextBlock(0, {{{40, 90, 600, 150}, "Column head"}, {{40, 680, 600, 740}, "Column foot"}}, 0, false,
                         {{0, 0, 1250, 300}, {0, 300, 600, 833}});
    fixture.AddTextBlock(0, {{{620, 370, 1250, 430}, "Tabby keeps wash"}}, 2);
    const std::string path = fixture.File("caption.txt");
    ASSERT_EQ(fixture.Export(10, path), 0u);
    EXPECT_EQ(ReadFile(path), "Column head\nColumn foot\nTabby keeps watch\n");
}

} // namespace EngineTesting

namespace EngineTesting {

// A born-digital page of two columns with a printed paragraph pasted into the first column as a
// picture, as close under the page's own text as a paragraph, which the layout sets in one block
// with the own paragraph under it: the pasted paragraph's recognised words are text of the
// document, in their place between the own paragraphs, and the own words come once each.
TEST(ExportBornDigital, APrintedParagraphPastedAsAPictureIntoABlockOfOwnWordsIsRead) {
    CExportFixture fixture(std::string(CALVEX_SAMPLES_DIR) +
                           "/layout/printed-paragraph-pasted-into-a-column-of-a-born-digital-page.pdf");
    ASSERT_EQ(fixture.RecognizeInEnglish(), 0u);
    const std::string path = fixture.File("pasted.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    const std::string text = WordsOf(TextsOf(ReadPackage(path).at("word/document.xml"), "w:t"));
    ExpectInOrder(text, {"Fish the asked harbour", "The minutes of the harbour board", "before the spring tides",
                         "forty years.", "Harbour the since harbour"});
    EXPECT_EQ(Count(text, "Harbour the since harbour"), 1) << text;
    EXPECT_EQ(Count(text, "The minutes of the harbour board"), 1) << text;
}

} // namespace EngineTesting

namespace EngineTesting {

namespace {

// The path of a born-digital sample page of the layout samples.
std::string LayoutSample(const std::string& name) {
    return std::string(CALVEX_SAMPLES_DIR) + "/layout/" + name + ".pdf";
}

// The fixture's pages recognised and exported as a DOCX document to the path.
void RecogniseAndExportDocx(CExportFixture& fixture, const std::string& path) {
    ASSERT_EQ(fixture.RecognizeInEnglish(), 0u);
    ASSERT_EQ(fixture.Export(3, path), 0u);
}

} // namespace

// A born-digital page of three columns with a photograph on the second gutter, the text
// of both columns wrapped round it, and its caption under it, the page's own drawing
// framing photograph and caption with rules that reach below the caption. The photograph
// is in the document, its caption one paragraph of its own right after it, and none of
// the caption's words is read into the columns' text.
TEST(ExportBornDigital, ACaptionUnderAFramedPhotographOnAGutterIsAParagraphOfItsOwn) {
    CExportFixture fixture(
            LayoutSample("born-digital-page-with-a-photograph-framed-with-its-caption-on-the-second-gutter"));
    const std::string path = fixture.File("framed.docx");
    ASSERT_NO_FATAL_FAILURE(RecogniseAndExportDocx(fixture, path));
    const std::vector<std::string> paragraphs = DocumentParagraphs(ReadPackage(path).at("word/document.xml"));
    const std::string caption = "Tabby, the harbour master's cat, keeps watch over the nets.";
    int photograph = -1;
    int captionAt = -1;
    for (int i = 0; i < static_cast<int>(paragraphs.size()); i++) {
        const std::string words = WordsOf(TextsOf(paragraphs[i], "w:t"));
        if (paragraphs[i].find("<w:drawing>") != std::string::npos) {
            EXPECT_EQ(photograph, -1) << "more than one picture";
            photograph = i;
        }
        if (words.find("Tabby") != std::string::npos || words.find("harbour master") != std::string::npos) {
            EXPECT_EQ(words, caption) << "the caption is mixed with other text";
            captionAt = i;
        }
    }
    ASSERT_GE(photograph, 0) << "the photograph is not in the document";
    EXPECT_EQ(captionAt, photograph + 1) << "the caption does not follow the photograph";
}

// The same page: the short lines of the second column beside the photograph, two words
// each that the justification spreads to the photograph's edge, are the column's text in
// their order, not labels of the photograph taken into it (its description), and the page
// stays one page, the column's foot not pushed on into the third column.
TEST(ExportBornDigital, TheShortLinesOfAColumnBesideAPhotographOnAGutterStayItsText) {
    CExportFixture fixture(
            LayoutSample("born-digital-page-with-a-photograph-framed-with-its-caption-on-the-second-gutter"));
    const std::string path = fixture.File("beside.docx");
    ASSERT_NO_FATAL_FAILURE(RecogniseAndExportDocx(fixture, path));
    const std::string document = ReadPackage(path).at("word/document.xml");
    ExpectInOrder(WordsOf(TextsOf(document, "w:t")),
                  {"the county winter market the traders the the fish the plans land old the the the.",
                   "The have monday night at be the and the boats board storm the to the the tides on"});
    const size_t description = document.find("descr=\"");
    ASSERT_NE(description, std::string::npos);
    EXPECT_EQ(document.substr(description, document.find('"', description + 7) - description),
              "descr=\"Tabby, the harbour master's cat, keeps watch over the nets.");
    if (CResultRenderer::CanRender(path)) {
        EXPECT_EQ(CResultRenderer::Render(path, fixture.File("rendered")).PageCount, 1);
    }
}

// A born-digital page of three columns with a photograph across the second and third in the
// middle of the page, their text above and below it: the columns read left to right, each from
// its text above the photograph to its text below it, and the page stays one page.
TEST(ExportBornDigital, ThreeColumnsWithAPhotographOverTheLastTwoReadColumnByColumn) {
    CExportFixture fixture(LayoutSample("born-digital-three-columns-with-a-photograph-over-the-last-two"));
    const std::string path = fixture.File("three.docx");
    ASSERT_NO_FATAL_FAILURE(RecogniseAndExportDocx(fixture, path));
    const std::string document = ReadPackage(path).at("word/document.xml");
    ExpectInOrder(WordsOf(TextsOf(document, "w:t")),
                  {"The new quay", "Of the of the of traders could new", "ground and could stood quay",
                   "the the winter the board would on market", "the stood at quay to pay pier at",
                   "on whether the the pier since market", "the old winter the on storm old asked stood to.",
                   "would traders catch dues on traders", "since boats the whether on."});
    EXPECT_EQ(Count(document, "<w:drawing>"), 1);
    if (CResultRenderer::CanRender(path)) {
        EXPECT_EQ(CResultRenderer::Render(path, fixture.File("rendered")).PageCount, 1);
    }
}

} // namespace EngineTesting

namespace EngineTesting {

// A born-digital paragraph whose drop capital stands beside its first three lines, the fourth
// line running under it. The page's own words give the capital's box several lines tall: the
// capital is the first letter of the first line's first word, and the lines beside and under it
// keep their own words in their order, none mixed into another.
TEST(ExportBornDigital, ADropCapitalOfTheOwnWordsStartsTheFirstLineBesideIt) {
    struct CCase {
        const char* name;
        int capitalSize; // points
        int capitalBaseline;
    };
    const CCase cases[] = {
            {"capital down to the third line's base", 40, 146},
            {"capital reaching into the fourth line", 48, 140},
    };
    for (const CCase& each : cases) {
        SCOPED_TRACE(each.name);
        CTestPage page{300, 200, "", false};
        page.content = "BT /F1 " + std::to_string(each.capitalSize) + " Tf 10 " + std::to_string(each.capitalBaseline) +
                       " Td (B) Tj ET " +
                       "BT /F1 10 Tf 42 170 Td (y the quay stood) Tj ET "
                       "BT /F1 10 Tf 42 158 Td (met monday ground) Tj ET "
                       "BT /F1 10 Tf 42 146 Td (of the county storm) Tj ET "
                       "BT /F1 10 Tf 10 134 Td (engineer which need met) Tj ET";
        CExportFixture fixture({page});
        fixture.AddTextBlock(0, {{{30, 90, 620, 300}, "Bv the qnay stood"}}, 0, true);
        const std::string path = fixture.File("capital.txt");
        ASSERT_EQ(fixture.Export(10, path), 0u);
        EXPECT_EQ(WordsOf(ReadFile(path)),
                  "By the quay stood met monday ground of the county storm engineer which need met");
    }
}

} // namespace EngineTesting
