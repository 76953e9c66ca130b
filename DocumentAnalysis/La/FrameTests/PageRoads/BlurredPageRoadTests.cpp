// A blurred scan of a page of prose and a photograph, as a 150 dpi scan looks
// drawn at the conversion's 300 dpi: its letters never reach the middle grey.
// The page's black-and-white form keeps them, so the prose is read as text
// lines in text blocks and only the photograph is a picture, not the whole
// page.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "EngineHost/EngineHost.h"
#include "FrameTests/FrameTestSupport.h"
#include "FrameTests/PageRoads/DrawnPages.h"
#include "Host/Blocks.h"

namespace {

using OxObj::CPtr;
using OxObj::CRect;

// The page flags of a conversion of a scan: tables and pictures in text columns
// (0x18), the orientation check (0x1), textured zones on the image and on its
// negative (0x300000).
const std::uint32_t conversionFlags = 0x300019;
// The blur of a 150 dpi scanner's optics (1.4 pixels there) at 300 dpi.
const double blurSpread = 2.8;
// The scan's ink and paper: dark grey ink on greyish paper.
const int scanInk = 60;
const int scanPaper = 240;

// The canvas as scanned: its levels brought to the scan's ink and paper, then
// blurred by a Gaussian of the spread, rows and then columns.
void Scan(QImage& canvas) {
    const int reach = static_cast<int>(std::ceil(3 * blurSpread));
    std::vector<double> weights;
    double total = 0;
    for (int d = -reach; d <= reach; d++) {
        weights.push_back(std::exp(-d * d / (2 * blurSpread * blurSpread)));
        total += weights.back();
    }
    const int width = canvas.width();
    const int height = canvas.height();
    std::vector<double> levels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            levels[static_cast<size_t>(y) * width + x] =
                    scanInk + canvas.constScanLine(y)[x] * (scanPaper - scanInk) / 255.0;
        }
    }
    for (int pass = 0; pass < 2; pass++) {
        std::vector<double> blurred(levels.size());
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                double sum = 0;
                for (int d = -reach; d <= reach; d++) {
                    const int sx = std::clamp(pass == 0 ? x + d : x, 0, width - 1);
                    const int sy = std::clamp(pass == 0 ? y : y + d, 0, height - 1);
                    sum += weights[static_cast<size_t>(d + reach)] * levels[static_cast<size_t>(sy) * width + sx];
                }
                blurred[static_cast<size_t>(y) * width + x] = sum / total;
            }
        }
        levels.swap(blurred);
    }
    for (int y = 0; y < height; y++) {
        uchar* row = canvas.scanLine(y);
        for (int x = 0; x < width; x++) {
            row[x] = static_cast<uchar>(std::lround(levels[static_cast<size_t>(y) * width + x]));
        }
    }
}

// A photograph's tones: dark and mid greys in broad waves.
void DrawPhotograph(QImage& canvas, const CRect& area) {
    for (int y = area.top; y < area.bottom; y++) {
        uchar* row = canvas.scanLine(y);
        for (int x = area.left; x < area.right; x++) {
            row[x] = static_cast<uchar>(110 + 90 * std::sin(x / 70.0) * std::cos(y / 55.0));
        }
    }
}

} // namespace

TEST(BlurredPageRoadTest, TheProseOfABlurredScanIsTextAndOnlyItsPhotographAPicture) {
    const CRect photograph(600, 900, 1880, 1750);
    CRenderedTextPage page(DrawnPageWidth, DrawnPageHeight);
    const CDrawnText title = DrawProse(page, 300, 250, 1500, 16, 1, 1);
    const CDrawnText upper = DrawProse(page, 300, 420, 1880, 10, 10, 2);
    DrawPhotograph(page.Canvas(), photograph);
    const CDrawnText lower = DrawProse(page, 300, 1900, 1880, 10, 24, 3);
    Scan(page.Canvas());
    // The fault's shape: few of the letters' greys reach the middle grey, so cut
    // there the prose falls apart into specks.
    int inked = 0;
    int belowMiddle = 0;
    for (const CDrawnText* part : {&upper, &lower}) {
        for (const CRect& line : part->lines) {
            for (int y = line.top; y < line.bottom; y++) {
                for (int x = line.left; x < line.right; x++) {
                    const int grey = page.Canvas().constScanLine(y)[x];
                    inked += grey < scanPaper - 40 ? 1 : 0;
                    belowMiddle += grey < 128 ? 1 : 0;
                }
            }
        }
    }
    ASSERT_LT(20 * belowMiddle, inked);

    const CPtr<IAnalysisPage> host = HostPage(page, {&title, &upper, &lower}, "blurred-scan");
    const std::vector<CLayoutBlockFound> blocks =
            AnalyseLayoutBlocks(host.Get(), EnglishPageParams(conversionFlags).Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    for (const CDrawnText* part : {&upper, &lower}) {
        for (const CRect& line : part->lines) {
            EXPECT_GE(BlockOf(blocks, line), 0) << "the line at " << line.left << ", " << line.top << " is not text";
        }
    }
    const bool found = std::any_of(blocks.begin(), blocks.end(), [&](const CLayoutBlockFound& block) {
        return block.kind == LBK_Picture && Overlap(block.rect, photograph) >= 0.8;
    });
    EXPECT_TRUE(found) << "no picture over the photograph";
}
