/*
 * Checks how the extractor turns stacked rows of dotted leaders into a text block, and when it
 * must leave a page alone. A test fills the page's object and separator lists, runs the extractor
 * on both in place, then reads the resulting blocks back out of the object list. Success therefore
 * shows in three places: the block's rectangle and parts, the objects left beside it, and the
 * separators used up. The last test covers the constructor's argument checks.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Core/Objects/OldObjectLists.h"
#include "Legacy/La7/ImagePar.h"
#include "Legacy/La7Pictures/LA7TableOfContentsExtractor.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "Tests/ComponentStatisticsOf.h"

namespace {

// Character height 10 and no line gap: leaders stack up to 60 pixels apart.
constexpr int characterHeight = 10;
// The 0x40 bit sets a leader apart from a plain rule, which the tests add with 0x4 alone.
constexpr std::uint32_t LeaderClass = 0x40 | 0x4;
constexpr std::uint32_t WordClass = 0x200;

// Statistics are made up from the rectangle: half its area black, and run counts equal to its
// height and width. With `withPart` false the object has no parts, which stands for a word in one
// piece.
COldImageObject* Add(CImageObjectList& list, const CRectangularArea& rect, std::uint32_t classBits,
                     bool withPart = true) {
    auto* object = new COldImageObject(rect);
    object->ClassBitsForUpdate() = classBits;
    object->SetStatistics(ComponentStatisticsOf(rect.Area() / 2, rect.Height(), rect.Width(), 0, rect.Width()));
    if (withPart) {
        auto* part = new COldImageObject(rect);
        part->ClassBitsForUpdate() = 0x100;
        object->Parts().AddLast(part);
    }
    list.AddLast(object);
    return object;
}

// Rows of a contents page: a title word, a dotted leader and a page number.
struct CContentsPage {
    CImageObjectList objects;
    CImageObjectList separators;

    // The words span y - 8 to y + 4 and the leader y to y + 3, so a leader lies within its words'
    // rows: for y = 100, 92 to 104 around 100 to 103. The page number moves with `leaderRight`,
    // but the title stays at 100 to 190 whatever `leaderLeft` is.
    void Row(int y, int leaderLeft = 200, int leaderRight = 600, bool wordParts = true) {
        Add(objects, CRectangularArea(100, y - 8, 190, y + 4), WordClass, wordParts);
        Add(separators, CRectangularArea(leaderLeft, y, leaderRight, y + 3), LeaderClass, false);
        Add(objects, CRectangularArea(leaderRight + 10, y - 8, leaderRight + 40, y + 4), WordClass, wordParts);
    }
    void Run() { LA7::CTableOfContentsExtractor(characterHeight, 0).Run(objects, separators); }
    std::vector<const LA7::CImageParagraph*> Blocks() const {
        std::vector<const LA7::CImageParagraph*> blocks;
        for (const CImageObject* o = objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
            // The downcast below relies on this bit marking paragraphs; plain objects in the same
            // list must not reach it.
            if (static_cast<const COldImageObject*>(o)->ClassBits().HasAny(0x40000)) {
                blocks.push_back(static_cast<const LA7::CImageParagraph*>(o));
            }
        }
        return blocks;
    }
};

} // namespace

TEST(La7TableOfContentsExtractor, AStackOfLeaderRowsBecomesOneTextBlock) {
    CContentsPage page;
    for (int y : {100, 150, 200}) {
        page.Row(y);
    }
    // A plain rule inside the region goes; a line between the rows joins the block, a
    // word far away stays.
    Add(page.separators, CRectangularArea(300, 120, 400, 122), 0x4, false);
    Add(page.objects, CRectangularArea(300, 180, 500, 190), 0x2400);
    Add(page.objects, CRectangularArea(100, 600, 190, 612), WordClass);
    page.Run();
    const auto blocks = page.Blocks();
    ASSERT_EQ(blocks.size(), 1u);
    // Union of the rows' words: left 100 from the titles, top 100 - 8, right 600 + 40 from the
    // page numbers, bottom 200 + 4.
    EXPECT_EQ(blocks[0]->Rect(), CRectangularArea(100, 92, 640, 204));
    // Two words from each of three rows, plus the line at 180; leaders do not become parts.
    EXPECT_EQ(blocks[0]->Parts().NumberOfChildren(), 7);
    // The new block and the distant word at 600.
    EXPECT_EQ(page.objects.NumberOfChildren(), 2);
    EXPECT_TRUE(page.separators.IsEmpty());
}

TEST(La7TableOfContentsExtractor, WordsInOnePieceSitOnTheLeadersRowsToo) {
    CContentsPage page;
    for (int y : {100, 150, 200}) {
        page.Row(y, 200, 600, false);
    }
    page.Run();
    ASSERT_EQ(page.Blocks().size(), 1u);
    EXPECT_EQ(page.Blocks()[0]->Parts().NumberOfChildren(), 6);
}

TEST(La7TableOfContentsExtractor, StacksThatLookLikeSomethingElseStay) {
    struct Case {
        const char* name;
        // A plain function pointer, so the drawing lambdas cannot capture anything.
        void (*draw)(CContentsPage&);
    };
    const Case cases[] = {
            {"two leaders",
             [](CContentsPage& p) {
                 // Spacing and alignment match the accepted pages; one row fewer is the
                 // difference.
                 p.Row(100);
                 p.Row(150);
             }},
            {"a vertical rule across the rows",
             [](CContentsPage& p) {
                 for (int y : {100, 150, 200}) {
                     p.Row(y);
                 }
                 Add(p.separators, CRectangularArea(400, 50, 403, 300), 0x8, false);
             }},
            {"text only between the leaders' rows",
             [](CContentsPage& p) {
                 for (int y : {100, 150, 200}) {
                     // Leaders without words on their rows: the text below sits at 118 to 130 and
                     // 168 to 180, in the gaps between them.
                     Add(p.separators, CRectangularArea(200, y, 600, y + 3), LeaderClass, false);
                 }
                 Add(p.objects, CRectangularArea(250, 118, 350, 130), WordClass);
                 Add(p.objects, CRectangularArea(250, 168, 350, 180), WordClass);
             }},
            {"leaders that do not line up",
             [](CContentsPage& p) {
                 // Neighbouring leaders share 50 columns (250 to 300, then 450 to 500), but the
                 // first and third share none.
                 p.Row(100, 100, 300);
                 p.Row(150, 250, 500);
                 p.Row(200, 450, 700);
             }},
            {"a supplied picture over the rows",
             [](CContentsPage& p) {
                 for (int y : {100, 150, 200}) {
                     p.Row(y);
                 }
                 Add(p.objects, CRectangularArea(250, 90, 350, 210), 0x1 | 0x40000000);
             }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CContentsPage page;
        c.draw(page);
        // Counted before the run, since a rejected stack must leave both lists at their old size.
        const int objects = page.objects.NumberOfChildren();
        const int separators = page.separators.NumberOfChildren();
        page.Run();
        EXPECT_TRUE(page.Blocks().empty());
        EXPECT_EQ(page.objects.NumberOfChildren(), objects);
        EXPECT_EQ(page.separators.NumberOfChildren(), separators);
    }
}

TEST(La7TableOfContentsExtractor, OverlappingStacksBecomeOneRegion) {
    CContentsPage page;
    // Two stacks side by side under a heading; the first takes the heading in and so
    // reaches over the second.
    Add(page.objects, CRectangularArea(300, 72, 600, 88), WordClass);
    for (int y : {100, 150, 200}) {
        page.Row(y, 200, 400);
        Add(page.separators, CRectangularArea(430, y, 700, y + 3), LeaderClass, false);
        Add(page.objects, CRectangularArea(705, y - 8, 730, y + 4), WordClass);
    }
    LA7::SortObjectsByTopLeft(page.objects);
    LA7::SortObjectsByTopLeft(page.separators);
    page.Run();
    const auto blocks = page.Blocks();
    ASSERT_EQ(blocks.size(), 1u);
    // Top 72 comes from the heading, left 100 from the first stack's titles and right 730 from the
    // second stack's page numbers, so the single block covers both stacks.
    EXPECT_EQ(blocks[0]->Rect(), CRectangularArea(100, 72, 730, 204));
}

// A height of 0 and a gap of -1 are refused on construction, before any run; a gap of 0 is valid,
// as the other tests use it.
TEST(La7TableOfContentsExtractor, ABlockWithoutCharacterHeightIsAnInternalError) {
    EXPECT_EQ(InternalErrorSourceOf([] { LA7::CTableOfContentsExtractor(0, 0); }), "LA7TableOfContentsExtractor");
    EXPECT_EQ(InternalErrorSourceOf([] { LA7::CTableOfContentsExtractor(10, -1); }), "LA7TableOfContentsExtractor");
}
