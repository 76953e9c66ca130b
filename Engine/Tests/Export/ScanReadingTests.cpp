// Scans read as a reader sees them: a streak the scanner drew through the
// text costs no letters, the text layer of an earlier recognition is kept
// only when it says what the scan shows, and words set in bold or italic
// come out so in the DOCX and the HTML.
#include <gtest/gtest.h>

#include <leptonica/allheaders.h>

#include <string>
#include <vector>

#include "CharacterErrorRate.h"
#include "ExportFixture.h"
#include "PageScan.h"
#include "ScannedPdf.h"

namespace EngineTesting {

namespace {

// A4 at 300 dpi: the prose of ProsePage (14 points, 13 lines from 760 down,
// 22 apart, lines of about 60 characters).
constexpr int proseLines = 13;
constexpr int proseTop = 760;
constexpr int prosePitch = 22;
constexpr int proseSize = 14;
constexpr size_t proseLength = 60;
constexpr int scanDpi = 300;

CTestPage Prose(int seed, std::string& text) {
    return ProsePage(proseLines, seed, proseLength, proseSize, proseTop, prosePitch, text);
}

double ErrorOf(const std::string& expected, const std::string& read) {
    return EngineHost::Testing::CharacterErrorRate(WordsOf(expected), WordsOf(read));
}

// The texts of the DOCX of the PDF recognised in English (as TextsOf joins
// them); empty when the conversion fails.
std::string DocxTextOf(const std::string& pdf) {
    CExportFixture fixture(pdf);
    EXPECT_EQ(fixture.RecognizeInEnglish(), 0u);
    const std::string docx = fixture.File("page.docx");
    if (fixture.Export(3, docx) != 0u) {
        ADD_FAILURE() << "no DOCX of " << pdf;
        return std::string();
    }
    return TextsOf(ReadPackage(docx).at("word/document.xml"), "w:t");
}

// The words of a DOCX body's runs set bold and those set italic (each run's
// text split at spaces).
struct CStyled {
    std::vector<std::string> bold;
    std::vector<std::string> italic;
    std::vector<std::string> plain;
};

CStyled StyledWords(const std::string& document) {
    CStyled styled;
    for (size_t run = document.find("<w:r>"); run != std::string::npos; run = document.find("<w:r>", run + 1)) {
        const std::string part = document.substr(run, document.find("</w:r>", run) - run);
        const bool bold = part.find("<w:b/>") != std::string::npos;
        const bool italic = part.find("<w:i/>") != std::string::npos;
        const std::string words = WordsOf(TextsOf(part, "w:t"));
        size_t start = 0;
        while (start < words.size()) {
            size_t end = words.find(' ', start);
            end = end == std::string::npos ? words.size() : end;
            const std::string word = words.substr(start, end - start);
            (bold ? styled.bold : italic ? styled.italic : styled.plain).push_back(word);
            if (bold && italic) {
                styled.italic.push_back(word);
            }
            start = end + 1;
        }
    }
    return styled;
}

// The same of an HTML document: a paragraph's words are bold (italic) where
// its style says so or inside <b> (<i>).
CStyled HtmlStyledWords(const std::string& html) {
    CStyled styled;
    for (size_t p = html.find("<p style=\""); p != std::string::npos; p = html.find("<p style=\"", p + 1)) {
        const size_t open = html.find('>', p);
        const size_t close = html.find("</p>", open);
        const std::string style = html.substr(p, open - p);
        int bold = style.find("font-weight:bold") != std::string::npos ? 1 : 0;
        int italic = style.find("font-style:italic") != std::string::npos ? 1 : 0;
        std::string word;
        bool wordBold = false, wordItalic = false; // as the word's last letter is set
        auto end = [&] {
            if (!word.empty()) {
                (wordBold ? styled.bold : wordItalic ? styled.italic : styled.plain).push_back(word);
                if (wordBold && wordItalic) {
                    styled.italic.push_back(word);
                }
            }
            word.clear();
        };
        for (size_t i = open + 1; i < close; i++) {
            if (html[i] == '<') {
                const size_t tagEnd = html.find('>', i);
                const std::string tag = html.substr(i, tagEnd - i + 1);
                bold += tag == "<b>" ? 1 : tag == "</b>" ? -1 : 0;
                italic += tag == "<i>" ? 1 : tag == "</i>" ? -1 : 0;
                i = tagEnd;
            } else if (html[i] == ' ') {
                end();
            } else {
                word += html[i];
                wordBold = bold > 0;
                wordItalic = italic > 0;
            }
        }
        end();
    }
    return styled;
}

bool Holds(const std::vector<std::string>& words, const std::string& word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

} // namespace

TEST(ScanReading, AScannerStreakThroughTheTextCostsNoLetters) {
    struct Case {
        const char* name;
        bool vertical;
        int at; // the streak's first column or row of the 300 dpi scan
    };
    // Down through the middle of the lines, and across through the small
    // letters of the fourth line (its base line 694 points up the page).
    const Case cases[] = {{"down the page", true, 1490}, {"across the page", false, (842 - 694 - 4) * scanDpi / 72}};
    std::string text;
    const CTestPage page = Prose(11, text);
    CScratchFolder folder;
    WritePdf(folder.File("text.pdf"), {page});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string scan = folder.File(std::string(c.vertical ? "down" : "across") + ".pdf");
        WriteScan(folder.File("text.pdf"), scan, scanDpi, 0, 0, [&](PIX* grey) {
            if (c.vertical) {
                pixRasterop(grey, c.at, 0, 2, pixGetHeight(grey), PIX_CLR, nullptr, 0, 0);
            } else {
                pixRasterop(grey, 0, c.at, pixGetWidth(grey), 2, PIX_CLR, nullptr, 0, 0);
            }
        });
        const std::string read = DocxTextOf(scan);
        EXPECT_LE(ErrorOf(text, read), 0.01) << WordsOf(read);
    }
}

TEST(ScanReading, AnEarlierTextLayerIsKeptOnlyWhereItSaysWhatTheInkShows) {
    std::string text;
    const CTestPage page = Prose(21, text);
    CScratchFolder folder;
    WritePdf(folder.File("text.pdf"), {page});
    const CPix grey = RenderGreyPage(folder.File("text.pdf"), scanDpi);
    std::string otherText;
    struct Case {
        const char* name;
        std::string layer;
        bool shapes; // the page's ink drawn as shapes, not a scan
    };
    // The other page's words in the layer's fourth and fifth lines alone
    // (each line of the content one "BT ... ET" at the same place on both
    // pages): the rest of the layer says what the scan shows.
    const CTestPage other = Prose(57, otherText);
    std::string partly;
    for (size_t at = 0, otherAt = 0, line = 0; at < page.content.size(); line++) {
        const size_t end = page.content.find('\n', at) + 1;
        const size_t otherEnd = other.content.find('\n', otherAt) + 1;
        partly += line == 3 || line == 4 ? other.content.substr(otherAt, otherEnd - otherAt)
                                         : page.content.substr(at, end - at);
        at = end;
        otherAt = otherEnd;
    }
    const Case cases[] = {{"the page's own words", page.content, false},
                          {"the words of another page", other.content, false},
                          {"another page's words in two of its lines", partly, false},
                          {"the same over the letters drawn as shapes", partly, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string scan = folder.File("scan.pdf");
        if (c.shapes) {
            // A born-digital page: no picture, the layer over drawn ink.
            CTestPage shapes = page;
            shapes.content = InkAsShapes(grey.get(), scanDpi) + "3 Tr\n" + c.layer;
            WritePdf(scan, {shapes});
        } else {
            WritePicturePdf(scan, grey.get(), scanDpi, c.layer);
        }
        const std::string read = DocxTextOf(scan);
        EXPECT_LE(ErrorOf(text, read), 0.02) << WordsOf(read);
    }
}

TEST(ScanReading, BoldAndItalicWordsOfAScanAreSetSoInTheDocxAndTheHtml) {
    std::string text;
    CScratchFolder scans;
    WritePdf(scans.File("page.pdf"), {BoldAndItalicPage(text)});
    WriteScan(scans.File("page.pdf"), scans.File("scan.pdf"), scanDpi);
    CExportFixture fixture(scans.File("scan.pdf"));
    ASSERT_EQ(fixture.RecognizeInEnglish(), 0u);
    ASSERT_EQ(fixture.Export(3, fixture.File("page.docx")), 0u);
    ASSERT_EQ(fixture.Export(14, fixture.File("page.html")), 0u);
    const std::pair<const char*, CStyled> documents[] = {
            {"docx", StyledWords(ReadPackage(fixture.File("page.docx")).at("word/document.xml"))},
            {"html", HtmlStyledWords(ReadFile(fixture.File("page.html")))}};
    for (const auto& [format, styled] : documents) {
        SCOPED_TRACE(format);
        for (const char* word : {"Harbour", "Notes", "Letters", "arrive", "twice", "week", "river", "road."}) {
            EXPECT_TRUE(Holds(styled.bold, word)) << word;
        }
        for (const char* word : {"simply", "wind", "settled"}) {
            EXPECT_TRUE(Holds(styled.italic, word)) << word;
        }
        for (const char* word : {"harbour", "master", "answer", "boats", "storm", "fishermen", "market", "bread"}) {
            EXPECT_TRUE(Holds(styled.plain, word)) << word;
        }
    }
}

} // namespace EngineTesting
