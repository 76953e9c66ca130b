// A page with a ruled table through the whole road: the layout library finds the
// table, the recogniser reads its cells, and the export writes it as a DOCX table
// and as an XLSX sheet with the cells' texts.
#include <gtest/gtest.h>

#include <string>

#include "ExportFixture.h"
#include "Host/Blocks.h"

namespace EngineTesting {

namespace {

class TableRecognitionExport : public ::testing::Test {
protected:
    TableRecognitionExport() : fixture({RuledTablePage()}) { recognized = fixture.RecognizeInEnglish(); }

    // The layout's table blocks.
    int TableCount() {
        ILABlockList* blocks = fixture.Page(0)->GetLayoutPage()->GetLayout()->GetBlocks();
        int tables = 0;
        for (int i = 0; i < blocks->GetCount(); i++) {
            tables += dynamic_cast<ILATableBlock*>(blocks->GetItem(i)) != nullptr;
        }
        return tables;
    }

    void ExpectDocxTable();
    void ExpectXlsxSheet();

    CExportFixture fixture;
    DWORD recognized = 1;
};

} // namespace

// One recognition serves both exports: reading the page is the slow part.
TEST_F(TableRecognitionExport, TheFoundTableIsADocxTableAndAnXlsxSheetWithTheCellsText) {
    ASSERT_EQ(recognized, 0u);
    ASSERT_EQ(TableCount(), 1);
    ExpectDocxTable();
    ExpectXlsxSheet();
}

void TableRecognitionExport::ExpectDocxTable() {
    const std::string path = fixture.File("table.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    const auto parts = ReadPackage(path);
    ASSERT_TRUE(parts.count("word/document.xml"));
    const std::string& document = parts.at("word/document.xml");
    ASSERT_EQ(Count(document, "<w:tbl>"), 1);
    const std::string table =
            document.substr(document.find("<w:tbl>"), document.find("</w:tbl>") - document.find("<w:tbl>"));
    EXPECT_EQ(Count(table, "<w:tr>"), 3);
    EXPECT_EQ(Count(table, "<w:tc>"), 9);
    ExpectInOrder(TextsOf(table, "w:t"), {"Region", "Sales", "Profit", "North", "1250", "310", "South", "980", "205"});
    // The paragraphs stay outside the table.
    EXPECT_EQ(table.find("quarter"), std::string::npos);
    EXPECT_NE(document.find("quarter"), std::string::npos);
}

void TableRecognitionExport::ExpectXlsxSheet() {
    const std::string path = fixture.File("table.xlsx");
    ASSERT_EQ(fixture.Export(5, path), 0u);
    const auto parts = ReadPackage(path);
    ASSERT_TRUE(parts.count("xl/workbook.xml"));
    EXPECT_NE(parts.at("xl/workbook.xml").find("name=\"Table 1\""), std::string::npos);
    std::string sheet;
    for (const auto& [name, part] : parts) {
        if (name.rfind("xl/worksheets/", 0) == 0 && part.find("Region") != std::string::npos) {
            sheet = part;
        }
    }
    ASSERT_FALSE(sheet.empty());
    EXPECT_NE(sheet.find("<c r=\"A1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">Region</t>"), std::string::npos);
    EXPECT_NE(sheet.find("<c r=\"C1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">Profit</t>"), std::string::npos);
    EXPECT_NE(sheet.find(">South</t>"), std::string::npos);
    EXPECT_NE(sheet.find("205"), std::string::npos);
}

} // namespace EngineTesting
