// A drawn page through the whole page-layout analysis with the real stages:
// extraction, the block tree, the layout search with its page models, the
// text-column extraction and the layout writer. Its text must come out as text
// blocks in reading order.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "EngineHost/EngineHost.h"
#include "FrameTests/FrameTestSupport.h"
#include "Frame/Analysis/DocumentAnalyzerManager.h"
#include "Frame/Analysis/ModelSearchStage.h"
#include "Models/OnePicture/OnePictureDocumentModel.h"
#include "Models/Search/LayoutDocumentModelGenerator.h"
#include "Models/SingleColumn/ColumnExtractionServices.h"
#include "Models/SingleColumn/ColumnQualityServices.h"
#include "RecognitionTestSupport.h"
#include "Core/Objects/ImageObjectClassifier.h"
#include "Stages/Paragraphs/ParagraphRatings.h"
#include "Page/Results/OperationHelpers.h"

namespace {

using OxObj::CPtr;
using OxObj::CRect;

class CAnalyzerStandIn : public OxObj::IObject {};

// The page models and services as the module's start-up connects them, for the
// test's lifetime.
class CRealStagesScope {
public:
    CRealStagesScope() {
        RegisterGeneralImageObjectClassifiers();
        InstallParagraphRatings();
        RegisterBodyDocumentModels();
        ConnectColumnExtractionServices();
        ConnectColumnQualityServices();
        ConnectPictureModelServices();
        stages.CreateModelSearch = CreateLayoutModelSearch;
        stages.IsPageInverted = IsPreparedPageInverted;
        scope = std::make_unique<CAnalysisStagesScope>(stages);
    }
    ~CRealStagesScope() {
        scope.reset();
        UnregisterDocumentModelGenerator(SingleColumn);
        UnregisterDocumentModelGenerator(OnePicture);
        TextColumnServices() = CTextColumnServices();
        PictureServices() = CPictureServices();
    }

private:
    CAnalysisStages stages;
    std::unique_ptr<CAnalysisStagesScope> scope;
};

struct CFoundLayout {
    std::vector<CRect> textBlocks;
    // The text type of each text block.
    std::vector<int> textTypes;
    int otherBlocks = 0;
};

// The text blocks of the page's layout, in the layout's order, and the count of the others.
CFoundLayout FoundLayoutOf(IAnalysisPage* page) {
    CFoundLayout found;
    ILABlockList* blocks = page->GetLayout()->GetBlocks();
    for (int i = 0; i < blocks->GetCount(); i++) {
        ILABlock* block = blocks->GetItem(i);
        if (IsTextBlock(block)) {
            found.textBlocks.push_back(block->GetRegion()->GetBoundingRect());
            found.textTypes.push_back(AsTextBlock(block)->GetTextType());
        } else {
            found.otherBlocks++;
        }
    }
    return found;
}

CFoundLayout AnalyseLayout(const std::vector<EngineHost::Testing::CTextDrawing>& texts, int width, int height,
                           const std::vector<CRect>& boxes = {}) {
    CPtr<IAnalysisPage> page =
            EngineHost::CreatePage(EngineHost::Testing::DrawTextPage(width, height, texts, boxes).Get());
    CPtr<IPageProcessingParams> params = OxObj::CreateObject<IPageProcessingParams>(u"PageProcessingParams");
    CPtr<CAnalyzerStandIn> analyzer(new CAnalyzerStandIn);
    CRecordingCallback callback;
    int flags = 0;
    {
        CDocumentAnalyzerManager manager(analyzer.Get(), &callback, &flags);
        manager.AnalyzeLayout(page.Get(), params.Get());
    }
    EXPECT_EQ(flags, 0);
    return FoundLayoutOf(page.Get());
}

// Two paragraphs of one column, the second well below the first.
std::vector<EngineHost::Testing::CTextDrawing> TwoParagraphs() {
    EngineHost::Testing::CTextDrawing first;
    first.Lines = {"The analysis finds the text of a page", "and hands it on as blocks of text that",
                   "the recogniser reads line by line."};
    first.Left = 150;
    first.Top = 150;
    EngineHost::Testing::CTextDrawing second = first;
    second.Lines = {"A second paragraph stands well below", "the first one and must come after it."};
    second.Top = 700;
    return {first, second};
}

bool Contains(const CRect& outer, const CRect& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

} // namespace

TEST(PageRoadTest, ParagraphsOfOneColumnBecomeTextBlocksInReadingOrder) {
    const CRealStagesScope stages;
    const CFoundLayout found = AnalyseLayout(TwoParagraphs(), 1700, 1200);

    // One block a paragraph, the upper one first, each holding its paragraph's rows.
    ASSERT_EQ(found.textBlocks.size(), 2u);
    EXPECT_EQ(found.otherBlocks, 0);
    const CRect& upper = found.textBlocks[0];
    const CRect& lower = found.textBlocks[1];
    EXPECT_LE(upper.top, 160);
    EXPECT_GE(upper.bottom, 300);
    EXPECT_LT(upper.bottom, lower.top);
    EXPECT_LE(lower.top, 710);
    EXPECT_GE(lower.bottom, 790);
    for (const CRect& block : found.textBlocks) {
        EXPECT_LE(block.left, 150);
        EXPECT_GE(block.right, 900);
        EXPECT_TRUE(Contains(CRect(0, 0, 1700, 1200), block));
    }
}

TEST(PageRoadTest, AnEmptyPageGivesNoBlock) {
    const CRealStagesScope stages;
    const CFoundLayout found = AnalyseLayout({}, 1200, 900);
    EXPECT_TRUE(found.textBlocks.empty());
    EXPECT_EQ(found.otherBlocks, 0);
}

TEST(PageRoadTest, ASecondPageOfTheProcessIsAnalysedLikeTheFirst) {
    const CRealStagesScope stages;
    EngineHost::Testing::CTextDrawing text;
    text.Lines = {"Every page of a batch is analysed", "on its own, whatever came before."};
    text.Left = 150;
    text.Top = 150;
    for (int page = 0; page < 2; page++) {
        SCOPED_TRACE(page);
        const CFoundLayout found = AnalyseLayout({text}, 1700, 1200);
        EXPECT_EQ(found.textBlocks.size(), 1u);
    }
}

namespace {

// The page through the analyzer of LA.so, loaded as the host loads it: the
// module's start-up connects every stage, the inverted and skewed searches too.
CFoundLayout AnalyseThroughModule(const std::vector<EngineHost::Testing::CTextDrawing>& texts, int width, int height,
                                  const std::vector<CRect>& boxes) {
    CPtr<IAnalysisPage> page =
            EngineHost::CreatePage(EngineHost::Testing::DrawTextPage(width, height, texts, boxes).Get());
    CPtr<IPageProcessingParams> params = OxObj::CreateObject<IPageProcessingParams>(u"PageProcessingParams");
    CRecordingCallback callback;
    int flags = 0;
    CreateDocumentAnalyzer()->AnalyzeLayout(page.Get(), params.Get(), &flags, &callback);
    EXPECT_EQ(flags & AnalysisResultCancelled, 0);
    return FoundLayoutOf(page.Get());
}

} // namespace

TEST(PageRoadTest, InvertedAndSkewedPagesGiveTheBlocksOfTheirParagraphsOnThePageGiven) {
    // White letters on a black sheet go through the inverted-layout search, lines
    // turned by 1.5 degrees (a scan laid askew) through the skewed one: either way the
    // blocks cover the paragraphs where they stand on the page given, in reading order.
    // The skewed lines' right ends sink by about 20 pixels over their length.
    const struct {
        const char* name;
        bool white;
        double skew;
        int lowestBottom;
        int rightmostLeft;
    } cases[] = {{"inverted", true, 0, 790, 150}, {"skewed", false, 1.5, 800, 155}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<EngineHost::Testing::CTextDrawing> texts = TwoParagraphs();
        for (auto& text : texts) {
            text.White = c.white;
            text.Skew = c.skew;
        }
        std::vector<CRect> sheet;
        if (c.white) {
            sheet.emplace_back(0, 0, 1700, 1200);
        }
        const CFoundLayout found = AnalyseThroughModule(texts, 1700, 1200, sheet);
        ASSERT_EQ(found.textBlocks.size(), 2u);
        EXPECT_LT(found.textBlocks[0].bottom, found.textBlocks[1].top);
        EXPECT_LE(found.textBlocks[0].top, 160);
        EXPECT_GE(found.textBlocks[1].bottom, c.lowestBottom);
        for (const CRect& block : found.textBlocks) {
            EXPECT_LE(block.left, c.rightmostLeft);
            EXPECT_GE(block.right, 900);
            EXPECT_TRUE(Contains(CRect(0, 0, 1700, 1200), block));
        }
    }
}

TEST(PageRoadTest, AContentsPageGivesTableOfContentsBlocks) {
    // The entries in 16-point and in 12-point text (67 and 50 pixels at 300 dpi).
    const struct {
        const char* name;
        int size;
    } cases[] = {{"16 points", 67}, {"12 points", 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CRealStagesScope stages;
        EngineHost::Testing::CTextDrawing heading;
        heading.Lines = {"Contents"};
        heading.Left = 150;
        heading.Top = 100;
        heading.Size = 58;
        EngineHost::Testing::CTextDrawing titles;
        titles.Lines = {"Introduction", "Reading a page", "Columns of text", "Tables and lists",
                        "Pictures",     "Recognition",    "Writing results", "Index"};
        titles.Left = 150;
        titles.Top = 480;
        titles.Size = c.size;
        EngineHost::Testing::CTextDrawing numbers = titles;
        numbers.Lines = {"3", "11", "19", "27", "35", "43", "51", "59"};
        numbers.Left = 1450;
        // Dotted leaders from the titles to the page numbers, on their base lines.
        std::vector<CRect> dots;
        for (int i = 0; i < 8; i++) {
            const int baseline = titles.Top + titles.Size + i * titles.Size * 3 / 2;
            for (int x = 700; x < 1400; x += 24) {
                dots.emplace_back(x, baseline - 7, x + 7, baseline);
            }
        }
        const CFoundLayout found = AnalyseLayout({heading, titles, numbers}, 1800, 1400, dots);

        // The entries come out as bands of a table of contents, from the titles to the
        // page numbers, below the heading.
        int contentsBands = 0;
        for (size_t i = 0; i < found.textBlocks.size(); i++) {
            if (found.textTypes[i] != 6) {
                continue;
            }
            contentsBands++;
            EXPECT_LE(found.textBlocks[i].left, 160);
            EXPECT_GE(found.textBlocks[i].right, 1460);
            EXPECT_GE(found.textBlocks[i].top, 450);
        }
        EXPECT_GE(contentsBands, 1);
        EXPECT_EQ(found.otherBlocks, 0);
    }
}
