#include <gtest/gtest.h>

#include <string>

#include "Page/Images/PaperSpeckle.h"
#include "Tests/RLEPictures.h"

namespace {

// At 100 dpi the dots are weighed in squares of 11 pixels round them, and
// the page in squares of 20.
const int resolution = 100;
const int side = 200;

struct CDitheredPage {
    bool paperDots = true;
    // The paper's dots stop at this column: a page dotted only there.
    int paperRight = side;
};

// A page of lone dots 7 pixels apart (under 1/20 of the paper), a pale
// photograph of lone dots 2 pixels apart (a quarter of its area) at
// [120, 120, 180, 180), a letter's stem and a full stop of two pixels.
TPicture DrawPage(const CDitheredPage& page) {
    TPicture picture(side, std::string(side, '.'));
    for (int y = 0; y < side; y++) {
        for (int x = 0; x < side; x++) {
            const bool photo = x >= 120 && x < 180 && y >= 120 && y < 180;
            if (photo && x % 2 == 0 && y % 2 == 0) {
                picture[y][x] = '#';
            } else if (!photo && page.paperDots && x < page.paperRight && x % 7 == 3 && (y + 3 * (x / 7)) % 7 == 0) {
                picture[y][x] = '#';
            }
        }
    }
    for (int y = 20; y < 40; y++) {
        picture[y][30] = picture[y][31] = picture[y][32] = '#';
    }
    picture[60][30] = picture[60][31] = '#';
    return picture;
}

int BlackIn(const TPicture& picture, int left, int top, int right, int bottom) {
    int black = 0;
    for (int y = top; y < bottom; y++) {
        for (int x = left; x < right; x++) {
            black += picture[y][x] == '#' ? 1 : 0;
        }
    }
    return black;
}

} // namespace

TEST(PaperSpeckle, ADitheredPagesPaperDotsGoItsPhotographsDotsAndItsLettersStay) {
    const TPicture before = DrawPage({});
    const TPicture after = PictureOf(*WithoutPaperSpeckle(BodyOf(before), resolution));
    // The paper away from the photograph (beyond the squares that weigh its dots).
    EXPECT_GT(BlackIn(before, 0, 0, 110, side), 500);
    EXPECT_EQ(BlackIn(after, 40, 0, 110, side), 0);
    EXPECT_EQ(BlackIn(after, 0, 0, 110, 110), BlackIn(before, 30, 20, 33, 40) + 2);
    // The photograph and the letters as they were.
    EXPECT_EQ(BlackIn(after, 120, 120, 180, 180), 900);
    EXPECT_EQ(BlackIn(after, 30, 20, 33, 40), 60);
    EXPECT_EQ(after[60][30], '#');
    EXPECT_EQ(after[60][31], '#');
}

TEST(PaperSpeckle, APageWhoseLoneDotsGatherInPartOfItIsNoDitheredPage) {
    const struct {
        const char* name;
        CDitheredPage page;
    } cases[] = {
            {"a photograph's dots alone", {false, side}},
            {"dots over a quarter of the page", {true, 50}},
    };
    for (const auto& c : cases) {
        const TPicture before = DrawPage(c.page);
        EXPECT_EQ(PictureOf(*WithoutPaperSpeckle(BodyOf(before), resolution)), before) << c.name;
    }
}

TEST(PaperSpeckle, AnEmptyReferenceStaysEmpty) {
    EXPECT_TRUE(WithoutPaperSpeckle(OxObj::CPtr<CRLEImageBody>(), resolution).IsNull());
}
