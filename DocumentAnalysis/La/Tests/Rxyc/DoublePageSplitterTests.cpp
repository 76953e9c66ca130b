#include <gtest/gtest.h>

#include "Stages/PageSplitting/DoublePageSplitter.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "Tests/RXYCTestPage.h"

namespace {

// A landscape scan of an open book at 300 dpi: two pages of text lines with a white
// gutter between them.
void DrawSpread(CRXYCTestPage& page, int width, int leftEnd, int rightStart) {
    for (int top = 300; top < 3200; top += CRXYCTestPage::LinePitch) {
        page.Line(300, top, leftEnd, top / 50);
        page.Line(rightStart, top, width - 300, top / 50 + 3);
    }
}

} // namespace

TEST(DoublePageSplitter, ASpreadIsSplitAtItsGutter) {
    CRXYCTestPage page(4960, 3508);
    DrawSpread(page, 4960, 2200, 2760);
    CDoublePageSplitter splitter;
    splitter.VerticalGuttersOnly = true;
    int code = -5;
    int position = -5;
    const CQuality quality = splitter.SplitPreparedPage(*page.store, code, position);
    EXPECT_EQ(code, DoublePageSideBySide);
    EXPECT_GT(position, 2200);
    EXPECT_LT(position, 2760);
    EXPECT_NEAR(position, 2480, 20);
    EXPECT_GT(quality, CQuality::Maximum / 2);
}

TEST(DoublePageSplitter, PortraitAndNarrowScansAndHorizontalGuttersAreNotSplit) {
    struct {
        int width;
        int height;
        bool forceVertical;
    } cases[] = {
            {2480, 3508, false}, // portrait: the gutter needs width at least height
            {850, 800, false},   // less than 3 inches across
            {4960, 3508, true},  // vertical text, but only vertical gutters are allowed
    };
    for (const auto& c : cases) {
        CRXYCTestPage page(c.width, c.height);
        DrawSpread(page, c.width, c.width / 2 - 200, c.width / 2 + 200);
        CDoublePageSplitter splitter;
        splitter.VerticalGuttersOnly = true;
        splitter.ForceVerticalText = c.forceVertical;
        int code = -5;
        int position = -5;
        EXPECT_EQ(splitter.SplitPreparedPage(*page.store, code, position), CQuality::Minimum) << c.width;
        EXPECT_EQ(code, DoublePageNoSplit);
        EXPECT_EQ(position, -1);
    }
}

TEST(DoublePageSplitter, ContradictoryOptionsAreInternalErrors) {
    CRXYCTestPage page(4960, 3508);
    CDoublePageSplitter splitter;
    int code = 0;
    int position = 0;
    EXPECT_EQ(InternalErrorSourceOf([&] { splitter.SplitPreparedPage(*page.store, code, position); }),
              "DoublePageSplitter");
    splitter.VerticalGuttersOnly = true;
    splitter.ForceHorizontalText = true;
    splitter.ForceVerticalText = true;
    EXPECT_EQ(InternalErrorSourceOf([&] { splitter.SplitPreparedPage(*page.store, code, position); }),
              "DoublePageSplitter");
}

TEST(DoublePageSplitter, TheImageRectangleEndsAtTheDarkBorders) {
    // A 2000 x 1500 scan with a black band 100 rows high along the top and one 80
    // columns wide along the left; a text-like speck pattern elsewhere stays light.
    const int width = 2000;
    const int height = 1500;
    OxObj::CPtr<CRLEImageBody> body(new CRLEImageBody(width, height));
    for (int y = 0; y < height; y++) {
        std::vector<RLELine::CRun> row;
        if (y < 100) {
            row.push_back(RLELine::CRun{0, static_cast<std::int16_t>(width)});
        } else {
            row.push_back(RLELine::CRun{0, 80});
            if (y % 40 < 10) {
                row.push_back(RLELine::CRun{600, 700});
            }
        }
        row.push_back(RLELine::Terminator);
        body->AppendRow(row.data());
    }
    EXPECT_EQ(CDoublePageSplitter::FindImageRect(*body, 0.0), CRectangularArea(80, 100, width, height));
    CExtractedImageObjects objects;
    objects.SetPageRect(CRectangularArea(0, 0, width, height));
    EXPECT_EQ(CDoublePageSplitter::FindImageRect(objects), CRectangularArea(0, 0, width, height));
}
