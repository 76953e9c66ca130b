/*
 * Exercises the search for a vertical lane that parts contents lines into titles and page numbers,
 * from finding intervals to building, cutting and merging splitters. The fixture lays out
 * synthetic lines and hands its area, lines and failures to the search, which then works on
 * half-open ranges of line indexes. Splitters gather in the caller's list across calls, each with
 * its lane as an interval and its lines as a set of indexes. The tests read that set back as an
 * ascending vector and compare it with the expected range.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Stages/Paragraphs/TableOfContentsSplitterSearch.h"
#include "Tests/ModelObjectFixtures.h"

namespace {

// Contents lines 20 high every 30 pixels: a title of 60-pixel words from x = 100 to
// a varying end, and a page number at 1400..1450; the lane between them is free.
class CContentsLines {
public:
    explicit CContentsLines(int count) : area(OxObj::CRect(0, 0, 1600, 30 * count + 200)) {
        for (int i = 0; i < count; i++) {
            const int top = 100 + 30 * i;
            // The nominal ends cycle through 520, 580, 640 and 700, but a word is added only when
            // it fits whole. The last words therefore end at 510, 580, 580 and 650, and 650 is the
            // left bound of the lane common to the lines.
            const int titleEnd = 520 + 60 * (i % 4);
            CLineDocumentModelObject* line = objects.Keep(CLineDocumentModelObject::Create(top + 20, top, true));
            for (int x = 100; x + 60 <= titleEnd; x += 70) {
                line->AddWord(words.Add(x, top, x + 60, top + 20));
            }
            line->AddWord(words.Add(1400, top, 1450, top + 20));
            line->Finish(CLineRatingOptions());
            // Quality is set after Finish, so the fixed maximum is what the search sees whatever
            // rating finishing gave.
            line->SetQuality(CQuality::Maximum);
            lines.Add(line);
        }
    }

    std::vector<int> Members(const CTableOfContentsSplitter& splitter) const {
        std::vector<int> members;
        // Starting from -1 lets index 0 be found; a negative result ends the walk.
        for (int i = splitter.lines.FindNextSet(-1); i >= 0; i = splitter.lines.FindNextSet(i)) {
            members.push_back(i);
        }
        return members;
    }

    Rgn::CRegion area;
    OxObj::CArray<CLineDocumentModelObject*> lines;
    OxObj::CArray<CLineInterval> failures;

private:
    CTestWords words;
    CTestModelObjects objects;
};

std::vector<int> Range(int first, int end) {
    std::vector<int> range;
    for (int i = first; i < end; i++) {
        range.push_back(i);
    }
    return range;
}

} // namespace

TEST(TableOfContentsSplitterSearch, ARunOfContentsLinesGivesOneSplitterOverTheLane) {
    const CContentsLines contents(10);
    const CTableOfContentsSplitterSearch search(contents.area, contents.lines, contents.failures);
    CSplitterList splitters;
    search.FindRunSplitters(0, 10, splitters);
    ASSERT_EQ(splitters.size(), 1u);
    EXPECT_EQ(contents.Members(splitters[0]), Range(0, 10));
    // The lane lies between the longest title (its last word ends at 650) and the page numbers.
    EXPECT_GE(splitters[0].interval.start, 650);
    EXPECT_LE(splitters[0].interval.end, 1400);
}

TEST(TableOfContentsSplitterSearch, EachRunMergesAndWidensOnlyItsOwnSplitters) {
    // Line 10 ends the first run (a separator crosses it); the second run starts at 11.
    const CContentsLines contents(21);
    const CTableOfContentsSplitterSearch search(contents.area, contents.lines, contents.failures);
    CSplitterList splitters;
    // Index 10 falls in neither range. Both runs share the same lane in x, so merging that looked
    // at the whole list instead of the splitters of the current call would join them into one.
    search.FindRunSplitters(0, 10, splitters);
    search.FindRunSplitters(11, 21, splitters);
    ASSERT_EQ(splitters.size(), 2u);
    EXPECT_EQ(contents.Members(splitters[0]), Range(0, 10));
    EXPECT_EQ(contents.Members(splitters[1]), Range(11, 21));
}

TEST(TableOfContentsSplitterSearch, FewerThanFiveLinesGiveNoSplitInterval) {
    const CContentsLines contents(4);
    const CTableOfContentsSplitterSearch search(contents.area, contents.lines, contents.failures);
    // Four and five lines pin the threshold from both sides, with the same layout and the same
    // free lane.
    EXPECT_TRUE(search.FindSplitIntervals(0, 4).empty());
    const CContentsLines five(5);
    const CTableOfContentsSplitterSearch fiveSearch(five.area, five.lines, five.failures);
    EXPECT_EQ(fiveSearch.FindSplitIntervals(0, 5).size(), 1u);
}

TEST(TableOfContentsSplitterSearch, MembersFourLinesApartEndUpInDifferentSplitters) {
    const CContentsLines contents(10);
    const CTableOfContentsSplitterSearch search(contents.area, contents.lines, contents.failures);
    CTableOfContentsSplitter splitter;
    // This interval lies inside the lane of 650 to 1400, so no word of the lines crosses it and
    // the cut can come only from the gap in the indexes.
    splitter.interval = {800, 1300};
    for (int i : {0, 1, 2, 7, 8, 9}) {
        splitter.lines.Set(i);
    }
    CSplitterList splitters = {splitter};
    search.SplitSplitters(splitters);
    ASSERT_EQ(splitters.size(), 2u);
    EXPECT_EQ(contents.Members(splitters[0]), std::vector<int>({7, 8, 9}));
    EXPECT_EQ(contents.Members(splitters[1]), std::vector<int>({0, 1, 2}));
}

TEST(TableOfContentsSplitterSearch, MergeTouchingIntervals) {
    // Sorted by start. Sharing just the end point 10 is enough to merge, and {35, 38} inside {30,
    // 40} must not pull the end back to 38.
    std::vector<CLane> intervals = {{0, 10}, {10, 20}, {30, 40}, {35, 38}, {50, 60}};
    MergeTouchingIntervals(intervals);
    ASSERT_EQ(intervals.size(), 3u);
    EXPECT_EQ(intervals[0].start, 0);
    EXPECT_EQ(intervals[0].end, 20);
    EXPECT_EQ(intervals[1].start, 30);
    EXPECT_EQ(intervals[1].end, 40);
    EXPECT_EQ(intervals[2].start, 50);
}
