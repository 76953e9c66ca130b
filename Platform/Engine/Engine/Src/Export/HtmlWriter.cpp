/*
 * Turns a recognized document into one HTML string by appending to a single buffer. Build writes
 * the head with its inline style sheet, then goes down through pages, sections, columns and items,
 * and each level adds its own markup in reading order. The KeepLayout option decides whether
 * sections and columns get boxes of their own, and KeepPictures whether pictures appear. Text from
 * the document passes through the XML escaping before it reaches the buffer.
 */
#include "HtmlWriter.h"

#include <cstdio>

#include "TextEncoding.h"

namespace Engine::Export {

namespace {

// The class names must match those written by Build and WriteSection. Columns share a section's
// width equally, whatever their widths on the page.
const char* const styleSheet = "body{font-family:serif}"
                               ".page{margin-bottom:2em}"
                               ".section{display:flex;gap:2em}"
                               ".column{flex:1}"
                               "table{border-collapse:collapse}"
                               "td{border:1px solid #888;padding:2px 4px;vertical-align:top}";

// %g drops trailing zeros, so a bold paragraph of 10.5 points gives
// "font-size:10.5pt;font-weight:bold". The result holds only fixed words and a number, so
// WriteParagraph puts it in an attribute unescaped.
std::string FontStyle(const CDocParagraph& paragraph) {
    char size[32];
    std::snprintf(size, sizeof(size), "%g", paragraph.FontSize);
    std::string style = std::string("font-size:") + size + "pt";
    if (paragraph.Bold) {
        style += ";font-weight:bold";
    }
    if (paragraph.Italic) {
        style += ";font-style:italic";
    }
    return style;
}

class CHtmlBuilder {
public:
    explicit CHtmlBuilder(const CExportOptions& options) : options(options) {}

    std::string Build(const CDocument& document, const std::u16string& title) {
        out = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\"/>\n<title>" + CTextEncoding::Xml(title) +
              "</title>\n<style>" + styleSheet + "</style>\n</head>\n<body>\n";
        for (const CDocPage& page : document.Pages) {
            out += "<div class=\"page\">\n";
            for (const CDocSection& section : page.Sections) {
                WriteSection(section);
            }
            out += "</div>\n";
        }
        out += "</body>\n</html>\n";
        return out;
    }

private:
    void WriteSection(const CDocSection& section) {
        // Without the layout the columns follow one another straight inside the page's div.
        if (!options.KeepLayout) {
            for (const CDocColumn& column : section.Columns) {
                WriteItems(column);
            }
            return;
        }
        out += "<div class=\"section\">\n";
        for (const CDocColumn& column : section.Columns) {
            out += "<div class=\"column\">\n";
            WriteItems(column);
            out += "</div>\n";
        }
        out += "</div>\n";
    }

    void WriteItems(const CDocColumn& column) {
        for (const CDocItem& item : column.Items) {
            if (const auto* paragraph = std::get_if<CDocParagraph>(&item)) {
                WriteParagraph(*paragraph);
            } else if (const auto* table = std::get_if<CDocTable>(&item)) {
                WriteTable(*table);
            } else if (const auto* picture = std::get_if<CDocPicture>(&item)) {
                // A picture without PNG data is left out entirely, so no broken image shows.
                if (options.KeepPictures && !picture->Png.empty()) {
                    out += "<p><img src=\"data:image/png;base64," + CTextEncoding::Base64(picture->Png) +
                           "\" width=\"" + std::to_string(picture->Width) + "\" height=\"" +
                           std::to_string(picture->Height) + "\" alt=\"\"/></p>\n";
                }
            } else if (const auto* barcode = std::get_if<CDocBarcode>(&item)) {
                // A barcode appears as its value in text, not as bars.
                out += "<p class=\"barcode\">" + CTextEncoding::Xml(barcode->Text) + "</p>\n";
            }
        }
    }

    void WriteParagraph(const CDocParagraph& paragraph) {
        out += "<p style=\"" + FontStyle(paragraph) + "\">" + CTextEncoding::Xml(paragraph.Text()) + "</p>\n";
    }

    void WriteTable(const CDocTable& table) {
        out += "<table>\n";
        for (int row = 0; row < table.Rows; row++) {
            out += "<tr>";
            for (int column = 0; column < table.Columns; column++) {
                // Each grid place is looked up, but a cell is written only at its top left place.
                // A cell at row 0, column 0 spanning two columns and two rows is written once;
                // places (0,1), (1,0) and (1,1) are then skipped, since the browser fills them
                // from the spans.
                const CDocCell* cell = table.CoveringCell(row, column);
                if (cell == nullptr) {
                    // A place that no cell covers still needs an empty cell, or the cells after it
                    // in the row would move left.
                    out += "<td></td>";
                    continue;
                }
                if (cell->Row != row || cell->Column != column) {
                    continue; // covered by a merged cell
                }
                out += "<td";
                if (cell->ColumnSpan > 1) {
                    out += " colspan=\"" + std::to_string(cell->ColumnSpan) + "\"";
                }
                if (cell->RowSpan > 1) {
                    out += " rowspan=\"" + std::to_string(cell->RowSpan) + "\"";
                }
                out += ">";
                for (const CDocParagraph& paragraph : cell->Paragraphs) {
                    WriteParagraph(paragraph);
                }
                out += "</td>";
            }
            out += "</tr>\n";
        }
        out += "</table>\n";
    }

    // Held by reference, so the options must outlive the builder; Write uses the builder within
    // one expression.
    const CExportOptions& options;
    std::string out;
};

} // namespace

std::string CHtmlWriter::Write(const CDocument& document, const CExportOptions& options, const std::u16string& title) {
    return CHtmlBuilder(options).Build(document, title);
}

} // namespace Engine::Export
