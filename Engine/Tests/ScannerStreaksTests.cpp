// Scanner streaks told from rules: a thin line through the letters of a
// scan, on to its edges, is found and painted out (the strokes it crosses
// kept); a rule between columns or around table cells, and a printed line
// that ends inside the page though strokes cross it (a chart's axis, a rule
// that letters touch), stay.
#include <gtest/gtest.h>

#include <leptonica/allheaders.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "../Src/ScannerStreaks.h"

namespace EngineTesting {

namespace {

struct CPixDeleter {
    void operator()(PIX* pix) const { pixDestroy(&pix); }
};
using CPixPtr = std::unique_ptr<PIX, CPixDeleter>;

constexpr int pageWidth = 1200;
constexpr int pageHeight = 1500;
constexpr int resolution = 300;

void Ink(PIX* page, int left, int top, int width, int height) {
    pixRasterop(page, left, top, width, height, PIX_SET, nullptr, 0, 0);
}

// Lines of "letters" (boxes 24 x 32 drawn with strokes 4 wide: an "o" with a
// bar across its middle, as many letters cross a streak) between the
// columns' edges, 60 pixels apart, from the top to 1200.
void DrawText(PIX* page, int left, int right) {
    for (int top = 100; top < 1200; top += 60) {
        for (int x = left; x + 24 <= right; x += 30) {
            if ((x / 30 + top / 60) % 7 == 3) {
                continue; // a space between words
            }
            Ink(page, x, top, 24, 4);
            Ink(page, x, top + 14, 24, 4);
            Ink(page, x, top + 28, 24, 4);
            Ink(page, x, top, 4, 32);
            Ink(page, x + 20, top, 4, 32);
        }
    }
}

// A bar chart under the text: a level axis from 150 to 1050 (three quarters
// of the page's width) with bars standing on it and short ticks across it
// between them, and its upright axis on the left.
void DrawBarChart(PIX* page) {
    const int axisTop = 1440;
    Ink(page, 150, axisTop, 900, 3);
    Ink(page, 147, 1250, 3, 193);
    for (int bar = 0; bar < 6; bar++) {
        const int x = 170 + bar * 140;
        const int height = 60 + bar % 3 * 40;
        Ink(page, x, axisTop - height, 70, height);
        Ink(page, x + 100, axisTop - 10, 4, 24);
    }
}

CPixPtr Page() {
    CPixPtr page(pixCreate(pageWidth, pageHeight, 1));
    return page;
}

} // namespace

TEST(ScannerStreaks, AStreakThroughLettersIsFoundAndARuleIsNot) {
    struct Case {
        const char* name;
        void (*draw)(PIX*);
        int streaks;
        bool vertical;
        int across; // the first line of the streak's band
    };
    const Case cases[] = {
            {"a streak down through the letters",
             [](PIX* page) {
                 DrawText(page, 100, 1100);
                 Ink(page, 617, 0, 2, pageHeight);
             },
             1, true, 617},
            // Right under the letters' top bars: the band takes none of their rows.
            {"a streak across through a line of letters",
             [](PIX* page) {
                 DrawText(page, 100, 1100);
                 Ink(page, 0, 344, pageWidth, 2);
             },
             1, false, 344},
            {"a rule in the gutter between two columns",
             [](PIX* page) {
                 DrawText(page, 100, 560);
                 DrawText(page, 640, 1100);
                 Ink(page, 599, 80, 2, 1140);
             },
             0, true, 0},
            {"the rules of a table around its cells",
             [](PIX* page) {
                 for (int row = 0; row <= 20; row++) {
                     Ink(page, 80, 80 + row * 60, 1040, 2);
                 }
                 for (int column = 0; column <= 4; column++) {
                     Ink(page, 80 + column * 260, 80, 2, 1202);
                 }
                 for (int row = 0; row < 20; row++) {
                     for (int column = 0; column < 4; column++) {
                         Ink(page, 110 + column * 260, 94 + row * 60, 24, 32);
                     }
                 }
             },
             0, true, 0},
            // Lighter spots break it, and it starts a few rows into the scan.
            {"a streak with lighter spots down through the letters",
             [](PIX* page) {
                 DrawText(page, 100, 1100);
                 for (int top = 10; top < pageHeight; top += 700) {
                     Ink(page, 617, top, 2, std::min(695, pageHeight - top));
                 }
             },
             1, true, 617},
            // Its ticks cross it on both sides as letters' strokes cross a
            // streak, but it ends inside the page.
            {"a chart's axis with ticks across it under the text", DrawBarChart, 0, false, 0},
            {"a chart's upright axis with ticks across it beside the text",
             [](PIX* page) {
                 DrawText(page, 400, 1100);
                 Ink(page, 200, 150, 3, 1000);
                 for (int y = 200; y < 1150; y += 100) {
                     Ink(page, 190, y, 24, 4);
                     Ink(page, 260, y - 40, 60, 40);
                 }
             },
             0, true, 0},
            // The descenders of a heading and the capitals of the first line
            // under it touch the rule across the column.
            {"a rule under a heading that letters touch on both sides",
             [](PIX* page) {
                 DrawText(page, 100, 1100);
                 Ink(page, 100, 1300, 1000, 2);
                 for (int x = 110; x + 24 <= 1100; x += 90) {
                     Ink(page, x, 1264, 24, 32);
                     Ink(page, x + 20, 1264, 4, 44);
                     Ink(page, x, 1303, 24, 32);
                 }
             },
             0, false, 0},
            // Dots set in a grid over three quarters of the page's width:
            // rows of dots beside one another, in a picture that ends inside
            // the page.
            {"a photograph in ordered dither in a column",
             [](PIX* page) {
                 constexpr int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
                 for (int y = 300; y < 900; y++) {
                     for (int x = 150; x < 1050; x++) {
                         const int tone = 4 + (x / 37 + y / 29) % 9;
                         if (bayer[y % 4][x % 4] < tone) {
                             pixSetPixel(page, x, y, 1);
                         }
                     }
                 }
             },
             0, false, 0},
            {"a rule short of two fifths of the page through letters",
             [](PIX* page) {
                 DrawText(page, 100, 1100);
                 Ink(page, 617, 100, 2, 500);
             },
             0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPixPtr page = Page();
        c.draw(page.get());
        const std::vector<Engine::CScannerStreak> streaks = Engine::FindScannerStreaks(page.get(), resolution);
        EXPECT_EQ(streaks.size(), static_cast<size_t>(c.streaks));
        if (c.streaks > 0 && !streaks.empty()) {
            EXPECT_EQ(streaks[0].Vertical, c.vertical);
            EXPECT_EQ(streaks[0].AcrossFirst, c.across);
            EXPECT_EQ(streaks[0].AcrossLast, c.across + 1);
        }
    }
}

TEST(ScannerStreaks, ErasingAStreakKeepsTheStrokesItCrosses) {
    CPixPtr binary = Page();
    DrawText(binary.get(), 100, 1100);
    CPixPtr clean(pixCopy(nullptr, binary.get()));
    Ink(binary.get(), 617, 0, 2, pageHeight);
    // The grey scan: paper 230, ink 20.
    CPixPtr grey(pixConvert1To8(nullptr, binary.get(), 230, 20));
    const std::vector<Engine::CScannerStreak> streaks = Engine::FindScannerStreaks(binary.get(), resolution);
    ASSERT_EQ(streaks.size(), 1u);
    Engine::EraseScannerStreaks(grey.get(), binary.get(), streaks);
    // The black-and-white form is the clean page again, but for the strokes
    // the streak runs through (where ink lies on both sides of it).
    l_int32 same = 0;
    pixEqual(binary.get(), clean.get(), &same);
    EXPECT_TRUE(same);
    l_uint32 value = 0;
    pixGetPixel(grey.get(), 617, 50, &value);
    EXPECT_EQ(value, 230u) << "the paper above the text";
    pixGetPixel(grey.get(), 618, 1300, &value);
    EXPECT_EQ(value, 230u) << "the paper below the text";
    // A letter's bar that the streak crosses stays ink in the grey image.
    bool crossedStrokeKept = false;
    for (int y = 100; y < 1200 && !crossedStrokeKept; y++) {
        l_uint32 left = 0, inside = 0;
        pixGetPixel(grey.get(), 616, y, &left);
        pixGetPixel(grey.get(), 617, y, &inside);
        crossedStrokeKept = left == 20 && inside == 20;
    }
    EXPECT_TRUE(crossedStrokeKept);
}

// The column counts are Leptonica's: images of whole words and of a part of
// one, ink of every density (an empty row, a full one), and bits set past
// each row's end, which count for no column.
TEST(ScannerStreaks, ColumnInkCountsAreLeptonicasCounts) {
    for (const int width : {1, 31, 32, 33, 64, 100, 1000}) {
        SCOPED_TRACE(width);
        const int height = 40;
        CPixPtr page(pixCreate(width, height, 1));
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                const bool ink = y == 1 || (y != 0 && (x * 7 + y * y * 3 + x * y) % (1 + y % 5) == 0);
                pixSetPixel(page.get(), x, y, ink ? 1 : 0);
            }
            // Bits past the row's end.
            l_uint32* row = pixGetData(page.get()) + static_cast<size_t>(y) * pixGetWpl(page.get());
            if (width % 32 != 0) {
                row[width / 32] |= ~0u >> (width % 32);
            }
        }
        std::unique_ptr<NUMA, void (*)(NUMA*)> library(pixCountPixelsByColumn(page.get()),
                                                       [](NUMA* numbers) { numaDestroy(&numbers); });
        ASSERT_NE(library, nullptr);
        std::vector<int> expected;
        for (int i = 0; i < numaGetCount(library.get()); i++) {
            l_int32 value = 0;
            numaGetIValue(library.get(), i, &value);
            expected.push_back(value);
        }
        EXPECT_EQ(Engine::ColumnInkCounts(page.get()), expected);
    }
    CPixPtr grey(pixCreate(10, 10, 8));
    EXPECT_TRUE(Engine::ColumnInkCounts(grey.get()).empty());
}

} // namespace EngineTesting
