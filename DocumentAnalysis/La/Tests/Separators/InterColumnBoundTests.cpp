// Inter-column bounds between columns of text lines, and the regions beside them.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Core/Objects/LineImageObject.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "Stages/Separators/InterColumnBoundCreator.h"
#include "TestSupport/InternalErrorCatcher.h"

namespace {

using CGap = CInterColumnBoundCreator::CGap;

// Lines and separators of a zone; the lists own them.
struct CZone {
    // The rows made by Columns fill y 100 to 1080, which leaves 50 free pixels above and below
    // them inside the zone.
    CRectangularArea rect{0, 50, 2000, 1130};
    // The arrays below only point at objects held here. An object goes into this list and into one
    // array, so the zone must outlive any bound that refers to its rules or lines.
    CImageObjectList owner;
    OxObj::CArray<CImageObject*> lines;
    OxObj::CArray<CImageObject*> vertical;
    OxObj::CArray<CImageObject*> horizontal;

    void Line(int left, int top, int right) {
        CLineImageObject* line = CLineImageObject::Create();
        line->SetRect(CRectangularArea(left, top, right, top + 30));
        owner.AddLast(line);
        lines.Add(line);
    }
    // Twenty rows of lines 50 pixels apart from y = 100, each row split at the gap.
    void Columns(int gapStart, int gapEnd, int firstRow = 0, int rows = 20) {
        // Row r starts at 100 + 50 * r, so the last of twenty rows covers y 1050 to 1080. With
        // firstRow and rows a zone can be given different gaps at different heights.
        for (int r = firstRow; r < firstRow + rows; r++) {
            Line(100, 100 + 50 * r, gapStart);
            Line(gapEnd, 100 + 50 * r, 1900);
        }
    }
    CImageObject* Rule(const CRectangularArea& r, CQuality quality) {
        CBlackSeparatorImageObject* rule = new CBlackSeparatorImageObject;
        rule->SetRect(r);
        rule->SetQuality(quality);
        // The shape decides both the flag and the array, so the two agree. A square rectangle
        // would count as horizontal.
        const bool isVertical = r.Height() > r.Width();
        rule->SetFlags(isVertical ? ImageObjectVerticalFlag : 0);
        owner.AddLast(rule);
        (isVertical ? vertical : horizontal).Add(rule);
        return rule;
    }
    // CreateBound hands its caller a raw pointer, null when no bound is found. Wrapping it here
    // frees the bound at the end of a case.
    std::unique_ptr<CInterColumnsBound> Bound(int x) {
        CInterColumnBoundCreator creator;
        // h1 40: gaps; band height 3 x 30 + 2 x 10.
        return std::unique_ptr<CInterColumnsBound>(
                creator.CreateBound(x, rect, lines, vertical, horizontal, 40, 30, 10));
    }
};

std::vector<OxObj::CPoint> PointsOf(const CInterColumnsBound& bound) {
    // Copied into a standard vector so that a whole polyline can be compared with an expected list
    // in one check.
    return std::vector<OxObj::CPoint>(bound.Points().begin(), bound.Points().end());
}

// A built bound through the points from top to bottom.
std::unique_ptr<CInterColumnsBound> MadeBound(const std::vector<OxObj::CPoint>& points, int top, int bottom) {
    OxObj::CArray<OxObj::CPoint> array;
    for (const OxObj::CPoint& p : points) {
        array.Add(p);
    }
    // The range from top to bottom is given apart from the points and may reach beyond them:
    // points ending at y 800 can belong to a bound that runs to 1200.
    auto bound = std::make_unique<CInterColumnsBound>(array, top, bottom);
    // The empty arrays mean that no line or separator takes part, so only the points shape these
    // bounds.
    bound->Build(OxObj::CArray<CImageObject*>(), OxObj::CArray<CImageObject*>(), OxObj::CArray<CImageObject*>());
    return bound;
}

} // namespace

TEST(InterColumnBoundCreator, ACleanGapGivesAStraightBoundOfTwoPoints) {
    CZone zone;
    zone.Columns(900, 1100);
    const std::unique_ptr<CInterColumnsBound> bound = zone.Bound(1000);
    ASSERT_NE(bound, nullptr);
    const std::vector<OxObj::CPoint> points = PointsOf(*bound);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].y, 50);
    EXPECT_EQ(points[1].y, 1130);
    // Equal x at the zone's top and bottom makes the bound vertical. Its exact place is left open;
    // it only has to lie strictly inside the gap.
    EXPECT_EQ(points[0].x, points[1].x);
    EXPECT_GT(points[0].x, 900);
    EXPECT_LT(points[0].x, 1100);
    EXPECT_TRUE(bound->CrossedLines().IsEmpty());
    EXPECT_EQ(bound->Quality(), 14 * 64);
    EXPECT_EQ(bound->Top(), 50);
    EXPECT_EQ(bound->Bottom(), 1130);
}

TEST(InterColumnBoundCreator, ABoundFollowsARuleAndHorizontalRulesWeakenIt) {
    struct Case {
        const char* name;
        // -1 stands for no rule across, as a real quality is not negative.
        int crossingQuality;
        bool found;
        int quality;
    };
    // The rule covers 980 of 1080 rows: share 929, united with 896.
    const int withRule = 896 + 929 - (896 * 929 >> 10);
    // The share is 980 * 1024 / 1080 = 929, and the union takes off 896 * 929 >> 10 = 812, so
    // withRule is 1013. In the second case the factor is 64 + 512 - 32 = 544, which gives 1013 *
    // 544 >> 10 = 538.
    const Case cases[] = {
            {"a rule alone", -1, true, withRule},
            {"a weak rule across: times 64 united with 512", 512, true, withRule * (64 + 512 - (64 * 512 >> 10)) >> 10},
            {"a sure rule across: too weak", 1024, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZone zone;
        zone.Columns(900, 1100);
        // The centre of 990..994 is 992. The bound is asked for at 1020, so the expected points
        // show that it moved 28 pixels onto the rule.
        CImageObject* rule = zone.Rule(CRectangularArea(990, 100, 994, 1080), CQuality::Maximum);
        if (c.crossingQuality >= 0) {
            // This rule lies below the last row, which ends at 1080, and above the zone's bottom
            // at 1130. It crosses the bound at x 992 without touching a line of text.
            zone.Rule(CRectangularArea(300, 1090, 1700, 1094), c.crossingQuality);
        }
        const std::unique_ptr<CInterColumnsBound> bound = zone.Bound(1020);
        ASSERT_EQ(bound != nullptr, c.found);
        // There is no bound to look into in this case, so the checks below would read through
        // null.
        if (!c.found) {
            continue;
        }
        // The points span the whole zone, although the rule itself covers only y 100 to 1080.
        EXPECT_EQ(PointsOf(*bound), (std::vector<OxObj::CPoint>{{992, 50}, {992, 1130}}));
        ASSERT_EQ(bound->AlongSeparators().Size(), 1);
        // Pointers are compared: the bound refers to the zone's own rule and not to a copy.
        EXPECT_EQ(bound->AlongSeparators()[0], rule);
        EXPECT_EQ(bound->Quality(), c.quality);
    }
}

TEST(InterColumnBoundCreator, ARuleOutOfReachDoesNotGuideTheBound) {
    CZone zone;
    zone.Columns(900, 1100);
    // A column border at the zone's left, far from x.
    zone.Rule(CRectangularArea(40, 100, 44, 1080), CQuality::Maximum);
    const std::unique_ptr<CInterColumnsBound> bound = zone.Bound(1000);
    ASSERT_NE(bound, nullptr);
    // The rule is as long and as sure as the one followed in the test above, so only its distance
    // of more than 900 pixels from x sets it apart.
    EXPECT_GT(bound->MinimumX(), 900);
    EXPECT_TRUE(bound->AlongSeparators().IsEmpty());
}

TEST(InterColumnBoundCreator, FewerThanTwoLinesGiveAStraightBound) {
    struct Case {
        const char* name;
        std::vector<CRectangularArea> lines;
        int x;
        int expectedX;
    };
    const Case cases[] = {
            {"no line", {}, 700, 700},
            {"a line beside x", {CRectangularArea(100, 400, 500, 430)}, 700, 700},
            {"x in a line with more room on its right", {CRectangularArea(100, 400, 800, 430)}, 700, 801},
            {"x in a line with more room on its left", {CRectangularArea(1200, 400, 1900, 430)}, 1500, 1199},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZone zone;
        for (const CRectangularArea& r : c.lines) {
            // Line sets the height to 30 itself, so the boxes in the table have to be 30 high to
            // describe what is really added.
            zone.Line(r.left, r.top, r.right);
        }
        const std::unique_ptr<CInterColumnsBound> bound = zone.Bound(c.x);
        ASSERT_NE(bound, nullptr);
        EXPECT_EQ(PointsOf(*bound), (std::vector<OxObj::CPoint>{{c.expectedX, 50}, {c.expectedX, 1130}}));
        EXPECT_TRUE(bound->CrossedLines().IsEmpty());
    }
}

TEST(InterColumnBoundCreator, AGapThatNarrowsSidewaysIsFollowedWithoutCuttingALine) {
    CZone zone;
    // The gap is [960, 1060] above and [900, 990] below.
    zone.Columns(960, 1060, 0, 10);
    // x 1000 is free in the upper rows but lies inside the right-hand lines of the lower ones,
    // which start at 990. Only columns 960 to 989 are free in both halves, so the bound has to
    // leave x to avoid cutting a line.
    zone.Columns(900, 990, 10, 10);
    const std::unique_ptr<CInterColumnsBound> bound = zone.Bound(1000);
    ASSERT_NE(bound, nullptr);
    EXPECT_TRUE(bound->CrossedLines().IsEmpty());
    for (const OxObj::CPoint& p : bound->Points()) {
        EXPECT_GE(p.x, 960);
        EXPECT_LT(p.x, 990);
    }
}

TEST(InterColumnBoundCreator, ContinuedGapsAndWidestRuns) {
    // The first longest free run wins; runs not longer than m do not count.
    EXPECT_TRUE(CInterColumnBoundCreator::FindWidestGap({1, 0, 0, 1}, 2).IsEmpty());
    // The free runs are [0, 2), [3, 6) and [7, 10). The last two are both 3 long and the earlier
    // one is taken; its end is exclusive.
    const CGap widest = CInterColumnBoundCreator::FindWidestGap({0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, 1);
    EXPECT_EQ(widest.start, 3);
    EXPECT_EQ(widest.end, 6);
    struct Case {
        const char* name;
        int weight;
        int expectedStart;
        int expectedEnd;
    };
    // Free columns [100, 140) and [160, 200) with a line over [140, 160).
    const Case cases[] = {{"a line of weight 3 keeps the whole extent", 3, 100, 200},
                          {"a line of weight 4 leaves the widest run", 4, 100, 140}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CInterColumnBoundCreator::CProfile profile;
        profile.x0 = 90;
        profile.x1 = 210;
        // The 121 counters stand for columns 90 to 210 with both ends included, and column x is
        // found at index x - 90. The columns outside [100, 200) stay covered with weight 1.
        profile.counters.assign(121, 1);
        for (int x = 100; x < 200; x++) {
            profile.counters[x - 90] = x >= 140 && x < 160 ? c.weight : 0;
        }
        CGap previous;
        previous.start = 100;
        previous.end = 200;
        // Bounded by covered columns on both sides: the extent stays.
        const CGap gap = CInterColumnBoundCreator::ContinueGap(profile, previous, 5);
        EXPECT_EQ(gap.start, c.expectedStart);
        // The two results count their ends differently. A kept extent ends on its last free
        // column, 199, while the widest run ends one past its last column, 140.
        EXPECT_EQ(gap.end, c.expectedEnd - (c.weight > 3 ? 0 : 1));
    }
}

TEST(InterColumnsBound, RegionsBesideAndBetweenBounds) {
    const std::unique_ptr<CInterColumnsBound> left = MadeBound({{100, 0}, {100, 1000}}, 0, 1200);
    const std::unique_ptr<CInterColumnsBound> right = MadeBound({{300, 0}, {300, 800}}, 0, 1200);
    // Below the last points both bounds keep their last x.
    const Rgn::CRegion between = CInterColumnsBound::RegionBetween(*left, *right, 0, 1200);
    EXPECT_EQ(between.Area(), 200 * 1200);
    EXPECT_EQ(between.GetBoundingRect(), OxObj::CRect(100, 0, 300, 1200));
    // A partial range cuts the region to its 700 rows, including those from 800 to 900, where the
    // right bound has no point of its own.
    EXPECT_EQ(CInterColumnsBound::RegionBetween(*left, *right, 200, 900).Area(), 200 * 700);
    // Bounds whose last points end at the same height still reach the bottom.
    const std::unique_ptr<CInterColumnsBound> short1 = MadeBound({{100, 0}, {100, 800}}, 0, 1200);
    const std::unique_ptr<CInterColumnsBound> short2 = MadeBound({{300, 0}, {300, 800}}, 0, 1200);
    EXPECT_EQ(CInterColumnsBound::RegionBetween(*short1, *short2, 0, 1200).Area(), 200 * 1200);
    EXPECT_EQ(CInterColumnsBound::RegionFromBoundToX(*left, 500, 200, 900).Area(), 400 * 700);
    // A step: x 100 down to 400, then 200.
    const std::unique_ptr<CInterColumnsBound> stepped =
            MadeBound({{100, 0}, {100, 400}, {200, 400}, {200, 1000}}, 0, 1000);
    // Four points give 768 here, against 14 * 64 = 896 for the straight bound of two points.
    EXPECT_EQ(stepped->Quality(), 12 * 64);
    EXPECT_EQ(stepped->MinimumX(), 100);
    EXPECT_EQ(stepped->MaximumX(), 200);
    EXPECT_EQ(CInterColumnsBound::RegionFromXToBound(0, *stepped, 0, 1000).Area(), 100 * 400 + 200 * 600);
    // The two sides of the stepped bound fill the rectangle of 500 x 1000 exactly: 160000 on the
    // left and 340000 on the right.
    EXPECT_EQ(CInterColumnsBound::RegionFromBoundToX(*stepped, 500, 0, 1000).Area(), 400 * 400 + 300 * 600);
    // Queries outside the bound or without height are misuse.
    EXPECT_EQ(InternalErrorSourceOf([&] { CInterColumnsBound::RegionFromBoundToX(*left, 500, 300, 300); }),
              "CInterColumnsBound");
    // The stepped bound was made for 0 to 1000, so a range down to 1200 leaves it, even though the
    // left bound covers that range.
    EXPECT_EQ(InternalErrorSourceOf([&] { CInterColumnsBound::RegionBetween(*left, *stepped, 0, 1200); }),
              "CInterColumnsBound");
}

TEST(InterColumnBoundCreator, MisuseIsAnInternalError) {
    CZone zone;
    zone.Columns(900, 1100);
    CInterColumnBoundCreator creator;
    // The zone's left edge, x 0, already counts as outside. The delete frees the bound should the
    // call return one, and the expected source name has no leading C, unlike that of
    // CInterColumnsBound.
    EXPECT_EQ(InternalErrorSourceOf([&] {
                  delete creator.CreateBound(0, zone.rect, zone.lines, zone.vertical, zone.horizontal, 40, 30, 10);
              }),
              "InterColumnBoundCreator");
    EXPECT_EQ(InternalErrorSourceOf([&] {
                  // The lines and x are those of a valid call; only the gap parameter, 40
                  // elsewhere, is 0.
                  delete creator.CreateBound(1000, zone.rect, zone.lines, zone.vertical, zone.horizontal, 0, 30, 10);
              }),
              "InterColumnBoundCreator");
}
