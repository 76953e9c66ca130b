// Pages whose text wraps a photograph: the photograph is one picture of the layout,
// however the line building strings its pieces onto the lines beside it.

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <random>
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

// The page flags of a conversion of a scan: tables and pictures in text columns
// (0x18), the orientation check (0x1), textured zones on the image and on its
// negative (0x300000).
const std::uint32_t conversionFlags = 0x300019;

// A photograph on light ground: its left part holds dark details of letter size in the
// rows of the text beside it (a flag's stripes and stars), the rest dark shapes of every
// size (a figure in a suit).
void DrawPhotograph(QImage& canvas, const CRect& area) {
    QPainter painter(&canvas);
    painter.fillRect(area.left, area.top, area.Width(), area.Height(), QColor(205, 205, 205));
    std::mt19937 random(90);
    const int detailsRight = area.left + area.Width() / 4;
    for (int y = area.top + 10; y + 40 < area.bottom; y += 32) {
        for (int x = area.left + 10; x + 40 < detailsRight; x += 70) {
            const int width = 20 + static_cast<int>(random() % 30);
            const int height = 14 + static_cast<int>(random() % 18);
            painter.fillRect(x + static_cast<int>(random() % 20), y, width, height, QColor(40, 40, 40));
        }
    }
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 160; i++) {
        const int radius = 10 + static_cast<int>(random() % 60);
        const int x = detailsRight + radius + static_cast<int>(random() % (area.right - detailsRight - 2 * radius));
        const int y = area.top + radius + static_cast<int>(random() % (area.Height() - 2 * radius));
        const int grey = static_cast<int>(random() % 120);
        painter.setBrush(QColor(grey, grey, grey));
        painter.drawEllipse(QPoint(x, y), radius, radius);
    }
}

} // namespace

// A column of text beside a photograph at the top right, and text across the page under
// both: the photograph is one picture, and the lines beside it are text.
TEST(PictureWrapPageRoadTest, APhotographAtTheTopRightThatTheTextWrapsIsOnePicture) {
    const CRect photograph(1400, 300, 2200, 1100);
    CRenderedTextPage page(DrawnPageWidth, DrawnPageHeight);
    const CDrawnText beside = DrawProse(page, 300, 300, 1020, 11, 14, 7);
    DrawPhotograph(page.Canvas(), photograph);
    {
        // Dark details in the rows of the lines beside the photograph, near its left edge.
        QPainter painter(&page.Canvas());
        for (const CRect& line : beside.lines) {
            painter.fillRect(photograph.left + 8, line.top + 4, 22, line.Height() - 8, QColor(30, 30, 30));
            painter.fillRect(photograph.left + 60, line.top + 2, 30, line.Height() - 6, QColor(30, 30, 30));
            painter.fillRect(photograph.left + 130, line.top, 26, line.Height() - 4, QColor(30, 30, 30));
        }
    }
    const CDrawnText below = DrawProse(page, 300, 1200, 1900, 11, 24, 8);
    const CPtr<IAnalysisPage> host = HostPage(page, {&beside, &below}, "photograph-top-right");
    const std::vector<CLayoutBlockFound> blocks =
            AnalyseLayoutBlocks(host.Get(), EnglishPageParams(conversionFlags).Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    const bool found = std::any_of(blocks.begin(), blocks.end(), [&](const CLayoutBlockFound& block) {
        return block.kind == LBK_Picture && Overlap(block.rect, photograph) >= 0.8;
    });
    EXPECT_TRUE(found) << "no picture over the photograph";
    for (const CRect& line : beside.lines) {
        const bool inText = std::any_of(blocks.begin(), blocks.end(), [&](const CLayoutBlockFound& block) {
            return block.kind == LBK_Text && Holds(block, line);
        });
        EXPECT_TRUE(inText) << "the line beside the photograph at y " << line.top << " is no text";
    }
}

// A photograph across the page with specks of dirt level with it in the margin and
// above it in its columns, far from its edges: the picture is the photograph, and
// takes in no speck it does not reach.
TEST(PictureWrapPageRoadTest, SpecksLevelWithAPhotographApartFromItStayOutOfThePicture) {
    const CRect photograph(300, 300, 2200, 1300);
    CRenderedTextPage page(DrawnPageWidth, DrawnPageHeight);
    DrawPhotograph(page.Canvas(), photograph);
    {
        QPainter painter(&page.Canvas());
        for (const CRect& speck : {CRect(40, 800, 48, 807), CRect(1200, 110, 1205, 116), CRect(2380, 500, 2387, 508)}) {
            painter.fillRect(speck.left, speck.top, speck.Width(), speck.Height(), QColor(20, 20, 20));
        }
    }
    const CDrawnText below = DrawProse(page, 300, 1450, 1900, 11, 24, 9);
    const CPtr<IAnalysisPage> host = HostPage(page, {&below}, "photograph-with-specks");
    const std::vector<CLayoutBlockFound> blocks =
            AnalyseLayoutBlocks(host.Get(), EnglishPageParams(conversionFlags).Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    const auto picture = std::find_if(blocks.begin(), blocks.end(), [&](const CLayoutBlockFound& block) {
        return block.kind == LBK_Picture && Overlap(block.rect, photograph) >= 0.5;
    });
    ASSERT_NE(picture, blocks.end()) << "no picture over the photograph";
    EXPECT_GE(Overlap(picture->rect, photograph), 0.95);
    EXPECT_GE(picture->rect.left, photograph.left - 20);
    EXPECT_GE(picture->rect.top, photograph.top - 20);
    EXPECT_LE(picture->rect.right, photograph.right + 20);
}

namespace {

// A column of prose from top to bottom whose lines beside the band (a picture standing
// into the column from its left or right) are shortened to leave the band and a margin
// free: the lines above, beside and below the band, each part of the column's text.
struct CWrappedColumn {
    CDrawnText above;
    CDrawnText beside;
    CDrawnText below;
};

CWrappedColumn DrawWrappedColumn(CRenderedTextPage& page, int left, int right, int top, int bottom, const CRect& band,
                                 bool bandOnRight, int seed) {
    const int points = 10;
    const int pitch = ProsePitch(points);
    const int margin = 40;
    CWrappedColumn column;
    const int aboveCount = (band.top - top) / pitch;
    column.above = DrawProse(page, left, top, right - left, points, aboveCount, seed);
    const int besideTop = top + aboveCount * pitch;
    const int besideCount = (band.bottom - besideTop) / pitch + 1;
    const int besideLeft = bandOnRight ? left : band.right + margin;
    const int besideRight = bandOnRight ? band.left - margin : right;
    column.beside = DrawProse(page, besideLeft, besideTop, besideRight - besideLeft, points, besideCount, seed + 1);
    const int belowTop = besideTop + besideCount * pitch;
    column.below = DrawProse(page, left, belowTop, right - left, points, (bottom - belowTop) / pitch, seed + 2);
    return column;
}

} // namespace

// Two columns under a title that runs over the gutter, and a photograph with its caption
// set on the gutter, the text of both columns wrapped round it: no white runs down the
// gutter. The photograph is one picture, the caption a text block of its own, and each
// column is read on its own, its lines beside the photograph in it.
TEST(PictureWrapPageRoadTest, APhotographOnTheGutterOfTwoColumnsIsOnePictureBetweenTheColumns) {
    const CRect photograph(760, 1300, 1720, 1900);
    const CRect caption(780, 1925, 1700, 1975);
    const CRect band(photograph.left, photograph.top, photograph.right, caption.bottom);
    CRenderedTextPage page(DrawnPageWidth, DrawnPageHeight);
    page.Text(200, 330, QStringLiteral("A winter on the harbour quay"), 30);
    const CWrappedColumn first = DrawWrappedColumn(page, 200, 1180, 450, 3000, band, true, 31);
    const CWrappedColumn second = DrawWrappedColumn(page, 1300, 2280, 450, 3000, band, false, 41);
    DrawPhotograph(page.Canvas(), photograph);
    const CDrawnText captionText = DrawProse(page, caption.left, caption.top, caption.Width() - 20, 8, 1, 51);
    const CPtr<IAnalysisPage> host = HostPage(
            page,
            {&first.above, &first.beside, &first.below, &captionText, &second.above, &second.beside, &second.below},
            "photograph-on-the-gutter");
    const std::vector<CLayoutBlockFound> blocks =
            AnalyseLayoutBlocks(host.Get(), EnglishPageParams(conversionFlags).Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    ExpectOnePictureOver(blocks, photograph, 0.9);
    CDrawnText left;
    CDrawnText right;
    for (const CWrappedColumn* column : {&first, &second}) {
        CDrawnText& all = column == &first ? left : right;
        for (const CDrawnText* part : {&column->above, &column->beside, &column->below}) {
            all.lines.insert(all.lines.end(), part->lines.begin(), part->lines.end());
            all.texts.insert(all.texts.end(), part->texts.begin(), part->texts.end());
        }
    }
    // Every line of a column is text, the lines beside the photograph too.
    BlocksOfPart(blocks, left, "the first column");
    BlocksOfPart(blocks, right, "the second column");
    ExpectApart(blocks, left, right, "the two columns");
    ExpectApart(blocks, left, captionText, "the first column and the caption");
    ExpectApart(blocks, right, captionText, "the second column and the caption");
    // The caption is one block, not halves cut at the gutter.
    const int captionBlock = BlockOf(blocks, captionText.lines[0]);
    ASSERT_GE(captionBlock, 0) << "the caption is no text";
    EXPECT_GE(blocks[captionBlock].rect.right, 1600);
}

// A photograph over two columns with its caption set close under it, centred across the
// page, the word gap between its two halves over the gutter and no white row between
// it and the columns' first lines: the caption is one block of its own, above the
// columns, and neither column takes a half of it.
TEST(CaptionOverColumnsPageRoadTest, ACaptionRunningOnOverTheGutterIsABlockOfItsOwnAboveTheColumns) {
    const CRect photograph(560, 300, 1920, 1200);
    CRenderedTextPage page(DrawnPageWidth, DrawnPageHeight);
    DrawPhotograph(page.Canvas(), photograph);
    const int points = 10;
    const QFontMetrics metrics(ProseFont(points));
    const QString before = QStringLiteral("The visiting speaker at");
    const QString after = QStringLiteral("the opening of the wing.");
    // The halves meet at a word space over the middle of the gutter (1180 to 1300).
    const int leftEnd = 1236;
    const int rightStart = leftEnd + metrics.horizontalAdvance(QLatin1Char(' '));
    const int baseline = photograph.bottom + 12 + metrics.ascent();
    const int leftStart = leftEnd - metrics.horizontalAdvance(before);
    page.Text(leftStart, baseline, before, points);
    page.Text(rightStart, baseline, after, points);
    CDrawnText caption;
    caption.lines = {CRect(leftStart, baseline - metrics.ascent(), leftEnd, baseline + metrics.descent()),
                     CRect(rightStart, baseline - metrics.ascent(), rightStart + metrics.horizontalAdvance(after),
                           baseline + metrics.descent())};
    caption.texts = {before, after};
    const int columnsTop = baseline + metrics.descent();
    const CDrawnText left = DrawProse(page, 200, columnsTop, 980, points, 24, 11);
    const CDrawnText right = DrawProse(page, 1300, columnsTop, 980, points, 24, 12);
    const CPtr<IAnalysisPage> host = HostPage(page, {&caption, &left, &right}, "caption-over-columns");
    const std::vector<CLayoutBlockFound> blocks =
            AnalyseLayoutBlocks(host.Get(), EnglishPageParams(conversionFlags).Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    const int first = BlockOf(blocks, caption.lines[0]);
    ASSERT_GE(first, 0) << "the caption's first half is in no text block";
    EXPECT_EQ(first, BlockOf(blocks, caption.lines[1])) << "the caption is cut at the gutter";
    ExpectApart(blocks, caption, left, "caption and left column");
    ExpectApart(blocks, caption, right, "caption and right column");
    ExpectApart(blocks, left, right, "the columns");
    const auto [leftFirst, leftLast] = BlocksOfPart(blocks, left, "left column");
    const auto [rightFirst, rightLast] = BlocksOfPart(blocks, right, "right column");
    EXPECT_LT(first, leftFirst);
    EXPECT_LT(first, rightFirst);
}
