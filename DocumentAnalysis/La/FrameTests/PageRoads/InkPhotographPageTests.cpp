// A report page scanned in black and white (a crop of a 300 dpi fax-like scan,
// straightened): a bar chart across the page and, in the second text column, a
// photograph thresholded to black and white with its caption under it. The
// photograph is one dark mass of ink, with a few specks at its fringe; no model
// reads it as text, and the page's reading used to drop it whole, leaving its
// darkest specks as junk text. The chart's bars, dark masses too, came out as
// a picture of some of them.
#include <vector>

#include <gtest/gtest.h>

#include "EngineHost/EngineHost.h"
#include "FrameTests/FrameTestSupport.h"
#include "Host/Blocks.h"
#include "HostTestSupport.h"

namespace {

using OxObj::CPtr;
using OxObj::CRect;

// The page flags of a conversion of a scan: tables and pictures in text columns
// (0x18), the orientation check (0x1), the levels of the pictures found measured for
// their export (0x2000), textured zones on the image and on its negative (0x300000).
const std::uint32_t conversionFlags = 0x302019;

// The photograph and the chart's bars with their key, as the page shows them.
const CRect photograph(1158, 1168, 2001, 1716);
const CRect bars(456, 390, 1932, 924);

} // namespace

TEST(InkPhotographPageTest, TheThresholdedPhotographIsOnePictureAndTheChartAnother) {
    CPtr<IAnalysisPage> page = EngineHost::CreatePageFromFile(OxObj::CUnicodeString::FromUtf8(
            CALVEX_SAMPLES_DIR "/layout/photograph-in-a-column-of-a-black-and-white-scan.png"));
    const std::vector<CLayoutBlockFound> blocks =
            AnalyseLayoutBlocks(page.Get(), EnglishPageParams(conversionFlags).Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    std::vector<CRect> pictures;
    for (const CLayoutBlockFound& block : blocks) {
        if (block.kind == LBK_Picture) {
            pictures.push_back(block.rect);
        }
    }
    ASSERT_EQ(pictures.size(), 2u) << "the chart and the photograph, each one picture";
    for (const CRect& truth : {bars, photograph}) {
        bool found = false;
        for (const CRect& picture : pictures) {
            // Within a tenth of an inch of the ink on every side.
            found = found || (Covered(truth, picture) > 0.95 && Covered(picture, truth) > 0.85);
        }
        EXPECT_TRUE(found) << "no picture at " << truth.left << "," << truth.top << "," << truth.right << ","
                           << truth.bottom;
    }
    // No text is read off the photograph; its caption and the column under it stay text.
    bool caption = false;
    for (const CLayoutBlockFound& block : blocks) {
        if (block.kind != LBK_Text) {
            continue;
        }
        EXPECT_LT(Covered(block.rect, photograph), 0.5) << "text read at " << block.rect.left << "," << block.rect.top;
        caption = caption || (block.rect.top > photograph.bottom && block.rect.top < photograph.bottom + 150 &&
                              block.rect.left >= photograph.left - 60);
    }
    EXPECT_TRUE(caption) << "the caption under the photograph is no text block";
}
