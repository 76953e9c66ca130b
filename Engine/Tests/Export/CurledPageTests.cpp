// A curled book page: its lines of text bend as the page curves, drawn as a
// smooth vertical displacement of the scan's columns. The conversion finds
// the bend and straightens the lines before it reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "CharacterErrorRate.h"
#include "ExportFixture.h"
#include "PagePreparation.h"
#include "RecognizeStage.h"
#include "ScannedPdf.h"

namespace EngineTesting {

namespace {

// Moves each column of the grey picture down by depth pixels times the
// square of its distance from the middle (0 in the middle, 1 at the edges):
// the lines rise towards the page's middle like those of a curled page.
void Curl(PIX* pix, double depth) {
    const int width = static_cast<int>(pixGetWidth(pix));
    const int height = static_cast<int>(pixGetHeight(pix));
    const int wpl = pixGetWpl(pix);
    l_uint32* data = pixGetData(pix);
    std::vector<l_uint8> column(static_cast<size_t>(height));
    for (int x = 0; x < width; x++) {
        const double from = (x - width / 2.0) / (width / 2.0);
        const double shift = depth * from * from;
        for (int y = 0; y < height; y++) {
            column[static_cast<size_t>(y)] = static_cast<l_uint8>(GET_DATA_BYTE(data + y * wpl, x));
        }
        for (int y = 0; y < height; y++) {
            // Linear between the two source rows, so the bend stays smooth.
            const double source = y - shift;
            const int above = static_cast<int>(std::floor(source));
            const double part = source - above;
            const auto at = [&](int row) {
                return row < 0 || row >= height ? 255.0 : column[static_cast<size_t>(row)];
            };
            const double value = at(above) * (1 - part) + at(above + 1) * part;
            SET_DATA_BYTE(data + y * wpl, x, static_cast<l_uint32>(std::lround(value)));
        }
    }
}

// The page of 30 lines of prose scanned at 300 dpi and curled to the depth
// (pixels at the page's edges; 0: flat), converted to DOCX: whether its lines
// were found bent, and the document's character error rate.
struct CCurledResult {
    bool bent = false;
    double rate = 1;
};

CCurledResult ConvertCurled(double depth) {
    std::string expected;
    const CTestPage page = ProsePage(30, 40, 70, 11, 760, 22, expected);
    CScratchFolder scans;
    WritePdf(scans.File("page.pdf"), {page});
    WriteScan(scans.File("page.pdf"), scans.File("scan.pdf"), 300, 0, 0, [depth](PIX* pix) { Curl(pix, depth); });
    CExportFixture fixture(scans.File("scan.pdf"));
    CCurledResult result;
    result.bent = Engine::IsBentPage(Engine::FindLineBend(fixture.Page(0)->GetLayoutPage()->GetImageDocument()), 300);
    EXPECT_EQ(fixture.RecognizeInEnglish(), 0u);
    const std::string path = fixture.File("page.docx");
    EXPECT_EQ(fixture.Export(3, path), 0u);
    const std::string text = WordsOf(TextsOf(ReadPackage(path).at("word/document.xml"), "w:t"));
    result.rate = EngineHost::Testing::CharacterErrorRate(expected, text);
    return result;
}

// The scan of a page of 55 lines of prose 12 points apart curled to the
// depth, written into the folder.
std::string CloseLinesCurled(CScratchFolder& scans, double depth) {
    std::string expected;
    const CTestPage page = ProsePage(55, 40, 70, 11, 760, 12, expected);
    const std::string name = "close-lines-" + std::to_string(static_cast<int>(depth));
    WritePdf(scans.File(name + ".pdf"), {page});
    WriteScan(scans.File(name + ".pdf"), scans.File(name + "-scan.pdf"), 300, 0, 0,
              [depth](PIX* pix) { Curl(pix, depth); });
    return scans.File(name + "-scan.pdf");
}

} // namespace

// The preparation first measures a page's lines at a quarter of the
// resolution and leaves a page that is plainly flat there alone: over flat,
// shallow (just under the bend worth straightening) and deep curls of a page
// of lines set close (a point apart: deeply curled, they run together at a
// quarter of the resolution) it straightens exactly the pages whose lines
// the measure at half the resolution finds bent.
TEST(CurledPage, ThePreparationStraightensThePagesTheFullMeasureFindsBent) {
    CScratchFolder scans;
    OxObj::CPtr<IDocumentAnalyzer> analyzer = Engine::CRecognizeStage::CreateAnalyzer();
    for (const double depth : {0.0, 60.0, 100.0, 160.0}) {
        SCOPED_TRACE(depth);
        CExportFixture fixture(CloseLinesCurled(scans, depth));
        IAnalysisPage* page = fixture.Page(0)->GetLayoutPage();
        const bool bent = Engine::IsBentPage(Engine::FindLineBend(page->GetImageDocument()), 300);
        EXPECT_EQ(bent, depth >= 100);
        EXPECT_EQ(Engine::StraightenBentLines(page, analyzer.Get()), bent);
    }
}

// The lines of a page curled 160 pixels deep at its edges (their middles
// stand about 95 pixels, a line's pitch, off their ends) are found bent and
// straightened before the page is read; a flat page is read as it is.
TEST(CurledPage, ItsBentLinesAreReadStraight) {
    const CCurledResult curled = ConvertCurled(160);
    EXPECT_TRUE(curled.bent);
    EXPECT_LE(curled.rate, 0.02);
    const CCurledResult flat = ConvertCurled(0);
    EXPECT_FALSE(flat.bent);
    EXPECT_LE(flat.rate, 0.02);
}

} // namespace EngineTesting
