// The frame of rules round a picture, read on the page's grey image, for
// pictures near the page's edges.
#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "Frame/Analysis/PictureEdges.h"
#include "FrameTests/PageRoads/DrawnPages.h"

namespace {

using OxObj::CRect;

// Pixels of the grey test pages (300 dpi): a frame stands off its picture by
// a twentieth of an inch at least.
const int pageSide = 600;
const int frameOff = 15;
const int frameReach = 180;

// A white grey page at 300 dpi with the given boxes black.
OxObj::CPtr<Image::IImageDocument> GreyPage(const std::vector<CRect>& black) {
    QImage image(pageSide, pageSide, QImage::Format_Grayscale8);
    image.fill(255);
    for (const CRect& box : black) {
        for (int y = box.top; y < box.bottom; y++) {
            std::fill_n(image.scanLine(y) + box.left, box.Width(), 0);
        }
    }
    return GreyDocumentOf(image);
}

// The four rules, a pixel wide, of a frame round the inside of outer.
std::vector<CRect> FrameRules(const CRect& outer) {
    return {CRect(outer.left, outer.top, outer.right, outer.top + 1),
            CRect(outer.left, outer.bottom - 1, outer.right, outer.bottom),
            CRect(outer.left, outer.top, outer.left + 1, outer.bottom),
            CRect(outer.right - 1, outer.top, outer.right, outer.bottom)};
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

namespace {

// A white grey page at 300 dpi with a band of the given ground across it,
// rows [top, bottom), and a photograph in box: its tones change every few
// pixels between black and mid grey.
OxObj::CPtr<Image::IImageDocument> PhotographOnGround(int side, int ground, int top, int bottom, const CRect& box) {
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = top; y < bottom; y++) {
        std::fill_n(image.scanLine(y), side, static_cast<uchar>(ground));
    }
    for (int y = box.top; y < box.bottom; y++) {
        for (int x = box.left; x < box.right; x++) {
            image.scanLine(y)[x] = static_cast<uchar>(((x / 6 + y / 6) % 2) != 0 ? 20 : 150);
        }
    }
    return GreyDocumentOf(image);
}

} // namespace

TEST(PictureEdgesGrowth, APhotographGrowsOverItsOwnTonesNotOverTheGroundItStandsOn) {
    const CRect photograph(600, 600, 1000, 1000);
    // The photograph's lower half found: on white paper, and on a pale tint,
    // it grows over its upper half to its own edges; on a ground as dark as
    // a halftone's dot and wider than an inch each way (a tinted band behind
    // the text) it grows no farther than its own edges either.
    for (const int ground : {255, 230, 188, 170}) {
        SCOPED_TRACE(ground);
        const OxObj::CPtr<Image::IImageDocument> page = PhotographOnGround(1600, ground, 200, 1400, photograph);
        const CPictureEdges edges(page.Get());
        ASSERT_TRUE(edges.CanRead());
        const CRect grown = edges.Grown(CRect(600, 800, 1000, 1000));
        EXPECT_LE(std::abs(grown.left - photograph.left), 6);
        EXPECT_LE(std::abs(grown.top - photograph.top), 6);
        EXPECT_LE(std::abs(grown.right - photograph.right), 6);
        EXPECT_LE(std::abs(grown.bottom - photograph.bottom), 6);
    }
}
