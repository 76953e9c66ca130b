/*
 * Carries a test from a source PDF to an exported file and back to text that can be checked. The
 * fixture puts the PDF into its own scratch folder and opens it in a batch; a page's layout is
 * then either filled by hand with blocks or read by recognition, and Export writes every page of
 * the batch to the path. The free functions take the result apart by plain means: libzip for
 * packages, regular expressions for XML, the pdftotext program for the words of a PDF. Layout must
 * be in place before Export, since blocks added later are not in the file.
 */
#include "ExportFixture.h"

#include <algorithm>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string_view>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Host/Params.h"
#include "Pdf/TakeAllPagesCallback.h"
#include "ResultRenderer.h"
#include "ScannedPdf.h"

namespace EngineTesting {

namespace {

template <class I>
OxObj::CPtr<I> Make(const WCHAR* name) {
    return OxObj::CreateObject<I>(name);
}

OxObj::CPtr<Image::IRegion> RegionOf(const OxObj::CRect& rect) {
    auto region = Make<Image::IRegion>(u"Image.Region");
    region->SetRect(rect);
    return region;
}

// Writes the lines into the host text, one paragraph per line or all in one.
void FillText(IHostText* text, const std::vector<CFixtureLine>& lines, bool oneParagraph) {
    auto params = Make<ICharParams>(u"CharParams");
    for (const CFixtureLine& fixture : lines) {
        // The first line of an empty text never appends a paragraph, so n lines make n - 1
        // AppendParagraph calls. Either branch must leave the new line last, because the code
        // below takes the last line as the one to fill.
        if (text->GetLineCount() == 0 || oneParagraph) {
            text->InsertEmptyLine({text->GetLineCount(), 0}); // at the end, in the last paragraph
        } else {
            text->AppendParagraph();
        }
        IHostTextLine* line = text->GetLine(text->GetLineCount() - 1);
        line->SetRect(fixture.Rect);
        // The letters take the widths of a proportional face (Helvetica's,
        // in thousandths of the em).
        const OxObj::CUnicodeString wide = OxObj::CUnicodeString::FromUtf8(fixture.Text);
        const int count = wide.Length();
        auto weight = [](char16_t code) {
            // Widths for a to z, then A to Z, indexed by distance from the first letter. Digits
            // take 556; a space, a sign or a letter outside ASCII takes 278.
            static const int lower[26] = {556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833,
                                          556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500};
            static const int upper[26] = {667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833,
                                          722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611};
            if (code >= u'a' && code <= u'z') {
                return lower[code - u'a'];
            }
            if (code >= u'A' && code <= u'Z') {
                return upper[code - u'A'];
            }
            return code >= u'0' && code <= u'9' ? 556 : 278;
        };
        // Each weight is at least 222, so the total is zero only for an empty text, and then the
        // loop that divides by it does not run.
        int total = 0;
        for (int i = 0; i < count; i++) {
            total += weight(wide[i]);
        }
        int before = 0;
        for (int i = 0; i < count; i++) {
            const int left = fixture.Rect.left + fixture.Rect.Width() * before / total;
            before += weight(wide[i]);
            const int right = fixture.Rect.left + fixture.Rect.Width() * before / total;
            params->SetRect(OxObj::CRect(left, fixture.Rect.top, right, fixture.Rect.bottom));
            line->AddChar(wide[i], params.Get(), 0);
        }
    }
}

} // namespace

// Without a pipe it answers true as many times as continues says, then false: 2 gives true, true,
// false. With a pipe it never returns, so the process running the export has to be ended from
// outside; the byte written first tells the reader that the export has got this far.
bool CExportRecorder::PumpAndContinue() {
    if (blockingPipe >= 0) {
        const char mark = 'x';
        (void)!write(blockingPipe, &mark, 1);
        // pause() returns after a handled signal, hence the loop around it.
        for (;;) {
            pause();
        }
    }
    return continues-- > 0;
}

// The path is made from folder, so folder must stay declared before sourcePdf in the class:
// members are initialised in the order of declaration.
CExportFixture::CExportFixture(const std::vector<CTestPage>& pages) : sourcePdf(folder.File("source.pdf")) {
    WritePdf(sourcePdf, pages);
    AddSource();
}

// The batch works on a copy in the fixture's folder, not on the file passed in. copy_file throws
// if that file is missing.
CExportFixture::CExportFixture(const std::string& pdf) : sourcePdf(folder.File("source.pdf")) {
    std::filesystem::copy_file(pdf, sourcePdf);
    AddSource();
}

// Any message the callback is handed counts as a test failure. The check on the result is not
// fatal, so the constructor still completes after a failed AddImages.
void CExportFixture::AddSource() {
    batch = OxObj::CreateObject<IBatch>(u"Engine:Batch");
    OxObj::CArray<OxObj::CUnicodeString> paths;
    paths.Add(OxObj::CUnicodeString::FromUtf8(sourcePdf));
    OxObj::CArray<OxObj::CPtr<IBatchPage>> added;
    OxObj::CPtr<CTakeAllPagesCallback> callback(
            new CTakeAllPagesCallback([](const std::string& text) { ADD_FAILURE() << text; }));
    EXPECT_EQ(batch->AddImages(paths, added, callback.Get()), 0u);
}

OxObj::CArray<OxObj::CPtr<IBatchPage>> CExportFixture::AllPages() {
    OxObj::CArray<OxObj::CPtr<IBatchPage>> pages;
    for (int i = 0; i < batch->GetPages()->GetCount(); i++) {
        pages.Add(OxObj::CPtr<IBatchPage>(Page(i)));
    }
    return pages;
}

// Blocks go to the end of the page's list, so the order of calls is the order of the blocks. The
// lines must not be empty, as the first one starts the bounds. A given region replaces the
// rectangle around the lines, which allows an area of several rectangles; the lines keep their own
// places either way.
void CExportFixture::AddTextBlock(int page, const std::vector<CFixtureLine>& lines, int textType, bool oneParagraph,
                                  const std::vector<OxObj::CRect>& region) {
    auto block = Make<ILATextBlock>(u"LATextBlock");
    block->SetTextType(textType);
    OxObj::CRect bounds = lines.front().Rect;
    for (const CFixtureLine& line : lines) {
        bounds.Union(bounds, line.Rect);
    }
    OxObj::CPtr<Image::IRegion> area = RegionOf(bounds);
    if (!region.empty()) {
        area->Clear();
        for (const OxObj::CRect& rect : region) {
            area->AddRect(rect);
        }
    }
    block->SetRegion(area.Get());
    FillText(block->GetText(), lines, oneParagraph);
    ILABlockList* list = Page(page)->GetLayoutPage()->GetLayout()->GetBlocks();
    list->InsertAt(list->GetCount(), block.Get());
}

// Edges are pixel positions, one more than there are rows or columns, and Texts runs row by row.
// Row edges 340, 420, 500 with column edges 100, 600, 1100 make a 2 by 2 table, where row 1,
// column 0 takes Texts[1 * 2 + 0], the third text.
void CExportFixture::AddTable(int page, const CFixtureTable& fixture) {
    auto table = Make<ILATableBlock>(u"LATableBlock");
    OxObj::CArray<int> rows;
    OxObj::CArray<int> columns;
    for (int edge : fixture.RowEdges) {
        rows.Add(edge);
    }
    for (int edge : fixture.ColumnEdges) {
        columns.Add(edge);
    }
    table->SetRegion(RegionOf(OxObj::CRect(fixture.ColumnEdges.front(), fixture.RowEdges.front(),
                                           fixture.ColumnEdges.back(), fixture.RowEdges.back()))
                             .Get());
    table->SetGrid(rows, columns);
    const int rowCount = static_cast<int>(fixture.RowEdges.size()) - 1;
    const int columnCount = static_cast<int>(fixture.ColumnEdges.size()) - 1;
    for (int r = 0; r < rowCount; r++) {
        for (int c = 0; c < columnCount; c++) {
            ITableCell* cell = table->GetCells()->FindAt(c, r);
            // Cells are addressed column first. Where the grid has no cell here, or one that
            // covers more than this square, a cell of exactly one square is added and looked up
            // again, so that each text gets a cell of its own.
            if (cell == nullptr || cell->GetGridRect() != OxObj::CRect(c, r, c + 1, r + 1)) {
                table->GetCells()->AddCell(OxObj::CRect(c, r, c + 1, r + 1));
                cell = table->GetCells()->FindAt(c, r);
            }
            // Texts needs an entry for every cell, an empty one too: the index is not checked. An
            // empty text leaves its cell without lines.
            const std::string& text = fixture.Texts[r * columnCount + c];
            if (!text.empty()) {
                // A text of several lines ('\n' between them) is one paragraph
                // whose lines share the cell's height.
                std::vector<std::string> pieces;
                // Gives at least one piece, so the division by their number below is never by
                // zero. A '\n' at the end gives a last empty piece, which still takes its share of
                // the height.
                for (size_t start = 0;;) {
                    const size_t end = text.find('\n', start);
                    pieces.push_back(text.substr(start, end == std::string::npos ? end : end - start));
                    if (end == std::string::npos) {
                        break;
                    }
                    start = end + 1;
                }
                const int top = fixture.RowEdges[r] + 10;
                // Ten pixels stay free above and below. In a row from 340 to 420 two lines share
                // 350 to 410, 30 each; what the division leaves over stays under the last line.
                const int step = (fixture.RowEdges[r + 1] - 10 - top) / static_cast<int>(pieces.size());
                std::vector<CFixtureLine> lines;
                for (size_t i = 0; i < pieces.size(); i++) {
                    const int lineTop = top + static_cast<int>(i) * step;
                    lines.push_back({OxObj::CRect(fixture.ColumnEdges[c] + 10, lineTop, fixture.ColumnEdges[c + 1] - 10,
                                                  lineTop + step),
                                     pieces[i]});
                }
                FillText(cell->GetText(), lines, true);
            }
        }
    }
    ILABlockList* list = Page(page)->GetLayoutPage()->GetLayout()->GetBlocks();
    list->InsertAt(list->GetCount(), table.Get());
}

void CExportFixture::AddPicture(int page, const OxObj::CRect& rect) {
    auto picture = Make<ILAPictureBlock>(u"LAPictureBlock");
    picture->SetRegion(RegionOf(rect).Get());
    ILABlockList* list = Page(page)->GetLayoutPage()->GetLayout()->GetBlocks();
    list->InsertAt(list->GetCount(), picture.Get());
}

// A heading, two columns side by side with a gap of 80 pixels, and under them a 2 by 2 table as
// wide as both.
void CExportFixture::AddTwoColumnPageWithTable(int page) {
    AddTextBlock(page, {{{100, 60, 1100, 120}, "Quarterly Report"}});
    AddTextBlock(page, {{{100, 160, 560, 200}, "Left first"}, {{100, 240, 560, 280}, "Left second"}});
    AddTextBlock(page, {{{640, 160, 1100, 200}, "Right first"}, {{640, 240, 1100, 280}, "Right second"}});
    AddTable(page, {{340, 420, 500}, {100, 600, 1100}, {"Item", "Amount", "Paper", "12,5"}});
}

DWORD CExportFixture::RecognizeInEnglish(CSilentRecognizeCallback* callback) {
    OxObj::CArray<OxObj::CUnicodeString> languages;
    languages.Add(u"eng");
    batch->GetOptions()->GetLanguages()->SetLanguages(languages);
    // Made even when the caller passes a callback; the pointer keeps it alive until Recognize
    // returns.
    OxObj::CPtr<CSilentRecognizeCallback> own(new CSilentRecognizeCallback);
    return batch->Recognize(AllPages(), callback != nullptr ? callback : own.Get());
}

DWORD CExportFixture::Export(int format, const std::string& path, CExportRecorder* recorder, std::u16string* error) {
    OxObj::CPtr<CExportRecorder> own(new CExportRecorder);
    IBatchExportCallback* callback = recorder ? recorder : own.Get();
    // Stays the result if Export raises an error before it can return one.
    DWORD result = BR_Failed;
    const std::u16string raised = CheckErrorOf(
            [&] { result = batch->Export(format, AllPages(), OxObj::CUnicodeString::FromUtf8(path), callback); });
    // A caller that passes error gets the raised text, empty if there was none, and judges it
    // itself; otherwise a raised error fails the test.
    if (error != nullptr) {
        *error = raised;
    } else {
        EXPECT_TRUE(raised.empty()) << OxObj::CUnicodeString(raised.c_str()).ToUtf8();
    }
    return result;
}

// Letter-size page: a paragraph line, a ruled table of three rows and three
// columns with a word in each cell, and a paragraph line below.
CTestPage RuledTablePage() {
    CTestPage page;
    page.width = 612;
    page.height = 792;
    std::string content = "0 0 0 rg\n";
    const int xs[] = {100, 240, 380, 520};
    // PDF heights grow upwards, so the descending values put row 0 at the top; a text's base line
    // stands 10 points above its row's lower rule.
    const int ys[] = {640, 610, 580, 550};
    for (int y : ys) {
        // The extra point makes the rules meet at the corners: a horizontal one runs from 100 to
        // 521, over the full thickness of the upright at 520. The uprights reach 641 for the same
        // reason.
        content +=
                std::to_string(xs[0]) + " " + std::to_string(y) + " " + std::to_string(xs[3] - xs[0] + 1) + " 1 re f\n";
    }
    for (int x : xs) {
        content +=
                std::to_string(x) + " " + std::to_string(ys[3]) + " 1 " + std::to_string(ys[0] - ys[3] + 1) + " re f\n";
    }
    const char* const cells[3][3] = {{"Region", "Sales", "Profit"}, {"North", "1250", "310"}, {"South", "980", "205"}};
    for (int row = 0; row < 3; row++) {
        for (int column = 0; column < 3; column++) {
            content += "BT /F1 12 Tf " + std::to_string(xs[column] + 12) + " " + std::to_string(ys[row + 1] + 10) +
                       " Td (" + cells[row][column] + ") Tj ET\n";
        }
    }
    content += "BT /F1 12 Tf 100 700 Td (The figures below are the sales of the last quarter.) Tj ET\n";
    content += "BT /F1 12 Tf 100 500 Td (Every region sold more than in the quarter before.) Tj ET\n";
    page.content = content;
    return page;
}

// The page is written as a PDF, turned into a 300 dpi scan, recognised and exported to DOCX.
// Failed steps are only noted, so if no package comes out, at() throws for the missing part.
std::string ConvertedScan(const CTestPage& page) {
    CScratchFolder scans;
    WritePdf(scans.File("page.pdf"), {page});
    WriteScan(scans.File("page.pdf"), scans.File("scan.pdf"), 300);
    CExportFixture fixture(scans.File("scan.pdf"));
    EXPECT_EQ(fixture.RecognizeInEnglish(), 0u);
    const std::string path = fixture.File("page.docx");
    EXPECT_EQ(fixture.Export(3, path), 0u);
    return ReadPackage(path).at("word/document.xml");
}

// A file that cannot be opened reads as an empty string, without a failure of its own.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

std::string RunProgram(const std::vector<std::string>& arguments, int& status) {
    return CResultRenderer::Run(arguments, status);
}

bool HasProgram(const std::string& name) { return CResultRenderer::HasProgram(name); }

// Each search starts behind the previous match, so a part listed twice must occur twice. The
// ASSERT leaves only this function; the calling test runs on.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& parts) {
    size_t at = 0;
    for (const std::string& part : parts) {
        const size_t found = text.find(part, at);
        ASSERT_NE(found, std::string::npos) << "'" << part << "' missing or out of order in:\n" << text;
        at = found + part.size();
    }
}

// The parts of a ZIP package by name.
std::vector<std::string> DocumentParagraphs(const std::string& document) {
    // The space or '>' after the name keeps w:pPr out but lets in paragraphs with attributes.
    // [\s\S] also crosses line breaks, which a dot does not, and the lazy repeat stops at the
    // first closing tag.
    static const std::regex paragraph("<w:p[ >][\\s\\S]*?</w:p>");
    std::vector<std::string> found;
    for (std::sregex_iterator it(document.begin(), document.end(), paragraph), end; it != end; ++it) {
        found.push_back(it->str());
    }
    return found;
}

std::map<std::string, std::string> ReadPackage(const std::string& path) {
    std::map<std::string, std::string> parts;
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    // The empty map makes a caller's at() throw, while find() lets it handle the absence.
    if (archive == nullptr) {
        ADD_FAILURE() << "not a ZIP file: " << path;
        return parts;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); i++) {
        zip_stat_t stat;
        zip_stat_index(archive, i, 0, &stat);
        // Sized to the entry's uncompressed length beforehand, because zip_fread fills the buffer
        // it is given and cannot grow it.
        std::string content(stat.size, '\0');
        zip_file_t* file = zip_fopen_index(archive, i, 0);
        zip_fread(file, content.data(), stat.size);
        zip_fclose(file);
        parts[stat.name] = content;
    }
    zip_close(archive);
    return parts;
}

// The texts of the elements named tag, joined by '|'.
std::string TextsOf(const std::string& xml, const std::string& tag) {
    // After the name only a space or '>' may follow, so "w:t" does not match w:tab or w:tbl. Only
    // elements holding plain text are found, and entities such as &amp; stay as written. The
    // separator follows the last text too: "a|b|".
    const std::regex element("<" + tag + "(?: [^>]*)?>([^<]*)</" + tag + ">");
    std::string joined;
    for (std::sregex_iterator match(xml.begin(), xml.end(), element), end; match != end; ++match) {
        joined += (*match)[1].str() + "|";
    }
    return joined;
}

// Runs of separators and white space become one space, then the ends are trimmed: "Net||sales |"
// gives "Net sales". A word split over two elements therefore comes out as two words.
std::string WordsOf(const std::string& texts) {
    return std::regex_replace(std::regex_replace(texts, std::regex("[|\\s]+"), " "), std::regex("^ | $"), "");
}

// If recognition or export fails, or the document part is missing, all fields keep their defaults,
// so callers should check Xml first.
CDocxTable ConvertedDocxTable(const std::string& pdf) {
    CDocxTable result;
    CExportFixture fixture(pdf);
    const std::string path = fixture.File("page.docx");
    if (fixture.RecognizeInEnglish() != 0 || fixture.Export(3, path) != 0) {
        return result;
    }
    const auto parts = ReadPackage(path);
    const auto document = parts.find("word/document.xml");
    if (document == parts.end()) {
        return result;
    }
    result.Xml = document->second;
    // Start and Table are set only when there is exactly one table. Start is an offset into Xml,
    // and Table runs from the opening tag up to, but not including, the closing one.
    if (Count(result.Xml, "<w:tbl>") == 1) {
        result.Start = result.Xml.find("<w:tbl>");
        result.Table = result.Xml.substr(result.Start, result.Xml.find("</w:tbl>") - result.Start);
    }
    return result;
}

std::vector<std::string> ParagraphTexts(const std::string& document) {
    std::vector<std::string> texts;
    // Matches only paragraphs whose tag has no attributes and that hold no line break, unlike
    // DocumentParagraphs.
    const std::regex paragraph("<w:p>(.*?)</w:p>");
    for (std::sregex_iterator match(document.begin(), document.end(), paragraph), end; match != end; ++match) {
        std::string text = TextsOf("<w:p>" + (*match)[1].str() + "</w:p>", "w:t");
        if (!text.empty()) {
            text.pop_back(); // the last separator
        }
        // Paragraphs without text are kept as empty strings, so an index counts the matched
        // paragraphs. Several texts in one keep the '|' between them: "Net|sales".
        texts.push_back(text);
    }
    return texts;
}

int Count(const std::string& text, const std::string& part) {
    int count = 0;
    // Moves on by one character, so overlapping occurrences count: "aa" is found twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        count++;
    }
    return count;
}

// With -bbox pdftotext writes each word with its box in points, measured from the page's top left;
// the final "-" sends it to standard output. The words of all pages land in one list without a
// page number.
std::vector<CPdfWord> PdfWords(const std::string& pdf) {
    int status = 0;
    const std::string html = RunProgram({"pdftotext", "-bbox", pdf, "-"}, status);
    EXPECT_EQ(status, 0);
    std::vector<CPdfWord> words;
    const std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)"
                          "</word>");
    for (std::sregex_iterator match(html.begin(), html.end(), word), end; match != end; ++match) {
        words.push_back({(*match)[5].str(), std::stod((*match)[1].str()), std::stod((*match)[2].str()),
                         std::stod((*match)[3].str()), std::stod((*match)[4].str())});
    }
    return words;
}

// The first word with exactly this text, or null. The pointer leads into the caller's vector, so
// that vector must outlive it unchanged; do not pass a temporary.
const CPdfWord* FindPdfWord(const std::vector<CPdfWord>& words, const std::string& text) {
    const auto at =
            std::find_if(words.begin(), words.end(), [&text](const CPdfWord& word) { return word.Text == text; });
    return at == words.end() ? nullptr : &*at;
}

} // namespace EngineTesting
