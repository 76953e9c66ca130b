#include <gtest/gtest.h>

#include "Legacy/La7/GlobalContextScope.h"
#include "Legacy/La7Pictures/FramedObjectExtractor.h"
#include "Tests/ComponentStatisticsOf.h"

namespace {

// At 100 dpi a frame must be more than 50 pixels on both sides and its text may reach
// one pixel beyond it.
constexpr int resolution = 100;

COldImageObject* Object(CImageObjectList& list, const CRectangularArea& rect, std::uint32_t classBits) {
    auto* object = new COldImageObject(rect);
    object->ClassBitsForUpdate() = classBits;
    object->SetStatistics(ComponentStatisticsOf(rect.Area() / 2, rect.Height(), rect.Width(), 0, rect.Width()));
    list.AddLast(object);
    return object;
}

// A one-inch frame at (100, 100) and rows of objects inside it.
struct CFramedPage {
    CImageObjectList objects;
    CImageObjectList output;

    explicit CFramedPage(int frameSide = 100) {
        Object(objects, CRectangularArea(100, 100, 100 + frameSide, 100 + frameSide), 0x1);
    }
    void Inside(int count, std::uint32_t classBits) {
        for (int i = 0; i < count; i++) {
            const int row = next / 2;
            const int column = next % 2;
            next++;
            Object(objects, CRectangularArea(105 + 45 * column, 105 + 9 * row, 140 + 45 * column, 112 + 9 * row),
                   classBits);
        }
    }
    void Run() {
        LA7::CGlobalContextScope context(resolution);
        const LA7::CFramedObjectExtractorParams params;
        LA7::CFramedObjectExtractor(output, params).Run(objects);
    }
    int Marked() const {
        int count = 0;
        for (const CImageObject* o = objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
            count += static_cast<const COldImageObject*>(o)->ClassBits().HasAny(0x80000) ? 1 : 0;
        }
        return count;
    }

private:
    int next = 0;
};

} // namespace

TEST(La7FramedObjectExtractor, TheWordsOfAFrameFullOfTextAreTakenOut) {
    CFramedPage page;
    page.Inside(10, 0x1200);
    page.Run();
    EXPECT_EQ(page.output.NumberOfChildren(), 10);
    ASSERT_EQ(page.objects.NumberOfChildren(), 1);
    EXPECT_TRUE(static_cast<const COldImageObject*>(page.objects.First())->ClassBits().HasAny(0x1));
}

TEST(La7FramedObjectExtractor, FramesOfOtherMaterialKeepTheirWords) {
    struct Case {
        const char* name;
        int lines;
        int words;
        int marked;
    };
    // Two lines and three words: 3 words are too few for extraction (not above 2 x 5)
    // and too many to be marked (not below 3 x 2 / 2). Six lines and three words: marked.
    for (const Case& c : {Case{"two lines, three words", 2, 3, 0}, Case{"six lines, three words", 6, 3, 3}}) {
        SCOPED_TRACE(c.name);
        CFramedPage page;
        page.Inside(c.lines, 0x2400);
        page.Inside(c.words, 0x1200);
        page.Run();
        EXPECT_TRUE(page.output.IsEmpty());
        EXPECT_EQ(page.objects.NumberOfChildren(), 1 + c.lines + c.words);
        EXPECT_EQ(page.Marked(), c.marked);
    }
}

TEST(La7FramedObjectExtractor, SmallFramesAndInvertedTextAreLeftAlone) {
    // A frame whose shorter side is just the minimum size is skipped.
    CFramedPage small(50);
    small.Inside(6, 0x1200);
    small.Run();
    EXPECT_TRUE(small.output.IsEmpty());

    // Light-on-dark words are neither counted nor moved.
    CFramedPage inverted;
    inverted.Inside(6, 0x1200);
    inverted.Inside(4, 0x1200 | 0x800000);
    inverted.Run();
    EXPECT_EQ(inverted.output.NumberOfChildren(), 6);
    EXPECT_EQ(inverted.objects.NumberOfChildren(), 5);
}

TEST(La7FramedObjectExtractor, AFrameOfPiecesHoldsWhatLiesBetweenItsSides) {
    // The frame is four rule pieces; a word between the left and right pieces is inside,
    // one beside the frame's right piece is not.
    COldImageObject frame(CRectangularArea(100, 100, 200, 200));
    Object(frame.Parts(), CRectangularArea(100, 100, 200, 103), 0x4);
    Object(frame.Parts(), CRectangularArea(100, 100, 103, 200), 0x8);
    Object(frame.Parts(), CRectangularArea(197, 100, 200, 200), 0x8);
    Object(frame.Parts(), CRectangularArea(100, 197, 200, 200), 0x4);
    CImageObjectList words;
    const COldImageObject* inside = Object(words, CRectangularArea(110, 150, 150, 160), 0x200);
    const COldImageObject* beside = Object(words, CRectangularArea(201, 150, 240, 160), 0x200);
    EXPECT_TRUE(LA7::CFramedObjectExtractor::IsInsideFrame(frame, *inside));
    EXPECT_FALSE(LA7::CFramedObjectExtractor::IsInsideFrame(frame, *beside));
    // A word lying on a dense piece of the frame is inside it too.
    const COldImageObject* onRule = Object(words, CRectangularArea(150, 95, 170, 105), 0x200);
    EXPECT_TRUE(LA7::CFramedObjectExtractor::IsInsideFrame(frame, *onRule));
}
