// The operations over blocks the host gives: the analysis inside given
// regions (a scripted model search proposes the found blocks), and the
// recognition of given blocks with a scripted recogniser, written back into
// the host's blocks through the host's synthesizer.
#include <algorithm>

#include <gtest/gtest.h>

#include "EngineHost/EngineHost.h"
#include "EngineHostTesting/ScriptedSessions.h"
#include "FrameTests/FrameTestSupport.h"
#include "FrameTests/ModelSearchDoubles.h"
#include "FrameTests/RecognitionTestPreparer.h"
#include "Frame/Analysis/DocumentAnalyzerManager.h"
#include "RecognitionTestSupport.h"
#include "Core/Objects/ImageObjectClassifier.h"
#include "Page/Results/OperationHelpers.h"

namespace {

using OxObj::CPtr;
using OxObj::CRect;

// Draws a 720 by 400 page. The second paragraph starts at row 240, so an area that ends at row 200
// holds the first paragraph alone and one that starts at row 220 holds the second. The block
// rectangles and recogniser scripts of the tests below depend on this layout.
CPtr<IAnalysisPage> TwoParagraphPage() {
    EngineHost::Testing::CTextDrawing first;
    first.Lines = {"Given regions are", "analysed one by one"};
    EngineHost::Testing::CTextDrawing second;
    second.Lines = {"The second region"};
    second.Top = 240;
    return EngineHost::CreatePage(EngineHost::Testing::DrawTextPage(720, 400, {first, second}).Get());
}

// Shared state of the tests. googletest builds a new fixture object for each test, so the counter,
// the flags and the recorded callback start fresh. The manager gets raw pointers to these members,
// which works because a manager is a local of the test body and ends before the fixture does.
class OperationsTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterGeneralImageObjectClassifiers(); }

    // Every pass proposes one text block over its whole area.
    CAnalysisStages CountingStages() {
        // The lambda captures the fixture, so the stages must not outlive it. Each test hands them
        // to a local CAnalysisStagesScope, which is gone before the fixture is destroyed.
        return ProposingStages([this](const CModelSearchContext& context, CDocumentAnalysisResult& result) {
            passes++;
            result.AddBlock(new CFoundTextBlock(context.Region, 0, false, false));
        });
    }

    CPtr<CAnalyzerStandIn> analyzer{new CAnalyzerStandIn};
    CRecordingCallback callback;
    // Counts the calls of the scripted model search. It tells a test whether an operation really
    // analysed an area or skipped it.
    int passes = 0;
    // Its address goes to the manager. Tests that read it expect it to be still zero after a
    // normal run.
    int flags = 0;
};

} // namespace

// Two blocks are given, yet one pass is expected. Only the upper one stands in the layout; the
// lower one was not added, and its area lies wholly under the covering text block, rows 220 to 400
// inside 210 to 400.
TEST_F(OperationsTest, RegionsAreAnalysedEachInItsOwnAreaAndReplaceTheirBlock) {
    CAnalysisStagesScope stages(CountingStages());
    CPtr<IAnalysisPage> page = TwoParagraphPage();
    IPageLayout* layout = page->GetLayout();
    // An odd value that no analysis of this page would yield, so the check at the end shows that
    // region analysis leaves the effective rectangle as it was.
    layout->SetEffectiveRect(CRect(1, 2, 3, 4));
    CPtr<ILABlock> upper = BlockAt<ILABlock>(u"LAForAnalysisBlock", CRect(0, 0, 720, 200));
    CPtr<ILABlock> lower = BlockAt<ILABlock>(u"LAForAnalysisBlock", CRect(0, 220, 720, 400));
    // A picture over the lower region that a text block covers is left out.
    CPtr<ILABlock> picture = BlockAt<ILABlock>(u"LAPictureBlock", CRect(0, 220, 720, 400));
    CPtr<ILABlock> covering = BlockAt<ILABlock>(u"LATextBlock", CRect(0, 210, 720, 400));
    // The order of insertion fixes the indexes checked below: upper at 0, picture at 1, covering
    // at 2. The lower block is left out on purpose and reaches the manager through the given array
    // alone.
    for (ILABlock* block : {upper.Get(), picture.Get(), covering.Get()}) {
        AddToLayout(page.Get(), block);
    }
    CLABlockArray given;
    given.Add(upper);
    given.Add(lower);
    {
        // The inner scope ends the manager before the layout is read, so the checks see the state
        // after its destructor has run too.
        CDocumentAnalyzerManager manager(analyzer.Get(), &callback, &flags);
        manager.AnalyzeLayoutInRegions(page.Get(), given);
    }
    EXPECT_EQ(passes, 1);
    ILABlockList* blocks = layout->GetBlocks();
    // Three blocks before and three after: the upper block is exchanged for one text block, not
    // joined by it. The assertion guards the indexed reads that follow.
    ASSERT_EQ(blocks->GetCount(), 3);
    // The new text block takes the place of the block for analysis.
    EXPECT_TRUE(IsTextBlock(blocks->GetItem(0)));
    EXPECT_EQ(blocks->GetItem(0)->GetRegion()->GetBoundingRect(), CRect(0, 0, 720, 200));
    // Compares pointers, so the picture must be the same object and not an equal copy.
    EXPECT_EQ(blocks->GetItem(1), picture.Get());
    EXPECT_EQ(layout->GetEffectiveRect(), CRect(1, 2, 3, 4));
    EXPECT_EQ(flags, 0);
}

// Covers both ways to have nothing to do: an empty array, and an array whose one block is already
// a text block. In both cases the search is not called and the layout keeps its block object.
TEST_F(OperationsTest, RegionAnalysisWithoutBlocksForAnalysisRunsNoPass) {
    CAnalysisStagesScope stages(CountingStages());
    CPtr<IAnalysisPage> page = TwoParagraphPage();
    CPtr<ILABlock> text = BlockAt<ILABlock>(u"LATextBlock", CRect(0, 0, 720, 200));
    AddToLayout(page.Get(), text.Get());
    CLABlockArray given;
    given.Add(text);
    CDocumentAnalyzerManager manager(analyzer.Get(), &callback, &flags);
    manager.AnalyzeLayoutInRegions(page.Get(), CLABlockArray());
    manager.AnalyzeLayoutInRegions(page.Get(), given);
    EXPECT_EQ(passes, 0);
    ASSERT_EQ(page->GetLayout()->GetBlocks()->GetCount(), 1);
    EXPECT_EQ(page->GetLayout()->GetBlocks()->GetItem(0), text.Get());
}

// Calls AnalyzeRegions directly with the slice 0 to 98. Three equal parts end at 98/3 = 32.67,
// 196/3 = 65.33 and 98, which round to 33, 65 and 98.
TEST_F(OperationsTest, RegionsShareTheirSliceInEqualParts) {
    CAnalysisStagesScope stages(CountingStages());
    CPtr<IAnalysisPage> page = TwoParagraphPage();
    CDocumentAnalyzerManager manager(analyzer.Get(), &callback, &flags);
    IPageLayout* layout = page->GetLayout();
    // AnalyzeRegions takes the preprocessing data as an argument, so the data has to be ensured
    // for this layout before ReadPreprocessingData can fetch it below.
    manager.EnsurePreprocessingData(page->GetImageDocument(), nullptr, layout);
    CLABlockArray given;
    for (int i = 0; i < 3; i++) {
        // Gives rows 0-120, 130-250 and 260-380: three areas that do not overlap and all fit into
        // the 400 rows of the page.
        given.Add(BlockAt<ILABlock>(u"LAForAnalysisBlock", CRect(0, i * 130, 720, i * 130 + 120)));
    }
    CRequestAndResultArray analyses;
    manager.AnalyzeRegions(CProgressSlice{0, 98}, page->GetImageDocument(), nullptr, given, CRectArray(),
                           manager.ReadPreprocessingData(layout), analyses);
    ASSERT_EQ(analyses.Size(), 3);
    EXPECT_EQ(passes, 3);
    // Each pass reports up to the end of its part: 33, 65 and 98.
    for (int end : {33, 65, 98}) {
        // Searches for each end instead of comparing the whole sequence, because a pass may report
        // positions in between as well.
        EXPECT_NE(std::find(callback.Positions.begin(), callback.Positions.end(), end), callback.Positions.end())
                << end;
    }
    // The last part must stop exactly at the end of the slice; a larger value would run into
    // progress that belongs to a later step.
    EXPECT_EQ(*std::max_element(callback.Positions.begin(), callback.Positions.end()), 98);
}

// Both scripted lines lie inside the first block's rectangle, and none lies inside the second's,
// rows 300 to 390. One run therefore shows a block with text and a block without.
TEST_F(OperationsTest, GivenBlocksAreRecognisedIntoTheirOwnText) {
    // Both scopes are declared before the page and the manager. Locals are destroyed in reverse
    // order, so the scripted sessions and the preparer outlast whatever uses them.
    EngineHost::CScriptedSessionsScope scripted;
    CRecognitionTestPreparerScope preparer;
    EngineHost::SetRecognizerScript(
            {{CRect(40, 20, 500, 70), u"Given regions are"}, {CRect(40, 83, 500, 133), u"analysed one by one"}});
    CPtr<IAnalysisPage> page = TwoParagraphPage();
    CPtr<ILATextBlock> read = BlockAt<ILATextBlock>(u"LATextBlock", CRect(20, 10, 700, 200));
    CPtr<ILATextBlock> blank = BlockAt<ILATextBlock>(u"LATextBlock", CRect(20, 300, 700, 390));
    CPtr<ILABlock> picture = BlockAt<ILABlock>(u"LAPictureBlock", CRect(600, 220, 700, 290));
    // The first argument is the mask to clear and the second the mask to set, so this adds bit 0x1
    // and keeps the others. The bit and the status are set beforehand so that the checks below can
    // tell a cleared bit from one that was never there, and a kept status from a default one.
    picture->ModifyAttributes(0, 0x1);
    picture->SetStatus(1);
    CLABlockArray given;
    // A braced list in a range-based for needs elements of one type, hence the casts of the two
    // text blocks to ILABlock pointers.
    for (ILABlock* block : {static_cast<ILABlock*>(read.Get()), static_cast<ILABlock*>(blank.Get()), picture.Get()}) {
        AddToLayout(page.Get(), block);
        given.Add(OxObj::CPtr<ILABlock>(block));
    }
    CPtr<IPageSynthesisParams> synthesis = OxObj::CreateObject<IPageSynthesisParams>(u"PageSynthesisParams");
    // Remembered so that the check at the end can prove the page still holds the same document
    // object.
    Image::IImageDocument* document = page->GetImageDocument();
    {
        CDocumentAnalyzerManager manager(analyzer.Get(), &callback, &flags);
        manager.AnalyzeBlocksWithRecognition(page.Get(), synthesis.Get(), given);
    }
    EXPECT_EQ(read->GetText()->GetPlainText(), OxObj::CUnicodeString(u"Given regions are\nanalysed one by one"));
    // Each block's status is the state of its recognised text: read, and read with nothing on it.
    EXPECT_EQ(read->GetStatus(), 1);
    EXPECT_EQ(blank->GetText()->GetLineCount(), 0);
    EXPECT_EQ(blank->GetStatus(), 2);
    // Given blocks stay in the layout; the page is never transformed.
    EXPECT_EQ(page->GetLayout()->GetBlocks()->GetCount(), 3);
    EXPECT_EQ(page->GetImageDocument(), document);
    // No text meets the picture; its status is not the recognition's.
    EXPECT_EQ(picture->GetAttributes() & 0x1, 0u);
    EXPECT_EQ(picture->GetStatus(), 1);
    EXPECT_EQ(flags, 0);
}

// On a grey page the flag needs both 0x1 and 0x8 among the synthesis flags. Either bit alone gives
// false, and 0x9, which is both together, gives true.
TEST_F(OperationsTest, RecognitionFlagFollowsTheSynthesisFlagsAndTheColourKind) {
    CPtr<IAnalysisPage> page = TwoParagraphPage();
    // The drawn page is grey (kind 1).
    ASSERT_EQ(page->GetImageDocument()->GetColorImage()->GetColorKind(), Image::CK_Gray);
    struct Case {
        DWORD synthesisFlags;
        bool flag;
    };
    const Case cases[] = {{0x0, false}, {0x8, false}, {0x1, false}, {0x9, true}};
    CDocumentAnalyzerManager manager(analyzer.Get(), &callback, &flags);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.synthesisFlags);
        CPtr<IPageSynthesisParams> synthesis = OxObj::CreateObject<IPageSynthesisParams>(u"PageSynthesisParams");
        // Clears every bit before setting the case's own, so defaults of the new object cannot
        // influence the outcome.
        synthesis->ModifyAttributes(~0u, c.synthesisFlags);
        // GetRecognitionFlag has no argument for the synthesis flags; it takes them from the
        // manager's session parameters. The scope puts this case's parameters in place for one
        // turn of the loop, and being declared after the object it refers to, it ends first.
        CSessionParametersScope scope(manager, BuildSessionParametersWith(nullptr, synthesis.Get()));
        EXPECT_EQ(manager.GetRecognitionFlag(page->GetImageDocument()), c.flag);
    }
}

// With no regions given the operation must neither search nor add blocks. It tells the callback so
// with one message of code 0.
TEST_F(OperationsTest, RecognitionInNoRegionsWritesNothingAndSaysSo) {
    EngineHost::CScriptedSessionsScope scripted;
    CRecognitionTestPreparerScope preparer;
    EngineHost::SetRecognizerScript({});
    CAnalysisStagesScope stages(CountingStages());
    CPtr<IAnalysisPage> page = TwoParagraphPage();
    CPtr<IPageSynthesisParams> synthesis = OxObj::CreateObject<IPageSynthesisParams>(u"PageSynthesisParams");
    {
        CDocumentAnalyzerManager manager(analyzer.Get(), &callback, &flags);
        manager.RecognizeInRegions(page.Get(), synthesis.Get(), CLABlockArray());
    }
    EXPECT_EQ(passes, 0);
    EXPECT_EQ(page->GetLayout()->GetBlocks()->GetCount(), 0);
    EXPECT_EQ(std::count(callback.MessageCodes.begin(), callback.MessageCodes.end(), 0), 1);
}

// The scripted lines fall inside the one block of the layout. One search pass runs, and the block
// object that was put in is still the one that receives the text, its two lines joined by a line
// feed.
TEST_F(OperationsTest, TableBlockAnalysisReadsItsBlocksLineByLine) {
    EngineHost::CScriptedSessionsScope scripted;
    CRecognitionTestPreparerScope preparer;
    EngineHost::SetRecognizerScript(
            {{CRect(40, 20, 500, 70), u"Given regions are"}, {CRect(40, 83, 500, 133), u"analysed one by one"}});
    CAnalysisStagesScope stages(CountingStages());
    CPtr<IAnalysisPage> page = TwoParagraphPage();
    CPtr<ILATextBlock> block = BlockAt<ILATextBlock>(u"LATextBlock", CRect(20, 10, 700, 150));
    AddToLayout(page.Get(), block.Get());
    CPtr<IPageProcessingParams> params = OxObj::CreateObject<IPageProcessingParams>(u"PageProcessingParams");
    // Nothing is cleared here, so 0x20 is added to the default flags. The operation accepts the
    // result only while 0x1, 0x2 and 0x4 are clear.
    params->GetPageFlags()->ModifyAttributes(0, 0x20);
    CPtr<IPageSynthesisParams> synthesis = OxObj::CreateObject<IPageSynthesisParams>(u"PageSynthesisParams");
    {
        CDocumentAnalyzerManager manager(analyzer.Get(), &callback, &flags);
        manager.AnalyzeTableBlock(page.Get(), params.Get(), synthesis.Get());
    }
    EXPECT_EQ(passes, 1);
    ASSERT_EQ(page->GetLayout()->GetBlocks()->GetCount(), 1);
    EXPECT_EQ(block->GetText()->GetPlainText(), OxObj::CUnicodeString(u"Given regions are\nanalysed one by one"));
    // The same two lines leave status 1 after AnalyzeBlocksWithRecognition, but 2 here.
    EXPECT_EQ(block->GetStatus(), 2);
}

// With 0x20 alone the flags pass and the empty layout causes the refusal; the other values fail on
// the flags. One manager serves all four calls, so a refusal must leave it usable.
TEST_F(OperationsTest, TableBlockAnalysisRefusesChecksAndAnEmptyLayout) {
    CPtr<IAnalysisPage> page = TwoParagraphPage();
    CPtr<IPageSynthesisParams> synthesis = OxObj::CreateObject<IPageSynthesisParams>(u"PageSynthesisParams");
    CDocumentAnalyzerManager manager(analyzer.Get(), &callback, &flags);
    // The layout holds no block (0x20 alone), or a check or more than the
    // legacy blocks is asked for.
    for (DWORD pageFlags : {0x20u, 0x21u, 0x22u, 0x0u}) {
        SCOPED_TRACE(pageFlags);
        CPtr<IPageProcessingParams> params = OxObj::CreateObject<IPageProcessingParams>(u"PageProcessingParams");
        params->GetPageFlags()->ModifyAttributes(0, pageFlags);
        EXPECT_EQ(InternalErrorSourceOf([&] { manager.AnalyzeTableBlock(page.Get(), params.Get(), synthesis.Get()); }),
                  "DocumentAnalyzerManager");
    }
    // A refusal comes before any work, so no progress has been reported.
    EXPECT_TRUE(callback.Positions.empty());
}
