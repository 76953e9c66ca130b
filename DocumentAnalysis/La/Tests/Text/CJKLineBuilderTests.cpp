/*
 * Checks how CJK words are gathered into text lines and how the direction of the text is chosen
 * from those lines. The line builder is tried both through its rating of a hand-made line and
 * through a full build, which puts its results into a horizontal and a vertical list. The
 * direction detector takes two such lists as input, here filled with plain rectangles, so its
 * tests do not depend on the line builder. An extraction resolution is set on the extracted
 * objects before they are used.
 */
#include <gtest/gtest.h>

#include "OxObj/Array.h"
#include "Stages/CJK/CJKLineBuilder.h"
#include "Stages/CJK/CJKTextDirectionDetector.h"
#include "Page/Images/ImagesAndObjectsStore.h"
#include "Core/Objects/LineImageObject.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Core/Objects/XTextImageObject.h"
#include "Tests/ComponentStatisticsOf.h"

namespace {

const int resolution = 300;

// Class bits are written straight into the object, so no classifier has to run and a test decides
// alone what kind of letter it gets. A third of the rectangle counts as black.
CSimpleImageObject* Letter(const CRectangularArea& rect, std::uint32_t classBits) {
    CSimpleImageObject* object = new CSimpleImageObject();
    object->SetRect(rect);
    object->SetStatistics(ComponentStatisticsOf(rect.Area() / 3, rect.Height(), rect.Width(), 0, rect.Width()));
    object->ClassBitsForUpdate() = classBits;
    return object;
}

OxObj::CPtr<CImagesAndObjectsStore> StoreWithObjects() {
    OxObj::CPtr<CImagesAndObjectsStore> store(new CImagesAndObjectsStore(nullptr, OxObj::CRect(0, 0, 1000, 1000)));
    // The objects must be in the store before the next line, which reaches them through the store
    // to set their resolution.
    store->SetObjects(new CExtractedImageObjects);
    store->GetExtractedObjects().SetExtractionResolution(resolution);
    return store;
}

} // namespace

TEST(CJKLineBuilder, LineQualityNeedsLettersOfTextQuality) {
    CExtractedImageObjects objects;
    objects.SetExtractionResolution(resolution);
    const OxObj::CArray<CImageObject*> none;
    CImageObjectList horizontal;
    CImageObjectList vertical;
    // Both source arrays are empty because LineQuality is called directly on a line made by the
    // test; nothing is collected and the two output lists stay unused.
    CCJKLineBuilder builder(objects, none, none, Rgn::CRegion(OxObj::CRect(0, 0, 1000, 1000)), horizontal, vertical);
    const struct {
        const char* name;
        std::uint32_t classBits;
        bool rated;
    } cases[] = {
            // Level 2 gives a text quality of 512; no class gives none, at most 204.
            {"letters", ClassBit7 | ClassBit8 | ClassBit9, true},
            {"unclassified", 0, false},
    };
    for (const auto& c : cases) {
        CImageObjectList letters;
        CLineImageObject* line = CLineImageObject::Create();
        for (int i = 0; i < 6; i++) {
            CImageObject* letter = Letter(CRectangularArea(50 * i, 0, 50 * i + 44, 44), c.classBits);
            // The letter is held by the list, while the line's Words array points to the same
            // object. UniteWith widens the line's rectangle letter by letter; the last one ends at
            // x = 50 x 5 + 44 = 294.
            letters.AddLast(letter);
            line->Words.Add(letter);
            line->UniteWith(*letter);
        }
        // Six letters in a row, 6 pixels apart: 300 long, 44 thick.
        const CQuality q = builder.LineQuality(line, true);
        // Both cases have the same geometry, so the class bits alone decide. Only being above the
        // minimum is checked, which leaves the exact rating free to change.
        EXPECT_EQ(q > CQuality::Minimum, c.rated) << c.name;
        // The line was never put into a list, so it is deleted by hand, while the letters it
        // points to still exist.
        delete line;
    }
}

TEST(CJKLineBuilder, SuppliedWordLineNeedsNoComponents) {
    // One word 200 x 40: a supplied text word makes a text line on its own; a simple
    // object of the same size without components does not.
    const struct {
        const char* name;
        bool supplied;
        int lines;
    } cases[] = {
            {"supplied word", true, 1},
            {"simple object", false, 0},
    };
    for (const auto& c : cases) {
        CExtractedImageObjects objects;
        objects.SetExtractionResolution(resolution);
        CImageObjectList words;
        CImageObject* word = nullptr;
        if (c.supplied) {
            CXTextImageObject* text = CXTextImageObject::Create();
            text->SetRect(CRectangularArea(100, 100, 300, 140));
            text->SetQuality(CQuality::Maximum);
            word = text;
        } else {
            // These are the classes that earn a rating in the test above, so the simple object is
            // not turned down for lacking a letter class. What it lacks is components: `objects`
            // holds none.
            word = Letter(CRectangularArea(100, 100, 300, 140), ClassBit7 | ClassBit8 | ClassBit9);
        }
        words.AddLast(word);
        OxObj::CArray<CImageObject*> sources;
        sources.Add(word);
        CImageObjectList horizontal;
        CImageObjectList vertical;
        CCJKLineBuilder builder(objects, sources, OxObj::CArray<CImageObject*>(),
                                Rgn::CRegion(OxObj::CRect(0, 0, 1000, 1000)), horizontal, vertical);
        builder.BuildLines();
        EXPECT_EQ(horizontal.NumberOfChildren(), c.lines) << c.name;
        EXPECT_EQ(vertical.NumberOfChildren(), 0) << c.name;
    }
}

TEST(CJKTextDirectionDetector, DirectionFromTheCandidatesOfBothSides) {
    const struct {
        const char* name;
        int horizontal;
        int vertical;
        TCJKTextDirection plain;
        TCJKTextDirection majority;
    } cases[] = {
            {"none", 0, 0, CJKTD_Horizontal, CJKTD_Horizontal},
            {"horizontal only", 2, 0, CJKTD_Horizontal, CJKTD_Horizontal},
            {"vertical only", 0, 2, CJKTD_Vertical, CJKTD_Vertical},
            {"both, more vertical", 1, 2, CJKTD_Both, CJKTD_Vertical},
            {"both, equal", 2, 2, CJKTD_Both, CJKTD_Horizontal},
    };
    // One store serves all cases, while the lists and the detector are made anew, so no lines
    // carry over from one case to the next.
    OxObj::CPtr<CImagesAndObjectsStore> store = StoreWithObjects();
    const Rgn::CRegion region(OxObj::CRect(0, 0, 1000, 1000));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CImageObjectList horizontal;
        CImageObjectList vertical;
        // Each line is 400 x 50: it weighs 8 for its side.
        for (int i = 0; i < c.horizontal; i++) {
            horizontal.AddLast(new CAnchorImageObject(CRectangularArea(0, 100 * i, 400, 100 * i + 50)));
        }
        // Vertical lines start at x = 500, right of the horizontal ones, which end at 400, so the
        // two sides never overlap.
        for (int i = 0; i < c.vertical; i++) {
            vertical.AddLast(new CAnchorImageObject(CRectangularArea(500 + 100 * i, 0, 550 + 100 * i, 400)));
        }
        const CCJKTextDirectionDetector detector(*store, region, horizontal, vertical,
                                                 OxObj::CArray<CRectangularArea>());
        EXPECT_EQ(detector.GetDirection(false), c.plain);
        // The flag turns "both" into one direction by weight. One horizontal line against two
        // vertical ones is 8 to 16 and gives vertical; 16 to 16 is a tie and goes to horizontal.
        EXPECT_EQ(detector.GetDirection(true), c.majority);
        const CQuality share = detector.GetHorizontalShare();
        // With no lines on either side there is nothing to divide by, so the share is left unset,
        // although GetDirection still answers horizontal.
        EXPECT_EQ(share.IsSet(), c.horizontal + c.vertical > 0);
    }
}

TEST(CJKTextDirectionDetector, VerticalObjectsInHorizontalAreasCountAsHorizontal) {
    OxObj::CPtr<CImagesAndObjectsStore> store = StoreWithObjects();
    CImageObjectList horizontal;
    CImageObjectList vertical;
    vertical.AddLast(new CAnchorImageObject(CRectangularArea(500, 0, 550, 400)));
    OxObj::CArray<CRectangularArea> areas;
    // The area encloses the vertical object completely: columns 500..550 lie in 450..600 and rows
    // 0..400 in 0..450. The horizontal list is empty, so the full share can only come from the
    // object that changed sides.
    areas.Add(CRectangularArea(450, 0, 600, 450));
    const CCJKTextDirectionDetector detector(*store, Rgn::CRegion(OxObj::CRect(0, 0, 1000, 1000)), horizontal, vertical,
                                             areas);
    EXPECT_EQ(detector.GetDirection(false), CJKTD_Horizontal);
    EXPECT_EQ(static_cast<int>(detector.GetHorizontalShare()), CQuality::Maximum);
}
