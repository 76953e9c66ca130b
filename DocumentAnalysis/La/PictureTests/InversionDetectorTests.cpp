#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Core/Objects/ImageObjectClassBits.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Stages/Pictures/InversionDetector.h"
#include "Stages/Pictures/RunPixels.h"
#include "Core/Regions/RegionBuilder.h"
#include "TestSupport/InternalErrorCatcher.h"

namespace {

// Objects of the tests, owned by the fixture's lists, handed over in arrays sorted by top.
class InversionObjects {
public:
    CImageObject* Letter(const CRectangularArea& rect, bool white) {
        CSimpleImageObject* letter = new CSimpleImageObject();
        letter->SetRect(rect);
        letter->ClassBitsForUpdate().Assign(ClassBit10);
        letter->SetFlags(white ? 0x1 : 0x0);
        owned.AddLast(letter);
        objects.Add(letter);
        return letter;
    }
    CImageObject* Zone(const CRectangularArea& rect) {
        CInvertedZoneImageObject* zone = new CInvertedZoneImageObject();
        zone->SetRect(rect);
        zone->SetRegion(Rgn::CRegion(rect.ToRect()));
        owned.AddLast(zone);
        zones.Add(zone);
        return zone;
    }

    CImageObjectList owned;
    OxObj::CArray<CImageObject*> objects;
    OxObj::CArray<CImageObject*> zones;
};

// A body of the size whose rows are black over [left, right) from row top to bottom.
OxObj::CPtr<CRLEImageBody> BlockBody(int width, int height, const CRectangularArea& black) {
    OxObj::CPtr<CRLEImageBody> body(new CRLEImageBody(width, height));
    for (int y = 0; y < height; y++) {
        if (y >= black.top && y < black.bottom && black.left < black.right) {
            const RLELine::CRun row[] = {{black.left, black.right}, RLELine::Terminator};
            body->AppendRow(row);
        } else {
            body->AppendRow(&RLELine::Terminator);
        }
    }
    return body;
}

const Rgn::CRegion square(OxObj::CRect(0, 0, 100, 100));

} // namespace

TEST(InversionDetector, RatingsFromObjectAreas) {
    struct Case {
        const char* name;
        int zoneArea;   // rows of a 100-wide zone at the top
        int normalRows; // rows of a normal letter block
        int whiteRows;  // rows of a white letter block
        int expectedRating;
    };
    const Case cases[] = {
            {"zones exactly three quarters: no sure rating", 75, 0, 0, 2},
            {"zones above three quarters", 76, 0, 0, 4},
            {"equal white and normal above the sure share", 0, 31, 31, 0},
            {"white above the sure share", 0, 10, 31, 4},
            {"normal above the sure share", 0, 31, 0, 0},
            {"white leaning", 0, 0, 11, 3},
            {"normal leaning", 0, 11, 0, 1},
            {"too little of either", 0, 10, 10, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InversionObjects objects;
        if (c.zoneArea > 0) {
            objects.Zone(CRectangularArea(0, 0, 100, c.zoneArea));
        }
        if (c.normalRows > 0) {
            objects.Letter(CRectangularArea(0, 0, 100, c.normalRows), false);
        }
        if (c.whiteRows > 0) {
            objects.Letter(CRectangularArea(0, 50, 100, 50 + c.whiteRows), true);
        }
        EXPECT_EQ(CInversionDetector().RateObjects(square, objects.objects, objects.zones), c.expectedRating);
    }
}

TEST(InversionDetector, RowTestSettlesTheMiddleRatings) {
    InversionObjects leaningInverted;
    leaningInverted.Letter(CRectangularArea(0, 0, 100, 20), true);
    const CInversionDetector detector;
    // A rating of 3 without an image, and with rows that say nothing: inverted.
    EXPECT_EQ(static_cast<int>(detector.Detect(square, leaningInverted.objects, leaningInverted.zones, nullptr)), 1024);
    const OxObj::CPtr<CRLEImageBody> white = BlockBody(100, 100, CRectangularArea());
    const OxObj::CPtr<CRLEImageBody> black = BlockBody(100, 100, CRectangularArea(0, 0, 100, 100));
    // All rows white: normal leaning; all black: inverted leaning.
    EXPECT_EQ(detector.RateRows(square, *white), 1);
    EXPECT_EQ(detector.RateRows(square, *black), 3);
    EXPECT_EQ(static_cast<int>(detector.Detect(square, leaningInverted.objects, leaningInverted.zones, white.Get())),
              256);
    EXPECT_EQ(static_cast<int>(detector.Detect(square, leaningInverted.objects, leaningInverted.zones, black.Get())),
              768);
    // A sure rating is not asked of the rows.
    InversionObjects sureNormal;
    sureNormal.Letter(CRectangularArea(0, 0, 100, 40), false);
    EXPECT_EQ(static_cast<int>(detector.Detect(square, sureNormal.objects, sureNormal.zones, black.Get())), 0);
    // Every row half black, half white: undecided, the rating stands.
    const OxObj::CPtr<CRLEImageBody> half = BlockBody(100, 100, CRectangularArea(0, 0, 50, 100));
    EXPECT_EQ(detector.RateRows(square, *half), 2);
    InversionObjects nothing;
    EXPECT_EQ(static_cast<int>(detector.Detect(square, nothing.objects, nothing.zones, half.Get())), 512);
}

TEST(InversionDetector, TableCellFractions) {
    // With both fractions at 1/100 one white letter of more than 1/100 of the cell decides.
    CInversionDetector detector;
    detector.SetSureAreaFraction(OxObj::rational(1, 100));
    detector.SetAreaFraction(OxObj::rational(1, 100));
    InversionObjects objects;
    objects.Letter(CRectangularArea(10, 10, 12, 20), false);
    objects.Letter(CRectangularArea(40, 40, 60, 46), true);
    EXPECT_EQ(static_cast<int>(detector.Detect(square, objects.objects, objects.zones, nullptr)), 1024);
    EXPECT_EQ(InternalErrorSourceOf([&] { detector.SetAreaFraction(OxObj::rational(-1, 10)); }), "InversionDetector");
}

TEST(InversionDetector, ObjectsOfOtherKindsAreInternalErrors) {
    CBlackSeparatorImageObject separator;
    separator.SetRect(CRectangularArea(0, 0, 50, 2));
    OxObj::CArray<CImageObject*> objects;
    objects.Add(&separator);
    const OxObj::CArray<CImageObject*> zones;
    EXPECT_EQ(InternalErrorSourceOf([&] { CInversionDetector().RateObjects(square, objects, zones); }),
              "InversionDetector");
}

TEST(InversionDetector, WholePageByBlackShareAndGoodAreas) {
    // 65 % black is not enough (strictly more than 13/20 is).
    CExtractedImageObjects none;
    EXPECT_FALSE(CInversionDetector::IsPageInverted(*BlockBody(100, 100, CRectangularArea(0, 0, 100, 65)), none));
    EXPECT_TRUE(CInversionDetector::IsPageInverted(*BlockBody(100, 100, CRectangularArea(0, 0, 100, 66)), none));
    // Otherwise the white words must hold more good area than the black ones.
    CExtractedImageObjects words;
    const auto add = [](CImageObjectList& list, const CRectangularArea& rect) {
        CSimpleImageObject* word = new CSimpleImageObject();
        word->SetRect(rect);
        word->ClassBitsForUpdate().Assign(ClassBit10);
        list.AddLast(word);
    };
    add(words.Objects(), CRectangularArea(0, 0, 10, 10));
    add(words.WhiteObjects(), CRectangularArea(0, 20, 10, 31));
    const OxObj::CPtr<CRLEImageBody> blank = BlockBody(100, 100, CRectangularArea());
    EXPECT_TRUE(CInversionDetector::IsPageInverted(*blank, words));
    add(words.Objects(), CRectangularArea(0, 40, 10, 42));
    EXPECT_FALSE(CInversionDetector::IsPageInverted(*blank, words));
}
