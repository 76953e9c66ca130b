#include <gtest/gtest.h>

#include <vector>

#include "Legacy/La7/GlobalContextScope.h"
#include "Legacy/La7/ImagePar.h"
#include "Legacy/La7Cuts/La7ParagraphBuilder.h"
#include "Tests/ComponentStatisticsOf.h"

namespace {

// At 150 dpi the pitch lies between 7 and 100 pixels.
constexpr int Dpi = 150;
constexpr std::uint32_t LineBits = 0x2000 | 0x1000;
constexpr int LineHeight = 20;

// A text line of strokes 6 pixels wide on average, or of the given height and stroke width (its
// horizontal runs as many per pixel of height).
COldImageObject* Line(int left, int top, int right, int height = LineHeight, int stroke = 6) {
    auto* line = new COldImageObject(CRectangularArea(left, top, right, top + height));
    line->ClassBitsForUpdate() = LineBits;
    const int width = right - left;
    const int runs = width * height / LineHeight;
    line->SetStatistics(ComponentStatisticsOf(stroke * runs, runs, 2 * width, 1, 8));
    return line;
}

COldImageObject* Rule(const CRectangularArea& rect, std::uint32_t bits) {
    auto* rule = new COldImageObject(rect);
    rule->ClassBitsForUpdate() = bits;
    rule->SetStatistics(ComponentStatisticsOf(rect.Area(), rect.Height(), rect.Width(), 1, rect.Width()));
    return rule;
}

void Build(CImageObjectList& objects, const CImageObjectList& others, const LA7::CParagraphBuilderParams& params) {
    LA7::CParagraphBuilder builder;
    builder.Init(objects, others, params);
    builder.Run();
}

// The objects of the list, top to bottom: the line count of a text block, 0 for any
// other object.
std::vector<int> LineCounts(const CImageObjectList& list) {
    std::vector<int> counts;
    for (const CImageObject* o = list.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        const auto* block = dynamic_cast<const LA7::CImageParagraph*>(o);
        counts.push_back(block != nullptr ? block->LineCount() : 0);
    }
    return counts;
}

} // namespace

TEST(La7ParagraphBuilder, OneLineStaysAndTwoLinesBecomeABlockWithTheirMeasures) {
    LA7::CGlobalContextScope context(Dpi);
    const CImageObjectList noOthers;
    CImageObjectList one;
    one.AddLast(Line(0, 0, 450));
    Build(one, noOthers, LA7::CParagraphBuilderParams::LeafBlockParameters());
    EXPECT_EQ(LineCounts(one), std::vector<int>{0});

    // Lines of a 3-inch block, 1.2 line heights apart (centre to centre).
    CImageObjectList two;
    two.AddLast(Line(0, 24, 450));
    two.AddLast(Line(0, 0, 450));
    Build(two, noOthers, LA7::CParagraphBuilderParams::LeafBlockParameters());
    ASSERT_EQ(LineCounts(two), std::vector<int>{2});
    const auto* block = static_cast<const LA7::CImageParagraph*>(two.First());
    EXPECT_EQ(block->LineHeight(), LineHeight);
    EXPECT_EQ(block->LineSpacing(), 24);
    EXPECT_EQ(block->Rect(), CRectangularArea(0, 0, 450, 44));
}

TEST(La7ParagraphBuilder, AHorizontalRuleBetweenLinesKeepsThemApartUnlessItBelongsToTheText) {
    struct Case {
        const char* name;
        std::uint32_t ruleBits;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
            {"a plain rule", 0x4, {0, 0, 0}},
            // An underline-like rule in the text (bit 0x40) is stepped over.
            {"a rule of the text", 0x44, {2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LA7::CGlobalContextScope context(Dpi);
        const CImageObjectList noOthers;
        CImageObjectList objects;
        objects.AddLast(Line(0, 0, 450));
        objects.AddLast(Rule(CRectangularArea(0, 22, 450, 24), c.ruleBits));
        objects.AddLast(Line(0, 26, 450));
        Build(objects, noOthers, LA7::CParagraphBuilderParams::LeafBlockParameters());
        EXPECT_EQ(LineCounts(objects), c.expected);
    }
}

TEST(La7ParagraphBuilder, AVerticalRuleBetweenColumnsKeepsTheirLinesInSeparateBlocks) {
    for (const bool withRule : {true, false}) {
        SCOPED_TRACE(withRule ? "with a rule" : "without a rule");
        LA7::CGlobalContextScope context(Dpi);
        CImageObjectList others;
        if (withRule) {
            others.AddLast(Rule(CRectangularArea(212, 0, 216, 50), 0x8));
        }
        CImageObjectList objects;
        for (const int top : {0, 24}) {
            objects.AddLast(Line(0, top, 200));
            objects.AddLast(Line(230, top, 430));
        }
        // The whole-page parameters reach across the gap between the columns.
        Build(objects, others, LA7::CParagraphBuilderParams::WholePageParameters(10 * Dpi));
        bool crossing = false;
        for (const CImageObject* o = objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
            crossing = crossing || (o->left < 212 && o->right > 216);
        }
        EXPECT_EQ(crossing, !withRule);
        if (withRule) {
            EXPECT_EQ(LineCounts(objects), (std::vector<int>{2, 2}));
        }
    }
}

TEST(La7ParagraphBuilder, ALongBlockTakesAFurtherLineOnlyAtAPitchCloseToItsOwn) {
    struct Case {
        int lastPitch;
        std::vector<int> expected;
    };
    // A block of five lines 24 apart: the sixth line joins while its pitch stays
    // within 24 +- ceil(20 x 11/20) and (1 +- 1/2) x 24 and the ranges learnt.
    const std::vector<Case> cases = {{24, {6}}, {34, {6}}, {40, {5, 0}}, {60, {5, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastPitch);
        LA7::CGlobalContextScope context(Dpi);
        const CImageObjectList noOthers;
        CImageObjectList objects;
        for (int i = 0; i < 5; i++) {
            objects.AddLast(Line(0, 24 * i, 450));
        }
        objects.AddLast(Line(0, 24 * 4 + c.lastPitch, 450));
        Build(objects, noOthers, LA7::CParagraphBuilderParams::LeafBlockParameters());
        EXPECT_EQ(LineCounts(objects), c.expected);
    }
}

// A title's last line over a byline in type less than half its size, white between them, are two
// paragraphs; a paragraph's last line of short letters alone, half as high as the line over it with
// strokes as wide, stays in its paragraph.
TEST(La7ParagraphBuilder, ALineInTypeOfHalfTheSizeUnderWhiteStartsAParagraph) {
    struct Case {
        const char* name;
        int upperHeight;
        int upperStroke;
        int lowerTop;
        int lowerHeight;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
            {"a byline under its title", 48, 14, 70, 20, {0, 0}},
            {"a byline close under its title", 48, 14, 60, 20, {2}},
            {"a last line of short letters", 20, 6, 31, 9, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LA7::CGlobalContextScope context(Dpi);
        const CImageObjectList noOthers;
        CImageObjectList objects;
        objects.AddLast(Line(0, 0, 450, c.upperHeight, c.upperStroke));
        objects.AddLast(Line(0, c.lowerTop, 300, c.lowerHeight));
        Build(objects, noOthers, LA7::CParagraphBuilderParams::LeafBlockParameters());
        EXPECT_EQ(LineCounts(objects), c.expected);
    }
}

TEST(La7ParagraphBuilder, AdaptiveRangesLearnOnlyBetweenTheirBounds) {
    LA7::CAdaptiveRange<int> upper;
    upper.Set(10, 20, true);
    EXPECT_TRUE(LA7::IsParagraphCriteriaStrict());
    // Strict: everything up to the high bound passes, nothing moves.
    EXPECT_TRUE(upper.Test(10));
    EXPECT_TRUE(upper.Test(19));
    EXPECT_FALSE(upper.Test(20));
    EXPECT_EQ(upper.low, 10);
    EXPECT_EQ(upper.high, 20);
    EXPECT_EQ(upper.midpoint, 15);

    LA7::CAdaptiveRange<OxObj::rational> lower;
    lower.Set(OxObj::rational(1, 2), OxObj::rational(3, 2), false);
    EXPECT_EQ(lower.midpoint, OxObj::rational(1, 1));
    EXPECT_TRUE(lower.Test(OxObj::rational(3, 2)));
    EXPECT_FALSE(lower.Test(OxObj::rational(1, 2)));
    EXPECT_TRUE(lower.Test(OxObj::rational(3, 4)));
}
