// The top of a page drawn at 300 dpi from its PDF file (a JPEG scan): a
// photograph in the top right corner, the text running beside it and then across
// the page under it, and the photograph's caption under it level with a line of
// the text beside. The caption's letters lie lower than that line's words, so the
// row band the two share reaches below the line's words; the line stays a line of
// the text, and the photograph stays one picture. The page's paper is flattened to
// white and its greys brought to sixteen.

#include <string>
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

// The layout blocks of the sample page of Samples/layout, analysed as a conversion does.
std::vector<CLayoutBlockFound> SampleBlocks(const char* name) {
    CPtr<IAnalysisPage> page = EngineHost::CreatePageFromFile(
            OxObj::CUnicodeString::FromUtf8((std::string(CALVEX_SAMPLES_DIR "/layout/") + name).c_str()));
    return AnalyseLayoutBlocks(page.Get(), EnglishPageParams(conversionFlags).Get());
}

// Each line of the text wrapped left of the drawing (lines 53 pixels apart from the
// top given, up to the drawing's foot) is text, and its text block ends before the drawing.
void ExpectLinesLeftOfDrawingStayText(const std::vector<CLayoutBlockFound>& blocks, const CRect& drawing,
                                      int firstTop) {
    for (int top = firstTop; top < drawing.bottom - 3; top += 53) {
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

} // namespace

TEST(PhotographBesideTextPageTest, APhotographWithItsCaptionLevelWithTheTextBesideIsOnePicture) {
    const CRect photograph(1380, 270, 2220, 1110);
    const std::vector<CLayoutBlockFound> blocks = SampleBlocks("photograph-beside-text-with-a-level-caption.png");
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    // No piece of the photograph is read as text.
    ExpectOnePictureOver(blocks, photograph, 0.9);
}

// A part of a book page drawn at 300 dpi from its PDF file (a 200 dpi grey JPEG scan
// with show-through, straightened): a line drawing with hatching set at the right of a
// one-column page, the paragraph's text wrapped on its left, its caption under it. The
// line building strings the drawing's pieces in the rows of the lines beside it on to
// those lines, far past their text. Paper and greys as above.
TEST(HatchedDrawingBesideTextPageTest, TheDrawingIsOnePictureAndTheLinesBesideItStayText) {
    const CRect drawing(842, 328, 1504, 903);
    const std::vector<CLayoutBlockFound> blocks = SampleBlocks("hatched-drawing-beside-wrapped-text-grey-scan.png");
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    // No piece of the drawing is read as text.
    ExpectOnePictureOver(blocks, drawing, 0.85);
    ExpectLinesLeftOfDrawingStayText(blocks, drawing, 377);
}

// The lower part of the same page: the drawing runs from the top edge, and of the lines
// beside it the line building strings more of the drawing's hatching on to some (a row
// through the coat and the camera) than they hold words of text. The line's text is the
// run that sits in its letter band as letters do, not the longer run of hatching; the
// drawing is one picture over its whole width, to the roofs at its right edge.
TEST(HatchedDrawingBesideTextPageTest, TheLinesKeepTheirTextWhereHatchingOutnumbersIt) {
    const CRect drawing(842, 0, 1504, 403);
    const std::vector<CLayoutBlockFound> blocks =
            SampleBlocks("hatched-drawing-lower-part-beside-wrapped-text-grey-scan.png");
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    ExpectOnePictureOver(blocks, drawing, 0.97);
    ExpectLinesLeftOfDrawingStayText(blocks, drawing, 36);
}

// A whole book page drawn at 300 dpi from its PDF file (a 200 dpi colour JPEG scan
// turned -0.9 degrees, straightened): a tall hatched drawing set at the left, three
// paragraphs wrapped on its right, its caption under it. The reading of the page as a
// letter finds the drawing whole but reads its pieces inside it as some thirty blocks of
// junk text; the page keeps the drawing as a picture with no text read inside it. The
// greys are brought to sixteen; the paper's grain is left as scanned.
TEST(HatchedDrawingBesideTextPageTest, NoJunkTextIsReadInsideATallDrawingLeftOfTheText) {
    const CRect drawing(223, 895, 934, 1842);
    const std::vector<CLayoutBlockFound> blocks = SampleBlocks("tall-drawing-left-of-three-paragraphs-colour-scan.png");
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    ExpectOnePictureOver(blocks, drawing, 0.75);
}
