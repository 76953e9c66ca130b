#include <gtest/gtest.h>

#include <vector>

#include "Legacy/La7Pictures/BoxesBuilder.h"
#include "TestSupport/InternalErrorCatcher.h"

namespace {

// Rules three pixels thick, drawn as rectangles of old objects.
struct CRules {
    CImageObjectList owned;
    OxObj::CArray<const COldImageObject*> horizontal;
    OxObj::CArray<const COldImageObject*> vertical;

    void Horizontal(int y, int left, int right) { horizontal.Add(Add(CRectangularArea(left, y, right, y + 3))); }
    void Vertical(int x, int top, int bottom) { vertical.Add(Add(CRectangularArea(x, top, x + 3, bottom))); }
    // A closed frame of four rules.
    void Frame(int left, int top, int right, int bottom) {
        Horizontal(top, left, right);
        Horizontal(bottom - 3, left, right);
        Vertical(left, top, bottom);
        Vertical(right - 3, top, bottom);
    }
    const COldImageObject* Add(const CRectangularArea& rect) {
        auto* rule = new COldImageObject(rect);
        owned.AddLast(rule);
        return rule;
    }
};

struct CFound {
    std::vector<CRectangularArea> boxes;
    std::vector<CRectangularArea> gridBoxes;
};

CFound Find(const CRules& rules) {
    OxObj::CArray<CRectangularArea> boxes;
    OxObj::CArray<CRectangularArea> gridBoxes;
    LA7::CBoxesBuilder(rules.horizontal, rules.vertical).Run(boxes, gridBoxes);
    return CFound{std::vector<CRectangularArea>(boxes.begin(), boxes.end()),
                  std::vector<CRectangularArea>(gridBoxes.begin(), gridBoxes.end())};
}

std::vector<LA7::CSeparatorLine> Positions(const std::vector<int>& starts) {
    std::vector<LA7::CSeparatorLine> lines;
    for (int start : starts) {
        lines.push_back(LA7::CSeparatorLine{start, start + 2, {}});
    }
    return lines;
}

} // namespace

TEST(La7BoxesBuilder, AFrameOfFourRulesIsOneBoxBetweenTheRuleCentres) {
    CRules rules;
    rules.Frame(100, 100, 300, 303);
    const CFound found = Find(rules);
    ASSERT_EQ(found.boxes.size(), 1u);
    EXPECT_EQ(found.boxes[0], CRectangularArea(101, 101, 298, 301));
    EXPECT_TRUE(found.gridBoxes.empty());
}

TEST(La7BoxesBuilder, TooFewLinesInEitherDirectionGiveNoBoxes) {
    CRules oneHorizontal;
    oneHorizontal.Horizontal(100, 100, 300);
    oneHorizontal.Vertical(100, 100, 300);
    oneHorizontal.Vertical(300, 100, 300);
    CRules noVertical;
    noVertical.Horizontal(100, 100, 300);
    noVertical.Horizontal(300, 100, 300);
    for (const CRules* rules : {&oneHorizontal, &noVertical}) {
        const CFound found = Find(*rules);
        EXPECT_TRUE(found.boxes.empty());
        EXPECT_TRUE(found.gridBoxes.empty());
    }
}

TEST(La7BoxesBuilder, LargeClustersAreGridsAndSmallOnesAreBoxes) {
    // A table of 2 x 2 cells: four touching boxes, a grid.
    CRules table;
    for (int at : {100, 200, 300}) {
        table.Horizontal(at, 100, 303);
        table.Vertical(at, 100, 303);
    }
    const CFound grid = Find(table);
    EXPECT_TRUE(grid.boxes.empty());
    EXPECT_EQ(grid.gridBoxes.size(), 4u);

    // Three boxes side by side stay boxes.
    CRules row;
    row.Horizontal(100, 100, 403);
    row.Horizontal(200, 100, 403);
    for (int x : {100, 200, 300, 400}) {
        row.Vertical(x, 100, 203);
    }
    const CFound three = Find(row);
    EXPECT_EQ(three.boxes.size(), 3u);
    EXPECT_TRUE(three.gridBoxes.empty());
}

TEST(La7BoxesBuilder, ABoxNestedInAnotherIsASingleBoxToo) {
    CRules rules;
    rules.Frame(100, 100, 500, 503);
    rules.Frame(200, 200, 300, 303);
    const CFound found = Find(rules);
    ASSERT_EQ(found.boxes.size(), 2u);
    EXPECT_EQ(found.boxes[0], CRectangularArea(101, 101, 498, 501));
    EXPECT_EQ(found.boxes[1], CRectangularArea(201, 201, 298, 301));
    EXPECT_TRUE(found.gridBoxes.empty());
}

TEST(La7BoxesBuilder, AFrameNoWiderThanADoubleEdgeIsNoBox) {
    CRules rules;
    rules.Frame(100, 100, 300, 303);
    // A second pair of vertical rules 10 pixels apart makes a sliver inside the frame.
    rules.Vertical(150, 100, 303);
    rules.Vertical(160, 100, 303);
    const CFound found = Find(rules);
    for (const CRectangularArea& box : found.boxes) {
        EXPECT_GT(box.Width(), 10);
    }
    // The sliver's sides stay free: the parts left and right of it are still boxes.
    EXPECT_EQ(found.boxes.size(), 2u);
}

TEST(La7BoxesBuilder, AWideGapNeedsFourFifthsOfItsLengthCovered) {
    // Centres 40 apart (positions 0..2 and 40..42): 33 pixels of rule between the two
    // cover the gap, 32 do not.
    const std::vector<LA7::CSeparatorLine> positions = Positions({0, 40});
    struct Case {
        int length;
        bool covered;
    };
    for (const Case& c : {Case{33, true}, Case{32, false}}) {
        SCOPED_TRACE(c.length);
        const std::vector<LA7::CSeparatorRect> pieces{LA7::CSeparatorRect{0, 3, 2, 2 + c.length}};
        const std::vector<bool> flags = LA7::CBoxesBuilder::CoverGaps(pieces, positions);
        ASSERT_EQ(flags.size(), 1u);
        EXPECT_EQ(flags[0], c.covered);
    }
}

TEST(La7BoxesBuilder, ANarrowGapBetweenDoubleRulesInheritsTheCoverOfItsNeighbour) {
    CRules rules;
    // A frame whose left edge is drawn twice, 6 pixels apart, the inner rule only at
    // the top; the top and bottom rules stop short of the outer rule, so only the
    // coverage of the wide gap beside them closes the frame on the outer rule.
    rules.Horizontal(100, 118, 300);
    rules.Horizontal(300, 118, 300);
    rules.Vertical(100, 100, 303);
    rules.Vertical(106, 100, 150);
    rules.Vertical(297, 100, 303);
    const CFound found = Find(rules);
    ASSERT_EQ(found.boxes.size(), 1u);
    EXPECT_EQ(found.boxes[0], CRectangularArea(101, 101, 298, 301));
}

TEST(La7BoxesBuilder, MisuseIsAnInternalError) {
    CRules rules;
    rules.Frame(100, 100, 300, 303);
    OxObj::CArray<CRectangularArea> boxes;
    OxObj::CArray<CRectangularArea> gridBoxes;
    boxes.Add(CRectangularArea(0, 0, 1, 1));
    EXPECT_EQ(
            InternalErrorSourceOf([&] { LA7::CBoxesBuilder(rules.horizontal, rules.vertical).Run(boxes, gridBoxes); }),
            "BoxesBuilder");
    EXPECT_EQ(InternalErrorSourceOf([] { LA7::CBoxesBuilder::CoverGaps({}, Positions({0, 40})); }), "BoxesBuilder");
}
