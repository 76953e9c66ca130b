#include <gtest/gtest.h>

#include <iterator>

#include "Models/SpecialPages/LegalPreprintedDocumentModel.h"
#include "Models/SpecialPages/SpecialPageModels.h"
#include "TestSupport/ScriptedModels.h"

namespace {

using CSpan = CLegalPreprintedModelGenerator::CColumnSpan;

// A histogram of zeros with a block of the value over [from, to).
std::vector<int> Plateau(int width, int from, int to, int value) {
    std::vector<int> v(width, 0);
    for (int x = from; x < to; x++) {
        v[x] = value;
    }
    return v;
}

// One scripted single-column reading of quality 600.
CImagesAndObjectsStore* singleColumnStore = nullptr;
CDocumentModelGenerator* CreateSingleColumn() { return new CScriptedGenerator(singleColumnStore, {600}, "single"); }

class PriceListModel : public ::testing::Test {
protected:
    OxObj::CPtr<CImagesAndObjectsStore> store = new CImagesAndObjectsStore(nullptr, OxObj::CRect(0, 0, 100, 100));
    CDocumentModelContext context;

    void SetUp() override {
        singleColumnStore = store.Get();
        context.Region = Rgn::CRegion(OxObj::CRect(0, 0, 100, 100));
        context.Store = store.Get();
        TearDown();
        RegisterSpecialPageDocumentModels();
        RegisterDocumentModelGenerator(SingleColumn, &CreateSingleColumn);
    }
    void TearDown() override {
        UnregisterDocumentModelGenerator(PriceList);
        UnregisterDocumentModelGenerator(LegalPreprinted);
        UnregisterDocumentModelGenerator(SingleColumn);
    }
    // The qualities of every reading the layout search hands out under the mask.
    std::vector<int> Readings(std::uint32_t mask) {
        context.AllowedModels = mask;
        CLayoutDocumentModelGenerator layout;
        layout.InitOnce(context, nullptr);
        std::vector<int> qualities;
        while (CDocumentModelInstancePtr instance = layout.GetNextInstance()) {
            qualities.push_back(instance->GetQuality());
        }
        return qualities;
    }
};

} // namespace

// The zone's histogram: a plateau of numbers between empty margins gives its span; the
// peak density decides at 15m, the width at m / 3 and 5m.
TEST(LegalPreprintedModel, NumberingColumnSpanInTheHistogram) {
    const int m = 10;
    const CSpan plain = CLegalPreprintedModelGenerator::FindColumnSpan(Plateau(100, 40, 70, 150), m);
    ASSERT_TRUE(plain.Found);
    EXPECT_EQ(plain.Left, 39);
    EXPECT_EQ(plain.Right, 70);
    EXPECT_EQ(plain.PeakValue, 150);
    EXPECT_TRUE(CLegalPreprintedModelGenerator::IsPlausibleColumn(plain, m));

    struct {
        std::vector<int> histogram;
        bool found;
        bool plausible;
    } cases[] = {
            {Plateau(100, 40, 70, 149), true, false}, // peak density 15m - 1
            {Plateau(100, 40, 70, 49), false, false}, // nothing reaches 5m
            {Plateau(100, 0, 70, 150), false, false}, // no low value left of the dense part
            {Plateau(100, 20, 80, 150), true, false}, // wider than 5m
    };
    for (size_t i = 0; i < std::size(cases); i++) {
        const CSpan span = CLegalPreprintedModelGenerator::FindColumnSpan(cases[i].histogram, m);
        EXPECT_EQ(span.Found, cases[i].found) << "case " << i;
        EXPECT_EQ(CLegalPreprintedModelGenerator::IsPlausibleColumn(span, m), cases[i].plausible) << "case " << i;
    }

    // A thin dip inside the column (gap narrower than m) does not cut it off; the edges
    // move out to the empty columns nearby.
    std::vector<int> gapped = Plateau(100, 30, 70, 150);
    gapped[45] = 10;
    gapped[29] = 5;
    const CSpan wide = CLegalPreprintedModelGenerator::FindColumnSpan(gapped, m);
    ASSERT_TRUE(wide.Found);
    EXPECT_EQ(wide.Left, 28);
    EXPECT_EQ(wide.Right, 70);
}

TEST_F(PriceListModel, TakesPartWithoutEverProposing) {
    EXPECT_TRUE(Readings(PriceList).empty());
    EXPECT_EQ(Readings(PriceList | SingleColumn), Readings(SingleColumn));
    EXPECT_EQ(Readings(SingleColumn), std::vector<int>{600});
}
