/*
 * Feeds rectangles of text lines to the white separator extractor and compares the gaps it reports
 * with the gutters laid out between the columns. The lines go through a fixture that sorts them by
 * left edge, which the extractor demands, and a helper that checks the kind, direction and quality
 * of each result before handing back its rectangle. The last test measures word and line gaps on
 * the same kind of sorted array.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Core/Objects/QualifiedImageObject.h"
#include "Stages/Separators/PageSpacing.h"
#include "Stages/Separators/WhiteSeparatorExtractor.h"
#include "TestSupport/InternalErrorCatcher.h"

namespace {

// Line rectangles as the extractor's objects, kept by the fixture and sorted by left.
struct CLineRects {
    CImageObjectList owner;
    OxObj::CArray<CImageObject*> objects;
    // Obstacles for the extractor. They are not put into the owner list, so a test that adds one
    // keeps the object alive itself.
    OxObj::CArray<CImageObject*> anchors;

    void Add(int left, int top, int right, int bottom) {
        CImageObject* line = new CAnchorImageObject(CRectangularArea(left, top, right, bottom));
        owner.AddLast(line);
    }
    // A column of lines 20 high, 40 apart.
    void Column(int left, int right, int top, int count) {
        for (int i = 0; i < count; i++) {
            Add(left, top + 40 * i, right, top + 40 * i + 20);
        }
    }
    // Refills the same member array on each call and returns a reference to it, so an array
    // obtained earlier changes with a later call. Lines with equal left edges keep the order in
    // which they were added.
    OxObj::CArray<CImageObject*>& Sorted() {
        std::vector<CImageObject*> all;
        for (CImageObject* o = owner.First(); o != nullptr; o = CImageObjectList::Next(o)) {
            all.push_back(o);
        }
        std::stable_sort(all.begin(), all.end(),
                         [](const CImageObject* a, const CImageObject* b) { return a->left < b->left; });
        objects.SetSize(0);
        for (CImageObject* o : all) {
            objects.Add(o);
        }
        return objects;
    }
};

std::vector<CRectangularArea> Extract(CLineRects& lines) {
    CWhiteSeparatorExtractor extractor(lines.Sorted(), lines.anchors, 300, 20, -1, -1);
    CImageObjectList output;
    extractor.Extract(output);
    std::vector<CRectangularArea> found;
    for (const CImageObject* o = output.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        EXPECT_EQ(o->Kind(), IOK_WhiteSeparator);
        EXPECT_TRUE(o->IsVertical());
        EXPECT_GE(static_cast<const CQualifiedImageObject*>(o)->Quality(), 512);
        // The rectangle is copied out because the output list ends with this function.
        found.push_back(o->Rect());
    }
    return found;
}

} // namespace

TEST(WhiteSeparatorExtractor, GutterBetweenTwoColumnsIsOneSeparator) {
    CLineRects lines;
    lines.Column(100, 900, 100, 20);
    lines.Column(960, 1700, 100, 20);
    const std::vector<CRectangularArea> found = Extract(lines);
    ASSERT_EQ(found.size(), 1u);
    // The gutter is the 60 pixels between 900 and 960. Its rows run from the first line's top at
    // 100 to the last line's bottom, 100 + 40 * 19 + 20 = 880; the white gaps between lines do not
    // add separators.
    EXPECT_EQ(found[0], CRectangularArea(900, 100, 960, 880));
}

// A rule standing in the gutter is an obstacle: the white separators lie beside it.
TEST(WhiteSeparatorExtractor, ARuleInTheGutterIsAnObstacle) {
    CLineRects lines;
    lines.Column(100, 900, 100, 20);
    lines.Column(960, 1700, 100, 20);
    // Leaves 20 free pixels on its left and 36 on its right, and the whole gutter above row 300
    // and below row 700.
    CAnchorImageObject rule(CRectangularArea(920, 300, 924, 700));
    lines.anchors.Add(&rule);
    const std::vector<CRectangularArea> found = Extract(lines);
    ASSERT_FALSE(found.empty());
    for (const CRectangularArea& r : found) {
        EXPECT_FALSE(r.Intersects(rule.Rect()));
        EXPECT_TRUE(r.left >= 900 && r.right <= 960);
    }
}

TEST(WhiteSeparatorExtractor, GapsThatAreNoGuttersGiveNothing) {
    struct Case {
        const char* name;
        std::vector<CRectangularArea> lines;
    };
    std::vector<CRectangularArea> low, oneSided;
    // Three lines per column: the region (100 high) is lower than Hmin (120).
    for (int i = 0; i < 3; i++) {
        low.push_back({100, 100 + 40 * i, 900, 120 + 40 * i});
        low.push_back({960, 100 + 40 * i, 1700, 120 + 40 * i});
    }
    // Text on the left only, and one small word far right: u / t is below 1/8.
    for (int i = 0; i < 20; i++) {
        // The same left column as in the gutter test, so the height is sufficient and only the
        // right side decides.
        oneSided.push_back({100, 100 + 40 * i, 900, 120 + 40 * i});
    }
    oneSided.push_back({1600, 100, 1620, 120});
    const Case cases[] = {{"lower than the minimum height", low}, {"text on one side only", oneSided}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLineRects lines;
        for (const CRectangularArea& r : c.lines) {
            lines.Add(r.left, r.top, r.right, r.bottom);
        }
        EXPECT_TRUE(Extract(lines).empty());
    }
}

TEST(WhiteSeparatorExtractor, SizesAndContractChecks) {
    CLineRects lines;
    lines.Add(10, 0, 20, 10);
    lines.Add(10, 20, 30, 30);
    lines.Add(15, 40, 20, 50);
    OxObj::CArray<CImageObject*>& sorted = lines.Sorted();
    CWhiteSeparatorExtractor extractor(sorted, lines.anchors, 300, 20, -1, -1);
    EXPECT_EQ(extractor.MinimumHeight(), 120);
    EXPECT_EQ(extractor.MinimumWidth(), 10);
    // The new factor acts on the existing extractor: a quarter of the size 20 gives 5, where the
    // default gave 10.
    extractor.SetWidthFactor(OxObj::rational(1, 4));
    EXPECT_EQ(extractor.MinimumWidth(), 5);
    EXPECT_EQ(InternalErrorSourceOf([&] { extractor.SetWidthFactor(OxObj::rational(-1, 4)); }),
              "WhiteSeparatorExtractor");
    // Each triple spoils one argument: a size of zero, or -2 in a place where the extractor above
    // accepted -1.
    for (const auto& sizes : std::vector<std::vector<int>>{{0, -1, -1}, {20, -2, -1}, {20, -1, -2}}) {
        EXPECT_EQ(InternalErrorSourceOf(
                          [&] { CWhiteSeparatorExtractor(sorted, lines.anchors, 300, sizes[0], sizes[1], sizes[2]); }),
                  "WhiteSeparatorExtractor");
    }
    OxObj::CArray<CImageObject*> unsorted;
    // Left edges 15 and then 10 break the ascending order, and the constructor itself reports it.
    unsorted.Add(sorted[2]);
    unsorted.Add(sorted[0]);
    EXPECT_EQ(InternalErrorSourceOf([&] { CWhiteSeparatorExtractor(unsorted, lines.anchors, 300, 20, -1, -1); }),
              "WhiteSeparatorExtractor");
}

TEST(PageSpacing, MediansOfTheNearestGapsInRange) {
    CLineRects lines;
    // Words 40 high, 20 apart along the lines, lines 30 apart.
    for (int row = 0; row < 3; row++) {
        for (int word = 0; word < 4; word++) {
            lines.Add(100 + 120 * word, 100 + 70 * row, 200 + 120 * word, 140 + 70 * row);
        }
    }
    OxObj::CArray<CImageObject*>& sorted = lines.Sorted();
    // Words are 100 wide at a step of 120, which leaves 20; rows are 40 high at a step of 70,
    // which leaves 30.
    EXPECT_EQ(EstimateWordSpacing(sorted, 40), 20);
    EXPECT_EQ(EstimateLineSpacing(sorted, 40), 30);
    // Gaps below S / 4 do not count, and two gaps make no typical value.
    EXPECT_EQ(EstimateWordSpacing(sorted, 100), -1);
    CLineRects two;
    two.Add(0, 0, 10, 10);
    two.Add(15, 0, 25, 10);
    two.Add(30, 0, 40, 10);
    // Both gaps are 5, above a quarter of 10, so it is their number and not their size that gives
    // -1.
    EXPECT_EQ(EstimateWordSpacing(two.Sorted(), 10), -1);
}
