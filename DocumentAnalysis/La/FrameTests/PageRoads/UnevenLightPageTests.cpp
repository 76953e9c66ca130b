// Sparse pages photographed under a lamp (Samples/layout/make-sparse-pages-under-a-lamp.py):
// a letter of a few lines or a short poem on wide margins, the paper and all on it
// fading by a tenth to three tenths from the lamp's side to the far one, straight
// across, round a corner or from a lamp off a corner. The faded paper is no picture:
// the text is read as text and no picture covers the page or its darker side, while
// a pencil sketch or a pale photograph on the page is still one picture.
#include <algorithm>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "FrameTests/FrameTestSupport.h"
#include "Host/Blocks.h"

namespace {

using OxObj::CRect;

// The page flags of a conversion of a scan: tables and pictures in text columns
// (0x18), the orientation check (0x1), textured zones on the image and on its
// negative (0x300000).
const std::uint32_t conversionFlags = 0x300019;

TEST(UnevenLightPageRoadTest, TheFadedPaperIsNoPictureAndASketchOrAPalePhotographOnItIs) {
    const struct {
        const char* file;
        // Where the page's text stands, and its picture when it has one.
        CRect text;
        std::optional<CRect> picture;
    } pages[] = {
            {"letter-under-a-lamp-round-a-corner-grey-150-dpi-scan.jpg", CRect(205, 180, 965, 595), std::nullopt},
            {"letter-under-a-lamp-round-a-corner-grey-150-dpi-scan-with-a-pencil-sketch.jpg", CRect(205, 180, 965, 595),
             CRect(210, 689, 750, 1094)},
            {"letter-under-a-lamp-falling-off-a-tenth-colour-200-dpi-scan-with-a-pencil-sketch.jpg",
             CRect(275, 240, 1295, 795), CRect(280, 926, 1000, 1466)},
            {"poem-under-a-lamp-off-its-corner-grey-150-dpi-scan-with-a-pale-photograph.jpg", CRect(350, 240, 890, 655),
             CRect(350, 748, 890, 1153)},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.file);
        const std::vector<CLayoutBlockFound> blocks = SampleLayoutBlocks(page.file, conversionFlags);
        SCOPED_TRACE(DescribeLayoutBlocks(blocks));

        std::vector<CRect> pictures;
        CRect texts;
        for (const CLayoutBlockFound& block : blocks) {
            if (block.kind == LBK_Picture) {
                pictures.push_back(block.rect);
            } else if (block.kind == LBK_Text) {
                texts.Union(texts, block.rect);
            }
        }
        EXPECT_EQ(pictures.size(), page.picture ? 1u : 0u);
        if (page.picture && !pictures.empty()) {
            EXPECT_GE(Overlap(pictures.front(), *page.picture), 0.8);
        }
        // The text is read as text, all of it and no more.
        EXPECT_GE(Overlap(texts, page.text), 0.9);
        for (const CRect& picture : pictures) {
            EXPECT_EQ(Covered(page.text, picture), 0) << "a picture covers the text";
        }
    }
}

} // namespace
