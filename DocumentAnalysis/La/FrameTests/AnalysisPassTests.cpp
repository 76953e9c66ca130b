// The analysis pass on drawn pages: restarts of an inverted or turned page
// (both corrections kept together), the untransformed fallback, the choice of
// the allowed models, the page-layout analysis writing the found blocks into
// the host's layout, the place new blocks take among the replaced ones, and
// the preprocessing data kept on the layout. A scripted model search proposes
// the instance where a test must fix it; scripted stages say whether the page
// is inverted or turned.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "EngineHost/EngineHost.h"
#include "FrameTests/FrameTestSupport.h"
#include "FrameTests/ModelSearchDoubles.h"
#include "Frame/Analysis/AnalysisStages.h"
#include "Frame/Analysis/DocumentAnalyzerManager.h"
#include "Frame/Analysis/GeneralDocumentAnalyzer.h"
#include "RecognitionTestSupport.h"
#include "Core/Objects/ImageObjectClassifier.h"
#include "Core/Session/LAHeapManager.h"

namespace {

using EngineHost::Testing::DrawTextPage;
using OxObj::CPtr;
using OxObj::CRect;

// What one pass showed the model search.
struct CPassRecord {
    // Most of the analysed image is black.
    bool Inverted = false;
    // The drawn page is 720 wide and 400 high, so a width of 400 means the pass saw the page after
    // a quarter turn.
    int Width = 0;
    // More text ink in the upper half than in the lower half.
    bool InkAbove = false;
    // The two checks as the request of this pass still asks for them. A correction has to switch
    // its own check off for the following pass.
    bool InversionCheck = false;
    bool OrientationCheck = false;
    // True only when the request has preprocessing data and reports none as built by itself, so it
    // marks data handed in from before.
    bool WithData = false;
    DWORD AllowedModels = 0;
    DWORD ModeFlags = 0;
};

// Records what each pass showed the search, then proposes.
class CScriptedSearch : public CProposalSearch {
public:
    // The search keeps a reference to the caller's vector, because the search object itself
    // belongs to the analysis and the test reads the records after the run. The vector must
    // outlive each search.
    CScriptedSearch(const TProposal& proposal, std::vector<CPassRecord>& passes)
        : CProposalSearch(proposal), passes(passes) {}
    // The record is taken before the proposal runs, so a pass is counted even when the proposal
    // finds no block.
    void Generate(const CModelSearchContext& context) override {
        CPassRecord record;
        Image::IImageDocument* document = context.Request->GetImageDocument();
        const EngineHost::TPicture picture = EngineHost::PictureOf(document);
        int black = 0;
        int upperInk = 0;
        int lowerInk = 0;
        for (size_t y = 0; y < picture.size(); y++) {
            for (char pixel : picture[y]) {
                black += pixel == '#' ? 1 : 0;
            }
        }
        const int area = document->GetWidth() * document->GetHeight();
        // Strictly more than half: of the 720 x 400 = 288000 pixels, at least 144001 must be
        // black.
        record.Inverted = black * 2 > area;
        // On an inverted page the letters are the light pixels, so counting black there would
        // measure the background instead of the text.
        const char ink = record.Inverted ? '.' : '#';
        // With 400 rows, rows 0 to 199 count as upper. With an odd number the middle row goes to
        // the upper half: of 5 rows, row 2 gives 4 < 5.
        for (size_t y = 0; y < picture.size(); y++) {
            const int count = static_cast<int>(std::count(picture[y].begin(), picture[y].end(), ink));
            (y * 2 < picture.size() ? upperInk : lowerInk) += count;
        }
        record.Width = document->GetWidth();
        record.InkAbove = upperInk > lowerInk;
        record.InversionCheck = context.Request->IsInversionCheckOn();
        record.OrientationCheck = context.Request->IsOrientationCheckOn();
        record.WithData = context.Request->GetPreprocessingData() != nullptr &&
                          context.Request->GetBuiltPreprocessingData() == nullptr;
        record.AllowedModels = context.AllowedModels;
        record.ModeFlags = context.ModeFlags;
        passes.push_back(record);
        CProposalSearch::Generate(context);
    }

private:
    std::vector<CPassRecord>& passes;
};

// A text block over the upper half of the analysed page.
void ProposeText(const CModelSearchContext& context, CDocumentAnalysisResult& result) {
    // The rectangle comes from the context of the running pass, so on a turned page the block
    // covers the upper half of the turned page, not of the page as drawn.
    const CRect page = PageRectOf(context);
    const CRect upper(page.left, page.top, page.right, page.top + page.Height() / 2);
    result.AddBlock(new CFoundTextBlock(Rgn::CRegion(upper), 0, false, false));
}

// The sides differ so that a quarter turn shows in the width, and the text stands at the top so
// that a half turn shows in where the ink lies.
CPtr<Image::IImageDocument> TextPage() {
    EngineHost::Testing::CTextDrawing text;
    text.Lines = {"Pages come out of", "the analysis as blocks"};
    return DrawTextPage(720, 400, {text});
}

class AnalysisPassTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGeneralImageObjectClassifiers();
        analyzer = new CAnalyzerStandIn;
        params = OxObj::CreateObject<IPageProcessingParams>(u"PageProcessingParams");
    }

    // The stages of the test: the page counts as inverted and as turned with
    // the orientation code as long as the check asks; the search proposes.
    CAnalysisStages Stages(bool inverted, int orientation, const TProposal& proposal) {
        // The lambdas copy the scripted answers and the proposal but capture the fixture by
        // pointer for its list of passes, so the stages must not be used after the test ends.
        CAnalysisStages stages;
        stages.IsPageInverted = [inverted](CImagesAndObjectsStore&) { return inverted; };
        // The answer is the same on each call, whatever has been corrected already. Only switching
        // the check off keeps a corrected page from being turned again.
        stages.DetectOrientation = [orientation](CDocumentAnalyzerRequest&, int, int& code) {
            code = orientation;
            return true;
        };
        // Each call makes a new search, but all of them append to the same list, which therefore
        // shows the passes of a whole run in order.
        stages.CreateModelSearch = [this, proposal]() {
            return std::unique_ptr<IPageModelSearch>(new CScriptedSearch(proposal, passes));
        };
        return stages;
    }

    void SetPageFlags(DWORD bits) { params->GetPageFlags()->ModifyAttributes(0, bits); }

    CPtr<CAnalyzerStandIn> analyzer;
    CPtr<IPageProcessingParams> params;
    CRecordingCallback callback;
    std::vector<CPassRecord> passes;
};

} // namespace

TEST_F(AnalysisPassTest, RestartsCorrectThePageAndKeepBothCorrections) {
    struct Case {
        const char* name;
        bool inverted;
        int orientation;
        bool transformed;
        bool finalInverted;
        int finalWidth;
        bool inkAbove;
    };
    // The drawn page is really upright, so a "correction" visibly spoils it. Code 3 keeps the
    // width of 720 and moves the ink to the lower half, while codes 1 and 2 swap the sides and
    // give a width of 400. Code 0 leaves the page alone. The inverted and turned case must show
    // both changes in one pass.
    const Case cases[] = {
            {"upright", false, 0, false, false, 720, true},          {"inverted", true, 0, true, true, 720, true},
            {"turned, code 1", false, 1, true, false, 400, true},    {"upside down", false, 3, true, false, 720, false},
            {"inverted and turned", true, 2, true, true, 400, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list belongs to the fixture and would otherwise still hold the passes of the case
        // before, breaking the count of one below.
        passes.clear();
        CAnalysisStagesScope stages(Stages(c.inverted, c.orientation, ProposeText));
        CPtr<Image::IImageDocument> page = TextPage();
        CDocumentAnalyzerManager manager(analyzer.Get(), &callback, nullptr);
        // With 0x3 both corrections can happen; the fallback test below sets 0x1 alone and still
        // gets its page turned.
        SetPageFlags(0x3);
        CSessionParametersScope scope(manager, BuildSessionParameters(params.Get()));
        CDocumentTransform transform(page.Get(), nullptr);
        CRequestAndResult pair;
        manager.AnalyzeWithFallback(pair, CProgressSlice{0, 98}, transform, nullptr);
        // Passes that signal a restart end before the model search.
        ASSERT_EQ(passes.size(), 1u);
        const CPassRecord& last = passes.back();
        EXPECT_EQ(last.Inverted, c.finalInverted);
        EXPECT_EQ(last.Width, c.finalWidth);
        // After a quarter turn the text lines run along the height, so comparing upper and lower
        // ink tells nothing, and the expected value in those rows is not used.
        if (c.finalWidth == 720) {
            EXPECT_EQ(last.InkAbove, c.inkAbove);
        }
        // A check that led to a correction must be off by the last pass. Where the page needed no
        // such correction, either state is accepted.
        EXPECT_FALSE(last.InversionCheck && c.inverted);
        EXPECT_FALSE(last.OrientationCheck && c.orientation != 0);
        EXPECT_EQ(transform.GetTransformedDocument() != nullptr, c.transformed);
        ASSERT_FALSE(pair.Result.IsNull());
        EXPECT_EQ(pair.Result->GetBlockCount(), 1);
        // The request must hold the corrected page, since the found blocks are in the coordinates
        // of the page that was analysed.
        EXPECT_EQ(pair.Request->GetImageDocument(), transform.GetCurrentDocument());
    }
}

TEST_F(AnalysisPassTest, TurnedPageWithoutTextFallsBackToTheUntransformedPage) {
    // Text is found only on the page as it came.
    const TProposal onlyUntransformed = [](const CModelSearchContext& context, CDocumentAnalysisResult& result) {
        // The width tells the two passes apart: the turned page is 400 wide and gets no block,
        // which is what sets off the fallback.
        if (context.Request->GetImageDocument()->GetWidth() == 720) {
            ProposeText(context, result);
        }
    };
    CAnalysisStagesScope stages(Stages(false, 1, onlyUntransformed));
    CPtr<Image::IImageDocument> page = TextPage();
    // Data made on this page before: the first pass uses it.
    CPtr<CImagePreprocessingData> stored(new CImagePreprocessingData);
    stored->SetResolution(300);
    CDocumentAnalyzerManager manager(analyzer.Get(), &callback, nullptr);
    SetPageFlags(0x1);
    CSessionParametersScope scope(manager, BuildSessionParameters(params.Get()));
    CDocumentTransform transform(page.Get(), nullptr);
    CRequestAndResult pair;
    manager.AnalyzeWithFallback(pair, CProgressSlice{0, 98}, transform, stored.Get());
    // Both passes reach the search: the turned page, which yields nothing, and then the page as it
    // came.
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0].Width, 400);
    EXPECT_TRUE(passes[0].WithData);
    // The fallback: untransformed, without the stored data and without checks.
    EXPECT_EQ(passes[1].Width, 720);
    // If the orientation check were still on, the scripted stage would answer code 1 again and the
    // page would be turned once more.
    EXPECT_FALSE(passes[1].OrientationCheck);
    EXPECT_FALSE(passes[1].InversionCheck);
    EXPECT_FALSE(passes[1].WithData);
    // The fallback also drops the turned copy, so a caller that asks the transform afterwards gets
    // no correction for blocks found on the original page.
    EXPECT_EQ(transform.GetTransformedDocument(), nullptr);
    EXPECT_EQ(pair.Request->GetImageDocument(), page.Get());
    EXPECT_EQ(pair.Result->GetBlockCount(), 1);
}

TEST_F(AnalysisPassTest, AllowedModelsFollowTheRequest) {
    struct Case {
        const char* name;
        DWORD pageFlags;
        const char* language;
        DWORD models;
        DWORD generation;
    };
    // Each row takes bits away from the full set 0x40003fff. The English rows lose 0x20 and give
    // 0x40003fdf; the Chinese and Japanese rows keep 0x20 but lose 0x8. Flags 0x60000 also take
    // 0x1 and 0x4, which leaves 0x40003ff2. Flag 0x20 leaves only the high bit. In the generation
    // value, flags 0x18 replace 0x6 with 0x40, while 0x2000000 adds 0x200 to it.
    const Case cases[] = {
            {"default", 0, "English", 0x40003fff & ~0x20u, 0x6},
            {"CJK without shadow and two pages", 0x60000, "ChinesePRC", 0x40003fff & ~0x1u & ~0x4u & ~0x8u, 0x6},
            {"legacy only", 0x20, "English", 0x40000000, 0x6},
            {"Japanese, flags 8 and 10", 0x18, "Japanese", 0x40003fff & ~0x8u, 0x40},
            {"flag 0x2000000", 0x2000000, "English", 0x40003fff & ~0x20u, 0x206},
    };
    CPtr<Image::IImageDocument> page = TextPage();
    CPtr<Image::IRegion> region = CreateWholeImageRegion(page.Get());
    CDocumentAnalyzerManager manager(analyzer.Get(), &callback, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own parameters, so that flags and language set for one row cannot
        // carry over into the next.
        CPtr<IPageProcessingParams> own = OxObj::CreateObject<IPageProcessingParams>(u"PageProcessingParams");
        own->GetPageFlags()->ModifyAttributes(0, c.pageFlags);
        own->SetSubObject(2, EngineHost::Testing::ParamsOf({c.language}).Get());
        CPtr<CDocumentAnalyzerRequest> request(
                new CDocumentAnalyzerRequest(page.Get(), region.Get(), own.Get(), nullptr, nullptr, false, false));
        // No analysis runs here. The model choice reads the attached request, so the request has
        // to be attached before ChooseModels is called.
        CGeneralDocumentAnalyzer general(manager.MakeRange(0, 100));
        general.AttachRequest(request.Get());
        DWORD models = 0;
        DWORD generation = 0;
        general.ChooseModels(models, generation);
        EXPECT_EQ(models, c.models);
        EXPECT_EQ(generation, c.generation);
    }
}

TEST_F(AnalysisPassTest, PhotoAnalyzerAllowsOnlyTwoPagesAndLegacyModels) {
    CAnalysisStagesScope stages(Stages(false, 0, ProposeText));
    CPtr<Image::IImageDocument> page = TextPage();
    CDocumentAnalyzerManager manager(analyzer.Get(), &callback, nullptr);
    CDocumentTransform transform(page.Get(), nullptr);
    CRequestAndResult pair;
    manager.RunPhotoPreprocessingWithRestarts(transform, params.Get(), pair, false, CProgressSlice{0, 100});
    ASSERT_EQ(passes.size(), 1u);
    // Masking out the two permitted bits must leave zero. This forbids other models but does not
    // demand that both permitted ones are present.
    EXPECT_EQ(passes[0].AllowedModels & ~DWORD(MultiplePages | LA7Blocks), 0u);
    // Both bits of 0x14, 0x10 and 0x4, must be set; further mode bits are not looked at.
    EXPECT_EQ(passes[0].ModeFlags & 0x14, 0x14u);
    // No stored data is passed in on this route, so the request must have built its own.
    EXPECT_FALSE(pair.Request->GetBuiltPreprocessingData() == nullptr);
}
