// A photograph darker than the binarisation's cut, inside a text column: on the
// black-and-white image it is one solid black square, which the inverted-zone search
// takes for a dark ground and erases. On the grey image it shows a photograph's
// varied tone, so it is a picture, and its caption under it stays text; a box of
// white text on black at the same place gives no picture.
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "EngineHost/EngineHost.h"
#include "Host/Blocks.h"
#include "FrameTests/PageRoads/DrawnPages.h"
#include "FrameTests/FrameTestSupport.h"
#include "HostTestSupport.h"

namespace {

using OxObj::CPtr;
using OxObj::CRect;

// The page flags of a conversion of a scan: tables and pictures in text columns
// (0x18), the orientation check (0x1), textured zones on the image and on its
// negative (0x300000).
const std::uint32_t conversionFlags = 0x300019;

enum class CDarkArea { Photograph, WhiteTextBox };

// A moonscape's tone about a grey of 106: broad swells, a dark crater, the grain of
// a scan, all darker than the binarisation's cut; a bright crater and small light
// specks of dust lighter than it, which the black-and-white image shows as white
// marks on a black ground.
void DrawDarkPhotograph(QImage& canvas, const CRect& area) {
    std::mt19937 generator(7);
    std::normal_distribution<double> grain(0.0, 5.0);
    std::uniform_int_distribution<int> across(0, area.Width() - 1);
    std::uniform_int_distribution<int> down(0, area.Height() - 1);
    std::vector<std::pair<int, int>> specks;
    for (int i = 0; i < 40; i++) {
        specks.emplace_back(across(generator), down(generator));
    }
    for (int y = area.top; y < area.bottom; y++) {
        uchar* row = canvas.scanLine(y);
        for (int x = area.left; x < area.right; x++) {
            const int u = x - area.left;
            const int v = y - area.top;
            double tone = 106 + 9 * std::sin(u / 45.0) * std::cos(v / 38.0);
            tone = std::hypot(u - 120, v - 90) < 22 ? 190 : tone;
            tone -= std::hypot(u - 300, v - 330) < 40 ? 45 : 0;
            for (const auto& [sx, sy] : specks) {
                tone = std::abs(u - sx) < 2 && std::abs(v - sy) < 2 ? 200 : tone;
            }
            row[x] = static_cast<uchar>(std::clamp(tone, 0.0, 230.0));
        }
    }
    // Scanned: the edges blurred into the paper, the grain over all.
    const CRect scanned(area.left - 8, area.top - 8, area.right + 8, area.bottom + 8);
    const QImage sharp = canvas.copy();
    for (int y = scanned.top; y < scanned.bottom; y++) {
        uchar* row = canvas.scanLine(y);
        for (int x = scanned.left; x < scanned.right; x++) {
            int sum = 0;
            for (int dy = -2; dy <= 2; dy++) {
                const uchar* near = sharp.constScanLine(y + dy);
                for (int dx = -2; dx <= 2; dx++) {
                    sum += near[x + dx];
                }
            }
            row[x] = static_cast<uchar>(std::clamp(sum / 25.0 + grain(generator), 0.0, 255.0));
        }
    }
}

struct CDarkPage {
    CDrawnText above;
    CDrawnText inside;
    CDrawnText caption;
    CDrawnText below;
    CDrawnText right;
    std::vector<CLayoutBlockFound> blocks;
};

// A page of two columns; in the left one, between prose, the dark area with a line under it.
CDarkPage AnalyseDarkPage(CDarkArea kind, const CRect& area) {
    CRenderedTextPage page(DrawnPageWidth, DrawnPageHeight);
    CDarkPage drawn;
    drawn.above = DrawProse(page, 270, 400, 920, 11, 12, 1);
    switch (kind) {
    case CDarkArea::Photograph:
        DrawDarkPhotograph(page.Canvas(), area);
        break;
    case CDarkArea::WhiteTextBox:
        page.Box(area.left, area.top, area.right, area.bottom);
        drawn.inside = DrawProse(page, area.left + 30, area.top + 40, area.Width() - 60, 11, 6, 6, true);
        break;
    }
    drawn.caption = DrawProse(page, area.left, area.bottom + 35, area.Width(), 9, 1, 2);
    drawn.below = DrawProse(page, 270, area.bottom + 190, 920, 11, 20, 3);
    drawn.right = DrawProse(page, 1290, 400, 920, 11, 44, 4);
    const CPtr<IAnalysisPage> host =
            HostPage(page, {&drawn.above, &drawn.inside, &drawn.caption, &drawn.below, &drawn.right}, "dark-area");
    drawn.blocks = AnalyseLayoutBlocks(host.Get(), EnglishPageParams(conversionFlags).Get());
    return drawn;
}

TEST(DarkPhotographPageRoadTest, ADarkPhotographInAColumnIsAPictureAndItsCaptionText) {
    const CRect photograph(510, 1260, 960, 1710);
    const CDarkPage page = AnalyseDarkPage(CDarkArea::Photograph, photograph);
    SCOPED_TRACE(DescribeLayoutBlocks(page.blocks));

    const auto picture = std::find_if(page.blocks.begin(), page.blocks.end(), [&](const CLayoutBlockFound& block) {
        return block.kind == LBK_Picture && Overlap(block.rect, photograph) >= 0.8;
    });
    ASSERT_NE(picture, page.blocks.end()) << "no picture over the dark photograph";
    // The caption is a text block of its own, read after the picture.
    const int caption = BlockOf(page.blocks, page.caption.lines[0]);
    ASSERT_GE(caption, 0) << "the caption is lost";
    EXPECT_GT(caption, picture - page.blocks.begin());
    EXPECT_LT(BlockOf(page.blocks, page.below.lines[0]) == caption ? 1 : 0, 1)
            << "the caption is read into the prose under it";
    for (const CDrawnText* part : {&page.above, &page.below, &page.right}) {
        for (const CRect& line : part->lines) {
            EXPECT_GE(BlockOf(page.blocks, line), 0) << "the line at " << line.left << ", " << line.top << " is lost";
        }
    }
}

TEST(DarkPhotographPageRoadTest, AWhiteTextBoxInAColumnIsNoPicture) {
    const CDarkPage page = AnalyseDarkPage(CDarkArea::WhiteTextBox, CRect(400, 1260, 1080, 1710));
    SCOPED_TRACE(DescribeLayoutBlocks(page.blocks));
    for (const CLayoutBlockFound& block : page.blocks) {
        EXPECT_NE(block.kind, LBK_Picture) << "a picture at " << block.rect.left << ", " << block.rect.top;
    }
    for (const CDrawnText* part : {&page.above, &page.inside, &page.caption, &page.below}) {
        for (const CRect& line : part->lines) {
            EXPECT_GE(BlockOf(page.blocks, line), 0) << "the line at " << line.left << ", " << line.top;
        }
    }
}

// A page of two columns under a title scanned in black and white at 200 dpi, a framed
// night photograph across both columns between them: thresholded, it is all but one
// black mass, a few light specks and the moon's edge at its top. There is no grey image
// to tell its tone by; the inverted-zone search takes the mass for a dark ground and
// erases it, the specks at its top make a picture of a strip of it, and those lower
// down read as junk text. The whole dark mass is one picture, and the title and the
// columns stay text.
TEST(DarkPhotographPageRoadTest, APhotographThresholdedToBlackOnABlackAndWhiteScanIsOnePicture) {
    const CRect photograph(202, 262, 1498, 818);
    const std::vector<CLayoutBlockFound> blocks = SampleLayoutBlocks(
            "dark-photograph-thresholded-to-black-under-a-title-black-and-white-200-dpi-scan.png", conversionFlags);
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    const auto pictures = std::count_if(blocks.begin(), blocks.end(), [&](const CLayoutBlockFound& block) {
        return block.kind == LBK_Picture && Overlap(block.rect, photograph) >= 0.9;
    });
    EXPECT_EQ(pictures, 1) << "the dark photograph is not one picture";
    int texts = 0;
    for (const CLayoutBlockFound& block : blocks) {
        CRect common;
        if (block.kind == LBK_Text) {
            EXPECT_FALSE(common.Intersect(block.rect, photograph))
                    << "text read off the photograph at " << block.rect.left << ", " << block.rect.top;
            texts++;
        }
    }
    EXPECT_EQ(texts, 3) << "the title and the two columns are not three text blocks";
}

// The same kind of black-and-white scan with dark areas that are no photographs: a
// black banner holding one white word and a black box of white prose. Both are dark
// zones to the inverted-zone search with next to nothing left inside; their words are
// text, and neither is a picture.
TEST(DarkPhotographPageRoadTest, ABlackBannerAndABoxOfWhiteTextOnABlackAndWhiteScanStayText) {
    const CRect banner(202, 262, 1499, 419);
    const CRect box(202, 482, 1499, 899);
    const std::vector<CLayoutBlockFound> blocks =
            SampleLayoutBlocks("black-banner-and-box-of-white-text-black-and-white-200-dpi-scan.png", conversionFlags);
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    bool bannerWord = false;
    bool boxProse = false;
    for (const CLayoutBlockFound& block : blocks) {
        EXPECT_NE(block.kind, LBK_Picture) << "a picture at " << block.rect.left << ", " << block.rect.top;
        CRect common;
        bannerWord = bannerWord || (block.kind == LBK_Text && common.Intersect(block.rect, banner));
        boxProse = boxProse ||
                   (block.kind == LBK_Text && common.Intersect(block.rect, box) && common.Height() * 2 > box.Height());
    }
    EXPECT_TRUE(bannerWord) << "the banner's word is not read as text";
    EXPECT_TRUE(boxProse) << "the box's white prose is not read as text";
}

} // namespace
