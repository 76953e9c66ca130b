// Scans at resolutions far from the page resolution: a 2400 dpi archive scan
// and a fax page of 200 x 100 dpi are read as well as a 300 dpi scan, and the
// log says how each was brought to a resolution the recogniser reads.
#include <gtest/gtest.h>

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

} // namespace EngineTesting
