// The frame of rules round a picture, read on the page's grey image, for
// pictures near the page's edges; the strokes of a drawing followed past a
// picture's sides; the seams between photographs set edge to edge.
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Page/Images/PictureEdges.h"
#include "FrameTests/PageRoads/DrawnPages.h"

namespace {

using OxObj::CRect;

// Pixels of the grey test pages (300 dpi): a frame stands off its picture by
// a twentieth of an inch at least.
const int pageSide = 600;
const int frameOff = 15;
const int frameReach = 180;

// A white grey page at 300 dpi, side pixels square (a test page's side unless
// given), with the given boxes black.
OxObj::CPtr<Image::IImageDocument> GreyPage(const std::vector<CRect>& black, int side = pageSide) {
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(255);
    for (const CRect& box : black) {
        for (int y = box.top; y < box.bottom; y++) {
            std::fill_n(image.scanLine(y) + box.left, box.Width(), 0);
        }
    }
    return GreyDocumentOf(image);
}

// The four rules, width pixels wide (one unless given), of a frame round the inside of outer.
std::vector<CRect> FrameRules(const CRect& outer, int width = 1) {
    return {CRect(outer.left, outer.top, outer.right, outer.top + width),
            CRect(outer.left, outer.bottom - width, outer.right, outer.bottom),
            CRect(outer.left, outer.top, outer.left + width, outer.bottom),
            CRect(outer.right - width, outer.top, outer.right, outer.bottom)};
}

} // namespace

TEST(PictureEdgesFrame, PictureTooNearAPageEdgeForAFrameKeepsItsRect) {
    // A picture closer to one of the page's edges than a frame stands off:
    // the search for a rule beyond that side would start off the page.
    const OxObj::CPtr<Image::IImageDocument> page = GreyPage({});
    const CPictureEdges edges(page.Get());
    ASSERT_TRUE(edges.CanRead());
    const CRect nearEdges[] = {
            CRect(200, 5, 400, 300),   // top
            CRect(200, 300, 400, 590), // bottom
            CRect(5, 200, 300, 400),   // left
            CRect(300, 200, 590, 400), // right
            CRect(200, 300, 400, 620), // past the bottom
    };
    for (const CRect& picture : nearEdges) {
        SCOPED_TRACE(testing::Message() << picture.left << "," << picture.top << "," << picture.right << ","
                                        << picture.bottom);
        EXPECT_EQ(edges.FrameAround(picture, frameReach), picture);
    }
}

TEST(PictureEdgesFrame, FrameOnThePageEdgesIsFound) {
    // The frame's rules run along the page's outermost pixels, each a frame's
    // least standoff from the picture's side.
    const CRect picture(frameOff + 1, frameOff + 1, pageSide - frameOff - 1, pageSide - frameOff - 1);
    const OxObj::CPtr<Image::IImageDocument> page = GreyPage(FrameRules(CRect(0, 0, pageSide, pageSide)));
    const CPictureEdges edges(page.Get());
    EXPECT_EQ(edges.FrameAround(picture, frameReach), CRect(0, 0, pageSide, pageSide));
}


TEST(PictureEdgesDrawing, StrokesRunningOnPastTheInchBeyondASideAreFollowedToTheirEnd) {
    // A flow diagram found from its middle box (300 dpi): a line runs from the box's right
    // side two inches to a box beyond, another from its top an inch and a half up to a
    // box over it, a loop joins the far box's right side to the top box. All of it is
    // the picture, though it reaches far past the inch read beyond each side.
    const CRect middle(800, 1000, 1100, 1150);
    const CRect right(1700, 1000, 2000, 1150);
    const CRect top(800, 400, 1100, 550);
    std::vector<CRect> ink;
    for (const CRect& box : {middle, right, top}) {
        const std::vector<CRect> sides = FrameRules(box, 3);
        ink.insert(ink.end(), sides.begin(), sides.end());
    }
    ink.push_back(CRect(1100, 1074, 1700, 1077)); // middle to right
    ink.push_back(CRect(949, 550, 952, 1000));    // top to middle
    ink.push_back(CRect(1900, 474, 1903, 1000));  // up from the right box
    ink.push_back(CRect(1100, 474, 1903, 477));   // and across to the top box
    const OxObj::CPtr<Image::IImageDocument> page = GreyPage(ink, 2400);
    const CPictureEdges edges(page.Get());
    ASSERT_TRUE(edges.CanRead());
    EXPECT_EQ(edges.OverDrawing(middle), CRect(800, 400, 2000, 1150));
}

TEST(PictureEdgesDrawing, APhotographsDarkMassStopsAnInchPastTheSide) {
    // A dense screen of dots (every other pixel of every other row, half the area
    // ink, each dot touching the next at its corner) runs two inches past the
    // picture's right side: no drawing's strokes, it is followed only over the inch.
    const CRect picture(400, 400, 700, 700);
    std::vector<CRect> ink = FrameRules(picture, 3);
    for (int y = 500; y < 600; y++) {
        for (int x = 697 + (y % 2); x < 1300; x += 2) {
            ink.push_back(CRect(x, y, x + 1, y + 1));
        }
    }
    const OxObj::CPtr<Image::IImageDocument> page = GreyPage(ink, 1600);
    const CPictureEdges edges(page.Get());
    ASSERT_TRUE(edges.CanRead());
    const CRect grown = edges.OverDrawing(picture);
    EXPECT_EQ(grown.right, picture.right + 300);
    EXPECT_EQ(grown.left, picture.left);
}

// A photograph off the page's top and left edges (300 dpi): its upper half a
// pale grey backdrop, lighter than ink, across more than an inch each way,
// its lower half dark; white paper beside and below it. The picture found is
// the dark half.
TEST(PictureEdgesGrowth, PhotographGrowsOverItsPaleBackdropToThePageEdge) {
    const int side = 1500;
    const CRect photograph(0, 0, 900, 900);
    const int backdropBottom = 500;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(245);
    for (int y = photograph.top; y < photograph.bottom; y++) {
        std::fill_n(image.scanLine(y) + photograph.left, photograph.Width(), y < backdropBottom ? 196 : 90);
    }
    const OxObj::CPtr<Image::IImageDocument> page = GreyDocumentOf(image);
    const CPictureEdges edges(page.Get());
    ASSERT_TRUE(edges.CanRead());
    EXPECT_EQ(edges.Grown(CRect(photograph.left, backdropBottom, photograph.right, photograph.bottom)), photograph);
}

namespace {

// A photograph's texture over box of a colour page: soft patches of colour (a
// grid of random colours a twentieth of an inch apart, blended between its
// points) about base, each channel within spread of it, and a scan's grain.
// Where given, shade(x, y) scales each pixel (in 1/100), and toward(x, y) (in
// 1/100) blends it into the colour glare, a light that the photograph's parts
// share (the sun's glare over sky and sea alike).
struct CTexture {
    QColor base;
    int spread = 40;
    int seed = 1;
};

void DrawPhotograph(QImage& page, const CRect& box, const CTexture& texture,
                    const std::function<int(int, int)>& shade = {}, const std::function<int(int, int)>& toward = {},
                    const QColor& glare = QColor(210, 200, 180)) {
    const int step = 15;
    const int columns = box.Width() / step + 2;
    const int rows = box.Height() / step + 2;
    std::mt19937 random(static_cast<unsigned>(texture.seed));
    std::uniform_int_distribution<int> offset(-texture.spread, texture.spread);
    std::uniform_int_distribution<int> grain(-4, 4);
    std::vector<std::array<int, 3>> grid(static_cast<size_t>(columns) * rows);
    for (std::array<int, 3>& point : grid) {
        point = {texture.base.red() + offset(random), texture.base.green() + offset(random),
                 texture.base.blue() + offset(random)};
    }
    for (int y = box.top; y < box.bottom; y++) {
        auto* row = reinterpret_cast<QRgb*>(page.scanLine(y));
        for (int x = box.left; x < box.right; x++) {
            const int gx = (x - box.left) / step, gy = (y - box.top) / step;
            const int fx = (x - box.left) % step, fy = (y - box.top) % step;
            int channel[3];
            for (int c = 0; c < 3; c++) {
                const auto at = [&](int i, int j) { return grid[static_cast<size_t>(j) * columns + i][c]; };
                const int top = at(gx, gy) * (step - fx) + at(gx + 1, gy) * fx;
                const int bottom = at(gx, gy + 1) * (step - fx) + at(gx + 1, gy + 1) * fx;
                channel[c] = (top * (step - fy) + bottom * fy) / (step * step) + grain(random);
                if (shade) {
                    channel[c] = channel[c] * shade(x, y) / 100;
                }
            }
            if (toward) {
                const int share = toward(x, y);
                const int light[3] = {glare.red(), glare.green(), glare.blue()};
                for (int c = 0; c < 3; c++) {
                    channel[c] = (channel[c] * (100 - share) + light[c] * share) / 100;
                }
            }
            row[x] = qRgb(std::clamp(channel[0], 0, 255), std::clamp(channel[1], 0, 255),
                          std::clamp(channel[2], 0, 255));
        }
    }
}

QImage ColourPage() {
    QImage page(1500, 1100, QImage::Format_RGB32);
    page.fill(qRgb(250, 250, 248));
    return page;
}

const CTexture warm{QColor(150, 110, 80), 45, 3};
const CTexture cool{QColor(70, 110, 150), 45, 4};
const CTexture green{QColor(80, 130, 70), 45, 5};

void ExpectPhotographs(const std::vector<CRect>& found, const std::vector<CRect>& expected) {
    ASSERT_EQ(found.size(), expected.size());
    for (size_t i = 0; i < found.size(); i++) {
        SCOPED_TRACE(testing::Message() << "photograph " << i);
        // A seam blurred over two pixels may be read a pixel off.
        EXPECT_LE(std::abs(found[i].left - expected[i].left), 1);
        EXPECT_LE(std::abs(found[i].top - expected[i].top), 1);
        EXPECT_LE(std::abs(found[i].right - expected[i].right), 1);
        EXPECT_LE(std::abs(found[i].bottom - expected[i].bottom), 1);
    }
}

} // namespace

TEST(PictureEdgesSeams, PhotographsSetEdgeToEdgeArePartedAtTheirSeams) {
    // Photographs of other colours and other detail meeting with no white
    // between them, found as one picture (300 dpi).
    struct CCase {
        const char* name;
        std::vector<std::pair<CRect, CTexture>> photographs;
    };
    const CCase cases[] = {
            {"two side by side", {{CRect(100, 200, 700, 650), warm}, {CRect(700, 200, 1300, 650), cool}}},
            {"two one above the other", {{CRect(100, 100, 700, 500), cool}, {CRect(100, 500, 700, 900), warm}}},
            {"three side by side",
             {{CRect(100, 200, 500, 500), warm},
              {CRect(500, 200, 900, 500), cool},
              {CRect(900, 200, 1300, 500), green}}},
    };
    for (const CCase& test : cases) {
        SCOPED_TRACE(test.name);
        QImage page = ColourPage();
        CRect all;
        std::vector<CRect> expected;
        for (const auto& [box, texture] : test.photographs) {
            DrawPhotograph(page, box, texture);
            all = expected.empty()
                          ? box
                          : CRect(all.left, all.top, std::max(all.right, box.right), std::max(all.bottom, box.bottom));
            expected.push_back(box);
        }
        const OxObj::CPtr<Image::IImageDocument> document = ColourDocumentOf(page);
        const CPictureEdges edges(document.Get());
        ASSERT_TRUE(edges.CanRead());
        ExpectPhotographs(edges.PhotographsIn(all), expected);
        // Nor are two of them found apart joined back into one.
        EXPECT_FALSE(edges.AreOnePicture(expected[0], expected[1]));
    }
}

TEST(PictureEdgesSeams, OnePhotographWithAStraightEdgeInsideItStaysWhole) {
    // Each photograph (300 dpi) holds a straight line across its whole
    // height or width where its colours step apart.
    const CRect box(100, 200, 1300, 800);
    struct CCase {
        const char* name;
        std::function<void(QImage&)> draw;
    };
    const CCase cases[] = {
            {"a horizon, the sun's glare over sky and sea alike at its right end",
             [&](QImage& page) {
                 const auto glare = [&](int x, int) { return std::clamp((x - 1000) * 100 / 200, 0, 90); };
                 DrawPhotograph(page, CRect(box.left, box.top, box.right, 500), CTexture{QColor(150, 170, 205), 20, 6},
                                {}, glare);
                 DrawPhotograph(page, CRect(box.left, 500, box.right, box.bottom), CTexture{QColor(40, 70, 100), 45, 7},
                                {}, glare);
             }},
            {"a wall's edge against the sky, the street across the foot",
             [&](QImage& page) {
                 DrawPhotograph(page, CRect(box.left, box.top, 700, 680), warm);
                 DrawPhotograph(page, CRect(700, box.top, box.right, 680), CTexture{QColor(140, 165, 200), 20, 8});
                 DrawPhotograph(page, CRect(box.left, 680, box.right, box.bottom), CTexture{QColor(90, 90, 95), 30, 9});
             }},
            {"its left half in shadow",
             [&](QImage& page) { DrawPhotograph(page, box, warm, [](int x, int) { return x < 700 ? 45 : 100; }); }},
            {"a heat map: cells of flat colour, 6 rows of 8",
             [&](QImage& page) {
                 std::mt19937 random(10);
                 std::uniform_int_distribution<int> tone(30, 200);
                 QPainter painter(&page);
                 for (int row = 0; row < 6; row++) {
                     for (int column = 0; column < 8; column++) {
                         painter.fillRect(box.left + column * 150, box.top + row * 100, 150, 100,
                                          QColor(tone(random), tone(random), tone(random)));
                     }
                 }
             }},
    };
    for (const CCase& test : cases) {
        SCOPED_TRACE(test.name);
        QImage page = ColourPage();
        test.draw(page);
        const OxObj::CPtr<Image::IImageDocument> document = ColourDocumentOf(page);
        const CPictureEdges edges(document.Get());
        ASSERT_TRUE(edges.CanRead());
        ExpectPhotographs(edges.PhotographsIn(box), {box});
    }
    // Two halves of the shaded photograph found apart are one picture.
    QImage page = ColourPage();
    DrawPhotograph(page, box, warm, [](int x, int) { return x < 700 ? 45 : 100; });
    const OxObj::CPtr<Image::IImageDocument> document = ColourDocumentOf(page);
    EXPECT_TRUE(CPictureEdges(document.Get())
                        .AreOnePicture(CRect(box.left, box.top, 700, box.bottom),
                                       CRect(700, box.top, box.right, box.bottom)));
}
