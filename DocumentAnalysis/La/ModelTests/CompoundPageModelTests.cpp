// The compound-page model over pages of object words with a block tree: its search
// states (the page-area tree), its nested searches read by scripted body models that
// count how often they run, and its qualities over scripted part readings.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Models/Search/LayoutDocumentModelGenerator.h"
#include "Models/SingleColumn/SingleColumnDocumentModel.h"
#include "Models/SpecialPages/CompoundPageDocumentModelGenerator.h"
#include "Page/Interpretation/PictureDocumentModelObject.h"
#include "Stages/BlockSplitting/RXYCBlock.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "TestSupport/ScriptedModels.h"
#include "Tests/ModelObjectFixtures.h"
#include "Tests/RXYCTestPage.h"
#include "Tests/TextColumnServiceDoubles.h"

namespace {

using CPageArea = CCompoundPageDocumentModelGenerator::CPageArea;

Rgn::CRegion RegionOf(int left, int top, int right, int bottom) {
    return Rgn::CRegion(OxObj::CRect(left, top, right, bottom));
}

// A part reading with one text block over its region's rectangle (none when empty).
CScriptedPartReading* PartReading(CImagesAndObjectsStore* store, const OxObj::CRect& rect, int quality = 700,
                                  bool empty = false) {
    // An empty part keeps its rectangle as its region and lacks only the block, so the quality
    // checks can still place it beside other parts. The 30 is the text height by which the gap
    // between parts is judged.
    auto* reading = new CScriptedPartReading(store, rect, 30);
    reading->SetScriptedQuality(quality);
    if (!empty) {
        reading->Blocks->AddBlock(new CFoundBlock(Rgn::CRegion(rect), FBK_Text));
    }
    return reading;
}

// A body model that reads its whole region as one part of a fixed quality and counts
// the searches that create it.
struct CScriptedBody {
    // The registry calls a creator without arguments, so a test cannot hand anything to the
    // generators a nested search makes. These function-level statics are the channel between the
    // two.
    static int& Searches() {
        static int count = 0;
        return count;
    }
    static int& Quality() {
        static int quality = 800;
        return quality;
    }
    // The region rectangle and mask of every search, in order.
    static std::vector<std::pair<std::string, std::uint32_t>>& Searched() {
        static std::vector<std::pair<std::string, std::uint32_t>> searched;
        return searched;
    }
};

// Each search that creates this generator leaves one record and gets one reading. The record is
// made at initialization, so a search counts even when its reading is later refused for low
// quality.
class CScriptedBodyGenerator : public CDocumentModelGenerator {
protected:
    void Initialize() override {
        CScriptedBody::Searches()++;
        const OxObj::CRect rect = Context().Region.GetBoundingRect();
        CScriptedBody::Searched().emplace_back(std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
                                                       std::to_string(rect.right) + "," + std::to_string(rect.bottom),
                                               Context().AllowedModels);
    }
    CDocumentModelInstancePtr GenerateNextInstance() override {
        // Stopping before the return makes this reading the last one, so the generator does not
        // offer the same region again.
        Stop();
        return PartReading(Context().Store, Context().Region.GetBoundingRect(), CScriptedBody::Quality());
    }
    // The bound stays at the maximum whatever quality the test scripts, so it gives a search no
    // reason to pass this model by.
    CQuality GetQualityUpperBound() const override { return CQuality::Maximum; }
};

// Puts the scripted body in place of the single-column model for one test. The statics outlive a
// test, hence the reset here. Tests declare the scope first, so that it is destroyed last and the
// model stays registered while the generator lives.
class CScriptedBodyScope {
public:
    CScriptedBodyScope() {
        CScriptedBody::Searches() = 0;
        CScriptedBody::Quality() = 800;
        CScriptedBody::Searched().clear();
        RegisterDocumentModelGenerator(
                SingleColumn, [] { return static_cast<CDocumentModelGenerator*>(new CScriptedBodyGenerator); });
    }
    ~CScriptedBodyScope() { UnregisterDocumentModelGenerator(SingleColumn); }
};

// The generator with its context over the page (the block tree may be none).
std::unique_ptr<CCompoundPageDocumentModelGenerator> StartGenerator(CRXYCTestPage& page, CRXYCPage* tree,
                                                                    const Rgn::CRegion& region = WholePage()) {
    CDocumentModelContext context;
    context.Region = region;
    context.Page = tree;
    context.Store = page.store.Get();
    // The model's own bit is taken out of the mask, so the searches inside a section are not
    // offered the compound page again.
    context.AllowedModels = DefaultDocumentModelMask & ~CompoundPage;
    auto generator = std::make_unique<CCompoundPageDocumentModelGenerator>();
    // The context holds plain pointers to the tree and the store. Callers therefore declare the
    // page and the tree before the generator, so that both outlive it.
    generator->InitOnce(context, nullptr);
    return generator;
}

// Every proposal of the generator until it has none.
std::vector<CDocumentModelInstancePtr> AllProposals(CCompoundPageDocumentModelGenerator& generator) {
    std::vector<CDocumentModelInstancePtr> proposals;
    // A null instance marks the end. The order of the proposals is kept, because one test looks at
    // the first of them in detail.
    for (CDocumentModelInstancePtr next = generator.GetNextInstance(); !next.IsNull();
         next = generator.GetNextInstance()) {
        proposals.push_back(next);
    }
    return proposals;
}

} // namespace

TEST(CompoundPageArea, ACopySharesReadingsButNotCoveragesAndKeepsItsCursorsInPlace) {
    CRXYCTestPage page;
    OxObj::CPtr<CRXYCPage> tree = page.Page();
    page.Column(200, 200, 2200, 3);
    // The root has the children upper and lower, and lower has left and right. In pre-order that
    // is root, upper, lower, left, right, with upper, left and right as the leaves.
    auto root = std::make_unique<CPageArea>(WholePage());
    auto* upper = new CPageArea(RegionOf(0, 0, 2480, 1000), CCompoundPageDocumentModelGenerator::AK_Body);
    auto* lower = new CPageArea(RegionOf(0, 1200, 2480, 3508));
    auto* left = new CPageArea(RegionOf(0, 1200, 1200, 3508));
    auto* right = new CPageArea(RegionOf(1300, 1200, 2480, 3508));
    root->AddLast(upper);
    root->AddLast(lower);
    lower->AddLast(left);
    lower->AddLast(right);
    CDocumentModelInstancePtr reading(PartReading(page.store.Get(), OxObj::CRect(0, 0, 2480, 1000)));
    upper->SetInstance(reading.Get());
    // GetCoverage hands its result to the caller, and the area takes it over here. A coverage thus
    // has a single owner, which is why the copy starts without one.
    lower->SetCoverage(tree->GetCoverage(lower->Region(), CQuality::Level(768)));
    ASSERT_NE(lower->Coverage(), nullptr);
    root->SplitQuality = 600;
    // The cursors are pointers into this very tree, one to a grandchild and one to a child. A copy
    // that took the bare pointers would go on walking the source's nodes.
    root->PartitionCursor = right;
    root->SearchCursor = lower;

    std::unique_ptr<CPageArea> copy(root->CopyState());
    EXPECT_EQ(copy->SplitQuality, 600);
    CPageArea* copiedUpper = copy->First();
    CPageArea* copiedLower = copiedUpper->Next();
    // The same instance is expected, not an equal one: states that share an area also share its
    // reading and need no second search.
    EXPECT_EQ(copiedUpper->Instance(), reading.Get());
    EXPECT_EQ(copiedUpper->Kind(), CCompoundPageDocumentModelGenerator::AK_Body);
    EXPECT_EQ(copiedLower->Coverage(), nullptr);
    EXPECT_TRUE(copiedLower->Region().IsEqual(lower->Region()));
    // The copy's cursor has to point to the node at the same place, which for the source's right
    // area is the last child of the copied lower area.
    EXPECT_EQ(copy->PartitionCursor, copiedLower->Last());
    EXPECT_EQ(copy->SearchCursor, copiedLower);
    // The pre-order walk visits the copy as the source.
    std::vector<CPageArea*> leaves;
    copy->CollectLeaves(leaves);
    ASSERT_EQ(leaves.size(), 3u);
    EXPECT_TRUE(leaves[2]->Region().IsEqual(right->Region()));
    // The right area is the last node, so the walk climbs to the root, finds no further sibling
    // and ends with null.
    EXPECT_EQ(right->NextInPreOrder(), nullptr);
    EXPECT_EQ(upper->NextInPreOrder(), lower);
    EXPECT_EQ(lower->NextInPreOrder(), left);
    EXPECT_EQ(left->NextInPreOrder(), right);
}

TEST(CompoundPageArea, AnAreaWithAReadingIsFixed) {
    CRXYCTestPage page;
    CPageArea area(RegionOf(0, 0, 100, 100));
    CDocumentModelInstancePtr reading(PartReading(page.store.Get(), OxObj::CRect(0, 0, 100, 100)));
    area.SetInstance(reading.Get());
    // Once an area has its reading, its kind, region and garbage blocks are what that reading was
    // made from. Changing one of them would leave the two at odds, so every setter reports an
    // internal error.
    EXPECT_EQ(InternalErrorSourceOf([&] { area.SetKind(3); }), "CompoundPageArea");
    EXPECT_EQ(InternalErrorSourceOf([&] { area.SetRegion(RegionOf(0, 0, 50, 50)); }), "CompoundPageArea");
    // Even setting the very same reading a second time is refused.
    EXPECT_EQ(InternalErrorSourceOf([&] { area.SetInstance(reading.Get()); }), "CompoundPageArea");
    EXPECT_EQ(InternalErrorSourceOf([&] { area.SetGarbageBlocks(OxObj::CArray<CRXYCBlock*>()); }), "CompoundPageArea");
}

TEST(CompoundPageArea, TheBoundIsTheAreaWeightedMeanWithUnreadLeavesAtTheMaximum) {
    CRXYCTestPage page;
    // The areas are 100 x 100 above and 100 x 300 below, which gives the weights 1 and 3. With
    // only the upper part read at 400, the bound is (400 + 3072) / 4 = 868.
    CPageArea root(RegionOf(0, 0, 100, 400));
    auto* top = new CPageArea(RegionOf(0, 0, 100, 100));
    auto* bottom = new CPageArea(RegionOf(0, 100, 100, 400));
    root.AddLast(top);
    root.AddLast(bottom);
    top->SetInstance(PartReading(page.store.Get(), OxObj::CRect(0, 0, 100, 100), 400));
    // The unread lower three quarters count at the maximum.
    EXPECT_EQ(root.GetQualityBound(), (400 * 1 + 1024 * 3) / 4);
    bottom->SetInstance(PartReading(page.store.Get(), OxObj::CRect(0, 100, 100, 400), 800));
    // With both parts read nothing is estimated any more, and the bound falls from 868 to (400 +
    // 2400) / 4 = 700.
    EXPECT_EQ(root.GetQualityBound(), (400 * 1 + 800 * 3) / 4);
    root.SplitQuality = 512;
    // The key weighs the bound eight to one against the split quality: (5600 + 512) / 9 = 679,
    // rounded down.
    EXPECT_EQ(root.GetKey(), (700 * 8 + 512) / 9);
}

TEST(CompoundPageGenerator, WithoutABlockTreeNothingIsProposedAndTheSizesStayDefault) {
    CRXYCTestPage page;
    // The page does hold text, so it is the missing tree alone that keeps the generator from
    // proposing anything.
    page.Column(200, 200, 2200, 10);
    std::unique_ptr<CCompoundPageDocumentModelGenerator> generator = StartGenerator(page, nullptr);
    EXPECT_EQ(generator->GetFirstSize(), 50); // 12 points at 300 dpi
    EXPECT_EQ(generator->GetSecondSize(), 33);
    // The bound is at its maximum until the first request. Once that request finds nothing it
    // drops to 0, which tells a search that no more can come from this generator.
    EXPECT_EQ(generator->CurrentUpperBound(), 1024);
    EXPECT_TRUE(generator->GetNextInstance().IsNull());
    EXPECT_EQ(generator->CurrentUpperBound(), 0);
}

TEST(CompoundPageGenerator, APlainColumnIsNeverProposedAsACompoundPage) {
    CScriptedBodyScope body;
    CRXYCTestPage page;
    page.Column(300, 300, 2100, 50);
    OxObj::CPtr<CRXYCPage> tree = page.Page();
    std::unique_ptr<CCompoundPageDocumentModelGenerator> generator = StartGenerator(page, tree.Get());
    EXPECT_TRUE(AllProposals(*generator).empty());
    // The page is turned down before any section is read, so a plain column costs no nested
    // search.
    EXPECT_EQ(CScriptedBody::Searches(), 0);
}

TEST(CompoundPageGenerator, BandsApartAreReadAsSectionsFromTopToBottom) {
    CScriptedBodyScope body;
    CRXYCTestPage page;
    // The numbers are left, top, right and line count, with a seed to vary the words. Lines are 30
    // high every 50 rows, so the title covers 200 to 280, the columns 600 to 2080, and the note
    // starts at 2900.
    page.Column(600, 200, 1900, 2);      // title band
    page.Column(200, 600, 1200, 30, 3);  // left column
    page.Column(1300, 600, 2280, 30, 7); // right column
    page.Column(200, 2900, 2280, 4, 11); // note
    OxObj::CPtr<CRXYCPage> tree = page.Page();
    std::unique_ptr<CCompoundPageDocumentModelGenerator> generator = StartGenerator(page, tree.Get());
    const std::vector<CDocumentModelInstancePtr> proposals = AllProposals(*generator);
    ASSERT_FALSE(proposals.empty());
    auto* compound = dynamic_cast<CCompoundPageDocumentModelInstance*>(proposals.front().Get());
    ASSERT_NE(compound, nullptr);
    // Four pieces of text give three sections, because the two columns share their rows and no
    // horizontal cut can part them.
    ASSERT_EQ(compound->GetSectionCount(), 3);
    const OxObj::CRect title = compound->GetSection(0)->GetRegion().GetBoundingRect();
    const OxObj::CRect columns = compound->GetSection(1)->GetRegion().GetBoundingRect();
    const OxObj::CRect note = compound->GetSection(2)->GetRegion().GetBoundingRect();
    // The edges are checked as ranges: a section has to hold its text and stay clear of its
    // neighbours, but may end anywhere in the gap.
    EXPECT_LE(title.top, 200);
    EXPECT_GE(title.bottom, 280);
    EXPECT_LE(title.bottom, 600);
    EXPECT_LE(columns.top, 600);
    EXPECT_GE(columns.bottom, 600 + 29 * 50 + 30);
    EXPECT_LE(columns.bottom, 2900);
    EXPECT_LE(note.top, 2900);
    // The gaps between the sections belong to no part; the result holds the parts' blocks in order.
    EXPECT_LE(title.bottom, columns.top);
    EXPECT_LE(columns.bottom, note.top);
    OxObj::CPtr<CDocumentAnalysisResult> result = compound->GetResult();
    // A scripted part reading gives one block, so the count of blocks equals the count of
    // sections.
    ASSERT_EQ(result->GetBlockCount(), 3);
    EXPECT_LT(result->GetBlock(0)->GetRect().Top, result->GetBlock(1)->GetRect().Top);
    EXPECT_LT(result->GetBlock(1)->GetRect().Top, result->GetBlock(2)->GetRect().Top);
    // This strip runs the full page width from the end of the title section to the start of the
    // columns, and none of the page's objects region may reach into it.
    EXPECT_FALSE(compound->ObjectsRegion().IntersectsRect(OxObj::CRect(0, title.bottom, 2480, columns.top)));
    EXPECT_GT(compound->GetQuality(), 0);
}

namespace {

// Body models that read a band one line high (under 100 pixels) as one column at a
// quality under every threshold, and every band as columns at a fixed quality.
class CLowBandColumnGenerator : public CDocumentModelGenerator {
protected:
    void Initialize() override {}
    CDocumentModelInstancePtr GenerateNextInstance() override {
        Stop();
        const OxObj::CRect rect = Context().Region.GetBoundingRect();
        // Two lines at a pitch of 50 are 80 high, so a tight band around two-line captions also
        // falls under the limit and gets 400.
        return PartReading(Context().Store, rect, rect.Height() < 100 ? 400 : 800);
    }
    CQuality GetQualityUpperBound() const override { return CQuality::Maximum; }
};

class CColumnsGenerator : public CDocumentModelGenerator {
protected:
    void Initialize() override {}
    CDocumentModelInstancePtr GenerateNextInstance() override {
        Stop();
        // At 600 this model loses to the single column's 800 on taller bands but beats its 400 on
        // low ones. A low row can therefore become a section only when it is tried as columns.
        return PartReading(Context().Store, Context().Region.GetBoundingRect(), 600);
    }
    CQuality GetQualityUpperBound() const override { return CQuality::Maximum; }
};

// Both models have to be registered together, since the test depends on which of them is allowed
// to read a low band.
class CLowBandModelsScope {
public:
    CLowBandModelsScope() {
        RegisterDocumentModelGenerator(
                SingleColumn, [] { return static_cast<CDocumentModelGenerator*>(new CLowBandColumnGenerator); });
        RegisterDocumentModelGenerator(MultyColumn,
                                       [] { return static_cast<CDocumentModelGenerator*>(new CColumnsGenerator); });
    }
    ~CLowBandModelsScope() {
        UnregisterDocumentModelGenerator(MultyColumn);
        UnregisterDocumentModelGenerator(SingleColumn);
    }
};

} // namespace

TEST(CompoundPageGenerator, ARowOfLowCaptionsIsReadAsColumnsAndALineAcrossIsNot) {
    const struct {
        const char* what;
        std::vector<std::pair<int, int>> row;
        int top;
        bool read;
        int lines = 1;
        bool speck = false;
    } cases[] = {
            {"three captions apart, as under three pictures in a row",
             {{200, 560}, {900, 1200}, {1600, 1980}},
             1100,
             true},
            {"three captions apart, each run on to a second line",
             {{200, 560}, {900, 1200}, {1600, 1980}},
             1100,
             true,
             2},
            {"one line across the page", {{200, 2280}}, 1100, false},
            {"two lines across the page", {{200, 2280}}, 1100, false, 2},
            {"two words a word gap apart", {{200, 560}, {580, 900}}, 1100, false},
            {"a line of wide word spaces, a speck far beside it", {{200, 560}, {600, 900}}, 1100, false, 1, true},
    };
    // The captions stand 340 and 400 apart, the words of the negative cases only 20 and 40. The
    // row lies between a text that ends at 980 and another that starts at 1400, so it is a band of
    // its own in every case and only its inner gaps decide.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CLowBandModelsScope models;
        CRXYCTestPage page;
        page.Column(200, 400, 2280, 12);
        for (size_t i = 0; i < c.row.size(); i++) {
            page.Column(c.row[i].first, c.top, c.row[i].second, c.lines, static_cast<int>(i));
        }
        if (c.speck) {
            // The speck is 6 by 6 pixels, on the rows of the line and 1100 to the right of its
            // last word. A gap that wide must not count when there is only a speck beyond it.
            page.Word(CRectangularArea(2000, c.top + 10, 2006, c.top + 16));
        }
        page.Column(200, 1400, 2280, 30, 5);
        OxObj::CPtr<CRXYCPage> tree = page.Page();
        std::unique_ptr<CCompoundPageDocumentModelGenerator> generator = StartGenerator(page, tree.Get());
        bool rowIsASection = false;
        for (const CDocumentModelInstancePtr& proposal : AllProposals(*generator)) {
            auto* compound = dynamic_cast<CCompoundPageDocumentModelInstance*>(proposal.Get());
            // Whatever this generator proposes has to be a compound page, also when the row is not
            // split off.
            ASSERT_NE(compound, nullptr);
            for (int i = 0; i < compound->GetSectionCount(); i++) {
                const OxObj::CRect section = compound->GetSection(i)->GetRegion().GetBoundingRect();
                // The window runs from 100 above the row to 150 below its top, here 1000 to 1250.
                // A section that also holds the text above or below reaches beyond it and does not
                // match. One matching section in any proposal is enough.
                rowIsASection = rowIsASection || (section.top >= c.top - 100 && section.bottom <= c.top + 150);
            }
        }
        EXPECT_EQ(rowIsASection, c.read);
    }
}

TEST(CompoundPageGenerator, TwoStatesReachingTheSameSectionSearchItOnce) {
    CScriptedBodyScope body;
    CRXYCTestPage page;
    page.Column(600, 200, 1900, 2);
    page.Column(200, 600, 2280, 30, 3);
    // Two notes closer than a clear split: only the finer, doubtful section list cuts
    // them apart, so it becomes an alternative state that searches its sections at once.
    page.Column(200, 2300, 2280, 4, 11);
    // The first note ends at 2300 + 3 x 50 + 30 = 2480, so only 80 rows lie between the two notes,
    // against 220 between the body and the first note.
    page.Column(200, 2560, 2280, 4, 13);
    OxObj::CPtr<CRXYCPage> tree = page.Page();
    std::unique_ptr<CCompoundPageDocumentModelGenerator> generator = StartGenerator(page, tree.Get());
    EXPECT_FALSE(AllProposals(*generator).empty());
    const auto& searched = CScriptedBody::Searched();
    for (size_t i = 0; i < searched.size(); i++) {
        // Two records are equal when rectangle and model mask agree. The threshold is not
        // recorded, so a second search of a section at another threshold would show up here as
        // well.
        for (size_t j = i + 1; j < searched.size(); j++) {
            EXPECT_FALSE(searched[i] == searched[j]) << searched[i].first << " searched twice";
        }
    }
    // Every search the generator counts has created the scripted body exactly once, so the two
    // independent counts have to agree.
    EXPECT_EQ(generator->GetNestedSearchCount(), static_cast<int>(searched.size()));
    // More requests than searches means that at least one section was answered from memory;
    // without this check the test would also pass if no two states ever met.
    EXPECT_GT(generator->GetNestedSearchRequestCount(), generator->GetNestedSearchCount());
}

TEST(CompoundPageGenerator, ANestedSearchRunsOncePerRegionMaskAndThreshold) {
    CScriptedBodyScope body;
    CRXYCTestPage page;
    // Nested searches work without a block tree, so the requests can be made directly and no state
    // search adds to the counts.
    std::unique_ptr<CCompoundPageDocumentModelGenerator> generator = StartGenerator(page, nullptr);
    const Rgn::CRegion band = RegionOf(0, 100, 2480, 900);
    CDocumentModelInstancePtr first = generator->RunNestedSearch(band, false, SingleColumn, CQuality::Level(512));
    CDocumentModelInstancePtr again = generator->RunNestedSearch(band, false, SingleColumn, CQuality::Level(512));
    ASSERT_FALSE(first.IsNull());
    // The second request has to return the stored instance itself, not a new reading that looks
    // the same.
    EXPECT_EQ(first.Get(), again.Get());
    EXPECT_EQ(CScriptedBody::Searches(), 1);
    // Another threshold or another region is another search.
    generator->RunNestedSearch(band, false, SingleColumn, CQuality::Level(614));
    // One more pixel row already makes a different region, and with it a new search: one search so
    // far, plus the other threshold, plus this one gives 3.
    generator->RunNestedSearch(RegionOf(0, 100, 2480, 901), false, SingleColumn, CQuality::Level(512));
    EXPECT_EQ(CScriptedBody::Searches(), 3);
    EXPECT_EQ(generator->GetNestedSearchCount(), 3);
    // A reading below the threshold is remembered as none.
    CScriptedBody::Quality() = 300;
    const Rgn::CRegion weak = RegionOf(0, 1000, 2480, 1500);
    EXPECT_TRUE(generator->RunNestedSearch(weak, false, SingleColumn, CQuality::Level(512)).IsNull());
    // The stored answer is null, so the memory has to tell a search that found nothing from one
    // that has not been made. If it mixed them up, this second request would raise the count to 5.
    EXPECT_TRUE(generator->RunNestedSearch(weak, false, SingleColumn, CQuality::Level(512)).IsNull());
    EXPECT_EQ(CScriptedBody::Searches(), 4);
    // Many keys stay findable after the index grows.
    CScriptedBody::Quality() = 800;
    // The regions are 100 high and each starts one row below the last, so the 80 keys differ
    // although the regions overlap almost completely.
    for (int i = 0; i < 80; i++) {
        generator->RunNestedSearch(RegionOf(0, 2000 + i, 2480, 2100 + i), false, SingleColumn, CQuality::Level(512));
    }
    for (int i = 0; i < 80; i++) {
        generator->RunNestedSearch(RegionOf(0, 2000 + i, 2480, 2100 + i), false, SingleColumn, CQuality::Level(512));
    }
    // The first loop adds 80 searches to the 4 made before; the second loop asks for the same
    // regions and adds none.
    EXPECT_EQ(CScriptedBody::Searches(), 84);
}

TEST(CompoundPageSections, EdgesMoveOutOnlyToRulesPairedOnOneLineWithARuleAcrossTheSection) {
    // Sections 200..600, 1000..1600 and 2000..2400; text height 50. A rule across the
    // middle section (at 1500) pairs with rules of its list in the gaps whose ends match.
    struct CRule {
        int left, top, right, bottom;
        bool dotted;
    };
    // This rule lies inside the middle section and serves as the inner half of most pairs. Its
    // partner has to lie in a gap next to the section, have matching ends and come from the same
    // list, solid or dotted.
    const CRule across{300, 1500, 2000, 1504, false};
    // With a partner at 800 to 804 in the gap above, the middle section's top moves from 1000 to
    // 800, the rule's upper edge. With one at 1800 to 1804 in the gap below, its bottom moves from
    // 1600 to 1804, the lower edge. In both cases the rule ends up inside the section.
    const struct {
        const char* what;
        // Ends that are 10 off (310 to 2010 against 300 to 2000) still match, while a right end 50
        // off does not. Rules at 1050 and 920 are only 130 apart, too close to be a pair at a text
        // height of 50.
        std::vector<CRule> rules;
        int contextRight;
        int top;
        int bottom;
        // The upper section changes in the last case only. Its own rule at 400 pairs with the one
        // at 900, so its bottom goes to 904. The rule at 800 then lies inside the upper section
        // and can no longer raise the middle one, whose top stays at 1000.
        int upperBottom = 600;
    } cases[] = {
            {"a pair moves the top", {across, {300, 800, 2000, 804, false}}, 2480, 800, 1600},
            {"the highest of two pairs",
             {across, {310, 700, 2010, 704, false}, {300, 800, 2000, 804, false}},
             2480,
             700,
             1600},
            {"a pair moves the bottom",
             {{300, 1100, 2000, 1104, false}, {300, 1800, 2000, 1804, false}},
             2480,
             1000,
             1804},
            {"a dotted pair", {{300, 1500, 2000, 1504, true}, {300, 800, 2000, 804, true}}, 2480, 800, 1600},
            {"a lone rule", {{300, 800, 2000, 804, false}}, 2480, 1000, 1600},
            {"ends apart", {across, {300, 800, 1950, 804, false}}, 2480, 1000, 1600},
            {"too close across", {{300, 1050, 2000, 1054, false}, {300, 920, 2000, 924, false}}, 2480, 1000, 1600},
            {"of another list", {across, {300, 800, 2000, 804, true}}, 2480, 1000, 1600},
            {"its partner not across the section",
             {{300, 1700, 2000, 1704, false}, {300, 800, 2000, 804, false}},
             2480,
             1000,
             1600},
            {"outside the context region",
             {{2100, 1500, 2400, 1504, false}, {2100, 800, 2400, 804, false}},
             2000,
             1000,
             1600},
            {"beyond the section above", {across, {300, 500, 2000, 504, false}}, 2480, 1000, 1600},
            // The section above reaches down to its own pair first; the rules above the
            // new bottom are no longer between the two.
            {"beyond the new bottom above",
             {across, {300, 400, 2000, 404, false}, {300, 900, 2000, 904, false}, {300, 800, 2000, 804, false}},
             2480,
             1000,
             1600,
             904},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        CRXYCTestPage page;
        for (const CRule& rule : test.rules) {
            const CRectangularArea rect(rule.left, rule.top, rule.right, rule.bottom);
            // Dotted and solid rules are returned as different pointer types, so one branch is
            // cast to their common base to let the conditional expression compile. Only the effect
            // on the page matters.
            rule.dotted ? static_cast<CImageObject*>(page.Dotted(rect)) : page.Rule(rect);
        }
        std::unique_ptr<CCompoundPageDocumentModelGenerator> generator =
                StartGenerator(page, nullptr, RegionOf(0, 0, test.contextRight, CRXYCTestPage::Height));
        // Only the top and bottom edges are filled in; the sections hold no blocks, so the rules
        // alone decide where an edge goes.
        std::vector<CCompoundPageDocumentModelGenerator::CSection> sections(3);
        const std::pair<int, int> bands[] = {{200, 600}, {1000, 1600}, {2000, 2400}};
        for (size_t i = 0; i < sections.size(); i++) {
            sections[i].top = bands[i].first;
            sections[i].bottom = bands[i].second;
        }
        generator->ExpandToSeparatorLines(sections, 0, CRXYCTestPage::Height, 50);
        EXPECT_EQ(sections[1].top, test.top);
        EXPECT_EQ(sections[1].bottom, test.bottom);
        // The outer edges at 200 and 2400 and the top of the last section stay put in every case,
        // also when the middle section grows toward them.
        EXPECT_EQ(sections[0].top, 200);
        EXPECT_EQ(sections[0].bottom, test.upperBottom);
        EXPECT_EQ(sections[2].top, 2000);
        EXPECT_EQ(sections[2].bottom, 2400);
    }
}

TEST(CompoundPageQuality, SeparationOfPartsSideBySideAndStacked) {
    CRXYCTestPage page;
    std::unique_ptr<CCompoundPageDocumentModelGenerator> generator = StartGenerator(page, nullptr);
    CImagesAndObjectsStore* store = page.store.Get();
    // Text height 30: side by side, a gap of 120 or more is a clean split, touching parts none.
    CDocumentModelInstancePtr left(PartReading(store, OxObj::CRect(0, 0, 1000, 2000), 800));
    CDocumentModelInstancePtr apart(PartReading(store, OxObj::CRect(1120, 0, 2000, 2000), 800));
    CDocumentModelInstancePtr touching(PartReading(store, OxObj::CRect(1000, 0, 2000, 2000), 800));
    // The parts' mean weighs eight ninths and the separation one ninth. The gap of 120 is four
    // text heights and earns the full 1024, so the result is 711 + 113 = 824.
    EXPECT_EQ(generator->CalculateCompoundQuality({left.Get(), apart.Get()}), 800 * 8 / 9 + 1024 / 9);
    // Parts that touch earn no separation, which leaves 711. The ninth is lost, not shared out to
    // the parts.
    EXPECT_EQ(generator->CalculateCompoundQuality({left.Get(), touching.Get()}), 800 * 8 / 9);

    // Stacked closer than the line span and aligned: no split at all; only a dividing
    // rule (a quarter) or misalignment (another quarter) could raise it, never to 512.
    CDocumentModelInstancePtr top(PartReading(store, OxObj::CRect(0, 0, 2000, 500)));
    CDocumentModelInstancePtr close(PartReading(store, OxObj::CRect(0, 510, 2000, 1000)));
    CDocumentModelInstancePtr far(PartReading(store, OxObj::CRect(0, 700, 2000, 1000)));
    // The gap is 10 rows against a line span of 33, while the far part below lies 200 rows away,
    // four times the text height.
    EXPECT_EQ(generator->GetStackedQuality(*top, *close, 50, 33), 0);
    EXPECT_EQ(generator->GetStackedQuality(*top, *far, 50, 33), 1024);
    // A rule between the parts raises a weak split; a rule running down through the gap lowers a clear one.
    page.Rule(CRectangularArea(0, 503, 2000, 507));
    // The rule fills rows 503 to 507 of the gap from 500 to 510 and adds a quarter of 1024.
    EXPECT_EQ(generator->GetStackedQuality(*top, *close, 50, 33), 256);
    // Rules stay on the page once added, so the checks that need a bare gap had to come first.
    // This one runs from row 300 to 900, through the whole gap between 500 and 700 and into both
    // parts, which suggests that they belong together.
    page.Rule(CRectangularArea(1000, 300, 1004, 900));
    EXPECT_LT(generator->GetStackedQuality(*top, *far, 50, 33), 1024);

    // An empty part counts against the page and takes part in no separation.
    CDocumentModelInstancePtr empty(PartReading(store, OxObj::CRect(1000, 0, 2000, 2000), 800, true));
    // The empty part touches the left one, yet the separation counts in full because the left part
    // has no neighbour with content. The result of 824 is then halved, as one of two parts of
    // equal size is empty.
    EXPECT_EQ(generator->CalculateCompoundQuality({left.Get(), empty.Get()}),
              CQuality::Product(800 * 8 / 9 + 1024 / 9, 512));
    CDocumentModelInstancePtr otherEmpty(PartReading(store, OxObj::CRect(0, 0, 1000, 2000), 800, true));
    // With no content in any part there is nothing to average, and the quality is 0 rather than
    // that of the empty readings.
    EXPECT_EQ(generator->CalculateCompoundQuality({otherEmpty.Get(), empty.Get()}), 0);
}

TEST(CompoundPageQuality, AScalesFiguresAmongLoneLabelsSetNoSpacingForTheirBand) {
    // A band of charts (300..780) over a row of captions (920..955), 140 apart. Five
    // figures stacked 100 apart (a scale, 70 between them) are the only block of the
    // band with a line spacing. Beside lone labels holding more of the band's letters
    // they are no spacing of the band, and the captions stand apart; where the spaced
    // block holds most of the letters (a form's labels over their fields) its spacing
    // keeps the two together.
    for (const bool mostlyLoneLabels : {true, false}) {
        SCOPED_TRACE(mostlyLoneLabels ? "lone labels beside the scale" : "the spaced labels hold most letters");
        CRXYCTestPage page;
        std::unique_ptr<CCompoundPageDocumentModelGenerator> generator = StartGenerator(page, nullptr);
        std::vector<std::unique_ptr<CRXYCBlock>> owned;
        // Builds a block from what already stands on the page inside its rectangle. Words
        // therefore have to be drawn before the block is made, and the sizes are calculated last,
        // once the block has its objects.
        const auto block = [&](const CRectangularArea& rect) {
            owned.push_back(std::make_unique<CRXYCBlock>(nullptr, rect));
            CRXYCBlock* made = owned.back().get();
            for (CImageObject* object = page.Objects().Objects().First(); object; object = object->Next()) {
                if (rect.ContainsWithTolerance(object->Rect(), 0, 0)) {
                    made->HorizontalObjects().Add(object);
                }
            }
            made->CalculateSizeStatistics(page.Objects(), false);
            return made;
        };
        CCompoundPageDocumentModelGenerator::CSection band{300, 780, {}, CQuality(), CQuality()};
        CCompoundPageDocumentModelGenerator::CSection captions{920, 955, {}, CQuality(), CQuality()};
        // The two cases differ only in the width of the five figures, 50 or 880. The wide ones
        // hold most of the band's letters, the narrow ones are outweighed by the two lone labels.
        const int figureRight = mostlyLoneLabels ? 1070 : 1900;
        for (int i = 0; i < 5; i++) {
            page.Word(CRectangularArea(1020, 300 + 100 * i, figureRight, 330 + 100 * i));
        }
        band.blocks.Add(block(CRectangularArea(1000, 290, 1910, 740)));
        // The figures start every 100 rows and are 30 high, which leaves 70 between them. The
        // check makes sure that the block really has the spacing the test is about.
        ASSERT_EQ(band.blocks[0]->GapAcrossLines(), 70);
        for (const int left : {300, 1300}) {
            page.Line(left, 745, left + 480, left);
            band.blocks.Add(block(CRectangularArea(left - 10, 740, left + 490, 780)));
            page.Line(left, 920, left + 300, left + 1);
            captions.blocks.Add(block(CRectangularArea(left - 10, 915, left + 310, 955)));
        }
        // A block of one line has no gap between lines and reports -1, so it can bring no spacing
        // of its own to the band.
        ASSERT_EQ(band.blocks[1]->GapAcrossLines(), -1);
        // The gap to be rated runs from 780 to 920. At 140 it is seven times the line span of 20
        // but only twice the figures' spacing of 70, so the outcome depends on which of the two it
        // is measured against.
        const CQuality split = generator->GetStackedQuality(band, captions, 30, 20);
        // 768 is the split the section partition takes for sure.
        if (mostlyLoneLabels) {
            EXPECT_GE(split, 768);
        } else {
            EXPECT_LT(split, 768);
        }
    }
}

TEST(CompoundPageQuality, OnlyNeighboursWithNothingBetweenThemAreRated) {
    CRXYCTestPage page;
    std::unique_ptr<CCompoundPageDocumentModelGenerator> generator = StartGenerator(page, nullptr);
    CImagesAndObjectsStore* store = page.store.Get();
    // Three stacked sections, each pair close: (1, 3) has section 2 in its gap and is not rated.
    CDocumentModelInstancePtr a(PartReading(store, OxObj::CRect(0, 0, 2000, 500), 800));
    CDocumentModelInstancePtr b(PartReading(store, OxObj::CRect(0, 510, 2000, 1000), 800));
    CDocumentModelInstancePtr c(PartReading(store, OxObj::CRect(0, 1010, 2000, 1500), 800));
    const CQuality ab = generator->GetStackedQuality(*a, *b, 50, 33);
    const CQuality bc = generator->GetStackedQuality(*b, *c, 50, 33);
    // The separation is the product of the two neighbouring pairs and weighs one part against
    // eight for the mean of 800. Building the expected value from the pair ratings keeps this a
    // test of which pairs count, not of how a pair is rated.
    EXPECT_EQ(generator->CalculateCompoundQuality({a.Get(), b.Get(), c.Get()}),
              CQuality::Combine(800, 8, CQuality::Product(ab, bc), 1));
}

TEST(CompoundPageSideColumns, ColumnWidthsMustDifferButNotTooMuch) {
    const struct {
        int a;
        int b;
        bool compatible;
    } cases[] = {
            {400, 999, true},   {999, 400, true},   // apart, but not two and a half times
            {400, 1000, false}, {1000, 400, false}, // two and a half times
            {400, 499, false},  {499, 400, false},  // within a quarter of each other
            {400, 500, true},
    };
    // The range is closed below and open above: 500 / 400 is exactly 1.25 and passes, 1000 / 400
    // is exactly 2.5 and fails. Each kind of limit is tried in both orders, because the caller may
    // pass the columns either way round.
    for (const auto& test : cases) {
        EXPECT_EQ(CCompoundPageDocumentModelGenerator::AreWidthsCompatible(test.a, test.b), test.compatible)
                << test.a << " and " << test.b;
    }
}

TEST(CompoundPageSideColumns, ColumnsAreComparedByTheWidthOfTheirText) {
    // A side column of text 500 wide against a body column: a picture beside
    // the body's text widens the column but not its text, which is as wide as
    // the side column's.
    const struct {
        // In the second case the body column runs from 900 to 2000, so by its full width of 1100
        // it would be 2.2 times the side column and pass. Its text is 500 wide, the same as the
        // side column's, and has to be refused. The third case mirrors this with the picture on
        // the other side.
        const char* name;
        int textLeft;
        int textRight;
        OxObj::CRect picture; // empty for none
        bool compatible;
    } cases[] = {
            {"text twice as wide", 1000, 2000, OxObj::CRect(), true},
            {"text as wide, a picture on its left", 1500, 2000, OxObj::CRect(900, 700, 1400, 1100), false},
            {"text as wide, a picture on its right", 900, 1400, OxObj::CRect(1500, 700, 2000, 1100), false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        CFixedModelObjectRatings ratings;
        CRXYCTestPage page;
        CTestWords words;
        const auto single = [&](int left, int right, const OxObj::CRect& picture) {
            CModelObjectArray objects;
            CParagraphDocumentModelObject* text =
                    AddParagraphOfLines(words, left, (left + right) / 2, right, 600, 12, objects);
            CTextColumnDocumentModelObject* column = nullptr;
            if (picture.IsEmpty()) {
                column = ColumnServiceDoubles::FinishedColumnOf({text});
            } else {
                CPictureDocumentModelObject* beside =
                        CPictureDocumentModelObject::Create(Rgn::CRegion(picture), 600, {}, {});
                beside->Finish();
                // AddParagraphOfLines is given the object list for the paragraph; the picture is
                // created here and has to be added by hand.
                objects.Add(beside);
                column = ColumnServiceDoubles::FinishedColumnOf({text, beside});
            }
            CImageObjectList list;
            return CDocumentModelInstancePtr(new CSingleColumnDocumentModelInstance(
                    WholePage(), page.store.Get(), column, objects, list, {}, CQuality(1024)));
        };
        CDocumentModelInstancePtr side = single(200, 700, OxObj::CRect());
        CDocumentModelInstancePtr body = single(test.textLeft, test.textRight, test.picture);
        EXPECT_EQ(CCompoundPageDocumentModelGenerator::AreColumnsCompatible(*side, *body), test.compatible);
    }
}

TEST(CompoundPageSideColumns, ColumnBoundsAreInnerGapsWideEnoughOrHoldingARule) {
    CRXYCTestPage page;
    page.Column(200, 200, 600, 20);      // a narrow column
    page.Column(660, 200, 1000, 20, 3);  // 60 apart: too narrow without a rule (h = 50)
    page.Column(1080, 200, 1500, 20, 5); // 80 apart: wide enough
    page.Column(1540, 200, 2000, 20, 7); // 40 apart with a rule in the gap
    // The rule stands in the gap from 1500 to 1540, which at 40 is narrower than the gap of 60
    // that is refused. It is the rule alone that makes this gap a bound.
    page.Rule(CRectangularArea(1518, 200, 1522, 1200));
    OxObj::CPtr<CRXYCPage> tree = page.Page();
    std::unique_ptr<CCompoundPageDocumentModelGenerator> generator = StartGenerator(page, tree.Get());
    // The caller owns the coverage, and FindColumnBounds only reads it by reference, so it is held
    // here until the end of the test.
    std::unique_ptr<CRXYCCoverage> coverage(tree->GetCoverage(WholePage(), CQuality::Level(768)));
    ASSERT_NE(coverage, nullptr);
    const std::vector<std::pair<int, int>> bounds =
            generator->FindColumnBounds(*coverage, WholePage(), CRectangularArea(0, 0, 2480, 3508), 50);
    // The bounds are written out as text so that a failing check shows all of them at once.
    std::string text;
    for (const auto& bound : bounds) {
        text += std::to_string(bound.first) + ".." + std::to_string(bound.second) + " ";
    }
    SCOPED_TRACE(text);
    // Of the three inner gaps the one of 60 drops out, and the margins outside the outer columns
    // are not bounds. The two left over come from left to right, each lying within its gap.
    ASSERT_EQ(bounds.size(), 2u);
    EXPECT_GE(bounds[0].first, 1000);
    EXPECT_LE(bounds[0].second, 1080);
    EXPECT_GE(bounds[1].first, 1500);
    EXPECT_LE(bounds[1].second, 1540);
}

TEST(CompoundPageInvertedAreas, ADarkZoneInsideAPictureStaysWithThePicture) {
    // A text column on the right and a light-on-dark block in the top left
    // corner: alone it is split off into an area of its own; inside the
    // block of a picture it is the picture's dark middle and stays.
    const CRectangularArea dark(400, 500, 900, 1200);
    const CRectangularArea picture(200, 300, 1100, 1500);
    for (const bool insidePicture : {false, true}) {
        SCOPED_TRACE(insidePicture ? "inside a picture" : "alone");
        CRXYCTestPage page;
        page.Column(1300, 300, 2280, 40);
        OxObj::CPtr<CRXYCPage> tree = page.Page();
        std::unique_ptr<CCompoundPageDocumentModelGenerator> generator = StartGenerator(page, tree.Get());
        // The coverage and the area refer to these blocks by plain pointers. The vector is
        // declared before both, so the blocks are still there when the area is destroyed.
        std::vector<std::unique_ptr<CRXYCBlock>> blocks;
        blocks.push_back(std::make_unique<CRXYCBlock>(tree.Get(), CRectangularArea(1300, 300, 2280, 2330)));
        blocks.push_back(std::make_unique<CRXYCBlock>(tree.Get(), dark));
        blocks.back()->AddFlags(CRXYCBlock::InvertedFlag);
        if (insidePicture) {
            // The picture's block surrounds the dark one on all sides and carries no inverted flag
            // itself. It is the only difference between the two runs.
            blocks.push_back(std::make_unique<CRXYCBlock>(tree.Get(), picture));
        }
        auto* coverage = new CRXYCCoverage(tree.Get());
        for (const auto& block : blocks) {
            coverage->AddBlock(block.get());
        }
        CPageArea area(WholePage());
        // The area takes over the coverage created above with new, so the test must not delete it.
        area.SetCoverage(coverage);
        EXPECT_EQ(generator->SplitOffInvertedAreas(area), !insidePicture);
        if (!insidePicture) {
            ASSERT_TRUE(area.HasChildren());
            EXPECT_EQ(area.First()->Kind(), CCompoundPageDocumentModelGenerator::AK_Inverted);
            EXPECT_TRUE(area.First()->Region().ContainsRect(dark.ToRect()));
        } else {
            EXPECT_FALSE(area.HasChildren());
        }
    }
}

namespace {

// The children of an area after a split, in order: "I" (light-on-dark) or "U"
// (undecided), the bounding rectangle and the area of each region; "no split" when
// the area kept no children.
std::string DescribeSplit(bool split, CPageArea& area) {
    // A refused split must leave the area as it was. Children left behind get a text of their own,
    // so they fail the comparison with "no split" instead of passing unnoticed.
    if (!split) {
        return area.HasChildren() ? "no split, but children" : "no split";
    }
    std::string text;
    for (CPageArea* child = area.First(); child != nullptr; child = child->Next()) {
        const OxObj::CRect rect = child->Region().GetBoundingRect();
        // The area is written beside the bounding rectangle because an undecided region with a
        // corner cut out still has the bounds of the whole page; only the pixel count shows what
        // was removed.
        text += std::string(text.empty() ? "" : " ") +
                (child->Kind() == CCompoundPageDocumentModelGenerator::AK_Inverted ? "I " : "U ") +
                std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right) + "," +
                std::to_string(rect.bottom) + ":" + std::to_string(child->Region().Area());
    }
    return text;
}

} // namespace

TEST(CompoundPageInvertedAreas, DrawnPagesSplitAsPinned) {
    // Text columns of words 30 high every 50 rows, the coverage's blocks (a column's
    // own block holds its lines), light-on-dark zones and rules.
    struct CColumn {
        int left, top, right, count;
    };
    // Dark blocks 30 apart, stacked or side by side, end up in one area. Blocks at (300, 500, 700,
    // 1200) and (750, 1000, 1100, 1200) do not, because their common rectangle would hold the text
    // at 750 to 1100 from row 500 on. Blocks that overlap are joined as they are: 297856 + 170556
    // less the shared 4356 gives 464056, an angled shape that leaves that text outside.
    const struct {
        const char* what;
        std::vector<CColumn> columns;
        std::vector<CRectangularArea> darkBlocks;
        // Zones are drawn on the page and are not blocks of the coverage. In the one case that has
        // a zone, the dark area reaches to 1150, the zone's own right edge.
        std::vector<CRectangularArea> zones;
        // The rules start inside the dark block, which ends at 900, and run to 1250, just short of
        // the text at 1300. Three of them tie the two together and prevent the split; a single one
        // changes nothing.
        std::vector<CRectangularArea> rules;
        // A dark block grows by 8 on each side: (400, 500, 900, 1200) becomes 516 x 716 = 369456.
        // The undecided rest loses more than that, namely all from the page corner to the block's
        // far corner: 2480 x 3508 - 908 x 1208 = 7602976. For a block at the bottom left the cut
        // runs down to the page's lower edge.
        std::string expected;
    } cases[] = {
            {"a dark block in the top left corner",
             {{1300, 300, 2280, 40}},
             {{400, 500, 900, 1200}},
             {},
             {},
             "I 392,492,908,1208:369456 U 0,0,2480,3508:7602976"},
            {"no text beside the dark block", {}, {{400, 500, 900, 1200}}, {}, {}, "no split"},
            {"a dark block too small", {{1300, 300, 2280, 40}}, {{400, 500, 520, 560}}, {}, {}, "no split"},
            {"two dark blocks one above the other",
             {{1300, 300, 2280, 40}},
             {{400, 500, 900, 800}, {400, 830, 900, 1200}},
             {},
             {},
             "I 392,492,908,1208:369456 U 0,0,2480,3508:7602976"},
            {"two dark blocks side by side",
             {{1300, 300, 2280, 40}},
             {{300, 500, 700, 1200}, {730, 500, 1100, 1200}},
             {},
             {},
             "I 292,492,1108,1208:584256 U 0,0,2480,3508:7361376"},
            {"a dark block grown over a light-on-dark zone beside it",
             {{1300, 300, 2280, 40}},
             {{400, 500, 900, 1200}},
             {{880, 600, 1150, 900}},
             {},
             "I 392,492,1150,1208:542728 U 0,0,2480,3508:7310640"},
            {"a dark block in the bottom left corner under two columns",
             {{200, 300, 1100, 20}, {1300, 300, 2280, 20}},
             {{300, 2300, 1100, 3200}},
             {},
             {},
             "U 0,0,2480,3508:7352512 I 292,2292,1108,3208:747456"},
            {"two dark blocks at opposite corners",
             {{200, 1300, 2280, 20}},
             {{300, 200, 1000, 1000}, {1400, 2500, 2200, 3300}},
             {},
             {},
             "I 292,192,1008,1008:584256 U 0,0,2480,3508:5440448 I 1392,2492,2208,3308:665856"},
            {"a merge that would take in text is refused; the small block left alone is dropped",
             {{1300, 300, 2280, 40}, {750, 500, 1100, 8}},
             {{300, 500, 700, 1200}, {750, 1000, 1100, 1200}},
             {},
             {},
             "I 292,492,708,1208:297856 U 0,0,2480,3508:7844576"},
            {"an overlapping smaller block joins the area of the larger",
             {{1300, 300, 2280, 40}, {750, 500, 1100, 8}},
             {{300, 500, 700, 1200}, {650, 1150, 1100, 1500}},
             {},
             {},
             "I 292,492,1108,1508:464056 U 0,0,2480,3508:7678376"},
            {"three rules running on from the dark block into the text",
             {{1300, 300, 2280, 40}},
             {{400, 500, 900, 1200}},
             {},
             {{500, 700, 1250, 704}, {500, 900, 1250, 904}, {500, 1100, 1250, 1104}},
             "no split"},
            {"one rule running on from the dark block into the text",
             {{1300, 300, 2280, 40}},
             {{400, 500, 900, 1200}},
             {},
             {{500, 900, 1250, 904}},
             "I 392,492,908,1208:369456 U 0,0,2480,3508:7602976"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        CRXYCTestPage page;
        int seed = 0;
        // The seed moves on by 3 for each column, so that columns on one page do not get the same
        // row of words.
        for (const CColumn& column : test.columns) {
            page.Column(column.left, column.top, column.right, column.count, seed += 3);
        }
        for (const CRectangularArea& zone : test.zones) {
            page.Zone(zone);
        }
        for (const CRectangularArea& rule : test.rules) {
            page.Rule(rule);
        }
        OxObj::CPtr<CRXYCPage> tree = page.Page();
        std::unique_ptr<CCompoundPageDocumentModelGenerator> generator = StartGenerator(page, tree.Get());
        std::vector<std::unique_ptr<CRXYCBlock>> blocks;
        for (const CColumn& column : test.columns) {
            // The block ends one full pitch after the start of its last line, so it holds all the
            // lines: 40 lines from 300 give 2300, and the last line ends at 2280.
            const int bottom = column.top + CRXYCTestPage::LinePitch * column.count;
            blocks.push_back(std::make_unique<CRXYCBlock>(
                    tree.Get(), CRectangularArea(column.left, column.top, column.right, bottom)));
        }
        for (const CRectangularArea& dark : test.darkBlocks) {
            blocks.push_back(std::make_unique<CRXYCBlock>(tree.Get(), dark));
            blocks.back()->AddFlags(CRXYCBlock::InvertedFlag);
        }
        auto* coverage = new CRXYCCoverage(tree.Get());
        for (const auto& block : blocks) {
            coverage->AddBlock(block.get());
        }
        CPageArea area(WholePage());
        area.SetCoverage(coverage);
        // The split changes the area in place, so it has to run before the description reads the
        // children.
        const bool split = generator->SplitOffInvertedAreas(area);
        EXPECT_EQ(DescribeSplit(split, area), test.expected);
    }
}
