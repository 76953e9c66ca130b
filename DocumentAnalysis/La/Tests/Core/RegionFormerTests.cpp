#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TestSupport/InternalErrorCatcher.h"
#include "Core/RegionForming/RegionFormer.h"

namespace {

// A region drawn row by row: '#' pixels belong to it.
Rgn::CRegion Drawn(const std::vector<std::string>& rows) {
    OxObj::CArray<OxObj::CRect> rects;
    for (int y = 0; y < static_cast<int>(rows.size()); y++) {
        for (int x = 0; x < static_cast<int>(rows[y].size()); x++) {
            if (rows[y][x] == '#') {
                rects.Add(OxObj::CRect(x, y, x + 1, y + 1));
            }
        }
    }
    return Rgn::CRegion(rects);
}

struct CRequest {
    Rgn::CRegion base;
    std::vector<CIndirectRegionArea> include;
    std::vector<CIndirectRegionArea> exclude;
    int letterHeight = 10;
    int resolution = 72; // one pixel per point

    Rgn::CRegion Form(bool tight) const {
        OxObj::CArray<const CRegionArea*> includeAreas;
        OxObj::CArray<const CRegionArea*> excludeAreas;
        for (const CIndirectRegionArea& area : include) {
            includeAreas.Add(&area);
        }
        for (const CIndirectRegionArea& area : exclude) {
            excludeAreas.Add(&area);
        }
        CRegionFormerParameters parameters;
        parameters.resolution = resolution;
        parameters.letterHeight = letterHeight;
        parameters.baseRegion = &base;
        parameters.includeObjects = &includeAreas;
        parameters.excludeObjects = &excludeAreas;
        Rgn::CRegion result;
        return CRegionFormer(parameters).FormRegion(result, 0, tight);
    }
};

CIndirectRegionArea RectArea(int left, int top, int right, int bottom) {
    return CIndirectRegionArea(Rgn::CRegion(OxObj::CRect(left, top, right, bottom)));
}

int StepsOf(const CBorderProfile& border) {
    int steps = 0;
    for (int i = border.Start() + 1; i < border.End(); i++) {
        steps += border[i] != border[i - 1] ? 1 : 0;
    }
    return steps;
}

} // namespace

TEST(RegionFormer, StaircaseStaysInsideTheBand) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 300; trial++) {
        const int length = 1 + static_cast<int>(random() % 12);
        std::vector<int> a(length);
        std::vector<int> b(length);
        int centre = 20;
        for (int i = 0; i < length; i++) {
            // Neighbouring bands overlap: the centre moves less than the half widths.
            centre += static_cast<int>(random() % 3) - 1;
            a[i] = centre - 1 - static_cast<int>(random() % 3);
            b[i] = centre + static_cast<int>(random() % 3);
        }
        CBorderProfile outer(100, 100 + length, 0);
        CBorderProfile inner(100, 100 + length, 0);
        for (int i = 0; i < length; i++) {
            outer[100 + i] = a[i];
            inner[100 + i] = b[i];
        }
        for (bool mirrored : {false, true}) {
            const CBorderProfile border = ChooseStaircase(outer, inner, mirrored, 0, true);
            for (int i = 0; i < length; i++) {
                ASSERT_GE(border[100 + i], a[i]) << "trial " << trial;
                ASSERT_LE(border[100 + i], b[i]) << "trial " << trial;
            }
        }
    }
}

TEST(RegionFormer, StaircaseStepsOnlyWhereTheBandForcesIt) {
    struct Case {
        std::vector<int> a;
        std::vector<int> b;
        int steps;
    };
    const Case cases[] = {
            {{0, 0, 0, 0}, {2, 5, 5, 2}, 0},
            {{0, 0, 5, 5}, {2, 2, 7, 7}, 1},
    };
    for (const Case& c : cases) {
        const int length = static_cast<int>(c.a.size());
        CBorderProfile outer(0, length, 0);
        CBorderProfile inner(0, length, 0);
        for (int i = 0; i < length; i++) {
            outer[i] = c.a[i];
            inner[i] = c.b[i];
        }
        for (bool mirrored : {false, true}) {
            EXPECT_EQ(StepsOf(ChooseStaircase(outer, inner, mirrored, 0, true)), c.steps);
        }
    }
}

// A new value is priced from the values of the previous position that reach into
// its band, so a step that could wait for a later position is sometimes taken early:
// here 3 steps where 2 would do (4, 4, 10, 10, 12 for instance).
TEST(RegionFormer, StaircaseKeepsTheStepsItsLevelsGive) {
    const std::vector<int> a = {0, 3, 6, 9, 12};
    const std::vector<int> b = {4, 7, 10, 13, 16};
    CBorderProfile outer(0, 5, 0);
    CBorderProfile inner(0, 5, 0);
    for (int i = 0; i < 5; i++) {
        outer[i] = a[i];
        inner[i] = b[i];
    }
    const CBorderProfile border = ChooseStaircase(outer, inner, false, 0, true);
    const std::vector<int> expected = {3, 3, 6, 9, 12};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(border[i], expected[i]) << i;
    }
}

// Include objects on the steps of a drawn base region: the loose form follows the
// steps out to the base region. The tight form needs no step on the left and bottom
// and steps with the objects on the top and right; where the right side's bands of
// two rows do not meet, both rows share one band, so each step comes one row late and
// the include object is added back whole beside it.
TEST(RegionFormer, DrawnStaircaseOfIncludeObjects) {
    CRequest request;
    request.letterHeight = 2;
    request.base = Drawn({
            "######..............",
            "######..............",
            "##########..........",
            "##########..........",
            "##############......",
            "##############......",
    });
    request.include.push_back(RectArea(4, 0, 6, 2));
    request.include.push_back(RectArea(8, 2, 10, 4));
    request.include.push_back(RectArea(12, 4, 14, 6));
    EXPECT_TRUE(request.Form(false).IsEqual(request.base));
    const Rgn::CRegion tight = Drawn({
            "....##..............",
            "....##..............",
            "....##..##..........",
            "....######..........",
            "....######..##......",
            "....##########......",
    });
    EXPECT_TRUE(request.Form(true).IsEqual(tight));
}

TEST(RegionFormer, StaircaseLeansToLowOrMirroredHighValues) {
    CBorderProfile outer(0, 4, 2);
    CBorderProfile inner(0, 4, 6);
    EXPECT_EQ(ChooseStaircase(outer, inner, false, 0, true)[3], 2);
    EXPECT_EQ(ChooseStaircase(outer, inner, true, 0, true)[3], 6);
    // One position only: the border still gets its value.
    CBorderProfile single(5, 6, 3);
    CBorderProfile singleInner(5, 6, 8);
    EXPECT_EQ(ChooseStaircase(single, singleInner, false, 0, true)[5], 3);
    EXPECT_EQ(ChooseStaircase(single, singleInner, true, 0, true)[5], 8);
}

TEST(RegionFormer, NoIncludeObjectsGiveEmptyRegion) {
    CRequest request;
    request.base = Rgn::CRegion(OxObj::CRect(0, 0, 100, 100));
    EXPECT_TRUE(request.Form(false).IsEmpty());
}

TEST(RegionFormer, LooseFormReachesBaseAndTightHugsIncludeObject) {
    CRequest request;
    request.base = Rgn::CRegion(OxObj::CRect(0, 0, 200, 200));
    request.include.push_back(RectArea(80, 80, 120, 110));
    EXPECT_TRUE(request.Form(false).IsEqual(request.base));
    EXPECT_TRUE(request.Form(true).IsEqual(Rgn::CRegion(OxObj::CRect(80, 80, 120, 110))));
}

TEST(RegionFormer, ExcludeOverlappingIncludeKeepsTheOverlap) {
    CRequest request;
    request.base = Rgn::CRegion(OxObj::CRect(0, 0, 100, 100));
    request.include.push_back(RectArea(20, 20, 60, 60));
    request.exclude.push_back(RectArea(50, 50, 90, 90));
    const Rgn::CRegion formed = request.Form(false);
    EXPECT_TRUE(formed.ContainsRect(OxObj::CRect(20, 20, 60, 60)));
    EXPECT_FALSE(formed.IntersectsRect(OxObj::CRect(60, 60, 90, 90)));
}

// A base region drawn as a step: the loose form stays inside it, keeps the include
// objects and reaches the base region's sides away from the step.
TEST(RegionFormer, DrawnBaseRegionIsFollowed) {
    CRequest request;
    request.letterHeight = 2;
    request.base = Drawn({
            "##########..........",
            "##########..........",
            "##########..........",
            "####################",
            "####################",
            "####################",
    });
    request.include.push_back(RectArea(2, 1, 4, 2));
    request.include.push_back(RectArea(14, 4, 16, 5));
    const Rgn::CRegion formed = request.Form(false);
    EXPECT_TRUE(request.base.Contains(formed));
    EXPECT_TRUE(formed.ContainsRect(OxObj::CRect(0, 0, 10, 3)));
    EXPECT_TRUE(formed.ContainsRect(OxObj::CRect(0, 4, 20, 6)));
}

TEST(RegionFormer, OneRowBaseRegionKeepsItsIncludeObjects) {
    CRequest request;
    request.base = Drawn({"..############.."});
    request.include.push_back(RectArea(4, 0, 8, 1));
    EXPECT_TRUE(request.Form(false).IsEqual(request.base));
    EXPECT_TRUE(request.Form(true).IsEqual(Rgn::CRegion(OxObj::CRect(4, 0, 8, 1))));
    CRequest column;
    column.base = Rgn::CRegion(OxObj::CRect(3, 0, 4, 20));
    column.include.push_back(RectArea(3, 5, 4, 9));
    EXPECT_TRUE(column.Form(false).IsEqual(column.base));
}

TEST(RegionFormer, EmptyBaseRegionIsInternalError) {
    Rgn::CRegion empty;
    CRegionFormerParameters parameters;
    parameters.baseRegion = &empty;
    EXPECT_NE(InternalErrorSourceOf([&] { CRegionFormer former(parameters); }), "");
    EXPECT_NE(InternalErrorSourceOf([] { CBorderProfile profile(5, 5, 0); }), "");
}
