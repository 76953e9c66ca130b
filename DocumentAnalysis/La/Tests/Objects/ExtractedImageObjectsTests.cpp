/*
 * Checks the container that holds the results of an extraction: its initial state, the maps for
 * searching objects by rectangle, and the transfer of its content to another container. The maps
 * are built from the lists on request, so the lists are filled first and a map is reset before it
 * is built again. Whether a list was filled is a mark separate from its content, and that mark
 * moves with the content.
 */
#include <gtest/gtest.h>

#include "TestSupport/InternalErrorCatcher.h"
#include "Core/Extraction/ExtractedImageObjects.h"
#include "Core/Objects/SimpleImageObject.h"

namespace {

// The caller must add the new object to a list, which then owns it.
CImageObject* Anchor(int left, int top, int right, int bottom) {
    return new CAnchorImageObject(CRectangularArea(left, top, right, bottom));
}

OxObj::CPtr<CExtractedImageObjects> SetOfPage() {
    OxObj::CPtr<CExtractedImageObjects> set(new CExtractedImageObjects());
    set->SetPageRect(CRectangularArea(0, 0, 1000, 1000));
    return set;
}

} // namespace

TEST(ExtractedImageObjects, FreshSetHoldsNothingAndNoListIsFilled) {
    OxObj::CPtr<CExtractedImageObjects> first(new CExtractedImageObjects());
    OxObj::CPtr<CExtractedImageObjects> second(new CExtractedImageObjects());
    // Numbers are handed out in order of creation, so no other set may be created between these
    // two.
    EXPECT_EQ(second->UniqueId(), first->UniqueId() + 1);
    EXPECT_EQ(first->ExtractionResolution(), -1);
    EXPECT_TRUE(first->PageRect().IsEmpty());
    EXPECT_EQ(first->TypicalLetterHeight(), -1);
    EXPECT_EQ(first->TypicalVerticalLetterHeight(), -1);
    EXPECT_FALSE(first->Objects().IsFilled());
    EXPECT_FALSE(first->InvertedZones().IsFilled());
    EXPECT_FALSE(first->BlackComponents().IsExtracted());
    EXPECT_TRUE(first->BlackComponentsImage().IsNull());
    // The plain accessor above lets a caller test for a null image, while this one raises an error
    // when there is none.
    EXPECT_EQ(InternalErrorSourceOf([&] { first->GetComponentsImage(); }), "ExtractedImageObjects");
}

TEST(ExtractedImageObjects, MapsNumberTheirListsAndMustBeResetBeforeRebuilding) {
    OxObj::CPtr<CExtractedImageObjects> set = SetOfPage();
    set->Objects().AddLast(Anchor(10, 10, 20, 20));
    set->BlackSeparators().AddLast(Anchor(0, 15, 500, 17));
    set->VerticalObjects().AddLast(Anchor(600, 600, 610, 700));
    set->BuildObjectsMap();
    // Building over an existing map is an error, so a stale map cannot be replaced by accident.
    EXPECT_EQ(InternalErrorSourceOf([&] { set->BuildObjectsMap(); }), "ExtractedImageObjects");
    OxObj::CArray<CImageObject*> found;
    set->FindObjectsInRect(CRectangularArea(0, 0, 100, 100), found);
    ASSERT_EQ(found.Size(), 2);
    // Results follow the order of the lists, with the objects before the separators. The separator
    // is found although it reaches far beyond the searched rectangle.
    EXPECT_EQ(found[0], set->Objects().First());
    EXPECT_EQ(found[1], set->BlackSeparators().First());
    // The vertical list is only in the second map.
    EXPECT_EQ(InternalErrorSourceOf([&] { set->FindObjectsInRectSecond(CRectangularArea(0, 0, 1000, 1000), found); }),
              "ObjectsMap");
    set->BuildSecondObjectsMap();
    OxObj::CArray<CImageObject*> vertical;
    set->FindObjectsInRectSecond(CRectangularArea(0, 0, 1000, 1000), vertical);
    // The search covers the whole page and still finds one object, so the objects of the first map
    // are not in this one.
    ASSERT_EQ(vertical.Size(), 1);
    set->ResetObjectsMap();
    set->BuildObjectsMap();
    EXPECT_TRUE(set->IsObjectsMapBuilt());
}

TEST(ExtractedImageObjects, MoveContentHandsListsAndMarksOverAndKeepsTheTargetsOwnValues) {
    OxObj::CPtr<CExtractedImageObjects> source = SetOfPage();
    source->SetExtractionResolution(150);
    source->SetSkewTangent(0.25);
    source->Objects().AddLast(Anchor(1, 1, 5, 5));
    source->Objects().MarkFilled();
    source->BlackComponentsImage() = OxObj::CPtr<CIndexedRLEImage>(new CIndexedRLEImage(1000, 1000));
    source->Noise().AddLast(Anchor(7, 7, 8, 8));
    OxObj::CPtr<CExtractedImageObjects> target(new CExtractedImageObjects());
    target->SetTypicalLetterHeight(12);
    // Present in the target beforehand to show that the move replaces its list and does not append
    // to it.
    target->Objects().AddLast(Anchor(100, 100, 200, 200));
    target->InvertedZones().MarkFilled();
    const int id = target->UniqueId();

    source->MoveContentTo(*target);
    EXPECT_EQ(target->UniqueId(), id);
    EXPECT_EQ(target->TypicalLetterHeight(), 12);
    EXPECT_EQ(target->ExtractionResolution(), 150);
    // An exact comparison is fine because 0.25 has an exact binary form.
    EXPECT_EQ(target->SkewTangent(), 0.25);
    EXPECT_EQ(target->PageRect(), CRectangularArea(0, 0, 1000, 1000));
    ASSERT_EQ(target->Objects().NumberOfChildren(), 1);
    // The left edge identifies the source's object; the target's earlier one started at 100.
    EXPECT_EQ(target->Objects().First()->left, 1);
    EXPECT_TRUE(target->Objects().IsFilled());
    // The source's mark travels: its inverted zones were never extracted.
    EXPECT_FALSE(target->InvertedZones().IsFilled());
    EXPECT_EQ(target->Noise().NumberOfChildren(), 1);
    EXPECT_TRUE(source->Objects().IsEmpty());
    // Unlike the lists, the image is shared: the source still refers to it after the move.
    EXPECT_EQ(&target->GetComponentsImage(), source->BlackComponentsImage().Get());
}
