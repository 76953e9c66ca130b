/*
 * Checks how the extractor rates a contents hypothesis that white separators run through, and that
 * it refuses unsorted lines. The hand-made reading holds title and number lines in two parallel
 * arrays, the rectangle around them and the list of separators. The extractor gets the separators
 * when it is built and the hypothesis when it rates, so the first test adds the separators before
 * building it.
 */
#include <gtest/gtest.h>

#include "Core/Objects/QualifiedImageObject.h"
#include "Stages/TextColumns/TableOfContentsObjectExtractor.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "Tests/ModelObjectFixtures.h"

namespace {

const Rgn::CRegion area(OxObj::CRect(0, 0, 2000, 3000));

// Lines of a contents reading made by hand: titles [100, 700) and page numbers
// [900, 950), 30 rows high every 50 rows from 100.
struct CHandMadeReading {
    CFixedModelObjectRatings ratings;
    CTestWords words;
    CExtractedImageObjects objects;
    CTableOfContentsHypothesis hypothesis;

    explicit CHandMadeReading(int entries) {
        for (int i = 0; i < entries; i++) {
            const int y = 100 + 50 * i;
            hypothesis.leftLines.Add(Line(y, 100, 700));
            hypothesis.rightLines.Add(Line(y, 900, 950));
        }
        // The bottom is the last line's lower edge: six entries give 100 + 300 - 20 = 380, and the
        // last line starts at 350 and is 30 high.
        hypothesis.rect = CRectangularArea(100, 100, 950, 100 + 50 * entries - 20);
    }
    // Create takes the lower bound before the upper one. The word goes in before Finish, so the
    // finished line already has its extent.
    CLineDocumentModelObject* Line(int top, int left, int right) {
        CLineDocumentModelObject* line = CLineDocumentModelObject::Create(top + 30, top, true);
        line->AddWord(words.Add(left, top, right, top + 30));
        line->Finish(CLineRatingOptions());
        return line;
    }
    void WhiteSeparator(int x, int quality) {
        auto* separator = new CWhiteSeparatorImageObject();
        separator->SetRect(CRectangularArea(x, 120, x + 10, 300));
        separator->SetFlags(ImageObjectVerticalFlag);
        separator->SetQuality(CQuality(quality));
        objects.WhiteSeparators().AddLast(separator);
    }
};

} // namespace

TEST(TableOfContentsObjectExtractor, StrongWhiteSeparatorsInsideAReadingCostItsQuality) {
    // Six entries: twelve lines, so k = 3; one strong separator is free, two halve the
    // quality, three take it all; weak ones do not count.
    const struct {
        int strong;
        int weak;
        int expected;
    } cases[] = {{0, 0, 1024}, {1, 3, 1024}, {2, 0, 512}, {3, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.strong << " strong, " << c.weak << " weak");
        CHandMadeReading reading(6);
        // Strong separators stand at 750, 770 and 790, in the free lane between titles and
        // numbers.
        for (int i = 0; i < c.strong; i++) {
            reading.WhiteSeparator(750 + 20 * i, 768);
        }
        // A quality of 767 is one below the strong ones. Were these counted, the case with one
        // strong and three weak would have four and drop to 0.
        for (int i = 0; i < c.weak; i++) {
            reading.WhiteSeparator(200 + 20 * i, 767);
        }
        const OxObj::CArray<CLineDocumentModelObject*> noLines;
        const OxObj::CArray<CLineInterval> noFailures;
        const CTableOfContentsObjectExtractor extractor(area, reading.objects, noLines, noFailures, false, false, false,
                                                        false);
        EXPECT_EQ(static_cast<int>(extractor.RateHypothesis(reading.hypothesis)), c.expected);
    }
}

TEST(TableOfContentsObjectExtractor, LinesOutOfOrderAreAnInternalError) {
    CHandMadeReading reading(2);
    OxObj::CArray<CLineDocumentModelObject*> lines;
    lines.Add(reading.hypothesis.leftLines[1]);
    lines.Add(reading.hypothesis.leftLines[0]);
    const OxObj::CArray<CLineInterval> noFailures;
    // The lambda does nothing but construct the extractor, so the error has to come from
    // construction, before any hypothesis is rated.
    EXPECT_EQ(InternalErrorSourceOf([&] {
                  CTableOfContentsObjectExtractor(area, reading.objects, lines, noFailures, false, false, false, false);
              }),
              "TableOfContentsObjectExtractor");
}
