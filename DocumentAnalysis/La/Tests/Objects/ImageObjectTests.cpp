/*
 * Covers the behaviour shared by the newer image object kinds: qualities worked out from class
 * bits, cloning, regions, merging and the word view. Qualities are cached, so several tests read
 * one, change the bits and read it again. Objects with a region are checked against plain
 * rectangular anchors in both directions, because geometry must give the same answer whichever
 * side has the region. Merging goes through lists, since absorbing an object removes it from its
 * list and deletes it.
 */
#include <gtest/gtest.h>

#include "Core/Objects/ImageObject.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Core/Objects/XTextImageObject.h"

TEST(ImageObject, LetterQualityFromClassBits) {
    struct Case {
        std::uint32_t bits;
        int expected;
    };
    // The strongest bit present decides, and weaker ones add nothing: bit 10 gives 1024 with or
    // without bit 7, bit 12 gives 512, bits 8 and 14 give 341, and bit 7 alone gives 256. Bit 15
    // does not count towards this quality.
    const Case cases[] = {
            {ClassBit7 | ClassBit10, 1024},
            {ClassBit9 | ClassBit10, 1024},
            {ClassBit7 | ClassBit12, 512},
            {ClassBit14, 341},
            {ClassBit8, 341},
            {ClassBit7, 256},
            {ClassBit15, 0},
            {0, 0},
    };
    for (const Case& c : cases) {
        CSimpleImageObject object;
        object.ClassBitsForUpdate() = c.bits;
        EXPECT_EQ(int(object.GetLetterQuality()), c.expected) << std::hex << c.bits;
    }
}

TEST(ImageObject, WritingClassBitsRecomputesCachedQualities) {
    CSimpleImageObject object;
    // These reads come before the write on purpose, so that both zeros are cached and a stale
    // value would show below.
    EXPECT_EQ(int(object.GetLetterQuality()), 0);
    EXPECT_EQ(int(object.GetBit15Quality()), 0);
    object.ClassBitsForUpdate().Assign(ClassBit13 | ClassBit15);
    EXPECT_EQ(int(object.GetLetterQuality()), 1024);
    EXPECT_EQ(int(object.GetBit15Quality()), 1024);
}

TEST(ImageObject, TransposingTwiceRestoresRectangleAndFlags) {
    CSimpleImageObject object;
    object.SetRect(CRectangularArea(1, 2, 30, 8));
    object.SetFlags(0x5);
    object.ClassBitsForUpdate() = ClassBit9;
    CComponentStatistics statistics;
    statistics.blackPixels = 100;
    statistics.horizontalRuns = 6;
    statistics.verticalRuns = 29;
    object.SetStatistics(statistics);
    CImageObject* turned = object.Clone(true);
    CSimpleImageObject* simple = static_cast<CSimpleImageObject*>(turned);
    EXPECT_EQ(turned->Rect(), CRectangularArea(2, 1, 8, 30));
    // Transposing flips the 0x2 bit, so 0x5 becomes 0x7 and the second turn brings back 0x5.
    EXPECT_EQ(turned->Flags(), 0x7u);
    // The transposed copy starts without class bits, unlike a clone of the older object, which
    // keeps them.
    EXPECT_EQ(std::uint32_t(simple->ClassBits()), 0u);
    EXPECT_EQ(simple->Statistics().horizontalRuns, 29);
    EXPECT_EQ(simple->Statistics().verticalRuns, 6);
    CImageObject* back = turned->Clone(true);
    EXPECT_EQ(back->Rect(), object.Rect());
    EXPECT_EQ(back->Flags(), object.Flags());
    // These clones were not put in a list, so the test frees them itself.
    delete back;
    delete turned;
}

TEST(ImageObject, RegionKindsUseTheirRegion) {
    CInvertedZoneImageObject zone;
    zone.SetRect(CRectangularArea(0, 0, 10, 10));
    OxObj::CArray<OxObj::CRect> rects;
    // The two rectangles form an L: a bar of 10 x 2 on top and a leg of 2 x 8 below it, 36 pixels
    // in all.
    rects.Add(OxObj::CRect(0, 0, 10, 2));
    rects.Add(OxObj::CRect(0, 2, 2, 10));
    zone.SetRegion(Rgn::CRegion(rects));
    EXPECT_FALSE(zone.IsRectangular());
    EXPECT_EQ(zone.GetArea(), 20 + 16);
    CAnchorImageObject anchor(CRectangularArea(5, 5, 10, 10));
    // The anchor lies in the zone's rectangle but outside its L-shaped region.
    EXPECT_FALSE(zone.Intersects(anchor));
    EXPECT_FALSE(anchor.Intersects(zone));
    EXPECT_EQ(anchor.GetIntersectionArea(zone), 0);
    CAnchorImageObject corner(CRectangularArea(0, 0, 4, 4));
    // The 4 x 4 corner holds 4 x 2 = 8 pixels of the bar and 2 x 2 = 4 of the leg.
    EXPECT_EQ(corner.GetIntersectionArea(zone), 12);
    EXPECT_EQ(zone.GetIntersectionArea(corner), 12);

    CBlackSeparatorImageObject full;
    full.SetRect(CRectangularArea(0, 0, 4, 4));
    // Even a region that fills the rectangle makes the object non-rectangular: having a region
    // decides, not its shape.
    full.SetRegion(Rgn::CRegion(OxObj::CRect(0, 0, 4, 4)));
    EXPECT_FALSE(full.IsRectangular());
    CNonRectangularSimpleImageObject nonRectangular;
    // This kind reports itself non-rectangular before any region has been set.
    EXPECT_FALSE(nonRectangular.IsRectangular());
    EXPECT_TRUE(anchor.IsRectangular());
}

TEST(ImageObject, UniteWithEmptyRectangleYieldsTheOther) {
    CAnchorImageObject empty;
    CAnchorImageObject other(CRectangularArea(3, 4, 9, 12));
    other.SetFlags(0x2);
    // An empty rectangle must not pull the union to the origin: the result is (3,4,9,12), not
    // (0,0,9,12).
    empty.UniteWith(other);
    EXPECT_EQ(empty.Rect(), other.Rect());
    EXPECT_EQ(empty.Flags(), 0x2u);
}

TEST(ImageObject, AbsorbMergesStatisticsClassesAndQualities) {
    CImageObjectList list;
    CSimpleImageObject* a = new CSimpleImageObject();
    CSimpleImageObject* b = new CSimpleImageObject();
    list.AddLast(a);
    list.AddLast(b);
    a->SetRect(CRectangularArea(0, 0, 5, 5));
    b->SetRect(CRectangularArea(10, 2, 12, 9));
    a->ClassBitsForUpdate() = ClassBit7;
    b->ClassBitsForUpdate() = ClassBit10;
    CComponentStatistics sa{10, 2, 3, 1, 7, 0x1};
    CComponentStatistics sb{5, 1, 1, 2, 4, 0x10};
    a->SetStatistics(sa);
    b->SetStatistics(sb);
    // This read caches 256. After the merge bit 10 is present as well, so the quality has to be
    // worked out again as 1024.
    EXPECT_EQ(int(a->GetLetterQuality()), 256);
    a->AbsorbAndDelete(b);
    EXPECT_EQ(list.NumberOfChildren(), 1);
    EXPECT_EQ(a->Rect(), CRectangularArea(0, 0, 12, 9));
    EXPECT_EQ(int(a->GetLetterQuality()), 1024);
    EXPECT_EQ(a->Statistics().blackPixels, 15);
    EXPECT_EQ(a->Statistics().fourthCount, 3);
    EXPECT_EQ(a->Statistics().maximum, 7);
    EXPECT_EQ(a->Statistics().flags, 0x11);

    CWhiteSeparatorImageObject* w1 = new CWhiteSeparatorImageObject();
    CWhiteSeparatorImageObject* w2 = new CWhiteSeparatorImageObject();
    list.AddLast(w1);
    list.AddLast(w2);
    w1->SetQuality(512);
    w2->SetQuality(512);
    w1->AbsorbAndDelete(w2);
    // Two halves on a scale of 1024 combine to three quarters: 512 + 512 - 512 x 512 / 1024 = 768.
    EXPECT_EQ(int(w1->Quality()), 768);
    CWhiteSeparatorImageObject* w3 = new CWhiteSeparatorImageObject();
    list.AddLast(w3);
    // The third separator has no quality set, and absorbing it clears the 768 instead of keeping
    // it.
    w1->AbsorbAndDelete(w3);
    EXPECT_FALSE(w1->Quality().IsSet());
}

TEST(ImageObject, ParallelAndApart) {
    CAnchorImageObject a(CRectangularArea(0, 0, 100, 2));
    CAnchorImageObject b(CRectangularArea(1, 40, 101, 42));
    // The gap here is 38 rows, from 2 to 40. The next pair has a gap of 18 and fails, so the
    // argument 10 is not simply the least gap in pixels.
    EXPECT_TRUE(CImageObject::AreParallelAndApart(a, b, 10));
    CAnchorImageObject near(CRectangularArea(1, 20, 101, 22));
    EXPECT_FALSE(CImageObject::AreParallelAndApart(a, near, 10));
    CAnchorImageObject vertical(CRectangularArea(0, 0, 2, 100));
    vertical.SetFlags(ImageObjectVerticalFlag);
    // Objects of different orientation can't be compared this way, and the call raises an error
    // instead of returning false.
    EXPECT_EQ(InternalErrorSourceOf([&] { CImageObject::AreParallelAndApart(a, vertical, 10); }), "ImageObject");
}

namespace {

// A word-like class derived from the simple object, which only the cast recognises.
class CDerivedSimpleObject : public CSimpleImageObject {
public:
    // The kind is that of a plain simple object although the type is derived, so the view has to
    // be right when the kind hides the real class.
    CDerivedSimpleObject() : CSimpleImageObject(IOK_Simple) {}
};

} // namespace

// The word-like view of an object is the same pointer a dynamic_cast gives, for the
// simple kinds, other word-like classes, a class derived from the simple object,
// objects that are no words, and null.
TEST(ImageObject, WordViewAnswersAsTheCast) {
    CSimpleImageObject simple;
    CNonRectangularSimpleImageObject nonRectangular;
    CXTextImageObject text;
    CDerivedSimpleObject derived;
    CBlackSeparatorImageObject separator;
    // Null is left out because the loop calls Kind() on each entry; it has its own check at the
    // end.
    const CImageObject* const objects[] = {&simple, &nonRectangular, &text, &derived, &separator};
    for (const CImageObject* object : objects) {
        SCOPED_TRACE(object->Kind());
        EXPECT_EQ(AsWordObject(object), dynamic_cast<const CWordImageObject*>(object));
    }
    // The comparison in the loop would also hold if both sides were null, so one word and one
    // non-word are pinned directly.
    EXPECT_NE(AsWordObject(&nonRectangular), nullptr);
    EXPECT_EQ(AsWordObject(&separator), nullptr);
    EXPECT_EQ(AsWordObject(nullptr), nullptr);
}
