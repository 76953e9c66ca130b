// Photographs that bleed off the page (Samples/layout/make-photographs-bleeding-off-the-page.py):
// a poster's landscape filling the page under its title, and a dark photograph off the
// right edge under a notice. Each meets the page's edges as a scan's shade does, but
// neither is a band along a side: one reaches across the page, the other runs along a
// part of its side only. Each is one picture, and the text stays text. So is a grey
// photograph set a tenth of an inch under the top edge over the text (typeset by
// Samples/pictures/make-fresh-picture-pages.py), which a reading of the page takes for
// a shade along that edge.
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

TEST(BleedPhotographPageRoadTest, APhotographBleedingOffThePageIsOnePictureAndTheTextStaysText) {
    const struct {
        const char* sample;
        CRect dark;  // the photograph's part darker than the paper: it must lie in the picture
        CRect whole; // the photograph's own box: the picture lies inside it
        int texts;
    } cases[] = {
            {"poster-photograph-bleeding-off-three-edges-under-a-title-grey-150-dpi-scan.jpg",
             CRect(0, 1000, 1275, 1650), CRect(0, 0, 1275, 1650), 2},
            {"photograph-off-the-right-edge-under-a-notice-grey-150-dpi-scan.jpg", CRect(1060, 1410, 1650, 1940),
             CRect(1040, 1390, 1650, 1960), 2},
            {"photograph-a-tenth-of-an-inch-under-the-top-edge-over-the-text-grey-300-dpi-scan.jpg",
             CRect(400, 60, 2100, 1180), CRect(350, 16, 2155, 1234), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sample);
        const std::vector<CLayoutBlockFound> blocks = SampleLayoutBlocks(c.sample, conversionFlags);
        SCOPED_TRACE(DescribeLayoutBlocks(blocks));
        const auto pictures = std::count_if(blocks.begin(), blocks.end(), [&](const CLayoutBlockFound& block) {
            return block.kind == LBK_Picture && Covered(c.dark, block.rect) >= 0.95 &&
                   Covered(block.rect, c.whole) >= 0.95;
        });
        EXPECT_EQ(pictures, 1) << "the photograph is not one picture";
        const auto texts = std::count_if(blocks.begin(), blocks.end(), [&](const CLayoutBlockFound& block) {
            return block.kind == LBK_Text && Covered(block.rect, c.dark) == 0;
        });
        EXPECT_EQ(texts, c.texts) << "the text over the photograph is not read as before";
    }
}

} // namespace
