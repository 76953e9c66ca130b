/*
 * Checks the region operations that change a shape or take it apart: swapping axes, scaling,
 * growing, halving, splitting into connected pieces and finding holes, plus a proximity test.
 * Regions are built from rectangles given as left, top, right, bottom, with right and bottom
 * exclusive. Most operations change the region in place, and the result is compared with the
 * expected rectangles, area or bounds.
 */
#include <gtest/gtest.h>

#include "TestSupport/InternalErrorCatcher.h"
#include "Tests/RegionTestHelpers.h"

TEST(RegionTransforms, TransposeSwapsAxesAndTwiceGivesTheSameArrays) {
    Rgn::CRegion region(OxObj::CRect(10, 20, 30, 40));
    region.Transpose();
    EXPECT_TRUE(region.IsEqual(Rgn::CRegion(OxObj::CRect(20, 10, 40, 30))));
    const Rgn::CRegion shape = RegionOf({{0, 0, 3, 1}, {5, 2, 6, 9}});
    Rgn::CRegion twice = shape;
    twice.Transpose();
    twice.Transpose();
    // Compares the stored row index and runs, not just the covered pixels, so two swaps must also
    // restore the same internal layout.
    EXPECT_EQ(RowIndexOf(twice), RowIndexOf(shape));
    EXPECT_EQ(RunsOf(twice), RunsOf(shape));
}

TEST(RegionTransforms, ScaleKeepsThinPartsWithinTheScaledBounds) {
    Rgn::CRegion square(OxObj::CRect(0, 0, 3, 3));
    square.Scale(1, 2, 1, 2);
    EXPECT_EQ(RectsOf(square), Rects({{0, 0, 1, 1}}));

    Rgn::CRegion two = RegionOf({{0, 0, 10, 1}, {0, 8, 10, 12}});
    // Rows 0..1 scale to 0..0 but are kept as one row, because the whole region's bounds 0..12
    // scale to 0..3 and leave room for it.
    two.Scale(1, 4, 1, 4);
    EXPECT_EQ(RectsOf(two), Rects({{0, 0, 2, 1}, {0, 2, 2, 3}}));

    Rgn::CRegion thin(OxObj::CRect(0, 0, 10, 1));
    // Here the same band is the whole region, so the scaled bounds are themselves 0..0 and nothing
    // remains.
    thin.Scale(1, 4, 1, 4);
    EXPECT_TRUE(thin.IsEmpty());

    Rgn::CRegion enlarged(OxObj::CRect(-3, 1, 5, 2));
    // The factors are 3/2 across and 2/1 down. Edges round toward minus infinity: -4.5 becomes -5
    // and 7.5 becomes 7.
    enlarged.Scale(3, 2, 2, 1);
    EXPECT_EQ(RectsOf(enlarged), Rects({{-5, 2, 7, 4}}));
    EXPECT_EQ(InternalErrorSourceOf([&] { enlarged.Scale(1, 0, 1, 1); }), "RegionN");
}

TEST(RegionTransforms, InflateGrowsAndShrinks) {
    Rgn::CRegion dot(OxObj::CRect(5, 5, 6, 6));
    dot.Inflate(1, 1);
    EXPECT_EQ(RectsOf(dot), Rects({{4, 4, 7, 7}}));
    Rgn::CRegion square(OxObj::CRect(0, 0, 3, 3));
    square.Inflate(-1, -1);
    EXPECT_EQ(RectsOf(square), Rects({{1, 1, 2, 2}}));
    Rgn::CRegion small(OxObj::CRect(0, 0, 2, 2));
    small.Inflate(-1, -1);
    EXPECT_TRUE(small.IsEmpty());
    Rgn::CRegion unchanged(OxObj::CRect(0, 0, 2, 2));
    unchanged.Inflate(0, 0);
    EXPECT_TRUE(unchanged.IsEqual(Rgn::CRegion(OxObj::CRect(0, 0, 2, 2))));
    Rgn::CRegion tall(OxObj::CRect(0, 0, 6, 10));
    // The axes are independent: columns 0..6 shrink to 2..4 while rows 0..10 grow to -3..13.
    tall.Inflate(-2, 3);
    EXPECT_EQ(RectsOf(tall), Rects({{2, -3, 4, 13}}));
}

TEST(RegionTransforms, HorizontalInflationJoinsNeighbours) {
    Rgn::CRegion pair = RegionOf({{0, 0, 5, 5}, {6, 0, 10, 5}});
    // The parts become -1..6 and 5..11, which overlap and must merge into one run.
    pair.InflateHorizontally(1);
    EXPECT_EQ(RectsOf(pair), Rects({{-1, 0, 11, 5}}));
    Rgn::CRegion steps = RegionOf({{0, 0, 2, 2}, {0, 2, 8, 4}});
    // The upper band 0..2 shrinks to 1..1 and drops out, so the result starts at row 2.
    steps.InflateHorizontally(-1);
    EXPECT_EQ(RectsOf(steps), Rects({{1, 2, 7, 4}}));
    EXPECT_EQ(CanonicalFormProblem(steps), "");
}

TEST(RegionTransforms, HalveResolutionSetsAPixelWhenAnyOfItsFourIs) {
    Rgn::CRegion odd(OxObj::CRect(1, 1, 3, 3));
    // Result pixel n covers source pixels 2n and 2n + 1, so source pixels 1 and 2 set result
    // pixels 0 and 1.
    odd.HalveResolution();
    EXPECT_EQ(RectsOf(odd), Rects({{0, 0, 2, 2}}));
    Rgn::CRegion even(OxObj::CRect(0, 0, 4, 4));
    even.HalveResolution();
    EXPECT_EQ(RectsOf(even), Rects({{0, 0, 2, 2}}));
    Rgn::CRegion rows = RegionOf({{0, 0, 2, 1}, {4, 1, 6, 2}, {0, 2, 2, 3}});
    // Source rows 0 and 1 combine into result row 0; row 2 has no inked partner and still sets row
    // 1.
    rows.HalveResolution();
    EXPECT_EQ(RectsOf(rows), Rects({{0, 0, 1, 1}, {2, 0, 3, 1}, {0, 1, 1, 2}}));
    // Left of and above the origin a result pixel still covers its two source pixels.
    Rgn::CRegion negative(OxObj::CRect(-3, -3, -1, -1));
    // Columns -3 and -2 fall into result pixels -2 and -1; truncating toward zero would put both
    // into -1.
    negative.HalveResolution();
    EXPECT_EQ(RectsOf(negative), Rects({{-2, -2, 0, 0}}));
}

TEST(RegionTransforms, ComponentsFollowDiagonalContactOnOneSideOnly) {
    OxObj::CArray<Rgn::CRegion> components;
    RegionOf({{0, 0, 2, 1}, {2, 1, 4, 2}}).SplitIntoComponents(components);
    // Corners that meet going down to the right do not connect; the mirrored pair below, going
    // down to the left, does.
    EXPECT_EQ(components.Size(), 2);
    components.Empty();
    RegionOf({{2, 0, 4, 1}, {0, 1, 2, 2}}).SplitIntoComponents(components);
    EXPECT_EQ(components.Size(), 1);
    components.Empty();
    Rgn::CRegion().SplitIntoComponents(components);
    EXPECT_EQ(components.Size(), 0);
}

TEST(RegionTransforms, ComponentsComeInTheOrderOfTheirRoots) {
    // A U shape whose arms start two components that its base joins, and a dot.
    OxObj::CArray<Rgn::CRegion> components;
    components.Add(Rgn::CRegion(OxObj::CRect(50, 50, 51, 51)));
    // Components are appended, so the region already in the array keeps index 0. Both arms start
    // in row 0, ahead of the dot in row 1, so the joined U comes first.
    RegionOf({{0, 0, 2, 5}, {6, 0, 8, 5}, {0, 5, 8, 7}, {12, 1, 14, 2}}).SplitIntoComponents(components);
    ASSERT_EQ(components.Size(), 3);
    EXPECT_EQ(components[1].GetBoundingRect(), OxObj::CRect(0, 0, 8, 7));
    EXPECT_EQ(components[1].Area(), 10 + 10 + 16);
    EXPECT_EQ(components[2].GetBoundingRect(), OxObj::CRect(12, 1, 14, 2));
}

TEST(RegionTransforms, HolesAreClosedPiecesOfTheComplement) {
    Rgn::CRegion ring;
    Rgn::Subtract(ring, Rgn::CRegion(OxObj::CRect(0, 0, 9, 9)), Rgn::CRegion(OxObj::CRect(3, 3, 6, 6)));
    OxObj::CArray<Rgn::CRegion> components;
    ring.SplitIntoComponents(components);
    EXPECT_EQ(components.Size(), 1);
    OxObj::CArray<Rgn::CRegion> holes;
    ring.GetHoles(holes);
    ASSERT_EQ(holes.Size(), 1);
    EXPECT_EQ(RectsOf(holes[0]), Rects({{3, 3, 6, 6}}));

    Rgn::CRegion cup;
    // This cut-out reaches row 0 and so opens to the outside, which makes it a notch and not a
    // hole.
    Rgn::Subtract(cup, Rgn::CRegion(OxObj::CRect(0, 0, 9, 9)), Rgn::CRegion(OxObj::CRect(3, 0, 6, 6)));
    OxObj::CArray<Rgn::CRegion> noHoles;
    cup.GetHoles(noHoles);
    EXPECT_EQ(noHoles.Size(), 0);
}

TEST(RegionTransforms, IntersectsInflatedReachesEverySideAsInflateDoes) {
    // An L of two bands: a bar (10..20, 10..12) and a stem (10..12, 12..20).
    const Rgn::CRegion shape = RegionOf({{10, 10, 20, 12}, {10, 12, 12, 20}});
    struct CCase {
        OxObj::CRect probe;
        int dx;
        int dy;
    };
    // Probes are single pixels beside the L, in its inner corner and inside it; negative distances
    // shrink the shape. With dx 1 the bar's exclusive right edge moves to 21 and still misses the
    // probe at column 21; dx 2 reaches it.
    const CCase cases[] = {{{21, 10, 22, 11}, 1, 0},  {{21, 10, 22, 11}, 2, 0},  {{8, 15, 9, 16}, 1, 0},
                           {{8, 15, 9, 16}, 2, 0},    {{15, 8, 16, 9}, 0, 1},    {{15, 8, 16, 9}, 0, 2},
                           {{11, 21, 12, 22}, 0, 1},  {{11, 21, 12, 22}, 0, 2},  {{14, 14, 15, 15}, 2, 2},
                           {{14, 14, 15, 15}, 3, 3},  {{13, 13, 14, 14}, 0, 0},  {{11, 11, 12, 12}, 0, 0},
                           {{11, 11, 12, 12}, -1, 0}, {{15, 11, 16, 12}, 0, -1}, {{15, 10, 16, 11}, -1, -1}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.probe.left << "," << c.probe.top << " by " << c.dx << "," << c.dy);
        const Rgn::CRegion probe(c.probe);
        Rgn::CRegion inflated = shape;
        inflated.Inflate(c.dx, c.dy);
        // Inflate followed by Intersects is the reference, so the table needs no expected results.
        EXPECT_EQ(probe.IntersectsInflated(shape, c.dx, c.dy), probe.Intersects(inflated));
    }
    // Each side reached at its distance and not one pixel beyond.
    EXPECT_TRUE(Rgn::CRegion(OxObj::CRect(15, 8, 16, 9)).IntersectsInflated(shape, 0, 2));
    EXPECT_FALSE(Rgn::CRegion(OxObj::CRect(15, 8, 16, 9)).IntersectsInflated(shape, 0, 1));
    EXPECT_TRUE(Rgn::CRegion(OxObj::CRect(8, 15, 9, 16)).IntersectsInflated(shape, 2, 0));
    EXPECT_FALSE(Rgn::CRegion(OxObj::CRect(8, 15, 9, 16)).IntersectsInflated(shape, 1, 0));
    EXPECT_FALSE(Rgn::CRegion().IntersectsInflated(shape, 5, 5));
}
