/*
 * Checks what a document model context and a generator give before anything is tuned: the region's
 * cached bounding rectangle, the default priority and the quality bound. Bounds turns the
 * rectangle from GetRegionRect into a comparable value, and each call to it may fill the cache, so
 * the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include "Models/Search/DocumentModelGenerator.h"

namespace {

OxObj::CRect Bounds(CDocumentModelContext& context) {
    const CRectangularArea& rect = context.GetRegionRect();
    return OxObj::CRect(rect.left, rect.top, rect.right, rect.bottom);
}

class CBareGenerator : public CSelfLimitingDocumentModelGenerator {
public:
    using CSelfLimitingDocumentModelGenerator::GetQualityUpperBound;

protected:
    // Handing out nothing is enough here, as the test reads the priority and the bound without
    // requesting an instance.
    CDocumentModelInstancePtr GenerateNextInstance() override { return nullptr; }
};

} // namespace

// The rectangle is computed once and kept: a region assigned directly afterwards is not
// seen, SetRegion is; copies keep it. An empty region caches the empty rectangle.
TEST(ModelDefaults, ContextCachesTheRegionRectangle) {
    CDocumentModelContext context;
    context.Region = Rgn::CRegion(OxObj::CRect(10, 20, 50, 60));
    // The two parts do not touch; their common bounds are left 10, top 5, right 80 and bottom 60.
    context.Region.AddRect(OxObj::CRect(70, 5, 80, 30));
    EXPECT_EQ(Bounds(context), OxObj::CRect(10, 5, 80, 60));
    context.Region = Rgn::CRegion(OxObj::CRect(0, 0, 5, 5));
    EXPECT_EQ(Bounds(context), OxObj::CRect(10, 5, 80, 60));
    CDocumentModelContext copy = context;
    EXPECT_TRUE(copy.RegionRectComputed);
    EXPECT_EQ(Bounds(copy), OxObj::CRect(10, 5, 80, 60));

    context.SetRegion(Rgn::CRegion());
    EXPECT_FALSE(context.RegionRectComputed);
    EXPECT_TRUE(context.GetRegionRect().IsEmpty());
    EXPECT_TRUE(context.RegionRectComputed);
    // RegionRectComputed, not emptiness, marks the cache as filled, so the cached empty rectangle
    // outlives a new non-empty region.
    context.Region = Rgn::CRegion(OxObj::CRect(0, 0, 5, 5));
    EXPECT_TRUE(context.GetRegionRect().IsEmpty());
}

TEST(ModelDefaults, SharedPriorityAndBound) {
    EXPECT_EQ(static_cast<int>(CDocumentModelGenerator::DefaultPriority()), 512);
    CBareGenerator generator;
    EXPECT_EQ(static_cast<int>(generator.GetPriority()), 512);
    EXPECT_EQ(static_cast<int>(generator.GetQualityUpperBound()), CQuality::Maximum);
}
