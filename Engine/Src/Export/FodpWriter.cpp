/*
 * Turns a built document into one flat OpenDocument presentation held in a string, with a slide
 * for each page. Items are placed by their page rectangles, converted from pixels to inches at the
 * resolution of their own page. A single builder walks pages, sections, columns and items, and the
 * paragraphs it meets add the styles they need to a shared list. The header and the styles stand
 * before the slides in the result but are put together after them, because only then is the list
 * of styles complete.
 */
#include "FodpWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

#include "TextEncoding.h"

namespace Engine::Export {

namespace {

// The root element stays open here; Build closes it at the very end. The prefixes used by the
// other strings of this file are declared here, so an element with a new prefix needs its
// namespace added.
const char* const documentStart = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
                                  " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
                                  " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
                                  " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
                                  " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
                                  " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
                                  " xmlns:presentation=\"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0\""
                                  " xmlns:xlink=\"http://www.w3.org/1999/xlink\" office:version=\"1.3\""
                                  " office:mimetype=\"application/vnd.oasis.opendocument.presentation\">";

// A text frame: no border, no fill, no white inside; its text at its top,
// never wrapped (the lines are the page's), the frame as high as they are.
// A table's rule: a thin black line. A picture: no border.
const char* const frameStyle =
        "<style:style style:name=\"Frame\" style:family=\"graphic\"><style:graphic-properties draw:stroke=\"none\" "
        "draw:fill=\"none\" draw:textarea-vertical-align=\"top\" draw:auto-grow-height=\"true\" "
        "draw:auto-grow-width=\"false\" fo:wrap-option=\"no-wrap\" fo:min-height=\"0in\" fo:padding-top=\"0in\" "
        "fo:padding-bottom=\"0in\" fo:padding-left=\"0in\" fo:padding-right=\"0in\"/></style:style>"
        "<style:style style:name=\"Rule\" style:family=\"graphic\"><style:graphic-properties draw:stroke=\"solid\" "
        "svg:stroke-width=\"0.01in\" svg:stroke-color=\"#000000\"/></style:style>"
        "<style:style style:name=\"Picture\" style:family=\"graphic\"><style:graphic-properties draw:stroke=\"none\" "
        "draw:fill=\"none\"/></style:style>";

// Inches of a length in pixels, as an ODF length.
std::string Inches(int pixels, int resolution) {
    // The factor 1.0 makes the division a floating-point one: 150 pixels at 300 per inch give
    // 0.5000in, where whole numbers would give 0.
    char text[32];
    std::snprintf(text, sizeof text, "%.4fin", 1.0 * pixels / resolution);
    return text;
}

std::string Points(double points) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1fpt", points);
    return text;
}

const char* TextAlign(TDocAlignment alignment) {
    switch (alignment) {
    case TDocAlignment::Centre:
        return "center";
    case TDocAlignment::Right:
        return "end";
    default:
        // A justified paragraph keeps the page's lines, so none of them is stretched.
        return "start";
    }
}

// Holds what one document gathers while its slides are built: the style definitions, the names
// already given and the resolution of the current page. Nothing clears the styles between builds,
// so a builder serves one document.
class CFodpBuilder {
public:
    // The slides are built first, since building them fills the styles that the returned text
    // places ahead of them.
    std::string Build(const CDocument& document) {
        std::string slides;
        for (size_t p = 0; p < document.Pages.size(); p++) {
            slides += Slide(document.Pages[p], p);
        }
        // A presentation has one slide size: the first page's.
        const CDocPage* first = document.Pages.empty() ? nullptr : &document.Pages.front();
        // Taken from the first page again, because the member of the same name now holds the
        // resolution of the last page built. With no pages, the sizes below fall back to 8.5 by 11
        // inches, upright, and the presentation has no slides.
        const int resolution = first ? first->Resolution : 300;
        const std::string width = first ? Inches(first->Width, resolution) : "8.5in";
        const std::string height = first ? Inches(first->Height, resolution) : "11in";
        // A page as wide as it is high counts as portrait.
        const char* orientation = first && first->Width > first->Height ? "landscape" : "portrait";
        return std::string(documentStart) +
               "<office:styles/><office:automatic-styles><style:page-layout style:name=\"Page\">" +
               "<style:page-layout-properties fo:margin-top=\"0in\" fo:margin-bottom=\"0in\" fo:margin-left=\"0in\" "
               "fo:margin-right=\"0in\" fo:page-width=\"" +
               width + "\" fo:page-height=\"" + height + "\" style:print-orientation=\"" + orientation +
               "\"/></style:page-layout>" + frameStyle + styles +
               "</office:automatic-styles><office:master-styles><style:master-page style:name=\"Default\" "
               "style:page-layout-name=\"Page\"/></office:master-styles><office:body><office:presentation>" +
               slides + "</office:presentation></office:body></office:document>\n";
    }

private:
    std::string Slide(const CDocPage& page, size_t index) {
        // Must be set before any item is written: places, table rules and line pitches are all
        // converted with it, and pages may differ in resolution.
        resolution = page.Resolution;
        std::string slide =
                "<draw:page draw:name=\"Page " + std::to_string(index + 1) + "\" draw:master-page-name=\"Default\">";
        // Sections and columns only give the order in which items are written; where an item
        // stands comes from its own rectangle.
        for (const CDocSection& section : page.Sections) {
            for (const CDocColumn& column : section.Columns) {
                for (const CDocItem& item : column.Items) {
                    slide += Item(item);
                }
            }
        }
        return slide + "</draw:page>";
    }

    // Gives the drawing elements of one item, or nothing for a kind not handled here. Paragraphs
    // and tables also add to the shared styles on the way.
    std::string Item(const CDocItem& item) {
        if (const auto* paragraph = std::get_if<CDocParagraph>(&item)) {
            return TextFrame(WithRoom(*paragraph), Paragraph(*paragraph));
        }
        // A table becomes loose lines and text frames, not a table element: its rules come first,
        // then one frame for each cell that has text. All paragraphs of a cell share that cell's
        // frame.
        if (const auto* table = std::get_if<CDocTable>(&item)) {
            std::string cells = Rules(*table);
            for (const CDocCell& cell : table->Cells) {
                std::string text;
                for (const CDocParagraph& paragraph : cell.Paragraphs) {
                    text += Paragraph(paragraph);
                }
                // A paragraph without lines gives no text, so a cell holding only such paragraphs
                // gets no frame.
                if (!text.empty()) {
                    cells += TextFrame(cell.Rect, text);
                }
            }
            return cells;
        }
        if (const auto* picture = std::get_if<CDocPicture>(&item)) {
            return Picture(*picture);
        }
        if (const auto* barcode = std::get_if<CDocBarcode>(&item)) {
            // The barcode's text is written in its place, escaped, with no paragraph or text style
            // named.
            return TextFrame(barcode->Rect, "<text:p>" + CTextEncoding::Xml(barcode->Text) + "</text:p>");
        }
        return {};
    }

    // A paragraph's frame with room on the side its lines grow to, so that
    // a face that sets wider than the page's does not wrap a line where a
    // reader wraps a frame's text at its width.
    static OxObj::CRect WithRoom(const CDocParagraph& paragraph) {
        OxObj::CRect rect = paragraph.Rect;
        // An eighth of the width: a frame 800 pixels wide gets 100 more. Left-aligned and
        // justified text gets them on the right, right-aligned text on the left, and centred text
        // 50 on each side so that its middle stays put.
        const int room = rect.Width() / 8;
        switch (paragraph.Alignment) {
        case TDocAlignment::Centre:
            rect.left -= room / 2;
            rect.right += room / 2;
            break;
        case TDocAlignment::Right:
            rect.left -= room;
            break;
        default:
            rect.right += room;
            break;
        }
        // The added room may reach past the page's left edge; a left of 30 less 50 becomes 0, not
        // -20.
        rect.left = std::max(0, rect.left);
        return rect;
    }

    std::string Place(const OxObj::CRect& rect) const {
        return "svg:x=\"" + Inches(rect.left, resolution) + "\" svg:y=\"" + Inches(rect.top, resolution) +
               "\" svg:width=\"" + Inches(rect.Width(), resolution) + "\" svg:height=\"" +
               Inches(rect.Height(), resolution) + "\"";
    }

    std::string TextFrame(const OxObj::CRect& rect, const std::string& paragraphs) const {
        // An item without an area or without text leaves no frame on the slide. Styles its
        // paragraphs have already added stay in the list, merely unused.
        if (rect.IsEmpty() || paragraphs.empty()) {
            return {};
        }
        return "<draw:frame draw:style-name=\"Frame\" " + Place(rect) + "><draw:text-box>" + paragraphs +
               "</draw:text-box></draw:frame>";
    }

    // A paragraph of the page: its lines broken where the page broke them,
    // in its face and size, at its line pitch.
    std::string Paragraph(const CDocParagraph& paragraph) {
        if (paragraph.Lines.empty()) {
            return {};
        }
        std::string text;
        const std::vector<std::u16string> lines = paragraph.LineTexts();
        // The lines stay in one paragraph with a break between each two, so n lines get n - 1
        // breaks and none leads the text.
        for (size_t i = 0; i < lines.size(); i++) {
            text += (i > 0 ? "<text:line-break/>" : "") + CTextEncoding::Xml(lines[i]);
        }
        // Both calls may add a definition to the styles. Their order does not matter, as each kind
        // is numbered from its own map.
        return "<text:p text:style-name=\"" + ParagraphStyle(paragraph) + "\"><text:span text:style-name=\"" +
               TextStyle(paragraph) + "\">" + text + "</text:span></text:p>";
    }

    // Returns the name of the paragraph style for this alignment and pitch, defining it at first
    // use, so that equal paragraphs on any slide share one.
    std::string ParagraphStyle(const CDocParagraph& paragraph) {
        // Zero stands for no fixed pitch: a single line has none to keep, and the line height is
        // then left out. Rounding to a tenth of a point matches what Points prints, so pitches of
        // 14.04 and 13.98 share the style written as 14.0pt.
        const double pitch = paragraph.Lines.size() > 1 && paragraph.LinePitch > 0
                                     ? std::round(PixelsToPoints(paragraph.LinePitch, resolution) * 10) / 10
                                     : 0;
        const auto key = std::make_pair(static_cast<int>(paragraph.Alignment), pitch);
        auto found = paragraphStyles.find(key);
        if (found != paragraphStyles.end()) {
            return found->second;
        }
        // The number is taken before the new entry goes in, giving P1, P2 and so on; entries are
        // not removed, so no name comes twice.
        const std::string name = "P" + std::to_string(paragraphStyles.size() + 1);
        paragraphStyles.emplace(key, name);
        styles += "<style:style style:name=\"" + name +
                  "\" style:family=\"paragraph\"><style:paragraph-properties fo:text-align=\"" +
                  TextAlign(paragraph.Alignment) + "\" fo:margin-top=\"0in\" fo:margin-bottom=\"0in\"" +
                  (pitch > 0 ? " fo:line-height=\"" + Points(pitch) + "\"" : std::string()) + "/></style:style>";
        return name;
    }

    // Works as ParagraphStyle does, for the look of the characters: size, family, bold and italic
    // together pick the style.
    std::string TextStyle(const CDocParagraph& paragraph) {
        // Rounded to half points, so that small differences in measured size do not each make a
        // style: 10.3 becomes 10.5 and 10.2 becomes 10.
        const double size = std::round(paragraph.FontSize * 2) / 2;
        const auto key = std::make_tuple(size, static_cast<int>(paragraph.Family), paragraph.Bold, paragraph.Italic);
        auto found = textStyles.find(key);
        if (found != textStyles.end()) {
            return found->second;
        }
        const std::string name = "T" + std::to_string(textStyles.size() + 1);
        textStyles.emplace(key, name);
        const std::string face = FaceName(paragraph.Family);
        styles += "<style:style style:name=\"" + name +
                  "\" style:family=\"text\"><style:text-properties fo:font-size=\"" + Points(size) +
                  "\" fo:font-family=\"'" + face + "'\" fo:color=\"#000000\"" +
                  (paragraph.Bold ? " fo:font-weight=\"bold\"" : "") +
                  (paragraph.Italic ? " fo:font-style=\"italic\"" : "") + "/></style:style>";
        return name;
    }

    // The page's rules of a table along its grid's edges: none inside a
    // merged cell, each edge drawn once.
    std::string Rules(const CDocTable& table) const {
        // Neighbouring cells both offer the edge between them; the set keeps segments with the
        // same ends once. Its sorting also makes the order of the lines independent of which cell
        // offered them first.
        std::set<std::tuple<int, int, int, int>> rules;
        // Three rows need four edges. With any other count the lookups below could run past the
        // end, so the table then gets no rules, while Item still places its text.
        if (table.RowEdges.size() != static_cast<size_t>(table.Rows) + 1 ||
            table.ColumnEdges.size() != static_cast<size_t>(table.Columns) + 1) {
            return {};
        }
        for (int row = 0; row < table.Rows; row++) {
            // The column advances by the span found in the body, so a merged cell is crossed in
            // one go and the column edges inside it are not visited.
            for (int column = 0; column < table.Columns;) {
                const CDocCell* cell = table.CoveringCell(row, column);
                // The columns left of the cell from here on: one starting at column 1 and spanning
                // 3 gives 3, reaching from edge 1 to edge 4. A grid place that no cell covers
                // counts as a single cell.
                const int span = cell ? cell->ColumnSpan - (column - cell->Column) : 1;
                const int left = table.ColumnEdges[column];
                const int right = table.ColumnEdges[column + span];
                const int top = table.RowEdges[row];
                const int bottom = table.RowEdges[row + 1];
                // The upper rule is offered only in the cell's first row, so that none crosses a
                // cell merged downwards.
                if ((cell == nullptr || cell->Row == row) && table.IsRowRuled(row)) {
                    rules.emplace(left, top, right, top);
                }
                // Likewise the lower rule waits for the last row: a cell at row 1 spanning 2 rows
                // offers it at row 2, where 1 + 2 equals 2 + 1.
                if ((cell == nullptr || cell->Row + cell->RowSpan == row + 1) && table.IsRowRuled(row + 1)) {
                    rules.emplace(left, bottom, right, bottom);
                }
                // Side rules are collected row by row, so a cell several rows high has its sides
                // made of one segment for each row.
                if (table.IsColumnRuled(column)) {
                    rules.emplace(left, top, left, bottom);
                }
                if (table.IsColumnRuled(column + span)) {
                    rules.emplace(right, top, right, bottom);
                }
                column += span;
            }
        }
        std::string lines;
        for (const auto& [x1, y1, x2, y2] : rules) {
            lines += "<draw:line draw:style-name=\"Rule\" svg:x1=\"" + Inches(x1, resolution) + "\" svg:y1=\"" +
                     Inches(y1, resolution) + "\" svg:x2=\"" + Inches(x2, resolution) + "\" svg:y2=\"" +
                     Inches(y2, resolution) + "\"/>";
        }
        return lines;
    }

    // The page's pixels of the picture, at its place; the text it shows is
    // its description.
    std::string Picture(const CDocPicture& picture) const {
        // Without image data or an area there is nothing to place, and the description is dropped
        // along with the picture.
        if (picture.Png.empty() || picture.Rect.IsEmpty()) {
            return {};
        }
        // The image travels inside the document as Base64 text, so the presentation needs no
        // picture files beside it.
        std::string frame = "<draw:frame draw:style-name=\"Picture\" " + Place(picture.Rect) +
                            "><draw:image><office:binary-data>" + CTextEncoding::Base64(picture.Png) +
                            "</office:binary-data></draw:image>";
        if (!picture.Text.empty()) {
            frame += "<svg:desc>" + CTextEncoding::Xml(picture.Text) + "</svg:desc>";
        }
        return frame + "</draw:frame>";
    }

    // Pixels per inch of the page being written; Slide replaces this starting value for each page.
    int resolution = 300;
    // Definitions in the order of first use, which Build inserts after the fixed frame styles.
    std::string styles;
    // Styles already defined, by alignment and pitch. Comparing doubles exactly works here because
    // the pitch is rounded before it becomes part of the key; the font size in the map below is
    // treated the same way.
    std::map<std::pair<int, double>, std::string> paragraphStyles;
    std::map<std::tuple<double, int, bool, bool>, std::string> textStyles;
};

} // namespace

// A new builder for each call, so that no styles or numbering carry over from one document to the
// next.
std::string CFodpWriter::Write(const CDocument& document) { return CFodpBuilder().Build(document); }

} // namespace Engine::Export
