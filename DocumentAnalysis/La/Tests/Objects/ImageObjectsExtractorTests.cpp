#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport/InternalErrorCatcher.h"
#include "TestSupport/SyntheticPage.h"
#include "TestSupport/SyntheticPageBody.h"
#include "Tests/BlankImageViews.h"
#include "Tests/RulePages.h"
#include "Page/Images/ImageObjectsExtractor.h"
#include "Core/Extraction/RLSAExtractor.h"
#include "Core/Objects/ImageObjectClassifier.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "Core/Objects/SimpleImageObject.h"

namespace {

// A page with two lines of glyphs and a rule between them.
CSyntheticPage TwoLines() {
    CSyntheticPage page(600, 200);
    page.TextLine(20, 30, 580, 30);
    page.FillRect(20, 95, 580, 99);
    page.TextLine(20, 130, 580, 30, 3);
    return page;
}

int Count(const CImageObjectList& list) { return list.NumberOfChildren(); }

// The rectangles of the list's objects in order.
std::vector<CRectangularArea> RectsOf(const CImageObjectList& list) {
    std::vector<CRectangularArea> rects;
    for (const CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        rects.push_back(object->Rect());
    }
    return rects;
}

int Count(const CConnectedComponentList& list) {
    int count = 0;
    for (const CConnectedComponentList::CNode* node = list.First(); node != nullptr; node = node->next) {
        count++;
    }
    return count;
}

// The black-separator stage of the separator subsystem as a test connects it: every
// component wider than 200 pixels becomes a separator.
void WideComponentsAreSeparators(CExtractionStageContext& context) {
    CConnectedComponentList components;
    CRLSAExtractor(context.Image, context.Resolution, false).ExtractComponents(components);
    for (const CConnectedComponentList::CNode* node = components.First(); node != nullptr; node = node->next) {
        const CRectangularArea rect = node->payload->Rect();
        if (rect.Width() > 200) {
            CBlackSeparatorImageObject* separator = new CBlackSeparatorImageObject();
            separator->SetRect(rect);
            separator->SetRegion(Rgn::CRegion(rect.ToRect()));
            context.Set.BlackSeparators().AddLast(separator);
        }
    }
}

class ImageObjectsExtractorTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterGeneralImageObjectClassifiers(); }
    void TearDown() override { CImageObjectsExtractor::ConnectStage(ES_BlackSeparators, nullptr); }

    // The objects the page holds read with no separators looked for.
    std::vector<CRectangularArea> ObjectsAlone(const CSyntheticPage& page) {
        CExtractedImageObjects alone;
        CImageObjectsExtractor extractor(view.Get());
        extractor.ExtractObjects = true;
        extractor.Extract(BodyOfPage(page), 300, alone);
        return RectsOf(alone.Objects());
    }

    // Reads the page into target with the black separators looked for.
    void ExtractWithRules(const CSyntheticPage& page) {
        CImageObjectsExtractor extractor(view.Get());
        extractor.ExtractObjects = true;
        extractor.ExtractBlackSeparators = true;
        extractor.Extract(BodyOfPage(page), 300, *target);
    }

    OxObj::CPtr<CImageForAnalysis> view = ViewOf(300, 600, 200);
    OxObj::CPtr<CExtractedImageObjects> target = OxObj::CPtr<CExtractedImageObjects>(new CExtractedImageObjects());
};

} // namespace

TEST_F(ImageObjectsExtractorTest, ObjectsAloneFillComponentsAndClassifiedObjectsAndMarkNothingElse) {
    CImageObjectsExtractor extractor(view.Get());
    extractor.ExtractObjects = true;
    extractor.Extract(BodyOfPage(TwoLines()), 300, *target);
    EXPECT_EQ(target->ExtractionResolution(), 300);
    EXPECT_EQ(target->PageRect(), CRectangularArea(0, 0, 600, 200));
    EXPECT_TRUE(target->BlackComponents().IsExtracted());
    EXPECT_FALSE(target->WhiteComponents().IsExtracted());
    EXPECT_TRUE(target->Objects().IsFilled());
    // The stages of the other subsystems are not connected: their lists are not extracted.
    EXPECT_FALSE(target->BlackSeparators().IsFilled());
    EXPECT_FALSE(target->InvertedZones().IsFilled());
    EXPECT_FALSE(target->DottedSeparators().IsFilled());
    EXPECT_FALSE(target->WhiteObjects().IsFilled());
    const int components = Count(target->BlackComponents());
    EXPECT_GT(components, 20);
    EXPECT_EQ(Count(target->Objects()) + Count(target->Noise()), components);
    int letters = 0;
    for (CImageObject* object = target->Objects().First(); object != nullptr; object = CImageObjectList::Next(object)) {
        const CImageObjectClassBits bits = static_cast<CSimpleImageObject*>(object)->ClassBits();
        EXPECT_NE(static_cast<std::uint32_t>(bits), 0u);
        letters += bits.HasAll(ClassBit7) ? 1 : 0;
        if (object->Width() > 500) {
            // The rule is no letter; without line tests it keeps the default class.
            EXPECT_EQ(static_cast<std::uint32_t>(bits), ClassBit0);
        }
    }
    EXPECT_GE(4 * letters, 3 * components);
    // The glyphs' x-height is 30 pixels.
    EXPECT_NEAR(target->TypicalLetterHeight(), 30, 2);
    EXPECT_EQ(&target->GetComponentsImage(), target->BlackComponentsImage().Get());
}

TEST_F(ImageObjectsExtractorTest, AConnectedStageMarksItsListAndObjectsOnItsSeparatorsBecomeNoise) {
    EXPECT_FALSE(CImageObjectsExtractor::IsStageConnected(ES_BlackSeparators));
    CImageObjectsExtractor::ConnectStage(ES_BlackSeparators, &WideComponentsAreSeparators);
    CImageObjectsExtractor extractor(view.Get());
    extractor.ExtractObjects = true;
    extractor.ExtractBlackSeparators = true;
    extractor.Extract(BodyOfPage(TwoLines()), 300, *target);
    EXPECT_TRUE(target->BlackSeparators().IsFilled());
    ASSERT_EQ(Count(target->BlackSeparators()), 1);
    EXPECT_EQ(target->BlackSeparators().First()->Rect(), CRectangularArea(20, 95, 580, 99));
    // The rule's own component is on the separator.
    bool ruleInNoise = false;
    for (CImageObject* object = target->Noise().First(); object != nullptr; object = CImageObjectList::Next(object)) {
        ruleInNoise |= object->Width() > 500;
    }
    EXPECT_TRUE(ruleInNoise);
    for (CImageObject* object = target->Objects().First(); object != nullptr; object = CImageObjectList::Next(object)) {
        EXPECT_LT(object->Width(), 500);
    }
}

// A line of type set closer to a rule than the separator margin (a dateline under a
// masthead rule) keeps the objects it has without the rule; a speck left along the
// rule, inside its margin, is noise.
TEST_F(ImageObjectsExtractorTest, TextCloseToARuleStaysTextAndSpecksOnItAreNoise) {
    CImageObjectsExtractor::ConnectStage(ES_BlackSeparators, &WideComponentsAreSeparators);
    CSyntheticPage text(600, 200);
    text.TextLine(20, 60, 580, 30);
    const std::vector<CRectangularArea> alone = ObjectsAlone(text);
    ASSERT_GT(alone.size(), 3u);

    CSyntheticPage page = text;
    page.FillRect(20, 92, 580, 96);
    page.FillRect(300, 97, 330, 100);
    ExtractWithRules(page);
    ASSERT_EQ(Count(target->BlackSeparators()), 1);
    EXPECT_EQ(RectsOf(target->Objects()), alone);
    const std::vector<CRectangularArea> noise = RectsOf(target->Noise());
    EXPECT_NE(std::find(noise.begin(), noise.end(), CRectangularArea(300, 97, 330, 100)), noise.end());
}

// A line of small type set tightly between two rules (a dateline between the rules
// under a masthead) has its top and bottom in the rules' zones, half of each word or
// more, while its middle rows run clear of them: its words stay text.
TEST_F(ImageObjectsExtractorTest, TypeTightlyBetweenTwoRulesStaysText) {
    CImageObjectsExtractor::ConnectStage(ES_BlackSeparators, &WideComponentsAreSeparators);
    // Letters 16 pixels tall in rows [60, 76); the rules lie one row off them.
    CSyntheticPage text(600, 200);
    BoxWord(text, 40, 60, 6, 12, 16, 3, 4);
    BoxWord(text, 160, 60, 5, 12, 16, 3, 4);
    const std::vector<CRectangularArea> words = ObjectsAlone(text);
    ASSERT_FALSE(words.empty());
    CSyntheticPage page = text;
    page.FillRect(20, 55, 580, 59);
    page.FillRect(20, 77, 580, 81);
    ExtractWithRules(page);
    ASSERT_EQ(Count(target->BlackSeparators()), 2);
    EXPECT_EQ(RectsOf(target->Objects()), words);
}

TEST_F(ImageObjectsExtractorTest, DottedSeparatorsAloneExtractComponentsButBuildNoObjects) {
    CImageObjectsExtractor extractor(view.Get());
    extractor.ExtractDottedSeparators = true;
    extractor.ExtractWhite = true;
    extractor.Extract(BodyOfPage(TwoLines()), 300, *target);
    EXPECT_TRUE(target->BlackComponents().IsExtracted());
    EXPECT_TRUE(target->WhiteComponents().IsExtracted());
    EXPECT_GT(Count(target->WhiteComponents()), 1);
    EXPECT_FALSE(target->Objects().IsFilled());
    EXPECT_TRUE(target->Objects().IsEmpty());
}

TEST_F(ImageObjectsExtractorTest, ExtractionImageIsHalvedDownToTheLimit) {
    struct Case {
        int resolution;
        bool low;
        int expected;
    };
    for (const Case& c : {Case{300, true, 150}, Case{300, false, 300}, Case{600, true, 150}, Case{600, false, 300},
                          Case{239, true, 239}}) {
        OxObj::CPtr<CImageForAnalysis> page = ViewOf(c.resolution, 64, 32);
        int resolution = 0;
        const OxObj::CPtr<CRLEImageBody> image = CImageObjectsExtractor::ReadExtractionImage(*page, c.low, resolution);
        EXPECT_EQ(resolution, c.expected) << c.resolution << c.low;
        EXPECT_EQ(image->Width(), 64 * c.expected / c.resolution) << c.resolution << c.low;
    }
}

TEST_F(ImageObjectsExtractorTest, BadResolutionsAndEmptyImagesAreInternalErrors) {
    CImageObjectsExtractor extractor(view.Get());
    EXPECT_EQ(InternalErrorSourceOf([&] { extractor.Extract(BodyOfPage(TwoLines()), 0, *target); }),
              "ExtractedImageObjects");
    CExtractedImageObjects fresh;
    EXPECT_EQ(InternalErrorSourceOf([&] { extractor.ExtractWhiteSeparators(Rgn::CRegion(), fresh); }),
              "ExtractedImageObjects");
}
