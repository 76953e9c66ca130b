// A title of large heavy capitals at the head of a page drawn at 300 dpi. The bars
// of neighbouring capitals ("ETTE", "ETTER") stand in one row and nearly touch: they
// are letters, not a rule, and every word of the title stays text in the title's block.
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <vector>

#include <gtest/gtest.h>

#include "FrameTests/PageRoads/DrawnPages.h"
#include "Host/Blocks.h"

namespace {

using OxObj::CRect;

struct CTitle {
    const char* text;
    const char* family;
    int points;
};

} // namespace

TEST(DisplayTitlePageTest, EveryWordOfATitleInHeavyCapitalsIsTextInOneBlock) {
    const CTitle titles[] = {
            {"THE RIVER GAZETTE", "Liberation Sans", 28},
            {"THE LETTER", "Liberation Sans", 36},
            {"THE VALLEY GAZETTE", "DejaVu Sans", 24},
    };
    for (const CTitle& title : titles) {
        SCOPED_TRACE(testing::Message() << title.text << ", " << title.family << " " << title.points << " pt");
        CRenderedTextPage page(DrawnPageWidth, DrawnPageHeight);
        QFont font{QString::fromUtf8(title.family)};
        font.setPixelSize(title.points * CRenderedTextPage::Resolution / 72);
        font.setBold(true);
        const QFontMetrics metrics(font);
        const QString text = QString::fromUtf8(title.text);
        const int baseline = 300;
        const int left = (DrawnPageWidth - metrics.horizontalAdvance(text)) / 2;
        // Filled as an outline, so that the page comes out the same in every process.
        QPainter painter(&page.Canvas());
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath outline;
        outline.addText(left, baseline, font, text);
        painter.fillPath(outline, Qt::black);
        painter.end();

        // Each word's rectangle, from its start in the title.
        std::vector<CRect> words;
        int start = 0;
        for (const QString& word : text.split(QLatin1Char(' '))) {
            const int x = left + metrics.horizontalAdvance(text.left(start));
            words.emplace_back(x, baseline - metrics.capHeight(), x + metrics.horizontalAdvance(word), baseline);
            start += static_cast<int>(word.size()) + 1;
        }
        const std::vector<CLayoutBlockFound> blocks =
                AnalyseDrawnPage(HostPageOfGray(page.Image(), {text}, "display-title").Get());
        SCOPED_TRACE(DescribeLayoutBlocks(blocks));
        const int first = BlockOf(blocks, words.front());
        EXPECT_GE(first, 0);
        for (const CRect& word : words) {
            // The word's last letter as well as its first: no letter of it left out.
            const CRect end(word.right - 30, word.top, word.right - 10, word.bottom);
            EXPECT_EQ(BlockOf(blocks, word), first) << "the word at x " << word.left;
            EXPECT_EQ(BlockOf(blocks, end), first) << "the end of the word at x " << word.left;
        }
    }
}
