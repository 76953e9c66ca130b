// A report page scanned in black and white (a crop of a 300 dpi fax-like scan,
// straightened): a bar chart across the page and, in the second text column, a
// photograph thresholded to black and white with its caption under it. The
// photograph is one dark mass of ink, with a few specks at its fringe; no model
// reads it as text, and the page's reading used to drop it whole, leaving its
// darkest specks as junk text. The chart's bars, dark masses too, came out as
// a picture of some of them.
#include <string>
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

// A page typeset as a title with its byline, a photograph across both columns under
// them and its caption, the two columns under that, scanned at 300 dpi and
// thresholded to black and white; once as scanned, once straightened as a conversion
// does, which holds it as a grey image of black and white pixels alone. The
// photograph's mid tones break into specks found as many overlapping texture zones,
// only some of them seen from both sides of the image: erased as tints, the others
// used to leave the photograph as two pictures with its middle read as nothing.
struct CPhotographUnderATitle {
    const char* sample;
    CRect photo;
    // The top of the byline under the title, or -1 where the two are not told apart yet.
    int bylineTop;
};

class PhotographUnderATitlePageTest : public ::testing::TestWithParam<CPhotographUnderATitle> {};

TEST_P(PhotographUnderATitlePageTest, TheThresholdedPhotographOverTwoColumnsIsOnePictureUnderItsTitle) {
    const CPhotographUnderATitle& page = GetParam();
    CPtr<IAnalysisPage> host = EngineHost::CreatePageFromFile(
            OxObj::CUnicodeString::FromUtf8(std::string(CALVEX_SAMPLES_DIR "/layout/") + page.sample));
    const std::vector<CLayoutBlockFound> blocks = AnalyseLayoutBlocks(host.Get(), EnglishPageParams(0x302018).Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    int pictures = 0;
    int overThePhoto = 0;
    for (const CLayoutBlockFound& block : blocks) {
        if (block.kind == LBK_Picture) {
            pictures++;
            EXPECT_GT(Covered(page.photo, block.rect), 0.95) << "the picture is a piece of the photograph";
        } else if (block.kind == LBK_Text && block.rect.bottom <= page.photo.top + 20) {
            overThePhoto++;
            if (page.bylineTop >= 0) {
                EXPECT_TRUE(block.rect.bottom < page.bylineTop + 10 || block.rect.top >= page.bylineTop - 10)
                        << "the byline runs into the title";
            }
        }
    }
    EXPECT_EQ(pictures, 1) << "the photograph is one picture";
    EXPECT_GE(overThePhoto, 1) << "the title is no text block of its own";
}

INSTANTIATE_TEST_SUITE_P(Scans, PhotographUnderATitlePageTest,
                         ::testing::Values(
                                 CPhotographUnderATitle{
                                         "photograph-over-two-columns-under-a-title-black-and-white-300-dpi-scan.png",
                                         CRect(622, 338, 1884, 1560), 293},
                                 CPhotographUnderATitle{"photograph-over-two-columns-under-a-title-black-and-white-300-"
                                                        "dpi-scan-straightened-as-grey.png",
                                                        CRect(615, 345, 1867, 1597), -1}));
