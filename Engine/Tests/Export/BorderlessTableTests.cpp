// Born-digital pages of tables without any rules, read from their own words:
// the aligned columns of figures are found as a table between the page's
// paragraphs, and the DOCX table holds every cell's text in its row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExportFixture.h"
#include "TablePageSet.h"

namespace EngineTesting {

namespace {

CTablePage PageNamed(const std::string& name) {
    for (CTablePage& page : TablePageSet()) {
        if (page.Name == name) {
            return page;
        }
    }
    ADD_FAILURE() << "no page " << name;
    return {};
}

} // namespace

TEST(BorderlessTable, AlignedFigureColumnsOfAPagesOwnWordsAreADocxTable) {
    // A statistics table across the page and a narrower one inside the left
    // column of two-column text.
    for (const char* name : {"borderless", "two-column-text"}) {
        SCOPED_TRACE(name);
        const CTablePage page = PageNamed(name);
        ASSERT_EQ(page.Tables.size(), 1u);
        CScratchFolder made;
        const std::string pdf = made.File("page.pdf");
        WritePdf(pdf, {page.Page});
        CExportFixture fixture(pdf);
        ASSERT_EQ(fixture.RecognizeInEnglish(), 0u);
        const std::string path = fixture.File("page.docx");
        ASSERT_EQ(fixture.Export(3, path), 0u);
        const auto parts = ReadPackage(path);
        ASSERT_TRUE(parts.count("word/document.xml"));
        const std::string& xml = parts.at("word/document.xml");
        ASSERT_EQ(Count(xml, "<w:tbl>"), 1);
        const size_t start = xml.find("<w:tbl>");
        const std::string table = xml.substr(start, xml.find("</w:tbl>") - start);
        int rows = 0;
        std::vector<std::string> texts;
        for (const CTruthCell& cell : page.Tables[0].Cells) {
            rows = std::max(rows, cell.Row + 1);
            texts.push_back(cell.Text);
        }
        EXPECT_EQ(Count(table, "<w:tr>"), rows);
        EXPECT_EQ(Count(table, "<w:tc>"), static_cast<int>(texts.size()));
        ExpectInOrder(WordsOf(TextsOf(table, "w:t")), texts);
        // The caption and the prose stay outside the table.
        EXPECT_EQ(table.find("Table"), std::string::npos);
        EXPECT_EQ(table.find("survey"), std::string::npos);
    }
}

} // namespace EngineTesting
