/*
 * Checks that repeating a line extraction while the cache is enabled gives a separate but equal
 * copy, and that a different area, option or object set gets its own entry. CExtraction gathers
 * the outputs of one run, and ExpectSameExtraction compares two of them. Page objects must be
 * shared by address, while objects the extraction made must be new in each copy. The fixture
 * enables the cache before a test and clears it afterwards; one test runs without it, and the last
 * one calls the keep and copy functions directly with outputs built by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Core/Session/AnalysisCache.h"
#include "LineTests/ExtractedPageLines.h"
#include "Stages/Lines/LineExtractionCache.h"
#include "Stages/Lines/LineExtractor.h"
#include "TestSupport/TextPageObjects.h"

namespace {

const int bodyPoints = 12;

// The outputs of one extraction over a page's objects.
struct CExtraction {
    CLineArray lines;
    CDropCapArray dropCaps;
    OxObj::CArray<CLineInterval> failures;
    OxObj::CArray<CImageObject*> noise;
    CImageObjectList made;

    void Run(const Rgn::CRegion& area, CExtractedImageObjects& objects, const CLineExtractionOptions& options) {
        const OxObj::CArray<CLineInterval> noIntervals;
        CLineExtractor extractor(area, objects, noIntervals, options);
        extractor.Extract(lines, dropCaps, failures, noise, made);
        // As the caption finder does: the lines rated by the extractor that found them.
        extractor.RateLines(lines);
    }
    // Compares addresses, not shapes: an equal object in another extraction's list does not count
    // as made here.
    bool Made(const CImageObject* object) const {
        for (const CImageObject* own = made.First(); own != nullptr; own = CImageObjectList::Next(own)) {
            if (own == object) {
                return true;
            }
        }
        return false;
    }
};

// The pass's line cache on while a test runs.
class LineExtractionCache : public ::testing::Test {
protected:
    void SetUp() override { GetLineExtractionCache().Enable(); }
    // The test without a fixture expects the cache to be disabled, so it depends on this call
    // leaving nothing switched on for the tests that run later in the same process.
    void TearDown() override { GetLineExtractionCache().Clear(); }
};

// Two objects are the same page object, or the same made object each in its own list.
void ExpectSameObject(const CImageObject* a, const CExtraction& first, const CImageObject* b,
                      const CExtraction& second) {
    // Both sides must agree on whether the object was made. On a mismatch the test goes on, and
    // the first side decides which of the two comparisons follows.
    EXPECT_EQ(first.Made(a), second.Made(b));
    if (first.Made(a)) {
        // A shared address would mean that two results hold one made object, so the copy must be a
        // different object with the same rectangle and kind.
        EXPECT_NE(a, b);
        EXPECT_EQ(a->ToRect(), b->ToRect());
        EXPECT_EQ(a->Kind(), b->Kind());
    } else {
        EXPECT_EQ(a, b);
    }
}

// Both extractions must come from the same object set, because page objects are compared by
// address. The size checks stop this helper before an index could run past the shorter array, but
// they do not end the calling test.
void ExpectSameExtraction(const CExtraction& first, const CExtraction& second) {
    ASSERT_EQ(first.lines.Size(), second.lines.Size());
    for (int i = 0; i < first.lines.Size(); i++) {
        const CLineDocumentModelObject& a = *first.lines[i];
        const CLineDocumentModelObject& b = *second.lines[i];
        // The line objects themselves must be separate, even where every value in them is equal.
        EXPECT_NE(&a, &b);
        EXPECT_EQ(a.ToRect(), b.ToRect());
        EXPECT_EQ(a.UpperBound(), b.UpperBound());
        EXPECT_EQ(a.LowerBound(), b.LowerBound());
        EXPECT_EQ(a.IsFinished(), b.IsFinished());
        EXPECT_EQ(a.IsLetterPieceLine(), b.IsLetterPieceLine());
        EXPECT_EQ(a.Flags(), b.Flags());
        // Quality and word gap are compared only when both lines are finished; a difference in
        // that state has already been reported above.
        if (a.IsFinished() && b.IsFinished()) {
            EXPECT_EQ(a.Quality(), b.Quality());
            EXPECT_EQ(a.WordGap(), b.WordGap());
        }
        ASSERT_EQ(a.Words().Size(), b.Words().Size());
        for (int w = 0; w < a.Words().Size(); w++) {
            ExpectSameObject(a.Words()[w], first, b.Words()[w], second);
        }
    }
    ASSERT_EQ(first.dropCaps.Size(), second.dropCaps.Size());
    for (int i = 0; i < first.dropCaps.Size(); i++) {
        EXPECT_EQ(first.dropCaps[i]->ToRect(), second.dropCaps[i]->ToRect());
        EXPECT_EQ(first.dropCaps[i]->Quality(), second.dropCaps[i]->Quality());
        ASSERT_EQ(first.dropCaps[i]->Letters().Size(), second.dropCaps[i]->Letters().Size());
    }
    ASSERT_EQ(first.failures.Size(), second.failures.Size());
    for (int i = 0; i < first.failures.Size(); i++) {
        EXPECT_EQ(first.failures[i].start, second.failures[i].start);
        EXPECT_EQ(first.failures[i].end, second.failures[i].end);
    }
    ASSERT_EQ(first.noise.Size(), second.noise.Size());
    for (int i = 0; i < first.noise.Size(); i++) {
        ExpectSameObject(first.noise[i], first, second.noise[i], second);
    }
    EXPECT_EQ(first.made.NumberOfChildren(), second.made.NumberOfChildren());
}

// A page with a drop cap, a speck, close lines and a bar beside them.
CRenderedTextPage CrowdedPage() {
    CRenderedTextPage page(1800, 700);
    // The capital stands on the baseline of the third line, 370, with the three lines starting to
    // its right at 290, which is what lets it be found as a drop capital.
    page.Text(60, 370, QStringLiteral("T"), 80);
    for (int baseline : {150, 260, 370}) {
        page.Text(290, baseline, QStringLiteral("The quick brown fox jumps over the lazy dog"), bodyPoints);
    }
    page.Text(60, 520, QStringLiteral("jumping gypsy quay pygmy"), bodyPoints);
    // The baselines are only 35 pixels apart, while 12 points at 300 dpi make 50. The upper line
    // is full of descenders and this one of ascenders, so their strokes come close or meet.
    page.Text(60, 555, QStringLiteral("bold kites held lofty"), bodyPoints);
    page.Box(1500, 640, 1504, 644);
    // The bar reaches from 500 to 556, beside both close lines, and ends 10 pixels before their
    // text at 60.
    page.Box(44, 500, 50, 556);
    return page;
}

} // namespace

TEST_F(LineExtractionCache, TheSameExtractionAgainInAPassIsACopyOfTheFirst) {
    const CRenderedTextPage page = CrowdedPage();
    CExtractedImageObjects objects;
    FillTextPageObjects(page.Body(), CRenderedTextPage::Resolution, objects);
    const Rgn::CRegion area(OxObj::CRect(0, 0, page.Image().width(), page.Image().height()));
    CLineExtractionOptions options;
    // Set before both runs, since the options are part of what identifies an extraction.
    options.findDropCaps = true;
    CExtraction first;
    first.Run(area, objects, options);
    // Makes sure that there is something to compare: two empty extractions would also be equal.
    ASSERT_GE(first.lines.Size(), 4);
    ASSERT_EQ(first.dropCaps.Size(), 1);
    CExtraction second;
    second.Run(area, objects, options);
    // One entry after two runs shows that the second found what the first had kept and added
    // nothing.
    EXPECT_EQ(GetLineExtractionCache().GetEntryCount(), 1);
    ExpectSameExtraction(first, second);
    // The copy is what a new extraction finds.
    GetLineExtractionCache().Clear();
    CExtraction fresh;
    fresh.Run(area, objects, options);
    GetLineExtractionCache().Enable();
    ExpectSameExtraction(fresh, second);
}

TEST_F(LineExtractionCache, AnotherAreaOrSwitchOrObjectSetIsExtractedAnew) {
    const CRenderedTextPage page = CrowdedPage();
    CExtractedImageObjects objects;
    FillTextPageObjects(page.Body(), CRenderedTextPage::Resolution, objects);
    const Rgn::CRegion whole(OxObj::CRect(0, 0, page.Image().width(), page.Image().height()));
    // Cut at 300, the area leaves out the line on baseline 370 and the two close lines below, so
    // fewer lines must come back.
    const Rgn::CRegion top(OxObj::CRect(0, 0, page.Image().width(), 300));
    CLineExtractionOptions options;
    CExtraction first;
    first.Run(whole, objects, options);
    CExtraction upper;
    upper.Run(top, objects, options);
    EXPECT_LT(upper.lines.Size(), first.lines.Size());
    options.findDropCaps = true;
    CExtraction withDropCaps;
    withDropCaps.Run(whole, objects, options);
    EXPECT_EQ(withDropCaps.dropCaps.Size(), 1);
    EXPECT_EQ(first.dropCaps.Size(), 0);
    CExtractedImageObjects others;
    // Filled from the same drawing, these objects have equal shapes but other addresses. A cache
    // that went by shape would return lines pointing at the first set's words.
    FillTextPageObjects(page.Body(), CRenderedTextPage::Resolution, others);
    CExtraction overOthers;
    overOthers.Run(whole, others, options);
    ASSERT_FALSE(overOthers.lines.IsEmpty());
    EXPECT_NE(overOthers.lines[0]->Words()[0], withDropCaps.lines[0]->Words()[0]);
    // The four entries are the whole page, its top, the whole page with drop capitals, and the
    // same over the other objects.
    EXPECT_EQ(GetLineExtractionCache().GetEntryCount(), 4);
}

// A plain test without the fixture, so nothing enables the cache and the run must leave no entry
// behind.
TEST(LineExtractionCacheOff, NothingIsKeptOutsideAPass) {
    const CRenderedTextPage page = CrowdedPage();
    CExtractedImageObjects objects;
    FillTextPageObjects(page.Body(), CRenderedTextPage::Resolution, objects);
    const Rgn::CRegion area(OxObj::CRect(0, 0, page.Image().width(), page.Image().height()));
    CExtraction first;
    first.Run(area, objects, CLineExtractionOptions());
    EXPECT_FALSE(GetLineExtractionCache().IsEnabled());
    EXPECT_EQ(GetLineExtractionCache().GetEntryCount(), 0);
}

TEST_F(LineExtractionCache, ObjectsTheExtractionMadeAreCopiedWithTheLinesThatHoldThem) {
    // Plays the part of an object of the page: it is in no made list, so the copied line must
    // point at this very object.
    CAnchorImageObject pageWord(CRectangularArea(10, 10, 40, 30));
    CExtraction made;
    // Stands for something already in the made list when the extraction began. It is passed along
    // below as the marker after which the extraction's own objects start.
    CImageObject* before = new CAnchorImageObject(CRectangularArea(0, 0, 5, 5));
    made.made.AddLast(before);
    CImageObject* piece = new CAnchorImageObject(CRectangularArea(50, 12, 60, 30));
    made.made.AddLast(piece);
    CLineDocumentModelObject* line = CLineDocumentModelObject::Create(30, 10, true);
    line->AddWord(&pageWord);
    // The same piece also serves as a drop capital's letter and as noise. One new object must
    // replace it in all three places, not three separate copies.
    line->AddWord(piece);
    line->SetLetterPieceLine(true);
    made.lines.Add(line);
    OxObj::CArray<CImageObject*> letters;
    letters.Add(piece);
    made.dropCaps.Add(CDropCapDocumentModelObject::Create(letters));
    made.noise.Add(piece);
    made.failures.Add(CLineInterval{40, 50});
    const Rgn::CRegion area(OxObj::CRect(0, 0, 100, 100));
    const OxObj::CArray<CLineInterval> noIntervals;
    // The key holds the addresses of the area and the intervals, so both must stay alive while it
    // is used.
    const CLineExtractionKey key{7, &area, &noIntervals, CLineExtractionOptions()};
    // Only the objects after the one that was there before are the extraction's.
    std::vector<int> profile{1, 4, 2};
    int profileTop = 12;
    KeepLineExtraction(
            key,
            CLineExtractionOutput{made.lines, made.dropCaps, made.failures, made.noise, made.made, profile, profileTop},
            before);
    CExtraction copy;
    std::vector<int> copiedProfile;
    int copiedTop = 0;
    ASSERT_TRUE(CopyKeptLineExtraction(key, CLineExtractionOutput{copy.lines, copy.dropCaps, copy.failures, copy.noise,
                                                                  copy.made, copiedProfile, copiedTop}));
    EXPECT_EQ(copiedProfile, profile);
    EXPECT_EQ(copiedTop, 12);
    // The made list held two objects, but only the one after the marker is copied.
    ASSERT_EQ(copy.made.NumberOfChildren(), 1);
    CImageObject* copiedPiece = copy.made.First();
    EXPECT_NE(copiedPiece, piece);
    EXPECT_EQ(copiedPiece->ToRect(), piece->ToRect());
    ASSERT_EQ(copy.lines.Size(), 1);
    EXPECT_TRUE(copy.lines[0]->IsLetterPieceLine());
    ASSERT_EQ(copy.lines[0]->Words().Size(), 2);
    EXPECT_EQ(copy.lines[0]->Words()[0], &pageWord);
    EXPECT_EQ(copy.lines[0]->Words()[1], copiedPiece);
    ASSERT_EQ(copy.dropCaps.Size(), 1);
    EXPECT_EQ(copy.dropCaps[0]->Letters()[0], copiedPiece);
    ASSERT_EQ(copy.noise.Size(), 1);
    EXPECT_EQ(copy.noise[0], copiedPiece);
    ASSERT_EQ(copy.failures.Size(), 1);
    EXPECT_EQ(copy.failures[0].end, 50);
    // Another object set has no kept extraction.
    const CLineExtractionKey other{8, &area, &noIntervals, CLineExtractionOptions()};
    CExtraction none;
    EXPECT_FALSE(CopyKeptLineExtraction(other, CLineExtractionOutput{none.lines, none.dropCaps, none.failures,
                                                                     none.noise, none.made, copiedProfile, copiedTop}));
}
