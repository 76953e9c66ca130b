/*
 * Checks the ratings and the layout decisions of the page models for two-page spreads, running
 * titles and tables of contents. Qualities run from 0 to 1024, and most expected values can be
 * worked out by hand from the rectangles. Spread tests feed scripted readings with fixed qualities
 * and blocks into a spread instance, while the title tests mostly call the generator's static
 * steps directly. The Bands fixture turns plain rectangles into a coverage, from which bands are
 * made, selected and then filtered.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Models/BookPages/RunningTitlesDocumentModel.h"
#include "Models/BookPages/TableOfContentsDocumentModel.h"
#include "Models/BookPages/TwoPagesDocumentModel.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "TestSupport/ScriptedModels.h"

namespace {

using OxObj::CRect;

// The store has no document, so only the page rectangle and the resolution are available. At 300
// pixels per inch, a point is 300 / 72, or about 4.17 pixels.
OxObj::CPtr<CImagesAndObjectsStore> StoreAt300() {
    OxObj::CPtr<CImagesAndObjectsStore> store = new CImagesAndObjectsStore(nullptr, CRect(0, 0, 2000, 1400));
    store->ExtractedObjects = new CExtractedImageObjects;
    store->ExtractedObjects->SetExtractionResolution(300);
    store->ExtractedObjects->SetPageRect(CRectangularArea(0, 0, 2000, 1400));
    return store;
}

// Returns a new block that the caller must hand on at once, to a counted pointer or to a block
// list.
CFoundBlock* TextBlock(int left, int top, int right, int bottom) {
    return new CFoundTextBlock(Rgn::CRegion(CRect(left, top, right, bottom)), 0, false, false);
}

// ---- the two-page spread

TEST(TwoPagesSpread, AHalfIsShapedLikeAPageUpToNineFifthsOfItsWidth) {
    struct Case {
        int height;
        int quality;
    };
    // The three heights fit a straight fall for a half 100 wide: 1024 up to 180, 0 at 360, and 512
    // at 270, which is halfway between.
    for (const Case c : {Case{180, 1024}, Case{360, 0}, Case{270, 512}}) {
        EXPECT_EQ(CTwoPagesSpreadInstance::GetHalfShapeQuality(CRectangularArea(0, 0, 100, c.height)), c.quality)
                << c.height;
    }
    // An empty half has no width to divide by and rates as a good shape.
    EXPECT_EQ(CTwoPagesSpreadInstance::GetHalfShapeQuality(CRectangularArea()), 1024);
}

TEST(TwoPagesSpread, TextBlocksLinedUpAcrossTheGutterLookLikeOneBlockCut) {
    // Equal blocks side by side, 2 points (8 pixels) apart: Max - Z x A with Z = Max.
    const CRectangularArea left(100, 500, 992, 600);
    const CRectangularArea right(1000, 500, 1900, 600);
    const int gap = right.left - left.right;
    // The gap is 8, so the ratio is 58 / 66, or about 900 of 1024. The pair is then rated about
    // 124, which is within 8 of the 128 expected below.
    const int a = CQuality::FromRatio(66 - gap, 66);
    EXPECT_EQ(CTwoPagesSpreadInstance::GetTextPairQuality(left, right, 300), 1024 - a);
    EXPECT_NEAR(CTwoPagesSpreadInstance::GetTextPairQuality(left, right, 300), 128, 8);

    // Moved apart until less than an eighth of the smaller height is shared: no pair.
    OxObj::CPtr<CFoundBlock> c = TextBlock(100, 500, 992, 600);
    // Rows 588 to 600 are shared, 12 of a height of 100. An eighth would be 12.5, so the blocks
    // just fail to pair and the rating is the full 1024.
    OxObj::CPtr<CFoundBlock> e = TextBlock(1000, 588, 1900, 688);
    EXPECT_EQ(CTwoPagesSpreadInstance::GetPairQuality(*c, *e, 300), 1024);
    // A text block and a picture never pair.
    OxObj::CPtr<CFoundBlock> picture = new CFoundPictureBlock(Rgn::CRegion(CRect(1000, 500, 1900, 600)));
    // The picture has the same rectangle as the text block that rated about 124 above, so its kind
    // alone makes the difference.
    EXPECT_EQ(CTwoPagesSpreadInstance::GetPairQuality(*c, *picture, 300), 1024);
}

TEST(TwoPagesSpread, TheResultReadsTheLeftPageBeforeTheRightAndCarriesTheGutter) {
    OxObj::CPtr<CImagesAndObjectsStore> store = StoreAt300();
    OxObj::CPtr<CScriptedReading> left = new CScriptedReading(store.Get(), 800, 30, 40, CRect(100, 100, 900, 1300));
    OxObj::CPtr<CScriptedReading> right = new CScriptedReading(store.Get(), 600, 30, 40, CRect(1100, 100, 1900, 1300));
    // The left half's two blocks and the right half's single one make the three blocks of the
    // result, in that order.
    left->Blocks->AddBlock(TextBlock(100, 100, 900, 600));
    left->Blocks->AddBlock(TextBlock(100, 700, 900, 1300));
    right->Blocks->AddBlock(TextBlock(1100, 100, 1900, 1300));
    OxObj::CPtr<CTwoPagesSpreadInstance> spread = new CTwoPagesSpreadInstance(
            Rgn::CRegion(CRect(0, 0, 2000, 1400)), store.Get(), left.Get(), right.Get(), 1000, CQuality(900));
    const OxObj::CPtr<CDocumentAnalysisResult> result = spread->GetResult();
    ASSERT_EQ(result->GetBlockCount(), 3);
    EXPECT_EQ(result->GetBlock(0)->GetRect().Top, 100);
    EXPECT_EQ(result->GetBlock(1)->GetRect().Top, 700);
    EXPECT_EQ(result->GetBlock(2)->GetRect().Left, 1100);
    EXPECT_EQ(result->ProposedPageSplitPosition, 1000);
    // Blocks far from the gutter do not pair; the halves are weighted by width.
    EXPECT_EQ(spread->GetGutterQuality(), 1024);
    // Both halves are 800 wide (100 to 900 and 1100 to 1900), so the qualities 800 and 600 count
    // equally. The split's own 900 then joins with the same weight as the two halves together.
    EXPECT_EQ(spread->GetQuality(), CQuality::CombineGeometric(900, 1, CQuality::Combine(800, 800, 600, 800), 1));
}

TEST(TwoPagesSpread, AGapNoWiderThanTheColumnGapsOfAHalfIsNoGutter) {
    // Two columns on each side of the split, the columns 50 pixels apart, a
    // title over the left two and a quote cutting the second column.
    struct Case {
        int across; // the white between the second and the third column
        int gutter; // the gutter quality of the spread
    };
    // The columns within a half are 50 apart. A middle white of 50 equals that and rates 0, and 62
    // is still too close to it; 260 is clearly wider and rates 1024.
    for (const Case c : {Case{50, 0}, Case{62, 0}, Case{260, 1024}}) {
        OxObj::CPtr<CImagesAndObjectsStore> store = StoreAt300();
        // Puts the split in the middle of the white: 975 for a white of 50, 1080 for 260.
        const int split = 950 + c.across / 2;
        OxObj::CPtr<CScriptedReading> left = new CScriptedReading(store.Get(), 900, 30, 40, CRect(100, 100, 950, 1300));
        OxObj::CPtr<CScriptedReading> right =
                new CScriptedReading(store.Get(), 900, 30, 40, CRect(950 + c.across, 100, 1900, 1300));
        left->Blocks->AddBlock(TextBlock(100, 100, 950, 300));
        left->Blocks->AddBlock(TextBlock(100, 400, 500, 1300));
        left->Blocks->AddBlock(TextBlock(550, 400, 950, 700));
        left->Blocks->AddBlock(TextBlock(550, 900, 950, 1300));
        // A picture stands level with the left half's title, so that title has no text block to
        // pair with in its own rows.
        right->Blocks->AddBlock(new CFoundPictureBlock(Rgn::CRegion(CRect(950 + c.across, 100, 1900, 300))));
        right->Blocks->AddBlock(TextBlock(950 + c.across, 400, 1400 + c.across, 1300));
        right->Blocks->AddBlock(TextBlock(1450 + c.across, 400, 1900, 1200));
        OxObj::CPtr<CTwoPagesSpreadInstance> spread = new CTwoPagesSpreadInstance(
                Rgn::CRegion(CRect(0, 0, 2000, 1400)), store.Get(), left.Get(), right.Get(), split, CQuality(900));
        EXPECT_EQ(spread->GetGutterQuality(), c.gutter) << c.across;
    }
    // Halves of one column each have no gap to measure by: the pair ratings alone judge.
    OxObj::CPtr<CImagesAndObjectsStore> store = StoreAt300();
    OxObj::CPtr<CScriptedReading> left = new CScriptedReading(store.Get(), 900, 30, 40, CRect(100, 100, 975, 1300));
    OxObj::CPtr<CScriptedReading> right = new CScriptedReading(store.Get(), 900, 30, 40, CRect(1025, 100, 1900, 1300));
    left->Blocks->AddBlock(TextBlock(100, 100, 975, 1300));
    right->Blocks->AddBlock(TextBlock(1025, 300, 1900, 1100));
    OxObj::CPtr<CTwoPagesSpreadInstance> book = new CTwoPagesSpreadInstance(
            Rgn::CRegion(CRect(0, 0, 2000, 1400)), store.Get(), left.Get(), right.Get(), 1000, CQuality(900));
    // The white is 50 pixels, as in the first case above that rated 0. Here neither half has a
    // column gap to compare it with, and the two columns start and end 200 pixels apart, so the
    // spread keeps 1024.
    EXPECT_EQ(book->GetGutterQuality(), 1024);
}

TEST(TwoPagesSpread, HalvesWithoutObjectsOrWithoutQualityRateMin) {
    OxObj::CPtr<CImagesAndObjectsStore> store = StoreAt300();
    const Rgn::CRegion page(CRect(0, 0, 2000, 1400));
    OxObj::CPtr<CScriptedReading> empty1 = new CScriptedReading(store.Get(), 800, 30, 40, CRect());
    OxObj::CPtr<CScriptedReading> empty2 = new CScriptedReading(store.Get(), 800, 30, 40, CRect());
    OxObj::CPtr<CTwoPagesSpreadInstance> bare =
            new CTwoPagesSpreadInstance(page, store.Get(), empty1.Get(), empty2.Get(), 1000, CQuality(900));
    // Both object rectangles are empty, so there is no width to weight the halves by; the result
    // must be 0 despite qualities of 800 and 900.
    EXPECT_EQ(bare->GetQuality(), 0);

    OxObj::CPtr<CScriptedReading> zero = new CScriptedReading(store.Get(), 0, 30, 40, CRect(100, 100, 900, 1300));
    OxObj::CPtr<CScriptedReading> good = new CScriptedReading(store.Get(), 900, 30, 40, CRect(1100, 100, 1900, 1300));
    OxObj::CPtr<CTwoPagesSpreadInstance> failed =
            new CTwoPagesSpreadInstance(page, store.Get(), zero.Get(), good.Get(), 1000, CQuality(900));
    // A half of quality 0 is not averaged away: the other half's 900 cannot lift the spread above
    // 0.
    EXPECT_EQ(failed->GetQuality(), 0);
}

TEST(TwoPagesSpread, OnlyASplitAboveAQuarterIsUsable) {
    // 256 is exactly a quarter of 1024 and is refused, so the limit is strict.
    EXPECT_FALSE(CTwoPagesDocumentModelGenerator::IsUsableSplit(1000, CQuality(256)));
    EXPECT_TRUE(CTwoPagesDocumentModelGenerator::IsUsableSplit(1000, CQuality(257)));
    // A negative position means that there is no split, whatever its quality.
    EXPECT_FALSE(CTwoPagesDocumentModelGenerator::IsUsableSplit(-1, CQuality(1024)));
}

// ---- running titles

TEST(RunningTitles, TheTitleWeightGrowsWithTheTitlesAndIsCappedAtAQuarter) {
    int num = 0;
    int den = 0;
    // The expected 7/40 equals 1/8 plus 10/200. For 10 and 40 the same sum would be 3/8, which is
    // over the cap, so the weight is 1/4.
    CRunningTitlesDocumentModelGenerator::GetTitleWeight(10, 200, num, den);
    EXPECT_EQ(num, 7);
    EXPECT_EQ(den, 40);
    CRunningTitlesDocumentModelGenerator::GetTitleWeight(10, 40, num, den);
    EXPECT_EQ(num, 1);
    EXPECT_EQ(den, 4);
    // Weights of 10 and 40 give 1024 x 10 / 50 = 204.8, cut to 204 like the integer division on
    // the right.
    EXPECT_EQ(CRunningTitlesDocumentModelGenerator::MeanByWeight(1024, 0, 10, 40), 1024 / 5);
    EXPECT_EQ(InternalErrorSourceOf([&] { CRunningTitlesDocumentModelGenerator::GetTitleWeight(0, 40, num, den); }),
              "RunningTitlesDocumentModel");
}

// A coverage of blocks over the given row bands (no page, no statistics).
class Bands : public ::testing::Test {
protected:
    // Owns the blocks, while the coverage is given plain pointers to them. A test that starts over
    // therefore replaces the coverage before it clears this vector, and the member order makes the
    // coverage go first at destruction too.
    std::vector<std::unique_ptr<CRXYCBlock>> blocks;
    CRXYCCoverage coverage;

    // Adds a block nearly as wide as the page for tests where only the rows matter; a median
    // height of -1 means that there is no statistic.
    void Add(int top, int bottom, int medianHeight = -1) { AddAt(100, top, 1900, bottom, medianHeight); }
    void AddAt(int left, int top, int right, int bottom, int medianHeight) {
        blocks.push_back(std::make_unique<CRXYCBlock>(nullptr, CRectangularArea(left, top, right, bottom)));
        blocks.back()->SetSizeStatistics(medianHeight, -1, -1);
        coverage.AddBlock(blocks.back().get());
    }
    std::vector<CRunningTitlesDocumentModelGenerator::CBand> Made() const {
        return CRunningTitlesDocumentModelGenerator::MakeBands(coverage);
    }
};

// The blocks at 500 to 900 and 880 to 1000 share rows 880 to 900 and become one band from 500 to
// 1000. They are added out of order, so the sorting is tested as well.
TEST_F(Bands, OverlappingBlocksShareABandAndBandsAreSortedByTop) {
    Add(500, 900);
    Add(100, 150);
    Add(880, 1000);
    const auto bands = Made();
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(bands[0].top, 100);
    EXPECT_EQ(bands[1].top, 500);
    EXPECT_EQ(bands[1].bottom, 1000);
    EXPECT_EQ(bands[1].blocks.Size(), 2);
}

TEST_F(Bands, TwoBandsMakeAHeaderAndAFooterAndOneBandIsBoth) {
    Add(100, 150);
    Add(300, 1300);
    auto bands = Made();
    EXPECT_EQ(CRunningTitlesDocumentModelGenerator::SelectTopBands(bands), std::vector<int>{0});
    EXPECT_EQ(CRunningTitlesDocumentModelGenerator::SelectBottomBands(bands), std::vector<int>{1});
    // With the footer's band gone, the remaining band is offered at both ends; the later filtering
    // steps have to decide what it is.
    bands.pop_back();
    EXPECT_EQ(CRunningTitlesDocumentModelGenerator::SelectTopBands(bands), std::vector<int>{0});
    EXPECT_EQ(CRunningTitlesDocumentModelGenerator::SelectBottomBands(bands), std::vector<int>{0});
}

TEST_F(Bands, ASecondHeaderBandJoinsFromFiveTimesTheGapAbove) {
    // Gaps of 10 above band 1 and of 50 (then 49) below it.
    for (const int below : {50, 49}) {
        coverage = CRXYCCoverage();
        blocks.clear();
        Add(100, 140);
        Add(150, 190);
        // The second band lies 10 below the first. A white of 50 under it is five times that, so
        // it joins the header; with 49 it stays with the body.
        Add(190 + below, 1300);
        Add(1350, 1390);
        const std::vector<int> expected = below == 50 ? std::vector<int>{0, 1} : std::vector<int>{0};
        EXPECT_EQ(CRunningTitlesDocumentModelGenerator::SelectTopBands(Made()), expected) << below;
    }
}

TEST_F(Bands, ABandTenTimesItsObjectHeightIsNoTitle) {
    // The band is 300 high with objects of 30, exactly ten times, which already rules it out as a
    // title.
    Add(100, 400, 30);
    Add(500, 1300, 30);
    EXPECT_TRUE(CRunningTitlesDocumentModelGenerator::SelectTopBands(Made()).empty());
    coverage = CRXYCCoverage();
    blocks.clear();
    // The same height without a statistic is accepted, as there is nothing to measure it by.
    Add(100, 400);
    EXPECT_FALSE(CRunningTitlesDocumentModelGenerator::SelectTopBands(Made()).empty());
}

// On a page 0..3000 high, header and footer candidates stand in its outer quarters and
// further from the body than the body's bands from one another (by 5/4).
TEST_F(Bands, TitlesStandInTheOuterQuartersSetApartFromTheBody) {
    // Cases for a page 2400 wide and 3000 high, so a header must stand above 750 and a footer
    // below 2250. Bands are listed from the top without overlaps, so their positions here are also
    // their indexes in the made bands.
    struct CCase {
        const char* name;
        std::vector<std::pair<int, int>> bands;
        bool top, bottom;
        // The bands made of a photograph's pieces.
        std::vector<int> pictures = {};
        // The horizontal rules' boxes.
        std::vector<CRectangularArea> rules = {};
    };
    // In the seven-band cases, the white of 250 between bands 3 and 4 outdoes the header's 160 and
    // the footer's 120, unless those bands are pieces of a picture. In "a header over paragraphs
    // set as far", the body's white is 160 and needs 200 around a title: the header has 160 and
    // fails, the footer has exactly 200 and stays. A rule replaces that distance if it lies
    // between title and body and is wide enough: 2200 of 2400 counts, 1000 does not.
    const CCase cases[] = {
            {"header, body, footer", {{100, 140}, {300, 2600}, {2800, 2840}}, true, true},
            {"footer under a photograph with a light middle",
             {{100, 140}, {300, 700}, {740, 1200}, {1300, 1700}, {1950, 2100}, {2150, 2900}, {3020, 3050}},
             true,
             true,
             {3, 4}},
            {"the same white gaps between text bands",
             {{100, 140}, {300, 700}, {740, 1200}, {1300, 1700}, {1950, 2100}, {2150, 2900}, {3020, 3050}},
             false,
             false},
            {"a heading and a paragraph a blank line apart", {{100, 140}, {200, 600}, {660, 900}}, false, false},
            {"titles around paragraphs set closer", {{100, 140}, {300, 600}, {640, 2600}, {2800, 2840}}, true, true},
            {"a header over paragraphs set as far", {{100, 140}, {300, 600}, {760, 2600}, {2800, 2840}}, false, true},
            {"a last paragraph in the upper half", {{100, 140}, {300, 900}, {1000, 1200}}, true, false},
            {"a header below the upper quarter", {{800, 840}, {1000, 2600}, {2800, 2840}}, false, true},
            {"a header and a footer ruled off from a body spaced as wide",
             {{100, 140}, {300, 600}, {760, 2600}, {2700, 2740}},
             true,
             true,
             {},
             {{100, 150, 2300, 154}, {100, 2650, 2300, 2654}}},
            {"a sloping rule's box reaching into the header's band",
             {{100, 140}, {300, 600}, {760, 2600}, {2700, 2740}},
             true,
             false,
             {},
             {{100, 125, 2300, 170}}},
            {"a heading's underline, short of half the width",
             {{100, 140}, {300, 600}, {760, 2600}, {2700, 2740}},
             false,
             false,
             {},
             {{100, 150, 1100, 154}, {100, 2650, 1100, 2654}}},
            {"a rule between the body's bands, none under the header",
             {{100, 140}, {300, 600}, {760, 2600}, {2700, 2740}},
             false,
             false,
             {},
             {{100, 680, 2300, 684}}},
    };
    for (const CCase& c : cases) {
        coverage = CRXYCCoverage();
        blocks.clear();
        for (const auto& [top, bottom] : c.bands) {
            Add(top, bottom);
        }
        auto bands = Made();
        for (const int k : c.pictures) {
            // The fixture's blocks carry no picture information, so the flag is set on the
            // finished bands.
            bands[k].picture = true;
        }
        std::vector<int> top = CRunningTitlesDocumentModelGenerator::SelectTopBands(bands);
        std::vector<int> bottom = CRunningTitlesDocumentModelGenerator::SelectBottomBands(bands);
        // Both lists must start out filled; otherwise an empty list below would not show that the
        // filter had removed something.
        ASSERT_FALSE(top.empty()) << c.name;
        ASSERT_FALSE(bottom.empty()) << c.name;
        CRunningTitlesDocumentModelGenerator::KeepBandsWhereTitlesStand(bands, CRectangularArea(0, 0, 2400, 3000),
                                                                        c.rules, top, bottom);
        EXPECT_EQ(!top.empty(), c.top) << c.name;
        EXPECT_EQ(!bottom.empty(), c.bottom) << c.name;
    }
}

// A magazine page 2400 wide and 3000 high: a header, a title across the columns, two
// columns whose white around the title is wider than any blank under them; the lines
// at the page's foot are a footer only when they read as one (a page number, smaller
// type) and stand alone beyond a blank.
TEST_F(Bands, ShortLinesAloneAtTheHeadOrFootOfAWidelySpacedBodyAreItsTitles) {
    // The type is passed to the fixture as the block's median object height: 25 for the small
    // lines, 28 for the columns.
    struct CBlockAt {
        int left, top, right, bottom, type;
    };
    struct CCase {
        const char* name;
        std::vector<CBlockAt> head;
        std::vector<CBlockAt> foot;
        // Expected band indexes, from the page's edge inwards: {4, 3} for two footer bands, {0, 1}
        // for two header bands.
        std::vector<int> top, bottom;
    };
    // The header ends 170 above the title, but the title is 200 from the columns, which would ask
    // for 250. It therefore stays as a short line alone at the head, not by its distance.
    const CBlockAt header = {200, 100, 600, 130, 25};
    const CBlockAt number = {2200, 2860, 2230, 2890, 25};
    const CBlockAt running = {200, 2860, 500, 2890, 25};
    // The foot starts 60 below the columns in the first case. The refused feet each miss one
    // condition: type of 28 like the body's, type of 40, a white of only 10, or lines that
    // together reach from 200 to 2300. Two bands at the foot, 2850 to 2875 and 2890 to 2920, are
    // both kept.
    const CCase cases[] = {
            {"a running text and a page number a blank under the columns", {header}, {running, number}, {0}, {3}},
            {"a page number alone", {header}, {number}, {0}, {3}},
            {"a page number over the running text",
             {header},
             {{2200, 2850, 2230, 2875, 25}, {200, 2890, 500, 2920, 25}},
             {0},
             {4, 3}},
            {"a page number over the header, the title a blank below",
             {{2200, 60, 2230, 85, 25}, header},
             {running, number},
             {0, 1},
             {4}},
            {"a short last line in the body's type", {header}, {{200, 2860, 700, 2890, 28}}, {0}, {}},
            {"a page number set in larger type than the body", {header}, {{2200, 2860, 2240, 2910, 40}}, {0}, {}},
            {"a page number only a line's white under the columns", {header}, {{2200, 2810, 2230, 2840, 25}}, {0}, {}},
            {"a footer across the page", {header}, {{200, 2860, 500, 2890, 25}, {700, 2860, 2300, 2890, 25}}, {0}, {}},
    };
    for (const CCase& c : cases) {
        coverage = CRXYCCoverage();
        blocks.clear();
        for (const CBlockAt& b : c.head) {
            AddAt(b.left, b.top, b.right, b.bottom, b.type);
        }
        // The title across the columns and the two columns below are bands 1 and 2 under a single
        // header band, so the foot starts at index 3.
        AddAt(200, 300, 2200, 400, 80);
        AddAt(100, 600, 1150, 2800, 28);
        AddAt(1250, 600, 2300, 2800, 28);
        for (const CBlockAt& b : c.foot) {
            AddAt(b.left, b.top, b.right, b.bottom, b.type);
        }
        const auto bands = Made();
        std::vector<int> top = CRunningTitlesDocumentModelGenerator::SelectTopBands(bands);
        std::vector<int> bottom = CRunningTitlesDocumentModelGenerator::SelectBottomBands(bands);
        CRunningTitlesDocumentModelGenerator::KeepBandsWhereTitlesStand(bands, CRectangularArea(0, 0, 2400, 3000), {},
                                                                        top, bottom);
        EXPECT_EQ(top, c.top) << c.name;
        EXPECT_EQ(bottom, c.bottom) << c.name;
    }
}

// The last rows of a table of figures at the page's foot, each a short line with
// numbers, spaced as one another: none of them is a footer.
TEST_F(Bands, TheLastRowsOfATableAtThePageFootAreNoFooter) {
    AddAt(200, 100, 600, 130, 25);
    AddAt(100, 300, 2300, 2400, 28);
    // Rows of height 30 every 80 pixels leave whites of 50 between them. The last row is no
    // further from its neighbour than the others are, though its short second block looks like a
    // page number.
    for (const int top : {2500, 2580, 2660, 2740}) {
        AddAt(200, top, 600, top + 30, 28);
        AddAt(1000, top, 1040, top + 30, 28);
    }
    const auto bands = Made();
    std::vector<int> top = CRunningTitlesDocumentModelGenerator::SelectTopBands(bands);
    std::vector<int> bottom = CRunningTitlesDocumentModelGenerator::SelectBottomBands(bands);
    CRunningTitlesDocumentModelGenerator::KeepBandsWhereTitlesStand(bands, CRectangularArea(0, 0, 2400, 3000), {}, top,
                                                                    bottom);
    EXPECT_TRUE(bottom.empty());
}

// A title's lines set apart by more than twice their text height: those at the
// page's edge stay the title, the rest are left to the body.
TEST(RunningTitles, ATitleKeepsOnlyItsLinesAtThePageEdge) {
    // Bounds are given as {upper, lower}, and top tells which edge of the page the title belongs
    // to.
    struct CCase {
        const char* name;
        bool top;
        // Each line's upper and lower text bound.
        std::vector<std::pair<int, int>> lines;
        std::vector<int> keptTops;
    };
    const CCase cases[] = {
            {"a caption far over the footer", false, {{2950, 2980}, {3150, 3178}}, {3150}},
            {"a footer of two close lines", false, {{3100, 3128}, {3140, 3168}}, {3100, 3140}},
            {"a footer line a little over twice its height under the other",
             false,
             {{3000, 3028}, {3085, 3113}},
             {3085}},
            {"a header over a line far below it", true, {{120, 150}, {400, 430}}, {120}},
            {"a header of two close lines", true, {{120, 150}, {165, 195}}, {120, 165}},
            {"one line", true, {{120, 150}}, {120}},
    };
    for (const CCase& c : cases) {
        CLineArray lines;
        // Handed over bottom first: the order is the lines' own.
        for (auto it = c.lines.rbegin(); it != c.lines.rend(); ++it) {
            // The lower bound is passed before the upper one, the reverse of the pairs above.
            lines.Add(CLineDocumentModelObject::Create(it->second, it->first, true));
        }
        CRunningTitlesDocumentModelGenerator::KeepLinesAtThePageEdge(lines, c.top);
        std::vector<int> tops;
        for (const CLineDocumentModelObject* line : lines) {
            tops.push_back(line->UpperBound());
        }
        // Comparing the whole list also checks the order: lines handed over from the bottom must
        // come back from the top down.
        EXPECT_EQ(tops, c.keptTops) << c.name;
    }
}

// A header or footer candidate that fails its line check leaves the list where its
// text would fall outside both the kept titles and the body.
TEST(RunningTitles, ACandidateThatFailsBeyondTheBodysEdgeTakesTheListWithIt) {
    using CTitle = CRunningTitlesDocumentModelGenerator::CRunningTitle;
    // Builds a title from its rows alone; its columns are the same in all cases, so only the
    // vertical position decides.
    const auto title = [](int top, int bottom) {
        OxObj::CPtr<CTitle> made = new CTitle;
        made->Rect = CRectangularArea(100, top, 400, bottom);
        made->Quality = 768;
        return CRunningTitlesDocumentModelGenerator::CTitlePtr(made);
    };
    struct CCase {
        const char* name;
        bool top;
        std::vector<std::pair<int, int>> kept;
        std::pair<int, int> failed;
        bool loses;
    };
    // With a header kept at 225 to 274, the body begins below it. A failed candidate at 227 to 266
    // or at 100 to 140 would then belong to neither, so the list is lost. One at 225 to 274 under
    // a header kept at 100 to 140 simply falls to the body. Footers mirror this.
    const CCase cases[] = {
            {"a header number level with the chapter title", true, {{225, 274}}, {227, 266}, true},
            {"a failed header above the kept one", true, {{225, 274}}, {100, 140}, true},
            {"a failed header below the kept one, inside the body", true, {{100, 140}}, {225, 274}, false},
            {"a foot number level with a kept footer", false, {{3267, 3306}}, {3270, 3300}, true},
            {"a failed footer above the kept one, inside the body", false, {{3267, 3306}}, {3100, 3140}, false},
            {"no kept title: the body takes everything", true, {}, {225, 274}, false},
    };
    for (const CCase& c : cases) {
        CRunningTitlesDocumentModelGenerator::CTitleList kept;
        for (const auto& [top, bottom] : c.kept) {
            kept.push_back(title(top, bottom));
        }
        CRunningTitlesDocumentModelGenerator::CTitleList candidates = kept;
        candidates.push_back(title(c.failed.first, c.failed.second));
        EXPECT_EQ(CRunningTitlesDocumentModelGenerator::LosesFailedTitles(candidates, kept, c.top), c.loses) << c.name;
        // When no candidate failed, nothing can be lost.
        EXPECT_FALSE(CRunningTitlesDocumentModelGenerator::LosesFailedTitles(kept, kept, c.top)) << c.name;
    }
}

// The short lines alone at a page's foot, taken for their page number: the number
// failing its line check above the kept footer, inside the body, takes the footer with
// it, where it would leave an ordinary footer list as it is.
TEST(RunningTitles, ShortLinesAtTheEdgeStandOrFallTogether) {
    using CTitle = CRunningTitlesDocumentModelGenerator::CRunningTitle;
    const auto title = [](int left, int top, int right, int bottom) {
        OxObj::CPtr<CTitle> made = new CTitle;
        made->Rect = CRectangularArea(left, top, right, bottom);
        made->Quality = 768;
        return CRunningTitlesDocumentModelGenerator::CTitlePtr(made);
    };
    const auto footer = title(230, 3151, 645, 3184);
    // The number ends at 3139, 12 pixels above the footer's top at 3151, so when it fails it would
    // fall inside the body.
    const auto number = title(2360, 3116, 2377, 3139);
    const auto header = title(170, 150, 320, 185);
    struct CCase {
        const char* name;
        bool top;
        CRunningTitlesDocumentModelGenerator::CTitleList candidates, kept;
        bool edgeLines, loses;
    };
    // The first two cases differ only in edgeLines, which turns one failed line into the loss of
    // the list. With nothing kept there is no list to lose, even for edge lines.
    const CCase cases[] = {
            {"the number fails inside the body: the edge lines go", false, {footer, number}, {footer}, true, true},
            {"the same for an ordinary footer list: it stays", false, {footer, number}, {footer}, false, false},
            {"the footer fails, the number kept: the edge lines go", false, {footer, number}, {number}, true, true},
            {"every edge line kept", false, {footer, number}, {footer, number}, true, false},
            {"a header alone at the top kept", true, {header}, {header}, true, false},
            {"none kept: nothing to lose", false, {footer, number}, {}, true, false},
    };
    for (const CCase& c : cases) {
        EXPECT_EQ(CRunningTitlesDocumentModelGenerator::LosesFailedTitles(c.candidates, c.kept, c.top, c.edgeLines),
                  c.loses)
                << c.name;
    }
}

TEST(RunningTitles, TitlesOfOneKindThatOverlapMergeWithTheProductOfTheirQualities) {
    using CTitle = CRunningTitlesDocumentModelGenerator::CRunningTitle;
    CRunningTitlesDocumentModelGenerator::CTitleList titles;
    // The first and the third rectangle overlap in columns 280 to 300 and rows 110 to 140. The
    // second, far to the right, stands between them in the list, so merging must look beyond
    // direct neighbours.
    for (const CRectangularArea& rect : {CRectangularArea(100, 100, 300, 140), CRectangularArea(900, 100, 1000, 140),
                                         CRectangularArea(280, 110, 500, 150)}) {
        OxObj::CPtr<CTitle> title = new CTitle;
        title->Rect = rect;
        title->Quality = 768;
        titles.push_back(title);
    }
    CRunningTitlesDocumentModelGenerator::MergeTitles(titles);
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[0]->Rect, CRectangularArea(100, 100, 500, 150));
    // 768 x 768 / 1024 = 576: two titles at three quarters each merge into one at nine sixteenths.
    EXPECT_EQ(titles[0]->Quality, 576);
    EXPECT_EQ(titles[1]->Rect, CRectangularArea(900, 100, 1000, 140));
}

TEST(RunningTitles, ARecognisedWordReadsAsAPageNumberByItsTypeOrItsDigits) {
    struct Case {
        int type;
        const char16_t* text;
        bool number;
    };
    // For type 0 the digits decide: two of three in "x12" are enough, one of three in "ab1" is
    // not. Types 4 and 8 count as numbers without any digit, as "iv" and "-" show.
    for (const Case c : {Case{0, u"127", true}, Case{0, u"x12", true}, Case{0, u"ab1", false}, Case{4, u"iv", true},
                         Case{8, u"-", true}, Case{1, u"Chapter", false}}) {
        EXPECT_EQ(CRunningTitlesDocumentModelGenerator::ReadsAsPageNumber(c.type, OxObj::CUnicodeString(c.text)),
                  c.number);
    }
    // A number is rated over [-100, -40], other text over [-50, 10].
    EXPECT_EQ(CRunningTitlesDocumentModelGenerator::RatePageNumberText(true, -40), 1024);
    // -70 is halfway through the number range, hence 512. The text range lies 50 higher, so a
    // score of -40 that is perfect for a number earns other text only 10 / 60.
    EXPECT_EQ(CRunningTitlesDocumentModelGenerator::RatePageNumberText(true, -70), 512);
    EXPECT_EQ(CRunningTitlesDocumentModelGenerator::RatePageNumberText(false, -40), CQuality::FromRatio(10, 60));
}

TEST(RunningTitles, TitleObjectsAreOrderedLeftToRightAndStackedOnesTopDown) {
    OxObj::CPointerArray<CRunningTitleDocumentModelObject> titles;
    titles.Add(CRunningTitleDocumentModelObject::Create(CRectangularArea(1500, 100, 1900, 140)));
    titles.Add(CRunningTitleDocumentModelObject::Create(CRectangularArea(120, 160, 600, 200)));
    titles.Add(CRunningTitleDocumentModelObject::Create(CRectangularArea(100, 100, 500, 140)));
    OxObj::CArray<CRunningTitleDocumentModelObject*> ordered;
    CRunningTitlesPageInstance::OrderTitleObjects(titles, ordered);
    ASSERT_EQ(ordered.Size(), 3);
    // The objects at 100 to 500 and 120 to 600 share columns, so they count as stacked and go top
    // down. The object at 1500 comes last, although its top of 100 is above the 160 of the second.
    EXPECT_EQ(ordered[0], titles[2]);
    EXPECT_EQ(ordered[1], titles[1]);
    EXPECT_EQ(ordered[2], titles[0]);
}

// ---- table of contents

TEST(TableOfContentsPage, TheContentsQualityHasAFloorOfAQuarterTimesTheColumn) {
    // The first argument is the contents quality and the second the column's: contents of 0 still
    // leave 256 with a full column.
    EXPECT_EQ(CTableOfContentsPageInstance::CombineQualities(0, 1024), 256);
    EXPECT_EQ(CTableOfContentsPageInstance::CombineQualities(1024, 1024), 1024);
    // Contents of 512 are lifted to 512 + 256 - 128 = 640, where 128 is the product 512 x 256 /
    // 1024. The column's 512 then halves this to 320.
    EXPECT_EQ(CTableOfContentsPageInstance::CombineQualities(512, 512), (512 + 256 - 128) / 2);
}

} // namespace
