#include "HtmlWriter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include "TextEncoding.h"

namespace Engine::Export {

namespace {

const char* const styleSheet = "body{font-family:'Times New Roman',Times,serif}"
                               "p{margin:0}"
                               ".page{margin-bottom:2em;box-sizing:border-box}"
                               ".frame{position:absolute}"
                               ".section{display:flex}"
                               ".column{flex:none}"
                               "table{border-collapse:collapse}"
                               "td{padding:0 2px;vertical-align:top}";

// The borders of a cell where the page rules its edges.
std::string CellBorders(const CDocTable& table, const CDocCell& cell) {
    auto side = [](const char* name, bool ruled) {
        return std::string("border-") + name + (ruled ? ":1px solid #000" : ":none");
    };
    return side("top", table.IsRowRuled(cell.Row)) + ";" + side("left", table.IsColumnRuled(cell.Column)) + ";" +
           side("bottom", table.IsRowRuled(cell.Row + cell.RowSpan)) + ";" +
           side("right", table.IsColumnRuled(cell.Column + cell.ColumnSpan));
}

std::string Points(double points) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.1fpt", points);
    return text;
}

const char* AlignmentValue(TDocAlignment alignment) {
    switch (alignment) {
    case TDocAlignment::Centre:
        return "center";
    case TDocAlignment::Right:
        return "right";
    case TDocAlignment::Justified:
        return "justify";
    default:
        return "left";
    }
}

// A file name as a relative URL: every byte outside the unreserved
// characters percent-encoded.
std::string UrlOf(const std::string& name) {
    static const char digits[] = "0123456789ABCDEF";
    std::string url;
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
            url.push_back(static_cast<char>(c));
        } else {
            url += '%';
            url.push_back(digits[c >> 4]);
            url.push_back(digits[c & 0xF]);
        }
    }
    return url;
}

class CHtmlBuilder {
public:
    CHtmlBuilder(const CExportOptions& options, const std::string& picturesFolder, std::vector<CHtmlPicture>& pictures)
        : options(options), picturesFolder(picturesFolder), pictures(pictures) {}

    std::string Build(const CDocument& document, const std::u16string& title) {
        out = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\"/>\n<title>" + CTextEncoding::Xml(title) +
              "</title>\n<style>" + styleSheet + "</style>\n</head>\n<body>\n";
        for (const CDocPage& page : document.Pages) {
            resolution = page.Resolution;
            out += "<div class=\"page\"" + PageStyle(page) + ">\n";
            for (const CDocSection& section : page.Sections) {
                WriteSection(section);
            }
            out += "</div>\n";
        }
        out += "</body>\n</html>\n";
        return out;
    }

private:
    std::string Length(double pixels) const { return Points(PixelsToPoints(pixels, resolution)); }

    std::string PageStyle(const CDocPage& page) const {
        if (!options.KeepLayout || page.Body.IsEmpty()) {
            return {};
        }
        // Frames and anchored pictures are placed from the page's corner.
        return " style=\"position:relative;width:" + Length(page.Width) + ";min-height:" + Length(page.Height) +
               ";padding:" + Length(page.Body.top) + " " + Length(page.Width - page.Body.right) + " 0 " +
               Length(page.Body.left) + "\"";
    }

    void WriteSection(const CDocSection& section) {
        if (!options.KeepLayout) {
            for (const CDocColumn& column : section.Columns) {
                WriteItems(column);
            }
            return;
        }
        FindCaptionsOfPictures(section);
        out += "<div class=\"section\">\n";
        for (size_t c = 0; c < section.Columns.size(); c++) {
            const CDocColumn& column = section.Columns[c];
            std::string style = "width:" + Length(column.Rect.Width());
            if (c + 1 < section.Columns.size()) {
                style += ";margin-right:" + Length(section.Columns[c + 1].Rect.left - column.Rect.right);
            }
            out += "<div class=\"column\" style=\"" + style + "\">\n";
            WriteItems(column);
            out += "</div>\n";
        }
        out += "</div>\n";
        captions.clear();
    }

    // The captions framed close under or over an anchored picture of the section, within its width:
    // each follows its picture in the document, wherever the columns put it.
    void FindCaptionsOfPictures(const CDocSection& section) {
        captions.clear();
        for (const CDocColumn& holder : section.Columns) {
            for (const CDocItem& item : holder.Items) {
                const auto* picture = std::get_if<CDocPicture>(&item);
                if (picture == nullptr || !picture->Anchored || !options.KeepPictures || picture->Png.empty()) {
                    continue;
                }
                for (const CDocColumn& column : section.Columns) {
                    for (const CDocItem& other : column.Items) {
                        const auto* caption = std::get_if<CDocParagraph>(&other);
                        if (caption != nullptr && caption->Caption && IsCaptionOf(caption->Frame, picture->Rect) &&
                            std::none_of(captions.begin(), captions.end(),
                                         [caption](const auto& each) { return each.second == caption; })) {
                            captions.emplace_back(picture, caption);
                        }
                    }
                }
            }
        }
    }

    // Whether the frame stands under or over the picture within its width, no farther from it than
    // its own height.
    static bool IsCaptionOf(const OxObj::CRect& frame, const OxObj::CRect& picture) {
        const int height = frame.Height();
        return !frame.IsEmpty() && frame.left >= picture.left - height && frame.right <= picture.right + height &&
               ((frame.top >= picture.bottom - height && frame.top - picture.bottom <= height) ||
                (frame.bottom <= picture.top + height && picture.top - frame.bottom <= height));
    }

    bool IsWrittenWithPicture(const CDocParagraph* paragraph) const {
        return std::any_of(captions.begin(), captions.end(),
                           [paragraph](const auto& each) { return each.second == paragraph; });
    }

    // The opening of the frame of a paragraph placed on the page.
    std::string FrameOpening(const CDocParagraph& paragraph) const {
        const OxObj::CRect& frame = paragraph.Frame;
        if (paragraph.InFrameOfItsLines()) {
            // As wide as its longest line, each line kept.
            return "<div class=\"frame\" style=\"left:" + Length(frame.left) + ";top:" + Length(frame.top) +
                   ";white-space:nowrap\">\n";
        }
        return "<div class=\"frame\" style=\"" + Placed(frame) + "\">\n";
    }

    // A box at a place on the page.
    std::string Placed(const OxObj::CRect& rect) const {
        return "left:" + Length(rect.left) + ";top:" + Length(rect.top) + ";width:" + Length(rect.Width());
    }

    void WriteItems(const CDocColumn& column) {
        OxObj::CRect frame; // the frame open, empty when none
        for (const CDocItem& item : column.Items) {
            const auto* paragraph = std::get_if<CDocParagraph>(&item);
            if (IsWrittenWithPicture(paragraph)) {
                continue;
            }
            const OxObj::CRect next = paragraph ? paragraph->Frame : OxObj::CRect();
            if (!(next == frame)) {
                if (!frame.IsEmpty()) {
                    out += "</div>\n";
                }
                if (!next.IsEmpty()) {
                    out += FrameOpening(*paragraph);
                }
                frame = next;
            }
            if (paragraph != nullptr) {
                WriteParagraph(*paragraph);
            } else if (const auto* table = std::get_if<CDocTable>(&item)) {
                WriteTable(*table);
            } else if (const auto* picture = std::get_if<CDocPicture>(&item)) {
                WritePicture(*picture);
                for (const auto& [of, caption] : captions) {
                    if (of == picture) {
                        out += FrameOpening(*caption);
                        WriteParagraph(*caption);
                        out += "</div>\n";
                    }
                }
            } else if (const auto* barcode = std::get_if<CDocBarcode>(&item)) {
                out += "<p class=\"barcode\">" + CTextEncoding::Xml(barcode->Text) + "</p>\n";
            }
        }
        if (!frame.IsEmpty()) {
            out += "</div>\n";
        }
    }

    std::string ParagraphStyle(const CDocParagraph& paragraph) const {
        char size[32];
        std::snprintf(size, sizeof(size), "%g", paragraph.FontSize);
        std::string style = std::string("font-size:") + size + "pt";
        if (paragraph.Family == TDocFontFamily::Sans) {
            style += ";font-family:Arial,Helvetica,sans-serif";
        } else if (paragraph.Family == TDocFontFamily::Mono) {
            style += ";font-family:'Courier New',Courier,monospace";
        }
        if (paragraph.Bold) {
            style += ";font-weight:bold";
        }
        if (paragraph.Italic) {
            style += ";font-style:italic";
        }
        if (paragraph.Stamp) {
            style += ";color:#" + RgbHex(paragraph.Color);
        }
        if (paragraph.Underline) {
            style += ";text-decoration:underline";
        }
        if (paragraph.Border) {
            style += ";border:2px solid #" + RgbHex(paragraph.Color) + ";padding:2px";
        }
        if (paragraph.Alignment != TDocAlignment::Left) {
            style += std::string(";text-align:") + AlignmentValue(paragraph.Alignment);
        }
        if (!options.KeepLayout) {
            return style;
        }
        if (paragraph.SpaceBefore > 0 || paragraph.LeftIndent > 0 || paragraph.RightIndent > 0) {
            style += ";margin:" + Length(paragraph.SpaceBefore) + " " + Length(paragraph.RightIndent) + " 0 " +
                     Length(paragraph.LeftIndent);
        }
        if (paragraph.FirstLineIndent != 0) {
            style += ";text-indent:" + Length(paragraph.FirstLineIndent);
        }
        if (paragraph.LinePitch > 0) {
            style += ";line-height:" + Length(paragraph.LinePitch);
        }
        return style;
    }

    void WriteParagraph(const CDocParagraph& paragraph) {
        out += std::string(paragraph.Caption ? "<p class=\"caption\"" : "<p") + " style=\"" +
               ParagraphStyle(paragraph) + "\">";
        if (paragraph.InFrameOfItsLines()) {
            const std::vector<std::u16string> lines = paragraph.LineTexts();
            for (size_t i = 0; i < lines.size(); i++) {
                out += (i > 0 ? "<br/>" : "") + CTextEncoding::Xml(lines[i]);
            }
        } else {
            // Words in bold or italic among plain ones: an element for each
            // such stretch (a span is never plainer than its paragraph).
            for (const CDocParagraph::CSpan& span : paragraph.TextSpans()) {
                const bool bold = span.Bold && !paragraph.Bold;
                const bool italic = span.Italic && !paragraph.Italic;
                out += std::string(bold ? "<b>" : "") + (italic ? "<i>" : "") + CTextEncoding::Xml(span.Text) +
                       (italic ? "</i>" : "") + (bold ? "</b>" : "");
            }
        }
        out += "</p>\n";
    }

    void WritePicture(const CDocPicture& picture) {
        if (!options.KeepPictures || picture.Png.empty()) {
            return;
        }
        CHtmlPicture file{"picture" + std::to_string(pictures.size() + 1) + ".png", picture.Png};
        std::string place;
        if (picture.Anchored) {
            place = " class=\"frame\" style=\"" + Placed(picture.Rect) + "\"";
        } else if (options.KeepLayout) {
            place = " style=\"margin:" + Length(picture.SpaceBefore) + " 0 0 " + Length(picture.LeftIndent) + "\"";
        }
        out += "<p" + place + "><img src=\"" + CTextEncoding::Xml(UrlOf(picturesFolder + "/" + file.Name)) +
               "\" style=\"width:" + Length(picture.Rect.Width()) + ";height:" + Length(picture.Rect.Height()) +
               "\" alt=\"" + CTextEncoding::Xml(picture.Text) + "\"/></p>\n";
        pictures.push_back(std::move(file));
    }

    void WriteTable(const CDocTable& table) {
        if (table.Rows == 0 || table.Columns == 0) {
            return;
        }
        std::string style;
        if (options.KeepLayout) {
            style = " style=\"table-layout:fixed;width:" +
                    Length(table.ColumnEdges.back() - table.ColumnEdges.front()) +
                    ";margin-left:" + Length(table.LeftIndent) + ";margin-top:" + Length(table.SpaceBefore) + "\"";
        }
        out += "<table" + style + ">\n<colgroup>";
        for (int column = 0; column < table.Columns; column++) {
            out += "<col style=\"width:" + Length(table.ColumnEdges[column + 1] - table.ColumnEdges[column]) + "\"/>";
        }
        out += "</colgroup>\n";
        for (int row = 0; row < table.Rows; row++) {
            out += "<tr>";
            for (int column = 0; column < table.Columns; column++) {
                const CDocCell* cell = table.CoveringCell(row, column);
                if (cell == nullptr) {
                    out += "<td></td>";
                    continue;
                }
                if (cell->Row != row || cell->Column != column) {
                    continue; // covered by a merged cell
                }
                out += "<td style=\"" + CellBorders(table, *cell) + "\"";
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

    const CExportOptions& options;
    const std::string& picturesFolder;
    std::vector<CHtmlPicture>& pictures;
    // The section's anchored pictures and the captions written right after them.
    std::vector<std::pair<const CDocPicture*, const CDocParagraph*>> captions;
    int resolution = 300;
    std::string out;
};

} // namespace

std::string CHtmlWriter::Write(const CDocument& document, const CExportOptions& options, const std::u16string& title,
                               const std::string& picturesFolder, std::vector<CHtmlPicture>& pictures) {
    return CHtmlBuilder(options, picturesFolder, pictures).Build(document, title);
}

std::string CHtmlWriter::PicturesFolderOf(const std::string& documentPath) {
    return std::filesystem::path(documentPath).stem().string() + "_files";
}

} // namespace Engine::Export
