/*
 * Runs the classifiers over hand-made bars and over components extracted from a drawn page, then
 * checks the class bits they leave. Bars come with statistics written by hand, which makes the
 * expected class predictable; the drawn text takes the longer path through extraction and
 * CreateFromComponents. The tests cover both text directions, the closing pass on its own, and the
 * errors raised for an unsuitable object or for references out of order.
 */
#include <gtest/gtest.h>

#include "TestSupport/InternalErrorCatcher.h"
#include "TestSupport/SyntheticPage.h"
#include "TestSupport/SyntheticPageBody.h"
#include "Tests/ComponentStatisticsOf.h"
#include "Tests/RLEPictures.h"
#include "Core/Extraction/RLSAExtractor.h"
#include "Core/Objects/ImageObjectClassifier.h"
#include "Core/Objects/SimpleImageObject.h"

namespace {

// The caller owns the result and must delete it or hand it to a list, which frees its objects when
// it goes.
CSimpleImageObject* SimpleObject(const CRectangularArea& rect, const CComponentStatistics& statistics) {
    CSimpleImageObject* object = new CSimpleImageObject();
    object->SetRect(rect);
    object->SetStatistics(statistics);
    return object;
}

// A solid bar 150 pixels wide and 3 high: one run a row, one run a column.
CSimpleImageObject* Bar() {
    // The statistics must agree with the rectangle: 150 x 3 gives 450 black pixels, 3 horizontal
    // runs, 150 vertical runs and a longest run of 150.
    return SimpleObject(CRectangularArea(10, 10, 160, 13), ComponentStatisticsOf(450, 3, 150, 0, 150));
}

// The objects made from the components of a drawn body.
void ObjectsOf(const CSyntheticPage& page, CImageObjectList& objects) {
    CConnectedComponentList components;
    CRLSAExtractor(BodyOfPage(page), 300, false).ExtractComponents(components);
    for (const CConnectedComponentList::CNode* node = components.First(); node != nullptr; node = node->next) {
        objects.AddLast(CSimpleImageObject::CreateFromComponents(*node));
    }
}

std::uint32_t BitsOf(const CImageObject* object) { return static_cast<const CSimpleImageObject*>(object)->ClassBits(); }

} // namespace

TEST(ImageObjectClassifier, SolidBarIsALineOnlyWhenLineTestsAreAllowed) {
    // At 300 dpi the bar is lower than R / 35: no letter; it passes the horizontal-line test.
    CImageObjectClassifierForLA8 legacy(300, true);
    CSimpleImageObject* bar = Bar();
    // ComputeClassBits returns the bits and needs only the rectangle and statistics;
    // ClassifyObject, used further down, writes them into the object.
    EXPECT_EQ(legacy.ComputeClassBits(bar->Rect(), bar->Statistics()), ClassBit2);
    delete bar;

    CImageObjectClassifierForLA8 newer(300, true);
    // With this setting off, the same bar ends up with bit 0 through Classify, not bit 2.
    newer.SetLeavesUnclassifiedWithoutClass(false);
    CImageObjectList list;
    list.AddLast(Bar());
    newer.Classify(list, CImageObjectList());
    EXPECT_EQ(BitsOf(list.First()), ClassBit0);
}

TEST(ImageObjectClassifier, VerticalDirectionTransposesTheObject) {
    // The same bar standing upright is a line in the vertical direction only.
    CSimpleImageObject* upright =
            SimpleObject(CRectangularArea(10, 10, 13, 160), ComponentStatisticsOf(450, 150, 3, 0, 3));
    CImageObjectClassifierForLA8 horizontal(300, true);
    CImageObjectClassifierForLA8 vertical(300, false);
    // Read along horizontal text the upright bar gets bit 3. The vertical classifier swaps the
    // axes first, so it sees a bar 150 long and 3 high and gives bit 2.
    EXPECT_EQ(horizontal.ComputeClassBits(upright->Rect(), upright->Statistics()), ClassBit3);
    vertical.ClassifyObject(upright);
    EXPECT_EQ(BitsOf(upright), ClassBit2);
    delete upright;
}

TEST(ImageObjectClassifier, DrawnGlyphsAreLetterCandidates) {
    CSyntheticPage page(400, 100);
    page.TextLine(10, 30, 390, 32);
    CImageObjectList objects;
    ObjectsOf(page, objects);
    // Without this the count below would also pass for an empty list, as 0 equals 0, and the walk
    // over neighbours would start from null.
    ASSERT_GT(objects.NumberOfChildren(), 5);
    CImageObjectClassifierForLA8 classifier(300, true);
    classifier.SetLeavesUnclassifiedWithoutClass(false);
    classifier.Classify(objects, CImageObjectList());
    int letters = 0;
    for (CImageObject* object = objects.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        const CImageObjectClassBits bits = BitsOf(object);
        // A letter candidate has bit 7 together with bit 8 or bit 11, the two bits of the level 1
        // mask.
        letters += bits.HasAll(ClassBit7) && bits.HasAny(ClassLevel1Mask) ? 1 : 0;
        EXPECT_NE(static_cast<std::uint32_t>(bits), 0u);
    }
    EXPECT_EQ(letters, objects.NumberOfChildren());
    // The list was sorted by position along the text.
    for (CImageObject* object = objects.First(); CImageObjectList::Next(object) != nullptr;
         object = CImageObjectList::Next(object)) {
        EXPECT_LE(object->left, CImageObjectList::Next(object)->left);
    }
}

TEST(ImageObjectClassifier, SecondThresholdSetAddsBit9InTheClosingPass) {
    for (bool alternative : {false, true}) {
        CImageObjectClassifierForLA8 classifier(300, true, alternative);
        CImageObjectList list;
        CSimpleImageObject* object = Bar();
        // The bits are set by hand so that CompleteClasses is tested without the earlier passes.
        object->ClassBitsForUpdate() = ClassBit7 | ClassBit8 | ClassBit11;
        list.AddLast(object);
        classifier.CompleteClasses(list);
        EXPECT_EQ(BitsOf(object) & ClassBit9, alternative ? ClassBit9 : 0u) << alternative;
    }
}

TEST(ImageObjectClassifier, WrongKindsAndUnsortedReferencesAreInternalErrors) {
    // The base classifier refuses a simple object, a kind that the LA8 classifier accepts in the
    // tests above.
    CImageObjectClassifier legacy(300, true);
    CSimpleImageObject* simple = Bar();
    EXPECT_EQ(InternalErrorSourceOf([&] { legacy.ClassifyObject(simple); }), "ImageObjectClassifier");
    delete simple;
    CImageObjectClassifierForLA8 newer(300, true);
    CImageObjectList references;
    // The left edges run 50, then 5, which breaks the ascending order that references must have.
    // The list to classify stays empty, so the error comes from the references alone.
    references.AddLast(SimpleObject(CRectangularArea(50, 0, 60, 10), ComponentStatisticsOf(100, 10, 10, 0, 10)));
    references.AddLast(SimpleObject(CRectangularArea(5, 0, 15, 10), ComponentStatisticsOf(100, 10, 10, 0, 10)));
    CImageObjectList list;
    EXPECT_EQ(InternalErrorSourceOf([&] { newer.ClassifyInContext(list, references); }), "ImageObjectClassifier");
}
