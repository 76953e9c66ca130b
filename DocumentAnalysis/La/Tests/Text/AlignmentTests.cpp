#include <gtest/gtest.h>

#include "Stages/Paragraphs/Alignment.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "Tests/ModelObjectFixtures.h"

namespace {

// Lines of text height 20, 30 pixels apart.
class CAlignedLines {
public:
    CAlignedLines& Add(int left, int right) {
        lines.Add(objects.Line(words, top, top + 20, {left, right}));
        top += 30;
        return *this;
    }
    CQuality Quality(int type) const {
        CAlignment alignment(lines);
        return alignment.GetQuality(type);
    }

    OxObj::CArray<CLineDocumentModelObject*> lines;

private:
    CTestWords words;
    CTestModelObjects objects;
    int top = 100;
};

} // namespace

TEST(Alignment, RatesEachTypeOnTheEdgesItKeeps) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> edges;
        int type;
        int quality;
    };
    const Case cases[] = {
            {"two equal left edges, any right edges", {{100, 900}, {100, 400}}, 1, 1024},
            // Two lines: the right reference is the first line's right edge.
            {"two lines, right edge", {{100, 900}, {150, 500}}, 2, 512},
            {"indented first line, left", {{160, 900}, {100, 900}, {100, 900}, {100, 900}}, 1, 1024},
            {"indented first line, justified", {{160, 900}, {100, 900}, {100, 900}, {100, 900}}, 3, 1024},
            {"short last line, justified", {{100, 900}, {100, 900}, {100, 900}, {100, 400}}, 3, 1024},
            {"short last line, right", {{100, 900}, {100, 900}, {100, 900}, {100, 400}}, 2, 512},
            // Ten mean heights right of the reference: the line still counts 512.
            {"one outlier halves", {{100, 900}, {100, 900}, {100, 900}, {300, 900}}, 1, 512},
            {"centred lines", {{300, 700}, {200, 800}, {250, 750}}, 4, 1024},
            {"one centre far off", {{300, 700}, {200, 800}, {250, 750}, {600, 1000}}, 4, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAlignedLines lines;
        for (const auto& edge : c.edges) {
            lines.Add(edge.first, edge.second);
        }
        EXPECT_EQ(static_cast<int>(lines.Quality(c.type)), c.quality);
    }
}

TEST(Alignment, ASlopeBetweenTheInnerAndOuterCorners) {
    // Mean height 20: the left trapezoid is flat up to 10 pixels right of the
    // reference and falls to 160 (plus 1/128 of the distance to the middle line).
    CAlignedLines lines;
    lines.Add(100, 900).Add(100, 900).Add(100, 900).Add(150, 900);
    // The middle line of lines 2..4 is the third line; the last one is only 30 pixels
    // below it, too little to widen the corners.
    EXPECT_EQ(static_cast<int>(lines.Quality(1)), static_cast<int>(CQuality::FromRatio(160 - 50, 160 - 10)));
}

TEST(Alignment, MisuseIsAnInternalError) {
    CAlignedLines one;
    one.Add(100, 900);
    EXPECT_EQ(InternalErrorSourceOf([&] { CAlignment alignment(one.lines); }), "Alignment");
    CAlignedLines two;
    two.Add(100, 900).Add(100, 900);
    EXPECT_EQ(InternalErrorSourceOf([&] { two.Quality(0); }), "Alignment");
    EXPECT_EQ(InternalErrorSourceOf([&] { two.Quality(5); }), "Alignment");
}

TEST(Alignment, VerticalGapRating) {
    struct Case {
        int secondTop;
        int quality;
    };
    // A block 0..30 and a second rectangle 30 high; the range {15, 60}.
    const Case cases[] = {{20, 1024}, {40, 1024}, {45, 1024}, {57, 750}, {50, 910}, {90, 0}, {100, 0}};
    const CRectangularArea first(0, 0, 100, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondTop);
        const CRectangularArea second(0, c.secondTop, 100, c.secondTop + 30);
        EXPECT_EQ(static_cast<int>(RateVerticalGap(first, second, 15, 60)), c.quality);
    }
}
