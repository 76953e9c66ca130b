/*
 * Checks how CImageSrc derives its reduction level, reduced sizes and skew offsets from a view
 * that ViewOf builds. The constructor settles the level and the dimensions from the view's
 * resolution and the mode, while the reduced image stays null until SetReducedImage supplies it.
 * The skew offsets need that image, so the order of the calls is tested too.
 */
#include <gtest/gtest.h>

#include "Page/Images/ImageSrc.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "Tests/BlankImageViews.h"


TEST(ImageSrc, ReductionFollowsTheResolution) {
    struct Case {
        int resolution;
        int mode;
        int width;
        int height;
        int expectedLevel;
        int expectedResolution;
        int expectedWidth;
        int expectedHeight;
    };
    // With ImageSrcReduceMode these rows halve the resolution as long as it is at least 240: 1200
    // goes through 600 and 300 to 150, level 3, whereas 239 stays as it is. Sizes are divided by
    // the factor and rounded up, so at level 2 a height of 9 becomes 3. Mode 0 keeps even 600 dpi
    // at level 0.
    const Case cases[] = {
            {600, 0, 100, 80, 0, 600, 100, 80},
            {300, ImageSrcReduceMode, 2481, 3508, 1, 150, 1241, 1754},
            {72, ImageSrcReduceMode, 10, 10, 0, 72, 10, 10},
            {239, ImageSrcReduceMode, 10, 10, 0, 239, 10, 10},
            {240, ImageSrcReduceMode, 10, 10, 1, 120, 5, 5},
            {600, ImageSrcReduceMode, 10, 9, 2, 150, 3, 3},
            {1200, ImageSrcReduceMode | 0x1, 17, 16, 3, 150, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.resolution << " dpi, mode " << c.mode);
        const OxObj::CPtr<CImageForAnalysis> view = ViewOf(c.resolution, c.width, c.height);
        const CImageSrc source(*view, c.mode);
        EXPECT_EQ(source.Level(), c.expectedLevel);
        EXPECT_EQ(source.Factor(), 1 << c.expectedLevel);
        EXPECT_EQ(source.Resolution(), c.resolution);
        EXPECT_EQ(source.ReducedResolution(), c.expectedResolution);
        EXPECT_EQ(source.ReducedWidth(), c.expectedWidth);
        EXPECT_EQ(source.ReducedHeight(), c.expectedHeight);
        EXPECT_EQ(source.Mode(), c.mode);
        EXPECT_EQ(source.FullImage().Get(), view->GetBinarisedImage());
        EXPECT_TRUE(source.ReducedImage().IsNull());
    }
}

TEST(ImageSrc, ViewWithoutImageIsAnInternalError) {
    OxObj::CPtr<CImageForAnalysis> view(new CImageForAnalysis(new CBlankPage(300, 0)));
    EXPECT_EQ(InternalErrorSourceOf([&] { CImageSrc source(*view, ImageSrcReduceMode); }), "ImageForAnalysis");
}

TEST(ImageSrc, SetReducedImageReducesByTheLevel) {
    const OxObj::CPtr<CImageForAnalysis> view = ViewOf(300, 4, 2);
    CImageSrc source(*view, ImageSrcReduceMode);
    source.SetReducedImage(BodyOf({"##..", "##.#"}), 1);
    ASSERT_FALSE(source.ReducedImage().IsNull());
    // Each 2 x 2 block becomes one pixel. The right block has a single black pixel of four and
    // still comes out black.
    EXPECT_EQ(PictureOf(*source.ReducedImage()), TPicture({"##"}));
    EXPECT_TRUE(source.ThirdImage().IsNull());
    // Level 0 keeps the very image.
    const OxObj::CPtr<CRLEImageBody> full = BodyOf({"#."});
    source.SetReducedImage(full, 0);
    EXPECT_EQ(source.ReducedImage().Get(), full.Get());
}

TEST(ImageSrc, SkewOffsets) {
    // tan 30 degrees = 0.577...; the reduced image is 10 x 8, the point at row or
    // column 3.
    struct Case {
        int skewDegrees;
        int at;
        int expectedByRow;
        int expectedByRowReversed;
        int expectedByColumnReversed;
        int expectedByColumn;
    };
    // Offsets are cut to whole pixels: 3 * 0.577 = 1.73 gives 1. The reversed forms measure from
    // the far edge: (8 - 3) * 0.577 = 2.89 gives 2 and (10 - 3) * 0.577 = 4.04 gives 4. A negative
    // angle swaps each form with its reversed one, so no offset is below zero.
    const Case cases[] = {
            {30, 3, 1, 2, 4, 1},
            {-30, 3, 2, 1, 1, 4},
            {0, 3, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.skewDegrees << " degrees");
        const OxObj::CPtr<CImageForAnalysis> view = ViewOf(100, 10, 8, c.skewDegrees);
        CImageSrc source(*view, 0);
        // Without a reduced image there is no width or height to measure from, so this call must
        // come before SetReducedImage to see the error.
        EXPECT_EQ(InternalErrorSourceOf([&] { source.SkewOffsetByRow(0); }), "ImageSrc");
        source.SetReducedImage(BodyOf(TPicture(8, std::string(10, '.'))), 0);
        EXPECT_EQ(source.SkewOffsetByRow(c.at), c.expectedByRow);
        EXPECT_EQ(source.SkewOffsetByRowReversed(c.at), c.expectedByRowReversed);
        EXPECT_EQ(source.SkewOffsetByColumnReversed(c.at), c.expectedByColumnReversed);
        EXPECT_EQ(source.SkewOffsetByColumn(c.at), c.expectedByColumn);
    }
}
