// Born-digital pages of tables without any rules, read from their own words:
// the aligned columns of figures are found as a table between the page's
// paragraphs, and the DOCX table holds every cell's text in its row. A header
// row whose cells wrap over three lines stays the table's first row, whole.
// The notes under a table and the caption of the next one stay out of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ExportFixture.h"
#include "PageScan.h"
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

// The page written as a PDF in the folder, or its scan at 300 dpi; empty when
// the page does not render.
std::string PagePdf(const CTablePage& page, bool scanned, CScratchFolder& folder) {
    constexpr int scanDpi = 300;
    const std::string pdf = folder.File("page.pdf");
    WritePdf(pdf, {page.Page});
    if (!scanned) {
        return pdf;
    }
    const CPix grey = RenderGreyPage(pdf, scanDpi);
    if (!grey) {
        return {};
    }
    const std::string scan = folder.File("scan.pdf");
    WriteGreyPicturePdf(scan, grey.get(), scanDpi);
    return scan;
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

TEST(BorderlessTable, AHeaderRowOverThreeLinesIsTheTablesFirstRowWhole) {
    // The header's first line ("Emissions", "Waste") sits alone under the
    // top rule, over three of five columns; the table keeps it, on the page's
    // own words and on its scan.
    const CTablePage page = PageNamed("multi-line-headers");
    ASSERT_EQ(page.Tables.size(), 1u);
    std::vector<std::string> header;
    for (const CTruthCell& cell : page.Tables[0].Cells) {
        if (cell.Row == 0) {
            header.push_back(cell.Text);
        }
    }
    ASSERT_EQ(header.size(), 5u);
    for (const bool scanned : {false, true}) {
        SCOPED_TRACE(scanned ? "scanned" : "born-digital");
        CScratchFolder made;
        const std::string pdf = PagePdf(page, scanned, made);
        ASSERT_FALSE(pdf.empty());
        const CDocxTable converted = ConvertedDocxTable(pdf);
        ASSERT_FALSE(converted.Table.empty()) << "no single table";
        const std::string& table = converted.Table;
        EXPECT_EQ(Count(table, "<w:tr>"), 8);
        const size_t firstRow = table.find("<w:tr>");
        const std::string row = table.substr(firstRow, table.find("</w:tr>", firstRow) - firstRow);
        EXPECT_EQ(Count(row, "<w:tc>"), 5);
        std::string joined;
        for (const std::string& text : header) {
            joined += (joined.empty() ? "" : " ") + text;
        }
        EXPECT_EQ(WordsOf(TextsOf(row, "w:t")), joined);
        // The header row, and only it, repeats where the table breaks over pages.
        EXPECT_NE(row.find("<w:tblHeader/>"), std::string::npos);
        EXPECT_EQ(Count(table, "<w:tblHeader/>"), 1);
        // No line of the header is left above the table.
        EXPECT_EQ(converted.Xml.substr(0, converted.Start).find("Emissions"), std::string::npos);
    }
}

TEST(BorderlessTable, EveryRowGivesItsCellsOnBothRoads) {
    // Each DOCX row holds the cells of the page's row, on the page's own words
    // and on its scan: columns of one-figure counts 26 points apart (each
    // figure its own cell, none joined to the country on its left), and a
    // release whose headers wrap over two lines and one of whose country names
    // goes on below (each cell's lines one cell, one row).
    const struct {
        const char* name;
        size_t rows;
        size_t columns;
        bool headerMisread; // scanned, a lone capital of the header may take a speck
    } cases[] = {{"narrow-columns", 13, 9, true}, {"statistics-release", 10, 6, false}};
    for (const auto& c : cases) {
        const CTablePage page = PageNamed(c.name);
        ASSERT_EQ(page.Tables.size(), 1u);
        std::vector<std::vector<std::string>> rows;
        for (const CTruthCell& cell : page.Tables[0].Cells) {
            rows.resize(std::max(rows.size(), static_cast<size_t>(cell.Row + 1)));
            rows[cell.Row].push_back(cell.Text);
        }
        ASSERT_EQ(rows.size(), c.rows);
        ASSERT_EQ(rows[1].size(), c.columns);
        for (const bool scanned : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (scanned ? ", scanned" : ", born-digital"));
            CScratchFolder made;
            const std::string pdf = PagePdf(page, scanned, made);
            ASSERT_FALSE(pdf.empty());
            const CDocxTable converted = ConvertedDocxTable(pdf);
            ASSERT_FALSE(converted.Table.empty()) << "no single table";
            const std::string& table = converted.Table;
            ASSERT_EQ(Count(table, "<w:tr>"), static_cast<int>(rows.size()));
            size_t at = 0;
            for (size_t row = 0; row < rows.size(); row++) {
                SCOPED_TRACE("row " + std::to_string(row));
                at = table.find("<w:tr>", at);
                const size_t end = table.find("</w:tr>", at);
                const std::string xml = table.substr(at, end - at);
                std::vector<std::string> cells;
                for (size_t cell = xml.find("<w:tc>"); cell != std::string::npos; cell = xml.find("<w:tc>", cell + 1)) {
                    cells.push_back(WordsOf(TextsOf(xml.substr(cell, xml.find("</w:tc>", cell) - cell), "w:t")));
                }
                if (row > 0 || !scanned || !c.headerMisread) {
                    EXPECT_EQ(cells, rows[row]);
                } else {
                    EXPECT_EQ(cells.size(), rows[row].size());
                }
                at = end;
            }
        }
    }
}

TEST(BorderlessTable, ATableStopsAtTheNotesUnderItAndTheNextTableIsItsOwn) {
    const CTablePage page = PageNamed("notes-and-second-table");
    ASSERT_EQ(page.Tables.size(), 2u);
    std::vector<int> rows;
    for (const CTruthTable& truth : page.Tables) {
        int count = 0;
        for (const CTruthCell& cell : truth.Cells) {
            count = std::max(count, cell.Row + 1);
        }
        rows.push_back(count);
    }
    CScratchFolder made;
    const std::string pdf = PagePdf(page, true, made);
    ASSERT_FALSE(pdf.empty());
    const std::string xml = ConvertedDocxTable(pdf).Xml;
    ASSERT_FALSE(xml.empty()) << "no document";
    ASSERT_EQ(Count(xml, "<w:tbl>"), 2);
    size_t start = 0;
    for (size_t i = 0; i < rows.size(); i++) {
        SCOPED_TRACE("table " + std::to_string(i + 1));
        start = xml.find("<w:tbl>", start);
        const size_t end = xml.find("</w:tbl>", start);
        const std::string table = xml.substr(start, end - start);
        EXPECT_EQ(Count(table, "<w:tr>"), rows[i]);
        EXPECT_EQ(table.find("Note"), std::string::npos);
        EXPECT_EQ(table.find("Source"), std::string::npos);
        EXPECT_EQ(table.find("Table"), std::string::npos);
        start = end;
    }
}

} // namespace EngineTesting
