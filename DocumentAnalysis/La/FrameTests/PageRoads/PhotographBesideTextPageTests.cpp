// The top of a page drawn at 300 dpi from its PDF file (a JPEG scan): a
// photograph in the top right corner, the text running beside it and then across
// the page under it, and the photograph's caption under it level with a line of
// the text beside. The caption's letters lie lower than that line's words, so the
// row band the two share reaches below the line's words; the line stays a line of
// the text, and the photograph stays one picture. The page's paper is flattened to
// white and its greys brought to sixteen.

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

TEST(PhotographBesideTextPageTest, APhotographWithItsCaptionLevelWithTheTextBesideIsOnePicture) {
    const CRect photograph(1380, 270, 2220, 1110);
    CPtr<IAnalysisPage> page = EngineHost::CreatePageFromFile(OxObj::CUnicodeString::FromUtf8(
            CALVEX_SAMPLES_DIR "/layout/photograph-beside-text-with-a-level-caption.png"));
    const std::vector<CLayoutBlockFound> blocks =
            AnalyseLayoutBlocks(page.Get(), EnglishPageParams(conversionFlags).Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    // No piece of the photograph is read as text.
    ExpectOnePictureOver(blocks, photograph, 0.9);
}
