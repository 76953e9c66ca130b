// The page-layout analysis writing its found blocks into the host's layout of
// a drawn page, and the place new blocks take among the layout blocks they
// replace. A scripted model search proposes the found blocks.
#include <algorithm>
#include <memory>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "EngineHost/EngineHost.h"
#include "FrameTests/FrameTestSupport.h"
#include "FrameTests/ModelSearchDoubles.h"
#include "Frame/Analysis/AnalysisStages.h"
#include "Frame/Analysis/DocumentAnalyzerManager.h"
#include "RecognitionTestSupport.h"
#include "Core/Objects/ImageObjectClassifier.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "Page/Results/LAText.h"
#include "Core/Session/LASession.h"
#include "Page/Results/OperationHelpers.h"

namespace {

using OxObj::CPtr;
using OxObj::CRect;

// A text block over the upper half of the page and a picture over its lower
// right quarter, in the extracted objects' coordinates.
void ProposeTextAndPicture(const CModelSearchContext& context, CDocumentAnalysisResult& result) {
    const CRect page = PageRectOf(context);
    const int middleX = (page.left + page.right) / 2;
    const int middleY = (page.top + page.bottom) / 2;
    result.AddBlock(
            new CFoundTextBlock(Rgn::CRegion(CRect(page.left, page.top, page.right, middleY)), 0, false, false));
    result.AddBlock(new CFoundPictureBlock(Rgn::CRegion(CRect(middleX, middleY, page.right, page.bottom))));
}

// Two pictures side by side in the lower half, the left one proposed a second
// time as its upper left part reaching a little beyond it (the same picture
// found again in a section of the page), and a small picture lying half
// within the right one (a part of it found apart).
void ProposeRepeatedPicture(const CModelSearchContext& context, CDocumentAnalysisResult& result) {
    const CRect page = PageRectOf(context);
    const int middleX = (page.left + page.right) / 2;
    const int middleY = (page.top + page.bottom) / 2;
    result.AddBlock(
            new CFoundTextBlock(Rgn::CRegion(CRect(page.left, page.top, page.right, middleY)), 0, false, false));
    result.AddBlock(
            new CFoundPictureBlock(Rgn::CRegion(CRect(page.left + 2, middleY - 2, middleX / 2, page.bottom - 40))));
    result.AddBlock(new CFoundPictureBlock(Rgn::CRegion(CRect(page.left + 4, middleY, middleX - 10, page.bottom))));
    result.AddBlock(new CFoundPictureBlock(Rgn::CRegion(CRect(middleX + 10, middleY, page.right, page.bottom))));
    result.AddBlock(new CFoundPictureBlock(Rgn::CRegion(CRect(middleX - 8, middleY, middleX + 28, middleY + 20))));
}

// A picture over the upper part of a photograph that is dark above and pale
// below (what a black-and-white image keeps of it), the pale strip proposed
// as a text block, and a text block of the page's body to the left.
void ProposeCutPhotograph(const CModelSearchContext&, CDocumentAnalysisResult& result) {
    result.AddBlock(new CFoundPictureBlock(Rgn::CRegion(CRect(362, 202, 698, 300))));
    result.AddBlock(new CFoundTextBlock(Rgn::CRegion(CRect(360, 300, 700, 380)), 0, false, false));
    result.AddBlock(new CFoundTextBlock(Rgn::CRegion(CRect(360, 300, 720, 400)), 0, false, false));
    result.AddBlock(new CFoundTextBlock(Rgn::CRegion(CRect(20, 20, 300, 380)), 0, false, false));
}

// A white grey page 720 pixels wide being drawn, pixel by pixel.
class CGreyDrawing {
public:
    explicit CGreyDrawing(int height) : height(height), pixels(static_cast<size_t>(width) * height * 4, 255) {}
    void Set(int x, int y, int value) {
        pixels[(static_cast<size_t>(y) * width + x) * 4 + 1] = static_cast<unsigned char>(value);
    }
    // Strokes of 3 pixels, 3 apart, of grey 30 over [380, 600) x [top, bottom): a caption.
    void Caption(int top, int bottom) {
        for (int y = top; y < bottom; y++) {
            for (int x = 380; x < 600; x++) {
                if (x % 6 < 3) {
                    Set(x, y, 30);
                }
            }
        }
    }
    CPtr<IAnalysisPage> Page() { return GrayPageFromRgb32(pixels.data(), width * 4, width, height); }

private:
    const int width = 720;
    const int height;
    std::vector<unsigned char> pixels;
};

// A white 300 dpi grey page with the photograph at (360, 200, 700, 380): grey
// 80 above y 300, grey 215 below it, and a pale grain of its own.
CPtr<IAnalysisPage> PhotographPage() {
    CGreyDrawing page(400);
    for (int y = 200; y < 380; y++) {
        for (int x = 360; x < 700; x++) {
            page.Set(x, y, (y < 300 ? 80 : 215) + (x * 7 + y * 3) % 11);
        }
    }
    return page.Page();
}

// A picture over the dark upper part of a halftone whose lower part (a light
// tone: dots on white paper, which a black-and-white image loses) the layout
// proposed as a text block, and the text block of its caption 9 pixels (3/100
// inch) under it.
void ProposeCutHalftone(const CModelSearchContext&, CDocumentAnalysisResult& result) {
    result.AddBlock(new CFoundPictureBlock(Rgn::CRegion(CRect(362, 202, 698, 300))));
    result.AddBlock(new CFoundTextBlock(Rgn::CRegion(CRect(360, 300, 700, 380)), 0, false, false));
    result.AddBlock(new CFoundTextBlock(Rgn::CRegion(CRect(370, 386, 620, 410)), 0, false, false));
}

// The same, the text block over the dots reaching a little past the
// picture's right edge and on down over the caption.
void ProposeHalftoneOverItsCaption(const CModelSearchContext&, CDocumentAnalysisResult& result) {
    result.AddBlock(new CFoundPictureBlock(Rgn::CRegion(CRect(362, 202, 698, 300))));
    result.AddBlock(new CFoundTextBlock(Rgn::CRegion(CRect(360, 300, 712, 410)), 0, false, false));
}

// A white 300 dpi grey page with the halftone at (360, 200, 700, 380): grey 80
// above y 300, below it dots of 2 x 2 pixels of grey 120 every 5 pixels, the
// last at 378; its caption from y 389: strokes of 3 pixels, 3 apart.
CPtr<IAnalysisPage> HalftonePage() {
    CGreyDrawing page(420);
    for (int y = 200; y < 380; y++) {
        for (int x = 360; x < 700; x++) {
            if (y < 300) {
                page.Set(x, y, 80);
            } else if ((y - 300) % 5 >= 3 && (x - 360) % 5 >= 3) {
                page.Set(x, y, 120);
            }
        }
    }
    page.Caption(389, 405);
    return page.Page();
}

// A white 300 dpi grey page with a photograph at (360, 200, 700, 300), grey
// 80, whose lower edge fades into the paper over five rows (light grey over
// 5/6, 4/6 ... 1/6 of each row), and its caption from y 312.
CPtr<IAnalysisPage> FadingPhotographPage() {
    CGreyDrawing page(360);
    const int fadeRows = 5;
    for (int y = 200; y < 300 + fadeRows; y++) {
        for (int x = 360; x < 700; x++) {
            if (y < 300) {
                page.Set(x, y, 80);
            } else if ((x - 360) % 6 < fadeRows - (y - 300)) {
                page.Set(x, y, 210);
            }
        }
    }
    page.Caption(312, 328);
    return page.Page();
}

// The picture found short of its photograph's fading edge, and the caption.
void ProposeFadingPhotograph(const CModelSearchContext&, CDocumentAnalysisResult& result) {
    result.AddBlock(new CFoundPictureBlock(Rgn::CRegion(CRect(362, 202, 698, 298))));
    result.AddBlock(new CFoundTextBlock(Rgn::CRegion(CRect(370, 310, 620, 330)), 0, false, false));
}

// A picture found over a part of a photograph, and a text block of the page's
// body to its left.
void ProposePartOfAPhotograph(const CModelSearchContext&, CDocumentAnalysisResult& result) {
    result.AddBlock(new CFoundPictureBlock(Rgn::CRegion(CRect(700, 300, 1000, 600))));
    result.AddBlock(new CFoundTextBlock(Rgn::CRegion(CRect(40, 40, 600, 1100)), 0, false, false));
}

// A picture found over the right part of a photograph and reaching below its
// foot at the right, a caption under the photograph's left part that the
// picture does not touch, and a block of the photograph's own marks read as
// text within its left part.
void ProposePhotographReachingBesideItsCaption(const CModelSearchContext&, CDocumentAnalysisResult& result) {
    result.AddBlock(new CFoundPictureBlock(Rgn::CRegion(CRect(1300, 500, 1700, 960))));
    result.AddBlock(new CFoundTextBlock(Rgn::CRegion(CRect(720, 910, 1200, 950)), 0, false, false));
    result.AddBlock(new CFoundTextBlock(Rgn::CRegion(CRect(720, 600, 1200, 650)), 0, false, false));
}

// The same, the picture enhanced for the export (its raster picture over
// the part found), as the analysis of a conversion hands it over.
void ProposePartOfAnEnhancedPhotograph(const CModelSearchContext& context, CDocumentAnalysisResult& result) {
    ProposePartOfAPhotograph(context, result);
    CPtr<ILARasterPicture> raster = OxObj::CreateObject<ILARasterPicture>(u"LARasterPicture");
    raster->GetRectObject()->SetRect(CRect(700, 300, 1000, 600));
    static_cast<CFoundPictureBlock*>(result.GetBlock(0))->SetRasterPicture(raster.Get());
}

// A 300 dpi grey page of 1800 x 1200 with a photograph of grey 120 to 180 at
// (700, 300, 1700, 900) on paper of the given lightness at the left edge and
// at the right edge, changing evenly between them, with a grain of 9 levels.
// In the photograph's right half its top lightRows rows are as light as the
// paper (a white object in it, such as a lit garment or a pale sky).
CPtr<IAnalysisPage> PhotographOnPaper(int leftPaper, int rightPaper, int lightRows = 0) {
    const int width = 1800;
    const int height = 1200;
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4, 255);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const bool light = x >= 1200 && y < 300 + lightRows;
            const bool photograph = x >= 700 && x < 1700 && y >= 300 && y < 900 && !light;
            const int paper = leftPaper + (rightPaper - leftPaper) * x / width;
            const int value = photograph ? 120 + (x + 2 * y) % 61 : paper - (x * 7 + y * 13) % 9;
            pixels[(static_cast<size_t>(y) * width + x) * 4 + 1] = static_cast<unsigned char>(value);
        }
    }
    return GrayPageFromRgb32(pixels.data(), width * 4, width, height);
}

// A 300 dpi grey page of 1800 x 1200 on white paper with a grain of 9
// levels and a disc of grey 120 to 180 (a pie chart) of radius 250 about
// (1000, 600); beside it, where mark(x, y) answers a lightness, that.
template <class TMark>
CPtr<IAnalysisPage> DiscPageWith(TMark mark) {
    const int width = 1800;
    const int height = 1200;
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4, 255);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const bool disc = (x - 1000) * (x - 1000) + (y - 600) * (y - 600) < 250 * 250;
            const int marked = mark(x, y);
            const int value = disc ? 120 + (x + 2 * y) % 61 : marked >= 0 ? marked : 250 - (x * 7 + y * 13) % 9;
            pixels[(static_cast<size_t>(y) * width + x) * 4 + 1] = static_cast<unsigned char>(value);
        }
    }
    return GrayPageFromRgb32(pixels.data(), width * 4, width, height);
}

// The disc and a square of ink 40 pixels right of it (the key's first
// colour) at (1290, 560, 1330, 600).
CPtr<IAnalysisPage> DiscPage() {
    return DiscPageWith(
            [](int x, int y) { return x >= 1290 && x < 1330 && y >= 560 && y < 600 ? 120 + (x + 2 * y) % 61 : -1; });
}

// The disc and, 40 pixels right of it, a key of three lines of labels
// (strokes of 3 pixels, 3 apart, over [1350, 1500) and 24 rows each, 80
// apart from y 500), each led by a mark of grey 90 of the given side at x
// 1290 (none where the side is 0); with counters, two holes of paper of
// 4 x 6 pixels in the mark, as a heavy letter leaves.
CPtr<IAnalysisPage> KeyedDiscPage(int markSide, bool counters = false) {
    return DiscPageWith([markSide, counters](int x, int y) {
        const int row = (y - 500) % 80;
        const bool keyLine = y >= 500 && (y - 500) / 80 < 3;
        const bool hole = counters && x >= 1300 && x < 1304 && ((row >= 6 && row < 12) || (row >= 18 && row < 24));
        if (keyLine && x >= 1290 && x < 1290 + markSide && row < markSide && !hole) {
            return 90;
        }
        return keyLine && x >= 1350 && x < 1500 && row < 24 && x % 6 < 3 ? 30 : -1;
    });
}

CPtr<IAnalysisPage> DrawnPage() {
    EngineHost::Testing::CTextDrawing text;
    text.Lines = {"Found blocks become", "layout blocks"};
    return EngineHost::CreatePage(EngineHost::Testing::DrawTextPage(720, 400, {text}).Get());
}

// What stands at a chart's side on the chart pages below.
enum class EChartSide { Axes, Rule };

// A white 300 dpi grey page 720 x 400 with a line drawing at the right: a
// curve of ink from (423, 60) to (700, 140) and a vertical axis at x 420
// from y 40; with Axes the axis goes down to y 330, a horizontal axis at
// y 328 runs to x 700 with ticks under it down to y 340, and its figures
// (strokes of a caption) from y 350; with Rule a rule of the page crosses
// the column at the left at y 100 up to the axis. The column of text
// at the left is strokes of a caption over (20, 20)-(380, 380), every 40 rows.
CPtr<IAnalysisPage> ChartPage(EChartSide side) {
    CGreyDrawing page(400);
    const auto fill = [&page](int left, int top, int right, int bottom) {
        for (int y = top; y < bottom; y++) {
            for (int x = left; x < right; x++) {
                page.Set(x, y, 30);
            }
        }
    };
    for (int line = 20; line + 20 <= 380; line += 40) {
        for (int y = line; y < line + 20; y++) {
            for (int x = 20; x < 380; x++) {
                if (x % 6 < 3) {
                    page.Set(x, y, 30);
                }
            }
        }
    }
    for (int x = 423; x < 700; x++) {
        const int y = 60 + (x - 423) * 80 / 277;
        fill(x, y, x + 1, y + 3);
    }
    fill(420, 40, 423, side == EChartSide::Axes ? 330 : 150);
    if (side == EChartSide::Axes) {
        fill(420, 328, 700, 331);
        for (int x = 460; x < 700; x += 60) {
            fill(x, 331, x + 2, 340);
        }
        for (int y = 350; y < 366; y++) {
            for (int x = 440; x < 680; x++) {
                if (x % 6 < 3) {
                    page.Set(x, y, 30);
                }
            }
        }
    } else {
        fill(20, 100, 420, 102);
    }
    return page.Page();
}

// The chart found over the upper part of its drawing, the block of its
// figures under it, and the column of text at the left.
void ProposeUpperPartOfAChart(const CModelSearchContext&, CDocumentAnalysisResult& result) {
    result.AddBlock(new CFoundPictureBlock(Rgn::CRegion(CRect(420, 40, 700, 150))));
    result.AddBlock(new CFoundTextBlock(Rgn::CRegion(CRect(430, 348, 690, 368)), 0, false, false));
    result.AddBlock(new CFoundTextBlock(Rgn::CRegion(CRect(20, 20, 380, 380)), 0, false, false));
}

// One analysis pass over the whole page into the pair.
void AnalyzeWholePage(CDocumentAnalyzerManager& manager, IAnalysisPage* page, IPageProcessingParams* params,
                      CRequestAndResult& pair) {
    CPtr<Image::IRegion> whole = CreateWholeImageRegion(page->GetImageDocument());
    manager.AnalyzePage(pair, CProgressSlice{0, 100}, page->GetImageDocument(), whole.Get(), params, nullptr, nullptr,
                        false, false);
}

class LayoutWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGeneralImageObjectClassifiers();
        analyzer = new CAnalyzerStandIn;
        params = OxObj::CreateObject<IPageProcessingParams>(u"PageProcessingParams");
        stages = ProposingStages(ProposeTextAndPicture);
    }

    // The page's layout blocks written from its analysis, the extracted objects
    // holding a picture's tone over zone (at 300 dpi).
    ILABlockList* WrittenWithPictureTexture(IAnalysisPage* page, const CRectangularArea& zone) {
        CDocumentAnalyzerManager manager(analyzer.Get(), &callback, nullptr);
        CRequestAndResult pair;
        AnalyzeWholePage(manager, page, params.Get(), pair);
        CExtractedImageObjects& objects = pair.Request->GetStore()->GetExtractedObjects();
        objects.SetExtractionResolution(300);
        objects.PictureTextures().Add(zone);
        CTextTree tree;
        manager.WriteAnalysisResult(page, pair, &tree, CProgressSlice{98, 100});
        return page->GetLayout()->GetBlocks();
    }

    // The page's layout blocks after one layout analysis without failure flags.
    ILABlockList* AnalyzedBlocks(IAnalysisPage* page) {
        int flags = 0;
        {
            CDocumentAnalyzerManager manager(analyzer.Get(), &callback, &flags);
            manager.AnalyzeLayout(page, params.Get());
        }
        EXPECT_EQ(flags, 0);
        return page->GetLayout()->GetBlocks();
    }

    CPtr<CAnalyzerStandIn> analyzer;
    CPtr<IPageProcessingParams> params;
    CAnalysisStages stages;
    CRecordingCallback callback;
};

// A white 300 dpi grey page 720 x 400: two photographs of dark varied tones
// at (40, 60, 350, 300) and (370, 60, 680, 300), 20 pixels of white paper
// between them.
CPtr<IAnalysisPage> TwoPhotographsPage() {
    CGreyDrawing page(400);
    for (int y = 60; y < 300; y++) {
        for (int x = 40; x < 680; x++) {
            if (x < 350 || x >= 370) {
                page.Set(x, y, 60 + (x * 7 + y * 13) % 120);
            }
        }
    }
    return page.Page();
}

// The two photographs each proposed as a picture.
void ProposeTwoPhotographs(const CModelSearchContext&, CDocumentAnalysisResult& result) {
    result.AddBlock(new CFoundPictureBlock(Rgn::CRegion(CRect(40, 60, 350, 300))));
    result.AddBlock(new CFoundPictureBlock(Rgn::CRegion(CRect(370, 60, 680, 300))));
}

// The lower left part of the left photograph proposed as a text block, its
// upper right part as a picture: the part read as text is picture all over.
void ProposePhotographPieceAsText(const CModelSearchContext&, CDocumentAnalysisResult& result) {
    result.AddBlock(new CFoundPictureBlock(Rgn::CRegion(CRect(200, 60, 350, 150))));
    result.AddBlock(new CFoundTextBlock(Rgn::CRegion(CRect(40, 180, 200, 300)), 0, false, false));
}

// The text under the photograph of the two-photographs page, and the
// photograph's lower left part read as text after it.
void ProposeTextUnderAPhotographPieceAfterIt(const CModelSearchContext&, CDocumentAnalysisResult& result) {
    result.AddBlock(new CFoundTextBlock(Rgn::CRegion(CRect(40, 320, 350, 380)), 0, false, false));
    result.AddBlock(new CFoundTextBlock(Rgn::CRegion(CRect(40, 200, 150, 300)), 0, false, false));
}

// A photograph (40, 60)-(350, 300) whose lowest quarter is a light tone of
// small dots on white paper, as a halftone's lighter part, and a line of text
// under it.
CPtr<IAnalysisPage> PhotographWithALightFootPage() {
    CGreyDrawing page(400);
    for (int y = 60; y < 300; y++) {
        for (int x = 40; x < 350; x++) {
            if (y < 240) {
                page.Set(x, y, 60 + (x * 7 + y * 13) % 120);
            } else if (x % 10 < 2 && y % 10 < 2) {
                page.Set(x, y, 0);
            }
        }
    }
    for (int x = 40; x < 350; x += 12) {
        for (int y = 330; y < 345; y++) {
            for (int dx = 0; dx < 8; dx++) {
                page.Set(x + dx, y, 0);
            }
        }
    }
    return page.Page();
}

// The reading's picture: the part of the photograph a case proposes.
CRect proposedPicturePart;

void ProposePictureOfAPartAndTextUnder(const CModelSearchContext&, CDocumentAnalysisResult& result) {
    result.AddBlock(new CFoundPictureBlock(Rgn::CRegion(proposedPicturePart)));
    result.AddBlock(new CFoundTextBlock(Rgn::CRegion(CRect(40, 325, 350, 350)), 0, false, false));
}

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

TEST_F(LayoutWriterTest, PartsOfOnePictureFoundApartBecomeOnePictureBlock) {
    CAnalysisStagesScope scope(ProposingStages(ProposeRepeatedPicture));
    CPtr<IAnalysisPage> page = DrawnPage();
    ILABlockList* blocks = AnalyzedBlocks(page.Get());
    ASSERT_EQ(blocks->GetCount(), 3);
    EXPECT_TRUE(IsTextBlock(blocks->GetItem(0)));
    ASSERT_TRUE(IsPictureBlock(blocks->GetItem(1)));
    ASSERT_TRUE(IsPictureBlock(blocks->GetItem(2)));
    EXPECT_EQ(blocks->GetItem(1)->GetRegion()->GetBoundingRect(), CRect(2, 198, 350, 400));
    EXPECT_EQ(blocks->GetItem(2)->GetRegion()->GetBoundingRect(), CRect(352, 200, 720, 400));
    EXPECT_TRUE(blocks->GetItem(2)->GetRegion()->IsRectangle());
}

// The picture takes back the pale part of the photograph from the page's grey
// image; the text block over that part goes, the one reaching beyond it keeps
// only what lies under the picture (beside it, 20 pixels are too narrow for a
// word), the body text stays as it was.
TEST_F(LayoutWriterTest, APictureGrowsOverThePalePartOfItsPhotograph) {
    CAnalysisStagesScope scope(ProposingStages(ProposeCutPhotograph));
    CPtr<IAnalysisPage> page = PhotographPage();
    ILABlockList* blocks = AnalyzedBlocks(page.Get());
    ASSERT_EQ(blocks->GetCount(), 3);
    ASSERT_TRUE(IsPictureBlock(blocks->GetItem(0)));
    EXPECT_EQ(blocks->GetItem(0)->GetRegion()->GetBoundingRect(), CRect(360, 200, 700, 380));
    ASSERT_TRUE(IsTextBlock(blocks->GetItem(1)));
    EXPECT_EQ(blocks->GetItem(1)->GetRegion()->GetArea(), 360 * 100 - 360 * 80);
    EXPECT_FALSE(blocks->GetItem(1)->GetRegion()->Overlaps(blocks->GetItem(0)->GetRegion()));
    EXPECT_EQ(blocks->GetItem(2)->GetRegion()->GetBoundingRect(), CRect(20, 20, 300, 380));
}

// The picture takes back the light tone of its halftone, dots on white, down
// to its last dots and no farther: the text block over the dots goes, the
// caption close under it stays as it was. What the growth leaves of a text
// block beside the picture, a strip too narrow for a word, goes with it. A
// photograph's edge that fades into the paper is picture down to the paper.
TEST_F(LayoutWriterTest, APictureGrowsOverItsLightEdgesUpToItsCaption) {
    struct Case {
        const char* name;
        void (*proposal)(const CModelSearchContext&, CDocumentAnalysisResult&);
        CPtr<IAnalysisPage> (*page)();
        CRect picture;
        CRect caption;
        int area;
    };
    const Case cases[] = {
            {"the caption a block of its own", ProposeCutHalftone, HalftonePage, CRect(360, 200, 700, 380),
             CRect(370, 386, 620, 410), 250 * 24},
            {"one block over the dots and the caption, a little wider than the picture", ProposeHalftoneOverItsCaption,
             HalftonePage, CRect(360, 200, 700, 380), CRect(360, 380, 712, 410), 352 * 30},
            {"a photograph fading into the paper", ProposeFadingPhotograph, FadingPhotographPage,
             CRect(360, 200, 700, 305), CRect(370, 310, 620, 330), 250 * 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAnalysisStagesScope scope(ProposingStages(c.proposal));
        CPtr<IAnalysisPage> page = c.page();
        ILABlockList* blocks = AnalyzedBlocks(page.Get());
        ASSERT_EQ(blocks->GetCount(), 2);
        ASSERT_TRUE(IsPictureBlock(blocks->GetItem(0)));
        EXPECT_EQ(blocks->GetItem(0)->GetRegion()->GetBoundingRect(), c.picture);
        ASSERT_TRUE(IsTextBlock(blocks->GetItem(1)));
        EXPECT_EQ(blocks->GetItem(1)->GetRegion()->GetBoundingRect(), c.caption);
        EXPECT_EQ(blocks->GetItem(1)->GetRegion()->GetArea(), c.area);
    }
}

// A chart found over the upper part of its drawing grows over the axes and
// ticks that go on from it, down to the ticks' foot, and no farther: its
// figures under the ticks stay a text block. A rule of the page that touches
// the drawing and crosses the column beside it is no part of the drawing:
// the picture keeps its place and the column its text.
TEST_F(LayoutWriterTest, AChartGrowsOverTheStrokesOfItsDrawingButNotOverARuleOfThePage) {
    const CRect found(420, 40, 700, 150);
    const CRect column(20, 20, 380, 380);
    struct Case {
        const char* name;
        EChartSide side;
        CRect picture;
    };
    const Case cases[] = {
            {"the axes and ticks under it", EChartSide::Axes, CRect(420, 40, 700, 340)},
            {"a rule across the column", EChartSide::Rule, found},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAnalysisStagesScope scope(ProposingStages(ProposeUpperPartOfAChart));
        CPtr<IAnalysisPage> page = ChartPage(c.side);
        ILABlockList* blocks = AnalyzedBlocks(page.Get());
        ASSERT_EQ(blocks->GetCount(), 3);
        ASSERT_TRUE(IsPictureBlock(blocks->GetItem(0)));
        EXPECT_EQ(blocks->GetItem(0)->GetRegion()->GetBoundingRect(), c.picture);
        ASSERT_TRUE(IsTextBlock(blocks->GetItem(1)));
        EXPECT_EQ(blocks->GetItem(1)->GetRegion()->GetBoundingRect(), CRect(430, 348, 690, 368));
        ASSERT_TRUE(IsTextBlock(blocks->GetItem(2)));
        EXPECT_EQ(blocks->GetItem(2)->GetRegion()->GetBoundingRect(), column);
        EXPECT_EQ(blocks->GetItem(2)->GetRegion()->GetArea(), column.Width() * column.Height());
    }
}

// A picture found over a part of its photograph grows over all of it, more
// than an inch a side, and no farther: the paper around it is white, or grey
// and uneven as thin newsprint scans (darker than white paper's grain at the
// right, lighter at the left), and in no case picture. A white object filling
// a quarter of the photograph's right half does not stop it.
TEST_F(LayoutWriterTest, APictureGrowsOverAllOfItsPhotographAndNotOverGreyPaper) {
    struct Case {
        const char* name;
        int leftPaper;
        int rightPaper;
        int lightRows;
    };
    const Case cases[] = {
            {"white paper", 250, 250, 0},
            {"grey paper, lighter at the left", 236, 206, 0},
            {"grey paper, darker at the left", 206, 236, 0},
            {"white paper, a white object in the photograph", 250, 250, 150},
            {"grey paper, a paper-light object in the photograph", 206, 236, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAnalysisStagesScope scope(ProposingStages(ProposePartOfAPhotograph));
        CPtr<IAnalysisPage> page = PhotographOnPaper(c.leftPaper, c.rightPaper, c.lightRows);
        ILABlockList* blocks = AnalyzedBlocks(page.Get());
        ASSERT_EQ(blocks->GetCount(), 2);
        ASSERT_TRUE(IsPictureBlock(blocks->GetItem(0)));
        EXPECT_EQ(blocks->GetItem(0)->GetRegion()->GetBoundingRect(), CRect(700, 300, 1700, 900));
        EXPECT_EQ(blocks->GetItem(1)->GetRegion()->GetBoundingRect(), CRect(40, 40, 600, 1100));
    }
}

// A 300 dpi grey page of 1800 x 1200, white, with a band of ground across it
// over rows [200, 1000), a photograph of grey 40 to 170 at (300, 400, 1100,
// 800) on the band and, right of the photograph, a column of text lines on
// the band: strokes of grey 30 over [1200, 1700), 30 rows high at a pitch of
// 60 from y 300. Without the photograph, the band holds the text alone.
CPtr<IAnalysisPage> PhotographOnGround(int ground, bool withPhotograph = true) {
    const int width = 1800;
    const int height = 1200;
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4, 255);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const bool band = y >= 200 && y < 1000;
            const bool photograph = withPhotograph && x >= 300 && x < 1100 && y >= 400 && y < 800;
            const bool letter =
                    band && x >= 1200 && x < 1700 && y >= 300 && y < 900 && (y - 300) % 60 < 30 && x % 7 < 2;
            const int paper = band ? ground : 250;
            const int value = photograph ? 40 + (x * 3 + y * 5) % 131 : letter ? 30 : paper - (x * 7 + y * 13) % 5;
            pixels[(static_cast<size_t>(y) * width + x) * 4 + 1] = static_cast<unsigned char>(value);
        }
    }
    return GrayPageFromRgb32(pixels.data(), width * 4, width, height);
}

// A photograph set on a band of tinted ground, a text column beside it on the
// same ground, grows from its lower part over all of its own tones and no
// farther, whether the ground is paler than a halftone's dot or as dark: the
// ground is the paper of the text on it, and the text block stays whole.
TEST_F(LayoutWriterTest, APhotographOnATintedGroundGrowsOverItselfNotOverTheGround) {
    const CRect column(1190, 290, 1710, 900);
    for (const int ground : {215, 190, 160}) {
        SCOPED_TRACE(ground);
        CAnalysisStagesScope scope(
                ProposingStages([&column](const CModelSearchContext&, CDocumentAnalysisResult& result) {
                    result.AddBlock(new CFoundPictureBlock(Rgn::CRegion(CRect(300, 600, 1100, 800))));
                    result.AddBlock(new CFoundTextBlock(Rgn::CRegion(column), 0, false, false));
                }));
        CPtr<IAnalysisPage> page = PhotographOnGround(ground);
        ILABlockList* blocks = AnalyzedBlocks(page.Get());
        ASSERT_EQ(blocks->GetCount(), 2);
        ASSERT_TRUE(IsPictureBlock(blocks->GetItem(0)));
        EXPECT_EQ(blocks->GetItem(0)->GetRegion()->GetBoundingRect(), CRect(300, 400, 1100, 800));
        ASSERT_TRUE(IsTextBlock(blocks->GetItem(1)));
        EXPECT_EQ(blocks->GetItem(1)->GetRegion()->GetBoundingRect(), column);
        EXPECT_EQ(blocks->GetItem(1)->GetRegion()->GetArea(), column.Width() * column.Height());
    }
}

// A white 300 dpi grey page of 1800 x 1200 with a photograph of grey 20 to
// 200 in broad waves at (600, 300, 1200, 700), a frame of rules 4 pixels
// wide round box and, with a caption, strokes of grey 30 over [700, 1100) x
// [730, 760) under the photograph.
CPtr<IAnalysisPage> FramedPhotographPage(const CRect& box, bool caption) {
    const int width = 1800;
    const int height = 1200;
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4, 255);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const bool photograph = x >= 600 && x < 1200 && y >= 300 && y < 700;
            const bool rule = x >= box.left && x < box.right && y >= box.top && y < box.bottom &&
                              (x < box.left + 4 || x >= box.right - 4 || y < box.top + 4 || y >= box.bottom - 4);
            const bool letter = caption && x >= 700 && x < 1100 && y >= 730 && y < 760 && x % 7 < 2;
            const int value = photograph       ? static_cast<int>(110 + 90 * std::sin(x / 70.0) * std::cos(y / 55.0))
                              : rule || letter ? 30
                                               : 250 - (x * 7 + y * 13) % 5;
            pixels[(static_cast<size_t>(y) * width + x) * 4 + 1] = static_cast<unsigned char>(value);
        }
    }
    return GrayPageFromRgb32(pixels.data(), width * 4, width, height);
}

// A photograph in a ruled box with its caption under it in the box keeps
// its own edges, and the caption stays text; a frame drawn close round a
// photograph with no text in it is the picture's own (up to its rules'
// inner edge).
TEST_F(LayoutWriterTest, AFramedPhotographTakesItsFrameOnlyWhereTheFrameHoldsNoText) {
    const CRect photograph(600, 300, 1200, 700);
    const CRect caption(690, 725, 1110, 765);
    const CRect column(40, 40, 500, 1100);
    struct Case {
        const char* name;
        CRect box;
        bool caption;
        CRect picture;
    };
    const Case cases[] = {
            {"a caption under it in the box", CRect(560, 260, 1240, 800), true, photograph},
            {"a frame close round it", CRect(580, 280, 1220, 720), false, CRect(583, 283, 1217, 717)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAnalysisStagesScope scope(ProposingStages([&](const CModelSearchContext&, CDocumentAnalysisResult& result) {
            result.AddBlock(new CFoundPictureBlock(Rgn::CRegion(photograph)));
            result.AddBlock(new CFoundTextBlock(Rgn::CRegion(column), 0, false, false));
            if (c.caption) {
                result.AddBlock(new CFoundTextBlock(Rgn::CRegion(caption), 0, false, false));
            }
        }));
        CPtr<IAnalysisPage> page = FramedPhotographPage(c.box, c.caption);
        ILABlockList* blocks = AnalyzedBlocks(page.Get());
        ASSERT_EQ(blocks->GetCount(), c.caption ? 3 : 2);
        ASSERT_TRUE(IsPictureBlock(blocks->GetItem(0)));
        EXPECT_EQ(blocks->GetItem(0)->GetRegion()->GetBoundingRect(), c.picture);
        for (int i = 1; i < blocks->GetCount(); i++) {
            auto* text = dynamic_cast<ILATextBlock*>(blocks->GetItem(i));
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->GetTextType(), 0);
            const CRect rect = blocks->GetItem(i)->GetRegion()->GetBoundingRect();
            EXPECT_TRUE(rect == column || rect == caption);
        }
    }
}

// Text set on a band of tinted ground as dark as a photograph's tones is
// text, not a piece of a picture: a line of it near the band's edge, within
// an inch of the white paper, is darker than that paper all over.
TEST_F(LayoutWriterTest, TextOnATintedGroundStaysText) {
    const CRect column(1190, 295, 1710, 335);
    for (const int ground : {190, 160}) {
        SCOPED_TRACE(ground);
        CAnalysisStagesScope scope(
                ProposingStages([&column](const CModelSearchContext&, CDocumentAnalysisResult& result) {
                    result.AddBlock(new CFoundTextBlock(Rgn::CRegion(column), 0, false, false));
                }));
        CPtr<IAnalysisPage> page = PhotographOnGround(ground, false);
        ILABlockList* blocks = AnalyzedBlocks(page.Get());
        ASSERT_EQ(blocks->GetCount(), 1);
        ASSERT_TRUE(IsTextBlock(blocks->GetItem(0)));
        EXPECT_EQ(blocks->GetItem(0)->GetRegion()->GetBoundingRect(), column);
    }
}

// A picture the analysis enhanced for the export (as a conversion asks) holds
// its raster picture; it grows over its photograph all the same, its picture
// with it.
TEST_F(LayoutWriterTest, AnEnhancedPictureGrowsOverItsPhotograph) {
    CAnalysisStagesScope scope(ProposingStages(ProposePartOfAnEnhancedPhotograph));
    CPtr<IAnalysisPage> page = PhotographOnPaper(236, 206);
    ILABlockList* blocks = AnalyzedBlocks(page.Get());
    ASSERT_EQ(blocks->GetCount(), 2);
    auto* picture = dynamic_cast<ILAPictureBlock*>(blocks->GetItem(0));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(blocks->GetItem(0)->GetStatus(), 2);
    EXPECT_EQ(blocks->GetItem(0)->GetRegion()->GetBoundingRect(), CRect(700, 300, 1700, 900));
    ASSERT_NE(picture->GetPicture(), nullptr);
    EXPECT_EQ(picture->GetPicture()->GetRegion()->GetBoundingRect(), CRect(700, 300, 1700, 900));
    EXPECT_EQ(blocks->GetItem(1)->GetRegion()->GetBoundingRect(), CRect(40, 40, 600, 1100));
}

// A picture that grows over all of its photograph from a part reaching below
// the photograph's foot stops short of the caption under the photograph: the
// caption stays a text block as it was, while the marks read as text within
// the photograph go with the picture.
TEST_F(LayoutWriterTest, APictureGrownBesideItsCaptionLeavesTheCaption) {
    CAnalysisStagesScope scope(ProposingStages(ProposePhotographReachingBesideItsCaption));
    CPtr<IAnalysisPage> page = PhotographOnPaper(250, 250);
    ILABlockList* blocks = AnalyzedBlocks(page.Get());
    ASSERT_EQ(blocks->GetCount(), 2);
    ASSERT_TRUE(IsPictureBlock(blocks->GetItem(0)));
    EXPECT_EQ(blocks->GetItem(0)->GetRegion()->GetBoundingRect(), CRect(700, 300, 1700, 910));
    ASSERT_TRUE(IsTextBlock(blocks->GetItem(1)));
    EXPECT_EQ(blocks->GetItem(1)->GetRegion()->GetBoundingRect(), CRect(720, 910, 1200, 950));
    EXPECT_EQ(blocks->GetItem(1)->GetRegion()->GetArea(), 480 * 40);
}

// A picture found over a part of a round chart, cut off through the disc at
// one side, grows over the rest of the disc up to its rim, where a strip of
// the disc is far from mostly picture; it does not reach over the white to
// the key beside the disc.
TEST_F(LayoutWriterTest, APictureCutThroughItsRoundEdgeGrowsToTheRim) {
    struct Case {
        const char* name;
        CRect found;
    };
    const Case cases[] = {
            {"cut at the left", CRect(860, 350, 1250, 850)},
            {"cut at the top", CRect(750, 460, 1250, 850)},
            {"cut at the left and the top", CRect(820, 430, 1250, 850)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAnalysisStagesScope scope(ProposingStages([&c](const CModelSearchContext&, CDocumentAnalysisResult& result) {
            result.AddBlock(new CFoundPictureBlock(Rgn::CRegion(c.found)));
            result.AddBlock(new CFoundTextBlock(Rgn::CRegion(CRect(40, 40, 600, 1100)), 0, false, false));
        }));
        CPtr<IAnalysisPage> page = DiscPage();
        ILABlockList* blocks = AnalyzedBlocks(page.Get());
        ASSERT_EQ(blocks->GetCount(), 2);
        ASSERT_TRUE(IsPictureBlock(blocks->GetItem(0)));
        const CRect picture = blocks->GetItem(0)->GetRegion()->GetBoundingRect();
        EXPECT_NEAR(picture.left, 750, 2);
        EXPECT_NEAR(picture.top, 350, 2);
        EXPECT_NEAR(picture.right, 1250, 2);
        EXPECT_NEAR(picture.bottom, 850, 2);
    }
}

// A block of labels beside a chart, each label led by a swatch (a square of
// solid tone), is the chart's key: the picture grows over it and its lines
// are the picture's own text, not body text, read without the swatches
// (left out of the block, they turn into no junk words of its description).
// Lines led by bullets (marks too small for a swatch), by heavy letters
// (counters inside) or by nothing stay body text beside the picture, whole.
TEST_F(LayoutWriterTest, AChartsKeyOfSwatchedLabelsBesideItIsThePicturesText) {
    struct Case {
        const char* name;
        int markSide;
        bool counters;
        bool key;
        int blockLeft;
    };
    const Case cases[] = {
            {"swatches of 1/8 inch", 36, false, true, 1280},
            {"swatches of 1/14 inch", 22, false, true, 1280},
            {"swatches left out of the block of their labels", 36, false, true, 1340},
            {"bullets", 9, false, false, 1280},
            {"heavy letters with counters", 30, true, false, 1280},
            {"no marks", 0, false, false, 1280},
    };
    const CRect chart(750, 350, 1250, 850);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CRect keyBlock(c.blockLeft, 490, 1510, 690);
        CAnalysisStagesScope scope(ProposingStages([&](const CModelSearchContext&, CDocumentAnalysisResult& result) {
            result.AddBlock(new CFoundPictureBlock(Rgn::CRegion(chart)));
            result.AddBlock(new CFoundTextBlock(Rgn::CRegion(keyBlock), 0, false, false));
            result.AddBlock(new CFoundTextBlock(Rgn::CRegion(CRect(40, 40, 600, 1100)), 0, false, false));
        }));
        CPtr<IAnalysisPage> page = KeyedDiscPage(c.markSide, c.counters);
        ILABlockList* blocks = AnalyzedBlocks(page.Get());
        ASSERT_EQ(blocks->GetCount(), 3);
        ASSERT_TRUE(IsPictureBlock(blocks->GetItem(0)));
        CRect keyed;
        keyed.Union(chart, keyBlock);
        EXPECT_EQ(blocks->GetItem(0)->GetRegion()->GetBoundingRect(), c.key ? keyed : chart);
        auto* key = dynamic_cast<ILATextBlock*>(blocks->GetItem(1));
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->GetRegion()->GetBoundingRect(), keyBlock);
        EXPECT_EQ(key->GetTextType(), c.key ? 7 : 0);
        for (int line = 0; line < 3; line++) {
            const int top = 500 + line * 80;
            const std::int64_t swatch =
                    key->GetRegion()->GetAreaInRect(CRect(1290, top, 1290 + c.markSide, top + c.markSide));
            EXPECT_EQ(swatch, c.key || c.blockLeft > 1290 ? 0 : static_cast<std::int64_t>(c.markSide) * c.markSide)
                    << line;
            EXPECT_EQ(key->GetRegion()->GetAreaInRect(CRect(1350, top, 1500, top + 24)), 150 * 24) << line;
        }
        auto* body = dynamic_cast<ILATextBlock*>(blocks->GetItem(2));
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->GetTextType(), 0);
        EXPECT_EQ(body->GetRegion()->GetBoundingRect(), CRect(40, 40, 600, 1100));
    }
}

// A line chart's key: each label led by a short level stroke of its series'
// grey, the strokes standing in the white between the drawing and the block
// of the labels, the block's first label rising over the drawing's top. The
// picture grows over the strokes and the labels, which become its text. A
// single stroke or dashes of text (shorter) before the labels make no key:
// the block stays body text and the picture keeps its size.
TEST_F(LayoutWriterTest, AKeyOfLevelStrokesBeforeItsLabelsBesideALineChartIsThePicturesText) {
    struct Case {
        const char* name;
        int strokeLength;
        int strokes;
        bool key;
    };
    const Case cases[] = {
            {"strokes of 1/4 inch", 72, 3, true},
            {"strokes of 1/6 inch", 50, 3, true},
            {"one stroke", 72, 1, false},
            {"dashes", 30, 3, false},
    };
    const CRect chart(750, 350, 1250, 850);
    const CRect keyBlock(1370, 330, 1510, 530);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAnalysisStagesScope scope(ProposingStages([&](const CModelSearchContext&, CDocumentAnalysisResult& result) {
            result.AddBlock(new CFoundPictureBlock(Rgn::CRegion(chart)));
            result.AddBlock(new CFoundTextBlock(Rgn::CRegion(keyBlock), 0, false, false));
            result.AddBlock(new CFoundTextBlock(Rgn::CRegion(CRect(40, 40, 600, 1100)), 0, false, false));
        }));
        // Three labels from y 340, 60 apart, 24 rows high; the strokes of 8
        // rows, level with the labels' middle, end 10 pixels short of them.
        CPtr<IAnalysisPage> page = DiscPageWith([&c](int x, int y) {
            const int row = (y - 340) % 60;
            const int line = (y - 340) / 60;
            const bool keyLine = y >= 340 && line < 3;
            if (keyLine && line < c.strokes && x >= 1370 - 10 - c.strokeLength && x < 1360 && row >= 8 && row < 16) {
                return 110 + 30 * line;
            }
            return keyLine && x >= 1370 && x < 1500 && row < 24 && x % 6 < 3 ? 30 : -1;
        });
        ILABlockList* blocks = AnalyzedBlocks(page.Get());
        ASSERT_EQ(blocks->GetCount(), 3);
        ASSERT_TRUE(IsPictureBlock(blocks->GetItem(0)));
        const CRect picture = blocks->GetItem(0)->GetRegion()->GetBoundingRect();
        if (c.key) {
            EXPECT_EQ(picture, CRect(750, 330, 1510, 850));
        } else {
            EXPECT_EQ(picture, chart);
        }
        auto* key = dynamic_cast<ILATextBlock*>(blocks->GetItem(1));
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->GetTextType(), c.key ? 7 : 0);
        EXPECT_EQ(key->GetRegion()->GetBoundingRect(), keyBlock);
    }
}

// Labels led by swatches under a chart, within its columns, are its key
// while their block is small beside the drawing; a block larger than half the
// picture (a column of body text under a photograph, whose bold heading
// leads a line like a swatch) stays body text and the picture keeps its size.
TEST_F(LayoutWriterTest, OnlyABlockSmallBesideThePictureIsItsKey) {
    struct Case {
        const char* name;
        CRect block;
        bool key;
    };
    const Case cases[] = {
            {"a key under the chart", CRect(750, 870, 1000, 1080), true},
            {"a column of text under the chart", CRect(750, 870, 1250, 1190), false},
    };
    const CRect chart(750, 350, 1250, 850);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAnalysisStagesScope scope(ProposingStages([&](const CModelSearchContext&, CDocumentAnalysisResult& result) {
            result.AddBlock(new CFoundPictureBlock(Rgn::CRegion(chart)));
            result.AddBlock(new CFoundTextBlock(Rgn::CRegion(c.block), 0, false, false));
        }));
        // Three labels from y 880, 80 apart, each led by a swatch of 36 pixels at x 760.
        CPtr<IAnalysisPage> page = DiscPageWith([](int x, int y) {
            const int row = (y - 880) % 80;
            const bool keyLine = y >= 880 && (y - 880) / 80 < 3;
            if (keyLine && x >= 760 && x < 796 && row < 36) {
                return 90;
            }
            return keyLine && x >= 820 && x < 970 && row < 24 && x % 6 < 3 ? 30 : -1;
        });
        ILABlockList* blocks = AnalyzedBlocks(page.Get());
        ASSERT_EQ(blocks->GetCount(), 2);
        ASSERT_TRUE(IsPictureBlock(blocks->GetItem(0)));
        CRect keyed;
        keyed.Union(chart, c.block);
        EXPECT_EQ(blocks->GetItem(0)->GetRegion()->GetBoundingRect(), c.key ? keyed : chart);
        auto* text = dynamic_cast<ILATextBlock*>(blocks->GetItem(1));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetTextType(), c.key ? 7 : 0);
    }
}

// The names of a pie's slices set around the disc, each a short line within
// a few pixels of the drawing, are the chart's labels: the picture grows over
// them and they are its own text. One or two short lines by the picture (a
// caption, a credit), a long line under it or short lines farther off stay
// body text, and the picture keeps its size. A name the picture's side runs
// through (no block of its own, or a block of a few lines) is taken whole
// with the others.
TEST_F(LayoutWriterTest, ShortLabelsSetAroundAChartAreThePicturesText) {
    struct Case {
        const char* name;
        std::vector<CRect> blocks;
        bool labels;
        // The ink of a name across the picture's right side, where not empty.
        CRect cut;
    };
    const CRect left(620, 560, 730, 590);
    const CRect right(1270, 480, 1360, 510);
    const CRect under(950, 865, 1080, 895);
    const CRect over(780, 310, 880, 340);
    const Case cases[] = {
            {"names around a pie", {left, right, under, over}, true},
            {"three names", {left, right, under}, true},
            {"three names and one cut by the side", {left, under, over}, true, CRect(1230, 480, 1310, 502)},
            {"two names and one cut by the side", {left, under}, true, CRect(1230, 480, 1310, 502)},
            {"a name and one cut by the side", {under}, false, CRect(1230, 480, 1310, 502)},
            {"a name over its share that the side cut by a name runs into",
             {left, under, CRect(1290, 520, 1360, 600)},
             true,
             CRect(1230, 480, 1310, 502)},
            {"two short lines", {right, under}, false},
            {"a long line and two short ones", {right, under, CRect(750, 910, 1250, 940)}, false},
            {"short lines farther off",
             {CRect(560, 560, 670, 590), CRect(1330, 480, 1420, 510), CRect(950, 930, 1080, 960)},
             false},
    };
    const CRect chart(750, 350, 1250, 850);
    const CRect column(40, 40, 540, 1100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAnalysisStagesScope scope(ProposingStages([&](const CModelSearchContext&, CDocumentAnalysisResult& result) {
            result.AddBlock(new CFoundPictureBlock(Rgn::CRegion(chart)));
            for (const CRect& block : c.blocks) {
                result.AddBlock(new CFoundTextBlock(Rgn::CRegion(block), 0, false, false));
            }
            result.AddBlock(new CFoundTextBlock(Rgn::CRegion(column), 0, false, false));
        }));
        // Each block holds a word of strokes of 3 pixels, 3 apart, 8 pixels in from its edges.
        CPtr<IAnalysisPage> page = DiscPageWith([&c](int x, int y) {
            for (const CRect& block : c.blocks) {
                if (x >= block.left + 8 && x < block.right - 8 && y >= block.top + 8 && y < block.bottom - 8) {
                    return x % 6 < 3 ? 30 : -1;
                }
            }
            return c.cut.PtInRect(OxObj::CPoint(x, y)) && x % 6 < 3 ? 30 : -1;
        });
        ILABlockList* blocks = AnalyzedBlocks(page.Get());
        ASSERT_EQ(blocks->GetCount(), static_cast<int>(c.blocks.size()) + 2);
        ASSERT_TRUE(IsPictureBlock(blocks->GetItem(0)));
        CRect labelled = chart;
        for (size_t k = 0; k < c.blocks.size(); k++) {
            auto* text = dynamic_cast<ILATextBlock*>(blocks->GetItem(static_cast<int>(k) + 1));
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->GetRegion()->GetBoundingRect(), c.blocks[k]) << k;
            EXPECT_EQ(text->GetTextType(), c.labels ? 7 : 0) << k;
            labelled.Union(labelled, c.blocks[k]);
        }
        if (!c.cut.IsEmpty()) {
            labelled.Union(labelled, c.cut);
        }
        EXPECT_EQ(blocks->GetItem(0)->GetRegion()->GetBoundingRect(), c.labels ? labelled : chart);
        auto* body = dynamic_cast<ILATextBlock*>(blocks->GetItem(static_cast<int>(c.blocks.size()) + 1));
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->GetTextType(), 0);
        EXPECT_EQ(body->GetRegion()->GetBoundingRect(), column);
    }
}

TEST_F(LayoutWriterTest, NewBlocksTakeThePlaceOfTheLargestReplacedBlock) {
    CAnalysisStagesScope scope(stages);
    CPtr<IAnalysisPage> page = DrawnPage();
    CDocumentAnalyzerManager manager(analyzer.Get(), &callback, nullptr);
    CRequestAndResult pair;
    AnalyzeWholePage(manager, page.Get(), params.Get(), pair);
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

// With a text tree the writing hands the page's separators to the host's layout and
// completes them, unless the session's synthesis parameters switch them off.
TEST_F(LayoutWriterTest, WritingWithATreeWritesTheLayoutSeparators) {
    CAnalysisStagesScope scope(stages);
    struct Case {
        const char* name;
        DWORD synthesisFlags;
        int expected;
    };
    const Case cases[] = {{"separators written", 0, 1}, {"flag 0x20: none", 0x20, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPtr<IAnalysisPage> page = DrawnPage();
        CDocumentAnalyzerManager manager(analyzer.Get(), &callback, nullptr);
        CRequestAndResult pair;
        AnalyzeWholePage(manager, page.Get(), params.Get(), pair);
        CExtractedImageObjects& objects = pair.Request->GetStore()->GetExtractedObjects();
        CBlackSeparatorImageObject* rule = new CBlackSeparatorImageObject;
        rule->SetRect(CRectangularArea(20, 150, 300, 153));
        rule->SetRegion(Rgn::CRegion(OxObj::CRect(20, 150, 300, 153)));
        objects.BlackSeparators().AddLast(rule);
        CPtr<IPageSynthesisParams> synthesis = OxObj::CreateObject<IPageSynthesisParams>(u"PageSynthesisParams");
        synthesis->ModifyAttributes(0, c.synthesisFlags);
        CSessionParametersScope parameters(manager, BuildSessionParametersWith(params.Get(), synthesis.Get()));
        CTextTree tree;
        IPageLayout* layout = page->GetLayout();
        manager.WriteAnalysisResult(page.Get(), pair, &tree, CProgressSlice{98, 100});
        EXPECT_EQ(layout->GetSeparators()->GetCount(), c.expected);
        EXPECT_EQ(layout->AreSeparatorsComplete(), c.expected == 1);
        if (c.expected == 1) {
            EXPECT_EQ(layout->GetSeparators()->GetItem(0)->GetOrientation(), 1);
        }
    }
}

// A piece of a photograph the layout proposed as text is written as a
// picture and becomes one picture with the photograph's other piece; two
// photographs parted by a strip of white paper stay two pictures, the one no
// block held found as its own.
TEST_F(LayoutWriterTest, APieceOfAPhotographReadAsTextJoinsItsPictureAndAPaperGapPartsTwo) {
    {
        CAnalysisStagesScope scope(ProposingStages(ProposePhotographPieceAsText));
        CPtr<IAnalysisPage> page = TwoPhotographsPage();
        ILABlockList* blocks = AnalyzedBlocks(page.Get());
        ASSERT_EQ(blocks->GetCount(), 2);
        EXPECT_TRUE(IsPictureBlock(blocks->GetItem(0)));
        EXPECT_EQ(blocks->GetItem(0)->GetRegion()->GetBoundingRect(), CRect(40, 60, 350, 300));
        EXPECT_TRUE(IsPictureBlock(blocks->GetItem(1)));
        EXPECT_EQ(blocks->GetItem(1)->GetRegion()->GetBoundingRect(), CRect(370, 60, 680, 300));
    }
    CAnalysisStagesScope scope(ProposingStages(ProposeTwoPhotographs));
    CPtr<IAnalysisPage> page = TwoPhotographsPage();
    ILABlockList* blocks = AnalyzedBlocks(page.Get());
    ASSERT_EQ(blocks->GetCount(), 2);
    EXPECT_EQ(blocks->GetItem(0)->GetRegion()->GetBoundingRect(), CRect(40, 60, 350, 300));
    EXPECT_EQ(blocks->GetItem(1)->GetRegion()->GetBoundingRect(), CRect(370, 60, 680, 300));
}

// The rest of the left photograph is a picture tone the result lost: written
// before the text under it, it joins the piece read as text, and the picture
// stays where a reader meets it, before that text, not where the piece was read.
TEST_F(LayoutWriterTest, APictureJoinedFromItsPiecesIsReadWhereItsFirstPieceWas) {
    CAnalysisStagesScope scope(ProposingStages(ProposeTextUnderAPhotographPieceAfterIt));
    CPtr<IAnalysisPage> page = TwoPhotographsPage();
    ILABlockList* blocks = WrittenWithPictureTexture(page.Get(), CRectangularArea(150, 60, 350, 300));
    ASSERT_EQ(blocks->GetCount(), 3);
    EXPECT_TRUE(IsPictureBlock(blocks->GetItem(0)));
    EXPECT_EQ(blocks->GetItem(0)->GetRegion()->GetBoundingRect(), CRect(40, 60, 350, 300));
    EXPECT_EQ(blocks->GetItem(1)->GetRegion()->GetBoundingRect(), CRect(40, 320, 350, 380));
    // The right photograph, which no block held, is a picture of its own.
    EXPECT_TRUE(IsPictureBlock(blocks->GetItem(2)));
    EXPECT_EQ(blocks->GetItem(2)->GetRegion()->GetBoundingRect(), CRect(370, 60, 680, 300));
}

// A picture found from a part of the photograph's tone grows over the whole
// tone zone, whether the part covers most of the zone (which then counted as
// taken, its light rest left out) or the zone lies just beside it; the text
// under the photograph stays text.
TEST_F(LayoutWriterTest, APictureFoundFromPartOfItsToneGrowsOverTheWholeZone) {
    struct CCase {
        CRect picture;
        CRectangularArea zone;
    };
    const CCase cases[] = {
            {CRect(40, 60, 350, 240), CRectangularArea(40, 60, 350, 300)},
            {CRect(40, 60, 350, 240), CRectangularArea(40, 150, 350, 300)},
            {CRect(40, 244, 350, 300), CRectangularArea(40, 60, 350, 240)},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.zone.top);
        proposedPicturePart = c.picture;
        CAnalysisStagesScope scope(ProposingStages(ProposePictureOfAPartAndTextUnder));
        CPtr<IAnalysisPage> page = PhotographWithALightFootPage();
        ILABlockList* blocks = WrittenWithPictureTexture(page.Get(), c.zone);
        ASSERT_EQ(blocks->GetCount(), 2);
        ASSERT_TRUE(IsPictureBlock(blocks->GetItem(0)));
        EXPECT_EQ(blocks->GetItem(0)->GetRegion()->GetBoundingRect(), CRect(40, 60, 350, 300));
        EXPECT_TRUE(IsTextBlock(blocks->GetItem(1)));
        EXPECT_EQ(blocks->GetItem(1)->GetRegion()->GetBoundingRect(), CRect(40, 325, 350, 350));
    }
}
