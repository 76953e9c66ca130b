/*
 * Draws light-on-dark pages in memory and checks how their dark zones and white words are found,
 * erased and weighed. Each drawing becomes a run-length body first. From there the tests take one
 * of two paths: the zone extractor alone, fed with white components, or the whole page extraction,
 * which needs the separator and inverted zone stages connected beforehand. The results of the
 * second path, put in order of their top edges, then go to the inversion detector. Rectangles are
 * half-open, so right and bottom lie one past the last pixel.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Export/RoundingDivisions.h"
#include "LineTests/RenderedTextPage.h"
#include "Core/Objects/ImageObjectClassBits.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Core/Extraction/RLSAExtractor.h"
#include "Page/Images/ImageObjectsExtractor.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "Stages/Pictures/InversionDetector.h"
#include "Stages/Pictures/InvertedObjectsExtractor.h"
#include "Stages/Pictures/InvertedZoneStages.h"
#include "Stages/Pictures/RunPixels.h"
#include "Stages/Separators/SeparatorStages.h"
#include "TestSupport/InternalErrorCatcher.h"

namespace {

const int dpi = CRenderedTextPage::Resolution;
// The band is 2100 by 240 pixels. It is shared by the drawing and the checks, so moving it means
// moving the heading's baseline at 360, which must stay between its top and bottom.
const CRectangularArea band(150, 200, 2250, 440);

// A page with a white-on-black heading band over black body text.
CRenderedTextPage HeadingPage() {
    CRenderedTextPage page(2400, 1100);
    // The box has to be painted before the white heading, or it would cover the letters.
    page.Box(band.left, band.top, band.right, band.bottom);
    page.WhiteText(250, 360, QStringLiteral("Annual Report Summary"), 28);
    page.Text(200, 600, QStringLiteral("The quick brown fox jumps over the lazy dog"), 12);
    page.Text(200, 700, QStringLiteral("Pack my box with five dozen liquor jugs"), 12);
    return page;
}

// Counts by following the links from the first object; an empty list gives 0.
int CountOf(const CImageObjectList& list) {
    int count = 0;
    for (const CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        count++;
    }
    return count;
}

// The zones and white words the extractor finds on the page.
struct Found {
    CImageObjectList zones;
    CImageObjectList whiteObjects;
    // Handed over by pointer, unlike the two lists above. The heading test requires something in
    // it when a zone is found.
    CImageObjectList turned;
};

// Runs the zone search by itself, without the connected stages. The components and the extractor
// must be given the same body and resolution, since the search reads the components against that
// body.
void ExtractZones(const OxObj::CPtr<CRLEImageBody>& body, Found& found) {
    CConnectedComponentList white;
    CRLSAExtractor(body, dpi, true).ExtractComponents(white);
    CInvertedObjectsExtractor extractor;
    extractor.Init(body, dpi);
    extractor.ExtractComponents(white, found.zones, found.whiteObjects, &found.turned);
}

} // namespace

TEST(InvertedObjectsExtractor, WhiteHeadingOnABlackBandIsAZone) {
    Found found;
    ExtractZones(HeadingPage().Body(), found);
    // Stops the test on a wrong count, because the next lines read the first zone without a null
    // check.
    ASSERT_EQ(CountOf(found.zones), 1);
    const CInvertedZoneImageObject* zone = static_cast<const CInvertedZoneImageObject*>(found.zones.First());
    EXPECT_EQ(zone->Kind(), IOK_InvertedZone);
    EXPECT_GE(static_cast<int>(zone->Quality()), 512);
    // The zone is the band, within a point.
    const int point = PointsToPixels(1, dpi) + 1;
    // At 300 dpi a point is a little over 4 pixels, so each edge may be off by about 5.
    EXPECT_NEAR(zone->left, band.left, point);
    EXPECT_NEAR(zone->top, band.top, point);
    EXPECT_NEAR(zone->right, band.right, point);
    EXPECT_NEAR(zone->bottom, band.bottom, point);
    // The heading's letters are white words inside the band; the body text is not.
    ASSERT_FALSE(found.whiteObjects.IsEmpty());
    int words = 0;
    for (const CImageObject* word = found.whiteObjects.First(); word != nullptr; word = CImageObjectList::Next(word)) {
        // Bit 0x1 marks a white object, as on the white letters of the detector's tests.
        EXPECT_NE(word->Flags() & 0x1, 0u);
        // With no tolerance, a single object picked up from the body text below the band would
        // fail here.
        EXPECT_TRUE(band.ContainsWithTolerance(word->Rect(), 0, 0));
        words++;
    }
    // The heading has three words. The bound is a lower one, so that words split into several
    // objects pass too.
    EXPECT_GE(words, 3);
    EXPECT_FALSE(found.turned.IsEmpty());
}

TEST(InvertedObjectsExtractor, PagesWithoutLightTextOnDarkGiveNothing) {
    struct Case {
        const char* name;
        CRenderedTextPage page;
    };
    Case text{"black text only", CRenderedTextPage(1600, 600)};
    text.page.Text(100, 200, QStringLiteral("The quick brown fox jumps over the lazy dog"), 12);
    // A black box without letters: dark, but nothing light is printed on it.
    Case box{"a plain black box", CRenderedTextPage(1600, 600)};
    box.page.Box(200, 100, 1200, 400);
    // A dark area below 20 pt x 10 pt worth of pixels.
    Case small{"a small dark patch with white letters", CRenderedTextPage(1600, 600)};
    // The patch is 70 by 40, that is 2800 pixels, while 20 pt by 10 pt at 300 dpi is about 83 by
    // 42, some 3470 pixels. The letters are there so that size alone is the reason for finding
    // nothing.
    small.page.Box(200, 100, 270, 140);
    small.page.WhiteText(205, 135, QStringLiteral("ab"), 8);
    // Pointers keep the drawn pages from being copied into the loop's list.
    for (Case* c : {&text, &box, &small}) {
        SCOPED_TRACE(c->name);
        Found found;
        ExtractZones(c->page.Body(), found);
        EXPECT_TRUE(found.zones.IsEmpty());
        EXPECT_TRUE(found.whiteObjects.IsEmpty());
    }
}

TEST(InvertedObjectsExtractor, SubstrateSearchFindsTheDarkFrame) {
    // A black box with a white word-sized hole; on a worn print the box is
    // pitted with one-pixel white specks, which the search reads closed.
    const CRectangularArea word(300, 200, 500, 260);
    for (const bool pitted : {false, true}) {
        SCOPED_TRACE(pitted ? "pitted box" : "clean box");
        CRenderedTextPage page(1200, 600);
        page.Box(100, 100, 1000, 400);
        // The condition on pitted is part of the loop's test, so a clean box skips the loop
        // altogether.
        for (int y = 100; y < 400 && pitted; y++) {
            // Puts a speck wherever x + y is a multiple of 4: row 100 starts at x = 100, row 101
            // at 103, row 102 at 102. Three black pixels stay between the specks of a row. Specks
            // also fall on the box's own edges, yet its bounds must still come out exact.
            for (int x = 100 + (4 - y % 4) % 4; x < 1000; x += 4) {
                page.Canvas().scanLine(y)[x] = 255;
            }
        }
        // Cut after the specks, so the hole is white throughout in both versions. The canvas holds
        // one byte per pixel, which is why columns 300 to 500 can be filled directly.
        for (int y = 200; y < 260; y++) {
            std::fill(page.Canvas().scanLine(y) + 300, page.Canvas().scanLine(y) + 500, 255);
        }
        CInvertedObjectsExtractor extractor;
        extractor.Init(page.Body(), dpi);
        // Black surrounds the hole on all four sides, so both directions of the search must arrive
        // at the same frame.
        for (const bool horizontal : {true, false}) {
            SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
            const CSubstrateRecord record = extractor.FindSubstrate(word, horizontal, true);
            EXPECT_EQ(record.line, word);
            EXPECT_EQ(record.inner, CRectangularArea(100, 100, 1000, 400));
            // The outer rectangle takes in the first white column and row on every side.
            EXPECT_EQ(record.outer, CRectangularArea(99, 99, 1001, 401));
            // The last argument decides whether the outer rectangle takes in the white rim; with
            // false it equals the inner one.
            const CSubstrateRecord inner = extractor.FindSubstrate(word, horizontal, false);
            EXPECT_EQ(inner.outer, inner.inner);
        }
    }
    // A record cannot be made for an empty line rectangle.
    EXPECT_EQ(InternalErrorSourceOf([] { CSubstrateRecord record{CRectangularArea()}; }), "InvertedObjectsExtractor");
    // The two rectangles given next overlap without either holding the other, and neither reaches
    // the word at (300, 200, 500, 260), so they cannot frame it.
    CSubstrateRecord record(word);
    EXPECT_EQ(InternalErrorSourceOf(
                      [&] { record.SetSubstrate(CRectangularArea(5, 5, 25, 25), CRectangularArea(8, 8, 30, 30)); }),
              "InvertedObjectsExtractor");
}

TEST(InvertedObjectsExtractor, OutlineAndNotchTests) {
    const int t = 4;
    struct Case {
        const char* name;
        std::vector<OxObj::CRect> rects;
        bool rectangular;
        int notches;
    };
    // A notch is a dent from which the edge comes back: left edges of 0, 30, 0 count as one. Left
    // edges of 0 and then 20 down to the bottom are a step, which spoils the rectangle but is no
    // notch. Shifts of 3 stay under the tolerance of 4 and change neither answer.
    const Case cases[] = {
            {"a rectangle", {OxObj::CRect(0, 0, 100, 50)}, true, 0},
            {"a corner nibble within the tolerance",
             {OxObj::CRect(0, 0, 100, 47), OxObj::CRect(3, 47, 100, 50)},
             true,
             0},
            {"a step beyond the tolerance", {OxObj::CRect(0, 0, 100, 20), OxObj::CRect(20, 20, 100, 50)}, false, 0},
            {"a notch in the left edge",
             {OxObj::CRect(0, 0, 100, 20), OxObj::CRect(30, 20, 100, 40), OxObj::CRect(0, 40, 100, 60)},
             false,
             1},
            {"a notch shallower than the tolerance",
             {OxObj::CRect(0, 0, 100, 20), OxObj::CRect(3, 20, 100, 40), OxObj::CRect(0, 40, 100, 60)},
             true,
             0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OxObj::CArray<OxObj::CRect> rects;
        for (const OxObj::CRect& r : c.rects) {
            rects.Add(r);
        }
        const Rgn::CRegion region(rects);
        EXPECT_EQ(CInvertedObjectsExtractor::IsOutlineRectangular(region, t), c.rectangular);
        EXPECT_EQ(CInvertedObjectsExtractor::CountNotches(region, t), c.notches);
    }
}

TEST(InvertedObjectsExtractor, ErasingLeavesATwoPointMarginWhite) {
    CRenderedTextPage page(800, 400);
    page.Box(100, 100, 700, 300);
    OxObj::CPtr<CRLEImageBody> body = page.Body();
    CImageObjectList zones;
    CInvertedZoneImageObject* zone = new CInvertedZoneImageObject();
    // Lies at least 50 pixels inside the black box, leaving black around it for the margin to be
    // cut from.
    const CRectangularArea zoneRect(200, 150, 600, 250);
    zone->SetRect(zoneRect);
    zone->SetRegion(Rgn::CRegion(zoneRect.ToRect()));
    zones.AddLast(zone);
    // The erasing puts a new image into the pointer it is given, so a second pointer keeps hold of
    // the first image for the comparison below.
    const OxObj::CPtr<CRLEImageBody> original = body;
    EraseInvertedZones(zones, dpi, body);
    const int margin = PointsToPixels(2, dpi);
    CRectangularArea erased = zoneRect;
    // Two points are about 8 pixels, which takes the area to roughly (192, 142, 608, 258). That is
    // still within the box, so white found there comes from the erasing and not from the paper.
    erased.Inflate(margin, margin);
    EXPECT_EQ(CountRunPixelsInRect(*body, erased), 0);
    // Just outside the margin the box is still black, and the original is untouched.
    EXPECT_EQ(CountRunPixelsInRect(*body, CRectangularArea(erased.left - 1, 150, erased.left, 250)), 100);
    EXPECT_EQ(CountRunPixelsInRect(*original, zoneRect), zoneRect.Area());
    // No zones: the very same image.
    CImageObjectList none;
    OxObj::CPtr<CRLEImageBody> same = original;
    EraseInvertedZones(none, dpi, same);
    EXPECT_EQ(same.Get(), original.Get());
}

TEST(InvertedObjectsExtractor, TheExtractionStageFillsZonesAndKeepsTheBandOutOfTheObjects) {
    // Connected here and again in ExtractPage, so that each test can run alone or in any order.
    ConnectSeparatorStages();
    ConnectInvertedZoneStages();
    CImageObjectsExtractor extractor(nullptr);
    // Both switches are needed, as the checks read the white objects as well as the black ones.
    extractor.ExtractWhite = true;
    extractor.ExtractObjects = true;
    CExtractedImageObjects objects;
    extractor.Extract(HeadingPage().Body(), dpi, objects);
    EXPECT_TRUE(objects.InvertedZones().IsFilled());
    EXPECT_EQ(CountOf(objects.InvertedZones()), 1);
    EXPECT_FALSE(objects.WhiteObjects().IsEmpty());
    // The band itself and the white letters are no black objects; the body text is.
    int bodyObjects = 0;
    for (const CImageObject* object = objects.Objects().First(); object != nullptr;
         object = CImageObjectList::Next(object)) {
        EXPECT_FALSE(object->Rect().Intersects(band));
        bodyObjects++;
    }
    // The two body lines hold 17 words, so the bound leaves room for some to be joined.
    EXPECT_GT(bodyObjects, 10);
}

TEST(InvertedObjectsExtractor, FrameAnchorsAndLetterTests) {
    CAnchorImageObject object(CRectangularArea(10, 20, 30, 40));
    CImageObjectList anchors;
    AddFrameAnchors(object, anchors);
    // The walk below follows three links without null checks, so a short list must stop the test
    // here.
    ASSERT_EQ(CountOf(anchors), 4);
    // The anchors come in the order left, right, top, bottom. Each is one pixel thick and lies
    // just outside the object: its left edge at 10 gives columns 9 to 10.
    const CImageObject* left = anchors.First();
    EXPECT_EQ(left->Rect(), CRectangularArea(9, 20, 10, 40));
    EXPECT_TRUE(left->IsVertical());
    const CImageObject* right = CImageObjectList::Next(left);
    EXPECT_EQ(right->Rect(), CRectangularArea(30, 20, 31, 40));
    const CImageObject* top = CImageObjectList::Next(right);
    EXPECT_EQ(top->Rect(), CRectangularArea(10, 19, 30, 20));
    EXPECT_FALSE(top->IsVertical());
    EXPECT_EQ(CImageObjectList::Next(top)->Rect(), CRectangularArea(10, 40, 30, 41));

    struct Case {
        std::uint32_t classBits;
        bool sure;
        bool possible;
    };
    // ClassBit15 beside ClassBit10 takes away the good qualities but leaves a possible letter;
    // ClassBit7 alone gives neither.
    const Case cases[] = {{ClassBit10, true, true}, {ClassBit10 | ClassBit15, false, true}, {ClassBit7, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classBits);
        CSimpleImageObject word;
        word.ClassBitsForUpdate().Assign(c.classBits);
        EXPECT_EQ(HasGoodQualities(word), c.sure);
        EXPECT_EQ(IsPossibleLetter(word), c.possible);
    }
}

namespace {

// The objects and white objects of a set, sorted by top edge as the detector reads them.
OxObj::CArray<CImageObject*> ObjectsByTop(CExtractedImageObjects& objects) {
    // Holds plain pointers into the set, so the set must outlive the array.
    OxObj::CArray<CImageObject*> sorted;
    for (CImageObjectList* list : {&objects.Objects(), &objects.WhiteObjects()}) {
        for (CImageObject* object = list->First(); object != nullptr; object = CImageObjectList::Next(object)) {
            sorted.Add(object);
        }
    }
    // The stable sort keeps black objects before white ones of equal top, which makes the order
    // the same on each run.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const CImageObject* a, const CImageObject* b) { return a->top < b->top; });
    return sorted;
}

// The caller supplies the set and keeps it, because the arrays built afterwards point at its
// objects.
void ExtractPage(const OxObj::CPtr<CRLEImageBody>& body, CExtractedImageObjects& objects) {
    ConnectSeparatorStages();
    ConnectInvertedZoneStages();
    CImageObjectsExtractor extractor(nullptr);
    extractor.ExtractWhite = true;
    extractor.ExtractObjects = true;
    extractor.Extract(body, dpi, objects);
}

} // namespace

TEST(InvertedObjectsExtractor, InversionAnswersOnDrawnPages) {
    const OxObj::CPtr<CRLEImageBody> heading = HeadingPage().Body();
    CExtractedImageObjects objects;
    ExtractPage(heading, objects);
    const OxObj::CArray<CImageObject*> sorted = ObjectsByTop(objects);
    OxObj::CArray<CImageObject*> zones;
    for (CImageObject* zone = objects.InvertedZones().First(); zone != nullptr; zone = CImageObjectList::Next(zone)) {
        zones.Add(zone);
    }
    // Answers run from 0 for normal to 1024 for inverted, with 512 for undecided. The strict
    // comparisons below therefore ask for a real leaning, not just the absence of the opposite
    // one.
    const CInversionDetector detector;
    // The heading band is light on dark; the body text below it is not.
    EXPECT_GT(static_cast<int>(detector.Detect(Rgn::CRegion(band.ToRect()), sorted, zones, heading.Get())), 512);
    // Starts at 520, clear of the band's bottom at 440, and takes in the baselines at 600 and 700,
    // so no heading object has a say.
    const Rgn::CRegion bodyText(OxObj::CRect(150, 520, 2250, 740));
    EXPECT_LT(static_cast<int>(detector.Detect(bodyText, sorted, zones, heading.Get())), 512);
    // The page is not inverted once its black text outweighs the heading.
    CRenderedTextPage normal = HeadingPage();
    // Adds five lines, at 800, 870, 940, 1010 and 1080. The band blackens at most 19 % of the page
    // (504000 of 2640000 pixels), far from the 13/20 that would settle it, so the areas of good
    // black and white words are compared and the black text has to win.
    for (int baseline = 800; baseline < 1100; baseline += 70) {
        normal.Text(200, baseline, QStringLiteral("The quick brown fox jumps over the lazy dog again"), 12);
    }
    CExtractedImageObjects normalObjects;
    ExtractPage(normal.Body(), normalObjects);
    EXPECT_FALSE(CInversionDetector::IsPageInverted(*normal.Body(), normalObjects));
    // A fully inverted page: white text on a black page.
    CRenderedTextPage inverted(1600, 800);
    // Black over the whole page: the thin white letters remove little of it, so the share stays
    // above 13/20 and decides without weighing the words.
    inverted.Box(0, 0, 1600, 800);
    inverted.WhiteText(100, 200, QStringLiteral("The quick brown fox jumps over the lazy dog"), 12);
    inverted.WhiteText(100, 300, QStringLiteral("Pack my box with five dozen liquor jugs"), 12);
    CExtractedImageObjects invertedObjects;
    ExtractPage(inverted.Body(), invertedObjects);
    EXPECT_TRUE(CInversionDetector::IsPageInverted(*inverted.Body(), invertedObjects));
}
