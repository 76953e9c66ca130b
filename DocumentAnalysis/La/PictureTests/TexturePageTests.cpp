#include <gtest/gtest.h>

#include <QPainter>
#include <random>
#include <vector>

#include "Core/Extraction/IndexedRLEImage.h"
#include "LineTests/RenderedTextPage.h"
#include "Stages/Texture/TextureEraser.h"
#include "Stages/Texture/TextureExtractor.h"

namespace {

const int dpi = CRenderedTextPage::Resolution;
const CRectangularArea screen(100, 100, 1300, 600);
const CRectangularArea halftone(100, 150, 1400, 330);
const CRectangularArea darkBox(200, 200, 1100, 600);

void Text(CRenderedTextPage& page, int top) {
    page.Text(150, top, QStringLiteral("The quick brown fox jumps over"), 12);
    page.Text(150, top + 70, QStringLiteral("the lazy dog near the river bank"), 12);
}

// Dots of size x size pixels, about one in every step x step square, placed at random
// (a fixed seed) or on a regular grid, in the colour.
void Dots(CRenderedTextPage& page, const CRectangularArea& area, int step, int size, bool random,
          Qt::GlobalColor color) {
    QPainter painter(&page.Canvas());
    std::mt19937 generator(7);
    for (int y = area.top; y + size <= area.bottom; y += step) {
        for (int x = area.left; x + size <= area.right; x += step) {
            const int dx = random ? static_cast<int>(generator() % (step - size)) : 0;
            const int dy = random ? static_cast<int>(generator() % (step - size)) : 0;
            painter.fillRect(x + dx, y + dy, size, size, color);
        }
    }
}

CRenderedTextPage SpecklePage(bool withSpecks) {
    CRenderedTextPage page(1400, 800);
    if (withSpecks) {
        Dots(page, screen, 8, 2, true, Qt::black);
    }
    Text(page, 250);
    Text(page, 450);
    return page;
}

CRenderedTextPage HalftonePage() {
    CRenderedTextPage page(1500, 700);
    Dots(page, halftone, 5, 2, false, Qt::black);
    page.Text(150, 280, QStringLiteral("Annual Report"), 28);
    Text(page, 450);
    return page;
}

CRenderedTextPage DarkBoxPage() {
    CRenderedTextPage page(1300, 800);
    page.Box(darkBox.left, darkBox.top, darkBox.right, darkBox.bottom);
    Dots(page, darkBox, 8, 2, true, Qt::white);
    Text(page, 700);
    return page;
}

std::vector<CTextureZone> ZonesOf(const CRenderedTextPage& page, bool inverted) {
    OxObj::CPtr<CRLEImageBody> body = page.Body();
    if (inverted) {
        CRLEImage::Invert(body);
    }
    CTextureExtractor extractor(body, dpi, inverted);
    std::vector<CTextureZone> zones;
    extractor.Extract(zones);
    return zones;
}

// The share of the area that the zones cover (zones assumed not to overlap much).
double CoveredShare(const std::vector<CTextureZone>& zones, const CRectangularArea& area) {
    long long covered = 0;
    for (const CTextureZone& zone : zones) {
        covered += CRectangularArea::IntersectionOf(zone.rect, area).Area();
    }
    return static_cast<double>(covered) / area.Area();
}

int Black(const CRLEImageBody& body, const CRectangularArea& rect) { return CountBlackInRect(body, rect); }

// Pixels black in a and in b.
long long CommonBlack(const CRLEImageBody& a, const CRLEImageBody& b) {
    long long count = 0;
    std::vector<RLELine::CRun> both((a.Width() + 3) / 2 + 2);
    for (int y = 0; y < a.Height(); y++) {
        RLELine::And(a.RowStart(y), b.RowStart(y), both.data());
        for (const RLELine::CRun* run = both.data(); !run->IsTerminator(); run++) {
            count += run->End() - run->start;
        }
    }
    return count;
}

void ExpectValidZones(const std::vector<CTextureZone>& zones) {
    const OxObj::CPtr<CRLEImageBody> any(new CRLEImageBody(1, 1));
    const CTextureExtractor limits(any, dpi, false);
    for (const CTextureZone& zone : zones) {
        EXPECT_FALSE(zone.rect.IsEmpty());
        ASSERT_GE(zone.kind, 0);
        ASSERT_LE(zone.kind, 3);
        EXPECT_GT(zone.maxArea, 0);
        EXPECT_LE(zone.maxArea, limits.MaxAreaCeiling(zone.kind));
        EXPECT_GT(zone.maxExtent, 0);
        EXPECT_LE(zone.maxExtent, limits.MaxExtentCeiling(zone.kind));
    }
}

} // namespace

TEST(TexturePages, TexturedAreasBecomeZonesAndACleanPageHasNone) {
    const std::vector<CTextureZone> speckle = ZonesOf(SpecklePage(true), false);
    ASSERT_FALSE(speckle.empty());
    ExpectValidZones(speckle);
    EXPECT_GT(CoveredShare(speckle, screen), 0.7);

    const std::vector<CTextureZone> band = ZonesOf(HalftonePage(), false);
    ASSERT_FALSE(band.empty());
    ExpectValidZones(band);
    EXPECT_GT(CoveredShare(band, halftone), 0.7);

    EXPECT_TRUE(ZonesOf(SpecklePage(false), false).empty());
    EXPECT_TRUE(ZonesOf(SpecklePage(false), true).empty());
}

TEST(TexturePages, LightTextureOnADarkBoxIsFoundOnlyOnTheNegative) {
    const CRenderedTextPage page = DarkBoxPage();
    EXPECT_LT(CoveredShare(ZonesOf(page, false), darkBox), 0.1);
    const std::vector<CTextureZone> inverted = ZonesOf(page, true);
    ASSERT_FALSE(inverted.empty());
    ExpectValidZones(inverted);
    EXPECT_GT(CoveredShare(inverted, darkBox), 0.7);
}

TEST(TexturePages, ErasingRemovesTheSpecksAndKeepsEveryLetter) {
    const OxObj::CPtr<CRLEImageBody> textured = SpecklePage(true).Body();
    const OxObj::CPtr<CRLEImageBody> letters = SpecklePage(false).Body();
    CTextureExtractor extractor(textured, dpi, false);
    std::vector<CTextureZone> zones;
    extractor.Extract(zones);
    ASSERT_FALSE(zones.empty());
    CTextureEraser eraser(textured, dpi);
    const OxObj::CPtr<CRLEImageBody> cleaned = eraser.Erase(zones);

    // Every letter pixel stays.
    const long long letterPixels = CommonBlack(*letters, *letters);
    EXPECT_GE(CommonBlack(*letters, *cleaned), letterPixels * 995 / 1000);
    // Of the specks away from the letters (the strip between the two text blocks and
    // the part left of the text), hardly any remains.
    for (const CRectangularArea& free : {CRectangularArea(110, 350, 1290, 390), CRectangularArea(110, 110, 140, 590)}) {
        const int before = Black(*textured, free);
        ASSERT_GT(before, 100);
        EXPECT_LT(Black(*cleaned, free), before / 20);
    }
}


TEST(TexturePages, AHalftoneBandAboveAScreenGetsItsOwnZoneWithLimitsForItsDots) {
    // Dots of 4 x 4 pixels behind a heading, as a scanned halftone band prints them,
    // and below it, after a clear gap, text over a screen of 2 x 2 specks.
    const CRectangularArea band(100, 100, 1400, 300);
    const CRectangularArea lowerScreen(100, 420, 1400, 700);
    CRenderedTextPage page(1500, 800);
    Dots(page, band, 11, 4, false, Qt::black);
    page.Text(150, 240, QStringLiteral("Annual Report"), 28);
    Dots(page, lowerScreen, 8, 2, true, Qt::black);
    Text(page, 520);
    const std::vector<CTextureZone> zones = ZonesOf(page, false);
    ExpectValidZones(zones);

    const CTextureZone* bandZone = nullptr;
    const CTextureZone* screenZone = nullptr;
    for (const CTextureZone& zone : zones) {
        const long long inBand = CRectangularArea::IntersectionOf(zone.rect, band).Area();
        const long long inScreen = CRectangularArea::IntersectionOf(zone.rect, lowerScreen).Area();
        if (inBand > band.Area() * 7 / 10) {
            EXPECT_EQ(inScreen, 0) << "the band and the screen share a zone";
            bandZone = &zone;
        } else if (inScreen > lowerScreen.Area() * 7 / 10) {
            screenZone = &zone;
        }
    }
    ASSERT_NE(bandZone, nullptr);
    ASSERT_NE(screenZone, nullptr);
    // The band's limits take in its dots (16 pixels, 4 across) ...
    EXPECT_GE(bandZone->maxArea, 16);
    EXPECT_GE(bandZone->maxExtent, 4);
    // ... but not the heading's letters (strokes of hundreds of pixels, 80 tall).
    EXPECT_LT(bandZone->maxArea, 100);
    EXPECT_LT(bandZone->maxExtent, 20);
    // The screen's specks are smaller, and so are its limits.
    EXPECT_LT(screenZone->maxArea, bandZone->maxArea);
}
