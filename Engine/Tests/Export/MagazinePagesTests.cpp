// Scanned magazine and newspaper pages of two to six columns (drawn by
// Samples/magazine/make-magazine-pages.py --test-pages), recognised and
// converted to DOCX: each fills one page in LibreOffice, its columns are one
// section of as many columns as the page has, the page number under or beside
// them stands in a frame out of the flow, every paragraph is set in one
// type size, and a drop cap is the first letter of its paragraph's first
// word. Its RTF has the same columns and fills one page too.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "ExportFixture.h"
#include "ResultRenderer.h"
#include "ScannedPdf.h"

namespace EngineTesting {

namespace {

// The test pages' folder and its list: a page's name, its column count and its page number.
const std::string pagesFolder = std::string(CALVEX_SAMPLES_DIR) + "/magazine/test-pages";

struct CMagazinePage {
    std::string Name;
    int Columns = 0;
    std::string Number;
};

std::vector<CMagazinePage> MagazinePages() {
    std::vector<CMagazinePage> pages;
    std::ifstream list(pagesFolder + "/columns.tsv");
    CMagazinePage page;
    while (list >> page.Name >> page.Columns >> page.Number) {
        pages.push_back(page);
    }
    return pages;
}

// One paragraph of the document: its text, its type sizes and whether it stands in a frame.
struct CWrittenParagraph {
    std::string Text;
    std::set<std::string> Sizes;
    bool Framed = false;
    bool Bordered = false;
    std::string Indents; // its side indents as written, empty when none are
};

std::vector<CWrittenParagraph> ParagraphsOf(const std::string& document) {
    std::vector<CWrittenParagraph> paragraphs;
    static const std::regex paragraphPattern("<w:p[ >][\\s\\S]*?</w:p>");
    static const std::regex textPattern("<w:t(?: [^>]*)?>([^<]*)</w:t>");
    static const std::regex sizePattern("<w:sz w:val=\"(\\d+)\"");
    for (std::sregex_iterator it(document.begin(), document.end(), paragraphPattern), end; it != end; ++it) {
        const std::string xml = it->str();
        CWrittenParagraph paragraph;
        for (std::sregex_iterator t(xml.begin(), xml.end(), textPattern); t != end; ++t) {
            paragraph.Text += (*t)[1].str();
        }
        if (paragraph.Text.find_first_not_of(' ') == std::string::npos) {
            continue; // a column break or a section's end carries no text of the page
        }
        for (std::sregex_iterator s(xml.begin(), xml.end(), sizePattern); s != end; ++s) {
            paragraph.Sizes.insert((*s)[1].str());
        }
        paragraph.Framed = xml.find("<w:framePr") != std::string::npos;
        paragraph.Bordered = xml.find("<w:pBdr>") != std::string::npos;
        static const std::regex indentsPattern("<w:ind w:left=\"\\d+\" w:right=\"\\d+\"");
        std::smatch indents;
        paragraph.Indents = std::regex_search(xml, indents, indentsPattern) ? indents.str() : "";
        paragraphs.push_back(paragraph);
    }
    return paragraphs;
}

// The column count of each section, in the document's order.
std::vector<int> SectionColumns(const std::string& document) {
    std::vector<int> columns;
    static const std::regex colsPattern("<w:cols\\b[^>]*>");
    static const std::regex numPattern("w:num=\"(\\d+)\"");
    for (std::sregex_iterator it(document.begin(), document.end(), colsPattern), end; it != end; ++it) {
        std::smatch num;
        const std::string cols = it->str();
        columns.push_back(std::regex_search(cols, num, numPattern) ? std::stoi(num[1].str()) : 1);
    }
    return columns;
}

// The words the drop caps of each page begin (drop-caps.tsv: a page's name and a word, one a line).
std::map<std::string, std::vector<std::string>> DropCapWords() {
    std::map<std::string, std::vector<std::string>> words;
    std::ifstream list(pagesFolder + "/drop-caps.tsv");
    std::string name, word;
    while (list >> name >> word) {
        words[name].push_back(word);
    }
    return words;
}

// A drop cap is the first letter of its paragraph's first word: neither lost nor set apart or
// inside the paragraph's text.
void ExpectParagraphsBeginning(const std::vector<CWrittenParagraph>& paragraphs,
                               const std::vector<std::string>& starts) {
    for (const std::string& start : starts) {
        const auto found = std::find_if(paragraphs.begin(), paragraphs.end(), [&start](const CWrittenParagraph& p) {
            return p.Text.rfind(start + " ", 0) == 0;
        });
        EXPECT_TRUE(found != paragraphs.end()) << "no paragraph begins with \"" << start << "\"";
    }
}

} // namespace

TEST(MagazinePages, EachPageIsOnePageOfItsColumnsWithItsPageNumberInAFrame) {
    const std::vector<CMagazinePage> pages = MagazinePages();
    ASSERT_FALSE(pages.empty()) << "no test pages in " << pagesFolder;
    for (const CMagazinePage& page : pages) {
        SCOPED_TRACE(page.Name);
        CExportFixture fixture(pagesFolder + "/" + page.Name + ".pdf");
        ASSERT_EQ(fixture.RecognizeInEnglish(), 0u);
        const std::string path = fixture.File(page.Name + ".docx");
        ASSERT_EQ(fixture.Export(3, path), 0u);
        const std::string document = ReadPackage(path).at("word/document.xml");

        // The columns are the document's last section: nothing under them (a running foot, a box
        // in the last column) breaks into a section of its own.
        const std::vector<int> sections = SectionColumns(document);
        ASSERT_FALSE(sections.empty());
        EXPECT_EQ(sections.back(), page.Columns);

        const std::vector<CWrittenParagraph> paragraphs = ParagraphsOf(document);
        const auto number = std::find_if(paragraphs.begin(), paragraphs.end(),
                                         [&page](const CWrittenParagraph& p) { return p.Text == page.Number; });
        ASSERT_NE(number, paragraphs.end()) << "the page number is a paragraph of its own";
        EXPECT_TRUE(number->Framed) << "the page number stands out of the flow";
        for (const CWrittenParagraph& paragraph : paragraphs) {
            EXPECT_EQ(paragraph.Sizes.size(), 1u) << paragraph.Text;
        }
        // A side note in a ruled box is one box: its paragraphs bordered, all with the same indents.
        if (page.Name == "six-columns-front") {
            std::set<std::string> boxIndents;
            std::string boxText;
            for (const CWrittenParagraph& paragraph : paragraphs) {
                if (paragraph.Bordered) {
                    boxIndents.insert(paragraph.Indents);
                    boxText += paragraph.Text + " ";
                }
            }
            EXPECT_EQ(boxText.rfind("In brief", 0), 0u) << "the box of the note is lost: " << boxText;
            EXPECT_EQ(boxIndents.size(), 1u) << "the note stands in boxes of its own";
        }
        const auto capitals = DropCapWords();
        if (capitals.count(page.Name) != 0) {
            ExpectParagraphsBeginning(paragraphs, capitals.at(page.Name));
        }

        // The RTF of the page sets its columns the same way, the last section's count last.
        const std::string rtfPath = fixture.File(page.Name + ".rtf");
        ASSERT_EQ(fixture.Export(0, rtfPath), 0u);
        const std::string rtf = ReadFile(rtfPath);
        static const std::regex rtfCols("\\\\cols(\\d+)");
        int lastColumns = 0;
        for (std::sregex_iterator it(rtf.begin(), rtf.end(), rtfCols), end; it != end; ++it) {
            lastColumns = std::stoi((*it)[1].str());
        }
        EXPECT_EQ(lastColumns, page.Columns);

        for (const std::string& written : {path, rtfPath}) {
            if (CResultRenderer::CanRender(written)) {
                const CRenderedResult rendered = CResultRenderer::Render(written, written + ".rendered");
                EXPECT_EQ(rendered.Error, "") << written;
                EXPECT_EQ(rendered.PageCount, 1) << written;
            }
        }
    }
}

// The drop-caps page: narrow and wide letters, two and three lines tall, as the magazine pages'
// "S" is tested with them above.
TEST(MagazinePages, EachDropCapIsTheFirstLetterOfItsParagraph) {
    const std::map<std::string, std::vector<std::string>> words = DropCapWords();
    std::set<std::string> converted;
    for (const CMagazinePage& page : MagazinePages()) {
        converted.insert(page.Name);
    }
    int pages = 0;
    for (const auto& [page, starts] : words) {
        if (converted.count(page) != 0) {
            continue;
        }
        SCOPED_TRACE(page);
        pages++;
        CExportFixture fixture(pagesFolder + "/" + page + ".pdf");
        ASSERT_EQ(fixture.RecognizeInEnglish(), 0u);
        const std::string path = fixture.File(page + ".docx");
        ASSERT_EQ(fixture.Export(3, path), 0u);
        ExpectParagraphsBeginning(ParagraphsOf(ReadPackage(path).at("word/document.xml")), starts);
    }
    EXPECT_GT(pages, 0) << "no page of drop caps alone in " << pagesFolder;
}

} // namespace EngineTesting

namespace EngineTesting {

namespace {

// A letter page of one column of 58 ragged lines in Helvetica 10 points
// drawn at 82 % of its width (a condensed face), 12 points apart: the
// column fills the page.
CTestPage CondensedColumnPage() {
    static const std::vector<std::string> words = {
            "the",     "harbour", "board",   "met",    "on",       "tuesday", "evening", "to",     "hear",
            "plans",   "for",     "a",       "new",    "ferry",    "landing", "beside",  "old",    "fish",
            "market",  "where",   "boats",   "have",   "unloaded", "since",   "mill",    "opened", "and",
            "traders", "asked",   "whether", "stalls", "would",    "stay",    "open",    "during", "works"};
    CTestPage page{612, 792, "", false};
    size_t next = 0;
    for (int line = 0; line < 58; line++) {
        // Lines of 14 to 16 words, about two thirds of the page's width at the condensed width.
        std::string text;
        for (size_t count = 14 + static_cast<size_t>(line % 3); count > 0; count--) {
            text += (text.empty() ? "" : " ") + words[next++ % words.size()];
        }
        page.content += "BT /F1 10 Tf 82 Tz 72 " + std::to_string(750 - 12 * line) + " Td (" + text + ") Tj ET\n";
    }
    return page;
}

} // namespace

// The scanned column of a condensed face without serifs is set in the
// condensed face, at the size its letters' heights give, and fills one page
// as on the scan; in the plain face at that size its lines run a fifth longer
// and the column over a second page.
TEST(MagazinePages, AColumnInACondensedFaceIsSetInTheCondensedFaceAndKeepsItsPage) {
    CScratchFolder scans;
    WritePdf(scans.File("page.pdf"), {CondensedColumnPage()});
    WriteScan(scans.File("page.pdf"), scans.File("scan.pdf"), 300);
    CExportFixture fixture(scans.File("scan.pdf"));
    ASSERT_EQ(fixture.RecognizeInEnglish(), 0u);
    const std::string path = fixture.File("page.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    const std::string document = ReadPackage(path).at("word/document.xml");
    size_t narrow = 0;
    size_t letters = 0;
    for (const std::string& paragraph : DocumentParagraphs(document)) {
        const std::string text = TextsOf(paragraph, "w:t");
        letters += text.size();
        if (paragraph.find("w:ascii=\"Arial Narrow\"") != std::string::npos) {
            narrow += text.size();
            EXPECT_NE(paragraph.find("<w:sz w:val=\"20\"/>"), std::string::npos) << paragraph.substr(0, 400);
        }
    }
    EXPECT_GT(letters, 4000u);
    EXPECT_GE(narrow * 10, letters * 9) << "the column is not set in the condensed face";
    ExpectInOrder(TextsOf(document, "w:t"), {"the harbour board", "traders asked"});
    if (!CResultRenderer::CanRender(path)) {
        GTEST_SKIP() << "LibreOffice or pdftoppm is not installed";
    }
    const CRenderedResult result = CResultRenderer::Render(path, fixture.File("rendered"));
    EXPECT_EQ(result.Error, "");
    EXPECT_EQ(result.PageCount, 1);
}

} // namespace EngineTesting
