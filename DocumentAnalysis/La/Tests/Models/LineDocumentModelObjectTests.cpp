/*
 * Exercises the page-model objects for lines, drop caps, barcodes, running titles and pictures,
 * with most cases on the line object. A line is created with a band (a lower and an upper y),
 * receives pointers to words, and is then finished, which settles its band, rectangle, word gaps
 * and quality. Changing the content of a finished object clears that state, so it has to be
 * finished again before its quality is read. The words belong to the test and not to the line, so
 * they are declared first and outlive it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Page/Interpretation/BarcodeDocumentModelObject.h"
#include "Page/Interpretation/DropCapDocumentModelObject.h"
#include "Page/Interpretation/PictureDocumentModelObject.h"
#include "Page/Interpretation/RunningTitleDocumentModelObject.h"
#include "Core/Objects/LineImageObject.h"
#include "Core/Objects/XTextImageObject.h"
#include "Core/Session/UniqueIdGenerator.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "Tests/ModelObjectFixtures.h"

namespace {

using CLinePtr = std::unique_ptr<CLineDocumentModelObject>;

// Builds an unfinished line with no text bounds, so that each test can still set flags before it
// calls Finish. The lower bound comes first, and y grows downward, so lower is the larger number:
// 130, 100 is a band 30 high.
CLinePtr LineOver(CTestWords& words, int lower, int upper, std::initializer_list<CRectangularArea> rects) {
    CLinePtr line(CLineDocumentModelObject::Create(lower, upper, false));
    for (const CRectangularArea& rect : rects) {
        line->AddWord(words.Add(rect.left, rect.top, rect.right, rect.bottom));
    }
    return line;
}

// A supplied word of one record with the given reference lines.
std::unique_ptr<CXTextImageObject> SuppliedWord(int baseline, int ascender, const CRectangularArea& rect) {
    CXTextObject record;
    record.SetDirection(XTD_Normal, true);
    record.SetBaseline(baseline, true);
    record.SetAscender(ascender, true);
    record.SetRect(rect, true);
    // The caller keeps ownership. Lines receive only the raw pointer, so the returned word must
    // outlive every line it is added to.
    return std::unique_ptr<CXTextImageObject>(CXTextImageObject::Create(record));
}

} // namespace

TEST(DocumentModelObjectIds, CountPerKindFromZeroAndRestartEachCall) {
    // Ids come from counters shared by the whole process, so the reset keeps objects made by
    // earlier tests from shifting the expected numbers.
    CUniqueIdGenerator::ResetAll();
    CLinePtr first(CLineDocumentModelObject::Create(10, 0, false));
    CLinePtr second(CLineDocumentModelObject::Create(10, 0, false));
    std::unique_ptr<CRunningTitleDocumentModelObject> title(
            CRunningTitleDocumentModelObject::Create(CRectangularArea(0, 0, 5, 5)));
    EXPECT_EQ(first->Id(), 0);
    EXPECT_EQ(second->Id(), 1);
    // The title gets 0 although two lines already exist, because each kind has its own counter.
    EXPECT_EQ(title->Id(), 0);
    EXPECT_EQ(first->Kind(), DMOK_Line);
    EXPECT_EQ(title->Kind(), DMOK_RunningTitle);
    EXPECT_EQ(title->Rect(), CRectangularArea(0, 0, 5, 5));
    CUniqueIdGenerator::ResetAll();
    CLinePtr next(CLineDocumentModelObject::Create(10, 0, false));
    // Id 0 is handed out again while the first line, which also has 0, is still alive. Ids are
    // therefore unique only between two resets.
    EXPECT_EQ(next->Id(), 0);
}

// Finish clips a band to the vertical extent of the words: 140..90 over words at 100..130 becomes
// 130..100. An empty band, or one that misses the words, is replaced by the words' own extent, and
// the line then gets the minimum quality and no gaps.
TEST(LineDocumentModelObject, FinishTakesTheBandItsWordsAllow) {
    struct Case {
        const char* name;
        int lower;
        int upper;
        int expectedLower;
        int expectedUpper;
        bool expectedTextBounds;
        bool rated;
    };
    // Words span y 100..130.
    const Case cases[] = {
            {"no band: the words' rectangle", 0, 0, 130, 100, false, false},
            {"band inside the words is kept", 125, 105, 125, 105, true, true},
            {"band reaching beyond is cut", 140, 90, 130, 100, true, true},
            {"band below the words", 200, 150, 130, 100, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestWords words;
        CLinePtr line = LineOver(words, c.lower, c.upper, {{0, 100, 30, 130}, {40, 100, 70, 130}});
        // LineOver creates the line without text bounds, so they are switched on here. The cases
        // that expect false then show that Finish itself clears the flag when it gives up the
        // band.
        line->SetTextBounds(c.lower, c.upper, true);
        line->Finish(CLineRatingOptions());
        EXPECT_TRUE(line->IsFinished());
        // The rectangle is the union of the words in every case, whatever band was asked for.
        EXPECT_EQ(line->Rect(), CRectangularArea(0, 100, 70, 130));
        EXPECT_EQ(line->LowerBound(), c.expectedLower);
        EXPECT_EQ(line->UpperBound(), c.expectedUpper);
        EXPECT_EQ(line->HasTextBounds(), c.expectedTextBounds);
        if (c.rated) {
            EXPECT_GT(line->Quality(), CQuality::Minimum);
            EXPECT_EQ(line->MaxWordGap(), 10);
        } else {
            // The same 10 pixel gap lies between the words here, but an unrated line does not
            // measure it: -1 means no gap is known.
            EXPECT_EQ(line->Quality(), CQuality::Minimum);
            EXPECT_EQ(line->WordGap(), -1);
            EXPECT_EQ(line->MaxWordGap(), -1);
        }
    }
}

TEST(LineDocumentModelObject, FixedQualityOnlyForABandThatMeetsTheWords) {
    CTestWords words;
    // A word far taller than the band would rate badly.
    CLinePtr inside = LineOver(words, 120, 100, {{0, 60, 10, 160}});
    inside->SetHasFixedQuality(true);
    inside->Finish(CLineRatingOptions());
    EXPECT_EQ(inside->Quality(), CQuality::Maximum);

    CLinePtr outside = LineOver(words, 300, 250, {{0, 60, 10, 160}});
    outside->SetHasFixedQuality(true);
    outside->Finish(CLineRatingOptions());
    EXPECT_EQ(outside->Quality(), CQuality::Minimum);
}

// The typical gap is the mean of the gaps close to the median one, so a single wide hole does not
// distort it, while the maximum gap still reports that hole. For 6, 8, 9 and 30 the mean is 23 /
// 3, cut down to 7. For 2 and 10 the lower of the two is the median, and 10 is too far from it to
// join.
TEST(LineDocumentModelObject, WordGapsAroundTheMedian) {
    struct Case {
        const char* name;
        std::initializer_list<CRectangularArea> words;
        int wordGap;
        int maxWordGap;
    };
    const Case cases[] = {
            {"gaps 2 and 10", {{0, 0, 10, 20}, {12, 0, 20, 20}, {30, 0, 40, 20}}, 2, 10},
            {"overlapping words give no gap", {{0, 0, 10, 20}, {5, 0, 15, 20}}, -1, -1},
            {"touching words give no gap", {{0, 0, 10, 20}, {10, 0, 15, 20}}, -1, -1},
            // Gaps 6, 8, 9, 30 around the median index 1: 6 and 9 join it, 30 is more
            // than twice 9.
            {"similar gaps are averaged",
             {{0, 0, 4, 20}, {10, 0, 14, 20}, {22, 0, 26, 20}, {35, 0, 39, 20}, {69, 0, 80, 20}},
             7,
             30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestWords words;
        // The band 18..2 lies inside the words' 0..20. It has to meet them, since an unrated line
        // reports -1 for both gaps and the expected values could not be told apart from that.
        CLinePtr line = LineOver(words, 18, 2, c.words);
        line->Finish(CLineRatingOptions());
        EXPECT_EQ(line->WordGap(), c.wordGap);
        EXPECT_EQ(line->MaxWordGap(), c.maxWordGap);
    }
}

// Each variant changes one thing against a line of two words that fill the band exactly, so a
// lower result can be put down to that one change.
TEST(LineDocumentModelObject, QualityFallsWithWordsThatDoNotSitInTheBand) {
    CTestWords words;
    CLinePtr good = LineOver(words, 130, 100, {{0, 100, 30, 130}, {40, 100, 70, 130}});
    good->Finish(CLineRatingOptions());
    EXPECT_EQ(good->Quality(), CQuality::Maximum);

    // A narrow word (a third of the band height is 10) rates in proportion to its width.
    CLinePtr narrow = LineOver(words, 130, 100, {{0, 100, 30, 130}, {40, 100, 45, 130}});
    // The second word is 5 wide, half of the 10 below which width starts to count.
    narrow->Finish(CLineRatingOptions());
    EXPECT_LT(narrow->Quality(), good->Quality());

    // A word hanging far below the band costs the overhang factor.
    CLinePtr hanging = LineOver(words, 130, 100, {{0, 100, 30, 130}, {40, 100, 70, 150}});
    // The second word ends at 150, 20 below a band that is only 30 high.
    hanging->Finish(CLineRatingOptions());
    EXPECT_LT(hanging->Quality(), good->Quality());

    // A gap of 20 band heights costs at most the gap floor.
    CLinePtr spread = LineOver(words, 130, 100, {{0, 100, 30, 130}, {640, 100, 670, 130}});
    spread->Finish(CLineRatingOptions());
    // Both words fill the band just as in the good line, so the whole loss comes from the gap of
    // 610 pixels. The exact value pins the floor: a change to the gap penalty shows up here.
    EXPECT_EQ(spread->Quality(), CQuality::Level(682));
}

TEST(LineDocumentModelObject, FinishRatesEachWordAsGetWordQualityDoes) {
    // Where no word overhangs the band and the words stand close, the line's
    // quality is the sixth root of its words' area-weighted ratings. The words
    // are rated one by one by GetWordQuality; Finish rates them together, on
    // a band it shapes once per kind of word: a CJK line with text bounds rates
    // its supplied words as ordinary text and its own words as tall ones.
    struct Case {
        const char* name;
        CLineRatingOptions options;
        bool textBounds;
    };
    CLineRatingOptions cjk, loose, wide, cjkLoose;
    cjk.CJKText = true;
    loose.LooseTolerance = true;
    wide.WideTolerance = true;
    cjkLoose.CJKText = true;
    cjkLoose.LooseTolerance = true;
    const Case cases[] = {
            {"plain", CLineRatingOptions(), false},
            {"plain with text bounds", CLineRatingOptions(), true},
            {"CJK", cjk, false},
            {"CJK with text bounds", cjk, true},
            {"loose", loose, true},
            {"wide", wide, false},
            {"CJK and loose with text bounds", cjkLoose, true},
    };
    // A supplied word whose records sit off the band is rated by its position.
    std::unique_ptr<CXTextImageObject> supplied = SuppliedWord(136, 108, CRectangularArea(80, 104, 110, 137));
    // The supplied word is shared by all the cases and each case's line is destroyed before the
    // next one starts, which works because a line does not delete its words.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestWords words;
        CLinePtr line(CLineDocumentModelObject::Create(130, 100, c.textBounds));
        // Words on the band, a little high, a little low, and a short one
        // standing high: even the widest tolerance rates it below the maximum.
        for (const CRectangularArea& rect :
             {CRectangularArea(0, 100, 30, 130), CRectangularArea(40, 92, 70, 126),
              CRectangularArea(120, 106, 150, 138), CRectangularArea(160, 92, 175, 110)}) {
            line->AddWord(words.Add(rect.left, rect.top, rect.right, rect.bottom));
        }
        line->AddWord(supplied.get());
        OxObj::CArray<CWeightedQuality> pairs;
        bool belowMaximum = false;
        for (const CImageObject* word : line->Words()) {
            // Rated before Finish, while the band is still the one given at creation. The words
            // reach beyond 130..100 on both sides, so Finish has nothing to cut and rates against
            // the same band.
            const CQuality quality = line->GetWordQuality(*word, c.options);
            belowMaximum = belowMaximum || quality < CQuality::Maximum;
            // The weight is the area of the word's rectangle, so a large word moves the mean more
            // than a small one.
            AddWeightedQuality(pairs, quality, word->Width() * word->Height());
        }
        // If every word rated the maximum, the comparison below would hold for any weighting, so
        // at least one word must fall short.
        EXPECT_TRUE(belowMaximum);
        line->Finish(c.options);
        // The weights 5 and 1 make the sixth root: the words' mean counts once against five parts
        // of the maximum, which softens the effect of poor words on the line.
        EXPECT_EQ(line->Quality(), CQuality::CombineGeometric(CQuality::Maximum, 5, CQuality::WeightedMean(pairs), 1));
    }
}

TEST(LineDocumentModelObject, SuppliedWordsOnTheirReferenceLinesRateTheMaximum) {
    // Two records of one supplied word, both on the band: the rating is the maximum and
    // no overhang factor applies, though the word reaches far below the band.
    std::unique_ptr<CXTextImageObject> word = SuppliedWord(130, 100, CRectangularArea(0, 90, 30, 200));
    CLinePtr line(CLineDocumentModelObject::Create(130, 100, true));
    line->AddWord(word.get());
    line->Finish(CLineRatingOptions());
    EXPECT_EQ(line->Quality(), CQuality::Maximum);
}

// Words can be added in any order, and the line keeps them sorted by left edge. Two words share
// the left edge 10, and both must be kept, with the one added earlier in front.
TEST(LineDocumentModelObject, WordsStayOrderedByLeftEdge) {
    CTestWords words;
    CImageObject* right = words.Add(50, 0, 60, 10);
    CImageObject* first = words.Add(10, 0, 20, 10);
    CImageObject* second = words.Add(10, 0, 30, 10);
    CLinePtr line(CLineDocumentModelObject::Create(10, 0, false));
    line->AddWord(right);
    line->AddWord(first);
    line->AddWord(second);
    ASSERT_EQ(line->Words().Size(), 3);
    EXPECT_EQ(line->Words()[0], first);
    EXPECT_EQ(line->Words()[1], second);
    EXPECT_EQ(line->Words()[2], right);
    // Finished first, so that the check after the removal proves that RemoveWordAt clears the
    // finished state.
    line->Finish(CLineRatingOptions());
    line->RemoveWordAt(0);
    EXPECT_FALSE(line->IsFinished());
    EXPECT_EQ(line->Words()[0], second);
}

// A clone takes a new id but copies the computed results, so it needs no Finish of its own. The
// last check compares pointers: both lines refer to the same word objects, which must outlive them
// both.
TEST(LineDocumentModelObject, CloneKeepsEverythingButTheId) {
    CTestWords words;
    CLinePtr line = LineOver(words, 130, 100, {{0, 100, 30, 130}});
    line->SetLightOnDark(true);
    line->Finish(CLineRatingOptions());
    CLinePtr copy(line->Clone());
    EXPECT_NE(copy->Id(), line->Id());
    EXPECT_TRUE(copy->IsLightOnDark());
    EXPECT_TRUE(copy->IsFinished());
    EXPECT_EQ(copy->Quality(), line->Quality());
    EXPECT_EQ(copy->Rect(), line->Rect());
    EXPECT_EQ(copy->Words()[0], line->Words()[0]);
}

TEST(LineDocumentModelObject, FromImageLineTakesTheReferenceLines) {
    std::unique_ptr<CXTextImageObject> supplied = SuppliedWord(125, 105, CRectangularArea(0, 100, 30, 130));
    CAnchorImageObject plain(CRectangularArea(40, 100, 70, 131));
    std::unique_ptr<CLineImageObject> imageLine(CLineImageObject::Create(supplied.get()));
    imageLine->Words.Add(&plain);
    // The bottom is 131, one below the supplied word's 130 and well away from its baseline at 125,
    // so the expected bounds show which source the band was taken from.
    imageLine->SetRect(CRectangularArea(0, 100, 70, 131));

    CLinePtr line(CLineDocumentModelObject::CreateFromImageLine(*imageLine));
    // The band follows the supplied word's ascender and baseline, not the line's rectangle, and
    // this is what gives the line text bounds.
    EXPECT_EQ(line->UpperBound(), 105);
    EXPECT_EQ(line->LowerBound(), 125);
    EXPECT_TRUE(line->HasTextBounds());
    ASSERT_EQ(line->Words().Size(), 2);

    // Transposed: the rectangle gives the band.
    imageLine->SetFlags(ImageObjectVerticalFlag);
    CLinePtr vertical(CLineDocumentModelObject::CreateFromImageLine(*imageLine));
    EXPECT_EQ(vertical->UpperBound(), 100);
    EXPECT_EQ(vertical->LowerBound(), 131);
    EXPECT_FALSE(vertical->HasTextBounds());
}

// The order of the steps matters: the rejected null word leaves the line empty, so removing index
// 0 fails, and reading the quality fails because Finish has not run. A word of zero width (5 to 5)
// is accepted by AddWord and is refused only by Finish.
TEST(LineDocumentModelObject, MisuseRaisesInternalErrors) {
    CTestWords words;
    CLinePtr line(CLineDocumentModelObject::Create(10, 0, false));
    EXPECT_EQ(InternalErrorSourceOf([] { delete CLineDocumentModelObject::Create(5, 10, false); }),
              "LineDocumentModelObject");
    EXPECT_EQ(InternalErrorSourceOf([&] { line->AddWord(nullptr); }), "LineDocumentModelObject");
    EXPECT_EQ(InternalErrorSourceOf([&] { line->RemoveWordAt(0); }), "LineDocumentModelObject");
    EXPECT_EQ(InternalErrorSourceOf([&] { (void)line->Quality(); }), "LineDocumentModelObject");
    line->AddWord(words.Add(5, 5, 5, 8));
    EXPECT_EQ(InternalErrorSourceOf([&] { line->Finish(CLineRatingOptions()); }), "LineDocumentModelObject");
}

TEST(SmallDocumentModelObjects, DropCapAndBarcodeTakeTheUnionOfTheirParts) {
    CTestWords words;
    OxObj::CArray<CImageObject*> letters;
    letters.Add(words.Add(0, 0, 10, 30));
    letters.Add(words.Add(8, 20, 20, 40));
    std::unique_ptr<CDropCapDocumentModelObject> dropCap(CDropCapDocumentModelObject::Create(letters));
    // The parts overlap, and the result is their bounding box: right and bottom come from the
    // second letter, left and top from the first.
    EXPECT_EQ(dropCap->Rect(), CRectangularArea(0, 0, 20, 40));
    EXPECT_EQ(dropCap->Letters().Size(), 2);

    EXPECT_EQ(InternalErrorSourceOf([] { CBarcodeDocumentModelObject::Create(CRectangularArea(), nullptr); }),
              "BarcodeDocumentModelObject");
}

TEST(PictureDocumentModelObject, QualityIsThePictureTimesItsCaptions) {
    // Not used by name again: it fixes the ratings for as long as it is in scope, so the expected
    // numbers do not depend on the real rating rules.
    CFixedModelObjectRatings ratings(CQuality::Maximum, CQuality(512));
    CTestWords words;
    CTestModelObjects objects;
    const Rgn::CRegion area(OxObj::CRect(100, 100, 400, 300));
    std::unique_ptr<CPictureDocumentModelObject> picture(
            CPictureDocumentModelObject::Create(area, CQuality(800), {}, {}));
    picture->Finish();
    // With no captions nothing is multiplied in, and the picture keeps the 800 it was created
    // with.
    EXPECT_EQ(picture->Quality(), 800);
    EXPECT_EQ(picture->Rect(), CRectangularArea(100, 100, 400, 300));

    CParagraphArray footer;
    footer.Add(objects.Paragraph({objects.Line(words, 320, 340, {100, 200})}));
    picture->SetFooterParagraphs(footer);
    // New captions make the old quality and rectangle out of date, so the picture must be finished
    // again.
    EXPECT_FALSE(picture->IsFinished());
    picture->Finish();
    // The caption's fixed 512 halves the picture's 800, and its line stretches the rectangle's
    // bottom from 300 to 340.
    EXPECT_EQ(picture->Quality(), 400);
    EXPECT_EQ(picture->Rect(), CRectangularArea(100, 100, 400, 340));
}
