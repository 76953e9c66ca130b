// The pieces of the line straightening: the measuring rectangles of the words, the
// angle of a segment, the line model over the angle grid, its smoothing and steps, and
// the rendering along a level field.
#include <gtest/gtest.h>

#include <cmath>

#include "FrameTests/Images/CorrectedPageImages.h"
#include "Stages/CorrectedImages/StraightImageCreator.h"
#include "Stages/CorrectedImages/StraightLinesExpert.h"

namespace {

using OxObj::CPtr;

// A grid of rows x columns cells in which the listed columns hold the angle
// 0.01 x column in every row; the others are empty.
CAngleGrid GridWithColumns(int columns, int rows, const std::vector<int>& modelled) {
    CAngleGrid grid(columns * GridCellSize, rows * GridCellSize);
    for (const int c : modelled) {
        for (int r = 0; r < rows; r++) {
            grid.At(r, c) = 0.01f * c;
        }
    }
    return grid;
}

std::vector<int> Range(int from, int to) {
    std::vector<int> values;
    for (int i = from; i < to; i++) {
        values.push_back(i);
    }
    return values;
}

// A segment image with a line of slope s drawn three pixels thick.
CPtr<CRLEImageBody> SlopedBar(int width, int height, double slope) {
    CPtr<CRLEImageBody> body(new CRLEImageBody(width, height));
    for (int y = 0; y < height; y++) {
        RLELine::CRun* row = body->AllocRow(width + 1);
        RLELine::CRun* end = row;
        for (int x = 0; x < width; x++) {
            const double line = height / 2.0 + slope * (x - width / 2.0);
            if (std::fabs(y - line) <= 1.5) {
                if (end != row && end[-1].end == x) {
                    end[-1].end = static_cast<std::int16_t>(x + 1);
                } else {
                    *end++ = RLELine::CRun{static_cast<std::int16_t>(x), static_cast<std::int16_t>(x + 1)};
                }
            }
        }
        *end++ = RLELine::Terminator;
        body->CommitRow(end);
    }
    return body;
}

} // namespace

TEST(StraightLinesModelTest, WordsAreMeasuredWholeInHalvesOrNotAtAll) {
    struct Case {
        CRectangularArea word;
        std::vector<CRectangularArea> expected;
    } cases[] = {
            {{10, 0, 50, 10}, {{10, 0, 30, 10}, {30, 0, 50, 10}}}, // four times wider than high
            {{10, 0, 51, 10}, {{10, 0, 30, 10}, {30, 0, 51, 10}}}, // odd width: the right half is wider
            {{0, 0, 18, 10}, {{0, 0, 18, 10}}},                    // 1.8 times wider: whole
            {{0, 0, 17, 10}, {}},                                  // too short to show a direction
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word.Width());
        EXPECT_EQ(CStraightLinesExpert::SplitWordRects({c.word}), c.expected);
    }
}

TEST(StraightLinesModelTest, ASegmentsAngleFollowsItsInk) {
    for (const double slope : {0.0, 0.08, -0.12}) {
        SCOPED_TRACE(slope);
        EXPECT_NEAR(CStraightLinesExpert::EstimateAngle(*SlopedBar(120, 30, slope)), std::atan(slope), 0.03);
    }
}

TEST(StraightLinesModelTest, ColumnsWithoutEnoughAnglesAreFilledFromTheirNeighbours) {
    // 19 angles never make a line; a column starting too low neither.
    CAngleGrid short19 = GridWithColumns(4, 19, {0, 1, 2, 3});
    EXPECT_FALSE(CStraightLinesExpert::FitColumnModels(short19));
    CAngleGrid low = GridWithColumns(2, 40, {0});
    for (int r = 0; r < 20; r++) {
        low.At(r, 1) = CAngleGrid::NoAngle;
        low.At(r + 20, 1) = 0.5f;
    }
    EXPECT_FALSE(CStraightLinesExpert::FitColumnModels(low));
    // Exactly half the columns with a line fails, one more succeeds.
    CAngleGrid half = GridWithColumns(10, 24, Range(0, 5));
    EXPECT_FALSE(CStraightLinesExpert::FitColumnModels(half));
    CAngleGrid more = GridWithColumns(10, 24, Range(0, 6));
    EXPECT_TRUE(CStraightLinesExpert::FitColumnModels(more));

    // Gaps inside and at both edges: the angles grow by 0.01 a column, so the filled
    // columns continue that line, except the left edge past its four extrapolated
    // columns and the right edge past its three, which repeat the last one.
    std::vector<int> modelled = Range(10, 30);
    modelled.erase(modelled.begin() + 5); // column 15 is an interior gap
    CAngleGrid grid = GridWithColumns(34, 24, modelled);
    ASSERT_TRUE(CStraightLinesExpert::FitColumnModels(grid));
    for (int c = 0; c < 34; c++) {
        const int along = std::clamp(c, 6, 32);
        EXPECT_NEAR(grid.At(7, c), 0.01 * along, 1e-5) << c;
    }
    // A left gap of two columns is extrapolated entirely.
    CAngleGrid two = GridWithColumns(12, 24, Range(2, 12));
    ASSERT_TRUE(CStraightLinesExpert::FitColumnModels(two));
    EXPECT_NEAR(two.At(0, 0), 0.0, 1e-5);
    EXPECT_NEAR(two.At(0, 1), 0.01, 1e-5);
}

TEST(StraightLinesModelTest, ANarrowPageWithAnEdgeGapCopiesItsNearestLine) {
    // So few columns that both reference columns of an edge gap are one: the nearest
    // modelled column goes on.
    CAngleGrid left = GridWithColumns(5, 24, {1, 2, 3, 4});
    ASSERT_TRUE(CStraightLinesExpert::FitColumnModels(left));
    EXPECT_NEAR(left.At(3, 0), 0.01, 1e-5);
    CAngleGrid right = GridWithColumns(4, 24, {0, 1, 2});
    ASSERT_TRUE(CStraightLinesExpert::FitColumnModels(right));
    EXPECT_NEAR(right.At(3, 3), 0.02, 1e-5);
}

TEST(StraightLinesModelTest, SmoothingAndStepsOfALevelField) {
    CAngleGrid grid(40, 40);
    for (int r = 0; r < grid.Rows(); r++) {
        for (int c = 0; c < grid.Columns(); c++) {
            grid.At(r, c) = 0.25f;
        }
    }
    CStraightLinesExpert::SmoothAngleGrid(grid);
    EXPECT_FLOAT_EQ(grid.At(0, 0), 0.25f);
    EXPECT_FLOAT_EQ(grid.At(2, 3), 0.25f);
    // Angle 0 is a quarter pixel to the right; each angle cell covers f x f cells, and
    // the source's last cells beyond the reduced image take the nearest step.
    CAngleGrid level(16, 16);
    for (int r = 0; r < level.Rows(); r++) {
        for (int c = 0; c < level.Columns(); c++) {
            level.At(r, c) = 0;
        }
    }
    level.At(0, 1) = static_cast<float>(std::atan(1.0));
    CDisplacementGrid steps(40, 40);
    CStraightLinesExpert::FillDisplacementGrid(level, steps, 2);
    EXPECT_EQ(steps.At(0, 0).dx, 8192);
    EXPECT_EQ(steps.At(0, 0).dy, 0);
    EXPECT_EQ(steps.At(4, 4).dx, 8192);
    EXPECT_EQ(steps.At(1, 2).dx, 5793);
    EXPECT_EQ(steps.At(1, 3).dy, 5793);
    EXPECT_EQ(steps.At(0, 4).dy, 5793);
}

TEST(StraightImageRenderingTest, ALevelFieldRedrawsThePageUnchanged) {
    for (const bool colour : {false, true}) {
        SCOPED_TRACE(colour ? "colour" : "grey");
        CPageDrawing drawing;
        drawing.Height = 300;
        drawing.Lines = 1;
        drawing.Colour = colour;
        CPtr<Image::IImageDocument> page = DrawCorrectedPage(drawing);
        Image::IImage* source = page->GetColorImage();
        CDisplacementGrid steps(drawing.Width, drawing.Height);
        for (int r = 0; r < steps.Rows(); r++) {
            for (int c = 0; c < steps.Columns(); c++) {
                steps.At(r, c) = CDisplacementStep{8192, 0};
            }
        }
        CStraightImageCreator creator(source, steps);
        // Every trace across the lines is level: the first column tried wins.
        EXPECT_EQ(creator.FindStartColumn(), drawing.Width / 4);
        CPtr<Image::IImage> straight = creator.Create();
        ASSERT_FALSE(straight.IsNull());
        EXPECT_EQ(straight->GetColorKind(), source->GetColorKind());
        // The drawn part is the page shifted into the larger output; cut to it, the
        // page comes back whole, its last column and row included.
        EXPECT_EQ(creator.Bounds().right - creator.Bounds().left + 1, drawing.Width);
        EXPECT_EQ(GreyRows(straight.Get()), GreyRows(source));
    }
}

TEST(StraightImageRenderingTest, APageTooNarrowForAStartColumnComesBackItself) {
    CPageDrawing drawing;
    drawing.Width = 1;
    drawing.Height = 20;
    drawing.Lines = 0;
    CPtr<Image::IImageDocument> page = DrawCorrectedPage(drawing);
    CDisplacementGrid steps(1, 20);
    CStraightImageCreator creator(page->GetColorImage(), steps);
    EXPECT_EQ(creator.FindStartColumn(), -1);
    EXPECT_EQ(creator.Create().Get(), page->GetColorImage());
}
