// A statistics table exported to XLSX and read back as a spreadsheet program
// reads it: its figures are numeric cells whose values sum, its labels text,
// and a header of several lines keeps its line breaks in a wrapped cell.
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include "ExportFixture.h"

namespace EngineTesting {

namespace {

// A cell of a sheet as read back: its type attribute ("" for a number), its
// value or inline text, its style index.
struct CSheetCell {
    std::string Type;
    std::string Value;
    std::string Style;
};

std::string Attribute(xmlNodePtr node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

std::string Content(xmlNodePtr node) {
    xmlChar* value = xmlNodeGetContent(node);
    std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

bool Named(xmlNodePtr node, const char* name) {
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

void CollectCells(xmlNodePtr node, std::map<std::string, CSheetCell>& cells, std::map<int, std::string>& heights) {
    for (xmlNodePtr child = node->children; child != nullptr; child = child->next) {
        if (Named(child, "row") && !Attribute(child, "ht").empty()) {
            heights[std::stoi(Attribute(child, "r"))] = Attribute(child, "ht");
        }
        if (Named(child, "c")) {
            CSheetCell& cell = cells[Attribute(child, "r")];
            cell.Type = Attribute(child, "t");
            cell.Style = Attribute(child, "s");
            cell.Value = Content(child); // <v> of a number, <is><t> of a text
            continue;
        }
        CollectCells(child, cells, heights);
    }
}

// The cells of a sheet by reference, and the heights of the rows that have one.
std::map<std::string, CSheetCell> SheetCells(const std::string& xml, std::map<int, std::string>& heights) {
    std::map<std::string, CSheetCell> cells;
    xmlDocPtr document = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "sheet.xml", nullptr,
                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    EXPECT_NE(document, nullptr);
    if (document != nullptr) {
        CollectCells(xmlDocGetRootElement(document), cells, heights);
        xmlFreeDoc(document);
    }
    return cells;
}

// A statistics table: a header of three lines over the figures, one column
// each of plain numbers with thousands separators, percentages, negatives in
// parentheses and amounts in dollars, and a total row.
const CFixtureTable statistics{
        {100, 250, 320, 390, 460}, {50, 330, 530, 730, 930, 1150}, {"Country", "Emissions\nto air\nkg/year",
                                                                    "Share",   "Change",
                                                                    "Cost",    "Austria",
                                                                    "1,234.5", "12.5%",
                                                                    "(3.2)",   "$1,200.00",
                                                                    "Belgium", "987",
                                                                    "7%",      "-1.0",
                                                                    "$35.50",  "Total",
                                                                    "2,221.5", "19.5%",
                                                                    "(4.2)",   "$1,235.50"}};

class SpreadsheetNumbers : public testing::Test {
protected:
    SpreadsheetNumbers() : fixture({CTestPage{300, 200, "", false}}) { fixture.AddTable(0, statistics); }

    // The table's sheet of the workbook exported with the given spreadsheet bits.
    std::map<std::string, CSheetCell> TableSheet(DWORD bits, std::map<int, std::string>& heights) {
        fixture.Batch()->GetOptions()->GetExportParams()->GetSpreadsheetGroup()->ModifyAttributes(
                EGB_SheetNumbers | EGB_SheetIgnoreOuterText, bits | EGB_SheetIgnoreOuterText);
        const std::string path = fixture.File("statistics" + std::to_string(bits) + ".xlsx");
        EXPECT_EQ(fixture.Export(5, path), 0u);
        const auto parts = ReadPackage(path);
        EXPECT_EQ(parts.count("xl/worksheets/sheet1.xml"), 1u);
        return parts.count("xl/worksheets/sheet1.xml") ? SheetCells(parts.at("xl/worksheets/sheet1.xml"), heights)
                                                       : std::map<std::string, CSheetCell>();
    }

    CExportFixture fixture;
};

} // namespace

TEST_F(SpreadsheetNumbers, FiguresAreNumbersThatSumAndLabelsStayText) {
    std::map<int, std::string> heights;
    std::map<std::string, CSheetCell> cells = TableSheet(EGB_SheetNumbers, heights);
    // Each figure column of the two data rows sums to its total row.
    for (const char* column : {"B", "C", "D", "E"}) {
        SCOPED_TRACE(column);
        double sum = 0;
        for (const int row : {2, 3, 4}) {
            const CSheetCell& cell = cells[column + std::to_string(row)];
            ASSERT_EQ(cell.Type, "") << "a text cell: " << cell.Value;
            sum += row < 4 ? std::stod(cell.Value) : -std::stod(cell.Value);
        }
        EXPECT_NEAR(sum, 0, 1e-9);
    }
    EXPECT_DOUBLE_EQ(std::stod(cells["B2"].Value), 1234.5);
    EXPECT_DOUBLE_EQ(std::stod(cells["C2"].Value), 0.125);
    EXPECT_DOUBLE_EQ(std::stod(cells["D2"].Value), -3.2);
    EXPECT_DOUBLE_EQ(std::stod(cells["E3"].Value), 35.5);
    // Labels and headers are text; the header keeps its three lines, wrapped,
    // in a row three lines high.
    for (const char* label : {"A1", "A2", "A4", "C1"}) {
        EXPECT_EQ(cells[label].Type, "inlineStr") << label;
    }
    EXPECT_EQ(cells["B1"].Value, "Emissions\nto air\nkg/year");
    EXPECT_EQ(cells["B1"].Style, "1");
    EXPECT_EQ(heights[1], "45.0");
    EXPECT_EQ(heights.count(2), 0u);
}

TEST_F(SpreadsheetNumbers, WithoutTheNumbersBitEveryCellIsText) {
    std::map<int, std::string> heights;
    std::map<std::string, CSheetCell> cells = TableSheet(0, heights);
    EXPECT_EQ(cells["B2"].Type, "inlineStr");
    EXPECT_EQ(cells["B2"].Value, "1,234.5");
    EXPECT_EQ(cells["D4"].Value, "(4.2)");
}

} // namespace EngineTesting
