// The recogniser's grey copy of a block: the specks of a textured zone are
// painted white before the recogniser reads it, letters and anything reaching
// out of the zone stay.
#include <gtest/gtest.h>

#include <algorithm>

#include "../Src/GrayPixels.h"
#include "HostTestSupport.h"
#include "RecognitionTestSupport.h"

namespace {

using EngineHost::CGrayPixels;

void Fill(CGrayPixels& pixels, int left, int top, int right, int bottom, uint8_t value) {
    for (int y = top; y < bottom; y++) {
        for (int x = left; x < right; x++) {
            pixels.Row(y)[x] = value;
        }
    }
}

bool IsWhite(CGrayPixels& pixels, int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; y++) {
        for (int x = left; x < right; x++) {
            if (pixels.Row(y)[x] != 255) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

TEST(GrayPixels, EraseSpecksClearsOnlySmallDarkComponentsWhollyInsideTheZone) {
    struct CCase {
        const char* Name;
        OxObj::CRect Rect; // what is drawn
        uint8_t Value;
        bool Erased;
    };
    // The zone is (10, 10)-(50, 30); limits: 5 pixels, 3 either way.
    const CCase cases[] = {
            {"a 2x2 speck inside", {12, 12, 14, 14}, 0, true},
            {"a one-pixel speck inside", {20, 20, 21, 21}, 60, true},
            {"a diagonal pair (eight-connected) inside", {30, 12, 31, 13}, 0, true},
            {"a letter-sized stroke inside", {36, 12, 46, 26}, 0, false},
            {"a 3x3 speck over the area limit", {16, 22, 19, 25}, 0, false},
            {"a light-grey speck (paper, not ink)", {24, 12, 26, 14}, 200, false},
            {"a speck across the zone's edge", {9, 26, 11, 28}, 0, false},
            {"a speck outside the zone", {54, 12, 56, 14}, 0, false},
    };
    CGrayPixels pixels(60, 40);
    for (const CCase& each : cases) {
        Fill(pixels, each.Rect.left, each.Rect.top, each.Rect.right, each.Rect.bottom, each.Value);
    }
    pixels.Row(13)[31] = 0; // the second pixel of the diagonal pair
    int specks = 0;
    for (const CCase& each : cases) {
        specks += each.Erased ? 1 : 0;
    }
    EXPECT_EQ(pixels.EraseSpecks(OxObj::CRect(10, 10, 50, 30), 5, 3), specks);
    for (const CCase& each : cases) {
        EXPECT_EQ(IsWhite(pixels, each.Rect.left, each.Rect.top, each.Rect.right, each.Rect.bottom), each.Erased)
                << each.Name;
    }
    EXPECT_TRUE(IsWhite(pixels, 31, 13, 32, 14));
    // No zone, or no limits: nothing changes.
    EXPECT_EQ(pixels.EraseSpecks(OxObj::CRect(50, 30, 10, 10), 5, 3), 0);
    EXPECT_EQ(pixels.EraseSpecks(OxObj::CRect(0, 0, 60, 40), 0, 0), 0);
    EXPECT_FALSE(IsWhite(pixels, 54, 12, 56, 14));
}

// A line of 300 dpi letters (strokes 26 and 36 pixels high) with a period,
// an i's dot and a comma of their size, among one-pixel specks, dust and
// a dense cloud of specks: the noise goes, the small marks of the text stay.
TEST(GrayPixels, EraseNoiseClearsWhatIsFarSmallerThanTheLetters) {
    struct CCase {
        const char* Name;
        OxObj::CRect Rect;
        bool Erased;
    };
    const CCase cases[] = {
            {"an x-height letter", {10, 20, 30, 46}, false},
            {"an ascender", {40, 10, 46, 46}, false},
            {"an x-height letter after it", {56, 20, 76, 46}, false},
            {"a period at the baseline", {80, 41, 85, 46}, false},
            {"an i's dot", {90, 12, 95, 17}, false},
            {"a comma", {100, 41, 104, 50}, false},
            {"a one-pixel speck between letters", {33, 30, 34, 31}, true},
            {"a speck at the baseline", {50, 45, 51, 46}, true},
            {"dust of 3x3 pixels", {110, 30, 113, 33}, true},
            {"dust of 2x2 pixels above the line", {20, 4, 22, 6}, true},
    };
    CGrayPixels pixels(160, 60);
    for (const CCase& each : cases) {
        Fill(pixels, each.Rect.left, each.Rect.top, each.Rect.right, each.Rect.bottom, 0);
    }
    // A dense cloud of specks, four pixels apart, right of the line: many
    // more specks than letters must not make the specks the measure.
    int cloud = 0;
    for (int y = 2; y < 58; y += 4) {
        for (int x = 120; x < 158; x += 4) {
            pixels.Row(y)[x] = 0;
            cloud++;
        }
    }
    int noise = cloud;
    for (const CCase& each : cases) {
        noise += each.Erased ? 1 : 0;
    }
    EXPECT_EQ(pixels.EraseNoise(300), noise);
    for (const CCase& each : cases) {
        EXPECT_EQ(IsWhite(pixels, each.Rect.left, each.Rect.top, each.Rect.right, each.Rect.bottom), each.Erased)
                << each.Name;
    }
    EXPECT_TRUE(IsWhite(pixels, 120, 0, 160, 60));
    // A speck in the hole of a letter (an o drawn as a ring 26 pixels high
    // beside two bars of its height) goes; the ring around it stays.
    CGrayPixels ring(80, 60);
    Fill(ring, 10, 20, 30, 46, 0);
    Fill(ring, 14, 24, 26, 42, 255);
    Fill(ring, 40, 20, 44, 46, 0);
    Fill(ring, 50, 20, 54, 46, 0);
    ring.Row(33)[20] = 0;
    EXPECT_EQ(ring.EraseNoise(300), 1);
    EXPECT_TRUE(IsWhite(ring, 14, 24, 26, 42));
    EXPECT_FALSE(IsWhite(ring, 10, 20, 14, 46));
    // Only specks (no component as high as a letter): nothing is known to
    // be noise, nothing changes.
    CGrayPixels specks(20, 20);
    specks.Row(5)[5] = 0;
    EXPECT_EQ(specks.EraseNoise(300), 0);
    EXPECT_FALSE(IsWhite(specks, 5, 5, 6, 6));
}

// The noise is found from the rows' dark runs: letters whose strokes only
// meet further down (a U with dust-sized arms, a V drawn as a staircase of diagonal pixels) and
// a speck that touches a letter at a corner are whole letters, and among
// random dust over a line of letters exactly the components the zone test
// of EraseSpecks finds small with the same limits go.
TEST(GrayPixels, EraseNoiseJoinsRunsAsTheComponentWalkDoes) {
    CGrayPixels pixels(400, 120);
    // Thirty letters 26 pixels high: limits of 3 pixels either way, 9 in all.
    for (int i = 0; i < 30; i++) {
        Fill(pixels, 4 + 13 * i, 80, 12 + 13 * i, 106, 0);
    }
    // A U of two arms two pixels high joined by a foot eight pixels wide:
    // each arm alone is dust, the whole is wider than dust.
    Fill(pixels, 66, 50, 67, 52, 0);
    Fill(pixels, 73, 50, 74, 52, 0);
    Fill(pixels, 66, 52, 74, 53, 0);
    // A V of single pixels touching only at their corners.
    for (int y = 0; y < 26; y++) {
        pixels.Row(10 + y)[30 + y / 2] = 0;
        pixels.Row(10 + y)[60 - y / 2] = 0;
    }
    // A speck at the corner of a letter's foot is part of the letter.
    pixels.Row(106)[12] = 0;
    // Dust: random specks, one pixel in twenty, right of the shapes.
    unsigned seed = 7;
    for (int y = 0; y < 70; y++) {
        for (int x = 80; x < 400; x++) {
            seed = seed * 1103515245u + 12345u;
            if ((seed >> 16) % 20 == 0) {
                pixels.Row(y)[x] = 0;
            }
        }
    }
    CGrayPixels expected = pixels;
    const int erased = expected.EraseSpecks(OxObj::CRect(0, 0, 400, 120), 9, 3);
    EXPECT_GT(erased, 100);
    EXPECT_EQ(pixels.EraseNoise(300), erased);
    EXPECT_TRUE(std::equal(pixels.Data(), pixels.Data() + 400 * 120, expected.Data()));
    EXPECT_FALSE(IsWhite(pixels, 66, 50, 67, 51));
    EXPECT_FALSE(IsWhite(pixels, 73, 50, 74, 51));
    EXPECT_FALSE(IsWhite(pixels, 30, 10, 31, 11));
    EXPECT_FALSE(IsWhite(pixels, 12, 106, 13, 107));
}

// A window of a block image (a block's rectangle on a whole page) holds the
// image's pixels there, and every rectangle and region it is given is in the
// image's coordinates, as for the whole image: the same pixels are cleared
// either way, and what it cuts outside stays white.
TEST(GrayPixels, AWindowOfTheImageWorksInTheImagesCoordinates) {
    OxObj::CPtr<Image::IImageDocument> page = EngineHost::DrawDocument(Image::CK_Gray, {
                                                                                               "..........",
                                                                                               ".##+..#...",
                                                                                               ".#...###..",
                                                                                               "....#.+#..",
                                                                                               "..#....#..",
                                                                                               "..........",
                                                                                       });
    const OxObj::CRect window(1, 1, 8, 5);
    for (const bool blackWhite : {false, true}) {
        SCOPED_TRACE(blackWhite);
        EngineHost::Testing::CDocumentBlock block(page.Get(), 0, blackWhite);
        CGrayPixels whole = CGrayPixels::FromRecognizerImage(block.GetImage(), true);
        CGrayPixels part = CGrayPixels::FromRecognizerImage(block.GetImage(), true, window);
        ASSERT_EQ(part.Width(), 7);
        ASSERT_EQ(part.Height(), 4);
        EXPECT_EQ(part.Left(), 1);
        EXPECT_EQ(part.Top(), 1);
        EXPECT_EQ(part.ImageWidth(), 10);
        EXPECT_EQ(part.ImageHeight(), 6);
        const auto same = [&](const char* step) {
            for (int y = 0; y < whole.Height(); y++) {
                for (int x = 0; x < whole.Width(); x++) {
                    const bool in = x >= window.left && x < window.right && y >= window.top && y < window.bottom;
                    ASSERT_EQ(part.At(x, y), in ? whole.Row(y)[x] : 255) << step << " at " << x << "," << y;
                }
            }
        };
        same("read");
        for (CGrayPixels* pixels : {&whole, &part}) {
            pixels->KeepRegion(*EngineHost::Testing::RegionOf({OxObj::CRect(1, 1, 8, 4), OxObj::CRect(4, 4, 8, 5)}));
        }
        same("kept");
        for (CGrayPixels* pixels : {&whole, &part}) {
            pixels->ClearRegion(*EngineHost::Testing::RegionOf({OxObj::CRect(6, 1, 7, 2)}));
            pixels->ClearRect(OxObj::CRect(0, 0, 2, 2));
            pixels->EraseSpecks(OxObj::CRect(3, 0, 10, 6), 1, 1);
        }
        same("cleared");
        EXPECT_EQ(part.At(2, 1), 0);
        EXPECT_EQ(part.At(1, 1), 255); // cleared by the rectangle
        EXPECT_EQ(part.At(6, 1), 255); // cleared by the region
        EXPECT_EQ(part.At(2, 4), 255); // outside the kept region
        const CGrayPixels framed = part.WithBorder(3);
        EXPECT_EQ(framed.Left(), -2);
        EXPECT_EQ(framed.Top(), -2);
        EXPECT_EQ(framed.At(2, 1), part.At(2, 1));
        // The window read straight into a border holds what the bordered
        // copy of the window read alone holds, pixel for pixel.
        const CGrayPixels read = CGrayPixels::FromRecognizerImage(block.GetImage(), true, window, 3);
        const CGrayPixels copied = CGrayPixels::FromRecognizerImage(block.GetImage(), true, window).WithBorder(3);
        ASSERT_EQ(read.Width(), copied.Width());
        ASSERT_EQ(read.Height(), copied.Height());
        EXPECT_EQ(read.Left(), copied.Left());
        EXPECT_EQ(read.Top(), copied.Top());
        EXPECT_EQ(read.ImageWidth(), 10);
        for (int y = 0; y < read.Height(); y++) {
            for (int x = 0; x < read.Width(); x++) {
                ASSERT_EQ(read.Data()[y * read.Width() + x], copied.Data()[y * copied.Width() + x])
                        << "framed at " << x << "," << y;
            }
        }
    }
    // A window beside the image is empty.
    EngineHost::Testing::CDocumentBlock block(page.Get(), 0);
    EXPECT_EQ(CGrayPixels::FromRecognizerImage(block.GetImage(), true, OxObj::CRect(20, 0, 30, 6)).Width(), 0);
    EXPECT_EQ(CGrayPixels::FromRecognizerImage(block.GetImage(), true, OxObj::CRect(20, 0, 30, 6), 3).Width(), 0);
}

// A dark ground is three squares side by side, each mostly ink; a line of
// text, a narrow box or a grey band is none, and neither is a band that
// covers each square of the grid only in part.
TEST(GrayPixels, ADarkGroundIsThreeSquaresOfInkSideBySide) {
    struct CCase {
        const char* Name;
        OxObj::CRect Band; // drawn on white, in the given grey
        uint8_t Value;
        bool Dark;
    };
    // Squares of 20 pixels from (0, 0).
    const CCase cases[] = {
            {"nothing drawn", {0, 0, 0, 0}, 0, false},
            {"three squares of black", {20, 20, 80, 40}, 0, true},
            {"two squares of black", {20, 20, 60, 40}, 0, false},
            {"three squares of dark grey", {100, 40, 160, 60}, 100, true},
            {"three squares of light grey", {20, 20, 80, 40}, 160, false},
            {"a band across the grid, half of each square", {30, 30, 90, 50}, 0, false},
            {"a wider band across the grid, whole squares inside", {30, 30, 110, 70}, 0, true},
            {"three squares at the window's last row and column", {140, 80, 200, 100}, 0, true},
    };
    for (const CCase& each : cases) {
        SCOPED_TRACE(each.Name);
        CGrayPixels pixels(200, 100);
        Fill(pixels, 0, 0, 200, 100, 255);
        Fill(pixels, each.Band.left, each.Band.top, each.Band.right, each.Band.bottom, each.Value);
        EXPECT_EQ(pixels.HoldsDarkGround(20), each.Dark);
        EXPECT_FALSE(pixels.HoldsDarkGround(0));
    }
}

// Dense lines of text at 300 dpi hold no dark ground; the same lines in
// white on a black box do.
TEST(GrayPixels, TextIsNoDarkGroundAndItsNegativeIs) {
    const std::vector<std::string> lines = {"Mammoth WWW mmm 1988 ### @@@ %%%",
                                            "The quick brown fox jumps over the dog."};
    EngineHost::Testing::CTextDrawing dark{lines};
    dark.Size = 60;
    EngineHost::Testing::CTextDrawing light = dark;
    light.White = true;
    for (const bool white : {false, true}) {
        SCOPED_TRACE(white);
        OxObj::CPtr<Image::IImageDocument> page =
                white ? EngineHost::Testing::DrawTextPage(1400, 220, {light}, {OxObj::CRect(0, 0, 1400, 220)})
                      : EngineHost::Testing::DrawTextPage(1400, 220, {dark});
        EngineHost::Testing::CDocumentBlock block(page.Get(), 0, false);
        EXPECT_EQ(CGrayPixels::FromRecognizerImage(block.GetImage(), true).HoldsDarkGround(20), white);
    }
}
