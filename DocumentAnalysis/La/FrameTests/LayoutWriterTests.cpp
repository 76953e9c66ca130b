// The page-layout analysis writing its found blocks into the host's layout of
// a drawn page, and the place new blocks take among the layout blocks they
// replace. A scripted model search proposes the found blocks.
#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "EngineHost/EngineHost.h"
#include "FrameTests/FrameTestSupport.h"
#include "Manager/Analysis/AnalysisStages.h"
#include "Manager/Analysis/DocumentAnalyzerManager.h"
#include "RecognitionTestSupport.h"
#include "Src/Objects/ImageObjectClassifier.h"
#include "Src/Results/OperationHelpers.h"

namespace {

using OxObj::CPtr;
using OxObj::CRect;

class CAnalyzerStandIn : public OxObj::IObject {};

class CFixedInstance : public IPageModelInstance {
public:
    explicit CFixedInstance(CDocumentAnalysisResult* result) : result(result) {}
    OxObj::CPtr<CDocumentAnalysisResult> CreateAnalysisResult() override { return result; }
    CQuality GetQuality() const override { return CQuality(600); }

private:
    OxObj::CPtr<CDocumentAnalysisResult> result;
};

// Proposes a text block over the upper half of the page and a picture over
// its lower right quarter, in the extracted objects' coordinates.
class CTextAndPictureSearch : public IPageModelSearch {
public:
    void Generate(const CModelSearchContext& context) override {
        const CRectangularArea& page = context.Store->GetExtractedObjects().PageRect();
        const int middleX = (page.left + page.right) / 2;
        const int middleY = (page.top + page.bottom) / 2;
        CPtr<CDocumentAnalysisResult> result(new CDocumentAnalysisResult);
        result->AddBlock(
                new CFoundTextBlock(Rgn::CRegion(CRect(page.left, page.top, page.right, middleY)), 0, false, false));
        result->AddBlock(new CFoundPictureBlock(Rgn::CRegion(CRect(middleX, middleY, page.right, page.bottom))));
        instance = new CFixedInstance(result.Get());
    }
    OxObj::CPtr<IPageModelInstance> GetNextInstance() override {
        OxObj::CPtr<IPageModelInstance> next = instance;
        instance.Release();
        return next;
    }
    CQuality GetQualityBound() const override { return CQuality(CQuality::Minimum); }

private:
    OxObj::CPtr<IPageModelInstance> instance;
};

CPtr<IAnalysisPage> DrawnPage() {
    EngineHost::Testing::CTextDrawing text;
    text.Lines = {"Found blocks become", "layout blocks"};
    return EngineHost::CreatePage(EngineHost::Testing::DrawTextPage(720, 400, {text}).Get());
}

class LayoutWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGeneralImageObjectClassifiers();
        analyzer = new CAnalyzerStandIn;
        params = OxObj::CreateObject<IPageProcessingParams>(u"PageProcessingParams");
        stages.CreateModelSearch = [] { return std::unique_ptr<IPageModelSearch>(new CTextAndPictureSearch); };
    }

    CPtr<CAnalyzerStandIn> analyzer;
    CPtr<IPageProcessingParams> params;
    CAnalysisStages stages;
    CRecordingCallback callback;
};

CPtr<ILABlock> TextBlockAt(const CRect& rect) {
    CPtr<ILABlock> block = OxObj::CreateObject<ILABlock>(u"LATextBlock");
    CPtr<Image::IRegion> region = OxObj::CreateObject<Image::IRegion>(u"Image.Region");
    region->SetRect(rect);
    block->SetRegion(region.Get());
    return block;
}

} // namespace

TEST_F(LayoutWriterTest, PageLayoutAnalysisWritesFoundBlocksInPagePixels) {
    CAnalysisStagesScope scope(stages);
    CPtr<IAnalysisPage> page = DrawnPage();
    // Extraction below 240 dpi: the found blocks are at half the page's scale.
    params->GetPageFlags()->ModifyAttributes(0, 0x80000);
    int flags = 0;
    {
        CDocumentAnalyzerManager manager(analyzer.Get(), &callback, &flags);
        manager.AnalyzeLayout(page.Get(), params.Get());
    }
    IPageLayout* layout = page->GetLayout();
    ILABlockList* blocks = layout->GetBlocks();
    ASSERT_EQ(blocks->GetCount(), 2);
    EXPECT_TRUE(IsTextBlock(blocks->GetItem(0)));
    EXPECT_TRUE(IsPictureBlock(blocks->GetItem(1)));
    EXPECT_EQ(blocks->GetItem(0)->GetRegion()->GetBoundingRect(), CRect(0, 0, 720, 200));
    EXPECT_EQ(blocks->GetItem(1)->GetRegion()->GetBoundingRect(), CRect(360, 200, 720, 400));
    EXPECT_EQ(layout->GetSize(), OxObj::CSize(720, 400));
    EXPECT_EQ(layout->GetEffectiveRect(), CRect(0, 0, 720, 400));
    // The preprocessing data of the analysis stays on the layout for the next call.
    OxObj::CPtr<IExtendedLayoutInfo> info = OxObj::CastObject<IExtendedLayoutInfo>(layout->GetExtendedInfo());
    auto* stored = dynamic_cast<CImagePreprocessingData*>(info->GetStoredObject());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetResolution(), 300);
    // A layout with content sends no "nothing found" message (code 0).
    EXPECT_EQ(std::count(callback.MessageCodes.begin(), callback.MessageCodes.end(), 0), 0);
    EXPECT_EQ(flags, 0);
}

TEST_F(LayoutWriterTest, NewBlocksTakeThePlaceOfTheLargestReplacedBlock) {
    CAnalysisStagesScope scope(stages);
    CPtr<IAnalysisPage> page = DrawnPage();
    CDocumentAnalyzerManager manager(analyzer.Get(), &callback, nullptr);
    CPtr<Image::IRegion> whole = CreateWholeImageRegion(page->GetImageDocument());
    CRequestAndResult pair;
    manager.AnalyzePage(pair, CProgressSlice{0, 100}, page->GetImageDocument(), whole.Get(), params.Get(), nullptr,
                        nullptr, false, false);
    IPageLayout* layout = page->GetLayout();
    ILABlockList* blocks = layout->GetBlocks();
    // Blocks of 500, 2000 and 800 pixels at indexes 2, 5 and 7 lie in the area.
    const CRect outside(400, 0, 410, 10);
    const CRect rects[8] = {outside,
                            outside,
                            CRect(0, 0, 50, 10),
                            outside,
                            outside,
                            CRect(0, 100, 100, 120),
                            outside,
                            CRect(0, 200, 80, 210)};
    CLABlockArray written;
    for (const CRect& rect : rects) {
        CPtr<ILABlock> block = TextBlockAt(rect);
        blocks->InsertAt(blocks->GetCount(), block.Get());
        written.Add(block);
    }
    CPtr<Image::IRegion> area = OxObj::CreateObject<Image::IRegion>(u"Image.Region");
    area->SetRect(CRect(0, 0, 300, 300));
    CLayoutWriter writer(layout, *pair.Request->GetStore());
    EXPECT_EQ(writer.RemoveReplacedBlocks(written, nullptr, area.Get()), 4);
    EXPECT_EQ(blocks->GetCount(), 5);
    EXPECT_EQ(written.Size(), 5);
    // Without an area every block goes and the new ones start at 0.
    EXPECT_EQ(writer.RemoveReplacedBlocks(written, nullptr, nullptr), 0);
    EXPECT_EQ(blocks->GetCount(), 0);
    EXPECT_EQ(written.Size(), 0);
}
