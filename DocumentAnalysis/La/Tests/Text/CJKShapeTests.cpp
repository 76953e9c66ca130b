#include <gtest/gtest.h>

#include "Export/RationalFunctions.h"
#include "Stages/CJK/CJKFeatures.h"
#include "Stages/CJK/CJKSimpleImageObjectClassifier.h"
#include "Core/Objects/SimpleImageObject.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "Tests/ComponentStatisticsOf.h"

namespace {

using OxObj::rational;

const int resolution = 300;

CSimpleImageObject* SimpleObject(const CRectangularArea& rect, const CComponentStatistics& statistics,
                                 std::uint32_t classBits = 0) {
    CSimpleImageObject* object = new CSimpleImageObject();
    object->SetRect(rect);
    object->SetStatistics(statistics);
    object->ClassBitsForUpdate() = classBits;
    return object;
}

std::uint32_t BitsOf(const CImageObject* object) { return static_cast<const CSimpleImageObject*>(object)->ClassBits(); }

// A square letter-like object of side `side` at 300 dpi: two runs a row and a
// column, one hole.
CComponentStatistics SquareLetterStatistics(int side) {
    return ComponentStatisticsOf(700 * side * side / 2704, 2 * side - 4, 2 * side - 4, 1, 40 * side / 52);
}

} // namespace

TEST(CJKFeatures, ExactFractionsOfAShape) {
    // 20 x 10, 100 pixels, 10 row runs, 20 column runs, one hole, longest run 20; S = 4.
    const CCJKFeatureVector f = ComputeCJKFeatures(CRectangularArea(0, 0, 20, 10),
                                                   ComponentStatisticsOf(100, 10, 20, 1, 20), CJKScale(resolution));
    const struct {
        int index;
        rational expected;
    } cases[] = {
            {0, rational(2)},    {1, rational(5, 2)},   {3, rational(1, 2)},    {4, rational(1, 5)},
            {9, rational(1, 2)}, {11, rational(2)},     {14, rational(4)},      {16, rational(1, 2)},
            {17, rational(0)},   {20, rational(1, 10)}, {22, rational(320, 3)}, {23, rational(10)},
            {24, rational(5)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(f[c.index], c.expected) << "feature " << c.index;
        EXPECT_EQ(ComputeCJKFeature(c.index, CRectangularArea(0, 0, 20, 10), ComponentStatisticsOf(100, 10, 20, 1, 20),
                                    CJKScale(resolution)),
                  c.expected);
    }
}

TEST(CJKFeatures, WideFlatHoleGivesNegativeHeightFeatures) {
    // round(200 / 4) = 50 exceeds the height 4: features 17 and 19 turn negative.
    const CCJKFeatureVector f = ComputeCJKFeatures(CRectangularArea(0, 0, 60, 4),
                                                   ComponentStatisticsOf(200, 4, 60, 1, 60), CJKScale(resolution));
    EXPECT_EQ(f[17], rational(-46, 60));
    EXPECT_EQ(f[19], rational(-46, 4));
}

TEST(CJKFeatures, ShapesWithoutPixelsHaveNoFeatures) {
    EXPECT_FALSE(CanComputeCJKFeatures(CRectangularArea(0, 0, 0, 10), ComponentStatisticsOf(10, 1, 1, 0, 1)));
    EXPECT_FALSE(CanComputeCJKFeatures(CRectangularArea(0, 0, 5, 10), ComponentStatisticsOf(0, 0, 0, 0, 0)));
    EXPECT_EQ(InternalErrorSourceOf([] {
                  ComputeCJKFeatures(CRectangularArea(0, 0, 5, 10), ComponentStatisticsOf(0, 0, 0, 0, 0),
                                     CJKScale(resolution));
              }),
              "CJKFeatures");
    // The classifier leaves such an object alone.
    EXPECT_EQ(CCJKSimpleImageObjectClassifier::ClassifyShape(
                      0x40, CRectangularArea(0, 0, 5, 10), ComponentStatisticsOf(0, 0, 0, 0, 0), CCJKScale(resolution)),
              0x40u);
}

TEST(CJKFeatureBoxes, WidthRangeFollowsAspectAndHeightRanges) {
    // A width range narrower than aspect times height would shut out objects that the
    // aspect and height bands of the box admit (wide medium and large letters).
    for (int box = 2; box <= 10; box++) {
        const CCJKFeatureBox& b = GetCJKFeatureBox(box);
        SCOPED_TRACE(box);
        EXPECT_LE(b.Ranges[23].Low, RationalProduct(b.Ranges[0].Low, b.Ranges[24].Low));
        EXPECT_GE(b.Ranges[23].High, RationalProduct(b.Ranges[0].High, b.Ranges[24].High));
    }
    // Small marks and rescued objects are measured by their own heights.
    EXPECT_EQ(GetCJKFeatureBox(10).Ranges[24].High, rational(9));
    EXPECT_EQ(GetCJKFeatureBox(9).Ranges[24].Low, rational(3, 4));
}

TEST(CJKSimpleImageObjectClassifier, SizeBucketsMeetAtTwiceTheHeightOf26) {
    // Side 52 at 300 dpi is 26 in feature 24: a medium square letter with its
    // alternative last level; one pixel more is a large letter of the second chain.
    const struct {
        int side;
        std::uint32_t expected;
    } cases[] = {
            {52, ClassBit7 | ClassBit8 | ClassBit9 | ClassBit14},
            {53, ClassBit7 | ClassBit11 | ClassBit12},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CCJKSimpleImageObjectClassifier::ClassifyShape(0, CRectangularArea(0, 0, c.side, c.side),
                                                                 SquareLetterStatistics(c.side), CCJKScale(resolution)),
                  c.expected)
                << "side " << c.side;
    }
}

TEST(CJKSimpleImageObjectClassifier, ThinStrokesBecomeStrokesWhateverTheBuckets) {
    const struct {
        const char* name;
        bool horizontalText;
        CRectangularArea rect;
        CComponentStatistics statistics;
        std::uint32_t expected;
    } cases[] = {
            // 200 x 6, one run a row: a horizontal stroke.
            {"flat", true, CRectangularArea(0, 0, 200, 6), ComponentStatisticsOf(1200, 6, 200, 0, 200), ClassBit2},
            // The same standing upright on vertical text: the buckets see it turned,
            // the stroke test as it lies.
            {"upright", false, CRectangularArea(0, 0, 6, 200), ComponentStatisticsOf(1200, 200, 6, 0, 6), ClassBit3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CCJKSimpleImageObjectClassifierForLA8 classifier(resolution, c.horizontalText);
        CImageObjectList list;
        list.AddLast(SimpleObject(c.rect, c.statistics, ClassBit15 | ClassBit4));
        classifier.ClassifyList(list);
        EXPECT_EQ(BitsOf(list.First()), c.expected);
    }
}

TEST(CJKSimpleImageObjectClassifier, VerticalTextSeesTheObjectTurned) {
    // A letter measured on vertical text equals its quarter-turned twin on horizontal
    // text: rectangle and run counts swapped, the longest run kept.
    const CComponentStatistics flat = ComponentStatisticsOf(900, 50, 70, 1, 30);
    CComponentStatistics upright = flat;
    std::swap(upright.horizontalRuns, upright.verticalRuns);
    CCJKSimpleImageObjectClassifierForLA8 horizontal(resolution, true);
    CCJKSimpleImageObjectClassifierForLA8 vertical(resolution, false);
    CImageObjectList a;
    CImageObjectList b;
    a.AddLast(SimpleObject(CRectangularArea(0, 0, 60, 40), flat));
    b.AddLast(SimpleObject(CRectangularArea(0, 0, 40, 60), upright));
    horizontal.ClassifyList(a);
    vertical.ClassifyList(b);
    EXPECT_NE(BitsOf(a.First()), 0u);
    EXPECT_EQ(BitsOf(a.First()), BitsOf(b.First()));
}

TEST(CJKSimpleImageObjectClassifier, FrameAroundManyLettersLosesItsLetterClasses) {
    const struct {
        const char* name;
        std::uint32_t frameClass;
    } cases[] = {
            {"plain letter class", ClassBit7 | ClassBit11},
            {"level-2 letter class", ClassBit7 | ClassBit11 | ClassBit12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CImageObjectList list;
        // A 400 x 400 frame with one hole, ten letters inside.
        CSimpleImageObject* frame = SimpleObject(CRectangularArea(0, 0, 400, 400),
                                                 ComponentStatisticsOf(6400, 800, 800, 1, 400), c.frameClass);
        list.AddLast(frame);
        for (int i = 0; i < 10; i++) {
            const int x = 20 + 36 * i;
            list.AddLast(SimpleObject(CRectangularArea(x, 100, x + 30, 130), ComponentStatisticsOf(300, 60, 60, 0, 10),
                                      ClassBit7 | ClassBit8 | ClassBit9));
        }
        CCJKSimpleImageObjectClassifierForLA8 classifier(resolution, true);
        classifier.ReviewLargeObjects(list, CImageObjectList());
        const CImageObjectClassBits bits = frame->ClassBits();
        if (c.frameClass & ClassBit12) {
            // Crowded letters of the second level keep their first-level classes.
            EXPECT_TRUE(bits.HasAll(ClassBit7 | ClassBit11));
            EXPECT_FALSE(bits.HasAny(ClassBit0));
        } else {
            EXPECT_EQ(static_cast<std::uint32_t>(bits), ClassBit0);
        }
        // The letters keep theirs.
        EXPECT_TRUE(CImageObjectClassBits(BitsOf(list.Last())).HasAll(ClassBit7 | ClassBit9));
    }
}

TEST(CJKSimpleImageObjectClassifier, UnclassifiableObjectIsAnInternalError) {
    CCJKSimpleImageObjectClassifierForLA8 classifier(resolution, true);
    CAnchorImageObject anchor(CRectangularArea(0, 0, 10, 10));
    EXPECT_EQ(InternalErrorSourceOf([&] { classifier.ClassifyObject(&anchor); }), "CJKSimpleImageObjectClassifier");
}

TEST(CJKSimpleImageObjectClassifier, RegisteredForCJKPages) {
    RegisterCJKImageObjectClassifiers();
    CSimpleImageObjectClassifier classifier(resolution, 1, true, false);
    CImageObjectList list;
    list.AddLast(SimpleObject(CRectangularArea(0, 0, 200, 6), ComponentStatisticsOf(1200, 6, 200, 0, 200)));
    classifier.ClassifyEach(list);
    EXPECT_EQ(BitsOf(list.First()), ClassBit2);
}
