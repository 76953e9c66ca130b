// A product photographed on white (Samples/layout/make-product-photograph-with-a-pale-label.py):
// a bottle beside a text column, its pale label across its middle white in the
// black-and-white image, so that the bottle's ink falls into two parts above and under
// the label, their sides level with each other. The bottle is one picture, and the text
// beside it and under it stays text.
#include <algorithm>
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

TEST(ProductPhotographPageRoadTest, ABottleWithAPaleLabelAcrossItIsOnePicture) {
    const CRect bottle(200, 250, 400, 830);
    const CRect column(555, 244, 1000, 880);
    const std::vector<CLayoutBlockFound> blocks =
            SampleLayoutBlocks("bottle-with-a-pale-label-beside-a-column-grey-200-dpi-scan.jpg", conversionFlags);
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    const auto pictures = std::count_if(blocks.begin(), blocks.end(), [&](const CLayoutBlockFound& block) {
        return block.kind == LBK_Picture && Covered(block.rect, bottle) > 0;
    });
    EXPECT_EQ(pictures, 1) << "the bottle is not one picture";
    ExpectOnePictureOver(blocks, bottle, 0.95);
    // The column beside the bottle stays text, apart from the picture.
    const auto texts = std::count_if(blocks.begin(), blocks.end(), [&](const CLayoutBlockFound& block) {
        return block.kind == LBK_Text && Covered(column, block.rect) >= 0.9 && Covered(block.rect, bottle) == 0;
    });
    EXPECT_EQ(texts, 1) << "the column beside the bottle is not one text block";
}

} // namespace
