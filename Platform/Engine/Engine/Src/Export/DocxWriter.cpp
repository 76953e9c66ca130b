/*
 * Turns a document into the parts of a Word package. The writer appends XML for each page to one
 * body string and collects pictures on the way; the relationships and media files are made from
 * that list afterwards. With KeepLayout, each section keeps its columns and page size; without it,
 * the columns follow one another as plain text, with a break between pages. Pixel sizes are
 * converted using the current page's resolution.
 */
#include "DocxWriter.h"

#include <cmath>

#include "TextEncoding.h"

namespace Engine::Export {

namespace {

// Word measures page and table sizes in twips, 1440 to the inch, and drawings in EMU, 914400 to
// the inch.
constexpr int twipsPerInch = 1440;
constexpr int emuPerInch = 914400;
// Half an inch on every side.
constexpr int marginTwips = 720;
// A quarter of an inch between columns.
constexpr int columnGapTwips = 360;

// Shared by the document and the styles part; a prefix used in the XML must be declared on its
// root element.
const char* const wordNamespaces =
        " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
        " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
        " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
        " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
        " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"";

const char* const xmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// The leading 1.0 makes the product a double: 3000 pixels times 914400 would overflow an int. At
// 300 dpi, 2550 pixels become 2550 * 1440 / 300 = 12240 twips. The resolution must not be 0.
int64_t Scaled(int pixels, int resolution, int perInch) { return std::llround(1.0 * pixels * perInch / resolution); }

std::string Twips(int pixels, int resolution) { return std::to_string(Scaled(pixels, resolution, twipsPerInch)); }

// Holds the state of one document while it is written. Pictures and the pending section stay in it
// after Build, so each document gets a new builder.
class CDocxBuilder {
public:
    explicit CDocxBuilder(const CExportOptions& options) : options(options) {}

    // The pages are written before any part is added, as this fills the picture list that the
    // relationships and media files depend on.
    CZipPackage Build(const CDocument& document) {
        body.clear();
        if (!document.Pages.empty()) {
            resolution = document.Pages.front().Resolution;
            pageSize = PageSize(document.Pages.front());
        }
        for (size_t p = 0; p < document.Pages.size(); p++) {
            WritePage(document.Pages[p], p);
        }
        // The last section's properties stand directly at the end of the body, not in a paragraph.
        // With KeepLayout they are the ones still pending; otherwise one single-column section,
        // with the size of the last page written, covers the whole text.
        const std::string finalSection =
                options.KeepLayout && !pendingSection.empty() ? pendingSection : SectionProperties(1, false);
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
        package.Add("word/_rels/document.xml.rels", DocumentRelationships());
        // File names count from 1 and must match the targets written by DocumentRelationships.
        for (size_t i = 0; i < pictures.size(); i++) {
            package.Add("word/media/picture" + std::to_string(i + 1) + ".png", pictures[i]);
        }
        return package;
    }

private:
    std::string PageSize(const CDocPage& page) const {
        return "<w:pgSz w:w=\"" + Twips(page.Width, page.Resolution) + "\" w:h=\"" +
               Twips(page.Height, page.Resolution) + "\"/><w:pgMar w:top=\"" + std::to_string(marginTwips) +
               "\" w:right=\"" + std::to_string(marginTwips) + "\" w:bottom=\"" + std::to_string(marginTwips) +
               "\" w:left=\"" + std::to_string(marginTwips) + "\" w:header=\"0\" w:footer=\"0\" w:gutter=\"0\"/>";
    }

    // The type says how this section itself starts, on a new page or right below the one before.
    // The page size is that of the page being written now.
    std::string SectionProperties(size_t columns, bool newPage) const {
        std::string properties = "<w:sectPr><w:type w:val=\"";
        properties += newPage ? "nextPage" : "continuous";
        properties += "\"/>" + pageSize;
        properties += "<w:cols w:num=\"" + std::to_string(columns) + "\" w:space=\"" + std::to_string(columnGapTwips) +
                      "\"/></w:sectPr>";
        return properties;
    }

    void WritePage(const CDocPage& page, size_t index) {
        resolution = page.Resolution;
        pageSize = PageSize(page);
        if (!options.KeepLayout) {
            // The break goes before each page but the first, so no blank page follows the last.
            if (index > 0) {
                body += "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";
            }
            for (const CDocSection& section : page.Sections) {
                for (const CDocColumn& column : section.Columns) {
                    WriteItems(column);
                }
            }
            return;
        }
        for (size_t s = 0; s < page.Sections.size(); s++) {
            // A section's properties end it: the previous section's go into
            // a paragraph of their own before this one starts.
            if (!pendingSection.empty()) {
                body += "<w:p><w:pPr>" + pendingSection + "</w:pPr></w:p>";
            }
            const CDocSection& section = page.Sections[s];
            for (size_t c = 0; c < section.Columns.size(); c++) {
                // The break stands between columns only: three columns get two breaks.
                if (c > 0) {
                    body += "<w:p><w:r><w:br w:type=\"column\"/></w:r></w:p>";
                }
                WriteItems(section.Columns[c]);
            }
            // Built now, while pageSize still belongs to this page, but written later. Only the
            // first section of a later page starts a new page. A page with one section followed by
            // a page with two gives continuous, nextPage, continuous.
            pendingSection = SectionProperties(section.Columns.size(), index > 0 && s == 0);
        }
    }

    // Writes the items in their order. A barcode becomes a paragraph with its decoded text, not a
    // picture.
    void WriteItems(const CDocColumn& column) {
        for (const CDocItem& item : column.Items) {
            if (const auto* paragraph = std::get_if<CDocParagraph>(&item)) {
                body += Paragraph(*paragraph);
            } else if (const auto* table = std::get_if<CDocTable>(&item)) {
                WriteTable(*table);
            } else if (const auto* picture = std::get_if<CDocPicture>(&item)) {
                WritePicture(*picture);
            } else if (const auto* barcode = std::get_if<CDocBarcode>(&item)) {
                body += "<w:p><w:r><w:t xml:space=\"preserve\">" + CTextEncoding::Xml(barcode->Text) +
                        "</w:t></w:r></w:p>";
            }
        }
    }

    static std::string Paragraph(const CDocParagraph& paragraph) {
        std::string run = "<w:p><w:r><w:rPr>";
        if (paragraph.Bold) {
            run += "<w:b/>";
        }
        if (paragraph.Italic) {
            run += "<w:i/>";
        }
        // Word counts font sizes in half points, so 10.5 points are written as 21.
        run += "<w:sz w:val=\"" + std::to_string(std::lround(paragraph.FontSize * 2)) + "\"/></w:rPr>";
        // Without the space attribute, Word would drop spaces at the ends of the text. The text is
        // escaped, as it may hold characters such as & or <.
        run += "<w:t xml:space=\"preserve\">" + CTextEncoding::Xml(paragraph.Text()) + "</w:t></w:r></w:p>";
        return run;
    }

    // Walks the grid row by row and writes one cell per covered stretch. ColumnEdges must hold one
    // entry more than there are columns, as each width is the difference of two neighbours.
    void WriteTable(const CDocTable& table) {
        if (table.Rows == 0 || table.Columns == 0) {
            return;
        }
        body += "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblBorders>";
        for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
            body += std::string("<w:") + side + " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>";
        }
        body += "</w:tblBorders></w:tblPr><w:tblGrid>";
        for (int column = 0; column < table.Columns; column++) {
            body += "<w:gridCol w:w=\"" + Twips(table.ColumnEdges[column + 1] - table.ColumnEdges[column], resolution) +
                    "\"/>";
        }
        body += "</w:tblGrid>";
        for (int row = 0; row < table.Rows; row++) {
            body += "<w:tr>";
            // No step in the loop header: the column moves on by the span of the cell just
            // written.
            for (int column = 0; column < table.Columns;) {
                const CDocCell* cell = table.CoveringCell(row, column);
                // Counts the columns left from here to the cell's right edge. A cell at column 1
                // with span 3 gives 3 when met at column 1, and 2 when met at column 2. A place
                // without a cell counts as one column.
                const int span = cell ? cell->ColumnSpan - (column - cell->Column) : 1;
                // With edges 0, 100, 250 and 400, column 1 and span 2 give 400 - 100 = 300 pixels.
                const int width = table.ColumnEdges[column + span] - table.ColumnEdges[column];
                body += "<w:tc><w:tcPr><w:tcW w:w=\"" + Twips(width, resolution) + "\" w:type=\"dxa\"/>";
                if (span > 1) {
                    body += "<w:gridSpan w:val=\"" + std::to_string(span) + "\"/>";
                }
                // Word has no row span: the cell appears in every row it covers, marked restart in
                // the first and as a continuation below.
                if (cell && cell->RowSpan > 1) {
                    body += cell->Row == row ? "<w:vMerge w:val=\"restart\"/>" : "<w:vMerge/>";
                }
                body += "</w:tcPr>";
                // The text goes into the first row of a merged cell only, or it would be repeated
                // in each row.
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
        // The empty paragraph keeps Word from joining this table with one that follows directly.
        body += "</w:tbl><w:p/>";
    }

    void WritePicture(const CDocPicture& picture) {
        // A skipped picture takes no number, so the numbering has no gaps.
        if (!options.KeepPictures || picture.Png.empty()) {
            return;
        }
        pictures.push_back(picture.Png);
        // Taken after the push, so the first picture is 1. The number ties together the rIdPicture
        // reference, the relationship and the media file.
        const std::string number = std::to_string(pictures.size());
        // 600 pixels at 300 dpi are two inches, or 1828800 EMU.
        const std::string cx = std::to_string(Scaled(picture.Width, resolution, emuPerInch));
        const std::string cy = std::to_string(Scaled(picture.Height, resolution, emuPerInch));
        body += "<w:p><w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"" +
                cx + "\" cy=\"" + cy + "\"/><wp:docPr id=\"" + number + "\" name=\"Picture " + number +
                "\"/><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
                "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"" +
                number + "\" name=\"picture" + number +
                ".png\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rIdPicture" + number +
                "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" "
                "y=\"0\"/><a:ext cx=\"" +
                cx + "\" cy=\"" + cy +
                "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>"
                "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
    }

    // Types go by file extension, so any number of pictures needs just the one png entry. The
    // document and the styles need entries of their own, as the general xml type does not tell
    // what they are.
    std::string ContentTypes() const {
        return std::string(xmlDeclaration) +
               "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
               "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
               "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
               "<Default Extension=\"png\" ContentType=\"image/png\"/>"
               "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
               "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
               "<Override PartName=\"/word/styles.xml\" ContentType=\"application/"
               "vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/></Types>";
    }

    // The default size of 20 half points is 10 points; runs written by Paragraph give their own
    // size. No space is added after paragraphs.
    static std::string Styles() {
        return std::string(xmlDeclaration) + "<w:styles" + wordNamespaces +
               "><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New "
               "Roman\" w:cs=\"Times New Roman\"/><w:sz w:val=\"20\"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr>"
               "<w:spacing w:after=\"0\"/></w:pPr></w:pPrDefault></w:docDefaults><w:style w:type=\"paragraph\" "
               "w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style></w:styles>";
    }

    // Must run after the pages are written, or the picture list would still be empty. Targets are
    // relative to the word folder.
    std::string DocumentRelationships() const {
        std::string relationships = std::string(xmlDeclaration) +
                                    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                    "relationships\"><Relationship Id=\"rIdStyles\" Type=\"http://"
                                    "schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
                                    "Target=\"styles.xml\"/>";
        for (size_t i = 0; i < pictures.size(); i++) {
            const std::string number = std::to_string(i + 1);
            relationships += "<Relationship Id=\"rIdPicture" + number +
                             "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
                             "Target=\"media/picture" +
                             number + ".png\"/>";
        }
        return relationships + "</Relationships>";
    }

    // A reference, so the options must outlive the builder; Write uses the builder up within one
    // call.
    const CExportOptions& options;
    // Replaced by the resolution of each page as it is written.
    int resolution = 300;
    std::string pageSize;
    // Properties of the latest section, waiting until the next section or the end of the body.
    // Empty until a section has been written with KeepLayout.
    std::string pendingSection;
    std::string body;
    // PNG data in order of appearance; entry i becomes picture i + 1.
    std::vector<std::string> pictures;
};

} // namespace

CZipPackage CDocxWriter::Write(const CDocument& document, const CExportOptions& options) {
    return CDocxBuilder(options).Build(document);
}

} // namespace Engine::Export
