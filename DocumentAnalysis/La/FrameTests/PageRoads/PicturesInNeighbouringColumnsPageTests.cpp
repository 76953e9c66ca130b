// A piece of a 150 dpi grey scan of a three-column US Letter bulletin page
// (turned 1.5 degrees, JPEG; columns 40 to 1240 and rows 100 to 1090 of the
// page, its greys brought to four, a 194 KB PNG): a photograph across the first two columns
// fills them to the gutter, and in the third column, only that gutter apart, a
// line drawing with hatching and its caption; the third column's text runs down
// beside the photograph's top to the drawing. The two pictures stay two, each
// one picture, and the text between and beside them stays text.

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

// The page flags of a conversion of a scan (as the engine sets them).
const std::uint32_t conversionFlags = 0x302019;

} // namespace

TEST(PicturesInNeighbouringColumnsPageTest, APhotographAndADrawingAGutterApartStayTwoPicturesAndTheTextStaysText) {
    const CRect photograph(54, 455, 769, 945);
    const CRect drawing(799, 570, 1140, 870);
    // Lines of the third column beside the photograph's top, above the drawing,
    // and the drawing's caption under it.
    const CRect besidePhotograph(805, 470, 1120, 515);
    const CRect caption(805, 878, 1130, 900);
    CPtr<IAnalysisPage> page = EngineHost::CreatePageFromFile(OxObj::CUnicodeString::FromUtf8(
            CALVEX_SAMPLES_DIR "/layout/photograph-and-drawing-in-neighbouring-columns.png"));
    for (const std::uint32_t flags : {0x18u, conversionFlags}) {
        const std::vector<CLayoutBlockFound> blocks = AnalyseLayoutBlocks(page.Get(), EnglishPageParams(flags).Get());
        SCOPED_TRACE(DescribeLayoutBlocks(blocks));
        int pictures = 0;
        int overPhotograph = 0;
        int overDrawing = 0;
        for (const CLayoutBlockFound& block : blocks) {
            if (block.kind != LBK_Picture) {
                continue;
            }
            pictures++;
            overPhotograph += Overlap(block.rect, photograph) >= 0.8 ? 1 : 0;
            overDrawing += Overlap(block.rect, drawing) >= 0.8 ? 1 : 0;
            // No picture reaches over the gutter into the other column's picture.
            EXPECT_FALSE(Overlap(block.rect, photograph) > 0 && Overlap(block.rect, drawing) > 0)
                    << "a picture over both at " << block.rect.left << ", " << block.rect.top;
        }
        EXPECT_EQ(pictures, 2);
        EXPECT_EQ(overPhotograph, 1);
        EXPECT_EQ(overDrawing, 1);
        EXPECT_GE(BlockOf(blocks, besidePhotograph), 0) << "the text beside the photograph is in no text block";
        EXPECT_GE(BlockOf(blocks, caption), 0) << "the drawing's caption is in no text block";
    }
}
