// The shadow criterion on drawn pages: a dark scanner band along the left edge with
// text beside it, read once by a reading that cuts the band off and once by one that
// keeps it.
#include <gtest/gtest.h>

#include <cstdint>

#include "LineTests/ExtractedPageLines.h"
#include "Models/Comparators/ShadowComparison.h"
#include "TestSupport/ScriptedModels.h"

namespace {

const int pageWidth = 1700;
const int pageHeight = 1100;
const int textPoints = 10;

const char* const sentences[] = {
        "The quick brown fox jumps over the lazy dog",  "Pack my box with five dozen liquor jugs now",
        "How vexingly quick daft zebras jump at night", "Sphinx of black quartz judge my vow again",
        "Five boxing wizards jump quickly at dawn",     "Jackdaws love my big sphinx of quartz too",
};

class ShadowPage : public ::testing::Test {
protected:
    CRenderedTextPage page{pageWidth, pageHeight};
    CExtractedStoredPage extracted;
    CDocumentModelContext context;

    // The scanner's shadow from x = 0 to right: solid black at the very edge, then
    // blotches of up to 50 pixels thinning out towards the page.
    void DrawShadow(int right) {
        page.Box(0, 0, 24, pageHeight);
        std::uint32_t seed = 12345;
        const auto next = [&seed](int range) {
            seed = seed * 1103515245u + 12345u;
            return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
        };
        for (int i = 0; i < 3000; i++) {
            const int depth = 30 + next(right - 40);
            // More specks near the edge: keep a speck at depth d with odds (right - d) / right.
            if (next(right) < depth) {
                continue;
            }
            const int y = next(pageHeight - 20);
            page.Box(depth, y, depth + 2 + next(50), y + 2 + next(50));
        }
    }
    // Lines of 10-point text from x over the page's height, each of the first
    // letters of a sentence.
    void DrawColumn(int x, int letters = 44) {
        int baseline = 90;
        for (int i = 0; baseline < pageHeight - 40; i++, baseline += 62) {
            page.Text(x, baseline, QString::fromLatin1(sentences[i % 6]).left(letters), textPoints);
        }
    }
    void Extract() {
        extracted.Extract(page, Rgn::CRegion(OxObj::CRect(0, 0, 10, 10)));
        context.Store = extracted.store.Get();
        context.SetRegion(Rgn::CRegion(OxObj::CRect(0, 0, pageWidth, pageHeight)));
    }
    OxObj::CPtr<CScriptedPartReading> Reading(const OxObj::CRect& region) {
        return new CScriptedPartReading(extracted.store.Get(), region, 36);
    }
    static CFoundTextBlock* TextBlock(int left, int right) {
        return new CFoundTextBlock(Rgn::CRegion(OxObj::CRect(left, 0, right, pageHeight)), 0, false, false);
    }
    // The criterion for the reading that cuts x < cut off against the one that keeps
    // the whole page with the blocks given.
    int CutAgainstKeeping(int cut, std::initializer_list<CFoundTextBlock*> blocks) {
        auto keeping = Reading(OxObj::CRect(0, 0, pageWidth, pageHeight));
        for (CFoundTextBlock* block : blocks) {
            keeping->Blocks->AddBlock(block);
        }
        OxObj::CPtr<CScriptedShadow> shadow =
                new CScriptedShadow(extracted.store.Get(), Reading(OxObj::CRect(cut, 0, pageWidth, pageHeight)).Get());
        const int score = CompareByShadow(context, shadow.Get(), keeping.Get());
        EXPECT_EQ(CompareByShadow(context, keeping.Get(), shadow.Get()), -score);
        return score;
    }
};

TEST_F(ShadowPage, ABandOfBlotchesFavoursTheReadingThatCutsItOff) {
    DrawShadow(260);
    DrawColumn(360);
    Extract();
    // The keeping reading reads the edge, the blotches beside it and the text as
    // blocks of text. The edge block stands at the page's edge (10); the blotches
    // hold no text evidence, so their noise gives no opinion, and the body lies
    // inside the inner region.
    auto keeping = Reading(OxObj::CRect(0, 0, pageWidth, pageHeight));
    CShadowComparison comparison(context, *keeping, *keeping);
    const Rgn::CRegion blotches(OxObj::CRect(100, 0, 280, pageHeight));
    EXPECT_EQ(comparison.NoiseScore(blotches, false, false, false), 0);
    EXPECT_GE(CutAgainstKeeping(320, {TextBlock(0, 100), TextBlock(100, 280), TextBlock(340, pageWidth)}), 10);
}

TEST_F(ShadowPage, ATextColumnInTheBandFavoursTheReadingThatKeepsIt) {
    DrawShadow(90);
    DrawColumn(130, 22);
    DrawColumn(1000, 22);
    Extract();
    auto keeping = Reading(OxObj::CRect(0, 0, pageWidth, pageHeight));
    CShadowComparison comparison(context, *keeping, *keeping);
    const Rgn::CRegion column(OxObj::CRect(110, 0, 960, pageHeight));
    EXPECT_EQ(comparison.NoiseScore(column, false, false, false), -24);
    // The edge (10 for the cut) does not outweigh the column's text.
    EXPECT_LT(CutAgainstKeeping(980, {TextBlock(0, 110), TextBlock(110, 960), TextBlock(980, pageWidth)}), 0);
}

TEST_F(ShadowPage, TextCutThroughByTheInnerRegionFavoursTheReadingThatKeepsIt) {
    DrawShadow(90);
    DrawColumn(130);
    Extract();
    // The inner region starts in the middle of the text lines: what it cuts off holds
    // the lines' first words.
    EXPECT_LT(CutAgainstKeeping(500, {TextBlock(0, 110), TextBlock(110, pageWidth)}), 0);
}

} // namespace
