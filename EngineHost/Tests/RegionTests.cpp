// "Image.Region": construction, set operations and queries.
#include "HostTestSupport.h"

namespace EngineHost::Testing {
namespace {

using OxObj::CPtr;
using OxObj::CRect;

TEST(Region, RectanglesAreKeptAsDisjointBands) {
    // The last rectangle has zero width (left and right are both 5), so although it spans rows 5
    // to 9 it must not change the area, the bounds or the row count.
    CPtr<Image::IRegion> region = RegionOf({CRect(0, 0, 4, 2), CRect(2, 1, 6, 3), CRect(5, 5, 5, 9)});
    // The empty rectangle adds nothing; the overlap is counted once.
    EXPECT_EQ(region->GetArea(), 8 + 8 - 2);
    // Row 0 holds only the first rectangle (0 to 4), row 1 joins both into one run (0 to 6), row 2
    // holds only the second (2 to 6): 4 + 6 + 4 = 14 pixels, the area above.
    EXPECT_EQ(RectsOf(region.Get()), (std::vector<CRect>{CRect(0, 0, 4, 1), CRect(0, 1, 6, 2), CRect(2, 2, 6, 3)}));
    EXPECT_EQ(region->GetBoundingRect(), CRect(0, 0, 6, 3));
    EXPECT_FALSE(region->IsRectangle());
    EXPECT_EQ(region->GetRowCount(), 3);
    EXPECT_EQ(region->GetRowPixelCount(1), 6);
}

TEST(Region, SetOperations) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing. The
        // operation changes a in place and only reads b.
        void (*operation)(Image::IRegion* a, const Image::IRegion* b);
        std::vector<CRect> expected;
    };
    const Case cases[] = {
            {"add", [](Image::IRegion* a, const Image::IRegion* b) { a->Add(b); }, {CRect(0, 0, 6, 4)}},
            {"intersect", [](Image::IRegion* a, const Image::IRegion* b) { a->Intersect(b); }, {CRect(2, 0, 4, 4)}},
            {"subtract", [](Image::IRegion* a, const Image::IRegion* b) { a->Subtract(b); }, {CRect(0, 0, 2, 4)}},
    };
    for (const Case& c : cases) {
        // Built anew for each case, since the operation overwrites a. The two squares share
        // columns 2 to 4.
        CPtr<Image::IRegion> a = RegionOf({CRect(0, 0, 4, 4)});
        CPtr<Image::IRegion> b = RegionOf({CRect(2, 0, 6, 4)});
        c.operation(a.Get(), b.Get());
        EXPECT_EQ(RectsOf(a.Get()), c.expected) << c.name;
    }
    // A hole keeps its border.
    CPtr<Image::IRegion> frame = RegionOf({CRect(0, 0, 5, 5)});
    // 25 pixels less the 3 x 3 middle leaves 16, a border one pixel wide.
    frame->SubtractRect(CRect(1, 1, 4, 4));
    EXPECT_EQ(frame->GetArea(), 16);
    EXPECT_FALSE(frame->ContainsPoint(2, 2));
    EXPECT_TRUE(frame->ContainsPoint(0, 2));
    EXPECT_TRUE(frame->ContainsPoint(4, 4));
    EXPECT_FALSE(frame->ContainsPoint(5, 4));
}

TEST(Region, QueriesAndRelations) {
    CPtr<Image::IRegion> big = RegionOf({CRect(0, 0, 10, 10)});
    CPtr<Image::IRegion> small = RegionOf({CRect(2, 2, 4, 4)});
    CPtr<Image::IRegion> apart = RegionOf({CRect(20, 0, 30, 5)});
    // Shares the 2 x 2 corner from (8, 8) to (10, 10) with big and reaches past it, so neither
    // contains the other.
    CPtr<Image::IRegion> crossing = RegionOf({CRect(8, 8, 12, 12)});
    EXPECT_TRUE(big->Contains(small.Get()));
    EXPECT_FALSE(small->Contains(big.Get()));
    EXPECT_TRUE(big->ContainsRect(CRect(0, 0, 10, 10)));
    EXPECT_FALSE(big->ContainsRect(CRect(0, 0, 11, 10)));
    EXPECT_EQ(big->GetRelation(small.Get()), Image::RR_Contains);
    EXPECT_EQ(small->GetRelation(big.Get()), Image::RR_Inside);
    EXPECT_EQ(big->GetRelation(apart.Get()), Image::RR_Disjoint);
    EXPECT_EQ(big->GetRelation(crossing.Get()), Image::RR_Overlaps);
    EXPECT_EQ(big->GetRelation(big->Duplicate().Get()), Image::RR_Equal);
    EXPECT_TRUE(big->IntersectsRect(CRect(9, 9, 20, 20)));
    EXPECT_FALSE(big->IntersectsRect(CRect(10, 0, 20, 20))); // right edges are exclusive
    // The rectangle is clipped to the region first: columns and rows 5 to 10 remain, 5 x 5 pixels.
    EXPECT_EQ(big->GetAreaInRect(CRect(5, 5, 20, 20)), 25);
    EXPECT_TRUE(Create<Image::IRegion>(u"Image.Region")->IsEmpty());
    EXPECT_EQ(Create<Image::IRegion>(u"Image.Region")->GetBoundingRect(), CRect());
}

TEST(Region, TransformsKeepTheShape) {
    // An L of 8 pixels: four across row 2, then four down column 1. Its bounds (1, 2, 5, 7) become
    // (2, 1, 7, 5) when x and y change places.
    CPtr<Image::IRegion> region = RegionOf({CRect(1, 2, 5, 3), CRect(1, 3, 2, 7)});
    CPtr<Image::IRegion> copy = region->Duplicate();
    copy->Transpose();
    EXPECT_EQ(copy->GetBoundingRect(), CRect(2, 1, 7, 5));
    EXPECT_EQ(copy->GetArea(), region->GetArea());
    copy->Transpose();
    EXPECT_TRUE(copy->IsEqual(region.Get()));
    copy->Offset(-1, -2);
    EXPECT_EQ(copy->GetBoundingRect(), CRect(0, 0, 4, 5));
    // Only the width doubles, from 4 to 8; the 5 rows stay.
    copy->Scale(2, 1, 1, 1);
    EXPECT_EQ(copy->GetBoundingRect(), CRect(0, 0, 8, 5));
    CPtr<Image::IRegion> odd = RegionOf({CRect(1, 1, 4, 3)});
    // Left and top 1 go down to 0, right 4 becomes 2, and bottom 3 goes up to 2.
    odd->Halve(); // rounded outward: no pixel is lost
    EXPECT_EQ(odd->GetBoundingRect(), CRect(0, 0, 2, 2));
    odd->Inflate(1, 1);
    EXPECT_EQ(odd->GetBoundingRect(), CRect(-1, -1, 3, 3));
}

TEST(Region, RowRunsEndWithTheTerminator) {
    CPtr<Image::IRegion> region = RegionOf({CRect(0, 0, 2, 1), CRect(4, 0, 7, 1)});
    OxObj::CArray<Image::CRLEPair> runs;
    region->GetRowRuns(0, runs);
    ASSERT_EQ(runs.Size(), 3);
    EXPECT_EQ(runs[0].Start, 0);
    EXPECT_EQ(runs[0].End, 2);
    EXPECT_EQ(runs[1].Start, 4);
    EXPECT_EQ(runs[1].End, 7);
    EXPECT_TRUE(runs[2].IsTerminator());
    // Row 5 lies below the region. The array still holds three entries from the call before, so a
    // size of 1 also shows that the call replaces its contents.
    region->GetRowRuns(5, runs);
    ASSERT_EQ(runs.Size(), 1);
    EXPECT_TRUE(runs[0].IsTerminator());
}

} // namespace
} // namespace EngineHost::Testing
