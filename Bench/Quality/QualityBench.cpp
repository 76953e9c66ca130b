// Reads a set of drawn pages of known text through the main program's silent
// run (`Calvex a.pdf b.pdf ...`, DOCX) and through `tesseract --psm 1` on the
// page drawn at 300 dpi by pdftoppm, and prints each page's character error
// for both (edits over the text's length, the texts' white space made single
// spaces) and their ratio (the program's over Tesseract's; below 1 reads
// better). Page names on the command line run those pages alone; with
// QUALITY_BENCH_KEEP set, the pages and documents stay for a look.
//
// The pages: a page of prose scanned in black and white at 150, 300, 600,
// 1200 and 2400 dpi and at 200 x 100 dpi, the 300 dpi scan with scattered
// and dense one-pixel specks, with dust, with a scanner's streak down or
// across it, and with the text layer of an earlier recognition over it (of
// its own words, of another page's, and of another page's in two of its
// lines; the last also over the letters drawn as shapes), two columns of prose with words broken at the lines' ends (also
// with a rule between them and a streak), a bold heading over prose with
// words in italic (with a count of the words the DOCX sets bold and
// italic), a bulleted list, a ruled table of figures (clean in 12 points,
// and in 9 and 8 points on worn grey JPEG scans at 200 and 240 dpi), prose
// on worn grey scans (200 dpi, and 150 dpi scaled up to 300), and
// born-digital pages whose font's text map gives private-use codes, signs or
// the next letter for the letters drawn. Tesseract runs on one thread, as
// the program's recognisers do.
#include <leptonica/allheaders.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "CharacterErrorRate.h"
#include "PageScan.h"
#include "Support/DocxText.h"
#include "Support/ProcessTree.h"
#include "Support/TextError.h"
#include "TestPdfWriter.h"
#include "Win/ModuleFiles.h"

namespace fs = std::filesystem;

namespace {

using namespace BenchProcess;

// Rows of the page drawn at a time at a scan's resolution (a 2400 dpi page
// drawn whole would take gigabytes).
constexpr int stripRows = 1000;
// The noise of a scan: one-pixel specks (one in every square of the spacing's
// side on average), dust (blobs of two or three pixels across), and a
// scanner's streak (a line two pixels wide down the whole page, or across
// it through a text line).
enum class ENoise { None, Specks, DenseSpecks, Dust, ScannerLine, ScannerLineAcross };
constexpr int speckSpacing = 100;
constexpr int denseSpeckSpacing = 30;
constexpr int dustSpacing = 120;
constexpr int streakWidth = 2;
// The pages are US Letter; a streak across runs this far down (points).
constexpr int pageHeightPoints = 792;
constexpr int streakAcrossPoints = 792 - (720 - 2 * 16 - 3);

struct CPage {
    std::string name;
    std::string text; // what the page shows
    std::string pdf;  // the page as the program and Tesseract get it
    // The words the page sets in bold and in italic (the others are plain).
    std::vector<std::string> bold;
    std::vector<std::string> italic;
};

const std::vector<std::string> proseLines = {"The harbour master said the answer was simply that the boats",
                                             "had left before the storm came in from the north, and the",
                                             "fishermen would return when the wind settled over the bay.",
                                             "Letters for the village arrive twice a week by the river road;",
                                             "the market opens at eight and closes when the bread is sold.",
                                             "Visitors can see the old stone bridge, the mill and the church",
                                             "on the hill, where the evening light is bright in summer."};

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// Lines of Helvetica 12 from (left, top) down, 16 points apart.
std::string LinesContent(const std::vector<std::string>& lines, int left, int top, const char* font = "/F1") {
    std::string content =
            std::string("BT ") + font + " 12 Tf 16 TL " + std::to_string(left) + " " + std::to_string(top) + " Td\n";
    for (const std::string& line : lines) {
        content += "(" + line + ") '\n";
    }
    return content + "ET\n";
}

// A black-and-white scan of the first page of the PDF at the resolutions,
// with specks when asked, as one Flate-packed picture over the page.
void AddNoise(std::string& rows, size_t rowBytes, int width, int height, ENoise noise) {
    std::minstd_rand pick(7);
    auto blacken = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < width && y < height) {
            rows[static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x) / 8] &=
                    static_cast<char>(~(0x80 >> (x % 8)));
        }
    };
    const long long area = static_cast<long long>(width) * height;
    const int spacing = noise == ENoise::Specks        ? speckSpacing
                        : noise == ENoise::DenseSpecks ? denseSpeckSpacing
                                                       : dustSpacing;
    if (noise == ENoise::Specks || noise == ENoise::DenseSpecks || noise == ENoise::Dust) {
        for (long long i = 0; i < area / (static_cast<long long>(spacing) * spacing); i++) {
            const int x = static_cast<int>(pick() % static_cast<unsigned>(width));
            const int y = static_cast<int>(pick() % static_cast<unsigned>(height));
            const int size = noise == ENoise::Dust ? 2 + static_cast<int>(pick() % 2) : 1;
            for (int dy = 0; dy < size; dy++) {
                for (int dx = 0; dx < size; dx++) {
                    blacken(x + dx, y + dy);
                }
            }
        }
    }
    if (noise == ENoise::ScannerLine) {
        for (int y = 0; y < height; y++) {
            for (int dx = 0; dx < streakWidth; dx++) {
                blacken(width * 3 / 5 + dx, y);
            }
        }
    }
    if (noise == ENoise::ScannerLineAcross) {
        // Through the middle of the third line's small letters.
        const int row = height * streakAcrossPoints / pageHeightPoints;
        for (int x = 0; x < width; x++) {
            for (int dy = 0; dy < streakWidth; dy++) {
                blacken(x, row + dy);
            }
        }
    }
}

// hiddenText: content drawn over the scan in /F1 (Helvetica) as an earlier
// recognition leaves it, invisible (text render mode 3).
bool WriteScan(const std::string& source, const std::string& target, int xDpi, int yDpi, ENoise noise,
               const std::string& hiddenText = std::string()) {
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(source));
    if (!document) {
        return false;
    }
    std::unique_ptr<poppler::page> page(document->create_page(0));
    const poppler::rectf box = page->page_rect();
    const int width = static_cast<int>(box.width() * xDpi / 72), height = static_cast<int>(box.height() * yDpi / 72);
    const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
    std::string rows(rowBytes * static_cast<size_t>(height), '\0');
    poppler::page_renderer renderer;
    renderer.set_render_hints(poppler::page_renderer::text_antialiasing);
    for (int first = 0; first < height; first += stripRows) {
        const int count = std::min(stripRows, height - first);
        const poppler::image strip = renderer.render_page(page.get(), xDpi, yDpi, 0, first, width, count);
        for (int y = 0; y < count; y++) {
            const auto* row = reinterpret_cast<const unsigned char*>(strip.const_data()) + y * strip.bytes_per_row();
            for (int x = 0; x < width; x++) {
                if (row[4 * x + 1] >= 128) {
                    rows[static_cast<size_t>(first + y) * rowBytes + static_cast<size_t>(x) / 8] |=
                            static_cast<char>(0x80 >> (x % 8));
                }
            }
        }
    }
    AddNoise(rows, rowBytes, width, height, noise);
    uLongf size = compressBound(rows.size());
    std::string packed(size, '\0');
    if (compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(rows.data()),
                 rows.size()) != Z_OK) {
        return false;
    }
    packed.resize(size);
    char w[32], h[32];
    std::snprintf(w, sizeof w, "%.4f", width * 72.0 / xDpi);
    std::snprintf(h, sizeof h, "%.4f", height * 72.0 / yDpi);
    std::string content = std::string("q ") + w + " 0 0 " + h + " 0 0 cm /Im1 Do Q\n";
    if (!hiddenText.empty()) {
        content += "3 Tr\n" + hiddenText;
    }
    EngineTesting::WritePdfObjects(
            target,
            {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
             std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ") + w + " " + h +
                     "] /Resources << /XObject << /Im1 5 0 R >> /Font << /F1 6 0 R >> >> /Contents 4 0 R >>",
             EngineTesting::PdfStream("", content),
             EngineTesting::PdfStream("/Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
                                              std::to_string(height) +
                                              " /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /FlateDecode",
                                      packed),
             "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
    return true;
}

// A worn grey scan as an office scanner hands it over: the first page of the
// PDF drawn at dpi (or at drawnDpi and scaled up to dpi, as a scanner that
// reads coarser than it says), blurred a little, turned by skew degrees,
// with grain and one-pixel specks, packed as a JPEG of the quality.
struct CWear {
    int dpi = 300;
    int drawnDpi = 0; // 0: dpi
    double skew = 0;
    int grain = 0; // the grey noise's spread, either side
    int quality = 75;
    bool specks = false;
};

bool WriteWornScan(const std::string& source, const std::string& target, const CWear& wear) {
    const int drawn = wear.drawnDpi > 0 ? wear.drawnDpi : wear.dpi;
    EngineTesting::CPix grey = EngineTesting::RenderGreyPage(source, drawn);
    if (!grey) {
        return false;
    }
    auto replace = [&grey](PIX* next) {
        if (next != nullptr) {
            grey.reset(next);
        }
    };
    if (drawn != wear.dpi) {
        const float factor = static_cast<float>(wear.dpi) / drawn;
        replace(pixScaleGrayLI(grey.get(), factor, factor));
    }
    replace(pixBlockconvGray(grey.get(), nullptr, 1, 1));
    if (wear.skew != 0) {
        replace(pixRotate(grey.get(), static_cast<float>(wear.skew * 3.14159265358979 / 180), L_ROTATE_AREA_MAP,
                          L_BRING_IN_WHITE, 0, 0));
    }
    std::minstd_rand pick(11);
    const int width = pixGetWidth(grey.get()), height = pixGetHeight(grey.get());
    for (int y = 0; y < height; y++) {
        l_uint32* line = pixGetData(grey.get()) + static_cast<size_t>(y) * pixGetWpl(grey.get());
        for (int x = 0; x < width; x++) {
            int value = static_cast<int>(GET_DATA_BYTE(line, x)) * 9 / 10 + 20; // paper not quite white
            if (wear.grain > 0) {
                value += static_cast<int>(pick() % static_cast<unsigned>(2 * wear.grain + 1)) - wear.grain;
            }
            if (wear.specks && pick() % (speckSpacing * speckSpacing) == 0) {
                value = 40;
            }
            SET_DATA_BYTE(line, x, std::clamp(value, 0, 255));
        }
    }
    EngineTesting::WritePicturePdf(target, grey.get(), wear.dpi, std::string(), wear.quality);
    return fs::exists(target);
}

// The pages named on the command line, all when none is named.
std::vector<std::string> wantedPages;

bool IsWanted(const std::string& name) {
    return wantedPages.empty() || std::find(wantedPages.begin(), wantedPages.end(), name) != wantedPages.end();
}

// A ruled table of figures in Helvetica of the size (sevens among ones, where
// a misread shows); its cells' texts row by row in text.
EngineTesting::CTestPage TablePage(int points, std::string& text) {
    const std::vector<std::vector<std::string>> rows = {{"Harbour", "Boats", "Crates", "Tons"},
                                                        {"North", "7072", "1717", "7071"},
                                                        {"River", "1207", "7170", "1177"},
                                                        {"Bridge", "7711", "2717", "7017"},
                                                        {"Mill", "1071", "7727", "1770"}};
    EngineTesting::CTestPage table;
    table.width = 612;
    table.height = 792;
    const int cellWidth = 110 * points / 12, cellHeight = 28 * points / 12, tableLeft = 60, tableTop = 720;
    text.clear();
    for (size_t r = 0; r < rows.size(); r++) {
        for (size_t c = 0; c < rows[r].size(); c++) {
            const int x = tableLeft + static_cast<int>(c) * cellWidth + 8 * points / 12;
            const int y = tableTop - static_cast<int>(r + 1) * cellHeight + 9 * points / 12;
            table.content += "BT /F1 " + std::to_string(points) + " Tf " + std::to_string(x) + " " + std::to_string(y) +
                             " Td (" + rows[r][c] + ") Tj ET\n";
            text += rows[r][c] + " ";
        }
    }
    table.content += "1 w\n";
    for (size_t r = 0; r <= rows.size(); r++) {
        const int y = tableTop - static_cast<int>(r) * cellHeight;
        table.content += std::to_string(tableLeft) + " " + std::to_string(y) + " m " +
                         std::to_string(tableLeft + 4 * cellWidth) + " " + std::to_string(y) + " l S\n";
    }
    for (int c = 0; c <= 4; c++) {
        const int x = tableLeft + c * cellWidth;
        table.content += std::to_string(x) + " " + std::to_string(tableTop) + " m " + std::to_string(x) + " " +
                         std::to_string(tableTop - static_cast<int>(rows.size()) * cellHeight) + " l S\n";
    }
    return table;
}

std::vector<CPage> MakePages(const fs::path& folder) {
    std::vector<CPage> pages;
    const std::string prose = (folder / "prose.pdf").string();
    EngineTesting::CTestPage page;
    page.width = 612;
    page.height = 792;
    page.content = LinesContent(proseLines, 60, 720);
    EngineTesting::WritePdf(prose, {page});
    struct CScan {
        const char* name;
        int xDpi, yDpi;
        ENoise noise;
    };
    for (const CScan& scan :
         {CScan{"scan-150", 150, 150, ENoise::None}, CScan{"scan-300", 300, 300, ENoise::None},
          CScan{"scan-300-specks", 300, 300, ENoise::Specks},
          CScan{"scan-300-dense-specks", 300, 300, ENoise::DenseSpecks}, CScan{"scan-300-dust", 300, 300, ENoise::Dust},
          CScan{"scan-300-streak", 300, 300, ENoise::ScannerLine},
          CScan{"scan-300-streak-across", 300, 300, ENoise::ScannerLineAcross},
          CScan{"scan-600", 600, 600, ENoise::None}, CScan{"scan-1200", 1200, 1200, ENoise::None},
          CScan{"scan-2400", 2400, 2400, ENoise::None}, CScan{"scan-200x100", 200, 100, ENoise::None}}) {
        const std::string path = (folder / (std::string(scan.name) + ".pdf")).string();
        if (IsWanted(scan.name) && WriteScan(prose, path, scan.xDpi, scan.yDpi, scan.noise)) {
            pages.push_back({scan.name, Joined(proseLines), path});
        }
    }
    // Two columns, words broken at the lines' ends; the text has them whole.
    const std::vector<std::string> left = {"The river had risen during the", "night and by morning the low-",
                                           "er fields were under water.",    "Farmers gathered at the well-",
                                           "known bridge to watch the cur-", "rent carry branches away."};
    const std::vector<std::string> right = {"Fence posts and a small boat", "went by, and the children count-",
                                            "ed them from the stone wall",  "until the bells rang for sup-",
                                            "per and the light went down",  "behind the quiet hills."};
    EngineTesting::CTestPage columns;
    columns.width = 612;
    columns.height = 792;
    columns.content = LinesContent(left, 60, 720);
    columns.content += LinesContent(right, 330, 720);
    EngineTesting::WritePdf((folder / "columns.pdf").string(), {columns});
    const std::string columnsText =
            "The river had risen during the night and by morning the lower fields were under water. Farmers "
            "gathered at the well-known bridge to watch the current carry branches away. Fence posts and a small "
            "boat went by, and the children counted them from the stone wall until the bells rang for supper and "
            "the light went down behind the quiet hills.";
    const std::string columnsScan = (folder / "columns-scan.pdf").string();
    if (WriteScan((folder / "columns.pdf").string(), columnsScan, 300, 300, ENoise::None)) {
        pages.push_back({"two-columns-hyphens", columnsText, columnsScan});
    }
    // The same columns with a rule between them (which stays a rule) and a
    // streak down the right one.
    columns.content += "1 w 316 730 m 316 620 l S\n";
    EngineTesting::WritePdf((folder / "columns-rule.pdf").string(), {columns});
    const std::string ruleScan = (folder / "columns-rule-scan.pdf").string();
    if (IsWanted("columns-rule-streak") &&
        WriteScan((folder / "columns-rule.pdf").string(), ruleScan, 300, 300, ENoise::ScannerLine)) {
        pages.push_back({"columns-rule-streak", columnsText, ruleScan});
    }
    // A scan with the text layer of an earlier recognition over it: one that
    // holds the page's words, and one that holds the words of another page.
    const std::vector<std::string> otherLines = {"Quarterly figures for the northern depots were revised",
                                                 "after the auditors found two invoices counted twice, and",
                                                 "the board asked for a review of every payment made in",
                                                 "March; the review will be finished before the summer.",
                                                 "Staff may claim travel costs through the new web form",
                                                 "from the first of May, with receipts scanned or posted,",
                                                 "and questions go to the finance office on floor three."};
    // And one whose third and fourth lines are another page's.
    std::vector<std::string> partlyOther = proseLines;
    partlyOther[2] = otherLines[2];
    partlyOther[3] = otherLines[3];
    for (const auto& [name, layer] :
         {std::pair<std::string, const std::vector<std::string>*>{"scan-right-layer", &proseLines},
          {"scan-wrong-layer", &otherLines},
          {"scan-partly-wrong-layer", &partlyOther}}) {
        const std::string path = (folder / (name + ".pdf")).string();
        if (IsWanted(name) && WriteScan(prose, path, 300, 300, ENoise::None, LinesContent(*layer, 60, 720))) {
            pages.push_back({name, Joined(proseLines), path});
        }
    }
    // A born-digital page whose letters are drawn shapes, with an invisible
    // text layer over them whose third and fourth lines are another page's.
    {
        EngineTesting::CTestPage shapes;
        shapes.width = 612;
        shapes.height = 792;
        const EngineTesting::CPix drawn = EngineTesting::RenderGreyPage(prose, 300);
        shapes.content = (drawn ? EngineTesting::InkAsShapes(drawn.get(), 300) : "") + "3 Tr\n" +
                         LinesContent(partlyOther, 60, 720);
        const std::string path = (folder / "shapes-partly-wrong-layer.pdf").string();
        EngineTesting::WritePdf(path, {shapes});
        if (IsWanted("shapes-partly-wrong-layer")) {
            pages.push_back({"shapes-partly-wrong-layer", Joined(proseLines), path});
        }
    }
    // A list; "\267" is the bullet of Helvetica's standard encoding.
    const std::vector<std::string> items = {"\\267 fresh bread from the harbour bakery",
                                            "\\267 apples and pears from the river farms",
                                            "\\267 cheese from the village in the hills"};
    EngineTesting::CTestPage list;
    list.width = 612;
    list.height = 792;
    list.content = LinesContent({"The market sells:"}, 60, 720) + LinesContent(items, 60, 700);
    EngineTesting::WritePdf((folder / "list.pdf").string(), {list});
    const std::string listScan = (folder / "list-scan.pdf").string();
    if (WriteScan((folder / "list.pdf").string(), listScan, 300, 300, ENoise::None)) {
        pages.push_back({"list",
                         "The market sells: fresh bread from the harbour bakery apples and pears from the "
                         "river farms cheese from the village in the hills",
                         listScan});
    }
    // A bold heading over prose with words in italic (Helvetica-Oblique)
    // and a bold line of its own.
    {
        std::string styledText;
        const EngineTesting::CTestPage styled = EngineTesting::BoldAndItalicPage(styledText);
        EngineTesting::WritePdf((folder / "styled.pdf").string(), {styled});
        const std::string styledScan = (folder / "styled-scan.pdf").string();
        if (IsWanted("bold-italic") &&
            WriteScan((folder / "styled.pdf").string(), styledScan, 300, 300, ENoise::None)) {
            pages.push_back(
                    {"bold-italic",
                     styledText,
                     styledScan,
                     {"Harbour", "Notes", "Letters", "arrive", "twice", "a", "week", "by", "the", "river", "road."},
                     {"simply", "wind", "settled"}});
        }
    }
    // A ruled table of figures (sevens among ones, where a misread shows),
    // read row by row: in 12 points scanned clean at 300 dpi, and in small
    // type on worn office scans.
    std::string tableText;
    const EngineTesting::CTestPage table = TablePage(12, tableText);
    EngineTesting::WritePdf((folder / "table.pdf").string(), {table});
    const std::string tableScan = (folder / "table-scan.pdf").string();
    if (IsWanted("table") && WriteScan((folder / "table.pdf").string(), tableScan, 300, 300, ENoise::None)) {
        pages.push_back({"table", tableText, tableScan});
    }
    struct CWornTable {
        const char* name;
        int points;
        CWear wear;
    };
    for (const CWornTable& worn : {CWornTable{"table-200-9pt-worn", 9, {200, 0, 0.4, 30, 40, true}},
                                   CWornTable{"table-240-8pt-worn", 8, {240, 0, -0.3, 30, 40, true}}}) {
        std::string text;
        const std::string source = (folder / (std::string(worn.name) + "-source.pdf")).string();
        EngineTesting::WritePdf(source, {TablePage(worn.points, text)});
        const std::string path = (folder / (std::string(worn.name) + ".pdf")).string();
        if (IsWanted(worn.name) && WriteWornScan(source, path, worn.wear)) {
            pages.push_back({worn.name, text, path});
        }
    }
    // Prose on worn scans: grey at 200 dpi, and read at 150 dpi and scaled up
    // to 300.
    for (const auto& [name, wear] : {std::pair<std::string, CWear>{"prose-200-worn", {200, 0, 0.6, 30, 35, true}},
                                     {"scan-150-scaled-up", {300, 150, 0, 12, 60, false}}}) {
        const std::string path = (folder / (name + ".pdf")).string();
        if (IsWanted(name) && WriteWornScan(prose, path, wear)) {
            pages.push_back({name, Joined(proseLines), path});
        }
    }
    // Born-digital pages in Times (/F2) whose text maps are wrong.
    for (const auto& [name, map] :
         {std::pair<std::string, std::string>{"map-private-use", "<20> <20> <0020> <41> <5A> <E041> <61> <7A> <E061>"},
          {"map-signs", "<20> <20> <0020> <41> <5A> <0021> <61> <7A> <0021>"},
          {"map-shifted", "<20> <20> <0020> <41> <59> <0042> <5A> <5A> <0041> <61> <79> <0062> <7A> <7A> <0061>"}}) {
        EngineTesting::CTestPage born;
        born.width = 612;
        born.height = 792;
        born.f2TextMap = map;
        born.content = LinesContent(proseLines, 60, 720, "/F2");
        const std::string path = (folder / (name + ".pdf")).string();
        EngineTesting::WritePdf(path, {born});
        pages.push_back({name, Joined(proseLines), path});
    }
    return pages;
}

// Tesseract's reading of the page drawn at 300 dpi in grey.
std::string TesseractText(const CPage& page, const fs::path& folder) {
    const std::string image = (folder / (page.name + "-300")).string();
    if (Run({"pdftoppm", "-r", "300", "-gray", "-singlefile", page.pdf, image}) != 0) {
        return std::string();
    }
    const std::string base = (folder / (page.name + "-tesseract")).string();
    if (Run({"sh", "-c", "OMP_THREAD_LIMIT=1 tesseract \"$0\" \"$1\" --psm 1 -l eng >/dev/null 2>&1", image + ".pgm",
             base}) != 0) {
        return std::string();
    }
    return ReadWhole(base + ".txt");
}

// The words of a DOCX body's runs, each with whether its run is bold and
// whether it is italic.
struct CStyledWord {
    std::string text;
    bool bold = false;
    bool italic = false;
};

std::vector<CStyledWord> StyledWords(const std::string& body) {
    std::vector<CStyledWord> words;
    for (size_t run = body.find("<w:r>"); run != std::string::npos; run = body.find("<w:r>", run + 1)) {
        const size_t end = body.find("</w:r>", run);
        const std::string part = body.substr(run, end == std::string::npos ? std::string::npos : end - run);
        const bool bold = part.find("<w:b/>") != std::string::npos;
        const bool italic = part.find("<w:i/>") != std::string::npos;
        for (size_t t = part.find("<w:t"); t != std::string::npos; t = part.find("<w:t", t + 1)) {
            const size_t open = part.find('>', t);
            const size_t close = part.find("</w:t>", open);
            if (open == std::string::npos || close == std::string::npos) {
                break;
            }
            std::string word;
            for (char c : part.substr(open + 1, close - open - 1) + " ") {
                if (c == ' ' && !word.empty()) {
                    words.push_back({word, bold, italic});
                    word.clear();
                } else if (c != ' ') {
                    word += c;
                }
            }
        }
    }
    return words;
}

// "bold 9/11, italic 3/3, plain words styled 0": of the page's words in bold
// (in italic), how many the DOCX sets so, and how many words it styles that
// the page sets plain.
std::string StyleScore(const CPage& page, const std::string& body) {
    const std::vector<CStyledWord> words = StyledWords(body);
    auto has = [](const std::vector<std::string>& list, const std::string& word) {
        return std::find(list.begin(), list.end(), word) != list.end();
    };
    int bold = 0;
    int italic = 0;
    int wrong = 0;
    for (const CStyledWord& word : words) {
        bold += word.bold && has(page.bold, word.text) ? 1 : 0;
        italic += word.italic && has(page.italic, word.text) ? 1 : 0;
        wrong += (word.bold && !has(page.bold, word.text)) || (word.italic && !has(page.italic, word.text)) ? 1 : 0;
    }
    return "bold " + std::to_string(bold) + "/" + std::to_string(page.bold.size()) + ", italic " +
           std::to_string(italic) + "/" + std::to_string(page.italic.size()) + ", plain words styled " +
           std::to_string(wrong);
}

double ErrorOf(const std::string& expected, const std::string& read) {
    return EngineHost::Testing::CharacterErrorRate(Normalised(expected), Normalised(read));
}

} // namespace

int main(int argc, char** argv) {
    wantedPages.assign(argv + 1, argv + argc);
    const fs::path folder = MakeProgramFolder("calvex-quality-bench");
    WriteSilentRunSettings(folder / "registry", 0);
    std::vector<CPage> pages = MakePages(folder);
    std::erase_if(pages, [](const CPage& page) { return !IsWanted(page.name); });
    std::vector<std::string> arguments = {Win::GetProgramFolder() + "/Calvex"};
    for (const CPage& page : pages) {
        arguments.push_back(page.pdf);
    }
    const int status = Run(arguments);
    std::printf("QualityBench: character error of the silent run's DOCX and of tesseract --psm 1%s\n",
                status == 0 ? "" : " (the silent run failed)");
    std::printf("    %-26s %10s %10s %8s\n", "page", "Calvex", "tesseract", "ratio");
    int failures = status == 0 ? 0 : 1;
    for (const CPage& page : pages) {
        const fs::path docx = fs::path(page.pdf).replace_extension(".docx");
        const bool converted = fs::exists(docx);
        const double own = converted ? ErrorOf(page.text, DocxText(docx, folder)) : 1.0;
        const double peer = ErrorOf(page.text, TesseractText(page, folder));
        failures += converted ? 0 : 1;
        const std::string ratio = peer > 0 ? std::to_string(own / peer).substr(0, 5) : (own > 0 ? "inf" : "1.000");
        std::printf("    %-26s %9.2f%% %9.2f%% %8s%s\n", page.name.c_str(), own * 100, peer * 100, ratio.c_str(),
                    converted ? "" : "  (no DOCX)");
        if (converted && !page.bold.empty()) {
            std::printf("    %-26s %s\n", "", StyleScore(page, DocxBody(docx, folder)).c_str());
        }
    }
    std::error_code ignored;
    if (std::getenv("QUALITY_BENCH_KEEP") == nullptr) {
        fs::remove_all(folder, ignored);
    } else {
        std::printf("The pages and their documents stay in %s\n", folder.c_str());
    }
    return failures == 0 ? 0 : 1;
}
