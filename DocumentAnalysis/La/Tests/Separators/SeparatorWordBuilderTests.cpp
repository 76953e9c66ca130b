/*
 * Exercises CWordBuilder, which groups connected components into words, on synthetic pages of
 * box-shaped letters. A page goes through CRLSAExtractor into a component chain, and Build turns
 * that chain into objects of an image object list, where the tests count words and components.
 * RatePair is also called directly to pin the score behind a join. Options have to be set between
 * construction and Build, which is why the BuildWords helper takes a setup callback. The letter
 * builder is registered on the class and not on one builder, so the test that uses it has to
 * unregister it again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Core/Extraction/RLSAExtractor.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Stages/Separators/WordBuilder.h"
#include "Tests/RulePages.h"
#include "TestSupport/InternalErrorCatcher.h"

namespace {

const int dpi = 300;

// The cast is unchecked, so the object must really be a CSimpleImageObject, as the words made by
// the builder are taken to be here.
int ComponentCount(const CImageObject* object) {
    int count = 0;
    const auto* simple = static_cast<const CSimpleImageObject*>(object);
    for (auto* node = simple->Components().First(); node != nullptr; node = node->next) {
        count++;
    }
    return count;
}

// Input and output of one run. Members are destroyed in reverse order, so the words go before the
// chain they were built from.
struct CWords {
    CConnectedComponentList chain;
    CImageObjectList words;

    std::vector<CRectangularArea> Rects() const {
        std::vector<CRectangularArea> rects;
        for (CImageObject* o = words.First(); o != nullptr; o = CImageObjectList::Next(o)) {
            rects.push_back(o->Rect());
        }
        return rects;
    }
};

// The setup callback gets the builder once it is constructed and before Build runs, the one point
// where a test can still change factors and options.
template <class TSetup>
void BuildWords(const CSyntheticPage& page, bool horizontal, CWords& result, TSetup setup) {
    CRLSAExtractor(BodyOfPage(page), dpi, false).ExtractComponents(result.chain);
    CWordBuilder builder(dpi, result.words, result.chain, false, horizontal);
    setup(builder);
    builder.Build();
}

void BuildWords(const CSyntheticPage& page, bool horizontal, CWords& result) {
    BuildWords(page, horizontal, result, [](CWordBuilder&) {});
}

} // namespace

// Two letters 10 pixels high join with a gap of 2 pixels (x = 0.8) and not with 3 (x = 1.2).
TEST(SeparatorWordBuilder, GapRuleOfTwoSmallLetters) {
    for (const int gap : {2, 3}) {
        SCOPED_TRACE(gap);
        CSyntheticPage page(100, 40);
        BoxWord(page, 10, 10, 2, 8, 10, 2, gap);
        CWords words;
        BuildWords(page, true, words);
        ASSERT_EQ(words.words.NumberOfChildren(), gap == 2 ? 1 : 2);
        if (gap == 2) {
            // Two letters of 8 and one gap of 2 starting at x = 10 end at 10 + 8 + 2 + 8 = 28.
            EXPECT_EQ(words.words.First()->Rect(), CRectangularArea(10, 10, 28, 20));
            EXPECT_EQ(ComponentCount(words.words.First()), 2);
        }
    }
}

TEST(SeparatorWordBuilder, PairQualityOfTheGap) {
    CSyntheticPage page(100, 40);
    BoxWord(page, 10, 10, 2, 8, 10, 2, 2);
    CWords words;
    BuildWords(page, true, words);
    CConnectedComponentList chain;
    // The components are extracted a second time, so the pair rated below comes from a chain that
    // no Build has worked on.
    CRLSAExtractor(BodyOfPage(page), dpi, false).ExtractComponents(chain);
    ASSERT_NE(chain.First(), nullptr);
    ASSERT_NE(chain.First()->next, nullptr);
    const CConnectedComponent& a = *chain.First()->payload;
    const CConnectedComponent& b = *chain.First()->next->payload;
    CImageObjectList list;
    const CWordBuilder builder(dpi, list, chain, false, true);
    // The score lies above 512, the value at the gap limit in the next test, which agrees with
    // this pair being joined in the test before.
    EXPECT_EQ(builder.RatePair(a.Rect(), a.Statistics(), b.Rect(), b.Statistics()), 716);
}

// The gap cut at x = 1 (gap = height x factor) in either text direction and order:
// at the limit the slope leaves exactly the accepted half, one pixel further nothing.
TEST(SeparatorWordBuilder, PairQualityAtTheGapLimit) {
    CComponentStatistics letter;
    letter.blackPixels = 40;
    letter.horizontalRuns = 8;
    letter.verticalRuns = 4;
    letter.maximum = 5;
    // The limit is a quarter of the height: 8 / 4 = 2 and 12 / 4 = 3 still rate 512, and one pixel
    // more rates 0. A gap of -1 means the letters overlap by a pixel, which gives the full 1024.
    const struct {
        int height, gap, quality;
    } cases[] = {{8, 2, 512}, {8, 3, 0}, {12, 3, 512}, {12, 4, 0}, {8, -1, 1024}};
    CConnectedComponentList chain;
    CImageObjectList list;
    for (const bool horizontal : {true, false}) {
        const CWordBuilder builder(dpi, list, chain, false, horizontal);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << horizontal << " height " << c.height << " gap " << c.gap);
            // Two equal letters along the direction, 5 pixels long, the gap between them.
            CRectangularArea a(10, 20, 15, 20 + c.height);
            CRectangularArea b(15 + c.gap, 20, 20 + c.gap, 20 + c.height);
            CComponentStatistics s = letter;
            if (!horizontal) {
                // Swapping x and y turns the horizontal pair into a vertical one with the same gap
                // and height across the text. The run statistics have to be transposed with it, or
                // they would describe a different letter.
                a = CRectangularArea(a.top, a.left, a.bottom, a.right);
                b = CRectangularArea(b.top, b.left, b.bottom, b.right);
                s = letter.Transposed();
            }
            EXPECT_EQ(builder.RatePair(a, s, b, s), c.quality);
            EXPECT_EQ(builder.RatePair(b, s, a, s), c.quality);
        }
    }
}

// Words of a 300 dpi line: letter gaps join, word gaps separate; a larger gap factor
// joins the words too.
TEST(SeparatorWordBuilder, LettersGroupIntoWordsOfALine) {
    CSyntheticPage page(800, 120);
    // The word ends at 20 + 5 * 30 + 4 * 6 = 194. For letters 40 high the gap limit is 40 / 4 =
    // 10, so the letter gaps of 6 join and the word gap of 30 does not.
    const int firstEnd = BoxWord(page, 20, 40, 5, 30, 40, 4, 6);
    BoxWord(page, firstEnd + 30, 40, 4, 30, 40, 4, 6);
    CWords words;
    BuildWords(page, true, words);
    ASSERT_EQ(words.words.NumberOfChildren(), 2);
    EXPECT_EQ(ComponentCount(words.words.First()), 5);
    EXPECT_EQ(words.Rects()[0], CRectangularArea(20, 40, firstEnd, 80));

    CWords wide;
    // A factor of 1 raises the limit from 10 to the full height of 40, which now covers the word
    // gap of 30.
    BuildWords(page, true, wide, [](CWordBuilder& b) { b.SetSecondFactor(OxObj::rational(1)); });
    EXPECT_EQ(wide.words.NumberOfChildren(), 1);
}

// Letters that overlap by too little vertically, or a small mark next to a letter,
// never join, however close they are.
TEST(SeparatorWordBuilder, HeightAndOverlapKeepLettersApart) {
    CSyntheticPage shifted(200, 120);
    // The horizontal gap is 54 - 50 = 4, well under the limit of 10, so the result depends on the
    // vertical overlap alone.
    BoxRing(shifted, 20, 20, 30, 40, 4);
    BoxRing(shifted, 54, 52, 30, 40, 4); // overlap 8 of a span of 72
    CWords apart;
    BuildWords(shifted, true, apart);
    EXPECT_EQ(apart.words.NumberOfChildren(), 2);

    CSyntheticPage small(200, 120);
    // The mark spans y = 44 to 60, wholly within the letter's 20 to 60, and the gap of 4 is a
    // quarter of even the smaller height. That leaves the height ratio as the reason to keep them
    // apart.
    BoxRing(small, 20, 20, 30, 40, 4);
    BoxRing(small, 54, 44, 16, 16, 4); // 16 / 40 = 2/5
    CWords dot;
    BuildWords(small, true, dot);
    EXPECT_EQ(dot.words.NumberOfChildren(), 2);
}

// Under the shape test a component lower than the first factor is never a letter.
TEST(SeparatorWordBuilder, ShapeTestRejectsLowComponents) {
    CSyntheticPage page(200, 60);
    // The gap of 1 is below 7 / 4, so distance would not stop these letters from joining; their
    // height of 7 does.
    BoxWord(page, 20, 20, 3, 7, 7, 2, 1);
    CWords words;
    BuildWords(page, true, words, [](CWordBuilder& b) { b.shapeTest = true; });
    EXPECT_EQ(words.words.NumberOfChildren(), 3);
    for (CImageObject* o = words.words.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        // The verdict of the shape test is read from the component statistics, not from the flags
        // of the object itself.
        EXPECT_EQ(static_cast<CSimpleImageObject*>(o)->Statistics().flags & WordBuilderLetterMark, 0);
    }
    // Counterpart with letters 40 high: the same shape test accepts them and the gaps of 6 join as
    // usual.
    CWords letters;
    CSyntheticPage tall(200, 80);
    BoxWord(tall, 20, 20, 3, 30, 40, 4, 6);
    BuildWords(tall, true, letters, [](CWordBuilder& b) { b.shapeTest = true; });
    EXPECT_EQ(letters.words.NumberOfChildren(), 1);
}

// Objects already in the list join the words only when their mark bit matches.
TEST(SeparatorWordBuilder, DifferentMarksNeverMerge) {
    CSyntheticPage page(200, 80);
    BoxWord(page, 20, 20, 2, 30, 40, 4, 6);
    for (const bool sameMark : {true, false}) {
        SCOPED_TRACE(sameMark);
        CConnectedComponentList chain;
        CRLSAExtractor(BodyOfPage(page), dpi, false).ExtractComponents(chain);
        CImageObjectList list;
        // The first letter enters as a finished object in the output list and the second as a
        // loose component in rest, so a merge has to reach across both inputs.
        CImageObject* first = CSimpleImageObject::CreateFromComponents(*chain.First());
        // Flags of 0 match what the loose component gets in this setup, giving one word; with the
        // mark bit set the two stay separate.
        first->SetFlags(sameMark ? 0 : WordBuilderObjectMark);
        list.AddLast(first);
        CConnectedComponentList rest;
        rest.AddLast(chain.First()->next->payload);
        CWordBuilder builder(dpi, list, rest, false, true);
        builder.Build();
        EXPECT_EQ(list.NumberOfChildren(), sameMark ? 1 : 2);
    }
}

TEST(SeparatorWordBuilder, VerticalTextAndEmptyInput) {
    CSyntheticPage page(120, 400);
    // Rings 30 high at a step of 36 leave gaps of 6, under a quarter of their width of 40, which
    // plays the part of the height in vertical text. The last one ends at 20 + 3 * 36 + 30 = 158.
    for (int i = 0; i < 4; i++) {
        BoxRing(page, 40, 20 + 36 * i, 40, 30, 4);
    }
    CWords words;
    BuildWords(page, false, words);
    ASSERT_EQ(words.words.NumberOfChildren(), 1);
    EXPECT_TRUE(words.words.First()->IsVertical());
    EXPECT_EQ(words.words.First()->Rect(), CRectangularArea(40, 20, 80, 158));

    CConnectedComponentList empty;
    CImageObjectList list;
    CWordBuilder builder(dpi, list, empty, true, true);
    builder.Build();
    EXPECT_TRUE(list.IsEmpty());
    // Negative factors are refused in the setters themselves, so the error appears without another
    // Build.
    EXPECT_EQ(InternalErrorSourceOf([&] { builder.SetFirstFactor(OxObj::rational(-1)); }), "WordBuilder");
    EXPECT_EQ(InternalErrorSourceOf([&] { builder.SetSecondFactor(OxObj::rational(-1, 4)); }), "WordBuilder");
}

namespace {

int letterBuilderCalls = 0;

// Packs the calls and their arguments into one number: each call adds 1, plus 10 for largerLetters
// and 100 for cjkLetterPass. The expected 11 is thus a single call with larger letters and without
// the CJK pass.
void CountingLetterBuilder(int, CImageObjectList& list, bool largerLetters, bool cjkLetterPass) {
    letterBuilderCalls += 1 + (largerLetters ? 10 : 0) + (cjkLetterPass ? 100 : 0);
    EXPECT_FALSE(list.IsEmpty());
}

} // namespace

// With the request options of the legacy model, letters come first, are decided by
// shape and join over twice the gap; the registered letter builder runs on them.
TEST(SeparatorWordBuilder, LettersFirstWithLegacyOptions) {
    CSyntheticPage page(800, 120);
    const int firstEnd = BoxWord(page, 20, 40, 3, 30, 40, 4, 6);
    // The default limit of 40 / 4 = 10 keeps the two words apart, while the doubled limit of 20
    // lets the gap of 16 join them.
    BoxWord(page, firstEnd + 16, 40, 3, 30, 40, 4, 6); // 16 / 40 = 0.4 of the height
    CWords plain;
    BuildWords(page, true, plain);
    EXPECT_EQ(plain.words.NumberOfChildren(), 2);

    // The counter is a global, so it is cleared here to keep an earlier run of the test in the
    // same process from adding to it.
    letterBuilderCalls = 0;
    CWordBuilder::RegisterLetterBuilder(CountingLetterBuilder);
    CWords legacy;
    BuildWords(page, true, legacy, [](CWordBuilder& b) {
        b.SetRequestOptions(true, false);
        b.largerLetters = true;
    });
    // Unregistered before the assertions, so that a failing ASSERT cannot leave the callback in
    // place for later tests.
    CWordBuilder::RegisterLetterBuilder(nullptr);
    EXPECT_EQ(letterBuilderCalls, 11);
    ASSERT_EQ(legacy.words.NumberOfChildren(), 1);
    EXPECT_EQ(ComponentCount(legacy.words.First()), 6);
    EXPECT_EQ(legacy.words.First()->Flags() & WordBuilderObjectMark, 0u);
}
