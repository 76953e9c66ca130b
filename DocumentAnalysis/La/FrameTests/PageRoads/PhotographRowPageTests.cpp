// Photographs set side by side in a row across the page, drawn by
// Samples/pictures/make-photo-row-pages.py from the sample photographs of
// python3-skimage and saved as JPEG scans: two colour photographs four
// millimetres apart (200 dpi), narrower white than the gutter between text columns, each with
// its caption under it, are two pictures; one photograph whose left half is much
// darker than its right half is one picture, never parted at the change; two
// colour photographs set edge to edge (150 dpi) are two pictures. Two
// photographs stacked in a column, a quarter of an inch apart, the lower one's pale
// sky and the upper one's pale floor facing the paper between them (typeset by
// Samples/pictures/make-fresh-picture-pages.py, scanned in colour at 150 dpi), are two
// pictures too.

#include <vector>

#include <gtest/gtest.h>

#include "FrameTests/FrameTestSupport.h"
#include "FrameTests/PageRoads/DrawnPages.h"
#include "Host/Blocks.h"

namespace {

using OxObj::CRect;

// The page flags of a conversion of a scan: tables and pictures in text columns
// (0x18), the orientation check (0x1), textured zones on the image and on its
// negative (0x300000).
const std::uint32_t conversionFlags = 0x300019;

// The picture blocks that lie for the most part over the photograph.
std::vector<CRect> PicturesOver(const std::vector<CLayoutBlockFound>& blocks, const CRect& photograph) {
    std::vector<CRect> over;
    for (const CLayoutBlockFound& block : blocks) {
        CRect common;
        if (block.kind == LBK_Picture && common.Intersect(block.rect, photograph) &&
            2LL * common.Width() * common.Height() >= 1LL * block.rect.Width() * block.rect.Height()) {
            over.push_back(block.rect);
        }
    }
    return over;
}

// One picture block over the photograph, covering nine tenths of it and
// reaching into no neighbour.
void ExpectPictureAt(const std::vector<CLayoutBlockFound>& blocks, const CRect& photograph) {
    SCOPED_TRACE(testing::Message() << "the photograph at " << photograph.left << ", " << photograph.top);
    const std::vector<CRect> over = PicturesOver(blocks, photograph);
    ASSERT_EQ(over.size(), 1u);
    CRect common;
    ASSERT_TRUE(common.Intersect(over[0], photograph));
    EXPECT_GE(10LL * common.Width() * common.Height(), 9LL * photograph.Width() * photograph.Height());
    EXPECT_LE(over[0].Width(), photograph.Width() * 21 / 20) << "the picture reaches into its neighbour";
}

} // namespace

TEST(PhotographRowPageTest, TwoPhotographsAFewMillimetresApartAreTwoPicturesWithTheirCaptions) {
    const std::vector<CLayoutBlockFound> blocks = SampleLayoutBlocks(
            "two-colour-photographs-4-mm-apart-each-with-its-caption-200-dpi-scan.jpg", conversionFlags);
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));
    struct CPhotograph {
        CRect rect;
        CRect caption; // the start of its caption's line
    };
    const CPhotograph photographs[] = {
            {CRect(200, 640, 834, 1116), CRect(200, 1136, 420, 1164)},
            {CRect(866, 640, 1500, 1116), CRect(866, 1136, 1086, 1164)},
    };
    for (const CPhotograph& photograph : photographs) {
        ExpectPictureAt(blocks, photograph.rect);
        EXPECT_GE(BlockOf(blocks, photograph.caption), 0) << "the caption is no text";
    }
}

TEST(PhotographRowPageTest, TwoColourPhotographsEdgeToEdgeAreTwoPictures) {
    // No white parts them on the black-and-white image: the seam between them
    // on the colour image does.
    const std::vector<CLayoutBlockFound> blocks =
            SampleLayoutBlocks("two-colour-photographs-edge-to-edge-150-dpi-scan.jpg", conversionFlags);
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));
    for (const CRect& photograph : {CRect(150, 480, 638, 846), CRect(638, 480, 1126, 846)}) {
        ExpectPictureAt(blocks, photograph);
    }
}

TEST(PhotographRowPageTest, APhotographWithADarkHalfIsOnePicture) {
    const std::vector<CLayoutBlockFound> blocks =
            SampleLayoutBlocks("one-colour-photograph-with-a-dark-left-half-200-dpi-scan.jpg", conversionFlags);
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));
    const CRect photograph(200, 640, 1500, 1290);
    EXPECT_EQ(PicturesOver(blocks, photograph).size(), 1u);
    ExpectOnePictureOver(blocks, photograph, 0.9);
}

TEST(PhotographRowPageTest, TwoPhotographsStackedWithTheirPaleEdgesFacingAreTwoPictures) {
    const std::vector<CLayoutBlockFound> blocks = SampleLayoutBlocks(
            "two-photographs-stacked-in-a-column-their-light-edges-facing-colour-150-dpi-scan.jpg", conversionFlags);
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));
    const CRect photographs[] = {CRect(107, 248, 600, 741), CRect(116, 769, 511, 1164)};
    for (const CRect& photograph : photographs) {
        SCOPED_TRACE(testing::Message() << "the photograph at " << photograph.top);
        const std::vector<CRect> over = PicturesOver(blocks, photograph);
        ASSERT_EQ(over.size(), 1u);
        CRect common;
        ASSERT_TRUE(common.Intersect(over[0], photograph));
        EXPECT_GE(10LL * common.Width() * common.Height(), 9LL * photograph.Width() * photograph.Height());
        EXPECT_LE(over[0].Height(), photograph.Height() * 21 / 20) << "the picture reaches into its neighbour";
    }
}
