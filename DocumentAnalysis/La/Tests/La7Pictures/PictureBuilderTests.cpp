/*
 * Runs the picture builder on small synthetic pages and checks which objects end up as pictures,
 * which stay as they were, and which move to the separator or rejected list. A page fixture holds
 * the blank image, the resolution scope and the three lists; a test fills the lists, calls Build
 * once and then counts and measures what is left. Class bits tell the kinds of object apart, and
 * the statistics made up for each object stand in for real pixels. The last test needs no page, as
 * it asks directly whether a group's parts look like text.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/Objects/OldObjectLists.h"
#include "Legacy/La7/GlobalContextScope.h"
#include "Legacy/La7/ImagePar.h"
#include "Page/La7PagePictures/PicBuild.h"
#include "Tests/BlankImageViews.h"
#include "Tests/ComponentStatisticsOf.h"
#include "Tests/RLEPictures.h"
#include "Tests/SessionWithPageFlags.h"

namespace {

// At 100 dpi the second pass reaches a quarter inch (25 pixels), the first none.
constexpr int resolution = 100;

// Derives the statistics from the rectangle, so the object must have its rectangle before it is
// passed in. A photo of 200 x 150 with 60 percent black and 12 runs per row gets 18000 black
// pixels, 150 * 12 = 1800 horizontal runs, 200 vertical runs and a maximum of 200 / 4 = 50.
COldImageObject* Add(CImageObjectList& list, COldImageObject* object, std::uint32_t classBits, int blackPercent,
                     int runsPerRow) {
    object->ClassBitsForUpdate() = classBits;
    const CRectangularArea& r = object->Rect();
    object->SetStatistics(
            ComponentStatisticsOf(r.Area() * blackPercent / 100, r.Height() * runsPerRow, r.Width(), 0, r.Width() / 4));
    list.AddLast(object);
    return object;
}

// The order of the members matters: they are initialised from top to bottom, and source is built
// from view and sourceObjects from source. The context member keeps the resolution in force for as
// long as the page exists.
struct CPicturePage {
    OxObj::CPtr<CImageForAnalysis> view = ViewOf(resolution, 850, 1100);
    CImageSrc source{*view, 0};
    CImageSourceObjects sourceObjects{source};
    LA7::CGlobalContextScope context{resolution};
    CImageObjectList objects;
    CImageObjectList separators;
    CImageObjectList rejected;

    // The reduced image has the size of the view, 1100 rows of 850 identical cells, so the outcome
    // depends on the objects' rectangles, class bits and statistics and not on drawn content.
    CPicturePage() { source.SetReducedImage(BodyOf(TPicture(1100, std::string(850, '.'))), 0); }
    // A photograph found by the extraction: a dense picture object.
    COldImageObject* Photo(const CRectangularArea& rect) {
        return Add(objects, new COldImageObject(rect), 0x1, 60, 12);
    }
    COldImageObject* Object(const CRectangularArea& rect, std::uint32_t classBits, int runsPerRow = 1) {
        return Add(objects, new COldImageObject(rect), classBits, 50, runsPerRow);
    }
    void Rule(const CRectangularArea& rect, std::uint32_t classBits) {
        Add(separators, new COldImageObject(rect), classBits, 100, 1);
    }
    // Sorts the objects by their top left corner first, so tests may add them in any order. The
    // builder then changes the page's own lists, which is why tests look at them only after this
    // call.
    void Build() {
        LA7::SortObjectsByTopLeft(objects);
        const LA7::CPictureBuilderParams params;
        LA7::CPictureBuilder(sourceObjects, objects, separators, rejected, params).Build();
    }
    // Counts the objects that carry class bit 0x1, whether they were added with it or gained it
    // during Build.
    int Pictures() const {
        int count = 0;
        for (const CImageObject* o = objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
            count += static_cast<const COldImageObject*>(o)->ClassBits().HasAny(0x1) ? 1 : 0;
        }
        return count;
    }
};

} // namespace

TEST(La7PictureBuilder, PhotographsWithinAQuarterInchBecomeOnePicture) {
    struct Case {
        int gap;
        int pictures;
    };
    // A gap of 12 pixels is within the 25 of the second pass, so the photographs from 100 to 300
    // and from 312 to 512 merge into one that ends at 512. A gap of 50 is out of reach and both
    // stay.
    for (const Case& c : {Case{12, 1}, Case{50, 2}}) {
        SCOPED_TRACE(c.gap);
        CPicturePage page;
        page.Photo(CRectangularArea(100, 100, 300, 250));
        page.Photo(CRectangularArea(300 + c.gap, 100, 500 + c.gap, 250));
        page.Build();
        EXPECT_EQ(page.objects.NumberOfChildren(), c.pictures);
        EXPECT_EQ(page.Pictures(), c.pictures);
        if (c.pictures == 1) {
            const auto& picture = *static_cast<const COldImageObject*>(page.objects.First());
            EXPECT_EQ(picture.Rect(), CRectangularArea(100, 100, 500 + c.gap, 250));
            EXPECT_EQ(picture.Parts().NumberOfChildren(), 2);
            EXPECT_FALSE(picture.RegionRects().IsEmpty());
            // The region must cover the gap between the two photographs as well, not just the two
            // rectangles.
            EXPECT_TRUE(picture.RegionRects().ContainsRect(OxObj::CRect(100, 100, 500 + c.gap, 250)));
        }
    }
}

// The rule starts out among the objects, directly on top of a shape that begins where it ends, at
// y = 104. Even this contact makes no picture, and Build moves the rule to the separators with its
// rectangle unchanged.
TEST(La7PictureBuilder, ARuleNeverSeedsAPictureAndGoesBackToTheSeparators) {
    CPicturePage page;
    page.Object(CRectangularArea(100, 100, 700, 104), 0x4);
    page.Object(CRectangularArea(100, 104, 300, 300), 0x100, 12);
    page.Build();
    EXPECT_EQ(page.Pictures(), 0);
    ASSERT_EQ(page.separators.NumberOfChildren(), 1);
    EXPECT_EQ(page.separators.First()->Rect(), CRectangularArea(100, 100, 700, 104));
}

TEST(La7PictureBuilder, ATextBlockOfSmallLinesStaysText) {
    CPicturePage page;
    page.Photo(CRectangularArea(100, 100, 300, 300));
    auto* block = new LA7::CImageParagraph();
    // Only 10 pixels separate the block from the photograph, well within the 25 pixel reach, so
    // distance alone cannot be what keeps it out of the picture.
    block->SetRect(CRectangularArea(310, 100, 610, 300));
    block->SetLineMeasures(20, 30, 6);
    // Five runs per row: letters, not a picture's shapes.
    Add(page.objects, block, 0x40000, 30, 5);
    page.Build();
    EXPECT_EQ(page.objects.NumberOfChildren(), 2);
    EXPECT_EQ(page.Pictures(), 1);
    EXPECT_TRUE(block->ClassBits().HasAll(0x40000));
    EXPECT_FALSE(block->ClassBits().HasAny(0x1));
}

TEST(La7PictureBuilder, APictureTakesInAWordItMostlyCovers) {
    struct Case {
        const char* name;
        int wordLeft;
        bool absorbed;
    };
    // The picture ends at x = 300; the word is 60 wide with many runs per row.
    for (const Case& c : {Case{"half covered", 270, true}, Case{"a sixth covered", 290, false}}) {
        SCOPED_TRACE(c.name);
        CPicturePage page;
        page.Photo(CRectangularArea(100, 100, 300, 300));
        page.Object(CRectangularArea(c.wordLeft, 150, c.wordLeft + 60, 170), 0x1000, 3);
        page.Build();
        EXPECT_EQ(page.objects.NumberOfChildren(), c.absorbed ? 1 : 2);
        EXPECT_EQ(page.objects.First()->right, c.absorbed ? c.wordLeft + 60 : 300);
    }
}

TEST(La7PictureBuilder, ARuledBoxMakesAPictureOfADrawingButNotOfParagraphs) {
    struct Case {
        const char* name;
        bool paragraph;
        int pictures;
    };
    // Both cases use the same four rules and differ only in the content. The drawing keeps clear
    // of the rules by about 50 pixels, yet the resulting picture spans the whole frame from 100 to
    // 500 and uses up the rules. With the paragraph all four rules remain separators.
    for (const Case& c : {Case{"a drawing in the box", false, 1}, Case{"a paragraph in the box", true, 0}}) {
        SCOPED_TRACE(c.name);
        CPicturePage page;
        page.Rule(CRectangularArea(100, 100, 500, 103), 0x4);
        page.Rule(CRectangularArea(100, 397, 500, 400), 0x4);
        page.Rule(CRectangularArea(100, 100, 103, 400), 0x8);
        page.Rule(CRectangularArea(497, 100, 500, 400), 0x8);
        if (c.paragraph) {
            auto* block = new LA7::CImageParagraph();
            for (int i = 0; i < 4; i++) {
                auto* line = new COldImageObject(CRectangularArea(120, 120 + 30 * i, 480, 140 + 30 * i));
                line->ClassBitsForUpdate() = 0x2000;
                block->Parts().AddLast(line);
            }
            block->SetRect(CRectangularArea(120, 120, 480, 230));
            block->SetLineMeasures(20, 30, 4);
            Add(page.objects, block, 0x40000, 30, 5);
        } else {
            page.Object(CRectangularArea(150, 150, 450, 350), 0x100, 2);
        }
        page.Build();
        EXPECT_EQ(page.Pictures(), c.pictures);
        if (c.pictures == 1) {
            // The frame's rules belong to the picture.
            EXPECT_EQ(page.objects.First()->Rect(), CRectangularArea(100, 100, 500, 400));
            EXPECT_TRUE(page.separators.IsEmpty());
        } else {
            EXPECT_EQ(page.separators.NumberOfChildren(), 4);
        }
    }
}

TEST(La7PictureBuilder, ATallThinPictureIsRejectedUnlessTheAnalysisIsLegacyOnly) {
    for (const bool legacyOnly : {false, true}) {
        SCOPED_TRACE(legacyOnly);
        // Held by a pointer so that the session can be opened in one case only and still last to
        // the end of the loop body. It is opened before the page is made and, being declared
        // first, is closed after the page is gone.
        std::unique_ptr<CSessionWithPageFlags> session;
        if (legacyOnly) {
            session = std::make_unique<CSessionWithPageFlags>(LA7::SessionFlagLegacyOnly);
        }
        CPicturePage page;
        // 40 pixels wide and 200 high, five times as high as wide. Normally it leaves the objects
        // for the rejected list; with the legacy-only flag it stays a picture.
        page.Photo(CRectangularArea(100, 100, 140, 300));
        page.Build();
        EXPECT_EQ(page.Pictures(), legacyOnly ? 1 : 0);
        EXPECT_EQ(page.rejected.NumberOfChildren(), legacyOnly ? 0 : 1);
    }
}

// Some verdicts are easy to miss: a group with no parts counts as text, and a box around one line
// and a rule is text while the same box around a drawing is not. Next to a drawing, a single word
// 40 wide in a group 300 wide is not enough to make text.
TEST(La7PictureBuilder, PartsLookLikeTextByTheirLinesAndWords) {
    struct CPart {
        CRectangularArea rect;
        std::uint32_t classBits;
    };
    struct Case {
        const char* name;
        std::vector<CPart> parts;
        bool text;
    };
    const CPart line{CRectangularArea(0, 0, 200, 20), 0x2000};
    const CPart wideWord{CRectangularArea(0, 30, 150, 50), 0x1000};
    const CPart shortWord{CRectangularArea(0, 30, 40, 50), 0x1000};
    const CPart drawing{CRectangularArea(0, 60, 200, 260), 0x100};
    const CPart box{CRectangularArea(0, 0, 300, 300), 0x1};
    const CPart rule{CRectangularArea(0, 280, 300, 283), 0x4};
    const Case cases[] = {
            {"no parts", {}, true},
            {"two lines", {line, line}, true},
            {"a line and two wide words", {line, wideWord, wideWord}, true},
            {"a table", {drawing, {CRectangularArea(0, 0, 100, 100), 0x20000}}, true},
            {"a box with one line and its rule", {box, line, rule}, true},
            {"a drawing and a short word", {drawing, shortWord}, false},
            {"three drawings", {drawing, drawing, drawing}, false},
            {"a drawing in a box", {box, drawing}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COldImageObject group(CRectangularArea(0, 0, 300, 300));
        for (const CPart& part : c.parts) {
            auto* object = new COldImageObject(part.rect);
            object->ClassBitsForUpdate() = part.classBits;
            group.Parts().AddLast(object);
        }
        EXPECT_EQ(LA7::PartsLookLikeText(group), c.text);
    }
}
