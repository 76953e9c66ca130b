// Scanned book pages with shaded margins, drawn with Qt at 300 dpi and analysed by
// the analyzer of LA.so as the host runs it: a dark binding band down the left edge
// and a copier-lid shadow along the top must leave blocks only over the page itself,
// with all of its text; a dark band that holds real text lines is read, not cut off;
// a page of shade alone gives no text blocks.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DrawnShades.h"
#include "EngineHost/EngineHost.h"
#include "FrameTests/PageRoads/DrawnPages.h"
#include "FrameTests/FrameTestSupport.h"
#include "HostTestSupport.h"
#include "LineTests/RenderedTextPage.h"
#include "RecognitionTestSupport.h"

namespace {

using OxObj::CPtr;
using OxObj::CRect;

constexpr int PageWidth = 2480;
constexpr int PageHeight = 3508;
constexpr int TextKind = 0;
constexpr int RunningTitleTextType = 5;

// The binding band runs from the left edge to BandRight, the lid shadow from the top to LidBottom.
constexpr int BandRight = 230;
constexpr int LidBottom = 170;

// Shade as a scanner leaves it: nearly black at the page edge, lightening over the band
// with a ragged inner border, speckled with the paper's grain.
void DrawBindingBand(QImage& image, int right) {
    std::uint32_t state = 12345u;
    for (int y = 0; y < image.height(); y++) {
        state = state * 1103515245u + 12345u;
        const int edge = right - 12 + static_cast<int>((state >> 16) % 24);
        uchar* row = image.scanLine(y);
        for (int x = 0; x < edge && x < image.width(); x++) {
            state = state * 1103515245u + 12345u;
            const int noise = static_cast<int>((state >> 16) % 90);
            row[x] = static_cast<uchar>(std::min(255, 20 + 120 * x / std::max(1, edge) + noise));
        }
    }
}

void DrawLidShadow(QImage& image, int bottom) {
    std::uint32_t state = 777u;
    for (int x = 0; x < image.width(); x++) {
        state = state * 1103515245u + 12345u;
        const int edge = bottom - 10 + static_cast<int>((state >> 16) % 20);
        for (int y = 0; y < edge && y < image.height(); y++) {
            state = state * 1103515245u + 12345u;
            const int noise = static_cast<int>((state >> 16) % 40);
            uchar& pixel = image.scanLine(y)[x];
            pixel = std::min(pixel, static_cast<uchar>(std::min(255, 25 + 50 * y / std::max(1, edge) + noise)));
        }
    }
}

using CGrain = HostTesting::CShadeGrain;

// The fading binding shade of a straightened book scan (see HostTesting::DrawFadingBindingShade).
void DrawFadingBindingShade(QImage& image, int left, int topRight, int bottomRight, CGrain grain = {}) {
    HostTesting::DrawFadingBindingShade([&image](int y) { return image.scanLine(y); }, image.width(), image.height(),
                                        left, topRight, bottomRight, grain);
}

using CFoundBlock = CLayoutBlockFound;


// As la-host and a conversion ask: tables (0x8) and pictures inside text columns (0x10);
// withoutShadowModel adds the page flag that forbids the shadow model (0x40000).
std::vector<CFoundBlock> Analyse(IAnalysisPage* page, bool withoutShadowModel = false) {
    return AnalyseLayoutBlocks(page, EnglishPageParams(withoutShadowModel ? 0x40018 : 0x18).Get());
}

// As a conversion of a scan asks besides: textured zones looked for on the image and
// on its negative (0x100000, 0x200000) and a turned page (0x1).
std::vector<CFoundBlock> AnalyseAsAConversion(IAnalysisPage* page) {
    return AnalyseLayoutBlocks(page, EnglishPageParams(0x300019).Get());
}

// Every line of the part lies in a text block.
void ExpectRead(const std::vector<CFoundBlock>& blocks, const CDrawnText& part, const char* name) {
    for (const CRect& line : part.lines) {
        const bool held = std::any_of(blocks.begin(), blocks.end(), [&](const CFoundBlock& block) {
            return block.kind == TextKind && Holds(block, line);
        });
        EXPECT_TRUE(held) << name << ": the line at y " << line.top << " is in no text block";
    }
}

} // namespace

TEST(ShadowPageRoadTest, BlocksStayOffTheBindingBandAndTheLidShadowAndHoldAllTheText) {
    CRenderedTextPage page(PageWidth, PageHeight);
    DrawBindingBand(page.Canvas(), BandRight);
    DrawLidShadow(page.Canvas(), LidBottom);
    const CDrawnText title = DrawProse(page, 450, 400, 1500, 20, 1, 1);
    const CDrawnText body = DrawProse(page, 450, 600, 1700, 11, 40, 2);
    CPtr<IAnalysisPage> host = HostPage(page, {&title, &body}, "shadow");
    const std::vector<CFoundBlock> blocks = Analyse(host.Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    ASSERT_FALSE(blocks.empty());
    ExpectRead(blocks, title, "title");
    ExpectRead(blocks, body, "body");
    for (size_t i = 0; i < blocks.size(); i++) {
        for (const CRect& rect : blocks[i].rects) {
            EXPECT_GE(rect.left, BandRight + 12) << "block " << i << " reaches into the binding band";
            EXPECT_GE(rect.top, LidBottom + 10) << "block " << i << " reaches into the lid shadow";
        }
    }
    // Without the shadow model the page is still read whole: the legacy block model,
    // whose page-edge shadow filter and margin cleaner keep the band's speckles out of
    // its text, rates itself above the readings that take them in.
    const std::vector<CFoundBlock> unguarded = Analyse(host.Get(), true);
    SCOPED_TRACE(DescribeLayoutBlocks(unguarded));
    ExpectRead(unguarded, title, "title without the shadow model");
    ExpectRead(unguarded, body, "body without the shadow model");
    // No other model's reading is preferred to the legacy model's: the chosen reading
    // is, block for block, the one the legacy model gives alone (page flag 0x4000).
    const std::vector<CFoundBlock> legacy = AnalyseLayoutBlocks(host.Get(), EnglishPageParams(0x44018).Get());
    SCOPED_TRACE(DescribeLayoutBlocks(legacy));
    ASSERT_EQ(unguarded.size(), legacy.size());
    for (size_t i = 0; i < legacy.size(); i++) {
        EXPECT_EQ(unguarded[i].kind, legacy[i].kind);
        EXPECT_EQ(unguarded[i].rects, legacy[i].rects);
        for (const CRect& rect : unguarded[i].rects) {
            EXPECT_GE(rect.left, BandRight + 12) << "block " << i << " reaches into the binding band";
            EXPECT_GE(rect.top, LidBottom + 10) << "block " << i << " reaches into the lid shadow";
        }
    }
}

namespace {

constexpr int FadingShadeLeft = 14;
constexpr int FadingShadeTopRight = 268;
constexpr int FadingShadeBottomRight = 291;

CRenderedTextPage FadingShadePage(int width, int height) {
    CRenderedTextPage page(width, height);
    DrawFadingBindingShade(page.Canvas(), FadingShadeLeft, FadingShadeTopRight, FadingShadeBottomRight);
    return page;
}

} // namespace

// The grain where the fading shade turns black beside the last paragraph stands in a
// column along the text; it is the shade's own and must not make the reading without
// the shade look doubtful, or the shade stays in the page's reading (as junk text
// joined to the last paragraph, or its black foot as a picture strip).
TEST(ShadowPageRoadTest, AShadeFadingFromGreyToBlackBelowTheTextStaysOutOfTheBlocks) {
    CRenderedTextPage page = FadingShadePage(2586, 3328);
    const CDrawnText title = DrawProse(page, 320, 280, 1400, 11, 1, 5);
    const CDrawnText body = DrawProse(page, 320, 350, 2030, 11, 6, 6);
    const CDrawnText last = DrawProse(page, 320, 920, 2030, 11, 3, 7);
    CPtr<IAnalysisPage> host = HostPage(page, {&title, &body, &last}, "fading-shade");
    const std::vector<CFoundBlock> blocks = Analyse(host.Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    ASSERT_FALSE(blocks.empty());
    ExpectRead(blocks, title, "title");
    ExpectRead(blocks, body, "body");
    ExpectRead(blocks, last, "last paragraph");
    for (size_t i = 0; i < blocks.size(); i++) {
        EXPECT_EQ(blocks[i].kind, TextKind) << "block " << i << " is no text";
        for (const CRect& rect : blocks[i].rects) {
            EXPECT_GE(rect.left, FadingShadeBottomRight) << "block " << i << " reaches into the shade";
        }
    }
}

TEST(ShadowPageRoadTest, ADarkBandHoldingTextLinesIsReadNotCutOff) {
    CRenderedTextPage page(PageWidth, PageHeight);
    // A dark side panel with light text, beside the body.
    page.Box(0, 0, 560, PageHeight);
    const CDrawnText panel = DrawProse(page, 60, 500, 440, 11, 30, 3, true);
    const CDrawnText body = DrawProse(page, 700, 500, 1600, 11, 40, 4);
    CPtr<IAnalysisPage> host = HostPage(page, {&panel, &body}, "shadow");
    const std::vector<CFoundBlock> blocks = Analyse(host.Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    ExpectRead(blocks, body, "body");
    ExpectRead(blocks, panel, "text in the dark band");
}

TEST(ShadowPageRoadTest, APageOfShadeAloneGivesNoTextBlocks) {
    CRenderedTextPage page(PageWidth, PageHeight);
    DrawBindingBand(page.Canvas(), BandRight);
    DrawLidShadow(page.Canvas(), LidBottom);
    CPtr<IAnalysisPage> host = HostPage(page, {}, "shadow");
    const std::vector<CFoundBlock> blocks = Analyse(host.Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    EXPECT_TRUE(std::none_of(blocks.begin(), blocks.end(),
                             [](const CFoundBlock& block) { return block.kind == TextKind; }));
}

namespace {

// A page of the fading shade drawn another way: the text size, the grain, where the
// shade's inner border stands (at the foot; it leans 23 pixels further out at the
// top) and a turn of the whole page by degrees about its centre (clockwise), as a
// scanner leaves a page laid askew.
struct CShadeVariant {
    const char* name;
    int points;
    CGrain grain;
    int shadeRight;
    double degrees;
    // The page saved as a JPEG (quality 90) and read back, as a scanner's PDF holds it.
    bool jpeg = false;
    // Without the shade: the same text on white paper.
    bool shaded = true;
};

struct CShadedVariantPage {
    CRenderedTextPage page{2586, 3328};
    QTransform turn;
    CDrawnText title, body, last;

    explicit CShadedVariantPage(const CShadeVariant& variant) {
        const int right = variant.shadeRight;
        if (variant.shaded) {
            DrawFadingBindingShade(page.Canvas(), FadingShadeLeft, right - 23, right, variant.grain);
        }
        const int pitch = ProsePitch(variant.points);
        const int left = right + 30;
        title = DrawProse(page, left, 280, 1400, variant.points, 1, 5);
        body = DrawProse(page, left, 280 + 2 * pitch, 2400 - left, variant.points, 6, 6);
        last = DrawProse(page, left, 280 + 10 * pitch, 2400 - left, variant.points, 3, 7);
        if (variant.degrees != 0) {
            Turn(variant.degrees);
        }
        if (variant.jpeg) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            EXPECT_TRUE(page.Canvas().save(&buffer, "JPEG", 90));
            QImage read;
            EXPECT_TRUE(read.loadFromData(bytes, "JPEG"));
            page.Canvas() = read.convertToFormat(page.Canvas().format());
        }
    }

    // Where the shade's inner border stands on the page at row y.
    double ShadeBorderAt(int y, int shadeRight) const {
        const QPointF top = turn.map(QPointF(shadeRight - 23, 0));
        const QPointF foot = turn.map(QPointF(shadeRight, page.Image().height()));
        return top.x() + (foot.x() - top.x()) * (y - top.y()) / (foot.y() - top.y());
    }

private:
    void Turn(double degrees) {
        const QImage drawn = page.Image().copy();
        const QPointF centre(drawn.width() / 2.0, drawn.height() / 2.0);
        turn.translate(centre.x(), centre.y());
        turn.rotate(degrees);
        turn.translate(-centre.x(), -centre.y());
        QImage& canvas = page.Canvas();
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setTransform(turn);
        painter.drawImage(0, 0, drawn);
        painter.end();
        // Each line as the small rectangle around its turned start that Holds looks at.
        for (CDrawnText* part : {&title, &body, &last}) {
            for (CRect& line : part->lines) {
                const QPointF start =
                        turn.map(QPointF(line.left + std::min(20, line.Width() / 2), (line.top + line.bottom) / 2.0));
                const int x = static_cast<int>(start.x()), y = static_cast<int>(start.y());
                line = CRect(x - 20, y - 1, x + 20, y + 1);
            }
        }
    }
};

} // namespace

namespace {

// The variants, and whether the reading keeps the shade out of the blocks.
struct CShadeCase {
    CShadeVariant variant;
    bool shadeOut;
};
const CShadeCase ShadeCases[] = {
        // The shade's grain beside the text counts to the text kernel here (and with the
        // narrow shade and the first turn), so no shadow reading cuts the shade off:
        // the text is checked whole only.
        {{"12 pt, coarse grain", 12, {20, 3}, 291, 0}, false},
        {{"12 pt, coarser grain", 12, {30, 4}, 291, 0}, false},
        {{"10 pt, coarse grain", 10, {20, 3}, 291, 0}, true},
        {{"12 pt, narrow shade", 12, {20, 3}, 160, 0}, false},
        {{"12 pt, turned a degree", 12, {20, 3}, 291, 1}, false},
        {{"12 pt, turned back a degree", 12, {20, 3}, 291, -1}, true},
        {{"12 pt, coarse grain, after JPEG", 12, {20, 3}, 291, 0, true}, true},
};

} // namespace

// The fading shade with other text sizes, coarser grain, a narrower shade and a
// page turned a degree either way: each page is analysed without a failure (the first
// once kept the legacy paragraph builder merging the same speck row for ever) and its
// text read whole; where shadeOut is set the shade also stays out of the blocks. On
// the other pages the coarse grain's specks still come out as small text blocks over
// the shade. Each page is analysed twice: with the flags la-host uses and with those
// of a conversion, which also look for textured zones (a shade saved as a JPEG once
// had its grey part erased as texture, its black foot left as a picture and text).
TEST(ShadowPageRoadTest, FadingShadesOfOtherGrainsWidthsTextSizesAndTurnsAreReadWhole) {
    for (const CShadeCase& c : ShadeCases) {
        const CShadeVariant& variant = c.variant;
        SCOPED_TRACE(variant.name);
        const CShadedVariantPage drawn(variant);
        // A failure of the analysis fails here (the analyzer's failure flags).
        for (const bool asAConversion : {false, true}) {
            SCOPED_TRACE(asAConversion ? "with the flags of a conversion" : "with the flags of la-host");
            CPtr<IAnalysisPage> host = HostPage(drawn.page, {&drawn.title, &drawn.body, &drawn.last}, "fading-shade");
            const std::vector<CFoundBlock> blocks =
                    asAConversion ? AnalyseAsAConversion(host.Get()) : Analyse(host.Get());
            SCOPED_TRACE(DescribeLayoutBlocks(blocks));

            ASSERT_FALSE(blocks.empty());
            ExpectRead(blocks, drawn.title, "title");
            ExpectRead(blocks, drawn.body, "body");
            ExpectRead(blocks, drawn.last, "last paragraph");
            if (!c.shadeOut) {
                continue;
            }
            for (size_t i = 0; i < blocks.size(); i++) {
                for (const CRect& rect : blocks[i].rects) {
                    const double border = std::max(drawn.ShadeBorderAt(rect.top, variant.shadeRight),
                                                   drawn.ShadeBorderAt(rect.bottom, variant.shadeRight));
                    EXPECT_GE(rect.left, border - 2) << "block " << i << " reaches into the shade";
                }
            }
        }
    }
}

// A page without a header or footer: its heading stands at the top, one line apart
// from the body, and its short last paragraph a line apart below it; neither is a
// running title, shaded or not, however the page is drawn and with the flags of
// la-host or of a conversion.
TEST(ShadowPageRoadTest, NoHeadingOrParagraphOfAPageWithoutTitlesIsReadAsARunningTitle) {
    const auto expectNoTitles = [](IAnalysisPage* host, const std::vector<const CDrawnText*>& parts) {
        for (const bool asAConversion : {false, true}) {
            SCOPED_TRACE(asAConversion ? "with the flags of a conversion" : "with the flags of la-host");
            const std::vector<CFoundBlock> blocks = asAConversion ? AnalyseAsAConversion(host) : Analyse(host);
            SCOPED_TRACE(DescribeLayoutBlocks(blocks));
            for (const CDrawnText* part : parts) {
                ExpectRead(blocks, *part, "text");
            }
            for (size_t i = 0; i < blocks.size(); i++) {
                EXPECT_NE(blocks[i].textType, RunningTitleTextType) << "block " << i << " is read as a running title";
            }
        }
    };
    {
        SCOPED_TRACE("11 pt, fine grain");
        CRenderedTextPage page = FadingShadePage(2586, 3328);
        const CDrawnText title = DrawProse(page, 320, 280, 1400, 11, 1, 5);
        const CDrawnText body = DrawProse(page, 320, 350, 2030, 11, 6, 6);
        const CDrawnText last = DrawProse(page, 320, 920, 2030, 11, 3, 7);
        expectNoTitles(HostPage(page, {&title, &body, &last}, "fading-shade").Get(), {&title, &body, &last});
    }
    std::vector<CShadeVariant> variants;
    for (const CShadeCase& c : ShadeCases) {
        variants.push_back(c.variant);
    }
    variants.push_back({"12 pt, unshaded", 12, {}, 291, 0, false, false});
    variants.push_back({"10 pt, unshaded", 10, {}, 291, 0, false, false});
    for (const CShadeVariant& variant : variants) {
        SCOPED_TRACE(variant.name);
        const CShadedVariantPage drawn(variant);
        expectNoTitles(HostPage(drawn.page, {&drawn.title, &drawn.body, &drawn.last}, "fading-shade").Get(),
                       {&drawn.title, &drawn.body, &drawn.last});
    }
}
