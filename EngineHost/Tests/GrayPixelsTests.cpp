// The recogniser's grey copy of a block: the specks of a textured zone are
// painted white before the recogniser reads it, letters and anything reaching
// out of the zone stay.
#include <gtest/gtest.h>

#include "../Src/GrayPixels.h"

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
