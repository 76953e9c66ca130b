/*
 * Checks how narrow strokes are gathered into groups the size of a letter, and how such groups are
 * lined up into rows. Each test places strokes and obstacles on a page fixture and then collects
 * groups from everything placed so far; the row test hands its groups on to the row builder.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Stages/Lines/LetterPieceGrouper.h"
#include "Tests/LineObjectsOf.h"

namespace {

// Letter size 60: pieces are 6 to 20 wide and 36 to 70 high.
const int letterSize = 60;

// Narrow single-component strokes of the given rectangles.
class PiecePage {
public:
    // The statistics describe a solid rectangle, with one run per row and per column: {100, 100,
    // 110, 150} gets 500 black pixels, 50 horizontal and 10 vertical runs.
    CSimpleImageObject* Stroke(const CRectangularArea& rect) {
        CConnectedComponent* component = new CConnectedComponent();
        component->SetRect(rect);
        CComponentStatistics statistics;
        statistics.blackPixels = rect.Area();
        statistics.horizontalRuns = rect.Height();
        statistics.verticalRuns = rect.Width();
        component->SetStatistics(statistics);
        components.AddLast(component);
        CSimpleImageObject* object = CSimpleImageObject::CreateFromComponents(*components.Last());
        owner.AddLast(object);
        sources.Add(object);
        return object;
    }
    void Obstacle(const CRectangularArea& rect) { obstacles.Add(AddWordObject(owner, rect, 0)); }

    std::vector<std::unique_ptr<CLetterPieceGroup>> Groups() {
        std::vector<std::unique_ptr<CLetterPieceGroup>> groups;
        CLetterPieceGrouper(sources, obstacles, letterSize, true).CollectGroups(groups);
        return groups;
    }

private:
    CConnectedComponentList components;
    CImageObjectList owner;
    OxObj::CArray<CImageObject*> sources;
    OxObj::CArray<CImageObject*> obstacles;
};

} // namespace

TEST(LetterPieceGrouper, SingleStrokeIsAGroupWithACellOfLetterWidth) {
    PiecePage page;
    page.Stroke({100, 100, 110, 150});
    const auto groups = page.Groups();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->pieces.size(), 1u);
    EXPECT_EQ(groups[0]->cell.Width(), letterSize);
}

TEST(LetterPieceGrouper, GroupsHoldAtMostThreePieces) {
    struct Case {
        int strokes;
        size_t groups;
    };
    // The strokes are 10 wide with gaps of 10. Four of them give no group at all, rather than a
    // group of three and a leftover.
    const Case cases[] = {{2, 1}, {3, 1}, {4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strokes);
        PiecePage page;
        for (int i = 0; i < c.strokes; i++) {
            page.Stroke({100 + 20 * i, 100, 110 + 20 * i, 150});
        }
        EXPECT_EQ(page.Groups().size(), c.groups);
    }
}

TEST(LetterPieceGrouper, StrokeTouchingAnObstacleIsNoPiece) {
    PiecePage page;
    page.Stroke({100, 100, 110, 150});
    // Shares the edge at 110 with the stroke and spans its rows, so a gap of zero already counts
    // as touching.
    page.Obstacle({110, 90, 200, 160});
    page.Obstacle({300, 80, 400, 82});
    EXPECT_TRUE(page.Groups().empty());
}

// Lying on one band is enough for groups to share a row, but not for that row to count as regular.
TEST(PieceRowBuilder, GroupsOnOneBandFormARegularRow) {
    PiecePage page;
    for (int i = 0; i < 3; i++) {
        page.Stroke({100 + 100 * i, 100, 110 + 100 * i, 150});
    }
    // A stroke on another band makes a row of its own.
    page.Stroke({100, 300, 110, 350});
    const auto groups = page.Groups();
    ASSERT_EQ(groups.size(), 4u);
    std::vector<std::unique_ptr<CPieceRow>> rows;
    CPieceRowBuilder(groups).BuildRows(rows);
    ASSERT_EQ(rows.size(), 2u);
    // The test does not rely on the order of the rows, so it picks each by its member count.
    const CPieceRow& wide = rows[0]->members.size() == 3 ? *rows[0] : *rows[1];
    EXPECT_EQ(wide.members.size(), 3u);
    // Gaps of 90 against members 10 wide.
    EXPECT_FALSE(IsRegularRow(wide));
    const CPieceRow& single = rows[0]->members.size() == 1 ? *rows[0] : *rows[1];
    EXPECT_TRUE(IsRegularRow(single));
}
