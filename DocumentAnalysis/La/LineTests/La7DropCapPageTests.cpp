#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "Core/Objects/OldObjectLists.h"
#include "Legacy/La7/GlobalContextScope.h"
#include "Legacy/La7/ImagePar.h"
#include "Legacy/La7Cuts/DropCapFinder.h"
#include "LineTests/ExtractedPageLines.h"
#include "LineTests/La7DrawnLeaves.h"
#include "Page/Images/ImageSourceObjects.h"
#include "Page/La7Blocks/RXYCCutter.h"
#include "Tests/BlankImageViews.h"

namespace {

// A paragraph opening with a drop capital three lines tall, drawn at 300 dpi.
constexpr int PageWidth = 1600;
constexpr int PageHeight = 900;
constexpr int Left = 150;
constexpr int Indent = 290;
constexpr int FirstBaseline = 250;
constexpr int RowPitch = 70;
constexpr int Rows = 6;
constexpr int IndentedRows = 3;


} // namespace

TEST(La7DropCapPage, TheDropCapitalJoinsTheParagraphItOpens) {
    CRenderedTextPage page(PageWidth, PageHeight);
    // The capital stands on the third line's baseline and reaches no higher than the
    // first line.
    page.Text(Left, FirstBaseline + RowPitch * (IndentedRows - 1), QStringLiteral("I"), 56);
    for (int row = 0; row < Rows; row++) {
        page.Text(row < IndentedRows ? Indent : Left, FirstBaseline + RowPitch * row, SampleTextLine(row + 3, 5), 12);
    }
    OxObj::CPtr<CExtractedImageObjects> extracted(new CExtractedImageObjects());
    ExtractDrawnPageObjects(page, true, *extracted);
    const OxObj::CPtr<CImageForAnalysis> view = ViewOf(CRenderedTextPage::Resolution, PageWidth, PageHeight);
    CImageSrc source(*view, ImageSrcReduceMode);
    CImageSourceObjects lists(source);
    FillImageSourceObjects(*extracted, lists, nullptr);
    ASSERT_GT(source.ReducedResolution(), 0);
    const int scale = CRenderedTextPage::Resolution / source.ReducedResolution();
    LA7::CGlobalContextScope context(source.ReducedResolution());

    const CRectangularArea rect(0, 0, PageWidth / scale, PageHeight / scale);
    const Rgn::CRegion region = RegionOfRect(rect);
    CImageObjectList cutObjects;
    LA7::CRXYCCutter cutter(&lists, cutObjects, LA7::CRXYCCutParams::Standard(), rect, region);
    cutter.Run();
    std::vector<LA7::CRXYCBlock*> leaves;
    CollectLeaves(cutter.GetTree(), leaves);

    // The capital leaves its block before the text is built and comes back as a part
    // of the text block.
    LA7::CDropCapFinder finder(cutter.GetTree());
    finder.Collect(false);
    ASSERT_EQ(finder.CandidateCount(), 1);
    BuildLeafText(leaves);
    finder.Attach();
    EXPECT_EQ(finder.CandidateCount(), 0);

    const LA7::CImageParagraph* paragraph = nullptr;
    for (const LA7::CRXYCBlock* leaf : leaves) {
        for (const CImageObject* o = leaf->objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
            if (const auto* block = dynamic_cast<const LA7::CImageParagraph*>(o)) {
                EXPECT_EQ(paragraph, nullptr) << "a second text block at " << block->left << "," << block->top;
                paragraph = block;
            }
        }
    }
    ASSERT_NE(paragraph, nullptr);
    EXPECT_EQ(paragraph->LineCount(), Rows);
    // The capital is one of the block's parts, at its left edge beside the indented
    // lines, and the block's strokes take in its own.
    const CImageObject* capital = nullptr;
    for (const CImageObject* part = paragraph->Parts().First(); part != nullptr; part = CImageObjectList::Next(part)) {
        if (part->Height() * scale >= 2 * RowPitch) {
            EXPECT_EQ(capital, nullptr);
            capital = part;
        }
    }
    ASSERT_NE(capital, nullptr);
    EXPECT_LT(capital->right * scale, Indent);
    EXPECT_LE(std::abs(capital->left * scale - Left), 30);
    EXPECT_LE(paragraph->left, capital->left);
}
