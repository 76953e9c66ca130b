/*
 * Checks how COldImageObject copies, merges and transposes its rectangle, class bits, statistics
 * and nested parts. Objects are built with known numbers, changed by one call, and compared field
 * by field with results worked out by hand. Heap objects are linked into a list or into another
 * object's parts, and no test deletes one itself. Calls that the class refuses are expected to
 * raise an internal error whose source is "ImageObjectLegacy".
 */
#include <gtest/gtest.h>

#include "Src/Objects/ImageObjectLegacy.h"
#include "Tests/ComponentStatisticsOf.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "Src/Objects/SimpleImageObject.h"
#include "Src/Objects/XObject.h"

namespace {

COldImageObject* OldObject(const CRectangularArea& rect, std::uint32_t classBits = 0) {
    COldImageObject* object = new COldImageObject(rect);
    object->ClassBitsForUpdate() = classBits;
    return object;
}

// Adds no Clone of its own, so a call to Clone on it runs the inherited one, which must refuse.
class CLegacyKind : public CDerivedFromOldImageObject {
public:
    explicit CLegacyKind(const CRectangularArea& rect) : CDerivedFromOldImageObject(rect) {}
};

} // namespace

TEST(OldImageObject, CloneCopiesDataAndPartsButNotFlags) {
    const CXObject letter;
    COldImageObject object(CRectangularArea(10, 20, 50, 30));
    // Set only so that the check for zero flags on the copy proves something; the class bits set
    // next do carry over.
    object.SetFlags(ImageObjectVerticalFlag);
    object.ClassBitsForUpdate() = ClassBit9;
    object.SetStatistics(ComponentStatisticsOf(100, 12, 40, 3, 9, 0x10));
    object.RegionRects().Add(OxObj::CRect(10, 20, 50, 30));
    object.Letters().Add(&letter);
    object.Parts().AddLast(OldObject(CRectangularArea(10, 20, 20, 30)));
    object.Parts().AddLast(OldObject(CRectangularArea(30, 20, 50, 30)));

    struct Case {
        bool transpose;
        CRectangularArea rect;
        int horizontalRuns;
        CRectangularArea firstPart;
    };
    // Transposing swaps x with y, so (10, 20, 50, 30) becomes (20, 10, 30, 50). The run counts
    // swap too: horizontalRuns reads 12 in the plain copy and 40, the former vertical count, in
    // the transposed one. Parts are transposed along with their owner.
    const Case cases[] = {
            {false, CRectangularArea(10, 20, 50, 30), 12, CRectangularArea(10, 20, 20, 30)},
            {true, CRectangularArea(20, 10, 30, 50), 40, CRectangularArea(20, 10, 30, 20)},
    };
    for (const Case& c : cases) {
        CImageObjectList list;
        COldImageObject* copy = static_cast<COldImageObject*>(object.Clone(c.transpose));
        list.AddLast(copy);
        EXPECT_EQ(copy->Kind(), IOK_Old);
        EXPECT_EQ(copy->Flags(), 0u);
        EXPECT_EQ(copy->Rect(), c.rect);
        EXPECT_EQ(std::uint32_t(copy->ClassBits()), ClassBit9);
        EXPECT_EQ(copy->Statistics().horizontalRuns, c.horizontalRuns);
        EXPECT_EQ(copy->Statistics().blackPixels, 100);
        EXPECT_EQ(copy->RegionRects().Size(), 1);
        ASSERT_EQ(copy->Letters().Size(), 1);
        // Letters are shared by address and not duplicated, so a letter has to outlive the object
        // and its copies.
        EXPECT_EQ(copy->Letters()[0], &letter);
        ASSERT_EQ(copy->Parts().NumberOfChildren(), 2);
        EXPECT_EQ(copy->Parts().First()->Rect(), c.firstPart);
    }
}

TEST(OldImageObject, AbsorbMergesStatisticsAndResortsParts) {
    CImageObjectList list;
    COldImageObject* object = OldObject(CRectangularArea(40, 40, 60, 60), ClassBit7);
    object->SetStatistics(ComponentStatisticsOf(100, 10, 10, 1, 9, 0x10));
    object->Parts().AddLast(OldObject(CRectangularArea(40, 40, 60, 60)));
    COldImageObject* other = OldObject(CRectangularArea(0, 0, 20, 20), ClassBit22);
    other->SetStatistics(ComponentStatisticsOf(50, 5, 6, 2, 12, 0x1));
    other->Parts().AddLast(OldObject(CRectangularArea(0, 0, 20, 20)));
    list.AddLast(object);
    list.AddLast(other);

    // Counts add up (100 + 50 black pixels, 10 + 5 and 10 + 6 runs), the maximum is the larger of
    // 9 and 12, and the flags are or-ed, 0x10 | 0x1 = 0x11. The absorbed object leaves the list
    // and is deleted, so its pointer must not be used afterwards.
    object->AbsorbAndDelete(other);
    EXPECT_EQ(list.NumberOfChildren(), 1);
    EXPECT_EQ(object->Rect(), CRectangularArea(0, 0, 60, 60));
    EXPECT_EQ(std::uint32_t(object->ClassBits()), ClassBit7 | ClassBit22);
    const CComponentStatistics& merged = object->Statistics();
    EXPECT_EQ(merged.blackPixels, 150);
    EXPECT_EQ(merged.horizontalRuns, 15);
    EXPECT_EQ(merged.verticalRuns, 16);
    EXPECT_EQ(merged.fourthCount, 3);
    EXPECT_EQ(merged.maximum, 12);
    EXPECT_EQ(merged.flags, 0x11);
    ASSERT_EQ(object->Parts().NumberOfChildren(), 2);
    // The absorbed part comes first although it was added last: the merged parts are put back in
    // order by position.
    EXPECT_EQ(object->Parts().First()->Rect(), CRectangularArea(0, 0, 20, 20));

    // Without parts the other leaves the parts as they are.
    COldImageObject* bare = OldObject(CRectangularArea(100, 0, 120, 20));
    list.AddLast(bare);
    object->AbsorbAndDelete(bare);
    EXPECT_EQ(object->Parts().NumberOfChildren(), 2);
    EXPECT_EQ(object->Rect(), CRectangularArea(0, 0, 120, 60));

    // An object that is not of the old kind cannot be absorbed, even when it sits in the same
    // list.
    CSimpleImageObject* simple = new CSimpleImageObject();
    list.AddLast(simple);
    EXPECT_EQ(InternalErrorSourceOf([&] { object->AbsorbAndDelete(simple); }), "ImageObjectLegacy");
}

TEST(OldImageObject, TransposeSwapsRectangleAndRunsInPlace) {
    COldImageObject object(CRectangularArea(1, 2, 30, 8));
    object.SetStatistics(ComponentStatisticsOf(10, 3, 7, 0, 0, 0));
    object.Transpose();
    EXPECT_EQ(object.Rect(), CRectangularArea(2, 1, 8, 30));
    EXPECT_EQ(object.Statistics().horizontalRuns, 7);
    EXPECT_EQ(object.Statistics().verticalRuns, 3);
}

TEST(OldImageObject, DerivedKindsCannotBeCloned) {
    CLegacyKind object(CRectangularArea(0, 0, 5, 5));
    EXPECT_EQ(InternalErrorSourceOf([&] { object.Clone(false); }), "ImageObjectLegacy");
}
