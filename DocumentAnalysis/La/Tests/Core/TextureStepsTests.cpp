#include <gtest/gtest.h>

#include "Core/Connectivity/BlackAreas.h"
#include "Stages/Texture/TextureEraser.h"
#include "Stages/Texture/TextureExtractor.h"
#include "Stages/Texture/TextureRectCalculators.h"
#include "Stages/Texture/TextureStages.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "Tests/RLEPictures.h"

namespace {

TPicture Blank(int width, int height) { return TPicture(height, std::string(width, '.')); }

void Fill(TPicture& picture, int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; y++) {
        for (int x = left; x < right; x++) {
            picture[y][x] = '#';
        }
    }
}

CTextureZone Zone(int left, int top, int right, int bottom, int kind, int maxArea, int maxExtent) {
    return CTextureZone{CRectangularArea(left, top, right, bottom), kind, maxArea, maxExtent};
}

} // namespace

TEST(TextureEraser, TheSweepLeavesOutOnlyComponentsInsideAZoneAndItsLimits) {
    const CBlackAreaPool pool;
    TPicture picture = Blank(40, 30);
    Fill(picture, 5, 5, 8, 8);   // a 3 x 3 speck inside the zone
    Fill(picture, 20, 5, 23, 8); // the same speck touching a letter stroke that leaves the zone
    Fill(picture, 23, 6, 26, 7);
    Fill(picture, 26, 2, 28, 25);
    Fill(picture, 12, 14, 16, 18); // 16 pixels: above the first zone's limit, within the second's
    const OxObj::CPtr<CRLEImageBody> body = BodyOf(picture);
    CTextureEraser eraser(body, 300);
    const std::vector<CTextureZone> zones = {Zone(0, 0, 27, 20, 0, 9, 3), Zone(10, 12, 20, 20, 0, 16, 4)};
    const OxObj::CPtr<CRLEImageBody> swept = eraser.SweepErase(body, zones, CConnected8Checker());
    TPicture expected = picture;
    for (int y = 5; y < 8; y++) {
        expected[y].replace(5, 3, "...");
    }
    for (int y = 14; y < 18; y++) {
        expected[y].replace(12, 4, "....");
    }
    EXPECT_EQ(PictureOf(*swept), expected);
    // No zones: the image itself.
    EXPECT_EQ(eraser.Erase({}).Get(), body.Get());
}

TEST(TextureEraser, SinglePixelConnectivityDropsHairlinesButKeepsStrokes) {
    const CBlackAreaPool pool;
    TPicture picture = Blank(20, 20);
    Fill(picture, 4, 2, 5, 18);   // one pixel wide
    Fill(picture, 10, 2, 12, 18); // two pixels wide
    const OxObj::CPtr<CRLEImageBody> body = BodyOf(picture);
    CTextureEraser eraser(body, 300);
    const OxObj::CPtr<CRLEImageBody> swept =
            eraser.SweepErase(body, {Zone(0, 0, 20, 20, 0, 60, 15)}, CConnectedSinglePixelChecker());
    TPicture expected = Blank(20, 20);
    Fill(expected, 10, 2, 12, 18);
    EXPECT_EQ(PictureOf(*swept), expected);
}

TEST(TextureEraser, TheOpeningGivesBackAKeptBarWhereItWas) {
    const CBlackAreaPool pool;
    TPicture picture = Blank(60, 40);
    Fill(picture, 10, 10, 50, 21); // rows 10 to 20
    const OxObj::CPtr<CRLEImageBody> body = BodyOf(picture);
    CTextureEraser eraser(body, 300);
    const OxObj::CPtr<CRLEImageBody> erased = eraser.EraseZones(body, {Zone(0, 0, 60, 40, 2, 20, 5)}, 1);
    EXPECT_EQ(PictureOf(*erased), picture);

    // Both vertical steps of the opening, on their own.
    OxObj::CPtr<CRLEImageBody> eroded = body;
    VerticalAnd(eroded, CRectangularArea(0, 0, 60, 40), 2);
    TPicture shorter = Blank(60, 40);
    Fill(shorter, 10, 10, 50, 19);
    EXPECT_EQ(PictureOf(*eroded), shorter);
    VerticalOr(eroded, CRectangularArea(0, 0, 60, 40), 2);
    EXPECT_EQ(PictureOf(*eroded), picture);
}

TEST(TextureEraser, PasteRectJoinsRunsAtTheEdgesAndChecksSizes) {
    const OxObj::CPtr<CRLEImageBody> w = BodyOf({"########", "#......#"});
    const OxObj::CPtr<CRLEImageBody> q = BodyOf({"........", "..####.."});
    const OxObj::CPtr<CRLEImageBody> pasted = PasteRect(CRectangularArea(2, 0, 6, 5), *q, *w);
    EXPECT_EQ(PictureOf(*pasted), (TPicture{"##....##", "#.####.#"}));
    EXPECT_EQ(pasted->RowLength(0), 3);
    const OxObj::CPtr<CRLEImageBody> other = BodyOf({"..."});
    EXPECT_EQ(InternalErrorSourceOf([&] { PasteRect(CRectangularArea(0, 0, 1, 1), *other, *w); }), "TextureEraser");
}

TEST(TextureEraser, ACleanedZoneOfTinyFragmentsLooksDamaged) {
    TPicture fragments = Blank(64, 20);
    TPicture strokes = Blank(64, 20);
    for (int y = 0; y < 20; y += 2) {
        for (int x = 0; x + 1 < 64; x += 4) {
            fragments[y][x] = '#';
        }
        Fill(strokes, 4, y, 24, y + 1);
        Fill(strokes, 30, y, 50, y + 1);
    }
    const CTextureZone zone = Zone(0, 0, 64, 20, 2, 20, 5);
    EXPECT_TRUE(CTextureEraser::IsDamaged(*BodyOf(fragments), zone, 4));
    EXPECT_FALSE(CTextureEraser::IsDamaged(*BodyOf(strokes), zone, 4));
    EXPECT_FALSE(CTextureEraser::IsDamaged(*BodyOf(Blank(64, 20)), zone, 4));
}

TEST(TextureExtractor, TrimmingSkipsSmallIslandsBeyondAGap) {
    CHisto profile(0, 40);
    profile.Bin(2) = 3; // a small island
    for (int i = 12; i < 35; i++) {
        profile.Bin(i) = 10;
    }
    int lo = 0;
    int hi = 0;
    ASSERT_TRUE(TrimProfile(profile, 20, 4, 230 / 8, 0, lo, hi));
    EXPECT_EQ(lo, 12);
    EXPECT_EQ(hi, 34);
    // The right-hand search over single-bin islands stops at its second step.
    CHisto islands(0, 40);
    for (const int i : {10, 20, 30, 40}) {
        islands.Bin(i) = 1;
    }
    ASSERT_TRUE(TrimProfile(islands, 40, 2, 4, 0, lo, hi));
    EXPECT_EQ(hi, 30);
}

TEST(TextureExtractor, SpecksInALineAreNotCountedAsTextureEvenInTheBottomCells) {
    // A row of small dots near the bottom of a 250-row page: no band ends a cell
    // below the last two rows of cells, which are corrected all the same.
    TPicture picture = Blank(144, 250);
    for (int x = 2; x < 70; x += 6) {
        Fill(picture, x, 230, x + 2, 232);
    }
    for (int x = 2; x < 70; x += 6) {
        Fill(picture, x, 100, x + 2, 102);
    }
    const OxObj::CPtr<CRLEImageBody> body = BodyOf(picture);
    const CBlackAreaPool pool;
    CTextureExtractor extractor(body, 300, false);
    extractor.UseFilledImage(body);
    extractor.BuildCells();
    extractor.DistributeComponents();
    ASSERT_EQ(extractor.Cells().size(), 2u * 4u);
    for (const auto& cell : extractor.Cells()) {
        EXPECT_LT(cell->smallComponents8, 10) << cell->rect.left << "," << cell->rect.top;
        EXPECT_TRUE(cell->components.empty());
    }
    const CTextureCell& bottom = *extractor.Cells()[6];
    EXPECT_EQ(bottom.rect, CRectangularArea(0, 216, 72, 250));
    EXPECT_EQ(bottom.smallComponents4, 12);
}

TEST(TextureExtractor, ContainedZonesGoWhenNotOfAStrongerKindOrSmall) {
    const OxObj::CPtr<CRLEImageBody> body = BodyOf(Blank(8, 8));
    const CTextureExtractor extractor(body, 300, false);
    std::vector<CTextureZone> zones = {Zone(0, 0, 400, 400, 0, 1, 1), Zone(10, 10, 50, 50, 2, 1, 1),
                                       Zone(10, 10, 200, 200, 2, 1, 1), Zone(300, 300, 350, 350, 0, 1, 1),
                                       Zone(300, 300, 350, 350, 0, 1, 1)};
    extractor.RemoveContainedZones(zones);
    // The small dense zone goes (below a sixteenth of the area), the large dense one
    // stays; the two equal sparse zones lie inside the first sparse zone and go.
    ASSERT_EQ(zones.size(), 2u);
    EXPECT_EQ(zones[0].rect, CRectangularArea(0, 0, 400, 400));
    EXPECT_EQ(zones[1].rect, CRectangularArea(10, 10, 200, 200));
    EXPECT_EQ(InternalErrorSourceOf([&] { extractor.MaxAreaCeiling(4); }), "TextureExtractor");
    EXPECT_EQ(extractor.MaxAreaCeiling(1), 80);
    EXPECT_EQ(extractor.MaxExtentCeiling(3), 25);
}

namespace {

// Rows of a zone `width` pixels wide: a dense screen ('s', half the row inked), a row of
// letters ('l'), a light row of specks ('.', under an eighth inked), a blank row ('b'),
// the letters of a short line at the row's start ('c', 32 pixels) and a row of a
// drawing's thin strokes ('h', one pixel in sixteen).
TPicture ZoneRows(const std::string& rows, int width = 40) {
    TPicture picture;
    for (size_t y = 0; y < rows.size(); y++) {
        std::string row(static_cast<size_t>(width), '.');
        for (int x = 0; x < width; x++) {
            const bool screen = (x + static_cast<int>(y)) % 2 == 0;
            const bool letter = x % 8 < 3;
            const bool speck = x % 20 == 0;
            const char kind = rows[y];
            if ((kind == 's' && screen) || (kind == 'l' && letter) || (kind == '.' && speck) ||
                (kind == 'c' && letter && x < 32) || (kind == 'h' && x % 16 == 0)) {
                row[x] = '#';
            }
        }
        picture.push_back(row);
    }
    return picture;
}

} // namespace

// At 72 dpi a point is a pixel: a line is 3 to 24 rows high, and the screen beyond
// its blank row runs on for 24 rows without one.
TEST(TextureZoneEdges, ALineThatABlankRowPartsFromTheScreenIsCutOffTheZone) {
    const std::string screen(60, 's');
    const std::string letters(8, 'l');
    struct Case {
        const char* name;
        std::string rows;
        int top;
        int bottom;
    };
    const Case cases[] = {
            {"a caption under the screen", screen + "b" + letters, 0, 60},
            {"a caption over the screen", letters + "bb" + screen, 10, 70},
            {"two caption lines under the screen", screen + "b" + letters + "b" + letters + "b", 0, 60},
            {"the screen to the edge", screen + letters, 0, 68},
            {"a line too thin for letters", screen + "b" + "l", 0, 62},
            {"specks of the screen's ragged edge", screen + "b" + std::string(5, '.'), 0, 66},
            {"a light screen, a row of dots in every four",
             [] {
                 std::string rows;
                 for (int i = 0; i < 20; i++) {
                     rows += "lbbb";
                 }
                 return rows;
             }(),
             0, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OxObj::CPtr<CRLEImageBody> body = BodyOf(ZoneRows(c.rows));
        const int height = static_cast<int>(c.rows.size());
        const CRectangularArea kept = ZoneWithoutEdgeLines(*body, CRectangularArea(0, 0, 40, height), 72);
        EXPECT_EQ(kept, CRectangularArea(0, c.top, 40, c.bottom));
    }
}

// A zone 160 pixels wide. A caption line that the zone's edge runs through leaves only
// the tops of its letters inside, too few rows for a line: the rows of the line beyond
// the edge count. A short caption fills less than an eighth of the zone's width but a
// quarter of its own span. A drawing's thin strokes fill neither, and a caption parted
// from the zone's edge by a blank row is none of the zone's.
TEST(TextureZoneEdges, ALineOverTheZonesEdgeOrAShortLineIsCutOffADrawingsFootIsNot) {
    const std::string screen(60, 's');
    const std::string letters(8, 'l');
    struct Case {
        const char* name;
        std::string rows;
        int zoneBottom;
        int bottom;
    };
    const Case cases[] = {
            {"a caption the zone's edge runs through", screen + "b" + letters, 62, 60},
            {"a short caption under the screen", screen + "b" + std::string(8, 'c') + "bbbbb", 74, 60},
            {"a drawing's strokes under a blank row, a caption beyond",
             screen + "b" + std::string(8, 'h') + "bb" + letters, 71, 71},
            {"the screen going on beyond the zone", screen + "b" + letters + screen, 62, 62},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OxObj::CPtr<CRLEImageBody> body = BodyOf(ZoneRows(c.rows, 160));
        const CRectangularArea kept = ZoneWithoutEdgeLines(*body, CRectangularArea(0, 0, 160, c.zoneBottom), 72);
        EXPECT_EQ(kept, CRectangularArea(0, 0, 160, c.bottom));
    }
}
