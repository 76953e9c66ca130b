// Scans at resolutions far from the page resolution: a 2400 dpi archive scan
// and a fax page of 200 x 100 dpi are read as well as a 300 dpi scan, and the
// log says how each was brought to a resolution the recogniser reads; on a
// page shown turned the scan's resolution is measured along its own rows. A
// blurred 150 dpi scan keeps its face in the document.
#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <string>
#include <vector>

#include "CharacterErrorRate.h"
#include "ExportFixture.h"
#include "ScannedPdf.h"

namespace EngineTesting {

namespace {

// The drawn lines of text, Helvetica 14 on a page of 260 x 100 points.
const std::vector<std::string> scanLines = {"The harbour lights were bright that evening",
                                            "and the market road was quiet under snow."};

CTestPage TextPage() {
    CTestPage page;
    page.width = 300;
    page.height = 90;
    page.content = "BT /F1 14 Tf 18 TL 12 60 Td\n";
    for (const std::string& line : scanLines) {
        page.content += "(" + line + ") '\n";
    }
    page.content += "ET\n";
    return page;
}

struct CScanCase {
    const char* name;
    int xDpi;
    int yDpi;
    const char* logged; // a part of the page's message saying what was done
};

// The file's first page shown a quarter turn clockwise (its /Rotate), written to turned.
void ShowTurned(const std::string& path, const std::string& turned) {
    QPDF pdf;
    pdf.processFile(path.c_str());
    QPDFPageDocumentHelper(pdf).getAllPages().at(0).rotatePage(90, true);
    QPDFWriter writer(pdf, turned.c_str());
    writer.write();
}

} // namespace

TEST(ScanResolution, ScansAtOddResolutionsAreRecognisedAndSaySo) {
    const CScanCase cases[] = {
            {"2400 dpi", 2400, 2400, "2400 dpi"},
            {"200 x 100 dpi", 200, 100, "200 x 100 dpi"},
            {"100 dpi", 100, 100, "100 dpi"},
    };
    std::string expected;
    for (const std::string& line : scanLines) {
        expected += (expected.empty() ? "" : " ") + line;
    }
    for (const CScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        CScratchFolder scans;
        WritePdf(scans.File("page.pdf"), {TextPage()});
        WriteBitonalScan(scans.File("page.pdf"), scans.File("scan.pdf"), c.xDpi, c.yDpi);
        CExportFixture fixture(scans.File("scan.pdf"));
        OxObj::CPtr<CSilentRecognizeCallback> log(new CSilentRecognizeCallback);
        ASSERT_EQ(fixture.RecognizeInEnglish(log.Get()), 0u);
        EXPECT_TRUE(log->Holds(c.logged)) << ::testing::PrintToString(log->messages);
        const std::string path = fixture.File("page.docx");
        ASSERT_EQ(fixture.Export(3, path), 0u);
        const std::string read = WordsOf(TextsOf(ReadPackage(path).at("word/document.xml"), "w:t"));
        EXPECT_LE(EngineHost::Testing::CharacterErrorRate(expected, read), 0.02) << read;
    }
}

// A 300 dpi scan on a page shown turned is at the page resolution (no word of
// its resolution), and a fax page turned is still 200 x 100 dpi: the scan's
// rows run down the turned page.
TEST(ScanResolution, AScanOnAPageShownTurnedHasItsOwnResolution) {
    const CScanCase cases[] = {
            {"300 dpi", 300, 300, nullptr},
            {"200 x 100 dpi", 200, 100, "200 x 100 dpi"},
    };
    for (const CScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        CScratchFolder scans;
        WritePdf(scans.File("page.pdf"), {TextPage()});
        WriteBitonalScan(scans.File("page.pdf"), scans.File("scan.pdf"), c.xDpi, c.yDpi);
        ShowTurned(scans.File("scan.pdf"), scans.File("turned.pdf"));
        CExportFixture fixture(scans.File("turned.pdf"));
        OxObj::CPtr<CSilentRecognizeCallback> log(new CSilentRecognizeCallback);
        ASSERT_EQ(fixture.RecognizeInEnglish(log.Get()), 0u);
        const std::string messages = ::testing::PrintToString(log->messages);
        if (c.logged == nullptr) {
            EXPECT_FALSE(log->Holds("dpi is recognised at")) << messages;
        } else {
            EXPECT_TRUE(log->Holds(c.logged)) << messages;
        }
    }
}

// A blurred 150 dpi scan shows a serif's hairline foot only a third wider than
// its stem, where a face without serifs shows none: the body of a Times page is
// set in a face with serifs (the document's default, no Arial), a Helvetica
// page's in Arial. Set in Arial, the Times page's lines ran a tenth longer and
// pushed what stood beside them onto a second page.
TEST(ScanResolution, ABlurredLowResolutionScanKeepsItsFace) {
    struct Case {
        const char* name;
        const char* font;
        bool serifs;
    };
    const Case cases[] = {{"Times", "/F2 ", true}, {"Helvetica", "/F1 ", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        CTestPage page = ProsePage(14, 40, 60, 11, 760, 16, text);
        for (size_t at = page.content.find("/F1 "); at != std::string::npos; at = page.content.find("/F1 ", at + 4)) {
            page.content.replace(at, 4, c.font);
        }
        CScratchFolder scans;
        WritePdf(scans.File("page.pdf"), {page});
        WriteScan(scans.File("page.pdf"), scans.File("scan.pdf"), 150, 0, 0, [](PIX* pix) {
            // A scanner's blur of 0.7 pixel.
            L_KERNEL* kernel = makeGaussianKernel(2, 2, 0.7f, 1.0f);
            CPix blurred(pixConvolve(pix, kernel, 8, 1));
            kernelDestroy(&kernel);
            pixCopy(pix, blurred.get());
        });
        CExportFixture fixture(scans.File("scan.pdf"));
        ASSERT_EQ(fixture.RecognizeInEnglish(), 0u);
        const std::string path = fixture.File("page.docx");
        ASSERT_EQ(fixture.Export(3, path), 0u);
        const std::string document = ReadPackage(path).at("word/document.xml");
        EXPECT_LE(EngineHost::Testing::CharacterErrorRate(text, WordsOf(TextsOf(document, "w:t"))), 0.02);
        EXPECT_EQ(document.find("w:ascii=\"Arial\"") == std::string::npos, c.serifs);
    }
}

} // namespace EngineTesting
