/*
 * Runs CInvertedZoneObjectsFinder on small drawn pages and checks what it leaves behind at each
 * stage: candidates, the cleaned image, zones and objects. CPage paints rectangles into a picture
 * and turns it into a run-length body, which goes to the finder's constructor together with the
 * resolution; the results are read after Run. The fixture replaces the registered general
 * classifier with a fixed one for each test and checks afterwards that the global context is
 * inactive. Two plain tests pin the constants at 300 dpi and the threshold for keeping a group.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>
#include <string>

#include "Legacy/La7/InvertedZoneObjectsFinder.h"
#include "Core/Objects/SimpleImageObjectClassifier.h"
#include "Core/Types/GlobalContext.h"
#include "Tests/ObjectRectsOf.h"
#include "Tests/RLEPictures.h"

namespace {

// Stands for the general classifier of old objects: every object is letter-like at
// the second level (bits 7 and 9).
class CLevelTwoClassifier : public CImageObjectClassifierBase {
public:
    void ClassifyEach(CImageObjectList& objects) override {
        for (CImageObject* o = objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
            // The cast needs the list to hold COldImageObject elements, which carry the class bits
            // written here.
            static_cast<COldImageObject*>(o)->ClassBitsForUpdate().Assign(ClassBit7 | ClassBit9);
        }
    }
    void ClassifyInContext(CImageObjectList& objects, const CImageObjectList& neighbours) override {}
    void CompleteClasses(CImageObjectList& objects) override {}
};

// A 300 dpi page drawn from black rectangles with white rectangles cut out of them.
struct CPage {
    int width;
    int height;
    std::vector<CRectangularArea> black;
    std::vector<CRectangularArea> white;

    OxObj::CPtr<CRLEImageBody> Body() const {
        TPicture picture(height, std::string(width, '.'));
        // Right and bottom are exclusive, and nothing is clipped, so each rectangle must lie
        // inside the page.
        const auto paint = [&](const CRectangularArea& r, char ink) {
            for (int y = r.top; y < r.bottom; y++) {
                std::fill(picture[y].begin() + r.left, picture[y].begin() + r.right, ink);
            }
        };
        for (const CRectangularArea& r : black) {
            paint(r, '#');
        }
        // White is painted after black, so a white rectangle cuts its hole whatever the order in
        // which the rectangles were added.
        for (const CRectangularArea& r : white) {
            paint(r, '.');
        }
        return BodyOf(picture);
    }
};

class InvertedZoneObjectsFinder : public testing::Test {
protected:
    void SetUp() override {
        // The global context and the registered creator outlive a single test, so the setup starts
        // from a known state and TearDown unregisters the creator again.
        LA7::CGlobalContext::Reset();
        CSimpleImageObjectClassifier::RegisterCreator(
                SOCK_General, [](int, int) -> CImageObjectClassifierBase* { return new CLevelTwoClassifier; });
    }
    void TearDown() override {
        CSimpleImageObjectClassifier::RegisterCreator(SOCK_General, nullptr);
        EXPECT_FALSE(LA7::CGlobalContext::Current().active); // the finder's context is closed again
    }
};

// The black bar of a heading, 600 x 60 pixels, with white letters in it.
CPage HeadingPage() {
    CPage page{1000, 400, {{100, 100, 700, 160}}, {}};
    // Places 14 letters of 20 x 30 pixels, the last at x = 640, each 20 pixels from the next. They
    // start 15 pixels below the top of the bar, so its border stays unbroken.
    for (int x = 120; x + 20 < 680; x += 40) {
        page.white.push_back(CRectangularArea(x, 115, x + 20, 145));
    }
    // Black text elsewhere, letters too far apart to join and too narrow for a candidate,
    // and the outline of a frame.
    for (int x = 100; x < 400; x += 60) {
        page.black.push_back(CRectangularArea(x, 250, x + 20, 280));
    }
    page.black.push_back(CRectangularArea(500, 250, 700, 290));
    // Cuts 194 x 34 pixels out of the 200 x 40 rectangle and leaves an outline 3 pixels thick.
    page.white.push_back(CRectangularArea(503, 253, 697, 287));
    return page;
}

} // namespace

TEST(InvertedZoneConstants, At300Dpi) {
    const CInvertedZoneConstants c(300);
    EXPECT_EQ(c.noiseSize, 5);
    EXPECT_EQ(c.strip, 10);
    EXPECT_EQ(c.band, 42);
    EXPECT_EQ(c.shortRun, 2);
    EXPECT_EQ(c.smallGap, 10);
    EXPECT_EQ(c.minimumZoneArea, 5400);
    EXPECT_EQ(c.maximumZoneArea, 12857);
}

TEST(InvertedZoneGroupQuality, AGroupOfExactlyOneHalfIsDeleted) {
    // At 300 dpi: the width quality rises over [60, 150]; a widest candidate of 105 gives
    // 512, everything else is at its extreme (full area, no noise, no candidate area).
    const CQuality half = CInvertedZoneObjectsFinder::GroupQuality(300, 20000, 3000, 105, 0);
    // (105 - 60) / (150 - 60) is exactly one half, 512 on a scale of 1024. One pixel more gives
    // about 523, so a group must lie above one half to be kept.
    EXPECT_EQ(static_cast<int>(half), 512);
    EXPECT_FALSE(CInvertedZoneObjectsFinder::IsGroupKept(half));
    EXPECT_TRUE(CInvertedZoneObjectsFinder::IsGroupKept(
            CInvertedZoneObjectsFinder::GroupQuality(300, 20000, 3000, 106, 0)));
    // Noise of more than 11 objects per 100 candidate pixels leaves nothing.
    EXPECT_EQ(static_cast<int>(CInvertedZoneObjectsFinder::GroupQuality(300, 20000, 6000, 200, 700)), 0);
}

TEST_F(InvertedZoneObjectsFinder, FindsTheHeadingBarAndItsObjects) {
    CInvertedZoneObjectsFinder finder(HeadingPage().Body(), 300);
    finder.Run();
    EXPECT_EQ(RectsOf(finder.Candidates()), (std::vector<CRectangularArea>{{100, 100, 700, 160}}));
    ASSERT_TRUE(finder.CleanedImage());
    EXPECT_EQ(RectsOf(finder.Zones()), (std::vector<CRectangularArea>{{100, 100, 700, 160}}));
    EXPECT_EQ(RectsOf(finder.Objects()), (std::vector<CRectangularArea>{{100, 100, 700, 160}}));
    const auto* zone = static_cast<const COldImageObject*>(finder.Zones().First());
    EXPECT_TRUE(zone->ClassBits().HasAll(ClassBit23));
    // The zone counts as solid: 36000 black pixels, one run in each of the 60 rows and one in each
    // of the 600 columns. With the 14 letters still cut out, 8400 pixels would be absent and the
    // rows through the letters would have 15 runs.
    EXPECT_EQ(zone->Statistics().blackPixels, 600 * 60);
    EXPECT_EQ(zone->Statistics().horizontalRuns, 60);
    EXPECT_EQ(zone->Statistics().verticalRuns, 600);
    EXPECT_TRUE(static_cast<const COldImageObject*>(finder.Objects().First())->ClassBits().HasAll(ClassBit23));
}

TEST_F(InvertedZoneObjectsFinder, APageWithoutDarkBarsYieldsNothing) {
    CPage page = HeadingPage();
    // Relies on HeadingPage adding the bar as its first black rectangle. The black letters and the
    // frame stay on the page.
    page.black.erase(page.black.begin());
    page.white.clear();
    page.white.push_back(CRectangularArea(503, 253, 697, 287));
    CInvertedZoneObjectsFinder finder(page.Body(), 300);
    finder.Run();
    EXPECT_TRUE(finder.Candidates().IsEmpty());
    // Without a candidate no cleaned image is made, so a caller must test it before use.
    EXPECT_FALSE(finder.CleanedImage());
    EXPECT_TRUE(finder.Zones().IsEmpty());
    EXPECT_TRUE(finder.Objects().IsEmpty());
}

TEST_F(InvertedZoneObjectsFinder, CandidateSizeLimitsAt300Dpi) {
    struct Case {
        const char* name;
        int width;
        int height;
        bool candidate;
    };
    // With r = 300 the height must lie between 15 and 240, both included. The last row passes the
    // height test at 15 but is 29 wide, below r / 10 = 30.
    const Case cases[] = {
            {"r/20 high", 100, 15, true},          {"below r/20", 100, 14, false},
            {"8r/10 high", 800, 240, true},        {"8r/10 + 1 high", 800, 241, false},
            {"200 x 40 is wide", 200, 40, true},   {"50 x 40 is not wide", 50, 40, false},
            {"narrower than r/10", 29, 15, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CPage page{1000, 400, {{50, 50, 50 + c.width, 50 + c.height}}, {}};
        CInvertedZoneObjectsFinder finder(page.Body(), 300);
        finder.Run();
        EXPECT_EQ(finder.Candidates().NumberOfChildren(), c.candidate ? 1 : 0);
    }
}
