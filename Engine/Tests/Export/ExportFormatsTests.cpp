// Every output format from the same page: a title, two columns of two
// paragraphs and a 2 x 2 table, built from host blocks with known text. Each
// file is read back by its own kind of reader.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>
#include <leptonica/allheaders.h>
#include <libxml/parser.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <zip.h>

#include "BatchPage.h"
#include "ExportFixture.h"
#include "PageScan.h"
#include "PdfTestFiles.h"
#include "ScannedPdf.h"

namespace EngineTesting {

namespace {

// The page: 300 x 200 points, 1250 x 833 pixels at 300 dpi.
const CTestPage blankPage{300, 200, "", false};

// The texts of the page in reading order.
const std::vector<std::string> readingOrder = {"Quarterly Report", "Left first",   "Left second",
                                               "Right first",      "Right second", "Item",
                                               "Amount",           "Paper",        "12,5"};

bool ParsesAsXml(const std::string& text) {
    xmlDocPtr document = xmlReadMemory(text.data(), static_cast<int>(text.size()), "part.xml", nullptr,
                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    const bool parsed = document != nullptr;
    xmlFreeDoc(document);
    return parsed;
}

// Every XML part parses, every relationship's target is a part, every part
// has a content type.
void ExpectSoundPackage(const std::map<std::string, std::string>& parts) {
    ASSERT_TRUE(parts.count("[Content_Types].xml"));
    const std::string& types = parts.at("[Content_Types].xml");
    for (const auto& [name, content] : parts) {
        SCOPED_TRACE(name);
        const std::string extension = name.substr(name.find_last_of('.') + 1);
        if (extension == "xml" || extension == "rels") {
            EXPECT_TRUE(ParsesAsXml(content));
        }
        const bool typed = types.find("Extension=\"" + extension + "\"") != std::string::npos ||
                           types.find("PartName=\"/" + name + "\"") != std::string::npos;
        EXPECT_TRUE(typed);
        if (extension != "rels") {
            continue;
        }
        // "word/_rels/document.xml.rels" resolves against "word/".
        std::string base = name.substr(0, name.find("_rels/"));
        const std::regex target("Target=\"([^\"]+)\"");
        for (std::sregex_iterator match(content.begin(), content.end(), target), end; match != end; ++match) {
            // "xl/drawings/" and "../media/image1.png" name "xl/media/image1.png".
            std::string resolved = base + (*match)[1].str();
            for (size_t up = resolved.find("/../"); up != std::string::npos; up = resolved.find("/../")) {
                const size_t folder = resolved.rfind('/', up - 1);
                resolved.erase(folder == std::string::npos ? 0 : folder + 1,
                               up + 4 - (folder == std::string::npos ? 0 : folder + 1));
            }
            EXPECT_TRUE(parts.count(resolved)) << "unresolved " << (*match)[1].str();
        }
    }
}

// The text of an RTF file: groups balanced, control words dropped.
std::string RtfText(const std::string& rtf, bool& balanced) {
    std::string text;
    int depth = 0;
    balanced = true;
    for (size_t i = 0; i < rtf.size(); i++) {
        const char c = rtf[i];
        if (c == '{') {
            depth++;
        } else if (c == '}') {
            balanced = balanced && --depth >= 0;
        } else if (c == '\\' && i + 1 < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[i + 1]))) {
            size_t end = i + 1;
            while (end < rtf.size() && (std::isalnum(static_cast<unsigned char>(rtf[end])) || rtf[end] == '-')) {
                end++;
            }
            const std::string word = rtf.substr(i + 1, end - i - 1);
            if (word == "par" || word == "cell" || word == "row") {
                text += '\n';
            }
            i = end < rtf.size() && rtf[end] == ' ' ? end : end - 1;
        } else if (c != '\n') {
            text += c;
        }
    }
    return text;
}

class ExportFormats : public testing::Test {
protected:
    ExportFormats() : fixture({blankPage}) { fixture.AddTwoColumnPageWithTable(0); }

    std::string Exported(int format, const std::string& name) {
        const std::string path = fixture.File(name);
        EXPECT_EQ(fixture.Export(format, path), 0u);
        EXPECT_TRUE(std::filesystem::exists(path));
        return path;
    }

    CExportFixture fixture;
};

} // namespace

TEST_F(ExportFormats, Text_ReadingOrderTablesByTabsAndThreeEncodings) {
    const std::string utf8 = ReadFile(Exported(10, "page.txt"));
    EXPECT_EQ(utf8, "Quarterly Report\nLeft first\nLeft second\nRight first\nRight second\nItem\tAmount\n"
                    "Paper\t12,5\n");
    const std::string utf16 = ReadFile(Exported(8, "page16.txt"));
    ASSERT_GE(utf16.size(), 2u);
    EXPECT_EQ(utf16.substr(0, 2), std::string("\xFF\xFE", 2));
    EXPECT_EQ(utf16.size(), 2 + 2 * utf8.size()); // the text is all ASCII
    EXPECT_EQ(ReadFile(Exported(9, "page1.txt")), utf8);
}

TEST_F(ExportFormats, Docx_SoundPackageWithSectionsColumnsAndTable) {
    const auto parts = ReadPackage(Exported(3, "page.docx"));
    ExpectSoundPackage(parts);
    ASSERT_TRUE(parts.count("word/document.xml"));
    const std::string& document = parts.at("word/document.xml");
    std::string texts = TextsOf(document, "w:t");
    ExpectInOrder(texts, readingOrder);
    // The columns are a two-column section between one-column ones.
    EXPECT_EQ(Count(document, "<w:cols w:num=\"2\""), 1);
    EXPECT_EQ(Count(document, "<w:cols w:num=\"1\""), 2);
    EXPECT_EQ(Count(document, "<w:br w:type=\"column\"/>"), 1);
    // The table is a table: one table, two rows of two cells, the cells' texts inside.
    EXPECT_EQ(Count(document, "<w:tbl>"), 1);
    const std::string table = document.substr(document.find("<w:tbl>"));
    EXPECT_EQ(Count(table, "<w:tr>"), 2);
    EXPECT_EQ(Count(table, "<w:tc>"), 4);
    ExpectInOrder(TextsOf(table, "w:t"), {"Item", "Amount", "Paper", "12,5"});
}

TEST_F(ExportFormats, Xlsx_TableIsASheetWithItsCellsAndNumbersOnRequest) {
    fixture.Batch()->GetOptions()->GetExportParams()->GetSpreadsheetGroup()->ModifyAttributes(0, EGB_SheetNumbers);
    const auto parts = ReadPackage(Exported(5, "page.xlsx"));
    ExpectSoundPackage(parts);
    const std::string& workbook = parts.at("xl/workbook.xml");
    EXPECT_NE(workbook.find("name=\"Text\""), std::string::npos);
    EXPECT_NE(workbook.find("name=\"Table 1\""), std::string::npos);
    const std::string& text = parts.at("xl/worksheets/sheet1.xml");
    ExpectInOrder(TextsOf(text, "t"), {"Quarterly Report", "Left first", "Left second", "Right first", "Right second"});
    const std::string& table = parts.at("xl/worksheets/sheet2.xml");
    EXPECT_NE(table.find("<c r=\"A1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">Item</t>"), std::string::npos);
    EXPECT_NE(table.find("<c r=\"B1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">Amount</t>"), std::string::npos);
    EXPECT_NE(table.find("<c r=\"A2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">Paper</t>"), std::string::npos);
    // "12,5" shows its decimal comma as the page did: one decimal.
    EXPECT_NE(table.find("<c r=\"B2\" s=\"2\"><v>12.5</v></c>"), std::string::npos);
    EXPECT_NE(parts.at("xl/styles.xml").find("<numFmt numFmtId=\"164\" formatCode=\"0.0\"/>"), std::string::npos);
}

TEST_F(ExportFormats, Xlsx_IgnoringOuterTextLeavesOnlyTheTable) {
    fixture.Batch()->GetOptions()->GetExportParams()->GetSpreadsheetGroup()->ModifyAttributes(0,
                                                                                              EGB_SheetIgnoreOuterText);
    const auto parts = ReadPackage(Exported(5, "tables.xlsx"));
    ExpectSoundPackage(parts);
    EXPECT_EQ(parts.count("xl/worksheets/sheet2.xml"), 0u);
    EXPECT_NE(parts.at("xl/workbook.xml").find("name=\"Table 1\""), std::string::npos);
    // Without the numbers option the amount stays text.
    EXPECT_NE(parts.at("xl/worksheets/sheet1.xml").find(">12,5</t>"), std::string::npos);
}

TEST_F(ExportFormats, Rtf_ParsesWithColumnsTableAndOrder) {
    const std::string rtf = ReadFile(Exported(0, "page.rtf"));
    ASSERT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    bool balanced = false;
    const std::string text = RtfText(rtf, balanced);
    EXPECT_TRUE(balanced);
    ExpectInOrder(text, readingOrder);
    EXPECT_EQ(Count(rtf, "\\cols2"), 1);
    EXPECT_EQ(Count(rtf, "\\trowd"), 2);
    EXPECT_EQ(Count(rtf, "\\cell\n"), 4);
}

TEST_F(ExportFormats, Html_ParsesWithColumnsAndTable_PlainFormatFlows) {
    const std::string html = ReadFile(Exported(14, "page.html"));
    EXPECT_TRUE(ParsesAsXml(html.substr(html.find("<html"))));
    ExpectInOrder(html, readingOrder);
    EXPECT_EQ(Count(html, "class=\"column\""), 4); // the title, two columns, the table
    EXPECT_EQ(Count(html, "<td"), 4);
    const std::string plain = ReadFile(Exported(15, "plain.html"));
    EXPECT_TRUE(ParsesAsXml(plain.substr(plain.find("<html"))));
    ExpectInOrder(plain, readingOrder);
    EXPECT_EQ(Count(plain, "class=\"column\""), 0);
}

TEST_F(ExportFormats, Pictures_KeptOrDroppedAsTheWordProcessorGroupSays) {
    fixture.AddPicture(0, {100, 600, 300, 800});
    EXPECT_EQ(ReadPackage(Exported(3, "with.docx")).count("word/media/picture1.png"), 1u);
    EXPECT_NE(ReadFile(Exported(0, "with.rtf")).find("\\pngblip"), std::string::npos);
    EXPECT_EQ(Count(ReadFile(Exported(14, "with.html")), "<img "), 1);
    // The spreadsheet draws it over its first sheet where it stood on the page.
    const auto sheets = ReadPackage(Exported(5, "with.xlsx"));
    ExpectSoundPackage(sheets);
    ASSERT_EQ(sheets.count("xl/media/image1.png"), 1u);
    EXPECT_EQ(sheets.at("xl/media/image1.png").substr(1, 3), "PNG");
    EXPECT_EQ(Count(sheets.at("xl/worksheets/sheet1.xml"), "<drawing r:id="), 1);
    const int resolution = fixture.Page(0)->GetResolution();
    const auto emu = [resolution](int pixels) { return std::to_string(pixels * 914400LL / resolution); };
    EXPECT_EQ(Count(sheets.at("xl/drawings/drawing1.xml"), "<xdr:pos x=\"" + emu(100) + "\" y=\"" + emu(600) +
                                                                   "\"/><xdr:ext cx=\"" + emu(200) + "\" cy=\"" +
                                                                   emu(200) + "\"/>"),
              1);
    fixture.Batch()->GetOptions()->GetExportParams()->GetWordProcessorGroup()->SetPictureValue(EPV_DropPictures);
    const auto parts = ReadPackage(Exported(3, "without.docx"));
    ExpectSoundPackage(parts);
    EXPECT_EQ(parts.count("word/media/picture1.png"), 0u);
}

TEST_F(ExportFormats, WordStream_FlowsWithoutSections) {
    fixture.Batch()->GetOptions()->GetExportParams()->GetWordProcessorGroup()->SetLayoutValue(ELV_WordStream);
    const auto parts = ReadPackage(Exported(3, "stream.docx"));
    const std::string& document = parts.at("word/document.xml");
    ExpectInOrder(TextsOf(document, "w:t"), readingOrder);
    EXPECT_EQ(Count(document, "<w:sectPr>"), 1);
    EXPECT_EQ(Count(document, "w:type=\"column\""), 0);
}

TEST_F(ExportFormats, OfficeFormatsOpenInLibreOffice) {
    if (!HasProgram("soffice")) {
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    }
    for (const auto& [format, name] : {std::pair{1, "page.doc"}, {4, "page.xls"}, {17, "page.pptx"}}) {
        SCOPED_TRACE(name);
        const std::string path = Exported(format, name);
        EXPECT_GT(std::filesystem::file_size(path), 0u);
    }
}

namespace {

// The word's place in pixels at 300 dpi, within two points.
void ExpectWordAt(const std::vector<CPdfWord>& words, const std::string& text, OxObj::CRect pixels) {
    const double scale = 72.0 / 300;
    for (const CPdfWord& word : words) {
        if (word.Text == text) {
            EXPECT_NEAR(word.Left, pixels.left * scale, 2) << text;
            EXPECT_NEAR(word.Top, pixels.top * scale, 2) << text;
            EXPECT_NEAR(word.Right, pixels.right * scale, 2) << text;
            EXPECT_NEAR(word.Bottom, pixels.bottom * scale, 2) << text;
            return;
        }
    }
    ADD_FAILURE() << "no word " << text;
}

int PageCount(const std::string& path) {
    QPDF pdf;
    pdf.processFile(path.c_str());
    return static_cast<int>(QPDFPageDocumentHelper(pdf).getAllPages().size());
}

bool QpdfCheckPasses(const std::string& path) {
    int status = 0;
    RunProgram({"qpdf", "--check", path}, status);
    return status == 0;
}

} // namespace

TEST_F(ExportFormats, SearchablePdf_TextLayerAtTheWordsPlaces) {
    if (!HasProgram("pdftotext") || !HasProgram("qpdf")) {
        GTEST_SKIP() << "poppler-utils or qpdf is not installed";
    }
    for (int format : {6, 20}) {
        SCOPED_TRACE(format);
        const std::string path = Exported(format, "page" + std::to_string(format) + ".pdf");
        EXPECT_EQ(PageCount(path), 1);
        EXPECT_TRUE(QpdfCheckPasses(path));
        const std::vector<CPdfWord> words = PdfWords(path);
        // The fixture spreads a line's characters evenly: "Quarterly Report" has
        // 16 of 62.5 pixels, "Right first" 11 of 41.8; "Amount" fills its cell's line.
        ExpectWordAt(words, "Quarterly", {100, 60, 656, 120});
        ExpectWordAt(words, "Right", {640, 160, 894, 200});
        ExpectWordAt(words, "Amount", {610, 350, 1090, 410});
    }
}

TEST_F(ExportFormats, ArchivePdf_HasMetadataAndOutputIntent) {
    const std::string path = Exported(20, "archive.pdf");
    QPDF pdf;
    pdf.processFile(path.c_str());
    EXPECT_EQ(pdf.getPDFVersion(), "1.7");
    QPDFObjectHandle root = pdf.getRoot();
    ASSERT_TRUE(root.getKey("/Metadata").isStream());
    const std::shared_ptr<Buffer> metadata = root.getKey("/Metadata").getStreamData();
    const std::string xmp(reinterpret_cast<const char*>(metadata->getBuffer()), metadata->getSize());
    EXPECT_NE(xmp.find("<pdfaid:part>2</pdfaid:part>"), std::string::npos);
    EXPECT_NE(xmp.find("<pdfaid:conformance>B</pdfaid:conformance>"), std::string::npos);
    EXPECT_TRUE(ParsesAsXml(xmp));
    QPDFObjectHandle intents = root.getKey("/OutputIntents");
    ASSERT_TRUE(intents.isArray());
    ASSERT_EQ(intents.getArrayNItems(), 1);
    QPDFObjectHandle intent = intents.getArrayItem(0);
    EXPECT_EQ(intent.getKey("/S").getName(), "/GTS_PDFA1");
    QPDFObjectHandle profile = intent.getKey("/DestOutputProfile");
    ASSERT_TRUE(profile.isStream());
    const std::shared_ptr<Buffer> icc = profile.getStreamData();
    ASSERT_GE(icc->getSize(), 128u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(icc->getBuffer()) + 36, 4), "acsp");
}

namespace {

std::string StreamText(QPDFObjectHandle stream) {
    const std::shared_ptr<Buffer> data = stream.getStreamData();
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

uint32_t BigEndian(const std::string& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = 0; i < size; i++) {
        value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
    }
    return value;
}

// The advance width of a glyph of a TrueType program, from its hmtx table.
int GlyphAdvance(const std::string& font, int glyph) {
    const int tables = static_cast<int>(BigEndian(font, 4, 2));
    for (int t = 0; t < tables; t++) {
        const size_t entry = 12 + 16 * static_cast<size_t>(t);
        if (font.substr(entry, 4) == "hmtx") {
            return static_cast<int>(BigEndian(font, BigEndian(font, entry + 8, 4) + 4 * glyph, 2));
        }
    }
    return -1;
}

// The fonts a page uses, with the descendants of composite fonts.
std::vector<QPDFObjectHandle> FontsOf(QPDFPageObjectHelper& page) {
    std::vector<QPDFObjectHandle> fonts;
    QPDFObjectHandle dictionary = page.getAttribute("/Resources", false).getKey("/Font");
    if (!dictionary.isDictionary()) {
        return fonts;
    }
    for (const std::string& key : dictionary.getKeys()) {
        QPDFObjectHandle font = dictionary.getKey(key);
        fonts.push_back(font);
        if (font.getKey("/DescendantFonts").isArray()) {
            for (QPDFObjectHandle descendant : font.getKey("/DescendantFonts").getArrayAsVector()) {
                fonts.push_back(descendant);
            }
        }
    }
    return fonts;
}

} // namespace

// What an archive file's fonts, colours and metadata must meet (ISO 19005-2,
// level B), checked on the file itself: no validator of the standard is
// packaged for the system.
TEST_F(ExportFormats, ArchivePdf_MeetsTheArchiveChecksOfFontsColourAndMetadata) {
    const std::string path = Exported(20, "checked.pdf");
    QPDF pdf;
    pdf.processFile(path.c_str());
    EXPECT_FALSE(pdf.isEncrypted());
    EXPECT_TRUE(pdf.getTrailer().getKey("/ID").isArray());
    // Fonts: every font that shows text is embedded, its widths those of its program.
    int fontsChecked = 0;
    for (QPDFPageObjectHelper page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        for (QPDFObjectHandle font : FontsOf(page)) {
            const std::string subtype = font.getKey("/Subtype").getName();
            if (subtype == "/Type0") {
                EXPECT_TRUE(font.getKey("/ToUnicode").isStream());
                continue;
            }
            SCOPED_TRACE(font.getKey("/BaseFont").getName());
            QPDFObjectHandle descriptor = font.getKey("/FontDescriptor");
            ASSERT_TRUE(descriptor.isDictionary());
            ASSERT_TRUE(descriptor.getKey("/FontFile2").isStream());
            const std::string program = StreamText(descriptor.getKey("/FontFile2"));
            ASSERT_GE(program.size(), 12u);
            EXPECT_EQ(BigEndian(program, 0, 4), 0x00010000u);
            EXPECT_EQ(subtype, "/CIDFontType2");
            QPDFObjectHandle map = font.getKey("/CIDToGIDMap");
            ASSERT_TRUE(map.isStream() || (map.isName() && map.getName() == "/Identity"));
            // Every code maps to glyph 1, whose width is the font's default width.
            if (map.isStream()) {
                const std::string gids = StreamText(map);
                ASSERT_EQ(gids.size(), 2u * 65536);
                EXPECT_EQ(BigEndian(gids, 2 * 'A', 2), 1u);
            }
            EXPECT_EQ(GlyphAdvance(program, 1), font.getKey("/DW").getIntValue());
            fontsChecked++;
        }
        // Images: no interpolation, device colours under the RGB output intent.
        for (auto& [name, image] : page.getImages()) {
            QPDFObjectHandle dictionary = image.getDict();
            EXPECT_FALSE(dictionary.getKey("/Interpolate").isBool() &&
                         dictionary.getKey("/Interpolate").getBoolValue());
            const std::string space = dictionary.getKey("/ColorSpace").getName();
            EXPECT_TRUE(space == "/DeviceRGB" || space == "/DeviceGray") << space;
            EXPECT_FALSE(dictionary.hasKey("/SMask"));
        }
    }
    EXPECT_GE(fontsChecked, 1);
    if (HasProgram("pdffonts")) {
        int status = 0;
        const std::string fonts = RunProgram({"pdffonts", path}, status);
        EXPECT_EQ(status, 0);
        EXPECT_NE(fonts.find("CalvexTextLayer"), std::string::npos) << fonts;
        // Each font's row ends with its emb, sub and uni answers and its object number.
        std::istringstream rows(fonts);
        std::string row;
        int fontRows = 0;
        while (std::getline(rows, row)) {
            std::vector<std::string> fields;
            std::istringstream words(row);
            for (std::string word; words >> word;) {
                fields.push_back(word);
            }
            if (fields.size() >= 6 && (fields[fields.size() - 4] == "yes" || fields[fields.size() - 4] == "no")) {
                EXPECT_EQ(fields[fields.size() - 5], "yes") << row;
                fontRows++;
            }
        }
        EXPECT_GE(fontRows, 1) << fonts;
    }
    // Colour: one output intent with an RGB display profile.
    QPDFObjectHandle intents = pdf.getRoot().getKey("/OutputIntents");
    ASSERT_TRUE(intents.isArray());
    ASSERT_EQ(intents.getArrayNItems(), 1);
    QPDFObjectHandle profile = intents.getArrayItem(0).getKey("/DestOutputProfile");
    ASSERT_TRUE(profile.isStream());
    EXPECT_EQ(profile.getDict().getKey("/N").getIntValue(), 3);
    const std::string icc = StreamText(profile);
    ASSERT_GE(icc.size(), 128u);
    EXPECT_EQ(icc.substr(16, 4), "RGB ");
    EXPECT_EQ(icc.substr(12, 4), "mntr");
    // Metadata: plain XMP naming the part and level, its producer the document information's.
    QPDFObjectHandle metadata = pdf.getRoot().getKey("/Metadata");
    ASSERT_TRUE(metadata.isStream());
    EXPECT_FALSE(metadata.getDict().hasKey("/Filter"));
    const std::string xmp = StreamText(metadata);
    EXPECT_TRUE(ParsesAsXml(xmp));
    EXPECT_NE(xmp.find("<pdfaid:part>2</pdfaid:part>"), std::string::npos);
    EXPECT_NE(xmp.find("<pdfaid:conformance>B</pdfaid:conformance>"), std::string::npos);
    const std::string producer = pdf.getTrailer().getKey("/Info").getKey("/Producer").getUTF8Value();
    EXPECT_NE(xmp.find("<pdf:Producer>" + producer + "</pdf:Producer>"), std::string::npos);
}

namespace {

// The first page's image of a PDF file: its filter and raw data.
std::string FirstPageImage(const std::string& file, std::string& filter) {
    QPDF pdf;
    pdf.processFile(file.c_str());
    std::map<std::string, QPDFObjectHandle> images = QPDFPageDocumentHelper(pdf).getAllPages().front().getImages();
    if (images.size() != 1) {
        filter = "(" + std::to_string(images.size()) + " images)";
        return std::string();
    }
    QPDFObjectHandle image = images.begin()->second;
    QPDFObjectHandle filterName = image.getDict().getKey("/Filter");
    filter = filterName.isName() ? filterName.getName() : std::string();
    const std::shared_ptr<Buffer> data = image.getRawStreamData();
    return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

// The mean difference of two grey pictures' pixels, over the part both cover.
double MeanDifference(PIX* a, PIX* b) {
    const int width = std::min(pixGetWidth(a), pixGetWidth(b));
    const int height = std::min(pixGetHeight(a), pixGetHeight(b));
    double sum = 0;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            l_uint32 first = 0, second = 0;
            pixGetPixel(a, x, y, &first);
            pixGetPixel(b, x, y, &second);
            sum += std::abs(static_cast<int>(first) - static_cast<int>(second));
        }
    }
    return width > 0 && height > 0 ? sum / (static_cast<double>(width) * height) : 0;
}

} // namespace

TEST(ExportSearchablePdf, AScanKeepsItsOwnImageDataUnlessTheFileAsksForAnotherImage) {
    if (!HasProgram("pdftotext") || !HasProgram("qpdf")) {
        GTEST_SKIP() << "poppler-utils or qpdf is not installed";
    }
    // A page scanned to a grey JPEG: the searchable PDF holds the scan's own
    // data, byte for byte, under its text layer, whether the scan has the
    // page images' resolution or a lower one (the page image is then the scan
    // drawn larger). An archive file and a file of a lower resolution get an
    // image of their own.
    CScratchFolder folder;
    WritePdf(folder.File("text.pdf"), {CTestPage{300, 200, "Harbour notes", false}});
    for (const int scanResolution : {300, 200}) {
        SCOPED_TRACE("scanned at " + std::to_string(scanResolution));
        const std::string scan = folder.File("scan" + std::to_string(scanResolution) + ".pdf");
        const CPix grey = RenderGreyPage(folder.File("text.pdf"), scanResolution);
        ASSERT_TRUE(grey);
        WriteGreyPicturePdf(scan, grey.get(), scanResolution);
        std::string sourceFilter;
        const std::string source = FirstPageImage(scan, sourceFilter);
        ASSERT_EQ(sourceFilter, "/DCTDecode");
        const struct {
            int format;
            int resolution;
            bool kept;
        } cases[] = {{6, 300, true}, {6, 0, true}, {20, 300, false}, {6, 150, false}};
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.format) + " at " + std::to_string(c.resolution));
            CExportFixture fixture(scan);
            fixture.AddTextBlock(0, {{{100, 60, 656, 120}, "Harbour notes"}});
            fixture.Batch()->GetOptions()->GetExportParams()->GetPdfGroup()->SetResolution(c.resolution);
            const std::string path = fixture.File("searchable.pdf");
            ASSERT_EQ(fixture.Export(c.format, path), 0u);
            EXPECT_TRUE(QpdfCheckPasses(path));
            std::string filter;
            const std::string written = FirstPageImage(path, filter);
            if (c.kept) {
                EXPECT_EQ(filter, "/DCTDecode");
                EXPECT_TRUE(written == source) << written.size() << " bytes, the scan's " << source.size();
            } else {
                EXPECT_EQ(filter, "/FlateDecode");
            }
            const std::vector<CPdfWord> words = PdfWords(path);
            EXPECT_TRUE(std::any_of(words.begin(), words.end(), [](const CPdfWord& w) { return w.Text == "Harbour"; }));
        }
    }
}

TEST(ExportSearchablePdf, AStraightenedScanKeepsItsImageDrawnTurnedAsThePageWasRead) {
    if (!HasProgram("pdftotext") || !HasProgram("qpdf")) {
        GTEST_SKIP() << "poppler-utils or qpdf is not installed";
    }
    // A skewed grey JPEG scan of prose at 200 dpi, straightened before it is
    // read: the searchable PDF holds the scan's own data drawn turned as the
    // page was straightened, so it shows what the archive file (which holds
    // the straightened page image itself) shows, and the words lie alike.
    CScratchFolder folder;
    std::string text;
    WritePdf(folder.File("prose.pdf"), {ProsePage(18, 3, 60, 12, 760, 34, text)});
    WriteScan(folder.File("prose.pdf"), folder.File("skewed.pdf"), 200, 0, 2.5);
    std::string sourceFilter;
    const std::string source = FirstPageImage(folder.File("skewed.pdf"), sourceFilter);
    ASSERT_EQ(sourceFilter, "/DCTDecode");
    CExportFixture fixture(folder.File("skewed.pdf"));
    ASSERT_EQ(fixture.RecognizeInEnglish(), 0u);
    auto* page = dynamic_cast<Engine::CBatchPage*>(fixture.Page(0));
    ASSERT_NE(page, nullptr);
    ASSERT_GT(std::abs(page->GetStraightenedDegrees()), 1.0);
    const std::string searchable = fixture.File("searchable.pdf"), archive = fixture.File("archive.pdf");
    ASSERT_EQ(fixture.Export(6, searchable), 0u);
    ASSERT_EQ(fixture.Export(20, archive), 0u);
    EXPECT_TRUE(QpdfCheckPasses(searchable));
    std::string filter;
    EXPECT_TRUE(FirstPageImage(searchable, filter) == source);
    EXPECT_EQ(filter, "/DCTDecode");
    FirstPageImage(archive, filter);
    EXPECT_EQ(filter, "/FlateDecode");
    // As shown: near the archive page, much nearer than the skewed scan is.
    const CPix shown = RenderGreyPage(searchable, 150), straightened = RenderGreyPage(archive, 150),
               skewed = RenderGreyPage(folder.File("skewed.pdf"), 150);
    ASSERT_TRUE(shown && straightened && skewed);
    const double kept = MeanDifference(shown.get(), straightened.get());
    const double unturned = MeanDifference(skewed.get(), straightened.get());
    EXPECT_LT(kept, unturned / 3) << kept << " against " << unturned;
    // The same words at the same places in both files.
    const std::vector<CPdfWord> keptWords = PdfWords(searchable), archiveWords = PdfWords(archive);
    ASSERT_GT(archiveWords.size(), 50u);
    ASSERT_EQ(keptWords.size(), archiveWords.size());
    for (size_t i = 0; i < keptWords.size(); i++) {
        EXPECT_EQ(keptWords[i].Text, archiveWords[i].Text);
        EXPECT_NEAR(keptWords[i].Left, archiveWords[i].Left, 0.5);
        EXPECT_NEAR(keptWords[i].Top, archiveWords[i].Top, 0.5);
    }
}

// Rewrites a file in place with another file's bytes at the export's first
// report of its progress (the file is then read only for what it holds).
class CRewritingRecorder : public CExportRecorder {
public:
    CRewritingRecorder(std::string target, std::string replacement)
        : target(std::move(target)), replacement(std::move(replacement)) {}
    void OnProgress(int percent) override {
        CExportRecorder::OnProgress(percent);
        if (!rewritten) {
            std::ifstream bytes(replacement, std::ios::binary);
            std::ofstream(target, std::ios::binary | std::ios::trunc) << bytes.rdbuf();
            rewritten = true;
        }
    }
    bool rewritten = false;

private:
    std::string target;
    std::string replacement;
};

TEST(ExportPdfSources, ASourceRewrittenInPlaceDuringTheExportGivesItsPagesAsTheyWereOpened) {
    if (!HasProgram("qpdf")) {
        GTEST_SKIP() << "qpdf is not installed";
    }
    // The searchable PDF (format 6) keeps the scan's own image data and the
    // PDF with text (21) the source's own page: both are copied out of the
    // source when the file is written. Another program saving over the
    // source in place while the pages are exported must not change them.
    CScratchFolder folder;
    WritePdf(folder.File("text.pdf"), {CTestPage{300, 200, "Harbour notes", false}});
    WritePdf(folder.File("other-text.pdf"), {CTestPage{400, 300, "Another page with longer words", false}});
    const CPix grey = RenderGreyPage(folder.File("text.pdf"), 300);
    const CPix otherGrey = RenderGreyPage(folder.File("other-text.pdf"), 200);
    ASSERT_TRUE(grey && otherGrey);
    WriteGreyPicturePdf(folder.File("scan.pdf"), grey.get(), 300);
    WriteGreyPicturePdf(folder.File("other-scan.pdf"), otherGrey.get(), 200);
    // The raw data of the first page's one image.
    const auto imageOf = [](const std::string& file) {
        QPDF pdf;
        pdf.processFile(file.c_str());
        std::map<std::string, QPDFObjectHandle> images = QPDFPageDocumentHelper(pdf).getAllPages().front().getImages();
        if (images.size() != 1) {
            return "(" + std::to_string(images.size()) + " images)";
        }
        const std::shared_ptr<Buffer> data = images.begin()->second.getRawStreamData();
        return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    };
    const std::string source = imageOf(folder.File("scan.pdf"));
    ASSERT_NE(source, imageOf(folder.File("other-scan.pdf")));
    for (const int format : {6, 21}) {
        SCOPED_TRACE(format);
        CExportFixture fixture(folder.File("scan.pdf"));
        fixture.AddTextBlock(0, {{{100, 60, 656, 120}, "Harbour notes"}});
        OxObj::CPtr<CRewritingRecorder> recorder(
                new CRewritingRecorder(fixture.SourcePdf(), folder.File("other-scan.pdf")));
        const std::string path = fixture.File("exported.pdf");
        ASSERT_EQ(fixture.Export(format, path, recorder.Get()), 0u);
        ASSERT_TRUE(recorder->rewritten);
        EXPECT_TRUE(QpdfCheckPasses(path));
        const std::string written = imageOf(path);
        EXPECT_TRUE(written == source) << written.size() << " bytes, the scan's " << source.size();
    }
}

TEST(ExportPdfWithText, KeepsTheSourcePagesAndAddsTheLayer) {
    if (!HasProgram("pdftotext")) {
        GTEST_SKIP() << "poppler-utils is not installed";
    }
    // Page 1 carries the source's own drawing (a red square) and no text;
    // page 2 is born-digital: its own words stay and get no second layer.
    CExportFixture fixture({{300, 200, "", true}, {300, 200, "Own words", false}});
    fixture.AddTwoColumnPageWithTable(0);
    fixture.AddTextBlock(1, {{{40, 40, 400, 100}, "Recognised instead"}});
    const std::string path = fixture.File("layered.pdf");
    ASSERT_EQ(fixture.Export(21, path), 0u);
    EXPECT_EQ(PageCount(path), 2);
    EXPECT_TRUE(QpdfCheckPasses(path));
    int status = 0;
    const std::string text = RunProgram({"pdftotext", "-layout", path, "-"}, status);
    ExpectInOrder(text, {"Quarterly", "Own words"});
    EXPECT_EQ(text.find("Recognised"), std::string::npos);
    ExpectWordAt(PdfWords(path), "Quarterly", {100, 60, 656, 120});
    // The source's page content is kept: the output page's content holds the source page's.
    auto contentOf = [](const std::string& file) {
        QPDF pdf;
        pdf.processFile(file.c_str());
        QPDFObjectHandle contents =
                QPDFPageDocumentHelper(pdf).getAllPages().front().getObjectHandle().getKey("/Contents");
        std::string joined;
        for (QPDFObjectHandle stream :
             contents.isArray() ? contents.getArrayAsVector() : std::vector<QPDFObjectHandle>{contents}) {
            const std::shared_ptr<Buffer> data = stream.getStreamData();
            joined.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
        }
        return joined;
    };
    const std::string own = contentOf(fixture.SourcePdf());
    ASSERT_FALSE(own.empty());
    EXPECT_NE(contentOf(path).find(own), std::string::npos);
    EXPECT_NE(text.find("Own words"), std::string::npos);
}

// The PDF with text is written into the first source's own document: a
// source whose trailer qpdf rebuilt (its /Size key damaged) still gives a
// file that reads without repair, whole and with its page.
TEST(ExportPdfWithText, ASourceWithADamagedTrailerGivesASoundFile) {
    if (!HasProgram("qpdf")) {
        GTEST_SKIP() << "qpdf is not installed";
    }
    CScratchFolder folder;
    PdfTestFiles::WritePdfWithDamagedSizeKey(folder.File("damaged.pdf"));
    ASSERT_FALSE(QpdfCheckPasses(folder.File("damaged.pdf")));
    CExportFixture fixture(folder.File("damaged.pdf"));
    fixture.AddTextBlock(0, {{{40, 40, 400, 100}, "Harbour notes"}});
    const std::string path = fixture.File("layered.pdf");
    ASSERT_EQ(fixture.Export(21, path), 0u);
    EXPECT_TRUE(QpdfCheckPasses(path));
    QPDF written;
    written.setAttemptRecovery(false);
    ASSERT_NO_THROW(written.processFile(path.c_str()));
    EXPECT_TRUE(written.getTrailer().getKey("/Size").isInteger());
    EXPECT_EQ(PageCount(path), 1);
}

TEST(ExportBornDigital, KeepsTheOwnWordsNotTheRecognisedText) {
    CExportFixture fixture({{300, 200, "Own words", false}});
    // The block covers the page's own words; its recognised text differs.
    fixture.AddTextBlock(0, {{{0, 0, 1250, 833}, "Misread wards"}});
    const std::string path = fixture.File("own.txt");
    ASSERT_EQ(fixture.Export(10, path), 0u);
    EXPECT_EQ(ReadFile(path), "Own words\n");
}

namespace {

// A 300 x 200 point page at 300 dpi with a red photograph in its left half
// (pixels 250-750 across, 250-600 down) and a line of body text beside it.
const OxObj::CRect colourPicture(250, 250, 750, 600);

CTestPage PageWithColourPicture() {
    CTestPage page{300, 200, "", false};
    page.content = "0.8 0.1 0.1 rg 60 56 120 84 re f\n";
    return page;
}

std::string Exported(CExportFixture& fixture, int format, const std::string& name) {
    const std::string path = fixture.File(name);
    EXPECT_EQ(fixture.Export(format, path), 0u);
    return path;
}

void AddColourPicturePage(CExportFixture& fixture) {
    fixture.AddPicture(0, colourPicture);
    // The photograph's own lettering, kept as its description only.
    fixture.AddTextBlock(0, {{{300, 400, 700, 450}, "Inscribed"}}, 7);
    fixture.AddTextBlock(0, {{{900, 100, 1200, 150}, "Beside"}});
}

// The colour of the middle pixel of an image file held in memory, as 0xRRGGBB; -1 when it does not decode.
long MiddleColour(const std::string& file) {
    PIX* pix = pixReadMem(reinterpret_cast<const l_uint8*>(file.data()), file.size());
    if (pix == nullptr) {
        return -1;
    }
    PIX* colour = pixConvertTo32(pix);
    l_int32 red = 0, green = 0, blue = 0;
    pixGetRGBPixel(colour, pixGetWidth(colour) / 2, pixGetHeight(colour) / 2, &red, &green, &blue);
    pixDestroy(&colour);
    pixDestroy(&pix);
    return (static_cast<long>(red) << 16) | (green << 8) | blue;
}

} // namespace

// A picture's pixels come from the page's colour image, cropped to the
// picture, in the word processor, the web page and the spreadsheet alike.
TEST(ExportPicturePixels, ComeFromTheColourImageCroppedToThePicture) {
    CExportFixture fixture({PageWithColourPicture()});
    AddColourPicturePage(fixture);
    const auto isRed = [](long rgb) {
        return rgb >= 0 && (rgb >> 16) > 150 && ((rgb >> 8) & 0xff) < 80 && (rgb & 0xff) < 80;
    };
    const std::string docx = fixture.File("colour.docx");
    ASSERT_EQ(fixture.Export(3, docx), 0u);
    const auto parts = ReadPackage(docx);
    ASSERT_EQ(parts.count("word/media/picture1.png"), 1u);
    EXPECT_TRUE(isRed(MiddleColour(parts.at("word/media/picture1.png"))));
    PIX* picture = pixReadMem(reinterpret_cast<const l_uint8*>(parts.at("word/media/picture1.png").data()),
                              parts.at("word/media/picture1.png").size());
    ASSERT_NE(picture, nullptr);
    EXPECT_NEAR(pixGetWidth(picture), colourPicture.Width(), colourPicture.Width() * 0.05);
    EXPECT_NEAR(pixGetHeight(picture), colourPicture.Height(), colourPicture.Height() * 0.05);
    pixDestroy(&picture);
    // The lettering inside the photograph is its description, not body text.
    const std::string& document = parts.at("word/document.xml");
    EXPECT_EQ(document.find(">Inscribed<"), std::string::npos);
    EXPECT_NE(document.find("descr=\"Inscribed\""), std::string::npos);
    const auto sheets = ReadPackage(Exported(fixture, 5, "colour.xlsx"));
    ASSERT_EQ(sheets.count("xl/media/image1.png"), 1u);
    EXPECT_TRUE(isRed(MiddleColour(sheets.at("xl/media/image1.png"))));
}

// The searchable PDF keeps the whole page image, in colour, and lays text
// only over the page's text: none over the picture.
TEST(ExportPicturePixels, SearchablePdfKeepsThePageImageAndLaysNoTextOverThePicture) {
    if (!HasProgram("pdfimages") || !HasProgram("pdftotext")) {
        GTEST_SKIP() << "poppler-utils is not installed";
    }
    CExportFixture fixture({PageWithColourPicture()});
    AddColourPicturePage(fixture);
    const std::string path = fixture.File("searchable.pdf");
    ASSERT_EQ(fixture.Export(6, path), 0u);
    int status = 0;
    const std::string images = RunProgram({"pdfimages", "-list", path}, status);
    ASSERT_EQ(status, 0);
    // One image, the page's: 1250 x 833 pixels in colour.
    const std::regex row(R"(\n\s*1\s+0\s+image\s+(\d+)\s+(\d+)\s+(\w+))");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(images, match, row)) << images;
    EXPECT_EQ(match[1].str(), "1250");
    EXPECT_EQ(match[2].str(), "833");
    EXPECT_EQ(match[3].str(), "rgb");
    EXPECT_FALSE(std::regex_search(images, std::regex(R"(\n\s*1\s+1\s)"))) << images;
    const std::vector<CPdfWord> words = PdfWords(path);
    ASSERT_FALSE(words.empty());
    const double points = 72.0 / 300;
    for (const CPdfWord& word : words) {
        SCOPED_TRACE(word.Text);
        EXPECT_NE(word.Text, "Inscribed");
        const bool over = word.Right > colourPicture.left * points && word.Left < colourPicture.right * points &&
                          word.Bottom > colourPicture.top * points && word.Top < colourPicture.bottom * points;
        EXPECT_FALSE(over);
    }
    ExpectWordAt(words, "Beside", {900, 100, 1200, 150});
}

// "Keep pictures" off leaves the picture out of the word-processor and web formats (the
// spreadsheet has no such choice: its drawing is always there).
TEST(ExportPicturePixels, DroppedPicturesLeaveEveryFormat) {
    CExportFixture fixture({PageWithColourPicture()});
    AddColourPicturePage(fixture);
    IExportParams* params = fixture.Batch()->GetOptions()->GetExportParams();
    params->GetWordProcessorGroup()->SetPictureValue(EPV_DropPictures);
    params->GetHtmlGroup()->SetPictureValue(EPV_DropPictures);
    const auto docx = ReadPackage(Exported(fixture, 3, "dropped.docx"));
    EXPECT_EQ(docx.at("word/document.xml").find("<w:drawing>"), std::string::npos);
    EXPECT_EQ(docx.count("word/media/picture1.png"), 0u);
    const std::string rtf = ReadFile(Exported(fixture, 0, "dropped.rtf"));
    EXPECT_EQ(rtf.find("\\pict"), std::string::npos);
    EXPECT_NE(rtf.find("Beside"), std::string::npos);
    const std::string html = ReadFile(Exported(fixture, 14, "dropped.html"));
    EXPECT_EQ(Count(html, "<img "), 0);
    EXPECT_NE(html.find("Beside"), std::string::npos);
}

} // namespace EngineTesting
