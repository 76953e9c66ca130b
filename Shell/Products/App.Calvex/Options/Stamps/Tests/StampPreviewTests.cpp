// The stamp preview's geometry and drawing, and the position picker's places.
#include "Options/Stamps/BatesDialogs.h"
#include "Options/Stamps/StampPreview.h"
#include "Options/Stamps/StampStyleDialog.h"
#include "TestSupport/UiTestSupport.h"

namespace {

CStampBlock BoxBlock(int width, int height, DWORD attributes) {
    CStampBlock block;
    block.Text = u"X";
    block.Attributes = attributes;
    block.Rects.Add(CStampRect{0, 0, width, height});
    return block;
}

TEST(StampPreviewPlan, ScalesByTheTighterSideAndCentres) {
    // 200 x 100 client: the area is 180 x 90 at (10, 5).
    const RECT client{0, 0, 200, 100};
    const CStampPreviewPlan wide = PlanStampPreview(client, BoxBlock(360, 20, 0));
    ASSERT_TRUE(wide.ShowsStamp);
    EXPECT_DOUBLE_EQ(wide.Scale, 0.5);
    EXPECT_EQ(wide.Stamp.left, 10);
    EXPECT_EQ(wide.Stamp.right, 190);
    EXPECT_EQ(wide.Stamp.top, 45);
    EXPECT_EQ(wide.Stamp.bottom, 55);

    // A bordered stamp at a small scale: frame one pixel, corner two.
    const CStampPreviewPlan bordered = PlanStampPreview(client, BoxBlock(3600, 200, SA_Border));
    ASSERT_TRUE(bordered.ShowsStamp);
    EXPECT_EQ(bordered.FrameWidth, 1);
    EXPECT_EQ(bordered.CornerSize, 2);
    // The text sits inside the border, centred: 360 x 40 at half size is an
    // 180 x 20 box around a 177 x 17 text.
    const CStampPreviewPlan framed = PlanStampPreview(client, BoxBlock(360, 40, SA_Border));
    ASSERT_TRUE(framed.ShowsText);
    EXPECT_EQ(framed.Stamp.right - framed.Stamp.left, 180);
    EXPECT_EQ(framed.Text.right - framed.Text.left, 177);
    EXPECT_EQ(framed.Text.bottom - framed.Text.top, 17);
    EXPECT_EQ(framed.Text.left, framed.Stamp.left + 1);
    EXPECT_EQ(framed.Text.top, framed.Stamp.top + 1);

    // Nothing but the background: no room at all, a box that scales to no
    // height, a box without width.
    EXPECT_FALSE(PlanStampPreview(RECT{0, 0, 0, 0}, BoxBlock(10, 10, 0)).ShowsStamp);
    EXPECT_FALSE(PlanStampPreview(RECT{0, 0, 10, 10}, BoxBlock(1000, 10, 0)).ShowsStamp);
    EXPECT_FALSE(PlanStampPreview(client, BoxBlock(0, 10, 0)).ShowsStamp);
}

TEST(StampPreviewPlan, LightFillOfABorderedStamp) {
    EXPECT_EQ(LightStampColour(RGB(0, 0, 0)), RGB(223, 223, 223));
    EXPECT_EQ(LightStampColour(RGB(255, 255, 255)), RGB(255, 255, 255));
    EXPECT_EQ(LightStampColour(RGB(0, 128, 255)), RGB(223, 239, 255));
}

TEST(BatesPositionPicker, ClicksMapToTheEightPlacesAndTheCentreIsNone) {
    struct CClick {
        int x, y, position;
    };
    // 60 x 80 pictures: columns split at 27 and 45, rows at 32 and 57.
    const CClick clicks[] = {{2, 2, BP_TopLeft},        {30, 2, BP_TopCenter},         {58, 2, BP_TopRight},
                             {2, 40, BP_CenterLeft},    {58, 40, BP_CenterRight},      {2, 78, BP_BottomLeft},
                             {30, 78, BP_BottomCenter}, {58, 78, BP_BottomRight},      {30, 40, BatesPositionCentre},
                             {26, 31, BP_TopLeft},      {27, 32, BatesPositionCentre}, {45, 57, BP_BottomRight}};
    for (const CClick& click : clicks) {
        EXPECT_EQ(BatesPositionAt(click.x, click.y, 60, 80), click.position) << click.x << "," << click.y;
    }
}

TEST(BatesPositionPicker, ArrowsWrapAndSkipTheCentre) {
    struct CMove {
        int from;
        WORD key;
        int to;
    };
    const CMove moves[] = {{BP_TopLeft, VK_LEFT, BP_TopRight},       {BP_TopLeft, VK_UP, BP_BottomLeft},
                           {BP_CenterLeft, VK_LEFT, BP_CenterRight}, {BP_CenterLeft, VK_RIGHT, BP_CenterRight},
                           {BP_TopCenter, VK_DOWN, BP_BottomCenter}, {BP_BottomCenter, VK_UP, BP_TopCenter},
                           {BP_TopRight, VK_RIGHT, BP_TopLeft},      {BP_BottomRight, VK_DOWN, BP_TopRight},
                           {BP_TopLeft, VK_DOWN, BP_CenterLeft},     {BP_BottomLeft, VK_RIGHT, BP_BottomCenter}};
    for (const CMove& move : moves) {
        EXPECT_EQ(MoveBatesPosition(move.from, move.key), move.to) << move.from << " key " << move.key;
    }
    EXPECT_TRUE(AppTest::RaisesInternalError([] { MoveBatesPosition(8, VK_LEFT); }));
}

TEST(StampFontList, VerticalFontsSkippedSortedWithoutCaseOnce) {
    const std::vector<std::u16string> names =
            StampFontNames({u"times", u"@Gothic", u"Arial", u"DejaVu Sans", u"Arial", u"Zapf"});
    const std::vector<std::u16string> expected = {u"Arial", u"DejaVu Sans", u"times", u"Zapf"};
    EXPECT_EQ(names, expected);
    // The selection finds a prefix without regard to case, or nothing.
    EXPECT_EQ(FindComboPrefix(names, u"Times"), 2);
    EXPECT_EQ(FindComboPrefix(names, u"dejavu"), 1);
    EXPECT_EQ(FindComboPrefix(names, u"Courier"), -1);
}

} // namespace
