// Page orientation: the rules by which the orientation recogniser weighs its
// readings, the quarter turn of page geometry, the candidate codes of the
// orientation expert, and pages drawn in all four quarter turns decided through
// the engine's real recognition session.
#include <gtest/gtest.h>

#include "FrameTests/FrameTestSupport.h"
#include "Stages/Recognition/LibraryStorePreparer.h"
#include "RecognitionTestSupport.h"
#include "Page/Images/ImagesAndObjectsPreparer.h"
#include "Core/Objects/ImageObjectClassifier.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "Stages/Orientation/CJKTools.h"
#include "Stages/Orientation/OrientationCJKRecognizer.h"
#include "Stages/Orientation/OrientationExpert.h"
#include "Stages/Orientation/OrientationRecognizer.h"
#include "Stages/Separators/SeparatorStages.h"
#include "Core/Session/LASession.h"

namespace {

using EngineHost::Testing::DrawTextPage;
using EngineHost::Testing::ParamsOf;
using EngineHost::Testing::PartOf;
using OxObj::CPtr;
using OxObj::CRect;

// Checks page orientation in two layers. The plain tests feed hand-made readings, character counts
// and small rectangles straight into the rules, while the tests on OrientationTest draw a page,
// prepare its store and preprocessing data, and question a COrientationExpert built on both.
// PreparedStore has to run before the expert is made, because it also fills the data member that
// the expert takes. Codes name the turn the page shows: 0 upright, 1 for 90 degrees, 2 for -90, 3
// for 180. Lines therefore run horizontally under 0 and 3 and vertically under 1 and 2.
class CAnalyzerStandIn : public OxObj::IObject {};

// Gives each test a fresh session and the registrations that page preparation relies on. The
// analyzer is declared before the session because members are built in declaration order and the
// session's constructor takes its pointer; swapping the two would pass a pointer that is not
// initialised yet.
class OrientationTest : public ::testing::Test {
protected:
    CPtr<CAnalyzerStandIn> analyzer{new CAnalyzerStandIn};
    CLASession session{analyzer.Get()};
    CExtractionStagesKept stages;

    void SetUp() override {
        RegisterGeneralImageObjectClassifiers();
        ConnectSeparatorStages();
        UseLibraryStorePreparer();
    }
    // The factory is set through a free function, so it outlives the fixture object. Resetting it
    // to null keeps a later test from inheriting this one's preparer; SetUp installs it again for
    // the next test of this fixture.
    void TearDown() override { SetRecognitionStorePreparerFactory(nullptr); }

    // The page's store, prepared with its letters, words and separators.
    CPtr<CImagesAndObjectsStore> PreparedStore(Image::IImageDocument* page) {
        // The store covers the page from (0, 0) to its full width and height, and the same
        // rectangle becomes the region handed to the preparer, so no part of the page is left out
        // of the preparation.
        CPtr<CImagesAndObjectsStore> store(
                new CImagesAndObjectsStore(page, CRect(0, 0, page->GetWidth(), page->GetHeight())));
        CImagesAndObjectsPreparer preparer(page);
        // The three requests have to be set before CreatePreprocessingData runs, since that call
        // does the work and fills the store passed as its last argument.
        preparer.NeedObjects = true;
        preparer.NeedWhiteObjects = true;
        preparer.NeedBlackSeparators = true;
        // The result goes into the fixture's member, not to the caller. A second call replaces it,
        // so data always belongs to the page prepared last, and a test with two pages must build
        // each expert right after preparing its own page.
        data = preparer.CreatePreprocessingData(Rgn::CRegion(store->PageRect), nullptr, false, store);
        return store;
    }

    // Null until PreparedStore has run. Tests that build an expert read it straight afterwards, so
    // it matches the store they pass along with it.
    CPtr<CImagePreprocessingData> data;
};

// Builds block parameters that carry the given attribute bits. In the expert tests these bits
// exclude orientation codes: 0x80 takes out code 1, 0x100 code 2 and 0x200 code 3.
CPtr<IBlockPreprocessingParams> BlockParamsWith(DWORD attributes) {
    CPtr<IBlockPreprocessingParams> params =
            OxObj::CreateObject<IBlockPreprocessingParams>(u"BlockPreprocessingParams");
    params->ModifyAttributes(0, attributes);
    return params;
}

// A page of body text: eight lines of ten-point print at 300 dpi.
CPtr<Image::IImageDocument> UprightTextPage() {
    // Several tests depend on this layout. There are enough full lines of real English words for
    // recognition to settle on a turn, and a strip below the last line stays blank, which the
    // table cell test uses as its cell without text (y from 800 to 860).
    EngineHost::Testing::CTextDrawing text;
    text.Lines = {
            "The orientation of a page is decided by reading",  "sample lines of its text under every quarter turn",
            "and comparing how well the words come out of the", "recogniser. Lines that read as real words with a",
            "good score win over lines of broken letters, and", "three convincing samples settle the question at",
            "once; otherwise more samples are read in stages",  "until the results agree or the samples run out."};
    text.Left = 60;
    text.Top = 60;
    return DrawTextPage(1100, 860, {text});
}

// Makes a sample whose reading results are already filled in, so the rules can be tried without
// recognising anything. The rectangle is longSide by 10, which makes longSide its larger side for
// any value above 10; it matters where two readings tie in all else. The code is left as the
// sample's constructor sets it.
COrientationSample Reading(int lines, int words, int characters, int score, int longSide = 100) {
    COrientationSample s;
    s.rect = CRectangularArea(0, 0, longSide, 10);
    s.lines = lines;
    s.words = words;
    s.characters = characters;
    s.score = score;
    return s;
}

} // namespace

// The cases sit in pairs on either side of a limit. Two lines need more than 8 characters each, so
// 16 fails and 17 passes; one line of two words passes at 9 for the same reason. A single word
// gets by with 5 characters, and with 4 if it counts as a second-kind word.
TEST(OrientationRecognizerRules, SufficientReadingsNeedCharactersPerLineAndWord) {
    struct Case {
        const char* name;
        COrientationSample sample;
        int secondKindWords;
        bool sufficient;
    };
    const Case cases[] = {
            {"two lines of 16 characters", Reading(2, 4, 16, 0), 0, false},
            {"two lines of 17 characters", Reading(2, 4, 17, 0), 0, true},
            {"one line of two words, 8 characters", Reading(1, 2, 8, 0), 0, false},
            {"one line of two words, 9 characters", Reading(1, 2, 9, 0), 0, true},
            {"one word of 5 characters", Reading(1, 1, 5, 0), 0, true},
            {"one word of 4 characters", Reading(1, 1, 4, 0), 0, false},
            {"one second-kind word of 4 characters", Reading(1, 1, 4, 0), 1, true},
            {"nothing read", Reading(0, 0, 0, 0), 0, false},
    };
    // Session and image are null because judging a finished reading touches neither of them. The
    // same holds for the comparison test below.
    COrientationRecognizer recognizer(nullptr, 0, nullptr, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COrientationSample sample = c.sample;
        // Reading has no argument for second-kind words, so the count is set on a copy of the
        // table's sample.
        sample.secondKindWords = c.secondKindWords;
        EXPECT_EQ(recognizer.IsSufficient(sample), c.sufficient);
    }
}

// A reading of 20 characters on one line is sufficient and one of 3 characters is not, which
// decides the direction of a margin of 10. A sufficient x may trail: -5 against 4 is 9 behind and
// still wins, -5 against 5 is 10 behind and loses. An insufficient x must lead by more than 10: 15
// against 5 is not enough, 16 is. When both are sufficient, score, words, characters and larger
// side are compared in that order.
TEST(OrientationRecognizerRules, BetterReadingWeighsSufficiencyThenScoreWordsCharactersAndSize) {
    struct Case {
        const char* name;
        COrientationSample x;
        COrientationSample y;
        bool better;
    };
    const Case cases[] = {
            {"x read nothing", Reading(0, 0, 0, 50), Reading(1, 3, 20, -50), false},
            {"y read nothing", Reading(1, 1, 1, -900), Reading(0, 0, 0, 50), true},
            {"sufficient x within the margin below", Reading(1, 3, 20, -5), Reading(1, 1, 3, 4), true},
            {"sufficient x beyond the margin below", Reading(1, 3, 20, -5), Reading(1, 1, 3, 5), false},
            {"insufficient x needs the margin above", Reading(1, 1, 3, 15), Reading(1, 3, 20, 5), false},
            {"insufficient x beyond the margin above", Reading(1, 1, 3, 16), Reading(1, 3, 20, 5), true},
            {"higher score", Reading(1, 3, 20, 6), Reading(1, 3, 20, 5), true},
            {"more words on equal score", Reading(1, 4, 20, 5), Reading(1, 3, 20, 5), true},
            {"more characters", Reading(1, 3, 21, 5), Reading(1, 3, 20, 5), true},
            {"larger larger side", Reading(1, 3, 20, 5, 120), Reading(1, 3, 20, 5, 100), true},
            {"equal in all", Reading(1, 3, 20, 5), Reading(1, 3, 20, 5), false},
    };
    COrientationRecognizer recognizer(nullptr, 0, nullptr, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The comparison is strict, as the last case shows: two equal readings are not better than
        // one another, so a later equal sample cannot displace an earlier one by this rule.
        EXPECT_EQ(recognizer.IsBetter(c.x, c.y), c.better);
    }
}

// The first three values are summed and the fourth is the number of characters to divide by. The
// result is 15 times the sum over twice that number, rounded to the nearest whole number.
TEST(OrientationRecognizerRules, ScoreIsFifteenHalvesOfTheMeanCharacterScore) {
    CTextStatistics statistics;
    // Fresh statistics hold no characters; the score must come out as 0 here and not as a division
    // by zero.
    EXPECT_EQ(OrientationScoreOf(statistics), 0);
    statistics.Values[0] = -10;
    statistics.Values[1] = -3;
    statistics.Values[2] = 0;
    EXPECT_EQ(OrientationScoreOf(statistics), -13); // no characters: the sum itself
    statistics.Values[3] = 4;
    // The sum is -10 - 3 + 0 = -13 and the divisor 2 x 4 = 8. Expecting -24 rules out rounding
    // down, which would give -25.
    EXPECT_EQ(OrientationScoreOf(statistics), -24); // 15 x -13 / 8 = -24.375
    statistics.Values[0] = 1;
    statistics.Values[1] = 0;
    statistics.Values[3] = 12;
    // The sum is now 1 and the divisor 2 x 12 = 24, so the exact value is 0.625. Cutting off the
    // fraction would give 0, so this case and the negative one together pin down rounding to
    // nearest.
    EXPECT_EQ(OrientationScoreOf(statistics), 1); // 15 / 24 rounds up to 1
}

TEST(OrientationRecognizerRules, BadSamplesAreInternalErrorsAndListsHoldSixteen) {
    CPtr<Image::IImageDocument> image = DrawTextPage(200, 100, {});
    COrientationRecognizer full(nullptr, 0, image.Get(), nullptr);
    // One sample more than a list holds. The seventeenth call raises no error and leaves the count
    // at 16, so callers may offer more samples than are kept.
    for (int i = 0; i < 17; i++) {
        full.AddSample(Reading(1, 1, 5, 0));
    }
    EXPECT_EQ(full.SampleCount(0), 16);
    // Samples are counted by code. The seventeen went to code 0, and the list of code 3 is still
    // empty.
    EXPECT_EQ(full.SampleCount(3), 0);
    COrientationRecognizer none(nullptr, 0, image.Get(), nullptr);
    int code = -1;
    // Without samples neither way of recognising has anything to read. Both report that by
    // returning false, not by raising an error, so the null session does no harm here.
    EXPECT_FALSE(none.RecognizeQuick(code));
    EXPECT_FALSE(none.Recognize(code));
    COrientationSample badCode = Reading(1, 1, 5, 0);
    // Codes run from 0 to 3, so 4 is the first value outside the range.
    badCode.code = 4;
    EXPECT_EQ(InternalErrorSourceOf([&] { full.AddSample(badCode); }), "OrientationRecognizer");
    COrientationRecognizer recognizer(nullptr, 0, nullptr, nullptr);
    COrientationSample empty;
    EXPECT_EQ(InternalErrorSourceOf([&] { recognizer.AddSample(empty); }), "OrientationRecognizer");
    COrientationSample sample = Reading(0, 0, 0, 0);
    EXPECT_EQ(InternalErrorSourceOf([&] { recognizer.AddSample(sample); }), "OrientationRecognizer"); // no image
    // The mode is the second argument, and 0 is not accepted. The next test uses modes 2 and 3,
    // which are.
    EXPECT_EQ(InternalErrorSourceOf([] { MakeRecognitionParams(ParamsOf({"English"}).Get(), 0); }),
              "OrientationRecognizer");
}

// The caller's parameters may be shared with other work, so the mode's changes have to go into a
// copy. The test sets values on the source that each mode is expected to change and then looks at
// both objects.
TEST(OrientationRecognizerRules, ModeAdjustsADuplicateOfTheParameters) {
    CPtr<IRecognizerParams> params = ParamsOf({"English"});
    params->ModifyAttributes(0, 0x10000);
    params->SetTextType(9);
    CPtr<IRecognizerParams> two = MakeRecognitionParams(params.Get(), 2);
    ASSERT_FALSE(two.IsNull());
    EXPECT_NE(two.Get(), params.Get());
    // Masks two bits and compares them at once: 0x10000, which was set on the source, must be
    // gone, and 0x80, which was not, must be there.
    EXPECT_EQ(two->GetAttributes() & 0x10080u, 0x80u);
    EXPECT_EQ(two->GetTextType(), 0);
    // Sets on the source the very bit that mode 3 has to clear; otherwise its absence from the
    // copy would prove nothing.
    params->ModifyAttributes(0, 0x80);
    EXPECT_EQ(MakeRecognitionParams(params.Get(), 3)->GetAttributes() & 0x80u, 0u);
    EXPECT_EQ(params->GetTextType(), 9); // the caller's object stays
    // Null parameters pass through as null, so a caller without any need not check before asking
    // for a mode.
    EXPECT_TRUE(MakeRecognitionParams(nullptr, 2).IsNull());
}

CCJKCharacterCounts Counts(int total, int positive, int negative) {
    CCJKCharacterCounts c;
    c.total = total;
    c.positive = positive;
    c.negative = negative;
    return c;
}

// The same pair of counts can dominate or not, depending on how much is still unread. With 30
// against 24 the lead stands when nothing remains, but 100 unread characters could still turn it.
// With 40 against 20 even 10000 unread characters make no difference. A lead built on very few
// characters does not count: 7 against 2 out of 10 is refused with nothing left to read.
TEST(CJKOrientationRules, CountsDominateWhenTheUnreadSamplesCannotTurnTheLead) {
    struct Case {
        const char* name;
        CCJKCharacterCounts l;
        CCJKCharacterCounts r;
        int remaining;
        bool dominates;
    };
    const Case cases[] = {
            {"a clear lead, whatever is unread", Counts(100, 40, 0), Counts(100, 20, 0), 10000, true},
            {"a narrow lead, nothing unread", Counts(100, 30, 0), Counts(100, 24, 0), 0, true},
            {"a narrow lead, 100 characters unread", Counts(100, 30, 0), Counts(100, 24, 0), 100, false},
            {"behind", Counts(100, 20, 0), Counts(100, 40, 0), 0, false},
            {"a large lead with few doubtful", Counts(300, 60, 2), Counts(300, 30, 2), 10000, true},
            {"too few sure characters", Counts(10, 7, 0), Counts(10, 2, 0), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DominatesCounts(c.l, c.r, c.remaining), c.dominates);
    }
    // These counts contradict themselves: 4 positive and 3 negative characters make 7, more than
    // the total of 5. Such input is reported as an internal error and not compared.
    EXPECT_EQ(InternalErrorSourceOf([] { DominatesCounts(Counts(5, 4, 3), Counts(0, 0, 0), 0); }),
              "OrientationCJKRecognizer");
    // Two conditions have to hold together: three times the smaller below twice the larger, and a
    // sufficient lead. Here 36 is below 40 and the lead is 8. For 9 and 2 the ratio holds easily,
    // 6 against 18, so the lead of 7 alone makes it fail.
    EXPECT_TRUE(ClearlyExceeds(20, 12));
    EXPECT_FALSE(ClearlyExceeds(20, 14)); // 3 x 14 is not below 2 x 20
    EXPECT_FALSE(ClearlyExceeds(9, 2));   // a lead of 7
}

TEST(CJKOrientationRules, CandidatesAreRemovedByTheirCountsAndComparability) {
    CPtr<Image::IImageDocument> image = DrawTextPage(600, 400, {});
    COrientationCJKRecognizer recognizer(nullptr, image.Get(), nullptr, 0);
    recognizer.CodeCounts(0).alphabet = Counts(100, 40, 0);
    recognizer.CodeCounts(2).alphabet = Counts(100, 20, 0);
    // Codes 1 and 3 are taken out first so that elimination has just the pair 0 and 2 to weigh.
    // Their alphabet counts are those of the clear lead in the table above, so 2 goes even with
    // 10000 characters unread.
    recognizer.RemoveCandidate(1);
    recognizer.RemoveCandidate(3);
    recognizer.EliminateCandidates(10000);
    EXPECT_TRUE(recognizer.IsCandidate(0));
    EXPECT_FALSE(recognizer.IsCandidate(2));
    // Codes 0 and 1 on other characters alone: only 0 may remove 1 that way.
    const struct {
        // The relation has a direction: 0 may be compared with 1, but not 1 with 0. Swapping the
        // arguments in a caller would therefore change which candidate can be removed.
        int a, b;
        bool comparable;
    } pairs[] = {{0, 2, false}, {1, 0, false}, {2, 3, false}, {3, 1, false}, {0, 1, true}, {2, 0, true}};
    for (const auto& p : pairs) {
        EXPECT_EQ(AreCodesComparable(p.a, p.b), p.comparable) << p.a << " " << p.b;
    }
    // A code compared with itself is a caller's mistake and raises an error, so loops over pairs
    // have to skip equal codes.
    EXPECT_EQ(InternalErrorSourceOf([] { AreCodesComparable(1, 1); }), "OrientationCJKRecognizer");
    COrientationCJKRecognizer others(nullptr, image.Get(), nullptr, 0);
    others.RemoveCandidate(2);
    others.RemoveCandidate(3);
    others.CodeCounts(0).other = Counts(400, 200, 0);
    others.CodeCounts(1).other = Counts(400, 20, 0);
    // Checks the losing direction by itself: code 1 has 20 positive characters against 200.
    // Elimination then removes 1 and keeps 0, although neither has any alphabet counts set.
    EXPECT_FALSE(COrientationCJKRecognizer::BeatsOnOtherCounts(others.CodeCounts(1), others.CodeCounts(0), 0));
    others.EliminateCandidates(0);
    EXPECT_TRUE(others.IsCandidate(0));
    EXPECT_FALSE(others.IsCandidate(1));
}

TEST(CJKOrientationRules, UndecidedWithoutCandidatesOrSamplesAndTiesKeepTheLowerCode) {
    CPtr<Image::IImageDocument> image = DrawTextPage(600, 400, {});
    COrientationCJKRecognizer single(nullptr, image.Get(), nullptr, 0);
    // Leaves code 2 as the single candidate. Detection can then answer by exclusion, which is why
    // it succeeds without a sample.
    for (const int code : {0, 1, 3}) {
        single.RemoveCandidate(code);
    }
    int code = -1;
    EXPECT_TRUE(single.DetectOrientation(code)); // no sample needed
    EXPECT_EQ(code, 2);
    single.RemoveCandidate(2);
    // Resetting the variable shows that a failed detection leaves the caller's code as it was. The
    // expert behaves differently: in the noise test below it writes 0 when it fails.
    code = -1;
    EXPECT_FALSE(single.DetectOrientation(code));
    EXPECT_EQ(code, -1);
    COrientationCJKRecognizer empty(nullptr, image.Get(), nullptr, 0);
    EXPECT_FALSE(empty.DetectOrientation(code));
    // All four codes are still candidates and have equal, empty counts. The tie goes to the lowest
    // code, though detection itself has just reported no decision.
    EXPECT_EQ(empty.GetBestCandidate(), 0);
    // Unread samples in characters: length over thickness + 1, at least 1.
    COrientationCJKRecognizer unread(nullptr, image.Get(), nullptr, 0);
    unread.AddSample(CRectangularArea(0, 0, 300, 29), false, false);
    // The sample is 300 long and 29 thick: 300 / (29 + 1) = 10 characters.
    EXPECT_EQ(unread.GetRemainingCharacterCount(), 10);
    unread.AddSample(CRectangularArea(0, 0, 5, 40), false, false);
    // This sample is 5 wide and 40 high. With both flags false the width counts as the length,
    // even when it is the shorter side: 5 / 41 gives 0, raised to 1, and the sum becomes 11.
    // Taking the longer side as the length would have added 6.
    EXPECT_EQ(unread.GetRemainingCharacterCount(), 11);
}

// In the forward turn the old y becomes the new x, and the new y is 100 minus the old x, with 100
// being the height of the turned page. So x from 10 to 20 becomes y from 80 to 90, and y from 0 to
// 5 becomes x from 0 to 5. Both directions take the turned page's rectangle, never the upright
// one.
TEST(QuarterTurn, RectanglesAndRegionsTurnAndComeBack) {
    const CRect turnedPage(0, 0, 40, 100); // a page of 100 x 40 turned
    EXPECT_EQ(TurnRectQuarter(turnedPage, CRect(10, 0, 20, 5)), CRect(0, 80, 5, 90));
    EXPECT_EQ(TurnRectBack(turnedPage, CRect(0, 80, 5, 90)), CRect(10, 0, 20, 5));
    Rgn::CRegion region(CRect(10, 0, 20, 5));
    region.AddRect(CRect(60, 30, 100, 40));
    Rgn::CRegion turned = region;
    RotateRegionQuarterTurn(turnedPage, turned);
    // The second rectangle turns into (30, 0, 40, 40). Together with (0, 80, 5, 90) it spans (0,
    // 0, 40, 90).
    EXPECT_EQ(turned.GetBoundingRect(), CRect(0, 0, 40, 90));
    Rgn::CRegion back;
    TurnRegionBack(turnedPage, turned, back);
    // Compares whole regions, not bounding boxes, so that the gap between the two rectangles has
    // to survive the round trip as well.
    EXPECT_TRUE(back.IsEqual(region));
}

TEST(QuarterTurn, SplitPointsSeparatorsAndBlocksOfTheTurnedPage) {
    const CRect turnedPage(0, 0, 40, 100);
    // A horizontal cut at y = 10 of the turned page is a vertical cut at x = 90.
    OxObj::CArray<OxObj::CPtr<CSplitPoint>> points;
    points.Add(OxObj::CPtr<CSplitPoint>(new CSplitPoint(true, CRectangularArea(0, 8, 40, 12), 1)));
    points[0]->Quality = CQuality(700);
    OxObj::CArray<OxObj::CPtr<CSplitPoint>> back;
    // Despite its name's likeness to the region turn above, this one goes from the turned page
    // back to the upright one, as the array's name says: y = 10 becomes x = 100 - 10 = 90, and the
    // band from 8 to 12 becomes 88 to 92. The quality travels along unchanged.
    RotateSplitPointsQuarterTurn(turnedPage, points, back);
    ASSERT_EQ(back.Size(), 1);
    EXPECT_FALSE(back[0]->IsHorizontal);
    EXPECT_EQ(back[0]->Position, 90);
    EXPECT_EQ(back[0]->BoundingRect, CRectangularArea(88, 0, 92, 40));
    EXPECT_EQ(back[0]->Quality, CQuality(700));
    // The arguments are the same as in the first call, but back now holds a point. The output
    // array has to be empty on entry; results are not appended to it.
    EXPECT_EQ(InternalErrorSourceOf([&] { RotateSplitPointsQuarterTurn(turnedPage, points, back); }), "CJKTools");

    CImageObjectList gradients;
    // The list takes raw pointers, so the separator is created with new and released by DeleteAll
    // at the end of this part.
    auto* band = new CGradientSeparatorImageObject;
    band->SetRect(CRectangularArea(10, 0, 20, 5));
    band->SetValue(7);
    gradients.AddLast(band);
    CImageObjectList turned;
    RotateGradientSeparatorsQuarterTurn(turnedPage, gradients, turned);
    ASSERT_NE(turned.First(), nullptr);
    EXPECT_EQ(turned.First()->Rect(), CRectangularArea(0, 80, 5, 90));
    // The separator was 10 wide and 5 high and is now 5 wide and 10 high. Its direction flag has
    // to follow the turn, or later stages would treat it as horizontal.
    EXPECT_EQ(turned.First()->Flags() & ImageObjectVerticalFlag, ImageObjectVerticalFlag);
    EXPECT_EQ(static_cast<CGradientSeparatorImageObject*>(turned.First())->Value(), 7);
    gradients.DeleteAll();
    // The turned list holds objects of its own, so both lists are emptied separately.
    turned.DeleteAll();

    // One of the two flags goes in set and the other clear, yet both are set on the block that
    // comes back. The turn therefore changes a flag as well as the region, while the text type
    // stays 1.
    OxObj::CPtr<CFoundTextBlock> text(new CFoundTextBlock(Rgn::CRegion(CRect(0, 80, 5, 90)), 1, true, false));
    OxObj::CPtr<CFoundBlock> textBack = TurnFoundBlockBack(turnedPage, *text);
    ASSERT_EQ(textBack->GetKind(), FBK_Text);
    EXPECT_EQ(textBack->GetRegion().GetBoundingRect(), CRect(10, 0, 20, 5));
    const auto& backText = static_cast<const CFoundTextBlock&>(*textBack);
    EXPECT_TRUE(backText.IsVertical());
    EXPECT_TRUE(backText.IsInverted());
    EXPECT_EQ(backText.GetTextType(), 1);
    // A barcode block cannot be turned back this way; it is refused with an error and not returned
    // unturned.
    OxObj::CPtr<CFoundBarcodeBlock> barcode(new CFoundBarcodeBlock(CRect16::FromRect(CRect(0, 0, 5, 5))));
    EXPECT_EQ(InternalErrorSourceOf([&] { TurnFoundBlockBack(turnedPage, *barcode); }), "CJKTools");
}

TEST(QuarterTurn, TableOfTheTurnedPageTurnsBackWithItsGridAndCells) {
    const CRect turnedPage(0, 0, 40, 100); // the turned page of a page 100 wide, 40 high
    // Turned: a table (0, 10) - (30, 90) of two rows (cut at y = 50) and two columns
    // (cut at x = 20), four cells.
    OxObj::CPtr<CFoundTableBlock> turned(new CFoundTableBlock(CRect16::FromRect(CRect(0, 10, 30, 90))));
    OxObj::CArray<OxObj::CPtr<CSplitPoint>> rows;
    rows.Add(OxObj::CPtr<CSplitPoint>(new CSplitPoint(true, CRectangularArea(0, 49, 30, 51), 1)));
    OxObj::CArray<OxObj::CPtr<CSplitPoint>> columns;
    columns.Add(OxObj::CPtr<CSplitPoint>(new CSplitPoint(false, CRectangularArea(19, 10, 21, 90), 1)));
    turned->SetHorizontalSeparators(rows);
    turned->SetVerticalSeparators(columns);
    const CRect contents[] = {CRect(2, 12, 18, 48), CRect(22, 12, 28, 48), CRect(2, 52, 18, 88), CRect(22, 52, 28, 88)};
    CSplitPoint* r = rows[0].Get();
    CSplitPoint* c = columns[0].Get();
    // The last four arguments are the boundaries to the left, above, to the right and below, with
    // null where the table's own edge closes the cell. The first cell is at the top left, so it
    // has c on its right and r below.
    turned->AddCellBySeparators(CRect16::FromRect(contents[0]), nullptr, nullptr, c, r);
    turned->AddCellBySeparators(CRect16::FromRect(contents[1]), c, nullptr, nullptr, r);
    turned->AddCellBySeparators(CRect16::FromRect(contents[2]), nullptr, r, c, nullptr);
    turned->AddCellBySeparators(CRect16::FromRect(contents[3]), c, r, nullptr, nullptr);
    // Comes after the separators and all four cells are in place, since the grid is derived from
    // them.
    turned->BuildGrid();

    OxObj::CPtr<CFoundBlock> back = TurnFoundBlockBack(turnedPage, *turned);
    ASSERT_EQ(back->GetKind(), FBK_Table);
    const auto& table = static_cast<const CFoundTableBlock&>(*back);
    // The same mapping applies as for plain rectangles: y from 10 to 90 becomes x from 10 to 90,
    // and x from 0 to 30 becomes y from 0 to 30.
    EXPECT_EQ(table.GetTableRect().ToRect(), CRect(10, 0, 90, 30));
    // The turned row at y = 50 is the column at x = 50, the turned column at x = 20 the
    // row at y = 20.
    ASSERT_EQ(table.GetColumnBoundaryCount(), 1);
    ASSERT_EQ(table.GetRowBoundaryCount(), 1);
    EXPECT_EQ(table.GetColumnBoundaryPosition(0), 50);
    EXPECT_EQ(table.GetRowBoundaryPosition(0), 20);
    EXPECT_FALSE(table.GetColumnBoundaries()[0]->IsHorizontal);
    EXPECT_EQ(table.GetColumnBoundaries()[0]->BoundingRect, CRectangularArea(49, 0, 51, 30));
    EXPECT_EQ(table.GetColumnBoundaries()[0]->Quality, CQuality(15));
    ASSERT_EQ(table.GetCellCount(), 4);
    for (int i = 0; i < 4; i++) {
        const CFoundTableCell& cell = *table.GetCell(i);
        // Cells keep their index but not their place. The first one, top left on the turned page,
        // comes back as (52, 2, 88, 18), to the right of the column boundary at 50. Code that
        // relies on cell order must not assume reading order after the turn.
        const CRect expected = TurnRectBack(turnedPage, contents[i]);
        EXPECT_EQ(cell.ContentRect.ToRect(), expected) << "cell " << i;
        // Each cell lies between the boundaries that enclose its rectangle.
        const CRect cellRect = table.GetCellRect(cell).ToRect();
        EXPECT_LE(cellRect.left, expected.left) << "cell " << i;
        EXPECT_GE(cellRect.right, expected.right) << "cell " << i;
        EXPECT_LE(cellRect.top, expected.top) << "cell " << i;
        EXPECT_GE(cellRect.bottom, expected.bottom) << "cell " << i;
    }
}

// The result has to be a deep copy: regions are turned in new objects, plain values are carried
// over, and the source stays usable for the page as it was.
TEST(QuarterTurn, PreprocessingDataKeepsItsTexturesRegionsAndValues) {
    const CRect turnedPage(0, 0, 40, 100);
    const auto hostRegion = [](const CRect& rect) {
        OxObj::CPtr<Image::IRegion> region = OxObj::CreateObject<Image::IRegion>(u"Image.Region");
        region->SetRect(rect);
        return region;
    };
    OxObj::CPtr<CImagePreprocessingData> data(new CImagePreprocessingData());
    OxObj::CPtr<ITextureRegionDescription> texture =
            OxObj::CreateObject<ITextureRegionDescription>(u"TextureRegionDescription");
    texture->SetRegion(hostRegion(CRect(10, 0, 20, 5)).Get());
    texture->SetFirstMeasure(7);
    data->AddTextureRegion(texture.Get());
    // A null entry keeps its slot. Dropping it would shift the indexes of the textures after it.
    data->AddTextureRegion(nullptr);
    data->SetClosing(hostRegion(CRect(60, 30, 100, 40)).Get(), 3);
    data->SetResolution(300);

    OxObj::CPtr<CImagePreprocessingData> turned = TurnPreprocessingData(turnedPage, *data);
    ASSERT_EQ(turned->GetTextureRegionCount(), 2);
    ITextureRegionDescription* copy = turned->GetTextureRegion(0);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, texture.Get());
    EXPECT_EQ(copy->GetFirstMeasure(), 7);
    ASSERT_NE(copy->GetRegion(), nullptr);
    EXPECT_EQ(copy->GetRegion()->GetBoundingRect(), CRect(0, 80, 5, 90));
    EXPECT_EQ(turned->GetTextureRegion(1), nullptr);
    // The source keeps its own geometry.
    EXPECT_EQ(texture->GetRegion()->GetBoundingRect(), CRect(10, 0, 20, 5));
    // No matrix region was set on the source. The copy still returns a region object for it, an
    // empty one.
    EXPECT_TRUE(turned->GetMatrixRegion()->IsEmpty());
    EXPECT_EQ(turned->GetClosingRegion()->GetBoundingRect(), CRect(30, 0, 40, 40));
    EXPECT_EQ(turned->GetClosingRadius(), 3);
    EXPECT_EQ(turned->GetResolution(), 300);
}

// With no bits set the codes come in the order 0, 1, 3, 2, which is not numeric, and the
// comparison checks that order too. The bits 0x80 and 0x200 together leave 0 and 2; 0x100 removes
// 2.
TEST_F(OrientationTest, CandidateCodesFollowTheExcludingAttributes) {
    CPtr<Image::IImageDocument> page = DrawTextPage(200, 100, {});
    CPtr<CImagesAndObjectsStore> store = PreparedStore(page.Get());
    struct Case {
        DWORD attributes;
        std::vector<int> codes;
    };
    const Case cases[] = {
            {0, {0, 1, 3, 2}},
            {0x80 | 0x200, {0, 2}},
            {0x100, {0, 1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        COrientationExpert expert(store.Get(), nullptr, BlockParamsWith(c.attributes).Get(), data.Get(), 0);
        EXPECT_EQ(expert.CandidateCodes(), c.codes);
        EXPECT_FALSE(expert.CanUseRecognition(true));
        EXPECT_TRUE(expert.CanUseRecognition(false));
    }
    // 0x380 is all three bits together and would leave code 0 alone. The constructor already
    // refuses this, before any question is asked.
    EXPECT_EQ(InternalErrorSourceOf([&] {
                  COrientationExpert expert(store.Get(), nullptr, BlockParamsWith(0x380).Get(), data.Get(), 0);
              }),
              "OrientationExpert");
    // Both vertical codes excluded: horizontal without looking at the page.
    COrientationExpert horizontalOnly(store.Get(), nullptr, BlockParamsWith(0x180).Get(), data.Get(), 0);
    EXPECT_EQ(horizontalOnly.DetectAxisByLayout(), COrientationExpert::Axis_Horizontal);
}

TEST_F(OrientationTest, WithoutRecognitionTheLayoutDecidesOnlyBetweenAxes) {
    CPtr<CImagesAndObjectsStore> store = PreparedStore(UprightTextPage().Get());
    // Null recogniser parameters leave the expert with nothing but the layout of lines, which
    // shows their axis but not which end is up.
    COrientationExpert open(store.Get(), nullptr, nullptr, data.Get(), 0);
    EXPECT_EQ(open.DetectAxisByLayout(), COrientationExpert::Axis_Horizontal);
    int code = -1;
    bool weak = false;
    EXPECT_FALSE(open.DetectOrientation(code, weak)); // 0 and 3 both remain
    bool horizontal = false;
    EXPECT_TRUE(open.IsTextHorizontal(horizontal, weak));
    EXPECT_TRUE(horizontal);
    // With only 0 and 1 allowed, the axis is the answer.
    COrientationExpert twoCodes(store.Get(), nullptr, BlockParamsWith(0x300).Get(), data.Get(), 0);
    // 0x300 excludes 2 and 3. The lines are horizontal, and 0 is the one allowed code that fits
    // them, so the layout is enough for a full answer.
    EXPECT_TRUE(twoCodes.DetectOrientation(code, weak));
    EXPECT_EQ(code, 0);
}

TEST_F(OrientationTest, RealRecognitionDecidesAllFourQuarterTurns) {
    CPtr<Image::IImageDocument> upright = UprightTextPage();
    const CRect whole(0, 0, upright->GetWidth(), upright->GetHeight());
    struct Case {
        int degrees;
        int code;
    };
    // The code is the turn the page shows: 1 for a page turned 90 degrees.
    const Case cases[] = {{0, 0}, {90, 1}, {-90, 2}, {180, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        // The page without a turn is used as drawn; the others are cut from it whole and rotated,
        // so all four show exactly the same text.
        CPtr<Image::IImageDocument> page = c.degrees == 0 ? upright : PartOf(upright.Get(), whole, c.degrees);
        CPtr<CImagesAndObjectsStore> store = PreparedStore(page.Get());
        COrientationExpert expert(store.Get(), ParamsOf({"English"}).Get(), nullptr, data.Get(), 0);
        int code = -1;
        // Starts as true so that the later check proves the expert cleared it, and did not just
        // leave it alone.
        bool weak = true;
        ASSERT_TRUE(expert.DetectOrientation(code, weak));
        EXPECT_EQ(code, c.code);
        EXPECT_FALSE(weak);
    }
}

// Marks that look like objects but hold no words must not produce a confident turn. One page has
// punctuation and grain, the other large filled shapes, and recognition is available for both, so
// the refusal comes from what is read and not from missing parameters.
TEST_F(OrientationTest, PageOfNoiseAndPicturesGivesNoOrientation) {
    struct Case {
        const char* name;
        EngineHost::Testing::CTextDrawing drawing;
    };
    EngineHost::Testing::CTextDrawing specks;
    specks.Lines = {". , . ' . , .", "", ". . , ' ."};
    specks.Noise = 40;
    EngineHost::Testing::CTextDrawing blocks;
    blocks.Lines = {"\u2588\u2588\u2588 \u2593\u2593", "\u25A0 \u25CF \u25A0"};
    blocks.Size = 150;
    const Case cases[] = {{"specks and grain", specks}, {"solid shapes", blocks}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPtr<Image::IImageDocument> page = DrawTextPage(1100, 700, {c.drawing});
        CPtr<CImagesAndObjectsStore> store = PreparedStore(page.Get());
        COrientationExpert expert(store.Get(), ParamsOf({"English"}).Get(), nullptr, data.Get(), 0);
        int code = -1;
        bool weak = false;
        EXPECT_FALSE(expert.DetectOrientation(code, weak));
        // A failed detection still writes 0 over the initial -1, so a caller that ignores the
        // return value goes on with an upright page.
        EXPECT_EQ(code, 0);
    }
}

// The found code trades places with the first one; the rest do not shift. That is why {0, 1, 2}
// with 2 gives {2, 1, 0} and not {2, 0, 1}. A code that is absent goes to the end, not to the
// front.
TEST(OrientationRegions, CodeMovesToTheFrontOrIsAppended) {
    struct Case {
        std::vector<int> codes;
        int code;
        std::vector<int> expected;
    };
    const Case cases[] = {
            {{0, 1, 2}, 1, {1, 0, 2}},
            {{1, 0, 2}, 1, {1, 0, 2}},
            {{0, 1, 2}, 2, {2, 1, 0}},
            {{0, 1}, 3, {0, 1, 3}},
    };
    for (const Case& c : cases) {
        std::vector<int> codes = c.codes;
        MoveCodeToFront(codes, c.code);
        EXPECT_EQ(codes, c.expected);
    }
}

TEST_F(OrientationTest, TableCellsGetTheirAxisFromTheirOwnLinesAndTheirCodeFromTheRecogniser) {
    CPtr<Image::IImageDocument> upright = UprightTextPage();
    CPtr<CImagesAndObjectsStore> store = PreparedStore(upright.Get());
    COrientationExpert expert(store.Get(), ParamsOf({"English"}).Get(), nullptr, data.Get(), 0);
    expert.SetElongationFactor(2);
    expert.SetElongatedCountRatio(32767);
    expert.SetMinimumElongatedCount(0);
    expert.SetAspectRatio(2);
    EXPECT_EQ(InternalErrorSourceOf([&] { expert.SetAspectRatio(-1); }), "OrientationExpert");
    const CRectangularArea page(0, 0, 1100, 860);
    expert.PrepareRegionCaches(page);
    // The caches of an expert can be prepared once. The second call fails inside the objects map,
    // so a caller with several cells prepares them for the whole page and then asks cell by cell.
    EXPECT_EQ(InternalErrorSourceOf([&] { expert.PrepareRegionCaches(page); }), "ObjectsMap");

    CRectangularArea text;
    int thickness = 99;
    int length = 99;
    // The return value is true for horizontal lines. Ten-point print at 300 dpi is about 42 pixels
    // high, so the limits of 20 and 80 leave room for how the lines are measured.
    EXPECT_TRUE(expert.DetectRegionAxis(CRectangularArea(0, 0, 1100, 300), false, text, thickness, length));
    EXPECT_FALSE(text.IsEmpty());
    EXPECT_GT(thickness, 20);
    EXPECT_LT(thickness, 80);
    EXPECT_GT(length, 1000);
    // A cell without text: horizontal, nothing measured.
    thickness = 99;
    // This strip lies below the last line of text. The rectangle is emptied and the length set to
    // 0, but the thickness keeps the caller's 99, so it may be read only when text was found.
    EXPECT_TRUE(expert.DetectRegionAxis(CRectangularArea(0, 800, 1100, 860), false, text, thickness, length));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(length, 0);
    EXPECT_EQ(thickness, 99);

    int code = -1;
    EXPECT_EQ(InternalErrorSourceOf([&] {
                  expert.DetectRegionOrientation(CRectangularArea(), false, {0, 1}, code);
              }),
              "OrientationExpert");
    // A list with a single code leaves nothing to choose between and is treated as a caller's
    // error, just like the empty rectangle before it.
    EXPECT_EQ(InternalErrorSourceOf([&] { expert.DetectRegionOrientation(page, false, {0}, code); }),
              "OrientationExpert");

    // The same text turned: the cell's lines run vertically and read as code 1.
    CPtr<Image::IImageDocument> turned = PartOf(upright.Get(), CRect(0, 0, 1100, 860), 90);
    // Preparing the second page replaces the fixture's data, so questions to the first expert are
    // finished by now.
    CPtr<CImagesAndObjectsStore> turnedStore = PreparedStore(turned.Get());
    COrientationExpert turnedExpert(turnedStore.Get(), ParamsOf({"English"}).Get(), nullptr, data.Get(), 0);
    const CRectangularArea turnedPage(0, 0, 860, 1100);
    turnedExpert.PrepareRegionCaches(turnedPage);
    EXPECT_FALSE(turnedExpert.DetectRegionAxis(turnedPage, false, text, thickness, length));
    // Code 3 is not offered. Among the codes given, the axis found above leaves 1 and 2, and
    // reading the text decides for 1.
    ASSERT_TRUE(turnedExpert.DetectRegionOrientation(turnedPage, false, {0, 1, 2}, code));
    EXPECT_EQ(code, 1);
}
