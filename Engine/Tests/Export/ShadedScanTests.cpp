// A scanned book page with a coarse-grained binding shade down its left
// margin, saved as a grey JPEG over an A4 page the way a scanner writes it,
// converts to a DOCX that holds the page's text and nothing read from the
// shade. The engine reads such a page from the scan's own pixels: a render of
// them shifts the shade's grain by a fraction of a pixel, after which the
// shade came out as lines of junk down the margin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CharacterErrorRate.h"
#include "DrawnShades.h"
#include "ExportFixture.h"
#include "ScannedPdf.h"

namespace EngineTesting {

namespace {

// An A4 page (595 x 842 points) of Helvetica 12 beside the shade: a title
// line, a paragraph of six lines and one of three, a blank line after each.
CTestPage BookPage(std::vector<std::string>& lines) {
    CTestPage page{595, 842, "", false};
    page.content = "0 g BT /F1 12 Tf 15 TL 78 775 Td\n";
    const int paragraphs[] = {1, 6, 3};
    int seed = 0;
    for (const int count : paragraphs) {
        for (int line = 0; line < count; line++) {
            lines.push_back(ScanProseLine(seed++, count == 1 ? 30 : 74));
            page.content += "(" + lines.back() + ") Tj T*\n";
        }
        page.content += "T*\n";
    }
    page.content += "ET\n";
    return page;
}

} // namespace

TEST(ShadedScan, ABookScanWithACoarseGrainedBindingShadeConvertsToItsTextAlone) {
    std::vector<std::string> lines;
    CScratchFolder scans;
    WritePdf(scans.File("book.pdf"), {BookPage(lines)});
    // The shade from near the left edge to 268 pixels at the top, 291 at the foot;
    // the text begins at 325 pixels.
    WriteScan(scans.File("book.pdf"), scans.File("scan.pdf"), 300, 0, 0, [](PIX* pix) {
        const auto rows = [pix](int y) {
            return reinterpret_cast<std::uint8_t*>(pixGetData(pix) + static_cast<size_t>(y) * pixGetWpl(pix));
        };
        // Leptonica keeps a grey row's bytes in 32-bit words: the shade is
        // drawn into plain rows and then set byte by byte.
        std::vector<std::vector<std::uint8_t>> drawn(pixGetHeight(pix));
        for (int y = 0; y < pixGetHeight(pix); y++) {
            drawn[y].resize(pixGetWidth(pix));
            for (int x = 0; x < pixGetWidth(pix); x++) {
                drawn[y][x] = static_cast<std::uint8_t>(GET_DATA_BYTE(rows(y), x));
            }
        }
        HostTesting::DrawFadingBindingShade([&](int y) { return drawn[y].data(); }, pixGetWidth(pix), pixGetHeight(pix),
                                            14, 268, 291, {20, 3});
        for (int y = 0; y < pixGetHeight(pix); y++) {
            for (int x = 0; x < pixGetWidth(pix); x++) {
                SET_DATA_BYTE(rows(y), x, drawn[y][x]);
            }
        }
    });
    CExportFixture fixture(scans.File("scan.pdf"));
    ASSERT_EQ(fixture.RecognizeInEnglish(), 0u);
    const std::string path = fixture.File("book.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    const std::string read = WordsOf(TextsOf(ReadPackage(path).at("word/document.xml"), "w:t"));
    std::string expected;
    for (const std::string& line : lines) {
        expected += (expected.empty() ? "" : " ") + line;
    }
    EXPECT_LE(EngineHost::Testing::CharacterErrorRate(expected, read), 0.02) << read;
}

} // namespace EngineTesting
