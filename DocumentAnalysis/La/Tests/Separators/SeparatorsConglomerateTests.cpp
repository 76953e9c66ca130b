/*
 * Tests how CSeparatorsConglomerate gathers separators, joins collinear pieces and records which
 * horizontal and vertical ones touch. Separators are added with their tolerances first, and
 * Connect then does the joining, so counts and connections are read after it. From there the tests
 * prune weakly connected separators or split the set into connected parts, both of which change
 * the conglomerate itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Core/Objects/QualifiedImageObject.h"
#include "Stages/Separators/SeparatorsConglomerate.h"

namespace {

// Separator objects owned by the test.
struct CRules {
    // Keeps the separators while a conglomerate works with plain pointers to them. The tests
    // declare CRules before the conglomerate, so the conglomerate is destroyed first.
    CImageObjectList owner;
    CImageObject* Add(int left, int top, int right, int bottom, bool vertical) {
        CBlackSeparatorImageObject* rule = new CBlackSeparatorImageObject();
        rule->SetRect(CRectangularArea(left, top, right, bottom));
        rule->SetFlags(vertical ? ImageObjectVerticalFlag : 0);
        owner.AddLast(rule);
        return rule;
    }
    // A frame of four rules meeting at the corners.
    void Frame(CSeparatorsConglomerate& c, int left, int top, int right, int bottom, int tolerance) {
        c.AddSeparator(Add(left, top, right, top + 3, false), tolerance, 0);
        c.AddSeparator(Add(left, bottom - 3, right, bottom, false), tolerance, 0);
        c.AddSeparator(Add(left, top, left + 3, bottom, true), tolerance, 0);
        c.AddSeparator(Add(right - 3, top, right, bottom, true), tolerance, 0);
    }
};

} // namespace

TEST(SeparatorsConglomerate, CollinearPiecesJoinBelowTheTolerance) {
    struct Case {
        const char* name;
        int gap;
        int expectedCount;
    };
    const Case cases[] = {{"5 apart with tolerance 6", 5, 1}, {"6 apart: the test is strict", 6, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRules rules;
        CSeparatorsConglomerate conglomerate;
        conglomerate.AddSeparator(rules.Add(0, 10, 100, 13, false), 6, 0);
        // Starts at 105 or 106 after a piece ending at 100. With tolerance 6 a gap of 5 passes and
        // a gap of 6 does not, because the gap must be smaller than the tolerance.
        conglomerate.AddSeparator(rules.Add(100 + c.gap, 10, 200, 13, false), 6, 0);
        conglomerate.Connect();
        ASSERT_EQ(conglomerate.GetHorzCount(), c.expectedCount);
        if (c.expectedCount == 1) {
            EXPECT_EQ(conglomerate.GetHorzSeparator(0)->separators.Size(), 2);
            EXPECT_EQ(conglomerate.GetHorzSeparator(0)->rect, CRectangularArea(0, 10, 200, 13));
        }
    }
    // Three pieces in any order make one.
    CRules rules;
    // The first two pieces added are 110 apart and can meet only through the third, which leaves a
    // gap of 5 on either side.
    CSeparatorsConglomerate conglomerate;
    conglomerate.AddSeparator(rules.Add(210, 10, 300, 13, false), 6, 0);
    conglomerate.AddSeparator(rules.Add(0, 10, 100, 13, false), 6, 0);
    conglomerate.AddSeparator(rules.Add(105, 10, 205, 13, false), 6, 0);
    conglomerate.Connect();
    ASSERT_EQ(conglomerate.GetHorzCount(), 1);
    EXPECT_EQ(conglomerate.GetHorzSeparator(0)->separators.Size(), 3);
}

TEST(SeparatorsConglomerate, FrameConnectionsPruningAndCommonConnections) {
    CRules rules;
    CSeparatorsConglomerate conglomerate;
    rules.Frame(conglomerate, 100, 100, 500, 400, 5);
    conglomerate.Connect();
    ASSERT_EQ(conglomerate.GetHorzCount(), 2);
    ASSERT_EQ(conglomerate.GetVertCount(), 2);
    // Each horizontal rule meets the left and the right vertical rule, hence two connections.
    EXPECT_EQ(conglomerate.GetHorzConnectionCount(0), 2);
    EXPECT_EQ(conglomerate.GetHorzConnectionCount(1), 2);
    // The bits are indices of vertical separators: 0 and 1 are the two sides that both horizontal
    // rules touch.
    OxObj::CDynamicBitSet common;
    conglomerate.GetCommonHorzConnections(0, 1, common);
    EXPECT_TRUE(common.Has(0));
    EXPECT_TRUE(common.Has(1));
    EXPECT_EQ(common.Count(), 2);
    // The argument is the least number of connections a separator needs to stay. All four have
    // exactly 2, so 2 removes nothing and 3 empties the conglomerate.
    conglomerate.RemoveWeaklyConnected(2);
    EXPECT_EQ(conglomerate.GetHorzCount() + conglomerate.GetVertCount(), 4);
    conglomerate.RemoveWeaklyConnected(3);
    EXPECT_EQ(conglomerate.GetHorzCount() + conglomerate.GetVertCount(), 0);
}

TEST(SeparatorsConglomerate, NearTouchAndConnectedParts) {
    struct Case {
        const char* name;
        int stopAbove;
        int expectedConnections;
    };
    // A vertical rule stopping above a horizontal one, along tolerance 5.
    const Case cases[] = {{"4 pixels above: connected", 4, 1}, {"5 pixels above: not", 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRules rules;
        CSeparatorsConglomerate conglomerate;
        conglomerate.AddSeparator(rules.Add(0, 200, 400, 203, false), 5, 0);
        // The rule ends at 196 or 195 above the horizontal one at 200. As with collinear pieces, a
        // distance equal to the tolerance of 5 is already too far.
        conglomerate.AddSeparator(rules.Add(100, 0, 103, 200 - c.stopAbove, true), 5, 0);
        conglomerate.Connect();
        EXPECT_EQ(conglomerate.GetHorzConnectionCount(0), c.expectedConnections);
    }
    // A frame and a lone rule: two parts; an empty conglomerate gives none.
    CRules rules;
    CSeparatorsConglomerate conglomerate;
    rules.Frame(conglomerate, 100, 100, 500, 400, 5);
    // Lies 200 pixels right of the frame and 300 below it, far beyond the tolerance, so it forms a
    // part of its own.
    conglomerate.AddSeparator(rules.Add(700, 700, 900, 703, false), 5, 0);
    conglomerate.Connect();
    OxObj::CArray<CSeparatorsConglomerate*> parts;
    conglomerate.SplitIntoConnectedParts(parts);
    ASSERT_EQ(parts.Size(), 2);
    // The parts come back as raw pointers that the caller must delete. The unique_ptrs take them
    // over, and parts stays usable below while owned is alive.
    std::vector<std::unique_ptr<CSeparatorsConglomerate>> owned(parts.begin(), parts.end());
    EXPECT_EQ(parts[0]->GetHorzCount() + parts[0]->GetVertCount() + parts[1]->GetHorzCount() + parts[1]->GetVertCount(),
              5);
    // Splitting moves the separators out: the parts hold all 4 + 1 of them and the source is left
    // empty, which also sets up the empty case that follows.
    EXPECT_EQ(conglomerate.GetHorzCount() + conglomerate.GetVertCount(), 0);
    OxObj::CArray<CSeparatorsConglomerate*> none;
    conglomerate.SplitIntoConnectedParts(none);
    EXPECT_EQ(none.Size(), 0);
}
