// A chart drawn in a frame of rules beside a column of text: the frame holds
// the drawing and, round it, its scales' figures and titles. The picture is
// the frame and all it holds; its figures and titles are its own text (its
// description), never body text.

#include <QPainter>

#include <vector>

#include <gtest/gtest.h>

#include "EngineHost/EngineHost.h"
#include "FrameTests/FrameTestSupport.h"
#include "FrameTests/PageRoads/DrawnPages.h"
#include "Host/Blocks.h"
#include "HostTestSupport.h"

namespace {

using OxObj::CPtr;
using OxObj::CRect;

// The page flags of a conversion of a scan (tables and pictures in text columns, the
// orientation check, textured zones).
const std::uint32_t conversionFlags = 0x300019;
// The text type of a picture's own text.
const int pictureTextType = 7;

// A frame of rules `width` pixels wide round area.
void DrawFrame(QImage& canvas, const CRect& area, int width) {
    QPainter painter(&canvas);
    painter.fillRect(QRect(area.left, area.top, area.Width(), width), Qt::black);
    painter.fillRect(QRect(area.left, area.bottom - width, area.Width(), width), Qt::black);
    painter.fillRect(QRect(area.left, area.top, width, area.Height()), Qt::black);
    painter.fillRect(QRect(area.right - width, area.top, width, area.Height()), Qt::black);
}

// A histogram: its dark bars within plot standing on an axis along its foot,
// an axis up its left, the figures of its scales left of and under it and
// the title of its figures under them.
void DrawHistogram(CRenderedTextPage& page, const CRect& plot) {
    {
        QPainter painter(&page.Canvas());
        const int heights[] = {10, 25, 45, 70, 90, 75, 50, 30, 15, 5};
        const int step = plot.Width() / 10;
        for (int bar = 0; bar < 10; bar++) {
            const int top = plot.bottom - plot.Height() * heights[bar] / 100;
            painter.fillRect(QRect(plot.left + bar * step, top, step - 3, plot.bottom - top), QColor(70, 70, 70));
        }
        painter.fillRect(QRect(plot.left - 8, plot.bottom, plot.Width() + 8, 3), Qt::black);
        painter.fillRect(QRect(plot.left - 8, plot.top, 3, plot.Height()), Qt::black);
    }
    const char* const weights[] = {"30", "40", "50", "60", "70", "80", "90"};
    for (int i = 0; i < 7; i++) {
        page.Text(plot.left + i * plot.Width() / 6 - 20, plot.bottom + 12, QString::fromLatin1(weights[i]), 9);
    }
    const char* const counts[] = {"60", "40", "20"};
    for (int i = 0; i < 3; i++) {
        page.Text(plot.left - 70, plot.top + i * plot.Height() / 3, QString::fromLatin1(counts[i]), 9);
    }
    page.Text(plot.left + plot.Width() / 2 - 120, plot.bottom + 60, QStringLiteral("Fruit weight (g)"), 9);
}

// The blocks of the page (its parts' text known), each of the parts' lines in
// a text block.
std::vector<CLayoutBlockFound> AnalysedBlocks(const CRenderedTextPage& page,
                                              const std::vector<const CDrawnText*>& parts, const char* name) {
    const CPtr<IAnalysisPage> host = HostPage(page, parts, name);
    const std::vector<CLayoutBlockFound> blocks =
            AnalyseLayoutBlocks(host.Get(), EnglishPageParams(conversionFlags).Get());
    for (const CDrawnText* part : parts) {
        for (const CRect& line : part->lines) {
            EXPECT_GE(BlockOf(blocks, line), 0) << "the line at " << line.left << ", " << line.top << " is lost";
        }
    }
    return blocks;
}

} // namespace

TEST(FramedChartPageTest, AFramedChartTakesItsFrameAndItsScalesAsItsOwnText) {
    const CRect plot(420, 450, 1150, 1000);
    const CRect frame(260, 340, 1260, 1180);
    CRenderedTextPage page(DrawnPageWidth, DrawnPageHeight);
    DrawHistogram(page, plot);
    DrawFrame(page.Canvas(), frame, 4);
    const CDrawnText column = DrawProse(page, 1400, 340, 800, 11, 40, 11);
    const CDrawnText under = DrawProse(page, 260, 1300, 1000, 11, 25, 12);
    const std::vector<CLayoutBlockFound> blocks = AnalysedBlocks(page, {&column, &under}, "framed-chart");
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    int pictures = 0;
    for (const CLayoutBlockFound& block : blocks) {
        if (block.kind == LBK_Picture) {
            pictures++;
            EXPECT_GE(Overlap(block.rect, frame), 0.9) << "a picture at " << block.rect.left << ", " << block.rect.top;
        } else if (block.kind == LBK_Text && block.textType != pictureTextType) {
            // No body text inside the frame.
            CRect common;
            EXPECT_FALSE(common.Intersect(block.rect, frame) &&
                         common.Width() * common.Height() * 2 > block.rect.Width() * block.rect.Height())
                    << "body text at " << block.rect.left << ", " << block.rect.top;
        }
    }
    EXPECT_EQ(pictures, 1);
}

TEST(FramedChartPageTest, AParagraphInARuledBoxUnderAPictureStaysText) {
    // A side box: a histogram at its top and a paragraph under it, the box's
    // foot an inch and more under the drawing, beyond a chart frame's reach.
    const CRect plot(420, 450, 1150, 900);
    const CRect box(260, 340, 1260, 1560);
    CRenderedTextPage page(DrawnPageWidth, DrawnPageHeight);
    DrawHistogram(page, plot);
    DrawFrame(page.Canvas(), box, 4);
    const CDrawnText boxed = DrawProse(page, 300, 1080, 920, 11, 8, 13);
    const CDrawnText column = DrawProse(page, 1400, 340, 800, 11, 40, 14);
    const std::vector<CLayoutBlockFound> blocks = AnalysedBlocks(page, {&boxed, &column}, "boxed-chart");
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    for (const CRect& line : boxed.lines) {
        const int block = BlockOf(blocks, line);
        if (block >= 0) {
            EXPECT_NE(blocks[static_cast<size_t>(block)].textType, pictureTextType)
                    << "the line at " << line.left << ", " << line.top << " is the picture's text";
        }
    }
}
