// The batch's synthesis stage runs the host's text synthesizer on each page.
#include <gtest/gtest.h>

#include "ExportFixture.h"

namespace EngineTesting {

namespace {

// Keeps what the synthesizer reports, so that a test can look at it once the call has returned;
// the calls that carry nothing to check do nothing.
class CSynthesisRecorder : public IDocumentSynthesizerCallback, public OxObj::CObject {
public:
    void Pump() override {}
    // Answers yes as many times as the counter held at the start, then no: the test is on the
    // value before the decrement, so 1 gives one yes.
    bool Continue() override { return continues-- > 0; }
    void Reserved() override {}
    void Wake() override {}
    void OnProgress(int percent) override { progress.push_back(percent); }
    void OnMessage(const OxObj::CUnicodeString& text, int) override { messages.push_back(text.ToUtf8()); }

    // Over a billion answers of yes, so a test that leaves it alone is never stopped by it.
    int continues = 1 << 30;
    std::vector<int> progress;
    std::vector<std::string> messages;
};

} // namespace

TEST(SynthesisStage, MarksTheRecognisedBlocksDoneOnEveryPage) {
    const CTestPage page{300, 200, "", false};
    CExportFixture fixture({page, page});
    fixture.AddTextBlock(0, {{{100, 100, 500, 150}, "First"}});
    fixture.AddTextBlock(1, {{{100, 100, 500, 150}, "Second"}});
    OxObj::CPtr<CSynthesisRecorder> recorder(new CSynthesisRecorder);
    EXPECT_EQ(fixture.Batch()->GetSynthesizer()->Synthesize(fixture.AllPages(), recorder.Get()), 0u);
    for (int i = 0; i < 2; i++) {
        ILABlock* block = fixture.Page(i)->GetLayoutPage()->GetLayout()->GetBlocks()->GetItem(0);
        EXPECT_EQ(block->GetStatus(), 2);
    }
    // Calling back() on an empty vector is undefined, so the test has to end here if no progress
    // came.
    ASSERT_FALSE(recorder->progress.empty());
    EXPECT_EQ(recorder->progress.back(), 100);
    // Equal neighbours pass, so a percentage may be repeated but may not fall.
    EXPECT_TRUE(std::is_sorted(recorder->progress.begin(), recorder->progress.end()));
}

TEST(SynthesisStage, StopBeforeTheLastPageIsIncomplete) {
    const CTestPage page{300, 200, "", false};
    CExportFixture fixture({page, page});
    // Only the second page has a block, and its status shows whether the stage got that far.
    fixture.AddTextBlock(1, {{{100, 100, 500, 150}, "Second"}});
    OxObj::CPtr<CSynthesisRecorder> recorder(new CSynthesisRecorder);
    // The first question is answered yes and the next one no.
    recorder->continues = 1;
    EXPECT_EQ(fixture.Batch()->GetSynthesizer()->Synthesize(fixture.AllPages(), recorder.Get()),
              static_cast<DWORD>(BR_Incomplete));
    // The block keeps 0, where the finished run above leaves 2.
    EXPECT_EQ(fixture.Page(1)->GetLayoutPage()->GetLayout()->GetBlocks()->GetItem(0)->GetStatus(), 0);
}

} // namespace EngineTesting
