/*
 * Checks two steps of the caption search on hand-made input: reducing a list of pointers to those
 * that occur more than once, and rating how well a set of paragraphs fits together by line steps
 * and gaps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Src/Paragraphs/CaptionFinder.h"
#include "Src/Paragraphs/ParagraphRatings.h"
#include "Tests/ModelObjectFixtures.h"

TEST(CaptionFinder, KeepRepeatedEntriesLeavesOneOfEachRepeatedValue) {
    int a = 0;
    int b = 0;
    int c = 0;
    OxObj::CArray<void*> entries;
    for (void* entry : {static_cast<void*>(&a), static_cast<void*>(&b), static_cast<void*>(&a), static_cast<void*>(&c),
                        static_cast<void*>(&b), static_cast<void*>(&b)}) {
        entries.Add(entry);
    }
    KeepRepeatedEntries(entries);
    // The result is compared in order, so the repeated entries must come out by ascending address.
    // The order of the locals in memory is not fixed, hence the sort of the expected values.
    std::vector<void*> expected = {&a, &b};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(std::vector<void*>(entries.begin(), entries.end()), expected);
}

TEST(CaptionFinder, ParagraphSetRatingOfStepsAndGaps) {
    InstallParagraphRatings();
    CTestWords words;
    CTestModelObjects objects;
    // Paragraphs of two lines: text height 20, the given line gap (line step 20 + gap).
    const auto paragraph = [&](int top, int gap) {
        return objects.Paragraph({objects.Line(words, top, top + 20, {100, 900}),
                                  objects.Line(words, top + 20 + gap, top + 40 + gap, {100, 900})});
    };
    struct Case {
        const char* name;
        int secondGap;
        int secondTop;
        // The expected rating, where 1024 is the best value and 0 the lowest in these cases.
        int quality;
    };
    // The first paragraph 100..150 has line step 30.
    const Case cases[] = {
            {"equal steps, close", 10, 160, 1024},
            // Steps 30 and 70: 70 - 30 < 4 x 30 gives (150 - 70) / 90.
            {"steps 30 and 70", 50, 160, static_cast<int>(CQuality::FromRatio(80, 90))},
            // A gap of 200 with the largest step 30: the minimum.
            {"far apart", 10, 350, 0},
            // A gap of 75: between 2 and 4 steps.
            {"gap between two and four steps", 10, 225, static_cast<int>(CQuality::FromRatio(120 - 75, 60))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OxObj::CArray<CParagraphDocumentModelObject*> set;
        set.Add(paragraph(100, 10));
        set.Add(paragraph(c.secondTop, c.secondGap));
        EXPECT_EQ(static_cast<int>(RateParagraphSet(set)), c.quality);
    }
    // A single paragraph has no neighbour to differ from, so it gets the full rating.
    OxObj::CArray<CParagraphDocumentModelObject*> one;
    one.Add(paragraph(100, 10));
    EXPECT_EQ(static_cast<int>(RateParagraphSet(one)), 1024);
}
