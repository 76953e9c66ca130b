// The frame of rules round a picture, read on the page's grey image, for
// pictures near the page's edges.
#include <QImage>

#include <algorithm>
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
