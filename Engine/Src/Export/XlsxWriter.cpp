/*
 * Builds the parts of an Office Open XML workbook from a document: a sheet for each table and,
 * where needed, a leading sheet for the text outside tables and the pictures. Write first collects
 * the paragraphs for the number reader, then in a second pass fills the table sheets, the text
 * rows, the shared cell styles and the drawing. Styles and drawing grow during that pass, so their
 * parts can be written only after it. Parts refer to each other by number: a sheet's place in the
 * final list gives its file name, sheet id and relationship id.
 */
#include "XlsxWriter.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "NumberCell.h"
#include "TextEncoding.h"

namespace Engine::Export {

namespace {

const char* const xmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char* const sheetNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const relationshipsNamespace = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// A sheet column is measured in widths of a digit of the default font: about
// seven points.
constexpr double pointsPerColumnUnit = 7.0;
// The style of cells with several lines: text wrapped.
constexpr int wrappedStyle = 1;
// The height of one line of the sheet's 11-point font, in points: a row
// holding a cell of several lines is that many lines high.
constexpr double pointsPerSheetLine = 15.0;
// English Metric Units of a drawing: 914400 an inch.
constexpr long long emuPerInch = 914400;
const char* const drawingNamespaces =
        "xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";
const char* const packageRelationshipsNamespace = "http://schemas.openxmlformats.org/package/2006/relationships";

// A finished sheet. Its part name isn't kept here, as it follows from the place in the list.
struct CSheet {
    std::string Name;
    std::string Xml;
};

// The cell styles of the workbook: the plain one, wrapped text, and one per
// number format the cells need.
class CCellStyles {
public:
    // The index of the style of a number format.
    int NumberStyle(const std::string& format) {
        if (format == "General") {
            return 0;
        }
        // Equal formats share one style. Formats are only appended, so an index handed out earlier
        // stays valid; the first format gets style 2, the next one 3.
        for (size_t i = 0; i < formats.size(); i++) {
            if (formats[i] == format) {
                return firstNumberStyle + static_cast<int>(i);
            }
        }
        formats.push_back(format);
        return firstNumberStyle + static_cast<int>(formats.size()) - 1;
    }

    // Writes the styles part from the formats known so far. All cells must be made before this
    // call, or the later ones could point to styles that aren't in it.
    std::string Xml() const {
        std::string numberFormats;
        std::string numberStyles;
        for (size_t i = 0; i < formats.size(); i++) {
            // Both lists follow the order of formats, so the first format has id 164 and stands at
            // style 2, the second has 165 and stands at 3.
            const std::string id = std::to_string(firstCustomFormat + i);
            numberFormats += "<numFmt numFmtId=\"" + id + "\" formatCode=\"" + CTextEncoding::Xml(formats[i]) + "\"/>";
            numberStyles += "<xf numFmtId=\"" + id +
                            "\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
                            "applyNumberFormat=\"1\"/>";
        }
        if (!formats.empty()) {
            numberFormats = "<numFmts count=\"" + std::to_string(formats.size()) + "\">" + numberFormats + "</numFmts>";
        }
        // Cells refer to the cellXfs entries by position: plain at 0, wrapped at 1, then the
        // number styles. The two fills are the ones spreadsheet programs expect in the first two
        // places.
        return std::string(xmlDeclaration) + "<styleSheet xmlns=\"" + sheetNamespace + "\">" + numberFormats +
               "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
               "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
               "patternType=\"gray125\"/></fill></fills><borders count=\"1\"><border><left/><right/><top/>"
               "<bottom/><diagonal/></border></borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" "
               "fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs><cellXfs count=\"" +
               std::to_string(firstNumberStyle + formats.size()) +
               "\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/><xf numFmtId=\"0\" "
               "fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyAlignment=\"1\"><alignment "
               "wrapText=\"1\" vertical=\"top\"/></xf>" +
               numberStyles +
               "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
               "</cellStyles></styleSheet>";
    }

private:
    // Counts the fixed entries that Xml writes ahead of the number styles, so it has to change
    // along with them.
    static constexpr int firstNumberStyle = wrappedStyle + 1;
    // Number formats of their own start after the built-in ones.
    static constexpr int firstCustomFormat = 164;
    // Distinct formats in the order of their first use; the position decides both the style index
    // and the format id.
    std::vector<std::string> formats;
};

// Writes one cell, as a number if the reader accepts the text, otherwise as text held in the cell
// itself, so that the package needs no shared strings part. With a null reader it is text in any
// case. A number format not met before is added to styles on the way.
std::string CellXml(int row, int column, const std::u16string& text, const CNumberReader* numbers,
                    CCellStyles& styles) {
    const std::string reference = CXlsxWriter::CellReference(row, column);
    if (numbers != nullptr) {
        if (const std::optional<CNumberCell> number = numbers->Read(text)) {
            const int style = styles.NumberStyle(number->Format);
            // The s attribute defaults to 0, so cells of the plain style leave it out.
            return "<c r=\"" + reference + "\"" +
                   (style != 0 ? " s=\"" + std::to_string(style) + "\"" : std::string()) + "><v>" + number->Value +
                   "</v></c>";
        }
    }
    // A line feed shows as a break only in a cell that has wrapping on.
    const bool wrapped = text.find(u'\n') != std::u16string::npos;
    return "<c r=\"" + reference + "\" t=\"inlineStr\"" +
           (wrapped ? " s=\"" + std::to_string(wrappedStyle) + "\"" : std::string()) +
           "><is><t xml:space=\"preserve\">" + CTextEncoding::Xml(text) + "</t></is></c>";
}

// The pictures of the pages, drawn over the first sheet where they stood, the
// pages one below the other.
class CSheetDrawing {
public:
    // Places a picture by an absolute anchor, independent of the rows and columns beneath it.
    // pageTop is the height of all earlier pages in EMU. A picture without PNG data or with an
    // empty rectangle is skipped and takes up no number.
    void Add(const CDocPicture& picture, const CDocPage& page, long long pageTop) {
        if (picture.Png.empty() || picture.Rect.IsEmpty()) {
            return;
        }
        // Stored first, so that the number counts from 1 and matches the image file and
        // relationship that AddTo derives from the position.
        pictures.push_back(picture.Png);
        const std::string number = std::to_string(pictures.size());
        // Multiplying before dividing keeps the precision: 48 pixels at 96 per inch are 48 *
        // 914400 / 96 = 457200.
        const auto emu = [&](int pixels) { return std::to_string(pixels * emuPerInch / page.Resolution); };
        const std::string x = emu(picture.Rect.left);
        const std::string y = std::to_string(pageTop + picture.Rect.top * emuPerInch / page.Resolution);
        const std::string cx = emu(picture.Rect.Width());
        const std::string cy = emu(picture.Rect.Height());
        // The shape id is one above the picture number, so the first picture has id 2 and ids stay
        // distinct within the drawing.
        anchors += "<xdr:absoluteAnchor><xdr:pos x=\"" + x + "\" y=\"" + y + "\"/><xdr:ext cx=\"" + cx + "\" cy=\"" +
                   cy + "\"/><xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"" + std::to_string(pictures.size() + 1) +
                   "\" name=\"Picture " + number + "\" descr=\"" + CTextEncoding::Xml(picture.Text) +
                   "\"/><xdr:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></xdr:cNvPicPr></xdr:nvPicPr><xdr:blipFill>"
                   "<a:blip r:embed=\"rIdImage" +
                   number + "\"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr><a:xfrm><a:off x=\"" + x +
                   "\" y=\"" + y + "\"/><a:ext cx=\"" + cx + "\" cy=\"" + cy +
                   "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr></xdr:pic>"
                   "<xdr:clientData/></xdr:absoluteAnchor>";
    }

    // Once this is false, the package needs the drawing parts, their content type and a leading
    // text sheet that refers to them.
    bool IsEmpty() const { return pictures.empty(); }

    // The drawing, its pictures and the relationship of the first sheet to it.
    void AddTo(CZipPackage& package) const {
        package.Add("xl/drawings/drawing1.xml", std::string(xmlDeclaration) + "<xdr:wsDr " + drawingNamespaces +
                                                        " xmlns:r=\"" + relationshipsNamespace + "\">" + anchors +
                                                        "</xdr:wsDr>");
        std::string relationships =
                std::string(xmlDeclaration) + "<Relationships xmlns=\"" + packageRelationshipsNamespace + "\">";
        for (size_t i = 0; i < pictures.size(); i++) {
            const std::string number = std::to_string(i + 1);
            package.Add("xl/media/image" + number + ".png", pictures[i]);
            // The id has to equal the r:embed value written in Add. The target is relative to
            // xl/drawings, where the drawing lies.
            relationships += "<Relationship Id=\"rIdImage" + number + "\" Type=\"" + relationshipsNamespace +
                             "/image\" Target=\"../media/image" + number + ".png\"/>";
        }
        package.Add("xl/drawings/_rels/drawing1.xml.rels", relationships + "</Relationships>");
        package.Add("xl/worksheets/_rels/sheet1.xml.rels",
                    std::string(xmlDeclaration) + "<Relationships xmlns=\"" + packageRelationshipsNamespace +
                            "\"><Relationship Id=\"rIdDrawing\" Type=\"" + relationshipsNamespace +
                            "/drawing\" Target=\"../drawings/drawing1.xml\"/></Relationships>");
    }

private:
    // PNG bytes, with picture 1 at index 0. There is no search for duplicates, so a picture that
    // appears twice is stored twice.
    std::vector<std::string> pictures;
    // The anchor elements of the pictures, joined in the same order as the list above.
    std::string anchors;
};

// Joins a sheet from ready fragments. The schema fixes the order of cols, sheetData, mergeCells
// and drawing, and spreadsheet programs can reject a sheet that breaks it. merges arrives with its
// enclosing element, while columns and rows arrive without theirs.
std::string SheetXml(const std::string& columns, const std::string& rows, const std::string& merges,
                     bool drawing = false) {
    std::string xml = std::string(xmlDeclaration) + "<worksheet xmlns=\"" + sheetNamespace + "\" xmlns:r=\"" +
                      relationshipsNamespace + "\">";
    // A cols element without entries isn't valid, so the text sheet, which sets no widths, goes
    // without it.
    if (!columns.empty()) {
        xml += "<cols>" + columns + "</cols>";
    }
    xml += "<sheetData>" + rows + "</sheetData>";
    xml += merges;
    if (drawing) {
        // The id is looked up in the sheet's own relationships, where AddTo has to use the same
        // one.
        xml += "<drawing r:id=\"rIdDrawing\"/>";
    }
    return xml + "</worksheet>";
}

// A cell's text as the sheet shows it: each line of the page its own line.
std::u16string SheetText(const CDocCell& cell) {
    std::u16string text;
    for (const CDocParagraph& paragraph : cell.Paragraphs) {
        for (const std::u16string& line : paragraph.LineTexts()) {
            // Breaks go between lines; until some text has been added, empty lines leave none.
            if (!text.empty()) {
                text += u'\n';
            }
            text += line;
        }
    }
    return text;
}

// Counts line feeds plus one, so even empty text is one line and two line feeds make three.
int LineCount(const std::u16string& text) { return 1 + static_cast<int>(std::count(text.begin(), text.end(), u'\n')); }

// Turns a table into a sheet with the same grid, each table position keeping its row and column.
// ColumnEdges must hold Columns + 1 entries, as both edges of a column are read. The number goes
// into the name alone; styles is shared with the other sheets and may grow here.
CSheet TableSheet(const CDocTable& table, int resolution, bool numbers, int number, CCellStyles& styles) {
    // The reader is given the texts of the whole table before the first cell is written, so all
    // cells are judged by one reader.
    std::vector<std::u16string> texts;
    for (const CDocCell& cell : table.Cells) {
        texts.push_back(SheetText(cell));
    }
    const CNumberReader reader(texts);
    std::string columns;
    for (int column = 0; column < table.Columns; column++) {
        const double points = PixelsToPoints(table.ColumnEdges[column + 1] - table.ColumnEdges[column], resolution);
        char width[32];
        // A column 70 points wide becomes 70 / 7 = 10.00 units. The lower bound of one unit keeps
        // very narrow columns visible.
        std::snprintf(width, sizeof(width), "%.2f", std::max(1.0, points / pointsPerColumnUnit));
        columns += "<col min=\"" + std::to_string(column + 1) + "\" max=\"" + std::to_string(column + 1) +
                   "\" width=\"" + width + "\" customWidth=\"1\"/>";
    }
    std::string rows;
    std::string merges;
    int mergeCount = 0;
    for (int row = 0; row < table.Rows; row++) {
        std::string cells;
        int lines = 1;
        for (int column = 0; column < table.Columns; column++) {
            const CDocCell* cell = table.CellAt(row, column);
            // Nothing is written for a position without a cell. The other cells carry their own
            // reference, so a gap doesn't shift them.
            if (cell == nullptr) {
                continue;
            }
            const std::u16string text = SheetText(*cell);
            if (!text.empty()) {
                cells += CellXml(row, column, text, numbers ? &reader : nullptr, styles);
                // A cell over several rows has their joint height for its lines, so it must not
                // stretch its first row.
                if (cell->RowSpan == 1) {
                    lines = std::max(lines, LineCount(text));
                }
            }
            // Stands outside the test for text, so empty merged cells keep their merge. The range
            // includes its last cell, hence the - 1: spans of 2 and 2 at row 0, column 0 give
            // A1:B2.
            if (cell->RowSpan > 1 || cell->ColumnSpan > 1) {
                merges += "<mergeCell ref=\"" + CXlsxWriter::CellReference(row, column) + ":" +
                          CXlsxWriter::CellReference(row + cell->RowSpan - 1, column + cell->ColumnSpan - 1) + "\"/>";
                mergeCount++;
            }
        }
        std::string height;
        // Three lines give 3 * 15 = 45.0 points. A row of one line has no height of its own and is
        // left to the sheet's default.
        if (lines > 1) {
            char points[32];
            std::snprintf(points, sizeof(points), "%.1f", lines * pointsPerSheetLine);
            height = std::string(" ht=\"") + points + "\" customHeight=\"1\"";
        }
        rows += "<row r=\"" + std::to_string(row + 1) + "\"" + height + ">" + cells + "</row>";
    }
    // The enclosing element is added only if there is a merge, since an empty mergeCells isn't
    // valid.
    if (mergeCount > 0) {
        merges = "<mergeCells count=\"" + std::to_string(mergeCount) + "\">" + merges + "</mergeCells>";
    }
    return {"Table " + std::to_string(number), SheetXml(columns, rows, merges)};
}

} // namespace

// Both arguments count from zero. The letters are a base-26 number without a zero digit, hence the
// n - 1 in both steps. Column 27 starts with n = 28: 27 % 26 = 1 gives B, then n = 27 / 26 = 1
// gives A, so row 0 is AB1. Column 25 is still the single letter Z.
std::string CXlsxWriter::CellReference(int row, int column) {
    std::string letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    }
    return letters + std::to_string(row + 1);
}

CZipPackage CXlsxWriter::Write(const CDocument& document, const CExportOptions& options) {
    std::vector<CSheet> sheets;
    CCellStyles styles;
    std::string textRows;
    // Counts the rows of the text sheet without gaps across all pages, from zero here and from one
    // in the XML.
    int textRow = 0;
    // The text sheet's numbers are read with the decimal mark of all its texts.
    std::vector<std::u16string> outerTexts;
    // This needs a pass of its own, because the reader takes all the texts at once and the first
    // row already depends on it.
    for (const CDocPage& page : document.Pages) {
        for (const CDocSection& section : page.Sections) {
            for (const CDocColumn& column : section.Columns) {
                for (const CDocItem& item : column.Items) {
                    if (const auto* paragraph = std::get_if<CDocParagraph>(&item)) {
                        outerTexts.push_back(paragraph->Text());
                    }
                }
            }
        }
    }
    const CNumberReader outerReader(outerTexts);
    CSheetDrawing drawing;
    long long pageTop = 0;
    for (const CDocPage& page : document.Pages) {
        for (const CDocSection& section : page.Sections) {
            for (const CDocColumn& column : section.Columns) {
                for (const CDocItem& item : column.Items) {
                    if (const auto* picture = std::get_if<CDocPicture>(&item)) {
                        // Comes before the test for ignored outer text, so pictures are kept even
                        // with that option.
                        drawing.Add(*picture, page, pageTop);
                        continue;
                    }
                    if (const auto* table = std::get_if<CDocTable>(&item)) {
                        // Tables are named before the text sheet is put in front, so the first one
                        // is Table 1 even if its part becomes sheet2.xml.
                        sheets.push_back(TableSheet(*table, page.Resolution, options.SheetNumbers,
                                                    static_cast<int>(sheets.size()) + 1, styles));
                        continue;
                    }
                    std::u16string text;
                    if (const auto* paragraph = std::get_if<CDocParagraph>(&item)) {
                        text = paragraph->Text();
                    } else if (const auto* barcode = std::get_if<CDocBarcode>(&item)) {
                        text = barcode->Text;
                    }
                    // An empty item takes up no row, so the rows that are written follow each
                    // other directly.
                    if (!text.empty() && !options.SheetIgnoreOuterText) {
                        textRows += "<row r=\"" + std::to_string(textRow + 1) + "\">" +
                                    CellXml(textRow, 0, text, options.SheetNumbers ? &outerReader : nullptr, styles) +
                                    "</row>";
                        textRow++;
                    }
                }
            }
        }
        // Advances for pages without pictures too, so that later ones keep their distance: 1056
        // pixels at 96 per inch add 10058400.
        pageTop += static_cast<long long>(page.Height) * emuPerInch / std::max(1, page.Resolution);
    }
    // AddTo ties the drawing to sheet1.xml, so pictures need this sheet in front even when it has
    // no rows. With one table, one picture and no outer text, the workbook has an empty Text sheet
    // under the picture, then Table 1. The insertion shifts the tables, so it must come before the
    // numbering below.
    if (textRow > 0 || sheets.empty() || !drawing.IsEmpty()) {
        // A workbook holds at least one sheet; the pictures lie over the first.
        sheets.insert(sheets.begin(), CSheet{"Text", SheetXml({}, textRows, {}, !drawing.IsEmpty())});
    }

    // The sheets and the drawing get their own entries further down; the images are covered by the
    // default for their extension.
    std::string contentTypes = std::string(xmlDeclaration) +
                               "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                               "<Default Extension=\"rels\" "
                               "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                               "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                               "<Default Extension=\"png\" ContentType=\"image/png\"/>"
                               "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
                               "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                               "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
                               "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
    std::string workbookSheets;
    std::string workbookRelationships = std::string(xmlDeclaration) +
                                        "<Relationships "
                                        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // One number ties together part name, sheet id and relationship id, so this loop needs the
    // final order of the sheets.
    for (size_t i = 0; i < sheets.size(); i++) {
        const std::string number = std::to_string(i + 1);
        contentTypes += "<Override PartName=\"/xl/worksheets/sheet" + number +
                        ".xml\" ContentType=\"application/"
                        "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        workbookSheets += "<sheet name=\"" + CTextEncoding::Xml(sheets[i].Name) + "\" sheetId=\"" + number +
                          "\" r:id=\"rId" + number + "\"/>";
        workbookRelationships += "<Relationship Id=\"rId" + number +
                                 "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                                 "worksheet\" Target=\"worksheets/sheet" +
                                 number + ".xml\"/>";
    }
    if (!drawing.IsEmpty()) {
        contentTypes += "<Override PartName=\"/xl/drawings/drawing1.xml\" "
                        "ContentType=\"application/vnd.openxmlformats-officedocument.drawing+xml\"/>";
    }
    contentTypes += "</Types>";
    // This id ends in a word, so it can't collide with the numbered ids of the sheets.
    workbookRelationships += "<Relationship Id=\"rIdStyles\" Type=\"http://schemas.openxmlformats.org/"
                             "officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/></Relationships>";

    CZipPackage package;
    package.Add("[Content_Types].xml", contentTypes);
    package.Add("_rels/.rels", std::string(xmlDeclaration) +
                                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                       "relationships\"><Relationship Id=\"rId1\" Type=\"http://"
                                       "schemas.openxmlformats.org/officeDocument/2006/relationships/"
                                       "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    package.Add("xl/workbook.xml", std::string(xmlDeclaration) + "<workbook xmlns=\"" + sheetNamespace +
                                           "\" xmlns:r=\"" + relationshipsNamespace + "\"><sheets>" + workbookSheets +
                                           "</sheets></workbook>");
    package.Add("xl/_rels/workbook.xml.rels", workbookRelationships);
    package.Add("xl/styles.xml", styles.Xml());
    // Numbers the parts as the loop above did, so that each lies under the name its relationship
    // and content type give.
    for (size_t i = 0; i < sheets.size(); i++) {
        package.Add("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml", sheets[i].Xml);
    }
    // AddTo would write the drawing parts even without pictures, and then no content type would be
    // declared for the drawing.
    if (!drawing.IsEmpty()) {
        drawing.AddTo(package);
    }
    return package;
}

} // namespace Engine::Export
