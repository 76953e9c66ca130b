// Pages recognised in parallel: each worker of the recognise stage analyses
// and reads its own page through its own layout call and recogniser, and the
// batch ends as it does when one worker takes the pages one after another.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExportFixture.h"
#include "Host/Region.h"
#include "OxObj/Setup.h"

namespace EngineTesting {

namespace {

// Two columns of prose beside a grey picture: the column and picture searches.
CTestPage ColumnsAndPicturePage() {
    CTestPage page;
    page.width = 595;
    page.height = 420;
    std::string content;
    for (int y = 120; y < 260; y += 4) {
        for (int x = 230; x < 370; x += 4) {
            content += std::to_string(0.2 + 0.6 * ((x * 7 + y * 3) % 50) / 50.0).substr(0, 5) + " g " +
                       std::to_string(x) + " " + std::to_string(y) + " 4 4 re f\n";
        }
    }
    content += "0 g\n";
    const char* const lines[] = {"every column reads from top",  "to bottom before the next",
                                 "one starts on its right side", "with lines of ordinary words",
                                 "that never line up in a path", "down the middle of the column"};
    const int lefts[] = {36, 394};
    for (int left : lefts) {
        for (int i = 0; i < 6; i++) {
            content += "BT /F1 10 Tf " + std::to_string(left) + " " + std::to_string(330 - i * 15) + " Td (" +
                       lines[(i + left) % 6] + ") Tj ET\n";
        }
    }
    page.content = content;
    return page;
}

// What the recognition left in the batch: every page's blocks (kind and
// rectangles) and the text the batch exports.
std::string Outcome(CExportFixture& fixture, const std::string& name) {
    std::string outcome;
    for (int p = 0; p < fixture.Batch()->GetPages()->GetCount(); p++) {
        ILABlockList* blocks = fixture.Page(p)->GetLayoutPage()->GetLayout()->GetBlocks();
        outcome += "page " + std::to_string(p + 1) + ":";
        for (int b = 0; b < blocks->GetCount(); b++) {
            ILABlock* block = blocks->GetItem(b);
            OxObj::CArray<OxObj::CRect> rects;
            block->GetRegion()->GetRects(rects);
            outcome += " [" + std::to_string(block->GetKind());
            for (const OxObj::CRect& r : rects) {
                outcome += " " + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
                           "," + std::to_string(r.bottom);
            }
            outcome += "]";
        }
        outcome += "\n";
    }
    const std::string path = fixture.File(name);
    EXPECT_EQ(fixture.Export(10, path), 0u);
    return outcome + ReadFile(path);
}

class ParallelRecognition : public ::testing::Test {
protected:
    void TearDown() override { workers.SetDefault(); }
    OxObj::CSetup<int> workers{u"Engine", u"RecognitionWorkers", 0};
};

TEST_F(ParallelRecognition, TwoPagesOfDifferentKindsAtOnceGiveTheOneWorkerResult) {
    const std::vector<CTestPage> pages = {RuledTablePage(), ColumnsAndPicturePage(), RuledTablePage()};
    workers.Set(1);
    CExportFixture alone(pages);
    ASSERT_EQ(alone.RecognizeInEnglish(), 0u);
    const std::string expected = Outcome(alone, "alone.txt");
    ASSERT_NE(expected.find("Profit"), std::string::npos) << expected;
    ASSERT_NE(expected.find("ordinary"), std::string::npos) << expected;
    // Two workers, each page in turn beside another of another kind.
    workers.Set(2);
    for (int run = 0; run < 6; run++) {
        SCOPED_TRACE("run " + std::to_string(run));
        CExportFixture together(pages);
        ASSERT_EQ(together.RecognizeInEnglish(), 0u);
        EXPECT_EQ(Outcome(together, "together.txt"), expected);
    }
}

} // namespace

} // namespace EngineTesting
