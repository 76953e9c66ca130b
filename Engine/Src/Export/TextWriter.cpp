/*
 * Flattens a document into one UTF-16 string and then encodes it as the format asks. Text walks
 * pages, sections, columns and items in their stored order; each paragraph, table row and barcode
 * ends with a line feed, while pictures leave nothing. Write works from that string alone, so the
 * line layout is the same in each encoding.
 */
#include "TextWriter.h"

#include "TextEncoding.h"

namespace Engine::Export {

namespace {

void AppendParagraph(std::u16string& out, const CDocParagraph& paragraph, bool keepLines) {
    if (keepLines) {
        for (const CDocLine& line : paragraph.Lines) {
            out += line.Text();
            out += u'\n';
        }
        return;
    }
    out += paragraph.Text();
    out += u'\n';
}

// A line feed or tab inside a cell would read as a new row or column, so each becomes a space.
std::u16string OneLine(std::u16string text) {
    for (char16_t& code : text) {
        if (code == u'\n' || code == u'\t') {
            code = u' ';
        }
    }
    return text;
}

void AppendTable(std::u16string& out, const CDocTable& table) {
    for (int row = 0; row < table.Rows; row++) {
        for (int column = 0; column < table.Columns; column++) {
            if (column > 0) {
                out += u'\t';
            }
            // A position without a cell still has its tab, which keeps the later cells in their
            // columns.
            if (const CDocCell* cell = table.CellAt(row, column)) {
                out += OneLine(cell->Text());
            }
        }
        out += u'\n';
    }
}

} // namespace

std::u16string CTextWriter::Text(const CDocument& document, const CExportOptions& options) {
    std::u16string out;
    for (size_t p = 0; p < document.Pages.size(); p++) {
        if (p > 0) {
            // The last item has already ended its line, so one more line feed shows as an empty
            // line.
            out += options.TextPageBreaks ? u"\f" : u"\n";
        }
        for (const CDocSection& section : document.Pages[p].Sections) {
            for (const CDocColumn& column : section.Columns) {
                for (const CDocItem& item : column.Items) {
                    if (const auto* paragraph = std::get_if<CDocParagraph>(&item)) {
                        AppendParagraph(out, *paragraph, options.TextKeepLines);
                    } else if (const auto* table = std::get_if<CDocTable>(&item)) {
                        AppendTable(out, *table);
                    } else if (const auto* barcode = std::get_if<CDocBarcode>(&item)) {
                        out += barcode->Text + u'\n';
                    }
                }
            }
        }
    }
    return out;
}

std::string CTextWriter::Write(const CDocument& document, const CExportOptions& options, int format) {
    const std::u16string text = Text(document, options);
    if (format == 8) {
        std::string bytes("\xFF\xFE", 2);
        for (char16_t code : text) {
            // The low byte goes first, to agree with the mark FF FE: 'A' is written as 41 00.
            bytes.push_back(static_cast<char>(code & 0xFF));
            bytes.push_back(static_cast<char>(code >> 8));
        }
        return bytes;
    }
    if (format == 9) {
        return CTextEncoding::Latin1(text);
    }
    return CTextEncoding::Utf8(text);
}

} // namespace Engine::Export
