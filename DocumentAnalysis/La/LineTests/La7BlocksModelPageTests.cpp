// The legacy block model over a drawn page, as the model search starts it: the page's
// objects in a store, the block tree over the page, one context for the whole page.
// The pipeline works on the page image reduced to half its resolution; its instance
// hands back blocks, their region and the two text measures at page resolution.
#include <gtest/gtest.h>

#include <algorithm>

#include "LineTests/ExtractedPageLines.h"
#include "Models/Legacy/LA7StyleBlocksGenerator.h"
#include "Stages/BlockSplitting/RXYCPage.h"
#include "Tests/BlankImageViews.h"

namespace {

constexpr int Width = 2480;
constexpr int Height = 1800;
constexpr int Points = 12;
constexpr int Pitch = 70;
constexpr int Lines = 18;
constexpr int ColumnLeft[2] = {200, 1300};
constexpr int BodyBaseline = 450;

} // namespace

TEST(La7BlocksModelPage, BlocksAndTextMeasuresComeBackAtPageResolution) {
    CRenderedTextPage page(Width, Height);
    page.Text(ColumnLeft[0], 260, QStringLiteral("The harbour town report"), 28);
    for (int column = 0; column < 2; column++) {
        for (int i = 0; i < Lines; i++) {
            page.Text(ColumnLeft[column], BodyBaseline + Pitch * i, SampleTextLine(i + 30 * column, 5), Points);
        }
    }
    OxObj::CPtr<CExtractedImageObjects> objects(new CExtractedImageObjects());
    ExtractDrawnPageObjects(page, true, *objects);
    OxObj::CPtr<CImagesAndObjectsStore> store(new CImagesAndObjectsStore(nullptr, OxObj::CRect(0, 0, Width, Height)));
    store->ImageView = ViewOf(CRenderedTextPage::Resolution, Width, Height);
    store->SetObjects(objects.Get());
    const Rgn::CRegion whole(OxObj::CRect(0, 0, Width, Height));
    const OxObj::CPtr<CRXYCPage> tree(new CRXYCPage(whole, store.Get(), nullptr));
    CDocumentModelContext context;
    context.SetRegion(whole);
    context.Page = tree.Get();
    context.Store = store.Get();
    context.AllowedModels = LA7Blocks;
    CLA7BlocksModelGenerator generator;
    generator.InitOnce(context, nullptr);
    ASSERT_EQ(generator.ScaleFactor(), 2);

    const CDocumentModelInstancePtr instance = generator.GetNextInstance();
    ASSERT_FALSE(instance.IsNull());
    SCOPED_TRACE(testing::Message() << "letter height " << instance->GetTextHeight() << ", line gap "
                                    << instance->GetLineSpan());
    EXPECT_TRUE(generator.GetNextInstance().IsNull()) << "a second instance";
    EXPECT_EQ(instance->GetQuality(), CLA7BlocksModelGenerator::LegacyQuality());

    // The letters of 12-point text are two thirds of its lines' height, about 50 page
    // pixels; between the letter bands of lines 70 apart lie about 30 (at the reduced
    // scale both would be half as much).
    const int em = Points * CRenderedTextPage::Resolution / 72;
    EXPECT_GE(instance->GetTextHeight(), em / 2);
    EXPECT_LE(instance->GetTextHeight(), em);
    EXPECT_GE(instance->GetLineSpan(), (Pitch - em) / 2);
    EXPECT_LE(instance->GetLineSpan(), Pitch - em / 2);
    EXPECT_LE(instance->GetTextHeight() + instance->GetLineSpan(), Pitch + 10);
    EXPECT_GE(instance->GetTextHeight() + instance->GetLineSpan(), Pitch - 10);

    // The blocks stand over the drawn text in page pixels: the title, the left column
    // and the right column, each starting where it was drawn.
    const OxObj::CPtr<CDocumentAnalysisResult> result = instance->GetResult();
    ASSERT_EQ(result->GetBlockCount(), 3);
    const OxObj::CRect title = result->GetBlock(0)->GetRegion().GetBoundingRect();
    // Outlines reach a little into the free space around the text.
    EXPECT_LE(title.left, ColumnLeft[0]);
    EXPECT_GT(title.left, ColumnLeft[0] - 24);
    EXPECT_LT(title.bottom, BodyBaseline - em);
    const int lastBaseline = BodyBaseline + Pitch * (Lines - 1);
    for (int column = 0; column < 2; column++) {
        SCOPED_TRACE(column);
        const OxObj::CRect rect = result->GetBlock(1 + column)->GetRegion().GetBoundingRect();
        EXPECT_EQ(result->GetBlock(1 + column)->GetKind(), FBK_Text);
        EXPECT_LE(rect.left, ColumnLeft[column]);
        EXPECT_GT(rect.left, ColumnLeft[column] - 24);
        EXPECT_LT(rect.right, column == 0 ? ColumnLeft[1] : Width);
        EXPECT_NEAR(rect.top, BodyBaseline - em * 3 / 4, 16);
        EXPECT_GE(rect.bottom, lastBaseline);
        EXPECT_LE(rect.bottom, lastBaseline + em / 2);
    }
    // The region the blocks cover, in the same pixels.
    const OxObj::CRect covered = instance->ObjectsRegion().GetBoundingRect();
    EXPECT_EQ(covered.left, title.left);
    EXPECT_GT(covered.right, ColumnLeft[1] + 600);
    EXPECT_GE(covered.bottom, lastBaseline);
    EXPECT_LE(covered.bottom, lastBaseline + em / 2);
}
