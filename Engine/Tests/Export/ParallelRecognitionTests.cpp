// Pages recognised in parallel: each worker of the recognise stage analyses
// and reads its own page through its own layout call and recogniser, and the
// batch ends as it does when one worker takes the pages one after another.
#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "EngineHost/SharedTasks.h"
#include "ExportFixture.h"
#include "Host/Region.h"
#include "OxObj/Setup.h"
#include "Pdf/TakeAllPagesCallback.h"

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

// A callback that, like the window's page lock, asks for each page as it
// starts: on the calling thread, while a worker renders and reads the page.
class CShowingRecognizeCallback : public CSilentRecognizeCallback {
public:
    void OnPageStarted(IBatchPage* page) override { page->GetLayoutPage(); }
};

// The files' pages recognised in English with the callback given and
// exported as plain text into a scratch file of the name given: its text.
std::string RecognizedAsText(const std::vector<std::string>& files, IBatchProcessCallback* callback,
                             const std::string& name) {
    CScratchFolder folder;
    OxObj::CPtr<IBatch> batch = OxObj::CreateObject<IBatch>(u"Engine:Batch");
    OxObj::CArray<OxObj::CUnicodeString> paths;
    for (const std::string& file : files) {
        paths.Add(OxObj::CUnicodeString::FromUtf8(file));
    }
    OxObj::CArray<OxObj::CPtr<IBatchPage>> pages;
    OxObj::CPtr<CTakeAllPagesCallback> adding(
            new CTakeAllPagesCallback([](const std::string& text) { ADD_FAILURE() << text; }));
    EXPECT_EQ(batch->AddImages(paths, pages, adding.Get()), 0u);
    OxObj::CArray<OxObj::CUnicodeString> languages;
    languages.Add(u"eng");
    batch->GetOptions()->GetLanguages()->SetLanguages(languages);
    EXPECT_EQ(batch->Recognize(pages, callback), 0u);
    const std::string path = folder.File(name);
    OxObj::CPtr<CExportRecorder> recorder(new CExportRecorder);
    const std::u16string error =
            CheckErrorOf([&] { batch->Export(10, pages, OxObj::CUnicodeString::FromUtf8(path), recorder.Get()); });
    EXPECT_TRUE(error.empty()) << OxObj::CUnicodeString(error.c_str()).ToUtf8();
    batch->Close();
    return ReadFile(path);
}

// The scanned sample twice over (four pages) recognised in English and
// exported as plain text, with the callback that shows each page.
std::string ScannedPagesAsText(const std::string& name) {
    const std::string scanned = std::string(CALVEX_SAMPLES_DIR) + "/scanned.pdf";
    OxObj::CPtr<CShowingRecognizeCallback> showing(new CShowingRecognizeCallback);
    return RecognizedAsText({scanned, scanned}, showing.Get(), name);
}

TEST_F(ParallelRecognition, ScannedPagesShownWhileTheirWorkersReadThemKeepTheirText) {
    workers.Set(1);
    const std::string expected = ScannedPagesAsText("alone.txt");
    // Every page's text is there: each page of the sample twice over.
    ExpectInOrder(expected, {"river survey", "equipment", "river survey", "equipment"});
    workers.Set(2);
    EXPECT_EQ(ScannedPagesAsText("together.txt"), expected);
}

// A scanned report page (seven text blocks) and a page of a few
// words after it, on two workers: the worker done with the small page reads
// blocks of the scanned page while its worker reads the rest, and the text is
// what one worker reading the pages one after another makes of it.
TEST_F(ParallelRecognition, BlocksOfAPageReadByAWorkerWithNoPageLeftKeepTheOneWorkerText) {
    CScratchFolder folder;
    const std::string small = folder.File("small.pdf");
    WritePdf(small, {{144, 72, "Closing words", false}});
    const std::vector<std::string> files = {
            std::string(CALVEX_SAMPLES_DIR) + "/layout/report-with-a-chart-and-a-photograph-black-and-white-scan.pdf",
            small};
    const auto read = [&](const std::string& name) {
        OxObj::CPtr<CSilentRecognizeCallback> silent(new CSilentRecognizeCallback);
        return RecognizedAsText(files, silent.Get(), name);
    };
    workers.Set(1);
    const long lentBefore = EngineHost::CSharedTasks::LentTaskCount();
    const std::string expected = read("alone.txt");
    EXPECT_EQ(EngineHost::CSharedTasks::LentTaskCount(), lentBefore);
    ASSERT_NE(expected.find("Closing words"), std::string::npos) << expected;
    workers.Set(2);
    EXPECT_EQ(read("shared.txt"), expected);
    EXPECT_GT(EngineHost::CSharedTasks::LentTaskCount(), lentBefore);
}

// Threads that ask for one page at once all get the one host page it has,
// rendered once: a page read on one thread is the page another exports.
TEST(BatchPageOnThreads, ThreadsAskingForOnePageAtOnceGetTheSamePage) {
    for (int run = 0; run < 3; run++) {
        CExportFixture fixture({RuledTablePage()});
        IBatchPage* page = fixture.Page(0);
        const int threadCount = 4;
        std::latch start(threadCount);
        std::vector<IAnalysisPage*> seen(threadCount, nullptr);
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; t++) {
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                seen[t] = page->GetLayoutPage();
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        for (int t = 0; t < threadCount; t++) {
            EXPECT_EQ(seen[t], page->GetLayoutPage()) << "run " << run << ", thread " << t;
        }
    }
}

} // namespace

} // namespace EngineTesting
