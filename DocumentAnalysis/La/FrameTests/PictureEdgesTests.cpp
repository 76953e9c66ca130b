// The frame of rules round a picture, read on the page's grey image, for
// pictures near the page's edges; the strokes of a drawing followed past a
// picture's sides.
#include <QImage>

#include <algorithm>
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
