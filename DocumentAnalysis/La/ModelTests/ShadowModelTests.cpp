#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "Models/Search/LayoutDocumentModelGenerator.h"
#include "Models/ShadowPages/NonShadowRegion.h"
#include "Models/ShadowPages/ShadowDocumentModelGenerator.h"
#include "Models/ShadowPages/ShadowDocumentModelInstance.h"
#include "Models/ShadowPages/ShadowLines.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "TestSupport/ScriptedModels.h"
#include "Tests/RXYCTestPage.h"

namespace {

Rgn::CRegion RegionOf(int left, int top, int right, int bottom) {
    return Rgn::CRegion(OxObj::CRect(left, top, right, bottom));
}

// The wrapper around a scripted reading with blocks of its own.
struct CWrappedReading {
    CRXYCTestPage page;
    CScriptedReading* reading =
            new CScriptedReading(page.store.Get(), 1024, 30, 50, OxObj::CRect(300, 200, 2000, 3000));
    CDocumentModelInstancePtr inner = reading;
};

} // namespace

TEST(ShadowInstance, QualityCombinesTheShadowRatingWithTheInnerReadingByTheWeight) {
    struct CCase {
        int shadow;
        int weight;
        int inner;
        int expected;
    };
    // m = (w x 1024 + 16 x inner) / (w + 16); the wrapper rates shadow x m >> 10.
    const CCase cases[] = {
            {1024, 16, 0, 512},      // weight 16: halfway to the maximum
            {1024, 1, 0, 1024 / 17}, // weight 1: barely above the inner reading
            {800, 16, 1024, 800},    // a perfect inner reading gives the shadow rating itself
            {800, 1, 512, 800 * ((1024 + 16 * 512) / 17) >> 10},
            {600, 8, 300, 600 * ((8 * 1024 + 16 * 300) / 24) >> 10},
    };
    CRXYCTestPage page;
    for (const CCase& c : cases) {
        CDocumentModelInstancePtr inner = new CScriptedInstance(page.store.Get(), c.inner);
        CDocumentModelInstancePtr wrapper =
                new CShadowPageInstance(WholePage(), page.store.Get(), inner.Get(), CQuality(c.shadow), c.weight, {});
        EXPECT_EQ(static_cast<int>(wrapper->GetQuality()), c.expected) << c.shadow << " " << c.weight << " " << c.inner;
        EXPECT_LE(wrapper->GetQuality(), CQuality(c.shadow));
    }
    // The inner reading counts with its weight (adjusted quality).
    CDocumentModelInstancePtr inner = new CScriptedInstance(page.store.Get(), 1024);
    inner->SetWeight(CQuality::Level(512));
    CDocumentModelInstancePtr wrapper =
            new CShadowPageInstance(WholePage(), page.store.Get(), inner.Get(), CQuality(1024), 16, {});
    EXPECT_EQ(static_cast<int>(wrapper->GetQuality()), (16 * 1024 + 16 * 512) / 32);
}

TEST(ShadowInstance, ResultIsTheInnerOneWithTheUnshadedRectangleAndObjectsComeFromTheInnerReading) {
    CWrappedReading wrapped;
    const CRectangularArea unshaded(240, 180, 2400, 3400);
    CDocumentModelInstancePtr wrapper = new CShadowPageInstance(WholePage(), wrapped.page.store.Get(),
                                                                wrapped.inner.Get(), CQuality(700), 4, unshaded);
    OxObj::CPtr<CDocumentAnalysisResult> first = wrapper->GetResult();
    EXPECT_EQ(first.Get(), wrapped.reading->Blocks.Get());
    EXPECT_EQ(first->SecondRect.ToRect(), unshaded.ToRect());
    EXPECT_EQ(wrapper->GetResult().Get(), first.Get());
    EXPECT_TRUE(wrapper->ObjectsRegion().IsEqual(RegionOf(300, 200, 2000, 3000)));
    EXPECT_EQ(wrapper->GetTextHeight(), 30);
    EXPECT_EQ(wrapper->GetLineSpan(), 50);
    auto* face = dynamic_cast<CShadowDocumentModelInstance*>(wrapper.Get());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->GetLookThroughInner(), wrapped.inner.Get());
}

TEST(ShadowInstance, UnsetQualityAndWeightOutOfRangeAreInternalErrors) {
    CWrappedReading wrapped;
    CImagesAndObjectsStore* store = wrapped.page.store.Get();
    EXPECT_EQ(InternalErrorSourceOf(
                      [&] { CShadowPageInstance(WholePage(), store, wrapped.inner.Get(), CQuality(), 4, {}); }),
              "ShadowDocumentModelInstance");
    for (const int weight : {0, 17}) {
        EXPECT_EQ(InternalErrorSourceOf([&] {
                      CShadowPageInstance(WholePage(), store, wrapped.inner.Get(), CQuality(500), weight, {});
                  }),
                  "ShadowDocumentModelInstance")
                << weight;
    }
}

TEST(ShadowGeneratorRules, NestedThresholdIsTheInnerQualityAtWhichTheWrapperReachesTheThreshold) {
    EXPECT_EQ(CShadowDocumentModelGenerator::GetNestedThreshold(CQuality(700), CQuality(700), 8),
              CQuality(CQuality::Maximum));
    EXPECT_EQ(CShadowDocumentModelGenerator::GetNestedThreshold(CQuality(0), CQuality(700), 8),
              CQuality(CQuality::Minimum));
    // A low threshold leaves the inner search free: the weight alone lifts the wrapper above it.
    EXPECT_EQ(CShadowDocumentModelGenerator::GetNestedThreshold(CQuality(200), CQuality(900), 16),
              CQuality(CQuality::Minimum));
    // Where the result is inside the scale, a wrapper of that inner quality rates about the threshold.
    for (const int weight : {1, 4, 16}) {
        for (const int threshold : {500, 700, 850}) {
            const CQuality shadow(900);
            const CQuality inner =
                    CShadowDocumentModelGenerator::GetNestedThreshold(CQuality(threshold), shadow, weight);
            if (inner == CQuality(CQuality::Minimum)) {
                continue;
            }
            const int reached = CShadowPageInstance::CombineQualities(shadow, weight, inner);
            EXPECT_NEAR(reached, threshold, 3) << weight << " " << threshold;
        }
    }
}

TEST(ShadowGeneratorRules, EvidenceWeightRisesSteeplyThenFlattens) {
    using G = CShadowDocumentModelGenerator;
    EXPECT_DOUBLE_EQ(G::ShadowEvidenceWeight(0, 1000), 0.0);
    // The three pieces meet at 0.001 and 0.01.
    EXPECT_NEAR(G::ShadowEvidenceWeight(999, 1000000), 0.128, 0.001);
    EXPECT_NEAR(G::ShadowEvidenceWeight(1000, 1000000), 0.128, 1e-9);
    EXPECT_NEAR(G::ShadowEvidenceWeight(9999, 1000000), 0.416, 0.001);
    EXPECT_NEAR(G::ShadowEvidenceWeight(10000, 1000000), 0.416, 1e-9);
    EXPECT_NEAR(G::ShadowEvidenceWeight(83000, 1000000), 1.0, 1e-9);
}

TEST(ShadowGeneratorRules, NearRectanglesAndParallelSeparators) {
    using G = CShadowDocumentModelGenerator;
    const CRectangularArea a(100, 100, 2000, 3000);
    EXPECT_TRUE(G::AreRectsNear(a, CRectangularArea(110, 95, 2010, 3005), 20));
    EXPECT_FALSE(G::AreRectsNear(a, CRectangularArea(130, 100, 2000, 3000), 20));
    // Sides within reach but the areas apart by more than a hundredth.
    EXPECT_FALSE(G::AreRectsNear(a, CRectangularArea(120, 120, 1980, 2980), 20));

    CRXYCTestPage page;
    CImageObject* left = page.Rule(CRectangularArea(300, 200, 306, 3000));
    CImageObject* right = page.Rule(CRectangularArea(2100, 210, 2106, 2990));
    CImageObject* near = page.Rule(CRectangularArea(400, 200, 406, 3000));
    CImageObject* shorter = page.Rule(CRectangularArea(2100, 600, 2106, 3000));
    CImageObject* across = page.Rule(CRectangularArea(300, 100, 2000, 106));
    EXPECT_TRUE(G::AreParallelSeparators(*left, *right, 29, 133));
    EXPECT_FALSE(G::AreParallelSeparators(*left, *near, 29, 133));
    EXPECT_FALSE(G::AreParallelSeparators(*left, *shorter, 29, 133));
    EXPECT_EQ(InternalErrorSourceOf([&] { G::AreParallelSeparators(*left, *across, 29, 133); }),
              "ShadowDocumentModelGenerator");
}

TEST(NonShadowRegion, RowSolidityCountsRowsSplitIntoLongRuns) {
    EXPECT_EQ(RateRowSolidity(RegionOf(0, 0, 500, 100)), CQuality(CQuality::Maximum));
    EXPECT_EQ(RateRowSolidity(RegionOf(0, 0, 500, 9)), CQuality(CQuality::Minimum));
    // One row of two long runs adds 3 against 45 in a hundred rows.
    Rgn::CRegion split = RegionOf(0, 0, 500, 100);
    Rgn::CRegion hole;
    Rgn::Subtract(hole, split, RegionOf(200, 50, 260, 51));
    EXPECT_EQ(RateRowSolidity(hole), CQuality::FromRatio(42, 45));
    // A gap of less than a hundredth of the row costs nothing.
    Rgn::CRegion fine;
    Rgn::Subtract(fine, split, RegionOf(200, 50, 203, 51));
    EXPECT_EQ(RateRowSolidity(fine), CQuality(CQuality::Maximum));
    // Rows of two halves all the way down: no solidity at all.
    Rgn::CRegion halves;
    Rgn::Unite(halves, RegionOf(0, 0, 200, 100), RegionOf(300, 0, 500, 100));
    EXPECT_EQ(RateRowSolidity(halves), CQuality(CQuality::Minimum));
}

namespace {

// A page of 300 dpi with a column of words from x 400 to 2100 and a dark letterless
// band down the left edge; the description marks everything left of 300 as shadow.
struct CShadedObjectPage {
    CRXYCTestPage page;
    CShadowDescription description;
    CRectangularArea unshaded{300, 0, CRXYCTestPage::Width, CRXYCTestPage::Height};
    Rgn::CRegion whole = WholePage();

    // bandWordLefts: single words in the band below one another, 400 apart.
    explicit CShadedObjectPage(bool textInBand = false, int blobRight = 240,
                               std::initializer_list<int> bandWordLefts = {}) {
        page.Column(400, 300, 2100, 50);
        if (textInBand) {
            page.Column(60, 300, 260, 50, 7);
        } else {
            page.Word(CRectangularArea(0, 0, blobRight, CRXYCTestPage::Height), CQuality::Minimum);
        }
        int top = 500;
        for (const int left : bandWordLefts) {
            page.Word(CRectangularArea(left, top, left + 60, top + 30));
            top += 400;
        }
        for (CImageObject* object = page.Objects().Objects().First(); object != nullptr;
             object = CImageObjectList::Next(object)) {
            description.Objects().Add(object);
        }
        description.RegisterObjects();
        for (CRectangularArea& rect : description.unshadedRects) {
            rect = unshaded;
        }
    }
    CShadowPageFacts Facts() {
        CShadowPageFacts facts{page.Objects(), whole,
                               CRectangularArea(0, 0, CRXYCTestPage::Width, CRXYCTestPage::Height)};
        facts.H = CRXYCTestPage::WordHeight;
        return facts;
    }
};

} // namespace

TEST(NonShadowRegion, TheShadedBandIsCutOffAndTheTextKept) {
    CShadedObjectPage shaded;
    const CShadowPageFacts facts = shaded.Facts();
    const CShadowClassification classes = ClassifyShadowObjects(facts, shaded.description, 0);
    ASSERT_EQ(classes.sure.Size(), 1);
    EXPECT_EQ(classes.sure[0]->left, 0);
    EXPECT_EQ(classes.possible.Size(), 0);

    Rgn::CRegion region;
    const CQuality quality = EvaluateNonShadowRegion(facts, shaded.description, 0, region);
    EXPECT_GT(quality, CQuality(CQuality::Minimum));
    ASSERT_FALSE(region.IsEmpty());
    const OxObj::CRect bounds = region.GetBoundingRect();
    EXPECT_GE(bounds.left, 240);
    EXPECT_LE(bounds.left, 400);
    for (CImageObject* word = shaded.page.Objects().Objects().First(); word != nullptr;
         word = CImageObjectList::Next(word)) {
        if (word->left >= 400) {
            EXPECT_TRUE(region.ContainsRect(word->Rect().ToRect())) << word->left << " " << word->top;
        }
    }
}

TEST(NonShadowRegion, FewSureShadowObjectsGiveNoRegion) {
    CShadedObjectPage shaded;
    // Nothing of the page lies left of 0: no object is sure shadow.
    for (CRectangularArea& rect : shaded.description.unshadedRects) {
        rect = CRectangularArea(0, 0, CRXYCTestPage::Width, CRXYCTestPage::Height);
    }
    Rgn::CRegion region;
    EXPECT_EQ(EvaluateNonShadowRegion(shaded.Facts(), shaded.description, 0, region), CQuality(CQuality::Minimum));
    EXPECT_TRUE(region.IsEmpty());
}

TEST(ShadeRating, LetterlessBlobsAreEvidenceAndTextColumnsInTheBandAreText) {
    {
        CShadedObjectPage shaded;
        const CShadowPageFacts facts = shaded.Facts();
        CQuality quality(900);
        CShadowLinesRating rating;
        RateLinesInShadow(facts, shaded.description, 0, RegionOf(300, 0, CRXYCTestPage::Width, CRXYCTestPage::Height),
                          quality, rating);
        EXPECT_EQ(rating.text, 0);
        EXPECT_EQ(rating.evidence, 240LL * CRXYCTestPage::Height);
        EXPECT_EQ(quality, CQuality(900));
    }
    // A narrow column of text lines in the band, away from the page edge, beside the
    // unshaded text: text, and the region's quality falls.
    CShadedObjectPage shaded(true);
    for (CImageObject* word : shaded.description.Objects()) {
        if (word->right <= 300) {
            CShadowDescription::SetSideMark(*shaded.description.Lookup(word), SS_Left, true);
        }
    }
    CQuality quality(900);
    CShadowLinesRating rating;
    RateLinesInShadow(shaded.Facts(), shaded.description, 0,
                      RegionOf(300, 0, CRXYCTestPage::Width, CRXYCTestPage::Height), quality, rating);
    EXPECT_GT(rating.text, 0);
    EXPECT_LT(quality, CQuality(900));
}

TEST(ShadeRating, ALongLineJustAboveTheUnshadedTextIsTextThoughItsLettersAreTall) {
    // The body from y 300; a heading of tall words just above it in the shade.
    CRXYCTestPage page;
    page.Column(400, 300, 2100, 50);
    for (int x = 400; x < 1400; x += 100) {
        page.Word(CRectangularArea(x, 230, x + 80, 280));
    }
    CShadowDescription description;
    for (CImageObject* object = page.Objects().Objects().First(); object != nullptr;
         object = CImageObjectList::Next(object)) {
        description.Objects().Add(object);
    }
    description.RegisterObjects();
    for (CRectangularArea& rect : description.unshadedRects) {
        rect = CRectangularArea(300, 300, CRXYCTestPage::Width, CRXYCTestPage::Height);
    }
    const Rgn::CRegion whole = WholePage();
    CShadowPageFacts facts{page.Objects(), whole, CRectangularArea(0, 0, CRXYCTestPage::Width, CRXYCTestPage::Height)};
    facts.H = CRXYCTestPage::WordHeight;
    CQuality quality(900);
    CShadowLinesRating rating;
    RateLinesInShadow(facts, description, 0, RegionOf(300, 300, CRXYCTestPage::Width, CRXYCTestPage::Height), quality,
                      rating);
    EXPECT_GE(rating.text, 980LL * 50);
    EXPECT_EQ(rating.evidence, 0);
}

TEST(ShadeRating, LettersOnTheLineAreAligned) {
    CRXYCTestPage page;
    OxObj::CArray<const CImageObject*> aligned;
    aligned.Add(page.Word(CRectangularArea(0, 100, 40, 130)));
    aligned.Add(page.Word(CRectangularArea(50, 102, 90, 130)));
    EXPECT_TRUE(HasAlignedLetters(CRectangularArea(0, 100, 90, 130), aligned));
    OxObj::CArray<const CImageObject*> scattered;
    scattered.Add(page.Word(CRectangularArea(0, 60, 40, 90)));
    scattered.Add(page.Word(CRectangularArea(50, 140, 90, 170)));
    EXPECT_FALSE(HasAlignedLetters(CRectangularArea(0, 60, 90, 170), scattered));
}

namespace {

// Lines of the given rectangles and heights, owned by the list.
struct CTestLines {
    CImageObjectList owner;
    OxObj::CArray<CLineImageObject*> lines;

    CLineImageObject* Add(int left, int top, int right, int bottom) {
        CLineImageObject* line = CLineImageObject::Create();
        line->SetRect(CRectangularArea(left, top, right, bottom));
        owner.AddLast(line);
        lines.Add(line);
        return line;
    }
};

} // namespace

TEST(ShadeColumns, CandidatesStandInAColumnByTheirLeftEdgesTheirRightEdgesOrTheCrossingBand) {
    const OxObj::CArray<CLineImageObject*> none;
    const struct {
        const char* name;
        std::vector<std::pair<int, int>> column;
        std::pair<int, int> stray;
    } edgeCases[] = {
            {"four lines share a left edge", {{100, 250}, {100, 330}, {100, 200}, {100, 290}}, {220, 380}},
            {"short lines end at one right edge", {{200, 350}, {250, 350}, {300, 350}, {180, 350}}, {10, 60}},
    };
    for (const auto& c : edgeCases) {
        SCOPED_TRACE(c.name);
        CTestLines lines;
        for (const auto& [left, right] : c.column) {
            lines.Add(left, 100 * lines.lines.Size(), right, 100 * lines.lines.Size() + 30);
        }
        CLineImageObject* stray = lines.Add(c.stray.first, 600, c.stray.second, 630);
        OxObj::CArray<CLineImageObject*> taken;
        OxObj::CArray<CLineImageObject*> rejected;
        FindColumnLines(CRectangularArea(0, 0, 400, 1000), 30, none, lines.lines, taken, rejected);
        EXPECT_EQ(taken.Size(), 4);
        ASSERT_EQ(rejected.Size(), 1);
        EXPECT_EQ(rejected[0], stray);
    }
    {
        // No edge is shared by more than three lines: where most lines cross, a line of
        // the common height within the band is taken, a taller one and the wide ones not.
        CTestLines lines;
        for (const auto& [left, right] :
             std::vector<std::pair<int, int>>{{100, 900}, {150, 850}, {250, 750}, {300, 700}, {350, 650}, {450, 560}}) {
            lines.Add(left, 40 * lines.lines.Size(), right, 40 * lines.lines.Size() + 30);
        }
        CLineImageObject* narrow = lines.Add(482, 300, 515, 330);
        lines.Add(485, 400, 510, 490);
        OxObj::CArray<CLineImageObject*> taken;
        OxObj::CArray<CLineImageObject*> rejected;
        FindColumnLines(CRectangularArea(0, 0, 1000, 1000), 300, none, lines.lines, taken, rejected);
        ASSERT_EQ(taken.Size(), 1);
        EXPECT_EQ(taken[0], narrow);
        EXPECT_EQ(rejected.Size(), 7);
    }
    // Accepted lines help to find the edge but are not handed out again.
    {
        CTestLines known;
        known.Add(100, 0, 300, 30);
        known.Add(100, 100, 320, 130);
        CTestLines candidates;
        candidates.Add(100, 200, 250, 230);
        candidates.Add(160, 300, 380, 330);
        OxObj::CArray<CLineImageObject*> taken;
        OxObj::CArray<CLineImageObject*> rejected;
        FindColumnLines(CRectangularArea(0, 0, 400, 1000), 30, known.lines, candidates.lines, taken, rejected);
        ASSERT_EQ(taken.Size(), 1);
        EXPECT_EQ(taken[0]->left, 100);
        EXPECT_EQ(rejected.Size(), 1);
    }
    OxObj::CArray<CLineImageObject*> taken;
    OxObj::CArray<CLineImageObject*> rejected;
    EXPECT_EQ(InternalErrorSourceOf(
                      [&] { FindColumnLines(CRectangularArea(0, 0, 400, 1000), 30, none, none, taken, rejected); }),
              "ShadowDocumentModelGenerator");
}

namespace {

// A shaded page whose band holds a letterless blob at the edge and three short words
// at the given left edges, all marked as the left shadow band; the band is an erased
// texture when textured.
struct CTexturedBandPage : CShadedObjectPage {
    bool textured;

    CTexturedBandPage(std::initializer_list<int> wordLefts, bool textured)
        : CShadedObjectPage(false, 100, wordLefts), textured(textured) {
        for (CImageObject* object : description.Objects()) {
            if (object->right <= 300) {
                CShadowDescription::SetSideMark(*description.Lookup(object), SS_Left, true);
            }
        }
    }
    // The texture runs from the left edge to textureRight in the image's coordinates at
    // its resolution (the whole band by default).
    CShadowLinesRating Rate(int imageResolution = 300, int textureRight = -1) {
        Rgn::CRegion texture;
        if (textured) {
            const int scale = imageResolution / 300;
            texture = RegionOf(0, 0, textureRight >= 0 ? textureRight : 300 * scale,
                               CRXYCTestPage::Height * std::max(1, scale));
        }
        CShadowPageFacts facts = Facts();
        facts.textureRegion = &texture;
        facts.imageResolution = imageResolution;
        CQuality quality(900);
        CShadowLinesRating rating;
        RateLinesInShadow(facts, description, 0, RegionOf(300, 0, CRXYCTestPage::Width, CRXYCTestPage::Height), quality,
                          rating);
        return rating;
    }
};

} // namespace

TEST(ShadeRating, InATexturedShadeOnlyLinesInAColumnOfThreeStayText) {
    // Scattered words in the band: text, unless a texture lies over them.
    EXPECT_GT(CTexturedBandPage({130, 190, 150}, false).Rate().text, 0);
    CTexturedBandPage scattered({130, 190, 150}, true);
    const CShadowLinesRating rating = scattered.Rate();
    EXPECT_EQ(rating.text, 0);
    EXPECT_EQ(rating.evidence, 100LL * CRXYCTestPage::Height + 3 * 60 * 30);
    // Three words one under another in the texture are a column of text.
    EXPECT_GT(CTexturedBandPage({130, 130, 130}, true).Rate().text, 0);
    // A texture in an image of twice or four times the extraction resolution is halved
    // onto the objects: 300 image pixels are the blob and a sliver of the words at 600 dpi.
    EXPECT_EQ(CTexturedBandPage({130, 190, 150}, true).Rate(1200).text, 0);
    EXPECT_GT(CTexturedBandPage({130, 190, 150}, true).Rate(600, 300).text, 0);
    EXPECT_EQ(CTexturedBandPage({130, 190, 150}, true).Rate(600, 600).text, 0);
    // At a resolution that halving does not reach it is an internal error.
    CTexturedBandPage odd({130, 190, 150}, true);
    EXPECT_EQ(InternalErrorSourceOf([&] { odd.Rate(450); }), "ShadowDocumentModelGenerator");
}

namespace {

// The body reading the nested searches find: one scripted reading of quality 800 per search.
CImagesAndObjectsStore* scriptedBodyStore = nullptr;

struct CScriptedBodyModel {
    explicit CScriptedBodyModel(CImagesAndObjectsStore* store) {
        scriptedBodyStore = store;
        RegisterDocumentModelGenerator(SingleColumn, []() -> CDocumentModelGenerator* {
            return new CScriptedGenerator(scriptedBodyStore, {800}, "body");
        });
    }
    ~CScriptedBodyModel() {
        UnregisterDocumentModelGenerator(SingleColumn);
        scriptedBodyStore = nullptr;
    }
};

// The shadow model started over the whole object page with only the body model allowed below it.
std::unique_ptr<CShadowDocumentModelGenerator> StartShadowModel(CRXYCTestPage& page, OxObj::CPtr<CRXYCPage>& tree) {
    tree = page.Page();
    CDocumentModelContext context;
    context.SetRegion(WholePage());
    context.Page = tree.Get();
    context.Store = page.store.Get();
    context.AllowedModels = SingleColumn;
    auto generator = std::make_unique<CShadowDocumentModelGenerator>();
    generator->InitOnce(context, nullptr);
    return generator;
}

} // namespace

TEST(ShadowModel, APageWithoutShadeGivesNoCandidateAndNoInstance) {
    CRXYCTestPage page;
    page.Column(300, 300, 2180, 50);
    CScriptedBodyModel body(page.store.Get());
    OxObj::CPtr<CRXYCPage> tree;
    std::unique_ptr<CShadowDocumentModelGenerator> generator = StartShadowModel(page, tree);
    EXPECT_EQ(generator->CurrentUpperBound(), CQuality(CQuality::Maximum));
    EXPECT_TRUE(generator->GetNextInstance().IsNull());
    EXPECT_TRUE(generator->AreCandidatesCreated());
    EXPECT_TRUE(generator->Candidates().empty());
    EXPECT_EQ(generator->CurrentUpperBound(), CQuality(CQuality::Minimum));
}

TEST(ShadowModel, ADarkBandDownTheEdgeIsCutOffAndTheBodyReadInTheRest) {
    CRXYCTestPage page;
    page.Column(400, 300, 2100, 55);
    // The band: blotches without letters, as a binding's shade breaks up in a scan.
    for (int y = 0; y < CRXYCTestPage::Height; y += 400) {
        page.Word(CRectangularArea(0, y, 150 + (y / 400) % 3 * 20, std::min(y + 380, CRXYCTestPage::Height)),
                  CQuality::Minimum);
    }
    CScriptedBodyModel body(page.store.Get());
    OxObj::CPtr<CRXYCPage> tree;
    std::unique_ptr<CShadowDocumentModelGenerator> generator = StartShadowModel(page, tree);
    CDocumentModelInstancePtr instance = generator->GetNextInstance();
    ASSERT_FALSE(instance.IsNull());
    auto* shadow = dynamic_cast<CShadowPageInstance*>(instance.Get());
    ASSERT_NE(shadow, nullptr);
    EXPECT_GE(shadow->GetUnshadedRect().left, 150);
    EXPECT_LE(shadow->GetUnshadedRect().left, 400);
    EXPECT_GT(shadow->GetQuality(), CQuality(0));
    EXPECT_LE(shadow->GetQuality(), shadow->GetShadowQuality());
    ASSERT_NE(shadow->GetInner(), nullptr);
}

TEST(ShadowModel, AShadowReadingBesideTextInTheBandKeepsThatText) {
    CRXYCTestPage page;
    page.Column(600, 300, 2100, 55);
    for (int y = 0; y < CRXYCTestPage::Height; y += 400) {
        page.Word(CRectangularArea(0, y, 120, std::min(y + 380, CRXYCTestPage::Height)), CQuality::Minimum);
    }
    // Lines of text run down the band beside the blotches.
    page.Column(140, 300, 480, 55, 3);
    CScriptedBodyModel body(page.store.Get());
    OxObj::CPtr<CRXYCPage> tree;
    std::unique_ptr<CShadowDocumentModelGenerator> generator = StartShadowModel(page, tree);
    for (CDocumentModelInstancePtr instance = generator->GetNextInstance(); !instance.IsNull();
         instance = generator->GetNextInstance()) {
        auto* shadow = dynamic_cast<CShadowPageInstance*>(instance.Get());
        ASSERT_NE(shadow, nullptr);
        EXPECT_LE(shadow->GetUnshadedRect().left, 140) << "the cut loses the band's text";
    }
}

TEST(ShadowModel, ADarkBandHoldingTextLinesGivesNoShadowReading) {
    // A dark panel down the left edge beside the body; with light lines of text on it
    // the panel is part of the page, without them it is shade.
    for (const bool withText : {false, true}) {
        SCOPED_TRACE(withText ? "text in the panel" : "empty panel");
        CRXYCTestPage page;
        page.Column(700, 300, 2300, 55);
        page.Word(CRectangularArea(0, 0, 560, CRXYCTestPage::Height), CQuality::Minimum);
        if (withText) {
            for (int i = 0; i < 50; i++) {
                const int top = 300 + CRXYCTestPage::LinePitch * i;
                for (int x = 60; x < 480; x += 110) {
                    page.Objects().WhiteObjects().AddLast(new CTestWord(
                            CRectangularArea(x, top, x + 90, top + CRXYCTestPage::WordHeight), CQuality::Maximum));
                }
            }
        }
        CScriptedBodyModel body(page.store.Get());
        OxObj::CPtr<CRXYCPage> tree;
        std::unique_ptr<CShadowDocumentModelGenerator> generator = StartShadowModel(page, tree);
        const CDocumentModelInstancePtr instance = generator->GetNextInstance();
        EXPECT_EQ(instance.IsNull(), withText);
    }
}
