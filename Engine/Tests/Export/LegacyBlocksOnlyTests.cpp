// The engine setting "LegacyBlocksOnly": a scanned two-column article under a
// title, converted with the setting on, has its blocks found by the legacy
// block analysis alone (its text blocks are marked for a legacy recognition)
// and its DOCX holds the article's text in reading order: the title, the left
// column, then the right column. With the setting off (the default) the
// blocks carry no such mark.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "CharacterErrorRate.h"
#include "ExportFixture.h"
#include "Host/Blocks.h"
#include "OxObj/Setup.h"
#include "ScannedPdf.h"

namespace EngineTesting {

namespace {

// The mark the layout library gives the text blocks of a legacy-only analysis.
constexpr DWORD legacyRecognitionMark = 0x400000;

const char* const title = "The River Survey Report";

// A line of about 38 characters of plain words, a different one for every seed.
std::string ProseLine(int seed) {
    static const std::vector<std::string> words = {"river",  "survey", "station", "level", "spring", "water",
                                                   "bridge", "gauge",  "mill",    "sand",  "team",   "week",
                                                   "north",  "bank",   "flood",   "rain",  "month",  "sample"};
    std::minstd_rand pick(static_cast<unsigned>(seed) + 1);
    std::string line = words[pick() % words.size()];
    while (line.size() < 34) {
        line += " " + words[pick() % words.size()];
    }
    return line;
}

// Two columns of 14 lines of Helvetica 11 under a title of Helvetica 20 on a
// letter page, each column with a blank line between its two paragraphs;
// columns holds each column's lines.
CTestPage ArticlePage(std::vector<std::string> (&columns)[2]) {
    CTestPage page{612, 792, "", false};
    page.content = "0 g BT /F1 20 Tf 72 700 Td (" + std::string(title) + ") Tj ET\n";
    const int left[2] = {72, 330};
    for (int column = 0; column < 2; column++) {
        page.content += "BT /F1 11 Tf 16 TL " + std::to_string(left[column]) + " 650 Td\n";
        for (int row = 0; row < 15; row++) {
            if (row == 6 + 2 * column) {
                page.content += "T*\n";
                continue;
            }
            columns[column].push_back(ProseLine(row + 20 * column));
            page.content += "(" + columns[column].back() + ") Tj T*\n";
        }
        page.content += "ET\n";
    }
    return page;
}

// The text blocks of the page's layout, and how many carry the legacy mark.
int LegacyMarkedTextBlocks(IBatchPage* page, int& textBlocks) {
    int marked = 0;
    textBlocks = 0;
    ILABlockList* blocks = page->GetLayoutPage()->GetLayout()->GetBlocks();
    for (int i = 0; i < blocks->GetCount(); i++) {
        if (auto* text = dynamic_cast<ILATextBlock*>(blocks->GetItem(i))) {
            textBlocks++;
            marked += (text->GetRecognizerParams()->GetAttributes() & legacyRecognitionMark) != 0 ? 1 : 0;
        }
    }
    return marked;
}

} // namespace

TEST(LegacyBlocksOnly, TheSettingHasAScannedArticleReadByTheLegacyAnalysisInReadingOrder) {
    std::vector<std::string> columns[2];
    const CTestPage article = ArticlePage(columns);
    CScratchFolder scans;
    WritePdf(scans.File("article.pdf"), {article});
    WriteScan(scans.File("article.pdf"), scans.File("scan.pdf"), 300);
    OxObj::CSetup<bool> setting{u"Engine", u"LegacyBlocksOnly", false};
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        setting.Set(on);
        CExportFixture fixture(scans.File("scan.pdf"));
        ASSERT_EQ(fixture.RecognizeInEnglish(), 0u);
        int textBlocks = 0;
        const int marked = LegacyMarkedTextBlocks(fixture.Page(0), textBlocks);
        ASSERT_GE(textBlocks, 3) << "title and two columns";
        EXPECT_EQ(marked, on ? textBlocks : 0);
        if (!on) {
            continue;
        }
        const std::string path = fixture.File("article.docx");
        ASSERT_EQ(fixture.Export(3, path), 0u);
        const std::string read = WordsOf(TextsOf(ReadPackage(path).at("word/document.xml"), "w:t"));
        // The text in reading order, and with the columns the other way round:
        // a reading out of order costs far more than the 2 % allowed.
        std::string expected = title, swapped = title;
        for (int column = 0; column < 2; column++) {
            for (const std::string& line : columns[column]) {
                expected += " " + line;
            }
            for (const std::string& line : columns[1 - column]) {
                swapped += " " + line;
            }
        }
        EXPECT_LE(EngineHost::Testing::CharacterErrorRate(expected, read), 0.02) << read;
        EXPECT_GT(EngineHost::Testing::CharacterErrorRate(swapped, read), 0.2) << read;
    }
    setting.SetDefault();
}

} // namespace EngineTesting
