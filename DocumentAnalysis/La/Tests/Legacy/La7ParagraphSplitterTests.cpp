#include <gtest/gtest.h>

#include <vector>

#include "Legacy/La7/GlobalContextScope.h"
#include "Legacy/La7/ImagePar.h"
#include "Legacy/La7Cuts/ParagraphSplitter.h"
#include "Tests/ComponentStatisticsOf.h"

namespace {

// At 150 dpi: an overlapping object is at least 150 x 150 and covers more than
// 22500 pixels; the groups' edges differ by at least 100.
constexpr int Dpi = 150;
constexpr std::uint32_t LineBits = 0x2000 | 0x1000;
constexpr std::uint32_t Inverted = 0x800000;
constexpr int LineHeight = 20;
constexpr int Pitch = 30;

COldImageObject* Line(int left, int top, std::uint32_t bits = LineBits) {
    auto* line = new COldImageObject(CRectangularArea(left, top, left + 300, top + LineHeight));
    line->ClassBitsForUpdate() = bits;
    line->SetStatistics(ComponentStatisticsOf(1500, 300, 400, 1, 30));
    return line;
}

// A text block of the upper lines at x 0 and the lower lines at lowerLeft; the
// lower line with the given index (counted from the first lower line) is light on dark.
LA7::CImageParagraph* Block(int upperCount, int lowerCount, int lowerLeft, int invertedLower = -1) {
    std::vector<COldImageObject*> lines;
    for (int i = 0; i < upperCount + lowerCount; i++) {
        const bool lower = i >= upperCount;
        const bool inverted = lower && i - upperCount == invertedLower;
        lines.push_back(Line(lower ? lowerLeft : 0, i * Pitch, inverted ? LineBits | Inverted : LineBits));
    }
    auto* block = new LA7::CImageParagraph(lines[0], lines[1]);
    for (std::size_t i = 2; i < lines.size(); i++) {
        block->AppendLineBelow(lines[i]);
    }
    return block;
}

// What the list holds after the run, top to bottom: the line count of each text
// block, 0 for a single line; the overlapping object is left out.
std::vector<int> Shape(const CImageObjectList& list) {
    std::vector<int> shape;
    for (const CImageObject* o = list.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        const auto* old = static_cast<const COldImageObject*>(o);
        if (old->ClassBits().HasAll(LA7::TextBlockBit)) {
            shape.push_back(old->Parts().NumberOfChildren());
        } else if (old->Height() == LineHeight) {
            shape.push_back(0);
        }
    }
    return shape;
}

int LineCount(const CImageObjectList& list) {
    int count = 0;
    for (const CImageObject* o = list.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        const auto* old = static_cast<const COldImageObject*>(o);
        count += old->ClassBits().HasAll(LA7::TextBlockBit) ? old->Parts().NumberOfChildren()
                                                            : (old->Height() == LineHeight ? 1 : 0);
    }
    return count;
}

struct SplitCase {
    const char* name;
    int upperCount;
    int lowerCount;
    int lowerLeft;
    int invertedLower;
    // The side of the overlapping object (a square text line beside the block).
    int overlapSide;
    std::vector<int> expected;
};

} // namespace

TEST(La7ParagraphSplitter, BlocksSplitOnlyWhereTheyAreOverlappedAndTheirEdgesDiffer) {
    const std::vector<SplitCase> cases = {
            // The split line falls at the first line of the lower group, whichever
            // group is the taller one.
            {"two groups of clearly different edges", 6, 4, 600, -1, 290, {6, 4}},
            {"a taller lower group", 4, 6, 600, -1, 290, {4, 6}},
            {"a group of one line stays a line", 1, 9, 600, -1, 290, {0, 9}},
            {"an overlap smaller than one inch", 6, 4, 600, -1, 140, {10}},
            {"lower lines shifted by less than 2/3 inch", 6, 4, 80, -1, 290, {10}},
            // The group may not mix light-on-dark lines with the others: its lines stay
            // separate objects, none is lost.
            {"the lower group's first two lines differ in being inverted", 6, 4, 600, 0, 290, {6, 0, 0, 0, 0}},
            {"the lower group's second line is inverted", 6, 4, 600, 1, 290, {6, 0, 0, 0, 0}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        LA7::CGlobalContextScope context(Dpi);
        CImageObjectList list;
        list.AddLast(Block(c.upperCount, c.lowerCount, c.lowerLeft, c.invertedLower));
        auto* other = new COldImageObject(CRectangularArea(300, 0, 300 + c.overlapSide, c.overlapSide));
        other->ClassBitsForUpdate() = 0x2000;
        list.AddLast(other);
        const LA7::CParagraphSplitterParameters params;
        LA7::CParagraphSplitter(params, list).Run();
        EXPECT_EQ(Shape(list), c.expected);
        EXPECT_EQ(LineCount(list), c.upperCount + c.lowerCount);
    }
}

TEST(La7ParagraphSplitter, TheSplitBlocksKeepTheirLinesMeasures) {
    LA7::CGlobalContextScope context(Dpi);
    CImageObjectList list;
    list.AddLast(Block(6, 4, 600));
    auto* other = new COldImageObject(CRectangularArea(300, 0, 600, 300));
    other->ClassBitsForUpdate() = 0x2000;
    list.AddLast(other);
    const LA7::CParagraphSplitterParameters params;
    LA7::CParagraphSplitter(params, list).Run();
    const auto* upper = dynamic_cast<const LA7::CImageParagraph*>(list.First());
    ASSERT_NE(upper, nullptr);
    const auto* lower = dynamic_cast<const LA7::CImageParagraph*>(CImageObjectList::Next(upper));
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(upper->Rect(), CRectangularArea(0, 0, 300, 5 * Pitch + LineHeight));
    EXPECT_EQ(lower->Rect(), CRectangularArea(600, 6 * Pitch, 900, 9 * Pitch + LineHeight));
    EXPECT_EQ(upper->LineCount(), 6);
    EXPECT_EQ(lower->LineCount(), 4);
    EXPECT_EQ(upper->LineSpacing(), Pitch);
    EXPECT_EQ(lower->LineHeight(), LineHeight);
}
