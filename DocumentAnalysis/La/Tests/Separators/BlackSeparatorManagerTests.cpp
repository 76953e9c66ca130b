#include <gtest/gtest.h>

#include <vector>

#include "Core/Objects/QualifiedImageObject.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Stages/Separators/BlackSeparatorManager.h"
#include "Tests/RLEPictures.h"
#include "Tests/RulePages.h"

namespace {

const int dpi = 300;

CBlackSeparatorImageObject* AddSeparator(CImageObjectList& list, const CRectangularArea& rect, CQuality quality,
                                         bool vertical) {
    CBlackSeparatorImageObject* separator = new CBlackSeparatorImageObject();
    separator->SetRect(rect);
    separator->SetRegion(Rgn::CRegion(rect.ToRect()));
    separator->SetQuality(quality);
    separator->SetFlags(vertical ? ImageObjectVerticalFlag : 0);
    list.AddLast(separator);
    return separator;
}

std::vector<CRectangularArea> RectsOf(const CImageObjectList& list) {
    std::vector<CRectangularArea> rects;
    for (const CImageObject* o = list.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        rects.push_back(o->Rect());
    }
    return rects;
}

int BlackPixels(const CRLEImageBody& body) {
    int count = 0;
    for (int y = 0; y < body.Height(); y++) {
        count += RLELine::LengthBetween(body.RowStart(y), 1, 0, body.Width());
    }
    return count;
}

// Pixels black in one image and white in the other (images of one size).
int DifferingPixels(const CRLEImageBody& a, const CRLEImageBody& b) {
    const TPicture first = PictureOf(a);
    const TPicture second = PictureOf(b);
    int count = 0;
    for (std::size_t y = 0; y < first.size(); y++) {
        for (std::size_t x = 0; x < first[y].size(); x++) {
            count += first[y][x] != second[y][x] ? 1 : 0;
        }
    }
    return count;
}

// The separators of the image as the manager extracts them without its filters.
void ExtractUnfiltered(const OxObj::CPtr<CRLEImageBody>& image, CImageObjectList& separators) {
    CImageObjectList zones;
    CBlackSeparatorManager manager(dpi);
    manager.skipFilters = true;
    manager.ExtractSeparators(image, Rgn::CRegion(), zones, separators);
}

const CRectangularArea page(0, 0, 1000, 1000);

} // namespace

// A doubtful rule with free ends goes, a sure one stays.
TEST(BlackSeparatorManager, DoubtfulRuleNeedsHeldEnds) {
    for (const int quality : {600, 800}) {
        SCOPED_TRACE(quality);
        CImageObjectList horizontal, vertical, zones;
        AddSeparator(horizontal, CRectangularArea(300, 500, 700, 503), quality, false);
        CBlackSeparatorManager(dpi).FilterByEnds(horizontal, vertical, zones, page);
        EXPECT_EQ(horizontal.NumberOfChildren(), quality >= 768 ? 1 : 0);
    }
}

// Four doubtful rules of a closed box hold each other; a rule with one free end goes,
// and then the rule that only it held.
TEST(BlackSeparatorManager, ClosedBoxSurvivesAndFreeEndsCascade) {
    CImageObjectList horizontal, vertical, zones;
    AddSeparator(horizontal, CRectangularArea(100, 100, 500, 103), 600, false);
    AddSeparator(horizontal, CRectangularArea(100, 400, 500, 403), 600, false);
    AddSeparator(vertical, CRectangularArea(100, 100, 103, 403), 600, true);
    AddSeparator(vertical, CRectangularArea(497, 100, 500, 403), 600, true);
    CBlackSeparatorManager(dpi).FilterByEnds(horizontal, vertical, zones, page);
    EXPECT_EQ(horizontal.NumberOfChildren(), 2);
    EXPECT_EQ(vertical.NumberOfChildren(), 2);

    CImageObjectList h2, v2;
    AddSeparator(h2, CRectangularArea(600, 600, 900, 603), 600, false); // right end free
    AddSeparator(v2, CRectangularArea(597, 400, 600, 603), 600, true);  // held at the bottom only by it
    AddSeparator(h2, CRectangularArea(400, 400, 600, 403), 900, false); // sure: holds the top
    CBlackSeparatorManager(dpi).FilterByEnds(h2, v2, zones, page);
    EXPECT_EQ(RectsOf(h2), std::vector<CRectangularArea>{CRectangularArea(400, 400, 600, 403)});
    EXPECT_TRUE(v2.IsEmpty());
}

// The page border holds the ends of a doubtful rule across the whole page.
TEST(BlackSeparatorManager, PageBorderHoldsRuleEnds) {
    CImageObjectList horizontal, vertical, zones;
    AddSeparator(horizontal, CRectangularArea(10, 500, 990, 503), 600, false);
    CBlackSeparatorManager(dpi).FilterByEnds(horizontal, vertical, zones, page);
    ASSERT_EQ(horizontal.NumberOfChildren(), 1);
    EXPECT_EQ(static_cast<CBlackSeparatorImageObject*>(horizontal.First())->EndFlags(), 0x1 | 0x4);
}

// Of ten hairlines 2 pt apart, the inner ones lose their quality and the outermost
// keep it; two parallel rules keep theirs.
TEST(BlackSeparatorManager, DenseParallelLinesLoseQuality) {
    CImageObjectList ten;
    std::vector<CBlackSeparatorImageObject*> lines;
    for (int i = 0; i < 10; i++) {
        lines.push_back(AddSeparator(ten, CRectangularArea(100, 100 + 8 * i, 500, 101 + 8 * i), 1024, false));
    }
    CBlackSeparatorManager(dpi).FilterParallel(ten, true);
    EXPECT_EQ(lines[0]->Quality(), 1024);
    EXPECT_EQ(lines[9]->Quality(), 1024);
    for (int i = 2; i < 8; i++) {
        EXPECT_EQ(lines[i]->Quality(), 0) << i;
    }
    CImageObjectList two;
    CBlackSeparatorImageObject* a = AddSeparator(two, CRectangularArea(100, 100, 500, 101), 1024, false);
    AddSeparator(two, CRectangularArea(100, 108, 500, 109), 1024, false);
    CBlackSeparatorManager(dpi).FilterParallel(two, true);
    EXPECT_EQ(a->Quality(), 1024);
}

// A ruled table with words in its cells: the rules are the separators, and the
// rule-free image keeps every letter pixel.
TEST(BlackSeparatorManager, RuledTableAndRuleFreeImage) {
    CSyntheticPage table(1200, 900);
    CSyntheticPage letters(1200, 900);
    for (const int y : {100, 300, 500, 700}) {
        table.FillRect(100, y, 1100, y + 3);
    }
    for (const int x : {100, 433, 766, 1097}) {
        table.FillRect(x, 100, x + 3, 703);
    }
    for (const int y : {200, 400, 600}) {
        for (const int x : {150, 483, 816}) {
            BoxWord(table, x, y, 4, 30, 40, 4, 6);
            BoxWord(letters, x, y, 4, 30, 40, 4, 6);
        }
    }
    CImageObjectList zones, separators;
    OxObj::CPtr<CRLEImageBody> image = BodyOfPage(table);
    CBlackSeparatorManager(dpi).ExtractSeparators(image, Rgn::CRegion(), zones, separators);
    int horizontalCount = 0, verticalCount = 0;
    for (const CImageObject* s = separators.First(); s != nullptr; s = CImageObjectList::Next(s)) {
        (s->IsVertical() ? verticalCount : horizontalCount)++;
        const auto* separator = static_cast<const CBlackSeparatorImageObject*>(s);
        EXPECT_GE(separator->Quality(), 512);
        EXPECT_NE(separator->Components().First()->payload->Statistics().flags & 0x10, 0);
    }
    EXPECT_EQ(horizontalCount, 4);
    EXPECT_EQ(verticalCount, 4);
    // Horizontal ones first.
    EXPECT_FALSE(separators.First()->IsVertical());

    CBlackSeparatorManager::ApplySeparatorRegions(separators, image);
    EXPECT_EQ(PictureOf(*image), PictureOf(*BodyOfPage(letters)));
}

// Letters standing on a rule keep their pixels above it when the rule is removed;
// only their row next to the rule, which the rule took in, goes with it.
TEST(BlackSeparatorManager, RuleTouchingTextIsCutOut) {
    CSyntheticPage page(1000, 300);
    BoxWord(page, 120, 100, 8, 30, 40, 4, 6);
    const int letterPixels = BlackPixels(*BodyOfPage(page));
    page.FillRect(100, 140, 700, 143);
    CImageObjectList separators;
    OxObj::CPtr<CRLEImageBody> image = BodyOfPage(page);
    ExtractUnfiltered(image, separators);
    ASSERT_EQ(separators.NumberOfChildren(), 1);
    const OxObj::CPtr<CRLEImageBody> original = image;
    CBlackSeparatorManager::ApplySeparatorRegions(separators, image);
    EXPECT_EQ(BlackPixels(*image), letterPixels - 8 * 30);
    EXPECT_EQ(BlackPixels(*original), letterPixels + 600 * 3);
}

// A line of small type set tight against a rule, its letters run together along the
// rule by ink spread (bottoms on the rule below them, tops under the rule above
// them): the rule stays one separator of its own thickness, also when it slopes, and
// removing it takes the rule's pixels only and leaves the letters whole to the text.
TEST(BlackSeparatorManager, LettersTouchingARuleStayWithTheText) {
    struct CCase {
        const char* name;
        bool lettersAbove;
        bool sloping;
    } cases[] = {{"letters standing on the rule", true, false},
                 {"letters hanging from the rule", false, false},
                 {"letters on a sloping rule", true, true}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The rule (3 thick) under or over the letters; a sloping one steps down by a
        // row every 150 pixels.
        const int ruleTop = c.lettersAbove ? 144 : 140;
        const auto topAt = [&](int x) { return ruleTop + (c.sloping ? (x - 100) / 150 : 0); };
        // Two words of letters 30 wide with 2-pixel gaps that the rule finder closes,
        // each on the rule where it stands.
        CSyntheticPage letters(1000, 300);
        for (const int left : {110, 410}) {
            BoxWord(letters, left, c.lettersAbove ? topAt(left) - 40 : topAt(left) + 3, 4, 30, 40, 4, 2);
        }
        CSyntheticPage page = letters;
        for (int x = 100; x < 700; x += 50) {
            page.FillRect(x, topAt(x), x + 50, topAt(x) + 3);
        }
        CImageObjectList separators;
        OxObj::CPtr<CRLEImageBody> image = BodyOfPage(page);
        ExtractUnfiltered(image, separators);
        ASSERT_EQ(separators.NumberOfChildren(), 1);
        const auto* separator = static_cast<const CBlackSeparatorImageObject*>(separators.First());
        EXPECT_EQ(separator->left, 100);
        EXPECT_EQ(separator->right, 700);
        EXPECT_EQ(separator->top, ruleTop);
        EXPECT_EQ(separator->bottom, topAt(699) + 3);
        EXPECT_EQ(separator->Thickness(), 3);
        CBlackSeparatorManager::ApplySeparatorRegions(separators, image);
        EXPECT_EQ(DifferingPixels(*image, *BodyOfPage(letters)), 0);
    }
}

// Doubtful separators take only the runs that lie wholly inside them.
TEST(BlackSeparatorManager, DoubtfulSeparatorKeepsCrossingStrokes) {
    const TPicture picture = {"..........", "..#.......", "##########", "..#.......", ".........."};
    CImageObjectList separators;
    AddSeparator(separators, CRectangularArea(0, 2, 10, 3), 600, false);
    OxObj::CPtr<CRLEImageBody> image = BodyOf(picture);
    CBlackSeparatorManager::ApplySeparatorRegions(separators, image);
    EXPECT_EQ(PictureOf(*image), (TPicture{"..........", "..#.......", "..#.......", "..#.......", ".........."}));

    CImageObjectList sure;
    AddSeparator(sure, CRectangularArea(0, 2, 10, 3), 900, false);
    OxObj::CPtr<CRLEImageBody> cut = BodyOf(picture);
    CBlackSeparatorManager::ApplySeparatorRegions(sure, cut);
    EXPECT_EQ(PictureOf(*cut), (TPicture{"..........", "..#.......", "..........", "..#.......", ".........."}));
}

// A separator half inside an inverted zone disappears; with the skip-filters option
// the extracted separators come out unfiltered otherwise.
TEST(BlackSeparatorManager, InvertedZonesAndSkipFilters) {
    CSyntheticPage page(1200, 600);
    page.FillRect(100, 300, 900, 303);
    CImageObjectList zones;
    CInvertedZoneImageObject* zone = new CInvertedZoneImageObject();
    zone->SetRect(CRectangularArea(80, 290, 520, 313));
    zone->SetRegion(Rgn::CRegion(OxObj::CRect(80, 290, 520, 313)));
    zones.AddLast(zone);
    CBlackSeparatorManager manager(dpi);
    manager.skipFilters = true;
    CImageObjectList separators;
    manager.ExtractSeparators(BodyOfPage(page), Rgn::CRegion(), zones, separators);
    for (const CImageObject* s = separators.First(); s != nullptr; s = CImageObjectList::Next(s)) {
        EXPECT_FALSE(s->left <= 100 && s->right >= 900) << s->left << " " << s->right;
    }
    CImageObjectList none, plain;
    manager.ExtractSeparators(BodyOfPage(page), Rgn::CRegion(), none, plain);
    EXPECT_EQ(RectsOf(plain), std::vector<CRectangularArea>{CRectangularArea(100, 300, 900, 303)});
}

// Which rejected shapes are letters of a line, and which of their separators are
// strokes of them.
TEST(BlackSeparatorManager, StrokesOfLettersBesideTheirLine) {
    CImageObjectList words;
    CSimpleImageObject* small = new CSimpleImageObject();
    small->SetRect(CRectangularArea(734, 226, 808, 319));
    words.AddLast(small);
    const CBlackSeparatorManager manager(dpi);
    const CRectangularArea letterT(523, 189, 622, 318);
    const CRectangularArea chart(300, 900, 700, 1300); // chart labels of text size under it
    CSimpleImageObject* label = new CSimpleImageObject();
    label->SetRect(CRectangularArea(720, 1262, 800, 1300));
    words.AddLast(label);
    const CRectangularArea farAbove(900, 20, 1000, 150);
    const std::vector<CRectangularArea> letters = manager.LetterShapes({letterT, chart, farAbove}, words);
    EXPECT_EQ(letters, std::vector<CRectangularArea>{letterT});

    CImageObjectList vertical;
    CBlackSeparatorImageObject* stem = AddSeparator(vertical, CRectangularArea(570, 189, 575, 318), 878, true);
    CBlackSeparatorImageObject* rule = AddSeparator(vertical, CRectangularArea(626, 100, 630, 900), 1024, true);
    manager.FilterStrokesOfShapes(vertical, false, letters);
    EXPECT_LT(stem->Quality(), 768);
    EXPECT_GE(stem->Quality(), 512);
    EXPECT_EQ(rule->Quality(), 1024);
    // A stroke whose letter reaches hardly across it (an "l") stays as it was.
    CImageObjectList lone;
    CBlackSeparatorImageObject* l = AddSeparator(lone, CRectangularArea(900, 189, 905, 318), 900, true);
    manager.FilterStrokesOfShapes(lone, false, {CRectangularArea(899, 189, 907, 318)});
    EXPECT_EQ(l->Quality(), 900);
}

// The top bars of a row of heavy capitals ("ETTE"), 14 pixels thick, 82 high and a
// few pixels apart, strung into one line: inside the word's shape and broken
// between the letters, they are no sure rule. An underline touched by the letters
// above it runs on unbroken and stays sure; so does the broken line when the shape
// it lies in is far taller than type (a photograph's).
TEST(BlackSeparatorManager, BarsOfARowOfCapitalsAreNoRule) {
    CSyntheticPage page(600, 500);
    for (int i = 0; i < 4; i++) {
        const int left = 100 + 66 * i;
        page.FillRect(left, 100, left + 60, 114);
        page.FillRect(left + 22, 114, left + 38, 182);
        page.FillRect(left, 220, left + 60, 300);
    }
    page.FillRect(100, 300, 358, 308);
    const OxObj::CPtr<CRLEImageBody> image = BodyOfPage(page);
    const CBlackSeparatorManager manager(dpi);
    const CRectangularArea bars(100, 100, 358, 114);
    const CRectangularArea underline(100, 300, 358, 308);
    CImageObjectList horizontal;
    CBlackSeparatorImageObject* row = AddSeparator(horizontal, bars, 1024, false);
    CBlackSeparatorImageObject* rule = AddSeparator(horizontal, underline, 1024, false);
    manager.FilterBarsOfType(horizontal, {CRectangularArea(100, 100, 358, 182), CRectangularArea(100, 220, 358, 308)},
                             *image);
    EXPECT_LT(row->Quality(), 512);
    EXPECT_EQ(rule->Quality(), 1024);

    CImageObjectList inPicture;
    CBlackSeparatorImageObject* screenRow = AddSeparator(inPicture, bars, 1024, false);
    manager.FilterBarsOfType(inPicture, {CRectangularArea(100, 100, 358, 400)}, *image);
    EXPECT_EQ(screenRow->Quality(), 1024);
}
