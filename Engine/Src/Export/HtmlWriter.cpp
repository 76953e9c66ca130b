#include "HtmlWriter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include "Model/PictureWrap.h"
#include "TextEncoding.h"

namespace Engine::Export {

namespace {

const char* const styleSheet = "body{font-family:'Times New Roman',Times,serif}"
                               "p{margin:0}"
                               ".page{margin-bottom:2em;box-sizing:border-box}"
                               ".frame{position:absolute}"
                               ".wrapped{clear:both}"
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
        FindWrappedPictures(section);
        out += "<div class=\"section\">\n";
        for (size_t c = 0; c < section.Columns.size(); c++) {
            const CDocColumn& column = section.Columns[c];
            std::string style = "width:" + Length(column.Rect.Width());
            if (c + 1 < section.Columns.size()) {
                style += ";margin-right:" + Length(section.Columns[c + 1].Rect.left - column.Rect.right);
            }
            out += "<div class=\"column\" style=\"" + style + "\">\n";
            WriteFloats(section, column);
            WriteItems(column);
            out += "</div>\n";
        }
        out += "</div>\n";
        captions.clear();
        wrapped.clear();
    }

    // The anchored pictures of the section that text passes beside, by their tops: each is a float
    // in every column it meets, so that a browser wraps those columns' text round it as the page
    // does (a box placed on the page would lie over the text, which flows on under it).
    void FindWrappedPictures(const CDocSection& section) {
        wrapped.clear();
        if (!options.KeepPictures) {
            return;
        }
        for (const CDocColumn& holder : section.Columns) {
            for (const CDocItem& item : holder.Items) {
                const auto* picture = std::get_if<CDocPicture>(&item);
                if (picture != nullptr && picture->Anchored && !picture->InFlow && !picture->Png.empty() &&
                    TextPassesBeside(*picture, holder.Rect)) {
                    wrapped.push_back({picture, &holder});
                }
            }
        }
        std::stable_sort(wrapped.begin(), wrapped.end(), [](const CWrapped& a, const CWrapped& b) {
            return a.Picture->Rect.top < b.Picture->Rect.top;
        });
    }

    bool IsWrapped(const CDocPicture* picture) const {
        return std::any_of(wrapped.begin(), wrapped.end(),
                           [picture](const CWrapped& each) { return each.Picture == picture; });
    }

    // Where a wrapped picture's float ends: under its captions framed under it, or under the white
    // the page keeps under it.
    int FloatBottom(const CDocPicture& picture) const {
        int bottom = picture.Rect.bottom + picture.GapBottom;
        for (const auto& [of, caption] : captions) {
            if (of == &picture && caption->Frame.top >= picture.Rect.bottom) {
                bottom = std::max(bottom, caption->Frame.bottom);
            }
        }
        return bottom;
    }

    // The floats of the wrapped pictures that meet the column, at the head of its text: each at its
    // height below the section's top, pushed down there by an empty float of no width above it, on
    // the side of the column the picture stands at, reaching past the column's edge where the
    // picture crosses the gutter. The column that holds a picture draws it (and its captions under
    // it) in its float; the others keep its room empty.
    void WriteFloats(const CDocSection& section, const CDocColumn& column) {
        int cursor = section.Top;
        for (const CWrapped& each : wrapped) {
            const CDocPicture& picture = *each.Picture;
            const OxObj::CRect& rect = picture.Rect;
            const OxObj::CRect& frame = column.Rect;
            if (!MeetsColumn(rect, frame)) {
                continue;
            }
            const int top = std::max(rect.top, cursor);
            const int bottom = FloatBottom(picture);
            // The text passes left of a picture that leaves more room there, else right of it.
            const bool right = rect.left - frame.left >= frame.right - rect.right;
            const std::string side = right ? "right" : "left";
            out += "<div style=\"float:" + side + ";clear:both;width:0;height:" + Length(top - cursor) + "\"></div>\n";
            std::string style = "float:" + side + ";width:" + Length(rect.Width()) + ";height:" + Length(bottom - top);
            style += right ? ";margin-left:" + Length(picture.GapLeft) +
                                     ";margin-right:" + Length(frame.right - rect.right)
                           : ";margin-left:" + Length(rect.left - frame.left) +
                                     ";margin-right:" + Length(picture.GapRight);
            out += "<div class=\"wrapped\" style=\"" + style + "\">\n";
            if (each.Holder == &column) {
                out += Image(picture, "display:block;") + "\n";
                int above = rect.bottom;
                for (const auto& [of, caption] : captions) {
                    if (of != &picture) {
                        continue;
                    }
                    if (caption->Frame.top >= rect.bottom) {
                        // Under the picture, in the float: where the page has it, with the page's lines
                        // where it keeps them (a face that sets wider than the page's breaks none).
                        out += "<div style=\"margin:" + Length(std::max(0, caption->Frame.top - above)) + " 0 0 " +
                               Length(caption->Frame.left - rect.left) +
                               (caption->InFrameOfItsLines() ? std::string(";white-space:nowrap")
                                                             : ";width:" + Length(caption->Frame.Width())) +
                               "\">\n";
                        WriteParagraph(*caption);
                        out += "</div>\n";
                        above = caption->Frame.bottom;
                    } else {
                        out += FrameOpening(*caption);
                        WriteParagraph(*caption);
                        out += "</div>\n";
                    }
                }
            }
            out += "</div>\n";
            cursor = bottom;
        }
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
                        if (caption != nullptr && caption->Caption && IsCaptionFrameOf(caption->Frame, picture->Rect) &&
                            std::none_of(captions.begin(), captions.end(),
                                         [caption](const auto& each) { return each.second == caption; })) {
                            captions.emplace_back(picture, caption);
                        }
                    }
                }
            }
        }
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
            } else if (const auto* picture = std::get_if<CDocPicture>(&item);
                       picture != nullptr && IsWrapped(picture)) {
                continue; // floated at the head of its columns
            } else if (picture != nullptr) {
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
        } else if (paragraph.Family == TDocFontFamily::Narrow) {
            style += ";font-family:'Arial Narrow','Helvetica Narrow',sans-serif";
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
        } else {
            // A rule over or under the paragraph, at the white the page leaves to its text.
            for (const auto& [side, space] : {std::pair{"top", paragraph.RuleAbove}, {"bottom", paragraph.RuleBelow}}) {
                if (space >= 0) {
                    style += std::string(";border-") + side + ":2px solid #" + RgbHex(paragraph.Color) + ";padding-" +
                             side + ":" + Length(space);
                }
            }
        }
        if (!paragraph.Fill.empty()) {
            style += ";background-color:#" + paragraph.Fill;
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
        std::string place;
        if (picture.Anchored) {
            place = " class=\"frame\" style=\"" + Placed(picture.Rect) + "\"";
        } else if (options.KeepLayout) {
            place = " style=\"margin:" + Length(picture.SpaceBefore) + " 0 0 " + Length(picture.LeftIndent) + "\"";
        }
        out += "<p" + place + ">" + Image(picture, "") + "</p>\n";
    }

    // The picture's image element, its file added to the pictures; style: more of its style.
    std::string Image(const CDocPicture& picture, const std::string& style) {
        CHtmlPicture file{"picture" + std::to_string(pictures.size() + 1) + ".png", picture.Png};
        std::string image = "<img src=\"" + CTextEncoding::Xml(UrlOf(picturesFolder + "/" + file.Name)) +
                            "\" style=\"" + style + "width:" + Length(picture.Rect.Width()) +
                            ";height:" + Length(picture.Rect.Height()) + "\" alt=\"" +
                            CTextEncoding::Xml(picture.Text) + "\"/>";
        pictures.push_back(std::move(file));
        return image;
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
    // The section's pictures that its text wraps round, with the column that holds each.
    struct CWrapped {
        const CDocPicture* Picture;
        const CDocColumn* Holder;
    };
    std::vector<CWrapped> wrapped;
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
