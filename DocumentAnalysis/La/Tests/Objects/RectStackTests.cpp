/*
 * Checks the set operations, the smoothing of outlines, the queries and the clean-up of a stack of
 * rectangles, which holds at most one rectangle for any row and runs from top to bottom. Stacks
 * are built from literals, changed or queried, and copied out into a vector for comparison.
 * Rectangles are written as left, top, right, bottom, with the right column and bottom row
 * excluded, so two bands touch when the bottom of one equals the top of the next.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "Core/Objects/RectStack.h"

namespace {

using OxObj::CRect;

// The stacks in these tests list their rectangles from top to bottom without sharing rows, the
// order the sweeps and queries work in.
CRectStack StackOf(std::initializer_list<CRect> rects) {
    CRectStack stack;
    for (const CRect& rect : rects) {
        stack.Add(rect);
    }
    return stack;
}

std::vector<CRect> RectsOf(const CRectStack& stack) { return std::vector<CRect>(stack.begin(), stack.end()); }

} // namespace

TEST(RectStack, UnionAndIntersectionSweepTheRowBands) {
    struct Case {
        const char* name;
        CRectStack a, b;
        std::vector<CRect> united, common;
    };
    // The rows are split at each top and bottom of either stack. For the two squares the bands are
    // 0-5, 5-10 and 10-15, and the middle one spans from the smaller left, 0, to the larger right,
    // 20. As a band holds one rectangle, squares apart in columns are united across the space
    // between them, 0 to 30. In the last case rows 2-4 and 4-6 both come out as 0 to 40 and merge,
    // while their common parts differ in width and stay two.
    const Case cases[] = {
            {"overlapping squares",
             StackOf({{0, 0, 10, 10}}),
             StackOf({{5, 5, 20, 15}}),
             {{0, 0, 10, 5}, {0, 5, 20, 10}, {5, 10, 20, 15}},
             {{5, 5, 10, 10}}},
            {"apart in rows",
             StackOf({{0, 0, 10, 5}}),
             StackOf({{20, 8, 30, 12}}),
             {{0, 0, 10, 5}, {20, 8, 30, 12}},
             {}},
            {"equal touching bands merge", StackOf({{0, 0, 10, 5}}), StackOf({{0, 5, 10, 9}}), {{0, 0, 10, 9}}, {}},
            {"apart in columns", StackOf({{0, 0, 10, 10}}), StackOf({{20, 0, 30, 10}}), {{0, 0, 30, 10}}, {}},
            {"stack against stack",
             StackOf({{0, 0, 10, 4}, {0, 4, 30, 8}}),
             StackOf({{5, 2, 40, 6}}),
             {{0, 0, 10, 2}, {0, 2, 40, 6}, {0, 6, 30, 8}},
             {{5, 2, 10, 4}, {5, 4, 30, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRectStack united;
        united.Union(c.a, c.b);
        EXPECT_EQ(RectsOf(united), c.united);
        CRectStack common;
        common.Intersection(c.a, c.b);
        EXPECT_EQ(RectsOf(common), c.common);
        // The in-place forms give the same.
        CRectStack grown = c.a;
        // Works on a copy, as the intersection below needs the same stack unchanged.
        grown.UnionWith(c.b);
        EXPECT_EQ(RectsOf(grown), c.united);
        CRectStack cut = c.a;
        cut.IntersectInPlace(c.b);
        EXPECT_EQ(RectsOf(cut), c.common);
    }
}

TEST(RectStack, NotchesAreFilledAndBumpsCutUpToTheLimit) {
    struct Case {
        const char* name;
        bool fill;
        int limit;
        CRectStack stack;
        std::vector<CRect> expected;
    };
    // A notch is filled only as far as the neighbour that reaches out less: 80 between 100 and 90
    // becomes 90. A bump is cut back to the neighbour that reaches out more: 70 between 50 and 60
    // becomes 60. The limit is a height and is itself allowed, so a notch of 10 rows goes at 10
    // and stays at 9. Slabs lying together count as one notch: 60 and 70, 20 rows in all, both
    // become 90.
    const Case cases[] = {
            {"right notch filled to the lower neighbour",
             true,
             10,
             StackOf({{0, 0, 100, 10}, {0, 10, 80, 20}, {0, 20, 90, 30}}),
             {{0, 0, 100, 10}, {0, 10, 90, 20}, {0, 20, 90, 30}}},
            {"notch taller than the limit",
             true,
             9,
             StackOf({{0, 0, 100, 10}, {0, 10, 80, 20}, {0, 20, 90, 30}}),
             {{0, 0, 100, 10}, {0, 10, 80, 20}, {0, 20, 90, 30}}},
            {"limit 0 keeps touching rectangles",
             true,
             0,
             StackOf({{0, 0, 100, 10}, {0, 10, 80, 20}, {0, 20, 90, 30}}),
             {{0, 0, 100, 10}, {0, 10, 80, 20}, {0, 20, 90, 30}}},
            {"left notch",
             true,
             10,
             StackOf({{0, 0, 50, 10}, {20, 10, 50, 20}, {10, 20, 50, 30}}),
             {{0, 0, 50, 10}, {10, 10, 50, 20}, {10, 20, 50, 30}}},
            {"two-slab notch",
             true,
             20,
             StackOf({{0, 0, 100, 10}, {0, 10, 60, 20}, {0, 20, 70, 30}, {0, 30, 90, 40}}),
             {{0, 0, 100, 10}, {0, 10, 90, 20}, {0, 20, 90, 30}, {0, 30, 90, 40}}},
            {"left bump cut back",
             false,
             10,
             StackOf({{10, 0, 50, 10}, {0, 10, 50, 20}, {10, 20, 50, 30}}),
             {{10, 0, 50, 10}, {10, 10, 50, 20}, {10, 20, 50, 30}}},
            {"right bump cut back",
             false,
             10,
             StackOf({{0, 0, 50, 10}, {0, 10, 70, 20}, {0, 20, 60, 30}}),
             {{0, 0, 50, 10}, {0, 10, 60, 20}, {0, 20, 60, 30}}},
            {"the first rectangle is cut too",
             false,
             10,
             StackOf({{0, 0, 50, 10}, {20, 10, 50, 20}, {20, 20, 50, 30}}),
             {{20, 0, 50, 10}, {20, 10, 50, 20}, {20, 20, 50, 30}}},
            {"a low outline is no bump of itself",
             false,
             100,
             StackOf({{0, 0, 50, 10}, {20, 10, 40, 20}}),
             {{0, 0, 50, 10}, {20, 10, 40, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRectStack stack = c.stack;
        if (c.fill) {
            stack.FillNotches(c.limit);
        } else {
            stack.CutBumps(c.limit);
        }
        EXPECT_EQ(RectsOf(stack), c.expected);
    }
}

TEST(RectStack, QueriesFollowTheRowsTheStackCovers) {
    // Row 5 is covered by neither rectangle, so a rectangle from row 2 to 8 is not contained,
    // though both its ends are.
    const CRectStack gap = StackOf({{0, 0, 10, 5}, {0, 6, 10, 10}});
    EXPECT_FALSE(gap.ContainsRect(CRect(2, 2, 8, 8))); // spans the one-row gap
    EXPECT_TRUE(gap.ContainsRect(CRect(2, 6, 8, 9)));
    EXPECT_TRUE(gap.ContainsRect(CRect(4, 4, 4, 20))); // empty

    const CRectStack steps = StackOf({{5, 10, 50, 20}, {2, 20, 40, 30}});
    // Rows 12 to 25 meet both rectangles: the larger left is 5 and the smaller right is 40, so
    // columns 5 to 40 are covered in all these rows.
    EXPECT_EQ(steps.MaxLeftOver(12, 25), 5);
    EXPECT_EQ(steps.MinRightOver(12, 25), 40);
    // When some of the rows lie outside the stack, the extreme values take the place of an edge: a
    // left of INT_MAX and a right of INT_MIN leave no common columns.
    EXPECT_EQ(steps.MaxLeftOver(0, 15), INT_MAX);   // starts above the first rectangle
    EXPECT_EQ(steps.MinRightOver(12, 35), INT_MIN); // runs past the last one
    // The bottom has to lie strictly below row 20, so the first rectangle, ending at 20, is passed
    // over.
    EXPECT_EQ(steps.FirstEndingBelow(0, 20), 1);
    // No rectangle holds row 35, and the result is then the number of rectangles, 2, which must
    // not be used as an index.
    EXPECT_EQ(steps.IndexContainingY(0, 35), 2);
    // Each band is tested with its own columns: in rows 25 to 28 the stack ends at column 40,
    // although its bounding rectangle reaches 50.
    EXPECT_FALSE(steps.IntersectsRect(CRect(45, 25, 60, 28)));
    EXPECT_TRUE(steps.IntersectsRect(CRect(45, 12, 60, 28)));
    EXPECT_FALSE(steps.IntersectsRect(CRect(0, 30, 60, 40))); // touches the bottom only
    // Rows 15 to 20 share columns 5 to 10 with the first rectangle, rows 20 to 25 share columns 2
    // to 10 with the second: 25 + 40 = 65.
    EXPECT_EQ(steps.IntersectionArea(CRect(0, 15, 10, 25)), 5 * 5 + 8 * 5);
    EXPECT_EQ(steps.BoundingRect(), CRect(2, 10, 50, 30));
    EXPECT_EQ(steps.Area(), 450 + 380);
    EXPECT_EQ(CRectStack().BoundingRect(), CRect(0, 0, 0, 0));
}

TEST(RectStack, BuildingAndCleaningKeepTheStackSorted) {
    CRectStack appended;
    appended.Append(CRect(0, 0, 10, 5));
    appended.Append(CRect(0, 5, 10, 9)); // the same columns directly below: one taller rectangle
    EXPECT_EQ(RectsOf(appended), (std::vector<CRect>{{0, 0, 10, 9}}));

    CRectStack bridged = StackOf({{0, 0, 10, 5}, {20, 8, 30, 12}});
    // The empty rows 5 to 8 get a rectangle over the columns between the two, from the right of
    // the upper, 10, to the left of the lower, 20.
    bridged.Connect();
    EXPECT_EQ(RectsOf(bridged), (std::vector<CRect>{{0, 0, 10, 5}, {10, 5, 20, 8}, {20, 8, 30, 12}}));

    CRectStack clipped = StackOf({{0, 0, 10, 10}, {0, 10, 20, 20}, {0, 30, 5, 40}});
    // The rectangle starting at row 30 lies wholly outside and is removed; the others are cut at
    // rows 5 and 15.
    clipped.ClipY(5, 15);
    EXPECT_EQ(RectsOf(clipped), (std::vector<CRect>{{0, 5, 10, 10}, {0, 10, 20, 15}}));
    clipped.IntersectRect(CRect(0, 5, 10, 15)); // the cut pieces merge
    EXPECT_EQ(RectsOf(clipped), (std::vector<CRect>{{0, 5, 10, 15}}));
    clipped.IntersectRect(CRect(3, 3, 3, 3));
    EXPECT_TRUE(clipped.IsEmpty());

    CRectStack assigned;
    assigned.AssignClipped(StackOf({{0, 0, 10, 10}}), CRect(5, 5, 20, 20));
    EXPECT_EQ(RectsOf(assigned), (std::vector<CRect>{{5, 5, 10, 10}}));

    CRectStack merged = StackOf({{0, 0, 10, 5}, {0, 7, 10, 9}, {2, 9, 4, 9}});
    // The rectangle at row 9 has no height and other columns than its neighbour, so it has to go
    // before the merge can leave a single rectangle.
    merged.RemoveEmpty();
    merged.MergeAdjacent(); // merged across the gap too
    EXPECT_EQ(RectsOf(merged), (std::vector<CRect>{{0, 0, 10, 9}}));

    CRectStack trimmed = StackOf({{0, 0, 4, 3}, {0, 3, 50, 20}, {10, 20, 12, 25}});
    // Both ends go: the head is 4 wide and 3 high, the tail 2 wide and 5 high, against a body 50
    // wide.
    EXPECT_EQ(trimmed.TrimEnds(5, 10), 5);
    EXPECT_EQ(RectsOf(trimmed), (std::vector<CRect>{{0, 3, 50, 20}}));
    CRectStack tall = StackOf({{0, 0, 4, 30}, {0, 30, 50, 40}});
    tall.TrimEnds(5, 10); // the narrow head is too high to go
    EXPECT_EQ(tall.GetSize(), 2);
}
