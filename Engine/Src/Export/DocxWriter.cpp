#include "DocxWriter.h"

#include <algorithm>
#include <cmath>

#include "Model/PageLayout.h"
#include "Model/ParagraphFinder.h"
#include "Model/PictureWrap.h"
#include "Model/TextWidthMeter.h"
#include "TextEncoding.h"

namespace Engine::Export {

namespace {

constexpr int twipsPerInch = 1440;
constexpr int pointsPerInch = 72;
constexpr int emuPerInch = 914400;
// Margins of a page without content.
constexpr int marginTwips = 720;
constexpr int columnGapTwips = 360;
// The white inside a table cell's left and right borders.
constexpr int cellMarginTwips = 57;

const char* const wordNamespaces =
        " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
        " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
        " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
        " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
        " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"";

const char* const xmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

int64_t Scaled(double pixels, int resolution, int perInch) { return std::llround(pixels * perInch / resolution); }

std::string Twips(double pixels, int resolution) { return std::to_string(Scaled(pixels, resolution, twipsPerInch)); }

std::string Border(const char* side, bool ruled) {
    return std::string("<w:") + side +
           (ruled ? " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>" : " w:val=\"nil\"/>");
}

const char* AlignmentValue(TDocAlignment alignment) {
    switch (alignment) {
    case TDocAlignment::Centre:
        return "center";
    case TDocAlignment::Right:
        return "right";
    case TDocAlignment::Justified:
        return "both";
    default:
        return "left";
    }
}

// The face of each family; Times New Roman is the document's default.
const char* FaceOf(TDocFontFamily family) { return family == TDocFontFamily::Serif ? nullptr : FaceName(family); }

// The width of a frame that keeps its lines when it must have one: as wide
// as the page shows them or as the document's face sets the longest of them,
// whichever is wider, with the slack of a measured line. A short line (a page
// number's two figures) gets a point of slack at the least: its share of the
// line's width is less than a pixel, and the reader of the converted document
// wraps a line that fills its frame exactly.
int OwnFrameWidth(const CDocParagraph& paragraph, int resolution) {
    const int set = CTextWidthMeter::WidestLine(paragraph, resolution);
    const int slack = std::max(set / CTextWidthMeter::slackParts, resolution / 72);
    return std::max(paragraph.Frame.Width(), set + slack);
}

// The frame of a paragraph out of the text flow: at its place on the page,
// as wide as it stands there (with a little room for a face that sets
// wider), at least as high, the text flowing around it.
// It is at least as wide as the page's placing made it (FrameWidth), which
// holds its lines in the document's face. A frame that keeps its lines and
// was given no width takes that of its longest line; with ownWidths it has
// one that its longest line fits in (a reader of a document converted from
// this one may keep a frame sized to its text at exactly that width and wrap
// the line, hiding all but its first part).
std::string FrameProperties(const CDocParagraph& paragraph, int resolution, bool ownWidths) {
    const OxObj::CRect& frame = paragraph.Frame;
    const bool keepsLines = paragraph.InFrameOfItsLines();
    const int room = keepsLines ? 0 : frame.Width() / 40;
    std::string width;
    if (!keepsLines || paragraph.FrameWidth > 0) {
        width = "w:w=\"" + Twips(std::max(frame.Width() + 2 * room, paragraph.FrameWidth), resolution) + "\" ";
    } else if (ownWidths) {
        width = "w:w=\"" + Twips(OwnFrameWidth(paragraph, resolution), resolution) + "\" ";
    }
    const char* wrap = paragraph.TextBeside ? "around" : "notBeside";
    return "<w:framePr " + width + "w:h=\"" + Twips(frame.Height(), resolution) + "\" w:hRule=\"atLeast\" w:wrap=\"" +
           wrap + "\" w:hAnchor=\"page\" " + "w:vAnchor=\"page\" w:x=\"" +
           Twips(std::max(0, frame.left - (keepsLines ? 0 : room)), resolution) + "\" w:y=\"" +
           Twips(frame.top, resolution) + "\"/>";
}

// The height of a paragraph a single point high.
constexpr int pointLineTwips = 20;
// The spacing of a paragraph a single point high.
const char* const pointLine = "<w:spacing w:before=\"0\" w:line=\"20\" w:lineRule=\"exact\"/>";

// A paragraph that breaks to the next column or page. Its end stays as an
// empty line at the head of the next one, so it is a single point high, not
// a line of the document's default size that would push that column's text
// down.
std::string BreakParagraph(const char* type) {
    return std::string("<w:p><w:pPr>") + pointLine + "</w:pPr><w:r><w:rPr><w:sz w:val=\"2\"/></w:rPr><w:br w:type=\"" +
           type + "\"/></w:r></w:p>";
}

// The paragraph properties of a paragraph's place: its frame, alignment,
// indents, the white above it and its line pitch.
// The numbering of the document's bulleted lists: one list of "•" marks.
constexpr const char* bulletListId = "1";
// The style of a picture's caption. It is the word processors' own caption
// style by name (a list of figures, a cross reference finds it) and sets
// nothing of its own: the caption's face, size and place are the page's.
constexpr const char* captionStyleId = "Caption";

// The paragraph's properties; a list item's indents are the page's, as for
// any paragraph, and its mark the list's. The white above it is less by
// lessBefore twips (as far as it has them): the height that the lines of a
// point written before it in its column add to the page's.
std::string ParagraphProperties(const CDocParagraph& paragraph, int resolution, bool ownFrameWidths,
                                int64_t lessBefore = 0) {
    std::string properties = "<w:pPr>";
    if (paragraph.Caption) {
        properties += "<w:pStyle w:val=\"" + std::string(captionStyleId) + "\"/>";
    }
    if (!paragraph.Frame.IsEmpty()) {
        properties += FrameProperties(paragraph, resolution, ownFrameWidths);
    }
    if (paragraph.Border) {
        std::string sides;
        for (const char* side : {"top", "left", "bottom", "right"}) {
            sides += std::string("<w:") + side + " w:val=\"single\" w:sz=\"12\" w:space=\"2\" w:color=\"" +
                     RgbHex(paragraph.Color) + "\"/>";
        }
        properties += "<w:pBdr>" + sides + "</w:pBdr>";
    } else if (paragraph.RuleAbove >= 0 || paragraph.RuleBelow >= 0) {
        // A rule over or under the paragraph, at the white the page leaves to its text (in points, as
        // far as the readers allow).
        std::string sides;
        for (const auto& [side, space] : {std::pair{"top", paragraph.RuleAbove}, {"bottom", paragraph.RuleBelow}}) {
            if (space >= 0) {
                sides += std::string("<w:") + side + " w:val=\"single\" w:sz=\"12\" w:space=\"" +
                         std::to_string(std::min<int64_t>(Scaled(space, resolution, pointsPerInch), 31)) +
                         "\" w:color=\"" + RgbHex(paragraph.Color) + "\"/>";
            }
        }
        properties += "<w:pBdr>" + sides + "</w:pBdr>";
    }
    if (!paragraph.Fill.empty()) {
        properties += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" + paragraph.Fill + "\"/>";
    }
    // Below a picture or frame that the text goes on below, the document's
    // readers start the text at the object's foot and then add the white.
    const int before = paragraph.SpaceBelowObjects >= 0 ? paragraph.SpaceBelowObjects : paragraph.SpaceBefore;
    properties += "<w:spacing w:before=\"" +
                  std::to_string(std::max<int64_t>(0, Scaled(before, resolution, twipsPerInch) - lessBefore)) + "\"";
    if (paragraph.LinePitch > 0) {
        properties += " w:line=\"" + Twips(paragraph.LinePitch, resolution) + "\" w:lineRule=\"" +
                      (CParagraphFinder::SetsExactPitch(paragraph, resolution) ? "exact" : "atLeast") + "\"";
    }
    properties += "/>";
    if (paragraph.LeftIndent != 0 || paragraph.RightIndent != 0 || paragraph.FirstLineIndent != 0) {
        properties += "<w:ind w:left=\"" + Twips(paragraph.LeftIndent, resolution) + "\" w:right=\"" +
                      Twips(paragraph.RightIndent, resolution) + "\"";
        if (paragraph.FirstLineIndent >= 0) {
            properties += " w:firstLine=\"" + Twips(paragraph.FirstLineIndent, resolution) + "\"";
        } else {
            properties += " w:hanging=\"" + Twips(-paragraph.FirstLineIndent, resolution) + "\"";
        }
        properties += "/>";
    }
    // A list item in a frame that keeps its lines keeps its bullet as the page's text at the head of its
    // first line: the list's own mark would stand before it a second time, and its indent would
    // narrow every line the frame holds at the page's width, so that each broke in two.
    if (paragraph.ListItem && !paragraph.InFrameOfItsLines()) {
        properties += "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"" + std::string(bulletListId) + "\"/></w:numPr>";
    }
    if (paragraph.LeaderTab > 0) {
        properties += "<w:tabs><w:tab w:val=\"right\" w:leader=\"dot\" w:pos=\"" +
                      Twips(paragraph.LeaderTab, resolution) + "\"/></w:tabs>";
    }
    return properties + "<w:jc w:val=\"" + AlignmentValue(paragraph.Alignment) + "\"/></w:pPr>";
}

class CDocxBuilder {
public:
    explicit CDocxBuilder(const CExportOptions& options) : options(options) {}

    CZipPackage Build(const CDocument& document) {
        body.clear();
        if (!document.Pages.empty()) {
            resolution = document.Pages.front().Resolution;
            pageSize = PageSize(document.Pages.front());
        }
        for (size_t p = 0; p < document.Pages.size(); p++) {
            WritePage(document.Pages[p], p);
        }
        const std::string finalSection =
                options.KeepLayout && !pendingSection.empty() ? pendingSection : SectionProperties(nullptr, false);
        CZipPackage package;
        package.Add("[Content_Types].xml", ContentTypes());
        package.Add("_rels/.rels", std::string(xmlDeclaration) +
                                           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                           "relationships\"><Relationship Id=\"rId1\" Type=\"http://"
                                           "schemas.openxmlformats.org/officeDocument/2006/relationships/"
                                           "officeDocument\" Target=\"word/document.xml\"/></Relationships>");
        package.Add("word/document.xml", std::string(xmlDeclaration) + "<w:document" + wordNamespaces + "><w:body>" +
                                                 body + finalSection + "</w:body></w:document>");
        package.Add("word/styles.xml", Styles());
        package.Add("word/numbering.xml", Numbering());
        package.Add("word/_rels/document.xml.rels", DocumentRelationships());
        for (size_t i = 0; i < pictures.size(); i++) {
            package.Add("word/media/picture" + std::to_string(i + 1) + ".png", pictures[i]);
        }
        return package;
    }

private:
    // The page's size and its margins: those of its content where it has any.
    static std::string PageSize(const CDocPage& page) {
        const int resolution = page.Resolution;
        std::string top = std::to_string(marginTwips);
        std::string right = top;
        std::string bottom = top;
        std::string left = top;
        if (!page.Body.IsEmpty()) {
            top = Twips(page.Body.top, resolution);
            right = Twips(page.Width - page.Body.right, resolution);
            bottom = Twips(page.Height - page.Body.bottom, resolution);
            left = Twips(page.Body.left, resolution);
        }
        return "<w:pgSz w:w=\"" + Twips(page.Width, resolution) + "\" w:h=\"" + Twips(page.Height, resolution) +
               "\"/><w:pgMar w:top=\"" + top + "\" w:right=\"" + right + "\" w:bottom=\"" + bottom + "\" w:left=\"" +
               left + "\" w:header=\"0\" w:footer=\"0\" w:gutter=\"0\"/>";
    }

    // A section's properties: its columns at their frames' widths and gaps.
    std::string SectionProperties(const CDocSection* section, bool newPage) const {
        std::string properties = "<w:sectPr><w:type w:val=\"";
        properties += newPage ? "nextPage" : "continuous";
        properties += "\"/>" + pageSize;
        if (section == nullptr || section->Columns.size() < 2) {
            return properties + "<w:cols w:num=\"1\" w:space=\"" + std::to_string(columnGapTwips) + "\"/></w:sectPr>";
        }
        const std::vector<CPageLayout::CColumnSpan> spans = CPageLayout::ColumnSpans(*section);
        properties += "<w:cols w:num=\"" + std::to_string(spans.size()) + "\" w:space=\"" +
                      Twips(spans[0].Gap, resolution) + "\" w:equalWidth=\"0\">";
        for (const CPageLayout::CColumnSpan& span : spans) {
            properties += "<w:col w:w=\"" + Twips(span.Width, resolution) + "\" w:space=\"" +
                          Twips(span.Gap, resolution) + "\"/>";
        }
        return properties + "</w:cols></w:sectPr>";
    }

    // A paragraph of a line one point high, with the properties given (a
    // section's that ends there).
    static std::string TinyParagraph(const std::string& properties) {
        return "<w:p><w:pPr>" + std::string(pointLine) + "<w:rPr><w:sz w:val=\"2\"/></w:rPr>" + properties +
               "</w:pPr></w:p>";
    }

    void WritePage(const CDocPage& page, size_t index) {
        resolution = page.Resolution;
        pageSize = PageSize(page);
        owed = 0;
        if (!options.KeepLayout) {
            if (index > 0) {
                body += BreakParagraph("page");
            }
            for (const CDocSection& section : page.Sections) {
                for (const CDocColumn& column : section.Columns) {
                    WriteItems(column);
                }
            }
            return;
        }
        if (page.Sections.empty()) {
            // An empty page stays a page: a section of one tiny empty paragraph.
            if (!pendingSection.empty()) {
                body += TinyParagraph(pendingSection);
            }
            body += TinyParagraph("");
            pendingSection = SectionProperties(nullptr, index > 0);
            return;
        }
        for (size_t s = 0; s < page.Sections.size(); s++) {
            // A section's properties end it: the previous section's go into
            // a paragraph of their own before this one starts.
            if (!pendingSection.empty()) {
                body += TinyParagraph(pendingSection);
            }
            const CDocSection& section = page.Sections[s];
            headPictures = PicturesAnchoredAtHead(section);
            for (size_t c = 0; c < section.Columns.size(); c++) {
                // A column starts at the section's top: the readers take the empty paragraph
                // that holds the section's properties away.
                owed = 0;
                if (c > 0) {
                    body += BreakParagraph("column");
                    owed += pointLineTwips; // the break's end heads the column
                } else if (section.Columns.size() > 1) {
                    // Every column starts with a line of a point, as the
                    // others do with the end of the break before them: a
                    // reader sets the white above a section's first
                    // paragraph above the whole section, so that the other
                    // columns' text would start that much lower too.
                    body += TinyParagraph("");
                    owed += pointLineTwips;
                    // A picture that the text of several columns passes
                    // beside, held by a column right of the first it meets,
                    // is anchored at the head of the section: the readers
                    // wrap round it only the text of its own column and the
                    // text that follows its anchor. One held by its first
                    // column is anchored at its place in that column.
                    for (const auto& [picture, column] : headPictures) {
                        WritePicture(*picture, *column);
                    }
                }
                WriteItems(section.Columns[c]);
            }
            headPictures.clear();
            pendingSection = SectionProperties(&section, index > 0 && s == 0);
        }
    }

    // The white above an item of the column's flow, less what the lines of a point written before it
    // in the column owe: they are the document's, not the page's, and the column would run longer
    // than the page by a point at each.
    int64_t GiveBack(int pixels) {
        const int64_t white = Scaled(pixels, resolution, twipsPerInch);
        const int64_t taken = std::min(owed, std::max<int64_t>(0, white));
        owed -= taken;
        return white - taken;
    }

    bool IsHeadPicture(const CDocPicture* picture) const {
        return std::any_of(headPictures.begin(), headPictures.end(),
                           [picture](const auto& head) { return head.first == picture; });
    }

    void WriteItems(const CDocColumn& column) {
        for (const CDocItem& item : column.Items) {
            if (const auto* picture = std::get_if<CDocPicture>(&item); picture != nullptr && IsHeadPicture(picture)) {
                continue; // written at the head of its section
            }
            if (const auto* paragraph = std::get_if<CDocParagraph>(&item)) {
                if (!paragraph->Frame.IsEmpty()) {
                    body += Paragraph(*paragraph); // out of the flow
                } else if (paragraph->SpaceBelowObjects >= 0) {
                    // The readers start it at the foot of the objects above, below what the flow owes.
                    owed = 0;
                    body += Paragraph(*paragraph);
                } else {
                    const int64_t white = Scaled(paragraph->SpaceBefore, resolution, twipsPerInch);
                    body += Paragraph(*paragraph, white - GiveBack(paragraph->SpaceBefore));
                }
            } else if (const auto* table = std::get_if<CDocTable>(&item)) {
                WriteTable(*table);
            } else if (const auto* picture = std::get_if<CDocPicture>(&item)) {
                WritePicture(*picture, column.Rect);
            } else if (const auto* barcode = std::get_if<CDocBarcode>(&item)) {
                body += "<w:p><w:r><w:t xml:space=\"preserve\">" + CTextEncoding::Xml(barcode->Text) +
                        "</w:t></w:r></w:p>";
            }
        }
    }

    // A run's properties in the paragraph's face, size and colour, bold and
    // italic as asked.
    static std::string RunProperties(const CDocParagraph& paragraph, bool bold, bool italic) {
        std::string properties = "<w:rPr>";
        if (const char* face = FaceOf(paragraph.Family)) {
            properties +=
                    std::string("<w:rFonts w:ascii=\"") + face + "\" w:hAnsi=\"" + face + "\" w:cs=\"" + face + "\"/>";
        }
        if (bold) {
            properties += "<w:b/>";
        }
        if (italic) {
            properties += "<w:i/>";
        }
        if (paragraph.Stamp) {
            properties += "<w:color w:val=\"" + RgbHex(paragraph.Color) + "\"/>";
        }
        properties += "<w:sz w:val=\"" + std::to_string(std::lround(paragraph.FontSize * 2)) + "\"/>";
        if (paragraph.Underline) {
            properties += "<w:u w:val=\"single\"/>";
        }
        return properties + "</w:rPr>";
    }

    std::string Paragraph(const CDocParagraph& paragraph, int64_t lessBefore = 0) const {
        std::string run = "<w:p>" + ParagraphProperties(paragraph, resolution, options.FramesOfOwnWidth, lessBefore) +
                          "<w:r>" + RunProperties(paragraph, paragraph.Bold, paragraph.Italic);
        if (paragraph.LeaderTab > 0) {
            // The entry's title, the tab whose leader draws the dots, its number.
            run += "<w:t xml:space=\"preserve\">" + CTextEncoding::Xml(paragraph.EntryTitle()) + "</w:t><w:tab/><w:t>" +
                   CTextEncoding::Xml(paragraph.EntryNumber()) + "</w:t></w:r></w:p>";
            return run;
        }
        if (paragraph.InFrameOfItsLines()) {
            const std::vector<std::u16string> lines = paragraph.LineTexts();
            for (size_t i = 0; i < lines.size(); i++) {
                run += (i > 0 ? "<w:br/>" : "") + std::string("<w:t xml:space=\"preserve\">") +
                       CTextEncoding::Xml(lines[i]) + "</w:t>";
            }
            return run + "</w:r></w:p>";
        }
        // Words in bold or italic among plain ones: a run for each stretch of one style.
        const std::vector<CDocParagraph::CSpan> spans = paragraph.ItemSpans();
        if (spans.empty()) {
            return run + "<w:t xml:space=\"preserve\"></w:t></w:r></w:p>";
        }
        run = "<w:p>" + ParagraphProperties(paragraph, resolution, options.FramesOfOwnWidth, lessBefore);
        for (const CDocParagraph::CSpan& span : spans) {
            run += "<w:r>" + RunProperties(paragraph, span.Bold, span.Italic) + "<w:t xml:space=\"preserve\">" +
                   CTextEncoding::Xml(span.Text) + "</w:t></w:r>";
        }
        return run + "</w:p>";
    }

    void WriteTable(const CDocTable& table) {
        if (table.Rows == 0 || table.Columns == 0) {
            return;
        }
        if (const int64_t white = GiveBack(table.SpaceBefore); white > 0) {
            // A table has no white of its own above it: an empty paragraph
            // of that height stands before it.
            body += "<w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"" + std::to_string(white) +
                    "\" w:lineRule=\"exact\"/><w:rPr><w:sz w:val=\"2\"/></w:rPr></w:pPr></w:p>";
        }
        // A fixed layout keeps the grid's widths: an automatic one lets the
        // reader squeeze columns to the width of their words.
        body += "<w:tbl><w:tblPr><w:tblW w:w=\"" +
                Twips(table.ColumnEdges.back() - table.ColumnEdges.front(), resolution) +
                "\" w:type=\"dxa\"/><w:tblInd w:w=\"" + Twips(table.LeftIndent, resolution) + "\" w:type=\"dxa\"/>";
        body += "<w:tblLayout w:type=\"fixed\"/><w:tblCellMar><w:left w:w=\"" + std::to_string(cellMarginTwips) +
                "\" w:type=\"dxa\"/><w:right w:w=\"" + std::to_string(cellMarginTwips) +
                "\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr><w:tblGrid>";
        for (int column = 0; column < table.Columns; column++) {
            body += "<w:gridCol w:w=\"" + Twips(table.ColumnEdges[column + 1] - table.ColumnEdges[column], resolution) +
                    "\"/>";
        }
        body += "</w:tblGrid>";
        // The rows that head the columns repeat where the table breaks over pages.
        const int headerRows = table.HeaderRowCount();
        for (int row = 0; row < table.Rows; row++) {
            // A row is at least as high as on the page: the readers size a row by its text alone, and a
            // ruled table's rows would shrink round their lines.
            const int height = table.RowHeight(row);
            std::string rowProperties =
                    height > 0 ? "<w:trHeight w:val=\"" + Twips(height, resolution) + "\" w:hRule=\"atLeast\"/>" : "";
            if (row < headerRows) {
                rowProperties += "<w:tblHeader/>";
            }
            body += rowProperties.empty() ? "<w:tr>" : "<w:tr><w:trPr>" + rowProperties + "</w:trPr>";
            for (int column = 0; column < table.Columns;) {
                const CDocCell* cell = table.CoveringCell(row, column);
                const int span = cell ? cell->ColumnSpan - (column - cell->Column) : 1;
                const int width = table.ColumnEdges[column + span] - table.ColumnEdges[column];
                body += "<w:tc><w:tcPr><w:tcW w:w=\"" + Twips(width, resolution) + "\" w:type=\"dxa\"/>";
                if (span > 1) {
                    body += "<w:gridSpan w:val=\"" + std::to_string(span) + "\"/>";
                }
                if (cell && cell->RowSpan > 1) {
                    body += cell->Row == row ? "<w:vMerge w:val=\"restart\"/>" : "<w:vMerge/>";
                }
                // The page's rules: none inside a merged cell.
                const bool top = (cell == nullptr || cell->Row == row) && table.IsRowRuled(row);
                const bool bottom =
                        (cell == nullptr || cell->Row + cell->RowSpan == row + 1) && table.IsRowRuled(row + 1);
                body += "<w:tcBorders>" + Border("top", top) + Border("left", table.IsColumnRuled(column)) +
                        Border("bottom", bottom) + Border("right", table.IsColumnRuled(column + span)) +
                        "</w:tcBorders>";
                if (cell && !cell->Fill.empty()) {
                    body += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" + cell->Fill + "\"/>";
                }
                body += "</w:tcPr>";
                if (cell && cell->Row == row && !cell->Paragraphs.empty()) {
                    for (const CDocParagraph& paragraph : cell->Paragraphs) {
                        body += Paragraph(paragraph);
                    }
                } else {
                    body += "<w:p/>"; // a cell ends with a paragraph
                }
                body += "</w:tc>";
                column += span;
            }
            body += "</w:tr>";
        }
        // The paragraph a document needs after a table is a single point high: one of the
        // document's default size would push the text under the table down by a line.
        body += "</w:tbl>" + TinyParagraph("");
        owed += pointLineTwips;
    }

    void WritePicture(const CDocPicture& picture, const OxObj::CRect& column) {
        if (!options.KeepPictures || picture.Png.empty()) {
            return;
        }
        pictures.push_back(picture.Png);
        const std::string number = std::to_string(pictures.size());
        const std::string cx = std::to_string(Scaled(picture.Rect.Width(), resolution, emuPerInch));
        const std::string cy = std::to_string(Scaled(picture.Rect.Height(), resolution, emuPerInch));
        const std::string extent = "<wp:extent cx=\"" + cx + "\" cy=\"" + cy + "\"/>";
        // The text the picture shows is its description.
        const std::string properties = "<wp:docPr id=\"" + number + "\" name=\"Picture " + number + "\" descr=\"" +
                                       CTextEncoding::Xml(picture.Text) + "\"/>";
        if (picture.Anchored && !picture.InFlow) {
            // At its place on the page, the text around it where its column
            // leaves room (one that fills its column's width stands in the
            // flow, below); the paragraph that holds the anchor takes a single
            // point of height.
            const char* wrap = "<wp:wrapTopAndBottom/>";
            if (TextPassesBeside(picture, column)) {
                switch (SidesTextPasses(picture.Rect, column)) {
                case TWrapSides::LeftOnly:
                    wrap = "<wp:wrapSquare wrapText=\"left\"/>";
                    break;
                case TWrapSides::RightOnly:
                    wrap = "<wp:wrapSquare wrapText=\"right\"/>";
                    break;
                default:
                    wrap = "<wp:wrapSquare wrapText=\"bothSides\"/>";
                }
            }
            body += std::string("<w:p><w:pPr>") + pointLine +
                    "</w:pPr><w:r><w:rPr><w:sz w:val=\"2\"/></w:rPr><w:drawing><wp:anchor distT=\"" +
                    Emus(picture.WhiteKeptAbove) + "\" distB=\"" + Emus(picture.GapBottom) + "\" distL=\"" +
                    Emus(picture.GapLeft) + "\" distR=\"" + Emus(picture.GapRight) +
                    "\" simplePos=\"0\" relativeHeight=\"" + number +
                    "\" behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" "
                    "y=\"0\"/><wp:positionH relativeFrom=\"page\"><wp:posOffset>" +
                    std::to_string(Scaled(picture.Rect.left, resolution, emuPerInch)) +
                    "</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"page\"><wp:posOffset>" +
                    std::to_string(Scaled(picture.Rect.top, resolution, emuPerInch)) +
                    "</wp:posOffset></wp:positionV>" + extent + "<wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/>" +
                    wrap + properties + Graphic(number, cx, cy) + "</wp:anchor></w:drawing></w:r></w:p>";
            owed += pointLineTwips;
            return;
        }
        // Its line is at least as high as the picture, so that the flow goes on
        // at the picture's foot and a caption framed close under it stays
        // there. Not exactly as high: a line of exact height keeps its base
        // line a fifth of the height above its foot, where the picture stands,
        // and the readers shift the picture up by that much and cut its top.
        body += "<w:p><w:pPr><w:spacing w:before=\"" + std::to_string(GiveBack(picture.SpaceBefore)) + "\" w:line=\"" +
                Twips(picture.Rect.Height(), resolution) + "\" w:lineRule=\"atLeast\"/><w:ind w:left=\"" +
                Twips(picture.LeftIndent, resolution) +
                "\"/></w:pPr><w:r><w:rPr><w:sz w:val=\"2\"/></w:rPr><w:drawing><wp:inline distT=\"0\" distB=\"0\" "
                "distL=\"0\" distR=\"0\">" +
                extent + properties + Graphic(number, cx, cy) + "</wp:inline></w:drawing></w:r></w:p>";
    }

    std::string Emus(int pixels) const { return std::to_string(Scaled(pixels, resolution, emuPerInch)); }

    // The picture itself: its media part at its size.
    static std::string Graphic(const std::string& number, const std::string& cx, const std::string& cy) {
        return "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
               "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"" +
               number + "\" name=\"picture" + number +
               ".png\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rIdPicture" + number +
               "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" "
               "y=\"0\"/><a:ext cx=\"" +
               cx + "\" cy=\"" + cy +
               "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>"
               "</a:graphicData></a:graphic>";
    }

    std::string ContentTypes() const {
        return std::string(xmlDeclaration) +
               "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
               "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
               "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
               "<Default Extension=\"png\" ContentType=\"image/png\"/>"
               "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
               "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
               "<Override PartName=\"/word/styles.xml\" ContentType=\"application/"
               "vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
               "<Override PartName=\"/word/numbering.xml\" ContentType=\"application/"
               "vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml\"/></Types>";
    }

    // The bulleted list's numbering: a "•" before each item, its text where
    // the item's own indents place it.
    static std::string Numbering() {
        return std::string(xmlDeclaration) + "<w:numbering" + wordNamespaces +
               "><w:abstractNum w:abstractNumId=\"0\"><w:multiLevelType w:val=\"singleLevel\"/><w:lvl "
               "w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"bullet\"/><w:lvlText "
               "w:val=\"\xE2\x80\xA2\"/><w:lvlJc w:val=\"left\"/><w:pPr><w:ind w:left=\"360\" "
               "w:hanging=\"360\"/></w:pPr></w:lvl></w:abstractNum><w:num w:numId=\"" +
               std::string(bulletListId) + "\"><w:abstractNumId w:val=\"0\"/></w:num></w:numbering>";
    }

    static std::string Styles() {
        return std::string(xmlDeclaration) + "<w:styles" + wordNamespaces +
               "><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New "
               "Roman\" w:cs=\"Times New Roman\"/><w:sz w:val=\"20\"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr>"
               "<w:spacing w:after=\"0\"/></w:pPr></w:pPrDefault></w:docDefaults><w:style w:type=\"paragraph\" "
               "w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style><w:style "
               "w:type=\"paragraph\" w:styleId=\"" +
               std::string(captionStyleId) +
               "\"><w:name w:val=\"caption\"/><w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/>"
               "<w:qFormat/></w:style></w:styles>";
    }

    std::string DocumentRelationships() const {
        std::string relationships = std::string(xmlDeclaration) +
                                    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                    "relationships\"><Relationship Id=\"rIdStyles\" Type=\"http://"
                                    "schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
                                    "Target=\"styles.xml\"/><Relationship Id=\"rIdNumbering\" "
                                    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                                    "numbering\" Target=\"numbering.xml\"/>";
        for (size_t i = 0; i < pictures.size(); i++) {
            const std::string number = std::to_string(i + 1);
            relationships += "<Relationship Id=\"rIdPicture" + number +
                             "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
                             "Target=\"media/picture" +
                             number + ".png\"/>";
        }
        return relationships + "</Relationships>";
    }

    const CExportOptions& options;
    int resolution = 300;
    std::string pageSize;
    std::string pendingSection;
    // The height in twips that the lines of a point written in the current column add to the page's
    // and that the white above the column's next items of the flow has not yet given back.
    int64_t owed = 0;
    std::string body;
    std::vector<std::string> pictures;
    // The pictures of the section being written that stand at its head.
    std::vector<std::pair<const CDocPicture*, const OxObj::CRect*>> headPictures;
};

} // namespace

CZipPackage CDocxWriter::Write(const CDocument& document, const CExportOptions& options) {
    return CDocxBuilder(options).Build(document);
}

} // namespace Engine::Export
