// A report page's second column scanned in black and white at 300 dpi: the end of a
// caption, a photograph (a cat) dithered to one bit, and the column's text under it.
// The page was rendered in grey and dithered as a whole, once by error diffusion
// (Floyd-Steinberg) and once on an ordered 8x8 matrix. The dither is specks of ink
// in the light tones and specks of paper in the dark ones: the page's texture search
// erased it as a tint, and the page's reading kept a scrap of the photograph as a
// picture, or none, and its darkest patches as junk text.
//
// A bar chart of the same report, its page error-diffused to one bit and turned by
// one and a half degrees: its grey bars are dither on both sides of the image, the
// page's texture search found them as one or two zones on the page and as others on
// the negative, and what was left of the chart once they were erased (its frame, its
// line and its key) was kept as a scrap of a picture around the key.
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

// The photograph's ink on both pages, and the top of the column's text under it.
const CRect photograph(82, 170, 910, 715);
const int textBelow = 780;

class DitheredPhotographPageTest : public ::testing::TestWithParam<const char*> {};

// What the conversion's layout analysis of a sample of the layout folder found:
// its pictures, and whether a text block starts at or below textTop. No text
// block lies for the most part over picture.
struct CSampleReading {
    std::vector<CRect> pictures;
    bool textBelow = false;
};

CSampleReading ReadSample(const std::string& name, const CRect& picture, int textTop) {
    const std::string file = std::string(CALVEX_SAMPLES_DIR "/layout/") + name;
    CPtr<IAnalysisPage> page = EngineHost::CreatePageFromFile(OxObj::CUnicodeString::FromUtf8(file.c_str()));
    const std::vector<CLayoutBlockFound> blocks =
            AnalyseLayoutBlocks(page.Get(), EnglishPageParams(conversionFlags).Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));
    CSampleReading reading;
    for (const CLayoutBlockFound& block : blocks) {
        if (block.kind == LBK_Picture) {
            reading.pictures.push_back(block.rect);
        } else if (block.kind == LBK_Text) {
            EXPECT_LT(Covered(block.rect, picture), 0.5) << "text read at " << block.rect.left << "," << block.rect.top;
            reading.textBelow = reading.textBelow || block.rect.top >= textTop;
        }
    }
    return reading;
}

} // namespace

TEST_P(DitheredPhotographPageTest, ThePhotographIsOnePictureAndTheTextUnderItStaysText) {
    const CSampleReading reading = ReadSample(GetParam(), photograph, textBelow);
    const std::vector<CRect>& pictures = reading.pictures;
    ASSERT_EQ(pictures.size(), 1u) << "the photograph, one picture";
    // Within a tenth of an inch of the ink on every side.
    EXPECT_GT(Covered(photograph, pictures[0]), 0.95);
    EXPECT_GT(Covered(pictures[0], photograph), 0.85);
    EXPECT_TRUE(reading.textBelow) << "the column under the photograph is no text block";
}

INSTANTIATE_TEST_SUITE_P(Dithers, DitheredPhotographPageTest,
                         ::testing::Values("error-diffused-photograph-in-a-column-of-a-black-and-white-scan.png",
                                           "ordered-dither-photograph-in-a-column-of-a-black-and-white-scan.png"));

// The chart's bars on the turned page (from the left edge of the first to the right
// edge of the last, the frame's top to its foot), and the top of its caption.
const CRect chartBars(280, 140, 1680, 690);
const int captionTop = 850;

TEST(DitheredChartPageTest, TheBarChartIsOnePictureAndItsCaptionStaysText) {
    const CSampleReading reading =
            ReadSample("error-diffused-bar-chart-of-a-black-and-white-scan.png", chartBars, captionTop);
    const std::vector<CRect>& pictures = reading.pictures;
    ASSERT_EQ(pictures.size(), 1u) << "the chart, one picture";
    EXPECT_GT(Covered(chartBars, pictures[0]), 0.95);
    EXPECT_LT(pictures[0].bottom, captionTop);
    EXPECT_TRUE(reading.textBelow) << "the caption under the chart is no text block";
}
