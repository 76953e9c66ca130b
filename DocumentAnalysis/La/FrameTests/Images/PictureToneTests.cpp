// The white between two pictures, read on the page's grey image: paper, or a light
// band across one photograph.
#include <gtest/gtest.h>

#include "FrameTests/Images/EnhancementTestImages.h"
#include "Stages/Pictures/DarkPictureTone.h"

namespace {

using namespace EnhancementTesting;

constexpr int width = 900;
constexpr int height = 600;
// The band in the middle of the page, where the white lies in the black-and-white image.
const CRectangularArea band(100, 250, 800, 350);

// A photograph's shapes: dark and light blocks a fifth of an inch across.
int Photograph(int x, int y) { return ((x / 60) + (y / 60)) % 2 == 0 ? 30 : 210; }

// A few levels of the scanner's grain.
int Grain(int x, int y) { return static_cast<int>((x * 7 + y * 13) % 5) - 2; }

} // namespace

TEST(PictureTone, ALightBandAcrossAPhotographShowsItsShapesThePaperBetweenPicturesDoesNot) {
    struct Case {
        const char* name;
        TGrayPixels pixels;
        bool pictureTone;
    };
    const Case cases[] = {
            {"paper with its grain", [](int x, int y) { return 250 + Grain(x, y); }, false},
            {"a band of mist: the photograph at a tenth of its contrast",
             [](int x, int y) { return 255 - (255 - Photograph(x, y)) / 10 + Grain(x, y); }, true},
            {"an even light grey", [](int x, int y) { return 238 + Grain(x, y); }, false},
    };
    const CRectangularArea page(0, 0, width, height);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OxObj::CPtr<Image::IImage> tones = MakeGrayImage(width, height, c.pixels);
        EXPECT_EQ(ShowsPictureTone(tones.Get(), page, band, 300), c.pictureTone);
        EXPECT_EQ(ShowsPaperTone(tones.Get(), page, band, 300), !c.pictureTone);
        // Rows too few to hold a square of the tone measure read as neither.
        const CRectangularArea sliver(band.left, band.top, band.right, band.top + 20);
        EXPECT_FALSE(ShowsPictureTone(tones.Get(), page, sliver, 300));
        EXPECT_FALSE(ShowsPaperTone(tones.Get(), page, sliver, 300));
    }
    // Without a tone image the white is taken for paper, yet never read as paper.
    EXPECT_FALSE(ShowsPictureTone(nullptr, page, band, 300));
    EXPECT_FALSE(ShowsPaperTone(nullptr, page, band, 300));
}
