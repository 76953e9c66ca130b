/*
 * Checks that large, sparsely filled connected components are picked out as suspicious and turned
 * into image objects shaped like their black pixels. The first test feeds hand-made component
 * records to the selection step alone. The second runs the whole chain on a drawn page: extraction
 * yields components and an indexed image, selection moves the suspicious ones to their own list,
 * and region building reads that list.
 */
#include <gtest/gtest.h>

#include "RulePages.h"
#include "Src/Extraction/RLSAExtractor.h"
#include "Src/Objects/SimpleImageObject.h"
#include "Src/Separators/MatrixExpert.h"

namespace {

// A component record of the box with the pixel count.
CConnectedComponent* Component(const CRectangularArea& box, int pixels) {
    CConnectedComponent* c = new CConnectedComponent();
    c->SetRect(box);
    CComponentStatistics statistics;
    statistics.blackPixels = pixels;
    c->SetStatistics(statistics);
    return c;
}

int Count(const CConnectedComponentList& list) {
    int n = 0;
    for (const CConnectedComponentList::CNode* node = list.First(); node != nullptr; node = node->next) {
        n++;
    }
    return n;
}

} // namespace

TEST(MatrixExpert, SuspiciousComponentsAreLargeAndSparse) {
    // 20 x 50 points at 300 dpi: 83 x 208 pixels.
    const CRectangularArea box(0, 0, 83, 208);
    struct Case {
        const char* name;
        CRectangularArea rect;
        int fillPercent;
        bool suspicious;
    };
    // At 300 dpi a point is 300/72 pixels, so 18 points are 75 pixels and 45 points are 187.5;
    // sides of 74 and 186 fall just short.
    const Case cases[] = {
            {"80 % black", box, 80, true},
            {"95 % black", box, 95, false},
            {"shorter side below 18 points", CRectangularArea(0, 0, 74, 208), 50, false},
            {"longer side below 45 points", CRectangularArea(0, 0, 83, 186), 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CConnectedComponentList components, output;
        components.AddLast(Component(c.rect, c.rect.Area() * c.fillPercent / 100));
        // A 1 x 1 image is enough here, since selection is decided by each record's rectangle and
        // pixel count.
        const CIndexedRLEImage empty(1, 1);
        CMatrixExpert expert(empty, 300);
        expert.FindSuspiciousComponents(components, output);
        // A selected component leaves the input list, so it is counted in exactly one of the two.
        EXPECT_EQ(Count(output), c.suspicious ? 1 : 0);
        EXPECT_EQ(Count(components), c.suspicious ? 0 : 1);
    }
}

// The object of a suspicious component has the component's own pixels as its region.
TEST(MatrixExpert, RegionsAreTheComponentsRuns) {
    CSyntheticPage page(600, 600);
    BoxRing(page, 100, 100, 120, 300, 6);
    // This 20 pixel square is under the size limits and must stay behind in components.
    page.FillRect(400, 100, 420, 120);
    CConnectedComponentList components, noise, suspicious;
    OxObj::CPtr<CIndexedRLEImage> image;
    // Extraction has to come first: it sets image, which the expert's constructor dereferences.
    CRLSAExtractor(BodyOfPage(page), 300, false).ExtractIndexedComponents(components, noise, image);
    CMatrixExpert expert(*image, 300);
    expert.FindSuspiciousComponents(components, suspicious);
    ASSERT_EQ(Count(suspicious), 1);
    EXPECT_EQ(Count(components), 1);
    CImageObjectList objects;
    expert.BuildRegions(suspicious, objects);
    ASSERT_EQ(objects.NumberOfChildren(), 1);
    const CImageObject* ring = objects.First();
    EXPECT_EQ(ring->Kind(), IOK_NonRectangularSimple);
    EXPECT_EQ(ring->Rect(), CRectangularArea(100, 100, 220, 400));
    // The ring is 6 pixels thick, so its hole is 108 x 288 and its area 4896, not the 36000 of its
    // box.
    EXPECT_EQ(ring->GetArea(), 120 * 300 - 108 * 288);
}
