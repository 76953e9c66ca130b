// A magazine page of two columns under a title and a byline, broken across their
// middle by a photograph as wide as both with its caption under it, as a scan of it
// is read: its paper flattened to white, its greys brought to two. The photograph's
// foot is a section's foot the page's text goes on below, so it ends neither column:
// each column is read as one flow, its part above the photograph and its part below
// it, before the next column.

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "EngineHost/EngineHost.h"
#include "FrameTests/FrameTestSupport.h"
#include "FrameTests/PageRoads/DrawnPages.h"
#include "Host/Blocks.h"
#include "HostTestSupport.h"

namespace {

using OxObj::CPtr;
using OxObj::CRect;

// The page flags of a conversion of a scan: tables and pictures in text columns
// (0x18), the orientation check (0x1), the levels of the pictures found measured for
// their export (0x2000), textured zones on the image and on its negative (0x300000).
const std::uint32_t conversionFlags = 0x302019;

} // namespace

TEST(TwoColumnsPhotographPageTest, EveryBlockOfTheFirstColumnIsReadBeforeTheSecondColumn) {
    // The body of the page between the byline and the running foot, the gutter between
    // its columns, and the photograph with its caption across both.
    const int bodyTop = 520;
    const int bodyBottom = 3100;
    const int gutter = 1280;
    const int photoTop = 1290;
    const int captionBottom = 2180;
    CPtr<IAnalysisPage> page = EngineHost::CreatePageFromFile(
            OxObj::CUnicodeString::FromUtf8(CALVEX_SAMPLES_DIR "/layout/two-columns-broken-by-a-photograph.png"));
    const std::vector<CLayoutBlockFound> blocks =
            AnalyseLayoutBlocks(page.Get(), EnglishPageParams(conversionFlags).Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    int lastOfFirst = -1;
    int firstOfSecond = static_cast<int>(blocks.size());
    int firstAbove = 0;
    int firstBelow = 0;
    int secondAbove = 0;
    int secondBelow = 0;
    for (int i = 0; i < static_cast<int>(blocks.size()); i++) {
        const CRect& r = blocks[i].rect;
        const bool above = r.top > bodyTop && r.bottom < photoTop;
        const bool below = r.top > captionBottom && r.bottom < bodyBottom;
        if (blocks[i].kind != LBK_Text || !(above || below)) {
            continue;
        }
        if (r.right < gutter) {
            lastOfFirst = std::max(lastOfFirst, i);
            (above ? firstAbove : firstBelow)++;
        } else if (r.left > gutter) {
            firstOfSecond = std::min(firstOfSecond, i);
            (above ? secondAbove : secondBelow)++;
        }
    }
    ASSERT_TRUE(firstAbove > 0 && firstBelow > 0 && secondAbove > 0 && secondBelow > 0)
            << "a column is not read on both sides of the photograph";
    EXPECT_LT(lastOfFirst, firstOfSecond) << "the second column is read before the first one ends";
}
