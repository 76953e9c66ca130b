/*
 * Checks how a layout generator turns a mask of allowed models into a tree of child generators,
 * and how it ranks the instances it is given. Recording generators are registered for single bits;
 * initialising a layout creates the ones it needs, and the helpers then read back each child's
 * kind and the mask in its context. Qualities and the store reach the recording generators through
 * static holders, which the fixture resets before each test. So a test registers its bits and sets
 * its qualities first, then builds the layout. The comparator test skips the registry and adds
 * scripted instances directly.
 */
#include <gtest/gtest.h>

#include <map>

#include "Models/Search/LayoutDocumentModelGenerator.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "TestSupport/ScriptedModels.h"

namespace {

// A page model that records the mask it was given and proposes one instance of the
// quality set for its bit.
class CRecordingGenerator : public CDocumentModelGenerator {
public:
    explicit CRecordingGenerator(std::uint32_t kind) : kind(kind) {}
    // Static because the registry creates the generators through a function without arguments, so
    // a test has no other way to hand them a quality. A kind that was not set reads as 0, since
    // the map's operator[] inserts a zero.
    static std::map<std::uint32_t, int>& Qualities() {
        static std::map<std::uint32_t, int> qualities;
        return qualities;
    }
    static CImagesAndObjectsStore*& Store() {
        static CImagesAndObjectsStore* store = nullptr;
        return store;
    }
    std::uint32_t Kind() const { return kind; }

protected:
    void Initialize() override {}
    CDocumentModelInstancePtr GenerateNextInstance() override {
        Stop();
        return new CScriptedInstance(Store(), Qualities()[kind]);
    }
    // The bound is exactly the quality of the one instance, so a search can tell from it alone
    // whether asking this generator can still pay.
    CQuality GetQualityUpperBound() const override { return Qualities()[kind]; }

private:
    std::uint32_t kind;
};

// Gives each kind a function of its own with the plain signature the registry takes; the bit
// travels as the template argument.
template <std::uint32_t kind>
CDocumentModelGenerator* CreateRecording() {
    return new CRecordingGenerator(kind);
}

// Registers recording generators for the bits for the life of the object.
class CRegistrations {
public:
    explicit CRegistrations(std::uint32_t bits) : bits(bits) {
        Register<MultiplePages>();
        Register<Shadow>();
        Register<LegalPreprinted>();
        Register<RunningTitles>();
        Register<CJK>();
        Register<CompoundPage>();
        Register<SingleColumn>();
        Register<MultyColumn>();
        Register<TableOfContents>();
        Register<PriceList>();
        Register<OnePicture>();
        Register<BusinessLetter>();
        Register<LA7Blocks>();
    }
    ~CRegistrations() {
        // The single bit is shifted out of the 32-bit value after the last round and becomes 0,
        // which ends the loop. Generators replaced by the constructor are not put back: afterwards
        // the bits have none.
        for (std::uint32_t bit = 1; bit != 0; bit <<= 1) {
            if (bits & bit) {
                UnregisterDocumentModelGenerator(bit);
            }
        }
    }

private:
    std::uint32_t bits;
    template <std::uint32_t kind>
    void Register() {
        if (bits & kind) {
            // Registering a kind that is already taken raises an internal error, so the bit is
            // freed first.
            UnregisterDocumentModelGenerator(kind);
            RegisterDocumentModelGenerator(kind, &CreateRecording<kind>);
        }
    }
};

// One child of a layout generator as the tests read it: the recorded kind, or 0 for a
// nested layout generator, and the mask it received.
struct CChild {
    std::uint32_t kind;
    std::uint32_t mask;
    bool operator==(const CChild& other) const { return kind == other.kind && mask == other.mask; }
};

std::vector<CChild> ChildrenOf(const COrDocumentModelGenerator& generator) {
    std::vector<CChild> children;
    for (int i = 0; i < generator.GetChildCount(); i++) {
        CDocumentModelGenerator* child = generator.GetChild(i);
        const auto* recording = dynamic_cast<CRecordingGenerator*>(child);
        // A failed cast marks a nested layout as 0, which cannot be mistaken for a recorded kind
        // because those are single bits.
        children.push_back({recording ? recording->Kind() : 0u, child->Context().AllowedModels});
    }
    return children;
}

const CLayoutDocumentModelGenerator& NestedOf(const COrDocumentModelGenerator& generator) {
    // Needs a generator whose last child is a nested layout: the reference cast throws
    // std::bad_cast for another type.
    return dynamic_cast<const CLayoutDocumentModelGenerator&>(*generator.GetChild(generator.GetChildCount() - 1));
}

class LayoutGenerator : public ::testing::Test {
protected:
    OxObj::CPtr<CImagesAndObjectsStore> store = new CImagesAndObjectsStore(nullptr, OxObj::CRect(0, 0, 100, 100));
    CDocumentModelContext context;
    void SetUp() override {
        context.Region = Rgn::CRegion(OxObj::CRect(0, 0, 100, 100));
        context.Store = store.Get();
        CRecordingGenerator::Store() = store.Get();
        // The map outlives each test, so qualities left by an earlier one would otherwise leak in.
        CRecordingGenerator::Qualities().clear();
    }
    std::unique_ptr<CLayoutDocumentModelGenerator> Layout(std::uint32_t mask) {
        context.AllowedModels = mask;
        auto layout = std::make_unique<CLayoutDocumentModelGenerator>();
        // The children exist once this returns; the tests read them without asking for an
        // instance.
        layout->InitOnce(context, nullptr);
        return layout;
    }
};

// The bits of 0x82 have no model of their own, so a mask of only these gives no child at all, not
// even a nested layout.
TEST_F(LayoutGenerator, MasksWithoutModelsCreateNothing) {
    const CRegistrations all(0xffffffff);
    for (std::uint32_t mask : {0u, 0x82u}) {
        auto layout = Layout(mask);
        EXPECT_EQ(layout->GetChildCount(), 0) << mask;
        EXPECT_TRUE(layout->GetNextInstance().IsNull());
        EXPECT_EQ(layout->CurrentUpperBound(), 0);
    }
}

// Each child gets the mask without its own bit and the bits of those created before it. For Shadow
// | LegalPreprinted, the legal child still sees Shadow, the shadow child sees 0, and so does the
// nested layout. With RunningTitles | CJK the CJK generator itself is the last child and no nested
// layout follows.
TEST_F(LayoutGenerator, GroupsCreateTheFirstApplyingModels) {
    const CRegistrations all(0xffffffff);
    const struct {
        std::uint32_t mask;
        std::vector<CChild> children;
    } cases[] = {
            {LA7Blocks, {{LA7Blocks, 0}, {0, 0}}},
            {RunningTitles | CJK, {{RunningTitles, CJK}, {CJK, 0}}},
            {LegalPreprinted | SingleColumn, {{LegalPreprinted, SingleColumn}, {0, SingleColumn}}},
            {RunningTitles | 0x82, {{RunningTitles, 0x82}, {0, 0x82}}},
            {Shadow | LegalPreprinted, {{LegalPreprinted, Shadow}, {Shadow, 0}, {0, 0}}},
    };
    for (const auto& item : cases) {
        auto layout = Layout(item.mask);
        EXPECT_EQ(ChildrenOf(*layout), item.children) << std::hex << item.mask;
    }
    // The legacy level's nested layout has nothing left to create.
    auto legacy = Layout(LA7Blocks);
    EXPECT_EQ(NestedOf(*legacy).GetChildCount(), 0);
}

TEST_F(LayoutGenerator, DefaultMaskBuildsOneLevelPerGroup) {
    const CRegistrations all(0xffffffff);
    auto top = Layout(DefaultDocumentModelMask & ~CJK);
    const std::uint32_t m1 = (DefaultDocumentModelMask & ~CJK) & ~MultiplePages;
    EXPECT_EQ(ChildrenOf(*top), (std::vector<CChild>{{MultiplePages, m1}, {0, m1}}));
    const auto& l1 = NestedOf(*top);
    // Only the nested layout and the last child of the group get m2; the legal child, created
    // first, still has Shadow in its mask.
    const std::uint32_t m2 = m1 & ~(Shadow | LegalPreprinted);
    EXPECT_EQ(ChildrenOf(l1), (std::vector<CChild>{{LegalPreprinted, m1 & ~LegalPreprinted}, {Shadow, m2}, {0, m2}}));
    const auto& l2 = NestedOf(l1);
    std::vector<CChild> body;
    std::uint32_t m = m2 & ~RunningTitles;
    body.push_back({RunningTitles, m});
    for (std::uint32_t kind :
         {CompoundPage, SingleColumn, MultyColumn, TableOfContents, PriceList, OnePicture, BusinessLetter}) {
        // The bit goes before the entry is recorded, so a child sees only the kinds after it in
        // the list: CompoundPage still has SingleColumn, while BusinessLetter has none of the
        // seven.
        m &= ~kind;
        body.push_back({kind, m});
    }
    body.push_back({0, m});
    EXPECT_EQ(ChildrenOf(l2), body);
    EXPECT_EQ(m, LA7Blocks | SkewedPage | InvertedPage);
    const auto& l3 = NestedOf(l2);
    EXPECT_EQ(ChildrenOf(l3), (std::vector<CChild>{{LA7Blocks, 0x82}, {0, 0x82}}));
    EXPECT_EQ(NestedOf(l3).GetChildCount(), 0);
}

TEST_F(LayoutGenerator, UnregisteredBitContributesNothing) {
    const CRegistrations onePicture(OnePicture);
    // SingleColumn is missing from the expected masks although it has no generator: a group that
    // created something clears the bits of all its kinds it was allowed.
    auto layout = Layout(SingleColumn | OnePicture | LegalPreprinted);
    // Neither the legal-preprinted nor the single-column generator exists: the body
    // group holds the one-picture generator and its nested layout, and the frame
    // group, having created nothing, cleared nothing.
    EXPECT_EQ(ChildrenOf(*layout), (std::vector<CChild>{{OnePicture, LegalPreprinted}, {0, LegalPreprinted}}));

    const CRegistrations none(0);
    // The first registration object is still alive and an empty one removes nothing, so the bit
    // has to be freed by hand.
    UnregisterDocumentModelGenerator(OnePicture);
    auto empty = Layout(SingleColumn | OnePicture);
    EXPECT_EQ(empty->GetChildCount(), 0);
    EXPECT_TRUE(empty->GetNextInstance().IsNull());
}

TEST_F(LayoutGenerator, SearchReturnsTheBestModel) {
    const CRegistrations all(0xffffffff);
    CRecordingGenerator::Qualities()[SingleColumn] = 700;
    CRecordingGenerator::Qualities()[OnePicture] = 300;
    CRecordingGenerator::Qualities()[LA7Blocks] = 512;
    auto layout = Layout(SingleColumn | OnePicture | LA7Blocks);
    CDocumentModelInstancePtr best = layout->GetNextInstance();
    ASSERT_FALSE(best.IsNull());
    // The 512 belongs to the legacy child of the nested layout, so a nested layout passes its
    // children's bound up.
    EXPECT_EQ(best->GetQuality(), 700);
    // The legacy model was never asked: it could not beat 700, and its bound remains.
    EXPECT_EQ(layout->CurrentUpperBound(), 512);
    // The search does not go on to a second best, even with a bound of 512 left.
    EXPECT_TRUE(layout->GetNextInstance().IsNull());
}

TEST_F(LayoutGenerator, RegistryRejectsBadKinds) {
    // 0x3 has two bits set, and a kind must be a single one; the second check tries a bit that is
    // already taken.
    EXPECT_NE(InternalErrorSourceOf([] { RegisterDocumentModelGenerator(0x3, &CreateRecording<0x1>); }), "");
    const CRegistrations one(MultiplePages);
    EXPECT_NE(InternalErrorSourceOf([] { RegisterDocumentModelGenerator(MultiplePages, &CreateRecording<0x1>); }), "");
}

} // namespace

namespace {

TEST_F(LayoutGenerator, ComparatorOrdersProposalsAndLowersTheOutranked) {
    CLayoutDocumentModelGenerator layout;
    // Equal comparator sums: the higher adjusted quality is placed better, no weight changes.
    OxObj::CPtr<CScriptedInstance> low = new CScriptedInstance(store.Get(), 512);
    OxObj::CPtr<CScriptedInstance> high = new CScriptedInstance(store.Get(), 515);
    layout.AddInstance(high.Get());
    layout.AddInstance(low.Get());
    // Place 1 holds the better of the two instances.
    EXPECT_EQ(layout.GetStored(1), high.Get());
    EXPECT_EQ(low->GetWeight(), 1024);

    // The comparator prefers the better quality although its weight makes its adjusted
    // quality lower: the other is placed below it and lowered.
    CLayoutDocumentModelGenerator ranked;
    OxObj::CPtr<CScriptedInstance> plain = new CScriptedInstance(store.Get(), 600);
    OxObj::CPtr<CScriptedInstance> weighted = new CScriptedInstance(store.Get(), 800);
    // Half of the full weight 1024 brings 800 down to an adjusted 400, below the 600 of the plain
    // instance.
    weighted->SetWeight(512);
    ranked.AddInstance(plain.Get());
    ranked.AddInstance(weighted.Get());
    EXPECT_EQ(ranked.GetStored(1), weighted.Get());
    // Adding the second instance changes the weight of the one already stored: 600 * 396 / 1024
    // gives 232, now below 400, so the adjusted qualities agree with the comparator's order.
    EXPECT_EQ(plain->GetWeight(), 396);
    EXPECT_EQ(plain->GetAdjustedQuality(), 232);
}

} // namespace
