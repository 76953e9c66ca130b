/*
 * Exercises the older image object, which keeps its own region rectangles, letters and parts, and
 * the rectangle stack used for stepped regions. The object tests follow that data through cloning,
 * absorbing, transposing and scaling, then through UpdateRegion, which derives the region from the
 * parts, and SmoothRegionEdges, which evens out its sides. Region results are compared as plain
 * coordinate tuples. The region test depends on the resolution held in the shared LA7 context, so
 * it sets that through a guard which resets it.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "Core/Objects/ImageObjectLegacy.h"
#include "Core/Objects/RectStack.h"
#include "Core/Types/GlobalContext.h"
#include "Tests/ComponentStatisticsOf.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Core/Objects/XObject.h"

namespace {

// Ownership passes to the caller; in these tests the object goes into a list, either directly or
// as a part of another object.
COldImageObject* OldObject(const CRectangularArea& rect, std::uint32_t classBits = 0) {
    COldImageObject* object = new COldImageObject(rect);
    object->ClassBitsForUpdate() = classBits;
    return object;
}

// Adds nothing of its own, so a call to Clone runs the inherited one.
class CLegacyKind : public CDerivedFromOldImageObject {
public:
    explicit CLegacyKind(const CRectangularArea& rect) : CDerivedFromOldImageObject(rect) {}
};

// The region rectangles as (left, top, right, bottom) tuples.
std::vector<std::array<int, 4>> RegionOf(const COldImageObject& object) {
    std::vector<std::array<int, 4>> rects;
    for (const OxObj::CRect& r : object.RegionRects()) {
        rects.push_back({r.left, r.top, r.right, r.bottom});
    }
    return rects;
}

// An object whose region has one rectangle of the given left and right per ten rows,
// so that the rectangles' vertical centres lie at 0, 10, 20, ...
void SetEdges(COldImageObject& object, const std::vector<std::pair<int, int>>& edges) {
    // Clearing first lets the helper replace a region instead of adding to it.
    object.RegionRects().SetSize(0);
    for (size_t i = 0; i < edges.size(); i++) {
        // Rectangle i covers rows 10i - 5 to 10i + 5, so neighbours touch: the first spans -5 to 5
        // and the second 5 to 15.
        const int centre = static_cast<int>(i) * 10;
        object.RegionRects().Add(OxObj::CRect(edges[i].first, centre - 5, edges[i].second, centre + 5));
    }
}

// Sets the resolution of the legacy context for one test.
class CResolution {
public:
    // The context is shared by the whole process. The destructor resets it, so the value doesn't
    // reach later tests even when this one stops early.
    explicit CResolution(int dpi) { LA7::CGlobalContext::Current().resolution = dpi; }
    ~CResolution() { LA7::CGlobalContext::Reset(); }
};

} // namespace

TEST(OldImageObject, CloneCopiesDataAndPartsButNotFlags) {
    // Objects and their clones hold the address of this letter, so it is declared first and
    // outlives them.
    const CXObject letter;
    COldImageObject object(CRectangularArea(10, 20, 50, 30));
    // A flag is set so that the zero expected in the copy shows that flags are dropped.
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
    // Transposing swaps x with y in the object and in each part: (10,20,50,30) becomes
    // (20,10,30,50). The run counts trade places too, so the 40 vertical runs become the
    // horizontal ones.
    const Case cases[] = {
            {false, CRectangularArea(10, 20, 50, 30), 12, CRectangularArea(10, 20, 20, 30)},
            {true, CRectangularArea(20, 10, 30, 50), 40, CRectangularArea(20, 10, 30, 20)},
    };
    for (const Case& c : cases) {
        CImageObjectList list;
        COldImageObject* copy = static_cast<COldImageObject*>(object.Clone(c.transpose));
        // The list takes the clone and frees it at the end of each turn.
        list.AddLast(copy);
        EXPECT_EQ(copy->Kind(), IOK_Old);
        EXPECT_EQ(copy->Flags(), 0u);
        EXPECT_EQ(copy->Rect(), c.rect);
        EXPECT_EQ(std::uint32_t(copy->ClassBits()), ClassBit9);
        EXPECT_EQ(copy->Statistics().horizontalRuns, c.horizontalRuns);
        EXPECT_EQ(copy->Statistics().blackPixels, 100);
        EXPECT_EQ(copy->RegionRects().Size(), 1);
        ASSERT_EQ(copy->Letters().Size(), 1);
        // The array of letters is copied but the letters are not: both objects point to the same
        // one.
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

    object->AbsorbAndDelete(other);
    // The absorbed object has left its list and been deleted, so the pointer to it must not be
    // used again.
    EXPECT_EQ(list.NumberOfChildren(), 1);
    EXPECT_EQ(object->Rect(), CRectangularArea(0, 0, 60, 60));
    EXPECT_EQ(std::uint32_t(object->ClassBits()), ClassBit7 | ClassBit22);
    const CComponentStatistics& merged = object->Statistics();
    // Counts are added, the maximum is the larger of 9 and 12, and the flags are joined: 0x10 |
    // 0x1 = 0x11.
    EXPECT_EQ(merged.blackPixels, 150);
    EXPECT_EQ(merged.horizontalRuns, 15);
    EXPECT_EQ(merged.verticalRuns, 16);
    EXPECT_EQ(merged.fourthCount, 3);
    EXPECT_EQ(merged.maximum, 12);
    EXPECT_EQ(merged.flags, 0x11);
    ASSERT_EQ(object->Parts().NumberOfChildren(), 2);
    // The part that came from the other object was added second but lies at the origin, so coming
    // first shows that the parts were sorted again.
    EXPECT_EQ(object->Parts().First()->Rect(), CRectangularArea(0, 0, 20, 20));

    // Without parts the other leaves the parts as they are.
    COldImageObject* bare = OldObject(CRectangularArea(100, 0, 120, 20));
    list.AddLast(bare);
    object->AbsorbAndDelete(bare);
    EXPECT_EQ(object->Parts().NumberOfChildren(), 2);
    EXPECT_EQ(object->Rect(), CRectangularArea(0, 0, 120, 60));

    CSimpleImageObject* simple = new CSimpleImageObject();
    list.AddLast(simple);
    // Only the older kind has parts and a region to merge, so a simple object is refused. It stays
    // in the list, which frees it.
    EXPECT_EQ(InternalErrorSourceOf([&] { object->AbsorbAndDelete(simple); }), "ImageObjectLegacy");
}

TEST(OldImageObject, TransposeSwapsRectangleAndRunsInPlace) {
    COldImageObject object(CRectangularArea(1, 2, 30, 8));
    object.SetStatistics(ComponentStatisticsOf(10, 3, 7, 0, 0, 0));
    // Unlike Clone(true), this changes the object itself: 3 horizontal and 7 vertical runs trade
    // places along with the axes.
    object.Transpose();
    EXPECT_EQ(object.Rect(), CRectangularArea(2, 1, 8, 30));
    EXPECT_EQ(object.Statistics().horizontalRuns, 7);
    EXPECT_EQ(object.Statistics().verticalRuns, 3);
}

TEST(OldImageObject, DerivedKindsCannotBeCloned) {
    CLegacyKind object(CRectangularArea(0, 0, 5, 5));
    // The inherited Clone raises an error for a derived kind instead of returning a plain older
    // object.
    EXPECT_EQ(InternalErrorSourceOf([&] { object.Clone(false); }), "ImageObjectLegacy");
}

TEST(OldImageObject, ScaleRect16RoundsHalvesAwayFromZero) {
    struct Case {
        CRectangularArea rect;
        int numerator, denominator;
        CRectangularArea expected;
    };
    // Each coordinate is scaled on its own. By 1/2, 3 gives 1.5 and so 2, and -3 gives -1.5 and so
    // -2. By 2/3, 7 gives 4.67 and so 5, and 2 gives 1.33 and so 1. Some rectangles here are
    // deliberately inverted, which doesn't matter to the rounding.
    const Case cases[] = {
            {{3, -3, 5, -5}, 1, 2, {2, -2, 3, -3}},
            {{4, 7, -7, 1}, 1, 2, {2, 4, -4, 1}},
            {{7, -7, 9, 2}, 2, 3, {5, -5, 6, 1}},
            {{10, 20, 30, 40}, 1, 1, {10, 20, 30, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.left << "," << c.rect.top << " by " << c.numerator << "/"
                                        << c.denominator);
        EXPECT_EQ(ScaleRect16(c.rect, OxObj::rational(c.numerator, c.denominator)), c.expected);
    }
}

TEST(OldImageObject, ScaleRoundsStatisticsByTheSquareAndTheRatio) {
    COldImageObject object(CRectangularArea(-3, 0, 21, 11));
    object.SetStatistics(ComponentStatisticsOf(50, 35, 29, 7, 6, 0x10));
    // Black pixels are an area and scale by 1/4; run counts and the maximum are lengths and scale
    // by 1/2. The fourth count and the flags keep their values. In the rectangle, -1.5 goes to -2,
    // 10.5 to 11 and 5.5 to 6.
    object.Scale(OxObj::rational(1, 2));
    EXPECT_EQ(object.Rect(), CRectangularArea(-2, 0, 11, 6));
    EXPECT_EQ(object.Statistics().blackPixels, 13);    // 12.5
    EXPECT_EQ(object.Statistics().horizontalRuns, 18); // 17.5
    EXPECT_EQ(object.Statistics().verticalRuns, 15);   // 14.5
    EXPECT_EQ(object.Statistics().maximum, 3);
    EXPECT_EQ(object.Statistics().fourthCount, 7);
    EXPECT_EQ(object.Statistics().flags, 0x10);
}

TEST(OldImageObject, UpdateRegionBridgesGapsAndCutsTallRectangles) {
    CResolution dpi(60); // pieces of 10 rows, cut above 15
    struct Case {
        const char* name;
        std::vector<CRectangularArea> parts;
        std::vector<std::array<int, 4>> expected;
    };
    // Tall rectangles are cut from the bottom up, so the short piece ends on top: 25 rows give 15
    // to 25, 5 to 15 and 0 to 5. A gap is filled with the columns between the two parts, here 10
    // to 20. Where parts share rows, those rows take the full span of both: rows 3 to 6 run from 0
    // to 14.
    const Case cases[] = {
            {"height 20", {{0, 0, 8, 20}}, {{0, 0, 8, 10}, {0, 10, 8, 20}}},
            {"height 15 stays whole", {{0, 0, 8, 15}}, {{0, 0, 8, 15}}},
            {"height 25", {{0, 0, 8, 25}}, {{0, 0, 8, 5}, {0, 5, 8, 15}, {0, 15, 8, 25}}},
            {"gap bridged", {{0, 0, 10, 5}, {20, 8, 30, 12}}, {{0, 0, 10, 5}, {10, 5, 20, 8}, {20, 8, 30, 12}}},
            {"overlapping parts", {{0, 0, 10, 6}, {4, 3, 14, 8}}, {{0, 0, 10, 3}, {0, 3, 14, 6}, {4, 6, 14, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COldImageObject object(CRectangularArea(0, 0, 40, 40));
        for (const CRectangularArea& part : c.parts) {
            object.Parts().AddLast(new COldImageObject(part));
        }
        object.UpdateRegion();
        EXPECT_EQ(RegionOf(object), c.expected);
    }
    COldImageObject plain(CRectangularArea(0, 0, 8, 40));
    plain.UpdateRegion();
    EXPECT_EQ(RegionOf(plain), (std::vector<std::array<int, 4>>{{0, 0, 8, 40}})); // no parts: never cut
    // An object with an empty rectangle and no parts gets no region rectangles at all.
    COldImageObject empty;
    empty.UpdateRegion();
    EXPECT_TRUE(empty.RegionRects().IsEmpty());
}

TEST(OldImageObject, SmoothRegionEdgesFillsDentsButKeepsBulges) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> edges, expected;
    };
    // An edge is measured against the straight line between its neighbours' edges. In the sloping
    // case the right edges 40 and 60 stand at centres 0 and 20, so the line is at 50 for centre
    // 10, and the 10 there moves out to 50. Edges already beyond the line stay, and with two
    // rectangles there is no middle one to move.
    const Case cases[] = {
            {"dent on the right",
             {{0, 100}, {0, 100}, {0, 80}, {0, 100}, {0, 100}},
             {{0, 100}, {0, 100}, {0, 100}, {0, 100}, {0, 100}}},
            {"bulge on the right",
             {{0, 100}, {0, 110}, {0, 120}, {0, 110}, {0, 100}},
             {{0, 100}, {0, 110}, {0, 120}, {0, 110}, {0, 100}}},
            {"dent on the left", {{10, 50}, {30, 50}, {10, 50}}, {{10, 50}, {10, 50}, {10, 50}}},
            {"sloping dent", {{0, 40}, {0, 10}, {0, 60}}, {{0, 40}, {0, 50}, {0, 60}}},
            {"two rectangles", {{0, 40}, {20, 10}}, {{0, 40}, {20, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COldImageObject object;
        SetEdges(object, c.edges);
        object.SmoothRegionEdges();
        COldImageObject expected;
        // The expected region goes through the same helper, so its rows match by construction and
        // only the edges can differ.
        SetEdges(expected, c.expected);
        EXPECT_EQ(RegionOf(object), RegionOf(expected));
    }
}

TEST(RectStack, AddRectAppendsOrUnitesByBands) {
    CRectStack stack;
    stack.AddRect(OxObj::CRect(0, 0, 10, 5));
    stack.AddRect(OxObj::CRect(0, 5, 10, 9)); // touching with the same columns: one taller rectangle
    stack.AddRect(OxObj::CRect(3, 3, 3, 20)); // empty: nothing
    ASSERT_EQ(stack.GetSize(), 1);
    EXPECT_EQ(stack[0], OxObj::CRect(0, 0, 10, 9));
    // This overlaps rows 4 to 9 of the rectangle already there. Rows 0 to 4 keep the old columns,
    // rows 4 to 9 take the union 0 to 20, and rows 9 to 12 have the new columns 5 to 20.
    stack.AddRect(OxObj::CRect(5, 4, 20, 12));
    ASSERT_EQ(stack.GetSize(), 3);
    EXPECT_EQ(stack[0], OxObj::CRect(0, 0, 10, 4));
    EXPECT_EQ(stack[1], OxObj::CRect(0, 4, 20, 9));
    EXPECT_EQ(stack[2], OxObj::CRect(5, 9, 20, 12));
}

TEST(RectStack, BridgesAreOnePixelWideWhenTheColumnsOnlyTouch) {
    CRectStack stack;
    // Add stores a rectangle as it is, without the merging AddRect does, so the gap is still there
    // for Connect.
    stack.Add(OxObj::CRect(0, 0, 10, 5));
    stack.Add(OxObj::CRect(10, 8, 30, 12));
    stack.Add(OxObj::CRect(10, 12, 30, 14));
    stack.Connect();
    ASSERT_EQ(stack.GetSize(), 4);
    // The columns 0 to 10 and 10 to 30 meet at 10 without overlapping, so the bridge takes the one
    // column 9 to 10 over the missing rows 5 to 8. The lower two rectangles touch at row 12 and
    // need none.
    EXPECT_EQ(stack[1], OxObj::CRect(9, 5, 10, 8));
}
