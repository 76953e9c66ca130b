// The tone of a picture that the texture search erases: a halftone's light dots on a
// regular screen and a photograph's smooth mid tones are told from scattered specks
// and paper, and a page whose halftone spans two text columns, drawn level, gives a
// picture block as a conversion analyses it, while a paragraph printed over a tint
// screen stays text.
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "EngineHost/EngineHost.h"
#include "Host/Blocks.h"
#include "Host/DocumentAnalyzer.h"
#include "Host/Layout.h"
#include "Host/Params.h"
#include "Host/Text.h"
#include "FrameTests/PageRoads/DrawnPages.h"
#include "FrameTests/FrameTestSupport.h"
#include "HostTestSupport.h"
#include "Stages/Texture/PictureTextureJudge.h"

namespace {

using OxObj::CPtr;
using OxObj::CRect;

// The page flags of a conversion of a scan: tables and pictures in text columns
// (0x18), the orientation check (0x1), textured zones on the image and on its
// negative (0x300000).
const std::uint32_t conversionFlags = 0x300019;
// A halftone's screen at 300 dpi: a dot every 7 pixels (43 lines an inch).
const int screenPitch = 7;

// Dots on the screen over the area, of the radius tone(x, y) gives (0 for none).
template <typename Tone>
void DrawScreen(QImage& canvas, const CRect& area, Tone tone) {
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (int y = area.top; y + screenPitch <= area.bottom; y += screenPitch) {
        for (int x = area.left; x + screenPitch <= area.right; x += screenPitch) {
            const double radius = tone(x - area.left, y - area.top);
            if (radius > 0) {
                painter.drawEllipse(QPointF(x + screenPitch / 2.0, y + screenPitch / 2.0), radius, radius);
            }
        }
    }
}

// A halftoned scene: a light left third of tiny separate dots, darker to the right,
// where the dots grow until they merge.
void DrawHalftone(QImage& canvas, const CRect& area) {
    DrawScreen(canvas, area, [&](int x, int y) {
        const double across = static_cast<double>(x) / area.Width();
        const double wave = 0.5 + 0.5 * std::sin(y / 60.0 + x / 90.0);
        if (across < 1.0 / 3) {
            return 1.0 + 0.4 * wave;
        }
        return 1.6 + 2.6 * std::min(1.0, 1.5 * (across - 1.0 / 3)) * (0.6 + 0.4 * wave);
    });
}

bool IsPicture(const CLayoutBlockFound& block) { return block.kind == LBK_Picture; }

} // namespace

TEST(PictureTextureJudgeTest, ARegularScreenAndASmoothDarkToneArePictureTonesSpecksAndPaperAreNot) {
    // Four areas side by side on paper of 245: a halftone's light dots on a regular
    // screen, the same number of dots at random places, a photograph's mid grey with
    // its grain, and bare paper.
    const CRect screen(100, 100, 500, 500);
    const CRect scattered(600, 100, 1000, 500);
    const CRect photograph(1100, 100, 1500, 500);
    const CRect paper(1600, 100, 2000, 500);
    CRenderedTextPage page(2100, 600);
    QImage& canvas = page.Canvas();
    canvas.fill(245);
    DrawScreen(canvas, screen, [](int, int) { return 1.2; });
    std::mt19937 generator(3);
    {
        QPainter painter(&canvas);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        const int dots = (screen.Width() / screenPitch) * (screen.Height() / screenPitch);
        for (int i = 0; i < dots; i++) {
            const int x = scattered.left + static_cast<int>(generator() % (scattered.Width() - 3));
            const int y = scattered.top + static_cast<int>(generator() % (scattered.Height() - 3));
            painter.drawRect(x, y, 2, 2);
        }
    }
    std::normal_distribution<double> grain(0, 6);
    for (int y = photograph.top; y < photograph.bottom; y++) {
        uchar* row = canvas.scanLine(y);
        for (int x = photograph.left; x < photograph.right; x++) {
            const double tone = 130 + 40 * std::sin(x / 80.0) * std::cos(y / 70.0) + grain(generator);
            row[x] = static_cast<uchar>(std::clamp(tone, 0.0, 255.0));
        }
    }
    const CPtr<Image::IImageDocument> document = GreyDocumentOf(canvas);
    // The binarised image the texture search sees: the photograph's mid tones break
    // into specks there, which is why it is texture at all.
    for (int y = photograph.top; y < photograph.bottom; y++) {
        uchar* row = canvas.scanLine(y);
        for (int x = photograph.left; x < photograph.right; x++) {
            row[x] = row[x] < 128 ? 0 : 255;
        }
    }
    const CPtr<CRLEImageBody> body = page.Body();
    const CPictureTextureJudge judge(*body, document->GetColorImage(), 300);

    struct CCase {
        const char* name;
        CRect zone;
        bool dotScreen;
        bool photograph;
    } const cases[] = {
            {"a regular screen of light dots", screen, true, false},
            {"the same dots scattered", scattered, false, false},
            {"a photograph's smooth mid grey", photograph, false, true},
            {"bare paper", paper, false, false},
    };
    // The limits under which a component is a speck of the texture.
    const int maxArea = 20;
    const int maxExtent = 5;
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CRectangularArea zone = CRectangularArea::FromRect(c.zone);
        EXPECT_EQ(judge.IsDotScreen(zone, maxArea, maxExtent), c.dotScreen);
        EXPECT_EQ(judge.IsPhotograph(zone), c.photograph);
        EXPECT_EQ(judge.IsPictureTexture(zone, maxArea, maxExtent), c.dotScreen || c.photograph);
    }
    // Without a grey or colour image nothing is a photograph.
    const CPictureTextureJudge blackAndWhite(*body, nullptr, 300);
    EXPECT_FALSE(blackAndWhite.IsPhotograph(CRectangularArea::FromRect(photograph)));
    EXPECT_TRUE(blackAndWhite.IsDotScreen(CRectangularArea::FromRect(screen), maxArea, maxExtent));
}

TEST(PictureTonePageRoadTest, AHalftoneAcrossTwoColumnsOfALevelPageIsAPicture) {
    const CRect halftone(300, 1250, 2180, 2050);
    CRenderedTextPage page(DrawnPageWidth, DrawnPageHeight);
    const CDrawnText title = DrawProse(page, 300, 250, 1500, 20, 1, 1);
    const CDrawnText upperLeft = DrawProse(page, 300, 450, 850, 11, 12, 2);
    const CDrawnText upperRight = DrawProse(page, 1330, 450, 850, 11, 12, 3);
    DrawHalftone(page.Canvas(), halftone);
    const CDrawnText lowerLeft = DrawProse(page, 300, 2200, 850, 11, 14, 4);
    const CDrawnText lowerRight = DrawProse(page, 1330, 2200, 850, 11, 14, 5);
    const CPtr<IAnalysisPage> host =
            HostPage(page, {&title, &upperLeft, &upperRight, &lowerLeft, &lowerRight}, "halftone-across");
    const std::vector<CLayoutBlockFound> blocks =
            AnalyseLayoutBlocks(host.Get(), EnglishPageParams(conversionFlags).Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    const bool found = std::any_of(blocks.begin(), blocks.end(), [&](const CLayoutBlockFound& block) {
        return IsPicture(block) && Overlap(block.rect, halftone) >= 0.8;
    });
    EXPECT_TRUE(found) << "no picture over the halftone";
    // Nothing of the halftone is read as text, and the columns stay text.
    for (const CLayoutBlockFound& block : blocks) {
        if (block.kind == LBK_Text) {
            CRect inside;
            EXPECT_FALSE(inside.Intersect(block.rect, halftone) && inside.Height() > 20)
                    << "a text block over the halftone at y " << block.rect.top;
        }
    }
    for (const CDrawnText* part : {&upperLeft, &upperRight, &lowerLeft, &lowerRight}) {
        for (const CRect& line : part->lines) {
            EXPECT_GE(BlockOf(blocks, line), 0) << "the line at " << line.left << ", " << line.top << " is lost";
        }
    }
}

TEST(PictureTonePageRoadTest, AParagraphOverATintScreenStaysText) {
    const CRect tint(300, 1250, 2180, 2050);
    CRenderedTextPage page(DrawnPageWidth, DrawnPageHeight);
    const CDrawnText title = DrawProse(page, 300, 250, 1500, 20, 1, 1);
    const CDrawnText upper = DrawProse(page, 300, 450, 1880, 11, 10, 2);
    DrawScreen(page.Canvas(), tint, [](int, int) { return 1.2; });
    const CDrawnText boxed = DrawProse(page, 360, 1300, 1760, 11, 10, 3);
    const CDrawnText lower = DrawProse(page, 300, 2200, 1880, 11, 12, 4);
    const CPtr<IAnalysisPage> host = HostPage(page, {&title, &upper, &boxed, &lower}, "tint-under-text");
    const std::vector<CLayoutBlockFound> blocks =
            AnalyseLayoutBlocks(host.Get(), EnglishPageParams(conversionFlags).Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    for (const CLayoutBlockFound& block : blocks) {
        EXPECT_FALSE(IsPicture(block)) << "a picture at " << block.rect.left << ", " << block.rect.top;
    }
    for (const CRect& line : boxed.lines) {
        EXPECT_GE(BlockOf(blocks, line), 0) << "the line over the tint at y " << line.top << " is not text";
    }
}

// The head of a newspaper page typeset in two columns and scanned in black and white at
// 200 dpi (Samples/layout/make-newspaper-page-with-halftone-photographs.py): two
// photographs printed as halftones, each over its column with a caption under it. The
// texture search finds the light tones of the left one as four zones a pixel apart,
// its dark middle (dots of paper on ink) left between them; each zone became a picture
// of its own and the middle was read as text. The lightest tone at a photograph's foot
// is dots a pixel or two apart, which the reading took for a line of letters and ran on
// into the caption's block. Each photograph is one picture, no text block lies inside
// it, and none reaches into it by more than a letter's tail (a twentieth of an inch).
TEST(PictureTonePageRoadTest, EachHalftonePhotographOfANewspaperPageIsOnePicture) {
    const std::vector<CLayoutBlockFound> blocks = SampleLayoutBlocks(
            "newspaper-page-two-halftone-photographs-over-columns-black-and-white-200-dpi-scan.png", conversionFlags);
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));
    for (const CRect& photograph : {CRect(164, 252, 807, 686), CRect(860, 260, 1507, 908)}) {
        SCOPED_TRACE(photograph.left);
        int pictures = 0;
        for (const CLayoutBlockFound& block : blocks) {
            CRect inside;
            if (!inside.Intersect(block.rect, photograph)) {
                continue;
            }
            if (IsPicture(block)) {
                pictures++;
                EXPECT_GE(Overlap(block.rect, photograph), 0.8) << "a picture over part of the photograph";
            } else {
                EXPECT_LT(2.0 * inside.Width() * inside.Height(), 1.0 * block.rect.Width() * block.rect.Height())
                        << "a text block inside the photograph at " << block.rect.left << ", " << block.rect.top;
                EXPECT_LT(inside.Height(), 10)
                        << "a text block reaching into the photograph at " << block.rect.left << ", " << block.rect.top;
            }
        }
        EXPECT_EQ(pictures, 1);
    }
}

// On the same page each caption stands a few pixels under its photograph. The texture
// search found the photograph's screen and the caption as one zone, and erasing the
// zone rubbed out the caption's letters; the picture reached over them. The right
// caption is a short line, centred, whose letters ink less than an eighth of the
// photograph's width. Each picture ends above its caption, and each caption line is in
// a text block.
TEST(PictureTonePageRoadTest, ACaptionJustUnderAHalftonePhotographKeepsItsLine) {
    const std::vector<CLayoutBlockFound> blocks = SampleLayoutBlocks(
            "newspaper-page-two-halftone-photographs-over-columns-black-and-white-200-dpi-scan.png", conversionFlags);
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));
    for (const CRect& caption : {CRect(265, 690, 698, 704), CRect(1090, 912, 1275, 925)}) {
        SCOPED_TRACE(caption.left);
        for (const CLayoutBlockFound& block : blocks) {
            CRect common;
            EXPECT_FALSE(IsPicture(block) && common.Intersect(block.rect, caption))
                    << "a picture over the caption at " << block.rect.left << ", " << block.rect.top;
        }
        EXPECT_GE(BlockOf(blocks, caption), 0) << "the caption is in no text block";
    }
}

namespace {

// The first line of each text block's text, with its rectangle, after the page is
// analysed, recognised and synthesised in one call (the blocks read before the
// pictures are settled).
std::vector<std::pair<CRect, std::string>> RecognizedFirstLines(const char* layoutSample) {
    CPtr<IAnalysisPage> page = EngineHost::CreatePageFromFile(
            OxObj::CUnicodeString::FromUtf8(std::string(CALVEX_SAMPLES_DIR "/layout/") + layoutSample));
    CPtr<IDocumentAnalyzer> analyzer = CreateDocumentAnalyzer();
    CPtr<IPageProcessingParams> processing = EnglishPageParams(conversionFlags);
    CPtr<IPageSynthesisParams> synthesis = OxObj::CreateObject<IPageSynthesisParams>(u"PageSynthesisParams");
    int flags = 0;
    analyzer->RecognizeAndSynthesize(page.Get(), processing.Get(), synthesis.Get(), &flags, nullptr);
    std::vector<std::pair<CRect, std::string>> lines;
    ILABlockList* blocks = page->GetLayout()->GetBlocks();
    for (int i = 0; i < blocks->GetCount(); i++) {
        auto* text = dynamic_cast<ILATextBlock*>(blocks->GetItem(i));
        if (text != nullptr && text->GetText() != nullptr) {
            const std::string all = text->GetText()->GetPlainText().ToUtf8();
            lines.emplace_back(blocks->GetItem(i)->GetRegion()->GetBoundingRect(), all.substr(0, all.find('\n')));
        }
    }
    return lines;
}

} // namespace

// The same page read in one call: its text blocks are recognised on the regions the
// analysis found, before the photographs grow over their light edges and cut the
// caption's block at their foot. The screen's sparse dots there, read with the
// block, came out as a first line of junk before each caption. The words inside the
// photograph leave the block with its rows: each caption is its block's first line.
TEST(PictureTonePageRoadTest, ACaptionReadInOneCallIsTheFirstLineOfItsBlock) {
    const std::vector<std::pair<CRect, std::string>> lines = RecognizedFirstLines(
            "newspaper-page-two-halftone-photographs-over-columns-black-and-white-200-dpi-scan.png");
    for (const auto& [caption, words] : {std::pair{CRect(265, 690, 698, 704), std::string("A cat watches")},
                                         std::pair{CRect(1090, 912, 1275, 925), std::string("The old mill")}}) {
        SCOPED_TRACE(words);
        int found = 0;
        for (const auto& [rect, first] : lines) {
            CRect common;
            if (common.Intersect(rect, caption)) {
                found++;
                EXPECT_EQ(first.rfind(words, 0), 0u)
                        << "the block at " << rect.left << ", " << rect.top << " begins with \"" << first << "\"";
            }
        }
        EXPECT_EQ(found, 1);
    }
}
