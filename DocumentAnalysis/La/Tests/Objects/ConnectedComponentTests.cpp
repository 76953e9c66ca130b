/*
 * Checks how image objects hold their component records when they are cloned, transposed or
 * absorbed. A plain clone shares the records by reference count, a transposed one gets new records
 * with swapped axes, and absorbing moves the nodes without touching the counts. The same sequence
 * runs on a simple object and, through a template, on the separators that carry components. Every
 * object is put in a list that owns it, and the counts are compared after each step.
 */
#include <gtest/gtest.h>

#include "Tests/ComponentStatisticsOf.h"
#include "Core/Objects/ConnectedComponent.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "Core/Objects/SimpleImageObject.h"

namespace {

// Returns a new record without an owner; callers add it to a component list at once, and that list
// then holds the reference.
CConnectedComponent* Component(const CRectangularArea& rect, const CComponentStatistics& statistics, int mark) {
    CConnectedComponent* component = new CConnectedComponent();
    component->SetRect(rect);
    component->SetStatistics(statistics);
    component->SetMark(mark);
    return component;
}

} // namespace

TEST(ConnectedComponent, RectangleSurvivesPackingWithNegativeCoordinates) {
    CConnectedComponentList list;
    // The bottom of -1 lies above the top of 3, so this also shows that the rectangle is stored as
    // given and not put in order.
    list.AddLast(Component(CRectangularArea(-5, 3, 300, -1), CComponentStatistics(), 0));
    EXPECT_EQ(list.First()->payload->Rect(), CRectangularArea(-5, 3, 300, -1));
}

TEST(ConnectedComponent, CloneSharesRecordsTransposedCloneCopiesThem) {
    CImageObjectList objects;
    CSimpleImageObject* object = new CSimpleImageObject();
    objects.AddLast(object);
    object->SetRect(CRectangularArea(10, 20, 14, 30));
    // The mark of 7 is there to be lost: the transposed copy must come out with 0.
    object->Components().AddLast(
            Component(CRectangularArea(10, 20, 14, 30), ComponentStatisticsOf(30, 10, 4, 1, 4, 2), 7));
    CConnectedComponent* record = object->Components().First()->payload;

    CSimpleImageObject* copy = static_cast<CSimpleImageObject*>(object->Clone(false));
    objects.AddLast(copy);
    EXPECT_EQ(copy->Components().First()->payload, record);
    // One reference from the object and one from its clone, so a change to the record would show
    // in both.
    EXPECT_EQ(record->GetReferenceCount(), 2);

    CSimpleImageObject* turned = static_cast<CSimpleImageObject*>(object->Clone(true));
    objects.AddLast(turned);
    const CConnectedComponent* turnedRecord = turned->Components().First()->payload;
    EXPECT_NE(turnedRecord, record);
    // Turning changes the rectangle and the run counts, so the record cannot be shared and the
    // clone holds the only reference to its own.
    EXPECT_EQ(turnedRecord->GetReferenceCount(), 1);
    EXPECT_EQ(turnedRecord->Rect(), CRectangularArea(20, 10, 30, 14));
    // The counts of horizontal and vertical runs, 10 and 4 in the source, change places; the
    // maximum and the flags are carried over.
    EXPECT_EQ(turnedRecord->Statistics().horizontalRuns, 4);
    EXPECT_EQ(turnedRecord->Statistics().verticalRuns, 10);
    EXPECT_EQ(turnedRecord->Statistics().maximum, 4);
    EXPECT_EQ(turnedRecord->Statistics().flags, 2);
    EXPECT_EQ(turnedRecord->Mark(), 0);
    EXPECT_EQ(record->GetReferenceCount(), 2);

    // Absorbing moves the other's nodes over: the record's count does not change.
    object->AbsorbAndDelete(copy);
    // The object now has two nodes for the same record, hence still 2. The clone itself is gone
    // and its pointer must not be used again.
    EXPECT_EQ(record->GetReferenceCount(), 2);
    EXPECT_EQ(object->Components().First()->payload, record);
    EXPECT_EQ(object->Components().Last()->payload, record);
}

namespace {

// The component list of each separator kind that carries one.
template <class TSeparator>
CConnectedComponentList& SeparatorComponents(TSeparator& separator);

// The general template has no body, so a separator kind without a specialization of its own does
// not link. The specializations must also stand before the first use of the template.
template <>
CConnectedComponentList& SeparatorComponents(CBlackSeparatorImageObject& separator) {
    return separator.Components();
}

template <>
CConnectedComponentList& SeparatorComponents(CDottedSeparatorImageObject& separator) {
    return separator.Dots();
}

// TSeparator needs a default constructor, Clone and AbsorbAndDelete, and a specialization of
// SeparatorComponents.
template <class TSeparator>
void ExpectSeparatorCarriesItsComponents() {
    CImageObjectList objects;
    TSeparator* separator = new TSeparator();
    objects.AddLast(separator);
    separator->SetRect(CRectangularArea(0, 5, 40, 7));
    SeparatorComponents(*separator)
            .AddLast(Component(CRectangularArea(0, 5, 40, 7), ComponentStatisticsOf(80, 2, 40, 0, 40), 3));
    CConnectedComponent* record = SeparatorComponents(*separator).First()->payload;

    TSeparator* copy = static_cast<TSeparator*>(separator->Clone(false));
    objects.AddLast(copy);
    EXPECT_EQ(SeparatorComponents(*copy).First()->payload, record);
    EXPECT_EQ(record->GetReferenceCount(), 2);

    TSeparator* turned = static_cast<TSeparator*>(separator->Clone(true));
    objects.AddLast(turned);
    const CConnectedComponent* turnedRecord = SeparatorComponents(*turned).First()->payload;
    EXPECT_NE(turnedRecord, record);
    // x and y change places: 40 wide and 2 high becomes 2 wide and 40 high.
    EXPECT_EQ(turnedRecord->Rect(), CRectangularArea(5, 0, 7, 40));
    EXPECT_EQ(turnedRecord->Statistics().horizontalRuns, 40);
    EXPECT_EQ(turnedRecord->Mark(), 0);

    // The absorbing separator takes over the other's nodes; the records keep their counts.
    separator->AbsorbAndDelete(turned);
    // The turned separator is deleted by now, but its record is still alive in the absorbing one,
    // so the pointer remains valid.
    EXPECT_EQ(SeparatorComponents(*separator).Last()->payload, turnedRecord);
    EXPECT_EQ(turnedRecord->GetReferenceCount(), 1);
    EXPECT_EQ(record->GetReferenceCount(), 2);
}

} // namespace

TEST(ConnectedComponent, SeparatorsCloneAndAbsorbTheirComponents) {
    ExpectSeparatorCarriesItsComponents<CBlackSeparatorImageObject>();
    ExpectSeparatorCarriesItsComponents<CDottedSeparatorImageObject>();
}
