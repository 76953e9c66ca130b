// A scanned page of three columns under a title across the page, with a dark
// photograph set across the gutter of the second and third columns, from the middle
// of the one to the middle of the other, its caption under it: the text of both
// columns wraps it on its two sides, and the first column runs from top to bottom
// beside it. The photograph is one picture, and each column is read as text of its
// own, none run on across a gutter. The same page scanned at 200 dpi, drawn at 300 dpi
// and straightened as a conversion does, stands the line over the photograph a little
// further from it: its letters' feet fall on both sides of three text heights above it,
// and the columns still run on over the photograph.

#include <algorithm>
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

// The photograph without its caption, and the gutters between the columns, on the
// sample pages (the straightened one moves them by a few pixels only).
const CRect photograph(1120, 1428, 2070, 2066);
const int firstGutter = 887;
const int secondGutter = 1592;
// The foot of the title across the page.
const int titleBottom = 345;

// The page flags of la-host (tables and pictures in text columns) and of a conversion
// (with the orientation check, the levels of the pictures found and textured zones).
const std::uint32_t layoutFlags = 0x18;
const std::uint32_t conversionFlags = 0x302018;

} // namespace

TEST(PhotographAcrossGutterPageTest, TheDarkPhotographIsOnePictureAndTheColumnsStayApart) {
    for (const char* const sample :
         {"dark-photograph-across-the-gutter-of-three-columns-scan.jpg",
          "dark-photograph-across-the-gutter-of-three-columns-200-dpi-straightened-scan.jpg"}) {
        for (const std::uint32_t flags : {layoutFlags, conversionFlags}) {
            SCOPED_TRACE(sample);
            SCOPED_TRACE(flags);
            CPtr<IAnalysisPage> page = EngineHost::CreatePageFromFile(
                    OxObj::CUnicodeString::FromUtf8(std::string(CALVEX_SAMPLES_DIR "/layout/") + sample));
            const std::vector<CLayoutBlockFound> blocks =
                    AnalyseLayoutBlocks(page.Get(), EnglishPageParams(flags).Get());
            SCOPED_TRACE(DescribeLayoutBlocks(blocks));

            const auto pictures = std::count_if(blocks.begin(), blocks.end(), [](const CLayoutBlockFound& block) {
                return block.kind == LBK_Picture && Overlap(block.rect, photograph) >= 0.8;
            });
            EXPECT_EQ(pictures, 1) << "the photograph is not one picture";
            for (const CLayoutBlockFound& block : blocks) {
                if (block.kind != LBK_Text) {
                    continue;
                }
                // The columns' text wraps the photograph: no text block takes in a part of it.
                double inPhotograph = 0;
                for (const CRect& rect : block.rects) {
                    CRect common;
                    if (common.Intersect(rect, photograph)) {
                        inPhotograph += static_cast<double>(common.Width()) * common.Height();
                    }
                }
                EXPECT_LT(inPhotograph, 0.02 * photograph.Width() * photograph.Height())
                        << "a text block takes in the photograph: " << block.rect.left << "," << block.rect.top << ","
                        << block.rect.right << "," << block.rect.bottom;
                if (block.rect.bottom <= titleBottom) {
                    continue; // the title over the columns
                }
                const bool acrossFirst = block.rect.left < firstGutter - 20 && block.rect.right > firstGutter + 20;
                const bool acrossSecond = block.rect.left < secondGutter - 20 && block.rect.right > secondGutter + 20;
                EXPECT_FALSE(acrossFirst) << "a text block runs across the first gutter: " << block.rect.left << ","
                                          << block.rect.top << "," << block.rect.right << "," << block.rect.bottom;
                // The caption under the photograph stands across the second gutter, and only it.
                if (acrossSecond) {
                    EXPECT_GE(block.rect.top, photograph.bottom - 20) << "a text block runs across the second gutter";
                    EXPECT_LT(block.rect.Height(), 120) << "a text block runs across the second gutter";
                }
            }
        }
    }
}
