// A part of a book page drawn at 300 dpi from its PDF file (a 200 dpi grey JPEG scan
// with show-through, straightened): a line drawing with hatching set at the right of a
// one-column page, the paragraph's text wrapped on its left, its caption under it. The
// line building strings the drawing's pieces in the rows of the lines beside it on to
// those lines, far past their text. The page's paper is flattened to white and its
// greys brought to sixteen.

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

TEST(HatchedDrawingBesideTextPageTest, TheDrawingIsOnePictureAndTheLinesBesideItStayText) {
    const CRect drawing(842, 328, 1504, 903);
    CPtr<IAnalysisPage> page = EngineHost::CreatePageFromFile(OxObj::CUnicodeString::FromUtf8(
            CALVEX_SAMPLES_DIR "/layout/hatched-drawing-beside-wrapped-text-grey-scan.png"));
    const std::vector<CLayoutBlockFound> blocks =
            AnalyseLayoutBlocks(page.Get(), EnglishPageParams(conversionFlags).Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    // No piece of the drawing is read as text.
    ExpectOnePictureOver(blocks, drawing, 0.85);
    // Each line beside the drawing is text, and its text block ends before the drawing.
    for (int top = 377; top < 900; top += 53) {
        const CRect line(64, top, 786, top + 40);
        SCOPED_TRACE(top);
        const int text = BlockOf(blocks, line);
        ASSERT_NE(text, -1);
        for (const CRect& rect : blocks[static_cast<std::size_t>(text)].rects) {
            if (rect.top < line.bottom && line.top < rect.bottom) {
                EXPECT_LT(rect.right, drawing.left + 20);
            }
        }
    }
}
