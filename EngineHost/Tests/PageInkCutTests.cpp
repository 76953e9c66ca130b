// The page's black-and-white form: blurred letters of a low-resolution scan,
// which never reach the middle grey, stay whole strokes, while a photograph
// beside them and every page of sharp letters keep the middle-grey cut.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../Src/PageInkCut.h"

namespace {

using EngineHost::CImageBuffer;
using EngineHost::CPageInkCut;

// The page's resolution: a scan at 150 dpi, where the tiles are 30 pixels square.
const int resolution = 150;
const int pageWidth = 900;
const int pageHeight = 420;
// Letters of body text at 150 dpi: two stems 2 pixels wide and 10 high, 5
// apart, joined at the top (an "n"); four letters a word, lines 20 apart.
const int stemWidth = 2;
const int stemHeight = 10;
const int stemGap = 5;
const int letterPitch = 12;
const int wordGap = 10;
const int linePitch = 20;
const int textLeft = 60;
const int textRight = 560;
const int textTop = 40;
const int lineCount = 16;
// A photograph right of the text: dark tones with a light band, as a scene.
const OxObj::CRect photograph(620, 60, 860, 340);

struct CStem {
    int left;
    int top;
};

// The left stem of every letter drawn.
std::vector<CStem> LetterStems() {
    std::vector<CStem> stems;
    for (int line = 0; line < lineCount; line++) {
        int x = textLeft;
        for (int letter = 0; x + letterPitch <= textRight; letter++) {
            stems.push_back({x, textTop + line * linePitch});
            x += letterPitch + (letter % 4 == 3 ? wordGap : 0);
        }
    }
    return stems;
}

// A grey page of ink letters on paper, the photograph when asked, blurred by a
// Gaussian of the spread (in pixels; none at 0).
CImageBuffer DrawPage(int ink, int paper, double blur, bool withPhotograph) {
    std::vector<double> sharp(static_cast<size_t>(pageWidth) * pageHeight, paper);
    const auto at = [&](int x, int y) -> double& { return sharp[static_cast<size_t>(y) * pageWidth + x]; };
    for (const CStem& stem : LetterStems()) {
        for (int y = stem.top; y < stem.top + stemHeight; y++) {
            for (int x = stem.left; x < stem.left + 2 * stemWidth + stemGap; x++) {
                const bool inStem = x < stem.left + stemWidth || x >= stem.left + stemWidth + stemGap;
                if (inStem || y < stem.top + stemWidth) {
                    at(x, y) = ink;
                }
            }
        }
    }
    if (withPhotograph) {
        for (int y = photograph.top; y < photograph.bottom; y++) {
            for (int x = photograph.left; x < photograph.right; x++) {
                at(x, y) = 70 + 60 * std::sin(x / 9.0) * std::cos(y / 13.0) + (y > 200 && y < 230 ? 100 : 0);
            }
        }
    }
    if (blur > 0) {
        const int reach = static_cast<int>(std::ceil(3 * blur));
        std::vector<double> weights;
        double total = 0;
        for (int d = -reach; d <= reach; d++) {
            weights.push_back(std::exp(-d * d / (2 * blur * blur)));
            total += weights.back();
        }
        for (double& weight : weights) {
            weight /= total;
        }
        // Rows, then columns; the paper goes on past the page's edges.
        for (int pass = 0; pass < 2; pass++) {
            std::vector<double> blurred(sharp.size());
            for (int y = 0; y < pageHeight; y++) {
                for (int x = 0; x < pageWidth; x++) {
                    double sum = 0;
                    for (int d = -reach; d <= reach; d++) {
                        const int sx = pass == 0 ? x + d : x;
                        const int sy = pass == 0 ? y : y + d;
                        const bool inside = sx >= 0 && sx < pageWidth && sy >= 0 && sy < pageHeight;
                        sum += weights[static_cast<size_t>(d + reach)] * (inside ? at(sx, sy) : paper);
                    }
                    blurred[static_cast<size_t>(y) * pageWidth + x] = sum;
                }
            }
            sharp.swap(blurred);
        }
    }
    CImageBuffer page(Image::CK_Gray, pageWidth, pageHeight, resolution, resolution);
    for (int y = 0; y < pageHeight; y++) {
        for (int x = 0; x < pageWidth; x++) {
            page.Row(y)[x] = static_cast<BYTE>(std::lround(std::fmin(255.0, std::fmax(0.0, at(x, y)))));
        }
    }
    return page;
}

// How many of the stem's middle column of pixels are ink.
int InkOfStem(const CImageBuffer& blackWhite, const CStem& stem) {
    int ink = 0;
    for (int y = stem.top; y < stem.top + stemHeight; y++) {
        ink += blackWhite.Row(y)[stem.left + stemWidth / 2];
    }
    return ink;
}

// Whether every pixel of the photograph is cut as the middle grey cuts it.
bool PhotographCutAtMiddleGrey(const CImageBuffer& page, const CImageBuffer& blackWhite) {
    for (int y = photograph.top; y < photograph.bottom; y++) {
        for (int x = photograph.left; x < photograph.right; x++) {
            if (blackWhite.Row(y)[x] != (page.Row(y)[x] < 128 ? 1 : 0)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

TEST(PageInkCut, BlurredLettersStayWholeStrokesAndThePhotographKeepsTheMiddleGrey) {
    const CImageBuffer page = DrawPage(60, 240, 1.4, true);
    // The fault's shape: at the middle grey the letters are gone.
    const CImageBuffer middleCut = page.ConvertedTo(Image::CK_BlackWhite);
    const std::vector<CStem> stems = LetterStems();
    int lostAtMiddle = 0;
    for (const CStem& stem : stems) {
        lostAtMiddle += InkOfStem(middleCut, stem) < stemHeight / 2 ? 1 : 0;
    }
    ASSERT_GT(2 * lostAtMiddle, static_cast<int>(stems.size()));

    const CPageInkCut cut(page);
    EXPECT_TRUE(cut.IsBlurred());
    const CImageBuffer blackWhite = cut.BlackWhite();
    for (const CStem& stem : stems) {
        SCOPED_TRACE(testing::Message() << "the letter at " << stem.left << ", " << stem.top);
        EXPECT_GE(InkOfStem(blackWhite, stem), stemHeight - 2);
        // The counter of the letter, and the white between it and the next, stay paper.
        const int middle = stem.top + stemHeight / 2 + 2;
        EXPECT_EQ(blackWhite.Row(middle)[stem.left + stemWidth + stemGap / 2], 0);
        EXPECT_EQ(blackWhite.Row(middle)[stem.left + letterPitch - 1], 0);
    }
    // The white between the lines stays paper.
    for (int line = 1; line < lineCount; line++) {
        const int between = textTop + line * linePitch - 2;
        for (int x = textLeft; x < textRight; x++) {
            ASSERT_EQ(blackWhite.Row(between)[x], 0) << "ink between the lines at " << x << ", " << between;
        }
    }
    EXPECT_TRUE(PhotographCutAtMiddleGrey(page, blackWhite));
}

TEST(PageInkCut, PagesOfSharpLettersAreCutAtTheMiddleGrey) {
    struct CCase {
        const char* name;
        int ink;
        int paper;
        double blur;
        bool withPhotograph;
    } const cases[] = {
            {"black letters on white paper", 0, 255, 0, false},
            {"grey letters on grey paper beside a photograph", 40, 215, 0, true},
            // Slightly blurred, the cores of the letters still reach the middle grey.
            {"dark letters a little blurred", 10, 240, 0.7, true},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CImageBuffer page = DrawPage(c.ink, c.paper, c.blur, c.withPhotograph);
        const CPageInkCut cut(page);
        EXPECT_FALSE(cut.IsBlurred());
        EXPECT_TRUE(cut.BlackWhite() == page.ConvertedTo(Image::CK_BlackWhite));
    }
}

// A single column of light grey ink (never as dark as the middle grey) on
// white paper is found by its tile wherever it stands: at the page's first
// column, at a tile's first or last, and at the page's last column in a
// narrow last tile, in the grey and in the colour form.
TEST(PageInkCut, ALoneColumnOfInkIsFoundAtEveryEdgeOfTheTiles) {
    const int tile = 30;
    const int width = 10 * tile + 5;
    for (const int column : {0, 3 * tile, 4 * tile - 1, width - 1}) {
        CImageBuffer grey(Image::CK_Gray, width, 3 * tile, resolution, resolution);
        CImageBuffer colour(Image::CK_Color, width, 3 * tile, resolution, resolution);
        for (int y = 0; y < grey.Height(); y++) {
            for (int x = 0; x < width; x++) {
                const BYTE value = x == column ? 150 : 240;
                grey.Row(y)[x] = value;
                std::fill_n(colour.Row(y) + 3 * x, 3, value);
            }
        }
        for (const CImageBuffer* page : {&grey, &colour}) {
            SCOPED_TRACE(testing::Message() << (page == &grey ? "grey" : "colour") << ", column " << column);
            const CImageBuffer blackWhite = CPageInkCut(*page).BlackWhite();
            for (int x = 0; x < width; x++) {
                EXPECT_EQ(blackWhite.Row(tile)[x], x == column ? 1 : 0) << "at " << x;
            }
        }
    }
}

TEST(PageInkCut, EachTileCountsThePixelsOfItsOwnColumnsToTheLast) {
    // Light grey strokes that never reach the middle grey, each in the last
    // two columns of a tile (30 pixels at 150 dpi) and in no other: a page
    // of light ink only if every tile counts its last columns, in the grey
    // and in the colour form of the page.
    const int tile = 30;
    CImageBuffer grey(Image::CK_Gray, 10 * tile, 4 * tile, resolution, resolution);
    CImageBuffer colour(Image::CK_Color, 10 * tile, 4 * tile, resolution, resolution);
    for (int y = 0; y < grey.Height(); y++) {
        for (int x = 0; x < grey.Width(); x++) {
            const BYTE value = x % tile >= tile - 2 ? 150 : 240;
            grey.Row(y)[x] = value;
            std::fill_n(colour.Row(y) + 3 * x, 3, value);
        }
    }
    for (const CImageBuffer* page : {&grey, &colour}) {
        SCOPED_TRACE(page == &grey ? "grey" : "colour");
        const CPageInkCut cut(*page);
        EXPECT_TRUE(cut.IsBlurred());
        const CImageBuffer blackWhite = cut.BlackWhite();
        for (int x = 0; x < page->Width(); x++) {
            EXPECT_EQ(blackWhite.Row(tile)[x], x % tile >= tile - 2 ? 1 : 0) << "at " << x;
        }
    }
}
