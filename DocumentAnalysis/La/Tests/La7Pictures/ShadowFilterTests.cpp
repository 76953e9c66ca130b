/*
 * Checks the filter that recognises dark scanning shadows along the page edges, and the builder
 * that joins the pieces of a broken rule. The filter is constructed from the page rectangle and
 * the page's objects, works out the inner rectangle and the side shadows, and then answers
 * questions about single objects. Probe objects are therefore kept in a list of their own, so that
 * they cannot influence the shadows they are tested against. Bands and sessions have to be in
 * place before the filter is made.
 */
#include <gtest/gtest.h>

#include <string>

#include "Legacy/La7/GlobalContextScope.h"
#include "Legacy/La7Pictures/La7SeparatorBuilder.h"
#include "Page/La7PagePictures/ShadowExp.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "Tests/BlankImageViews.h"
#include "Tests/RLEPictures.h"
#include "Tests/SessionWithPageFlags.h"
#include "Tests/ComponentStatisticsOf.h"

namespace {

// A letter-sized page at 100 dpi: the inner rectangle lies 66 pixels in from the
// sides (2/3 inch) and 24 from the top and bottom (1/45 of the height).
constexpr int resolution = 100;
// At 100 dots per inch, 850 x 1100 pixels are 8.5 x 11 inches.
constexpr int pageWidth = 850;
constexpr int pageHeight = 1100;

// Statistics follow from the rectangle: by default half the area is black with one run per row,
// and the maximum is the full width. More runs per row make an object look speckled instead of
// solid.
COldImageObject* Add(CImageObjectList& list, const CRectangularArea& rect, std::uint32_t classBits,
                     int blackPercent = 50, int runsPerRow = 1) {
    auto* object = new COldImageObject(rect);
    object->ClassBitsForUpdate() = classBits;
    object->SetStatistics(ComponentStatisticsOf(rect.Area() * blackPercent / 100, rect.Height() * runsPerRow,
                                                rect.Width(), 0, rect.Width()));
    list.AddLast(object);
    return object;
}

struct CShadowPage {
    OxObj::CPtr<CImageForAnalysis> view = ViewOf(resolution, pageWidth, pageHeight);
    CImageSrc source{*view, 0};
    LA7::CGlobalContextScope context{resolution};
    CImageObjectList objects;
    const LA7::CShadowFilterParams params;

    CShadowPage() { source.SetReducedImage(BodyOf(TPicture(pageHeight, std::string(pageWidth, '.'))), 0); }
    // A dark band along the left edge, broken into three vertical rules, and the white
    // channel that separates it from the text.
    void LeftBand() {
        // The three pieces leave gaps of 20 pixels, at 400 to 420 and 800 to 820. The middle one
        // is a pixel narrower on each side, so their union is (5, 30, 25, 1070).
        Add(objects, CRectangularArea(5, 30, 25, 400), 0x8, 90);
        Add(objects, CRectangularArea(6, 420, 24, 800), 0x8, 90);
        Add(objects, CRectangularArea(5, 820, 25, 1070), 0x8, 90);
        Add(objects, CRectangularArea(40, 30, 50, 1070), 0x20);
    }
    // Builds a new filter from the objects present at the time of the call, so LeftBand has to
    // come first where a test needs the shadow.
    LA7::CShadowFilter Filter() {
        return LA7::CShadowFilter(CRectangularArea(0, 0, pageWidth, pageHeight), objects, source, params);
    }
};

} // namespace

TEST(La7ShadowFilter, TheRulesOfAnEdgeBandJoinIntoTheSidesShadow) {
    CShadowPage page;
    page.LeftBand();
    const LA7::CShadowFilter filter = page.Filter();
    // The insets are 100 * 2 / 3 = 66 and 1100 / 45 = 24, both rounded down, which gives 850 - 66
    // = 784 on the right and 1100 - 24 = 1076 at the bottom.
    EXPECT_EQ(filter.InnerRect(), CRectangularArea(66, 24, 784, 1076));
    ASSERT_NE(filter.LeftShadow(), nullptr);
    EXPECT_EQ(filter.LeftShadow()->Rect(), CRectangularArea(5, 30, 25, 1070));
    EXPECT_EQ(filter.RightShadow(), nullptr);
}

TEST(La7ShadowFilter, ObjectsInTheBandGoAndThePageNumberStays) {
    CShadowPage page;
    page.LeftBand();
    CImageObjectList probes;
    struct Case {
        const char* name;
        COldImageObject* object;
        bool shadow;
    };
    // Several probes come in pairs that differ in one respect. The blot and the photograph both
    // touch the bottom right corner, but one is 60 pixels square and the other 300. The excluded
    // object has the size and columns of the speck, and only bit 0x400000 keeps it from being a
    // shadow. The page number lies low on the page but still ends above the inner bottom of 1076.
    const Case cases[] = {
            {"a word in the band", Add(probes, CRectangularArea(10, 500, 38, 510), 0x200), true},
            {"a speck in the band", Add(probes, CRectangularArea(8, 200, 20, 215), 0x100), true},
            {"the page number", Add(probes, CRectangularArea(400, 1050, 440, 1065), 0x200), false},
            {"a word of the text", Add(probes, CRectangularArea(100, 500, 160, 512), 0x200), false},
            {"a narrow rule of the text", Add(probes, CRectangularArea(400, 300, 403, 700), 0x8, 100), false},
            {"a speckled band over three inner sides", Add(probes, CRectangularArea(800, 10, 850, 1090), 0x100, 65, 20),
             true},
            {"a picture of the text", Add(probes, CRectangularArea(200, 200, 500, 500), 0x1, 65, 20), false},
            {"a photograph off the page's bottom corner",
             Add(probes, CRectangularArea(550, 800, 850, 1100), 0x1, 65, 2), false},
            {"a blot in the bottom corner", Add(probes, CRectangularArea(790, 1040, 850, 1100), 0x1, 65, 2), true},
            {"an excluded object in the band", Add(probes, CRectangularArea(8, 600, 20, 615), 0x400000), false},
    };
    const LA7::CShadowFilter filter = page.Filter();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(filter.IsShadow(*c.object), c.shadow);
    }
}

TEST(La7ShadowFilter, TextIsNeverShadowInLegacyOnlyAnalysis) {
    CShadowPage page;
    page.LeftBand();
    CImageObjectList probes;
    const COldImageObject* word = Add(probes, CRectangularArea(10, 500, 38, 510), 0x200);
    const COldImageObject* speck = Add(probes, CRectangularArea(8, 200, 20, 215), 0x100);
    // Opened before the filter is built and kept until the checks are done. The word is the same
    // one that counts as shadow without this flag; the speck is still a shadow.
    const CSessionWithPageFlags session(LA7::SessionFlagLegacyOnly);
    const LA7::CShadowFilter filter = page.Filter();
    EXPECT_FALSE(filter.IsShadow(*word));
    EXPECT_TRUE(filter.IsShadow(*speck));
}

TEST(La7ShadowFilter, EdgeBandsAreSeparatorsNearTheirEdges) {
    CShadowPage page;
    CImageObjectList probes;
    const LA7::CShadowFilter filter = page.Filter();
    EXPECT_TRUE(filter.IsInEdgeBand(*Add(probes, CRectangularArea(0, 100, 3, 900), 0x8), 0, 0));
    EXPECT_TRUE(filter.IsInEdgeBand(*Add(probes, CRectangularArea(847, 100, 850, 900), 0x8), 0, 0));
    // Without a tolerance a rule 10 pixels in from the left edge is too far away; passing 10 as
    // the second argument, as in the next check, lets it in.
    EXPECT_FALSE(filter.IsInEdgeBand(*Add(probes, CRectangularArea(10, 100, 13, 900), 0x8), 0, 0));
    EXPECT_TRUE(filter.IsInEdgeBand(*Add(probes, CRectangularArea(10, 100, 13, 900), 0x8), 10, 0));
    EXPECT_TRUE(filter.IsInEdgeBand(*Add(probes, CRectangularArea(100, 1097, 700, 1100), 0x4), 0, 0));
    // Touching the top edge is not enough: the class bits must be those of a separator, and 0x200
    // is not.
    EXPECT_FALSE(filter.IsInEdgeBand(*Add(probes, CRectangularArea(100, 0, 700, 3), 0x200), 0, 0));
}

TEST(La7ShadowFilter, AnInsetOfAThirdIsAnInternalError) {
    CShadowPage page;
    LA7::CShadowFilterParams params;
    params.insetFraction = OxObj::rational(1, 3);
    // The constructor itself raises the error; no query on the filter is needed.
    EXPECT_EQ(InternalErrorSourceOf([&] {
                  LA7::CShadowFilter(CRectangularArea(0, 0, pageWidth, pageHeight), page.objects, page.source, params);
              }),
              "ShadowExp");
}

TEST(La7SeparatorBuilder, PiecesOfOneRuleJoinAndOthersStay) {
    LA7::CGlobalContextScope context(resolution);
    CImageObjectList pieces;
    // Two pieces of one rule with a gap, a piece of another rule lower down, and a
    // short piece beside the rule's end that is dotted.
    Add(pieces, CRectangularArea(0, 100, 150, 103), 0x4);
    // Added out of order, before the piece that lies to its left. It begins one pixel after the
    // joined rule ends, so its dotted bit 0x40, not distance, keeps it apart.
    Add(pieces, CRectangularArea(301, 100, 320, 103), 0x4 | 0x40);
    Add(pieces, CRectangularArea(152, 101, 300, 104), 0x4);
    Add(pieces, CRectangularArea(0, 140, 300, 143), 0x4);
    const LA7::CSeparatorBuilderParams params;
    LA7::CSeparatorBuilder(pieces, params).Build();
    ASSERT_EQ(pieces.NumberOfChildren(), 3);
    const auto* joined = static_cast<const COldImageObject*>(pieces.First());
    EXPECT_EQ(joined->Rect(), CRectangularArea(0, 100, 300, 104));
    EXPECT_EQ(joined->Parts().NumberOfChildren(), 0);
    // Black pixels are half of each area, rounded down: 150 * 3 / 2 = 225 and 148 * 3 / 2 = 222.
    // The sum shows that both pieces were merged, although neither is kept as a part.
    EXPECT_EQ(joined->Statistics().blackPixels, 225 + 222);
}
