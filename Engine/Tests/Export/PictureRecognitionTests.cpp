// A page with a grey picture between two text columns through a conversion's
// recognition and export: the layout analysis is asked for pictures inside text
// columns, so the picture comes out as a picture block between the two columns'
// text blocks, and the text of both columns reaches the exported document. The
// page scanned keeps its picture in the DOCX at its place, and the page
// scanned without the picture gets none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ExportFixture.h"
#include "PageScan.h"
#include "ResultRenderer.h"
#include "Host/Blocks.h"
#include "ScannedPdf.h"
#include "TestPdfWriter.h"

namespace EngineTesting {

namespace {

constexpr int PageWidth = 595;
constexpr int PageHeight = 480;
constexpr int LinePitch = 15;
constexpr int ColumnTop = 48;
constexpr int LineCount = 24;
// The picture, in points from the top left corner.
constexpr int PictureLeft = 212;
constexpr int PictureTop = 96;
constexpr int PictureRight = 368;
constexpr int PictureBottom = 288;

// Lines of ordinary prose of a narrow column: words of different lengths, so
// that the gaps between words never line up into a white path down the column.
std::vector<std::string> ColumnLines(int seed) {
    static const char* const words[] = {"the",    "layout",  "of",     "a",      "page",   "holds", "text",
                                        "in",     "columns", "and",    "every",  "column", "reads", "from",
                                        "top",    "to",      "bottom", "before", "the",    "next",  "one",
                                        "starts", "on",      "its",    "right",  "side",   "with",  "lines"};
    const int wordCount = static_cast<int>(sizeof(words) / sizeof(words[0]));
    std::vector<std::string> lines;
    unsigned state = 2654435761u * static_cast<unsigned>(seed + 1);
    for (int i = 0; i < LineCount; i++) {
        std::string line;
        while (line.size() < 26) {
            state = state * 1664525u + 1013904223u;
            line += (line.empty() ? "" : " ") + std::string(words[(state >> 16) % wordCount]);
        }
        lines.push_back(line);
    }
    return lines;
}

// Two columns of Helvetica 10 at 36 and 394 points, and between them (unless
// left out) a photograph-like grey picture: small cells of smoothly changing
// grey, no white.
CTestPage ColumnsWithPicturePage(bool withPicture = true) {
    CTestPage page;
    page.width = PageWidth;
    page.height = PageHeight;
    std::string content;
    const int cell = 2;
    const double cx = (PictureLeft + PictureRight) / 2.0;
    const double cy = (PictureTop + PictureBottom) / 2.0;
    char buffer[96];
    for (int y = PictureTop; withPicture && y < PictureBottom; y += cell) {
        for (int x = PictureLeft; x < PictureRight; x += cell) {
            const double d = std::hypot(x - cx, y - cy);
            double shade = 120 + 60 * std::sin(d / 5.5) + 30 * std::cos((x - PictureLeft) / 10.0);
            shade = std::min(200.0, std::max(20.0, shade));
            std::snprintf(buffer, sizeof(buffer), "%.3f g %d %d %d %d re f\n", shade / 255, x, PageHeight - y - cell,
                          cell, cell);
            content += buffer;
        }
    }
    content += "0 g\n";
    const int lefts[] = {36, 394};
    for (int column = 0; column < 2; column++) {
        const std::vector<std::string> lines = ColumnLines(column * 5);
        for (int i = 0; i < LineCount; i++) {
            const int baseline = PageHeight - (ColumnTop + i * LinePitch);
            content += "BT /F1 10 Tf " + std::to_string(lefts[column]) + " " + std::to_string(baseline) + " Td (" +
                       lines[i] + ") Tj ET\n";
        }
    }
    page.content = content;
    return page;
}

// Drawings of fine lines beside a text column: the frames, rules and grids
// they make are no table, and the pieces of their lines no text.
enum class TFineLines { Engraving, Hatching, LineChart, LineChartWithKey };

// The drawing's place on its page, in points from the top left corner.
constexpr int DrawingLeft = 300;
constexpr int DrawingTop = 60;
constexpr int DrawingRight = 560;
constexpr int DrawingBottom = 300;

std::string Line(double x0, double y0, double x1, double y1) {
    char buffer[96];
    std::snprintf(buffer, sizeof(buffer), "%.1f %.1f m %.1f %.1f l S\n", x0, PageHeight - y0, x1, PageHeight - y1);
    return buffer;
}

// The next number below range of the drawing's sequence.
int Next(unsigned& state, int range) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 16) % static_cast<unsigned>(range));
}

// An engraving: a frame, outlines of round shapes shaded by slanted strokes,
// and long lines across.
std::string Engraving(unsigned& state) {
    const auto next = [&state](int range) { return Next(state, range); };
    std::string content = "0.5 w\n" + Line(DrawingLeft, DrawingTop, DrawingRight, DrawingTop) +
                          Line(DrawingRight, DrawingTop, DrawingRight, DrawingBottom) +
                          Line(DrawingRight, DrawingBottom, DrawingLeft, DrawingBottom) +
                          Line(DrawingLeft, DrawingBottom, DrawingLeft, DrawingTop) + "0.5 w\n";
    for (int shape = 0; shape < 5; shape++) {
        const int x0 = DrawingLeft + 10 + next(140);
        const int y0 = DrawingTop + 10 + next(130);
        const int w = 50 + next(60);
        const int h = 40 + next(50);
        const int steps = 24;
        for (int i = 0; i < steps; i++) {
            const double a = 2 * M_PI * i / steps;
            const double b = 2 * M_PI * (i + 1) / steps;
            content += Line(x0 + w / 2.0 * (1 + std::cos(a)), y0 + h / 2.0 * (1 + std::sin(a)),
                            x0 + w / 2.0 * (1 + std::cos(b)), y0 + h / 2.0 * (1 + std::sin(b)));
        }
        for (double x = x0; x < x0 + w; x += 1.5) {
            content += Line(x, y0 + h / 2.0, x + h * 0.3, y0 + h);
        }
    }
    for (int i = 0; i < 12; i++) {
        content +=
                Line(DrawingLeft + next(260), DrawingTop + next(240), DrawingLeft + next(260), DrawingTop + next(240));
    }
    return content;
}

// Overlapping fields of parallel rules, some across, some down, without a frame.
std::string Hatching(unsigned& state) {
    const auto next = [&state](int range) { return Next(state, range); };
    std::string content = "0.4 w\n";
    const int fields[4][4] = {{0, 0, 150, 110}, {110, 40, 260, 150}, {20, 120, 170, 240}, {140, 150, 260, 240}};
    for (int f = 0; f < 4; f++) {
        const int* r = fields[f];
        const int step = 2 + next(2);
        for (int t = 0; f % 2 == 0 && r[1] + t < r[3]; t += step) {
            content += Line(DrawingLeft + r[0], DrawingTop + r[1] + t, DrawingLeft + r[2], DrawingTop + r[1] + t);
        }
        for (int t = 0; f % 2 == 1 && r[0] + t < r[2]; t += step) {
            content += Line(DrawingLeft + r[0] + t, DrawingTop + r[1], DrawingLeft + r[0] + t, DrawingTop + r[3]);
        }
    }
    return content;
}

// A line chart: two jagged lines over a grey grid of fine rules, with the
// values written left of the grid; with a key, the names of the lines in a
// framed box inside the grid's top right corner, each beside a piece of its
// line.
std::string LineChart(unsigned& state, bool key) {
    const auto next = [&state](int range) { return Next(state, range); };
    const int left = DrawingLeft + 30;
    std::string content = "0.5 G 0.5 w\n";
    for (int i = 0; i <= 8; i++) {
        const double x = left + (DrawingRight - left) * i / 8.0;
        content += Line(x, DrawingTop, x, DrawingBottom);
    }
    for (int i = 0; i <= 5; i++) {
        const double y = DrawingTop + (DrawingBottom - DrawingTop) * i / 5.0;
        content += Line(left, y, DrawingRight, y);
        content += "BT /F1 7 Tf " + std::to_string(DrawingLeft) + " " + std::to_string(PageHeight - y - 2) + " Td (" +
                   std::to_string(50 * (5 - i)) + ") Tj ET\n";
    }
    content += "0 G 1.2 w\n";
    for (int series = 0; series < 2; series++) {
        double x = left;
        double y = DrawingTop + 20 + next(200);
        for (int i = 1; i <= 16; i++) {
            const double nextX = left + (DrawingRight - left) * i / 16.0;
            const double nextY = DrawingTop + 20 + next(200);
            content += Line(x, y, nextX, nextY);
            x = nextX;
            y = nextY;
        }
    }
    if (key) {
        const int keyLeft = DrawingRight - 80;
        const int keyTop = DrawingTop + 8;
        content += "1 g " + std::to_string(keyLeft) + " " + std::to_string(PageHeight - keyTop - 34) +
                   " 72 34 re f 0.5 w " + std::to_string(keyLeft) + " " + std::to_string(PageHeight - keyTop - 34) +
                   " 72 34 re S 0 g\n";
        const char* names[2] = {"Rents", "Wages"};
        for (int series = 0; series < 2; series++) {
            const int y = keyTop + 12 + 14 * series;
            content += Line(keyLeft + 4, y - 3, keyLeft + 24, y - 3);
            content += "BT /F1 9 Tf " + std::to_string(keyLeft + 30) + " " + std::to_string(PageHeight - y) + " Td (" +
                       names[series] + ") Tj ET\n";
        }
    }
    return content;
}

// The column of prose at the left and the drawing beside it.
CTestPage FineLinesPage(TFineLines kind) {
    CTestPage page;
    page.width = PageWidth;
    page.height = PageHeight;
    unsigned state = 12345u + static_cast<unsigned>(kind);
    std::string content = kind == TFineLines::Engraving  ? Engraving(state)
                          : kind == TFineLines::Hatching ? Hatching(state)
                                                         : LineChart(state, kind == TFineLines::LineChartWithKey);
    content += "0 g\n";
    const std::vector<std::string> lines = ColumnLines(3);
    for (int i = 0; i < LineCount; i++) {
        content += "BT /F1 10 Tf 36 " + std::to_string(PageHeight - (ColumnTop + i * LinePitch)) + " Td (" + lines[i] +
                   ") Tj ET\n";
    }
    page.content = content;
    return page;
}

// The picture blocks of the page's layout, and its text blocks' rectangles.
std::vector<OxObj::CRect> BlocksOfPage(IBatchPage* page, bool pictures) {
    std::vector<OxObj::CRect> rects;
    ILABlockList* blocks = page->GetLayoutPage()->GetLayout()->GetBlocks();
    for (int i = 0; i < blocks->GetCount(); i++) {
        ILABlock* block = blocks->GetItem(i);
        const bool isPicture = dynamic_cast<ILAPictureBlock*>(block) != nullptr;
        if (pictures ? isPicture : dynamic_cast<ILATextBlock*>(block) != nullptr) {
            rects.push_back(block->GetRegion()->GetBoundingRect());
        }
    }
    return rects;
}

// No text block of the page's layout meets the rectangle.
void ExpectNoTextBlockMeets(IBatchPage* page, const OxObj::CRect& rect) {
    for (const OxObj::CRect& text : BlocksOfPage(page, false)) {
        OxObj::CRect common;
        EXPECT_FALSE(common.Intersect(text, rect))
                << "a text block at " << text.left << "," << text.top << "," << text.right << "," << text.bottom;
    }
}

// The number in the XML after the first occurrence of key at or after from.
long NumberAfter(const std::string& xml, const std::string& key, size_t from = 0) {
    const size_t at = xml.find(key, from);
    return at == std::string::npos ? -1 : std::atol(xml.c_str() + at + key.size());
}

} // namespace

// The page scanned (a grey JPEG page at 200 dpi) through recognition and the
// DOCX export: the picture is one picture block, no text block reaches into
// it, and the document holds its pixels in a media part, anchored where the
// page has the picture and as large, within 5 % of the page's size.
TEST(PictureRecognition, AScannedPhotographIsOnePictureAtItsPlaceInTheDocxAndNeverText) {
    CScratchFolder scans;
    WritePdf(scans.File("page.pdf"), {ColumnsWithPicturePage()});
    WriteScan(scans.File("page.pdf"), scans.File("scan.pdf"), 200);
    CExportFixture fixture(scans.File("scan.pdf"));
    fixture.Batch()->GetOptions()->GetExportParams()->GetWordProcessorGroup()->SetLayoutValue(ELV_WordLayout);
    ASSERT_EQ(fixture.RecognizeInEnglish(), 0u);
    const double scale = fixture.Page(0)->GetResolution() / 72.0;
    const std::vector<OxObj::CRect> pictures = BlocksOfPage(fixture.Page(0), true);
    ASSERT_EQ(pictures.size(), 1u);
    const OxObj::CRect& picture = pictures.front();
    const double tolerance = 6 * scale;
    EXPECT_NEAR(picture.left, PictureLeft * scale, tolerance);
    EXPECT_NEAR(picture.top, PictureTop * scale, tolerance);
    EXPECT_NEAR(picture.right, PictureRight * scale, tolerance);
    EXPECT_NEAR(picture.bottom, PictureBottom * scale, tolerance);
    ExpectNoTextBlockMeets(fixture.Page(0), picture);

    const std::string path = fixture.File("scan.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    const auto parts = ReadPackage(path);
    ASSERT_EQ(parts.count("word/media/picture1.png"), 1u);
    EXPECT_EQ(parts.count("word/media/picture2.png"), 0u);
    const std::string& document = parts.at("word/document.xml");
    ASSERT_EQ(Count(document, "<w:drawing>"), 1);
    // English Metric Units: 914400 an inch, 12700 a point.
    const double emuPerPoint = 12700;
    const double widthSlack = 0.05 * PageWidth * emuPerPoint;
    const double heightSlack = 0.05 * PageHeight * emuPerPoint;
    // A picture as wide as its column stands in the flow at its place; one
    // that leaves room beside it is anchored at its place on the page.
    const size_t anchor = document.find("<wp:anchor");
    const size_t drawing = anchor != std::string::npos ? anchor : document.find("<wp:inline");
    ASSERT_NE(drawing, std::string::npos) << "the picture is neither anchored nor in the flow";
    if (anchor != std::string::npos) {
        EXPECT_NEAR(NumberAfter(document, "<wp:positionH relativeFrom=\"page\"><wp:posOffset>", anchor),
                    PictureLeft * emuPerPoint, widthSlack);
        EXPECT_NEAR(NumberAfter(document, "<wp:positionV relativeFrom=\"page\"><wp:posOffset>", anchor),
                    PictureTop * emuPerPoint, heightSlack);
    }
    EXPECT_NEAR(NumberAfter(document, "<wp:extent cx=\"", drawing), (PictureRight - PictureLeft) * emuPerPoint,
                widthSlack);
    EXPECT_NEAR(NumberAfter(document, "\" cy=\"", document.find("<wp:extent", drawing)),
                (PictureBottom - PictureTop) * emuPerPoint, heightSlack);
    // The body text holds both columns and no words read off the picture:
    // every word is one of the columns' words.
    const std::string words = WordsOf(TextsOf(document, "w:t"));
    const std::string columns = " " + WordsOf([] {
                                    std::string all;
                                    for (int seed : {0, 5}) {
                                        for (const std::string& line : ColumnLines(seed)) {
                                            all += line + "|";
                                        }
                                    }
                                    return all;
                                }()) +
                                " ";
    int strangers = 0;
    std::string strange;
    size_t start = 0;
    while (start < words.size()) {
        const size_t end = std::min(words.find(' ', start), words.size());
        const std::string word = words.substr(start, end - start);
        if (!word.empty() && columns.find(" " + word + " ") == std::string::npos) {
            strangers++;
            strange += " " + word;
        }
        start = end + 1;
    }
    // A misread letter of the columns may make a word of its own; the
    // picture's grey read as text would make many.
    EXPECT_LE(strangers, 4) << strange;
}

// Pages without a picture get none: the same columns scanned without the
// picture, and the scanned sample's pages.
TEST(PictureRecognition, ScannedPagesWithoutPicturesGetNoPictureBlock) {
    CScratchFolder scans;
    WritePdf(scans.File("page.pdf"), {ColumnsWithPicturePage(false)});
    WriteScan(scans.File("page.pdf"), scans.File("scan.pdf"), 200);
    for (const std::string& pdf : {scans.File("scan.pdf"), std::string(CALVEX_SAMPLES_DIR) + "/scanned.pdf"}) {
        SCOPED_TRACE(pdf);
        CExportFixture fixture(pdf);
        ASSERT_EQ(fixture.RecognizeInEnglish(), 0u);
        for (const OxObj::CPtr<IBatchPage>& page : fixture.AllPages()) {
            EXPECT_TRUE(BlocksOfPage(page.Get(), true).empty());
            EXPECT_FALSE(BlocksOfPage(page.Get(), false).empty());
        }
        const std::string path = fixture.File("scan.docx");
        ASSERT_EQ(fixture.Export(3, path), 0u);
        EXPECT_EQ(Count(ReadPackage(path).at("word/document.xml"), "<w:drawing>"), 0);
    }
}

struct CFineLinesCase {
    const char* name;
    TFineLines kind;
    int dpi;
};

void PrintTo(const CFineLinesCase& c, std::ostream* os) { *os << c.name; }

class FineLinesTest : public ::testing::TestWithParam<CFineLinesCase> {};

// A drawing of fine lines beside a column, scanned, through a conversion's
// recognition and the DOCX export: it is one picture where it stands, no
// table, and no text is read off it.
TEST_P(FineLinesTest, ADrawingOfFineLinesIsAPictureNeitherTableNorText) {
    CScratchFolder scans;
    WritePdf(scans.File("page.pdf"), {FineLinesPage(GetParam().kind)});
    WriteScan(scans.File("page.pdf"), scans.File("scan.pdf"), GetParam().dpi);
    CExportFixture fixture(scans.File("scan.pdf"));
    fixture.Batch()->GetOptions()->GetExportParams()->GetWordProcessorGroup()->SetLayoutValue(ELV_WordLayout);
    ASSERT_EQ(fixture.RecognizeInEnglish(), 0u);
    const double scale = fixture.Page(0)->GetResolution() / 72.0;
    const OxObj::CRect drawing(static_cast<int>(DrawingLeft * scale), static_cast<int>(DrawingTop * scale),
                               static_cast<int>(DrawingRight * scale), static_cast<int>(DrawingBottom * scale));
    ILABlockList* blocks = fixture.Page(0)->GetLayoutPage()->GetLayout()->GetBlocks();
    std::string found;
    for (int i = 0; i < blocks->GetCount(); i++) {
        const OxObj::CRect rect = blocks->GetItem(i)->GetRegion()->GetBoundingRect();
        found += " " + std::to_string(blocks->GetItem(i)->GetKind()) + "[" + std::to_string(rect.left) + "," +
                 std::to_string(rect.top) + "," + std::to_string(rect.right) + "," + std::to_string(rect.bottom) + "]";
        EXPECT_EQ(dynamic_cast<ILATableBlock*>(blocks->GetItem(i)), nullptr) << "a table block";
    }
    SCOPED_TRACE(found);
    const std::vector<OxObj::CRect> pictures = BlocksOfPage(fixture.Page(0), true);
    ASSERT_EQ(pictures.size(), 1u);
    OxObj::CRect common;
    ASSERT_TRUE(common.Intersect(pictures.front(), drawing));
    EXPECT_GE(static_cast<double>(common.Width()) * common.Height(),
              0.5 * static_cast<double>(drawing.Width()) * drawing.Height());
    // No text block meets the drawing (of the chart: its grid; the values
    // beside the grid are text).
    OxObj::CRect lines = drawing;
    if (GetParam().kind == TFineLines::LineChart || GetParam().kind == TFineLines::LineChartWithKey) {
        lines.left = static_cast<int>((DrawingLeft + 30) * scale);
    }
    ExpectNoTextBlockMeets(fixture.Page(0), lines);

    const std::string path = fixture.File("scan.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    const std::string document = ReadPackage(path).at("word/document.xml");
    EXPECT_EQ(Count(document, "<w:drawing>"), 1);
    EXPECT_EQ(Count(document, "<w:tbl>"), 0);
}

INSTANTIATE_TEST_SUITE_P(EngravingHatchingLineChart, FineLinesTest,
                         ::testing::Values(CFineLinesCase{"Engraving150", TFineLines::Engraving, 150},
                                           CFineLinesCase{"Engraving300", TFineLines::Engraving, 300},
                                           CFineLinesCase{"Hatching150", TFineLines::Hatching, 150},
                                           CFineLinesCase{"Hatching300", TFineLines::Hatching, 300},
                                           CFineLinesCase{"LineChart150", TFineLines::LineChart, 150},
                                           CFineLinesCase{"LineChart300", TFineLines::LineChart, 300},
                                           CFineLinesCase{"LineChartWithKey200", TFineLines::LineChartWithKey, 200},
                                           CFineLinesCase{"LineChartWithKey300", TFineLines::LineChartWithKey, 300}),
                         [](const ::testing::TestParamInfo<CFineLinesCase>& info) { return info.param.name; });

TEST(PictureRecognition, APictureBetweenTwoColumnsStaysAPictureBlockBetweenTheirTextBlocks) {
    CExportFixture fixture({ColumnsWithPicturePage()});
    ASSERT_EQ(fixture.RecognizeInEnglish(), 0u);

    ILABlockList* blocks = fixture.Page(0)->GetLayoutPage()->GetLayout()->GetBlocks();
    const double scale = fixture.Page(0)->GetResolution() / 72.0;
    int pictureIndex = -1;
    std::string found;
    for (int i = 0; i < blocks->GetCount(); i++) {
        const OxObj::CRect rect = blocks->GetItem(i)->GetRegion()->GetBoundingRect();
        found += " " + std::to_string(blocks->GetItem(i)->GetKind()) + "[" + std::to_string(rect.left) + "," +
                 std::to_string(rect.top) + "," + std::to_string(rect.right) + "," + std::to_string(rect.bottom) + "]";
        if (dynamic_cast<ILAPictureBlock*>(blocks->GetItem(i)) != nullptr) {
            ASSERT_EQ(pictureIndex, -1) << "a second picture block:" << found;
            pictureIndex = i;
        }
    }
    SCOPED_TRACE(found);
    ASSERT_GE(pictureIndex, 0);
    const OxObj::CRect picture = blocks->GetItem(pictureIndex)->GetRegion()->GetBoundingRect();
    const int tolerance = static_cast<int>(6 * scale);
    EXPECT_NEAR(picture.left, PictureLeft * scale, tolerance);
    EXPECT_NEAR(picture.right, PictureRight * scale, tolerance);
    EXPECT_NEAR(picture.top, PictureTop * scale, tolerance);
    EXPECT_NEAR(picture.bottom, PictureBottom * scale, tolerance);
    int leftTexts = 0;
    int rightTexts = 0;
    for (int i = 0; i < blocks->GetCount(); i++) {
        if (dynamic_cast<ILATextBlock*>(blocks->GetItem(i)) == nullptr) {
            continue;
        }
        const OxObj::CRect rect = blocks->GetItem(i)->GetRegion()->GetBoundingRect();
        if (rect.right <= picture.left) {
            leftTexts++;
            EXPECT_LT(i, pictureIndex);
        } else if (rect.left >= picture.right) {
            rightTexts++;
            EXPECT_GT(i, pictureIndex);
        } else {
            ADD_FAILURE() << "text block " << i << " overlaps the picture's columns";
        }
    }
    EXPECT_GT(leftTexts, 0);
    EXPECT_GT(rightTexts, 0);

    const std::string path = fixture.File("columns.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    const auto parts = ReadPackage(path);
    ASSERT_TRUE(parts.count("word/document.xml"));
    std::string text = TextsOf(parts.at("word/document.xml"), "w:t");
    // The runs of a line joined again.
    text.erase(std::remove(text.begin(), text.end(), '|'), text.end());
    // The first and the last line of each column, the left column first.
    const std::vector<std::string> left = ColumnLines(0);
    const std::vector<std::string> right = ColumnLines(5);
    ExpectInOrder(text, {left.front(), left.back(), right.front(), right.back()});
}


// A real scan: an A4 page made with LibreOffice (a title, a byline, a colour
// photograph 16 cm wide across the page, its caption, three justified
// columns), rendered at 200 dpi, turned -1.1 degrees, blurred, with grey
// noise, stored as JPEG. The page is read at 300 dpi and straightened, and
// there the columns below the photograph read its lower left part as text:
// the picture block held the helmet at its right alone and the DOCX a
// quarter of the photograph. The photograph is one picture block where it
// stands, no text block reaches into it, and the DOCX holds it whole at its
// size, within 5 % of the page's.
TEST(PictureRecognition, APhotographAcrossThreeColumnsOfARealScanIsOnePictureInTheDocx) {
    CExportFixture fixture(std::string(CALVEX_SAMPLES_DIR) + "/layout/photograph-across-three-columns-scan.pdf");
    ASSERT_EQ(fixture.RecognizeInEnglish(), 0u);
    const double dpi = fixture.Page(0)->GetResolution();
    Image::IImageDocument* image = fixture.Page(0)->GetLayoutPage()->GetImageDocument();
    const double pageWidth = image->GetWidth();
    const double pageHeight = image->GetHeight();
    // The photograph on the page as LibreOffice drew it, in inches.
    const double left = 0.98 * dpi;
    const double top = 1.79 * dpi;
    const double right = 7.29 * dpi;
    const double bottom = 4.17 * dpi;
    const std::vector<OxObj::CRect> pictures = BlocksOfPage(fixture.Page(0), true);
    ASSERT_EQ(pictures.size(), 1u);
    const OxObj::CRect& picture = pictures.front();
    EXPECT_NEAR(picture.left, left, 0.05 * pageWidth);
    EXPECT_NEAR(picture.right, right, 0.05 * pageWidth);
    EXPECT_NEAR(picture.top, top, 0.05 * pageHeight);
    EXPECT_NEAR(picture.bottom, bottom, 0.05 * pageHeight);
    ExpectNoTextBlockMeets(fixture.Page(0), picture);

    const std::string path = fixture.File("scan.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    const auto parts = ReadPackage(path);
    const std::string& document = parts.at("word/document.xml");
    ASSERT_EQ(Count(document, "<w:drawing>"), 1);
    const double emuPerPixel = 914400 / dpi;
    const size_t anchor = document.find("<wp:anchor");
    const size_t drawing = anchor != std::string::npos ? anchor : document.find("<wp:inline");
    ASSERT_NE(drawing, std::string::npos);
    if (anchor != std::string::npos) {
        EXPECT_NEAR(NumberAfter(document, "<wp:positionH relativeFrom=\"page\"><wp:posOffset>", anchor),
                    left * emuPerPixel, 0.05 * pageWidth * emuPerPixel);
        EXPECT_NEAR(NumberAfter(document, "<wp:positionV relativeFrom=\"page\"><wp:posOffset>", anchor),
                    top * emuPerPixel, 0.05 * pageHeight * emuPerPixel);
    }
    EXPECT_NEAR(NumberAfter(document, "<wp:extent cx=\"", drawing), (right - left) * emuPerPixel,
                0.05 * pageWidth * emuPerPixel);
    EXPECT_NEAR(NumberAfter(document, "\" cy=\"", document.find("<wp:extent", drawing)), (bottom - top) * emuPerPixel,
                0.05 * pageHeight * emuPerPixel);
}

// A report page scanned in black and white at 300 dpi, a little skewed: a bar
// chart across the page (its title over its frame, its years under its axis,
// its caption under them) and, in the second of two columns, a thresholded
// photograph with its caption. The DOCX holds both pictures, the photograph
// at its place and as large; the chart takes in its title and its years, so
// that the document shows them with it and the title is no paragraph of the
// body (the caption stays one); and the page comes out as one page.
TEST(PictureRecognition, AReportScannedInBlackAndWhiteKeepsItsChartWholeAndItsPhotograph) {
    CExportFixture fixture(std::string(CALVEX_SAMPLES_DIR) +
                           "/layout/report-with-a-chart-and-a-photograph-black-and-white-scan.pdf");
    ASSERT_EQ(fixture.RecognizeInEnglish(), 0u);
    const double dpi = fixture.Page(0)->GetResolution();
    Image::IImageDocument* image = fixture.Page(0)->GetLayoutPage()->GetImageDocument();
    const double pageWidth = image->GetWidth();
    const double pageHeight = image->GetHeight();
    // On the page straightened, in pixels: the chart from its title's top to
    // its years' foot, and the photograph.
    const double chartTop = 438;
    const double chartBottom = 1126;
    const OxObj::CRect photograph(1321, 1321, 2151, 1866);

    const std::string path = fixture.File("report.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    const std::string document = ReadPackage(path).at("word/document.xml");
    ASSERT_EQ(Count(document, "<w:drawing>"), 2);
    // English Metric Units: 914400 an inch.
    const double emuPerPixel = 914400 / dpi;
    const size_t chart = document.find("<w:drawing>");
    EXPECT_GE(NumberAfter(document, "\" cy=\"", document.find("<wp:extent", chart)),
              0.95 * (chartBottom - chartTop) * emuPerPixel);
    const size_t photo = document.find("<w:drawing>", chart + 1);
    EXPECT_NEAR(NumberAfter(document, "<wp:extent cx=\"", photo), photograph.Width() * emuPerPixel,
                0.05 * pageWidth * emuPerPixel);
    EXPECT_NEAR(NumberAfter(document, "\" cy=\"", document.find("<wp:extent", photo)),
                photograph.Height() * emuPerPixel, 0.05 * pageHeight * emuPerPixel);
    if (const size_t anchor = document.find("<wp:anchor", photo); anchor < document.find("</w:drawing>", photo)) {
        EXPECT_NEAR(NumberAfter(document, "<wp:positionH relativeFrom=\"page\"><wp:posOffset>", anchor),
                    photograph.left * emuPerPixel, 0.05 * pageWidth * emuPerPixel);
        EXPECT_NEAR(NumberAfter(document, "<wp:positionV relativeFrom=\"page\"><wp:posOffset>", anchor),
                    photograph.top * emuPerPixel, 0.05 * pageHeight * emuPerPixel);
    }
    const std::string words = WordsOf(TextsOf(document, "w:t"));
    EXPECT_EQ(Count(words, "pairs counted"), 1) << words;
    EXPECT_NE(words.find("Figure 1"), std::string::npos) << words;
    EXPECT_NE(words.find("keeps the boat house"), std::string::npos) << words;
    if (CResultRenderer::CanRender(path)) {
        const CRenderedResult rendered = CResultRenderer::Render(path, path + ".rendered");
        EXPECT_EQ(rendered.Error, "");
        EXPECT_EQ(rendered.PageCount, 1);
    }
}


namespace {

// The grey levels and the colour of a picture's pixels.
struct CPixelLook {
    double Mean = 0;
    double Deviation = 0;
    // How much redder than blue the pixels are on average: a warm tint.
    double Warmth = 0;
    bool Colour = false;
};

// The look of the rectangle of the picture (8-bit grey or 32-bit colour).
CPixelLook LookOf(PIX* pix, const OxObj::CRect& rect) {
    CPixelLook look;
    look.Colour = pixGetDepth(pix) == 32;
    double sum = 0, squares = 0, warmth = 0;
    long count = 0;
    for (int y = std::max(0, rect.top); y < std::min<int>(rect.bottom, pixGetHeight(pix)); y++) {
        for (int x = std::max(0, rect.left); x < std::min<int>(rect.right, pixGetWidth(pix)); x++) {
            l_int32 red = 0, green = 0, blue = 0;
            if (look.Colour) {
                pixGetRGBPixel(pix, x, y, &red, &green, &blue);
            } else {
                l_uint32 value = 0;
                pixGetPixel(pix, x, y, &value);
                red = green = blue = static_cast<l_int32>(value);
            }
            const double luma = 0.299 * red + 0.587 * green + 0.114 * blue;
            sum += luma;
            squares += luma * luma;
            warmth += red - blue;
            count++;
        }
    }
    if (count > 0) {
        look.Mean = sum / count;
        look.Deviation = std::sqrt(std::max(0.0, squares / count - look.Mean * look.Mean));
        look.Warmth = warmth / count;
    }
    return look;
}

// A scan of the two columns with the picture's grey g (from the drawn page)
// set to base + g x span / 255 (paler and flatter, or spread wider), and in
// colour tinted warm (a beige marble, a sepia print) by tint on red and -tint
// on blue; the rest of the page squeezed between ink and paper (a dim scan).
struct CScanLook {
    int Base;
    int Span;
    int Tint;
    int Ink = 0;
    int Paper = 255;
};

CPix ScanWithPicture(const std::string& pdf, int dpi, const OxObj::CRect& picture, const CScanLook& look) {
    CPix grey = RenderGreyPage(pdf, dpi);
    if (!grey) {
        return nullptr;
    }
    CPix scan(look.Tint != 0 ? pixConvertTo32(grey.get()) : pixCopy(nullptr, grey.get()));
    for (int y = 0; y < pixGetHeight(grey.get()); y++) {
        for (int x = 0; x < pixGetWidth(grey.get()); x++) {
            l_uint32 value = 0;
            pixGetPixel(grey.get(), x, y, &value);
            const bool inside = x >= picture.left && x < picture.right && y >= picture.top && y < picture.bottom;
            const int level =
                    std::min(255, inside ? look.Base + static_cast<int>(value) * look.Span / 255
                                         : look.Ink + static_cast<int>(value) * (look.Paper - look.Ink) / 255);
            const int tint = inside ? look.Tint : 0;
            if (look.Tint != 0) {
                pixSetRGBPixel(scan.get(), x, y, std::min(255, level + tint), level, std::max(0, level - tint));
            } else {
                pixSetPixel(scan.get(), x, y, static_cast<l_uint32>(level));
            }
        }
    }
    return scan;
}

} // namespace

// A pale or low-contrast picture on a scanned page of white paper and black
// ink comes out in the DOCX as the page shows it: no stretch of its own
// darkest and lightest pixel to black and white (which made a pale marble
// dark and blotchy), and a colour scan's warm tint stays in colour.
TEST(PictureRecognition, AScannedPictureKeepsThePagesLevelsAndColourInTheDocx) {
    struct CCase {
        const char* Name;
        CScanLook Look;
    };
    const CCase cases[] = {
            {"pale warm marble on a colour scan", {150, 90, 9}},
            {"low-contrast photocopy on a grey scan", {100, 90, 0}},
            // The page's ink and paper would stretch it past black and white.
            {"photograph spread from black to white on a dim grey scan", {0, 320, 0, 70, 200}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.Name);
        CScratchFolder scans;
        WritePdf(scans.File("page.pdf"), {ColumnsWithPicturePage()});
        constexpr int dpi = 200;
        const double scale = dpi / 72.0;
        const OxObj::CRect drawn(static_cast<int>(PictureLeft * scale), static_cast<int>(PictureTop * scale),
                                 static_cast<int>(PictureRight * scale), static_cast<int>(PictureBottom * scale));
        CPix scan = ScanWithPicture(scans.File("page.pdf"), dpi, drawn, c.Look);
        ASSERT_TRUE(scan);
        WritePicturePdf(scans.File("scan.pdf"), scan.get(), dpi);
        CExportFixture fixture(scans.File("scan.pdf"));
        fixture.Batch()->GetOptions()->GetExportParams()->GetWordProcessorGroup()->SetLayoutValue(ELV_WordLayout);
        ASSERT_EQ(fixture.RecognizeInEnglish(), 0u);
        ASSERT_EQ(BlocksOfPage(fixture.Page(0), true).size(), 1u);
        const std::string path = fixture.File("scan.docx");
        ASSERT_EQ(fixture.Export(3, path), 0u);
        const auto parts = ReadPackage(path);
        ASSERT_EQ(parts.count("word/media/picture1.png"), 1u);
        const std::string& file = parts.at("word/media/picture1.png");
        CPix exported(pixReadMem(reinterpret_cast<const l_uint8*>(file.data()), file.size()));
        ASSERT_TRUE(exported);
        // The middle of both, clear of the picture block's edges.
        const auto middle = [](PIX* pix, const OxObj::CRect& rect) {
            const int dx = rect.Width() / 5, dy = rect.Height() / 5;
            return LookOf(pix, OxObj::CRect(rect.left + dx, rect.top + dy, rect.right - dx, rect.bottom - dy));
        };
        const CPixelLook page = middle(scan.get(), drawn);
        const CPixelLook picture =
                middle(exported.get(), OxObj::CRect(0, 0, pixGetWidth(exported.get()), pixGetHeight(exported.get())));
        EXPECT_NEAR(picture.Mean, page.Mean, 8);
        EXPECT_NEAR(picture.Deviation, page.Deviation, 0.25 * page.Deviation);
        EXPECT_EQ(picture.Colour, c.Look.Tint != 0);
        EXPECT_NEAR(picture.Warmth, page.Warmth, 4);
    }
}

} // namespace EngineTesting
