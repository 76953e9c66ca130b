// A born-digital page laid out by a word processor: a paragraph, a table ruled
// with thin lines set directly below it and a line directly below the table.
// Rendered, the rules are light grey one-pixel lines that the page image's
// black and white does not keep; the table is found from the page's own words
// and drawn rules, and its cells reach the DOCX as a table ruled as drawn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ExportFixture.h"
#include "ResultRenderer.h"

namespace EngineTesting {

namespace {

const char* const paragraph = "The quarterly report below lists the sales and the profit of every region. The "
                              "figures are rounded to whole thousands and were checked by the finance office "
                              "before this letter was sent.";
const char* const closing = "With kind regards from the finance office.";
const char* const cells[4][3] = {
        {"Region", "Sales", "Profit"}, {"North", "1250", "310"}, {"South", "980", "205"}, {"East", "1410", "402"}};

// A flat word-processor document of the page; border is the cells' rule,
// headerFill the shading of the header row's cells ("" for none).
std::string PageDocument(const std::string& border, const std::string& headerFill = "") {
    std::string rows;
    for (int row = 0; row < 4; row++) {
        rows += "<table:table-row>";
        for (const char* text : cells[row]) {
            rows += std::string("<table:table-cell table:style-name=\"") + (row == 0 ? "S" : "C") +
                    "\" office:value-type=\"string\"><text:p "
                    "text:style-name=\"" +
                    (row == 0 ? "H" : "P") + "\">" + text + "</text:p></table:table-cell>";
        }
        rows += "</table:table-row>";
    }
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                       "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
                       "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                       "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                       "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
                       "office:version=\"1.3\" office:mimetype=\"application/vnd.oasis.opendocument.text\">"
                       "<office:automatic-styles>"
                       "<style:style style:name=\"T\" style:family=\"table\"><style:table-properties "
                       "style:width=\"9cm\" table:align=\"left\"/></style:style>"
                       "<style:style style:name=\"C\" style:family=\"table-cell\"><style:table-cell-properties "
                       "fo:padding=\"0.1cm\" fo:border=\"") +
           border +
           "\"/></style:style>"
           "<style:style style:name=\"S\" style:family=\"table-cell\"><style:table-cell-properties "
           "fo:padding=\"0.1cm\" fo:border=\"" +
           border + "\"" + (headerFill.empty() ? "" : " fo:background-color=\"" + headerFill + "\"") +
           "/></style:style>"
           "<style:style style:name=\"P\" style:family=\"paragraph\"><style:text-properties "
           "fo:font-family=\"Liberation Serif\" fo:font-size=\"12pt\"/></style:style>"
           "<style:style style:name=\"H\" style:family=\"paragraph\"><style:paragraph-properties "
           "fo:text-align=\"center\"/><style:text-properties fo:font-family=\"Liberation Serif\" "
           "fo:font-size=\"12pt\" fo:font-weight=\"bold\"/></style:style>"
           "</office:automatic-styles><office:body><office:text>"
           "<text:p text:style-name=\"P\">" +
           paragraph +
           "</text:p>"
           "<table:table table:name=\"Sales\" table:style-name=\"T\">"
           "<table:table-column table:number-columns-repeated=\"3\"/>" +
           rows +
           "</table:table>"
           "<text:p text:style-name=\"P\">" +
           closing + "</text:p></office:text></office:body></office:document>";
}

// The channels of a fill "RRGGBB" against the colour's, each within tolerance.
bool NearColour(const std::string& fill, unsigned colour, int tolerance) {
    if (fill.size() != 6) {
        return false;
    }
    const unsigned value = static_cast<unsigned>(std::stoul(fill, nullptr, 16));
    for (int shift : {16, 8, 0}) {
        const int a = static_cast<int>((value >> shift) & 0xff);
        const int b = static_cast<int>((colour >> shift) & 0xff);
        if (std::abs(a - b) > tolerance) {
            return false;
        }
    }
    return true;
}

} // namespace

TEST(BornDigitalTable, AThinRuledTableBetweenParagraphsIsADocxTableOfItsCells) {
    if (!CResultRenderer::HasProgram("soffice")) {
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    }
    // A hairline, as the word processor draws its thinnest rule, and a grey
    // half-point rule: both render lighter than the ink threshold. One
    // conversion makes both pages (LibreOffice's start is the slow part).
    const char* const borders[] = {"0.05pt solid #000000", "0.5pt solid #808080"};
    CScratchFolder made;
    std::vector<std::string> arguments = {"soffice",      "-env:UserInstallation=file://" + made.File("profile"),
                                          "--headless",   "--norestore",
                                          "--convert-to", "pdf",
                                          "--outdir",     made.Path()};
    for (size_t i = 0; i < std::size(borders); i++) {
        arguments.push_back(made.File("page" + std::to_string(i) + ".fodt"));
        std::ofstream(arguments.back()) << PageDocument(borders[i]);
    }
    int status = 0;
    CResultRenderer::Run(arguments, status);
    ASSERT_EQ(status, 0);
    for (size_t i = 0; i < std::size(borders); i++) {
        SCOPED_TRACE(borders[i]);
        const std::string pdf = made.File("page" + std::to_string(i) + ".pdf");
        ASSERT_TRUE(std::filesystem::exists(pdf));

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
        EXPECT_EQ(Count(table, "<w:tr>"), 4);
        EXPECT_EQ(Count(table, "<w:tc>"), 12);
        // Every cell holds its own text, row by row.
        std::string texts;
        for (const auto& row : cells) {
            for (const char* text : row) {
                texts += std::string(text) + "|";
            }
        }
        EXPECT_EQ(TextsOf(table, "w:t"), texts);
        // The table is ruled all round every cell, as drawn, the grey rule too.
        for (const char* side : {"top", "left", "bottom", "right"}) {
            EXPECT_EQ(Count(table, "<w:" + std::string(side) + " w:val=\"single\""), 12) << side;
        }
        // The paragraph and the closing line stay outside the table, in order.
        const std::string outside = xml.substr(0, start) + xml.substr(start + table.size());
        ExpectInOrder(outside, {"The quarterly report", "before this letter was sent.", closing});
        EXPECT_EQ(table.find("quarterly"), std::string::npos);
        EXPECT_EQ(table.find("regards"), std::string::npos);
    }
}

// A header row shaded light green over white body cells: the DOCX
// header cells carry the page's shading and no other cell has one.
TEST(BornDigitalTable, ShadedHeaderCellsKeepTheirFillInTheDocx) {
    if (!CResultRenderer::HasProgram("soffice")) {
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    }
    // The rendering smooths the fill's edge; its inside keeps the colour.
    constexpr int tolerance = 6;
    constexpr unsigned green = 0xC6E0B4;
    CScratchFolder made;
    const std::string source = made.File("page.fodt");
    std::ofstream(source) << PageDocument("0.5pt solid #000000", "#C6E0B4");
    int status = 0;
    CResultRenderer::Run({"soffice", "-env:UserInstallation=file://" + made.File("profile"), "--headless",
                          "--norestore", "--convert-to", "pdf", "--outdir", made.Path(), source},
                         status);
    ASSERT_EQ(status, 0);
    const CDocxTable converted = ConvertedDocxTable(made.File("page.pdf"));
    ASSERT_FALSE(converted.Table.empty()) << "no single table";
    const std::string& table = converted.Table;
    std::vector<std::string> fills;
    for (size_t at = table.find("<w:tc>"); at != std::string::npos; at = table.find("<w:tc>", at + 1)) {
        const std::string properties = table.substr(at, table.find("</w:tcPr>", at) - at);
        const size_t fill = properties.find("w:fill=\"");
        fills.push_back(fill == std::string::npos ? "" : properties.substr(fill + 8, 6));
    }
    ASSERT_EQ(fills.size(), 12u);
    for (size_t i = 0; i < fills.size(); i++) {
        SCOPED_TRACE(i);
        if (i < 3) {
            EXPECT_TRUE(NearColour(fills[i], green, tolerance)) << fills[i];
        } else {
            EXPECT_EQ(fills[i], "");
        }
    }
    EXPECT_EQ(TextsOf(table, "w:t"), "Region|Sales|Profit|North|1250|310|South|980|205|East|1410|402|");
}

} // namespace EngineTesting
