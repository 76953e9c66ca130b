#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Tests/RulePages.h"
#include "Page/Images/ImageObjectsExtractor.h"
#include "Stages/Lines/WhiteSeparatorStage.h"
#include "Core/Objects/ImageObjectClassifier.h"
#include "Stages/Separators/SeparatorStages.h"
#include "TestSupport/InternalErrorCatcher.h"

namespace {

// Connects the separator stages and the white-separator pass for one test.
struct CConnectedStages {
    CConnectedStages() {
        ConnectSeparatorStages();
        ConnectWhiteSeparatorStage();
    }
    ~CConnectedStages() {
        for (int stage = 0; stage < ES_Count; stage++) {
            CImageObjectsExtractor::ConnectStage(static_cast<TExtractionStage>(stage), nullptr);
        }
    }
};

std::vector<CRectangularArea> RectsOf(const CImageObjectList& list) {
    std::vector<CRectangularArea> rects;
    for (const CImageObject* o = list.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        rects.push_back(o->Rect());
    }
    return rects;
}

} // namespace

// A page of two text columns with a gutter rule, a dotted leader and a framed box at 300
// dpi: the real extractor fills the black, dotted and white separators.
TEST(SeparatorPage, TheExtractorFillsTheSeparatorLists) {
    RegisterGeneralImageObjectClassifiers();
    const CConnectedStages connected;
    CSyntheticPage page(2400, 2000);
    unsigned seed = 7;
    for (int row = 0; row < 20; row++) {
        const int y = 100 + 60 * row;
        // Words of 2 to 6 letters of varying widths, so that no word gaps line up.
        for (int column = 0; column < 2; column++) {
            const int right = column == 0 ? 950 : 2100;
            for (int x = column == 0 ? 100 : 1250; x < right;) {
                seed = seed * 1103515245u + 12345u;
                const int letters = 2 + static_cast<int>((seed >> 8) % 5);
                const int width = 20 + static_cast<int>((seed >> 16) % 9);
                x = BoxWord(page, x, y, letters, width, 30, 3, 6) + 30;
            }
        }
    }
    // The gutter rule.
    page.FillRect(1170, 100, 1173, 1270);
    // A dotted leader: 60 dots of 4 x 4, 14 apart.
    for (int i = 0; i < 60; i++) {
        page.FillRect(300 + 14 * i, 1450, 304 + 14 * i, 1454);
    }
    // A framed box.
    page.FillRect(1300, 1400, 2200, 1404);
    page.FillRect(1300, 1800, 2200, 1804);
    page.FillRect(1300, 1400, 1304, 1804);
    page.FillRect(2196, 1400, 2200, 1804);

    CImageObjectsExtractor extractor(nullptr);
    extractor.ExtractBlackSeparators = true;
    extractor.ExtractObjects = true;
    extractor.ExtractDottedSeparators = true;
    OxObj::CPtr<CExtractedImageObjects> set(new CExtractedImageObjects());
    ASSERT_EQ(InternalErrorSourceOf([&] { extractor.Extract(BodyOfPage(page), 300, *set); }), "");
    ASSERT_EQ(InternalErrorSourceOf(
                      [&] { extractor.ExtractWhiteSeparators(Rgn::CRegion(OxObj::CRect(0, 0, 2400, 2000)), *set); }),
              "");

    const std::vector<CRectangularArea> black = RectsOf(set->BlackSeparators());
    EXPECT_EQ(black.size(), 5u);
    const CRectangularArea rule(1170, 100, 1173, 1270);
    EXPECT_NE(std::find(black.begin(), black.end(), rule), black.end());
    const std::vector<CRectangularArea> dotted = RectsOf(set->DottedSeparators());
    ASSERT_EQ(dotted.size(), 1u);
    EXPECT_EQ(dotted[0], CRectangularArea(300, 1450, 300 + 14 * 59 + 4, 1454));
    // The gutter's white separators stand beside the rule, over the text rows.
    EXPECT_TRUE(set->WhiteSeparators().IsFilled());
    const std::vector<CRectangularArea> whites = RectsOf(set->WhiteSeparators());
    ASSERT_FALSE(whites.empty());
    for (const CRectangularArea& r : whites) {
        EXPECT_TRUE(r.left >= 1000 && r.right <= 1250 && r.Height() > 1000);
        EXPECT_FALSE(r.Intersects(rule));
    }
}
