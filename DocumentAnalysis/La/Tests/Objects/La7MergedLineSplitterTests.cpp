/*
 * Draws a small picture of four text lines that touch, wraps it in one fragment object and lets
 * the merged line splitter take it apart. The object's statistics are counted from the same
 * picture that becomes the run-length image, so the splitter sees matching data. A successful
 * split replaces the fragment in the list it is linked in; a refused one leaves list and object as
 * they were.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Legacy/La7/GlobalContextScope.h"
#include "Legacy/La7/MergedLineSplitter.h"
#include "Tests/ObjectRectsOf.h"
#include "Tests/RLEPictures.h"

namespace {

// Black pixels, row runs and column runs of a picture's rectangle.
CComponentStatistics StatisticsOf(const TPicture& picture, const CRectangularArea& rect) {
    // The rectangle excludes its right and bottom edges and must lie inside the picture. A run
    // begins at a black pixel whose left or upper neighbour is white or outside the rectangle.
    // Testing the edge first also keeps the index x - 1 or y - 1 from falling below zero.
    CComponentStatistics statistics;
    for (int y = rect.top; y < rect.bottom; y++) {
        for (int x = rect.left; x < rect.right; x++) {
            if (picture[y][x] != '#') {
                continue;
            }
            statistics.blackPixels++;
            statistics.horizontalRuns += (x == rect.left || picture[y][x - 1] != '#') ? 1 : 0;
            statistics.verticalRuns += (y == rect.top || picture[y - 1][x] != '#') ? 1 : 0;
        }
    }
    return statistics;
}

// Four lines of small print 8 rows high, 2 rows apart, at (10, 10): a stroke in every
// third column, and the lines touching through two strokes across the gaps.
TPicture TouchingLines() {
    TPicture picture(60, std::string(150, '.'));
    // Four lines of 8 rows and three gaps of 2 make 38 rows. Rows 8 and 9 of each ten are gap
    // rows, where only the strokes at columns 0 and 60 go on, enough to connect the lines.
    for (int y = 0; y < 38; y++) {
        const bool gapRow = y % 10 >= 8;
        for (int x = 0; x < 120; x += 3) {
            if (!gapRow || x == 0 || x == 60) {
                picture[10 + y][10 + x] = '#';
            }
        }
    }
    return picture;
}

class La7MergedLineSplitter : public testing::Test {
protected:
    LA7::CGlobalContextScope context{150};
    // The image is built from the picture, so the picture has to be declared before it.
    const TPicture picture = TouchingLines();
    const OxObj::CPtr<CRLEImageBody> image = BodyOf(picture);
    const CRectangularArea fragmentRect{10, 10, 130, 48};
    CImageObjectList separators;

    COldImageObject* Fragment(std::uint32_t classBits) {
        auto* fragment = new COldImageObject(fragmentRect);
        fragment->ClassBitsForUpdate() = classBits;
        fragment->SetStatistics(StatisticsOf(picture, fragmentRect));
        return fragment;
    }
};

} // namespace

TEST_F(La7MergedLineSplitter, TouchingLinesOfSmallPrintBecomeOneObjectEach) {
    CImageObjectList objects;
    COldImageObject* fragment = Fragment(0x800);
    objects.AddLast(fragment);
    LA7::CMergedLineSplitter splitter(*image, false);
    // TrySplit gets no object list, only the fragment, so the fragment must be linked in one
    // beforehand for the pieces to appear there.
    ASSERT_TRUE(splitter.TrySplit(fragment, separators));
    // The pieces leave out the gap rows but keep the fragment's full width up to 130, although the
    // last stroke is at column 127.
    EXPECT_EQ(RectsOf(objects), (std::vector<CRectangularArea>{
                                        {10, 10, 130, 18}, {10, 20, 130, 28}, {10, 30, 130, 38}, {10, 40, 130, 48}}));
    const CComponentStatistics whole = StatisticsOf(picture, fragmentRect);
    for (const CImageObject* piece = objects.First(); piece != nullptr; piece = CImageObjectList::Next(piece)) {
        const auto& old = static_cast<const COldImageObject&>(*piece);
        EXPECT_EQ(static_cast<std::uint32_t>(old.ClassBits()), 0x1000u | 0x800u | 0x80u);
        // The pixels are shared out evenly and not counted again. The whole has 32 x 40 + 6 x 2 =
        // 1292 black pixels, a quarter of which is 323, while a line by itself has 320.
        EXPECT_EQ(old.Statistics().blackPixels, whole.blackPixels / 4);
    }
}

TEST_F(La7MergedLineSplitter, LinesAndFragmentsUnderARuleStayWhole) {
    struct Case {
        const char* name;
        std::uint32_t classBits;
        CRectangularArea rule;
    };
    // The rule at rows 28 to 30 lies exactly in the gap between the second and third lines and
    // reaches past the fragment on both sides. An empty rectangle means that no rule is added.
    const Case cases[] = {
            {"a line already", 0x800 | 0x2000, {}},
            {"crossed by a horizontal rule", 0x800, {0, 28, 140, 30}},
            {"no fragment", 0x1000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImageObjectList rules;
        if (!c.rule.IsEmpty()) {
            auto* rule = new COldImageObject(c.rule);
            rule->ClassBitsForUpdate() = 0x4;
            rules.AddLast(rule);
        }
        CImageObjectList objects;
        COldImageObject* fragment = Fragment(c.classBits);
        objects.AddLast(fragment);
        LA7::CMergedLineSplitter splitter(*image, false);
        EXPECT_FALSE(splitter.TrySplit(fragment, rules));
        EXPECT_EQ(RectsOf(objects), (std::vector<CRectangularArea>{fragmentRect}));
    }
}
