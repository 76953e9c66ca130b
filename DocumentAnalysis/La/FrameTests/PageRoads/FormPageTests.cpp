// A form scanned at 150 dpi, analysed by the analyzer of LA.so as a conversion runs
// it: a title, a column of one-word labels each left of a long ruled underline, and
// a paragraph under them, on a page with a few specks of dust. The page holds no
// picture: its labels are short lines of text, not the grain of a photograph, and
// every one of them stays in a text block.
#include <QBuffer>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "EngineHost/EngineHost.h"
#include "FrameTests/FrameTestSupport.h"
#include "FrameTests/PageRoads/DrawnPages.h"
#include "Host/Blocks.h"

namespace {

using OxObj::CPtr;
using OxObj::CRect;

// US letter at the scan's resolution.
constexpr int formDpi = 150;
constexpr int formWidth = 1275;
constexpr int formHeight = 1650;
// The page flags of a conversion of a scan: tables and pictures in text columns
// (0x18), the orientation check (0x1), textured zones on the image and on its
// negative (0x300000).
constexpr std::uint32_t conversionFlags = 0x300019;

QFont SerifFont(int points, bool bold = false) {
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(points * formDpi / 72);
    font.setBold(bold);
    return font;
}

// Draws the text with the top of its font's ascent at top, filled as outlines (as
// CRenderedTextPage draws, so that the page looks the same whenever it is drawn);
// gives the rectangle it covers.
CRect DrawText(QPainter& painter, int left, int top, const QString& text, const QFont& font) {
    const QFontMetrics metrics(font);
    QPainterPath outline;
    outline.addText(left, top + metrics.ascent(), font, text);
    painter.fillPath(outline, Qt::black);
    return CRect(left, top, left + metrics.horizontalAdvance(text), top + metrics.ascent() + metrics.descent());
}

// The page as a scanner hands it over: blurred a little (a Gaussian of 0.7 pixels,
// rows and then columns), specked with dust, JPEG compressed.
void Scan(QImage& page) {
    const double spread = 0.7;
    const int reach = 2;
    double weights[2 * reach + 1];
    double total = 0;
    for (int d = -reach; d <= reach; d++) {
        weights[d + reach] = std::exp(-d * d / (2 * spread * spread));
        total += weights[d + reach];
    }
    for (int pass = 0; pass < 2; pass++) {
        const QImage source = page.copy();
        for (int y = 0; y < page.height(); y++) {
            uchar* row = page.scanLine(y);
            for (int x = 0; x < page.width(); x++) {
                double sum = 0;
                for (int d = -reach; d <= reach; d++) {
                    const int sx = std::clamp(pass == 0 ? x + d : x, 0, page.width() - 1);
                    const int sy = std::clamp(pass == 0 ? y : y + d, 0, page.height() - 1);
                    sum += weights[d + reach] * source.constScanLine(sy)[sx];
                }
                row[x] = static_cast<uchar>(std::lround(sum / total));
            }
        }
    }
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    std::uint32_t state = 9;
    const auto next = [&state](int range) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(range));
    };
    for (int i = 0; i < 30; i++) {
        const int x = next(formWidth);
        const int y = next(formHeight);
        const double radius = 0.5 + next(100) / 100.0;
        painter.drawEllipse(QPointF(x, y), radius, radius);
    }
    painter.end();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(page.save(&buffer, "JPEG", 85));
    ASSERT_TRUE(page.loadFromData(buffer.data(), "JPEG"));
    page = page.convertToFormat(QImage::Format_Grayscale8);
}

} // namespace

TEST(FormPageTest, TheLabelsOfAScannedFormAreTextAndThePageHoldsNoPicture) {
    CRenderedTextPage drawn(formWidth, formHeight);
    QImage& page = drawn.Canvas();
    const char* const names[] = {
            "Valley:", "Town:", "Side:", "Next:", "And:", "Reads:", "Walls:", "The:", "Its:", "Light:"};
    std::vector<CRect> labels;
    std::vector<CRect> prose;
    {
        QPainter painter(&page);
        painter.setRenderHint(QPainter::Antialiasing);
        DrawText(painter, 150, 120, QStringLiteral("Application"), SerifFont(16, true));
        for (int i = 0; i < 10; i++) {
            labels.push_back(DrawText(painter, 150, 240 + 90 * i, QString::fromLatin1(names[i]), SerifFont(10)));
            painter.fillRect(375, 278 + 90 * i, 750, 1, Qt::black);
        }
        // Prose lines measured in the road tests' 300 dpi font, half as wide here.
        const int pitch = 14 * formDpi / 72;
        for (const QString& line : ProseLines(2 * 940, 10, 7, 9)) {
            prose.push_back(DrawText(painter, 150, 1200 + pitch * static_cast<int>(prose.size()), line, SerifFont(10)));
        }
    }
    Scan(page);

    const CPtr<IAnalysisPage> host = EngineHost::CreatePage(GreyDocumentOf(page, formDpi).Get());
    const std::vector<CLayoutBlockFound> blocks =
            AnalyseLayoutBlocks(host.Get(), EnglishPageParams(conversionFlags).Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    for (const CLayoutBlockFound& block : blocks) {
        EXPECT_NE(block.kind, LBK_Picture) << "a picture at " << block.rect.left << ", " << block.rect.top;
    }
    for (size_t i = 0; i < labels.size(); i++) {
        EXPECT_GE(BlockOf(blocks, labels[i]), 0) << names[i] << " is in no text block";
    }
    for (const CRect& line : prose) {
        EXPECT_GE(BlockOf(blocks, line), 0) << "the prose line at y " << line.top << " is in no text block";
    }
}
