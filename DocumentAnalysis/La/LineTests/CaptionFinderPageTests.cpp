/*
 * Draws a filled page with a box as the picture, one text line under it and two lines far below,
 * then builds paragraphs from the lines outside the box. The caption finder receives the same
 * paragraphs as candidates twice, on construction and in each search, and must pick just the near
 * line as footer.
 */
#include <gtest/gtest.h>

#include "LineTests/ExtractedPageLines.h"
#include "Stages/Paragraphs/CaptionFinder.h"
#include "Stages/Paragraphs/ParagraphBuilder.h"
#include "Stages/Paragraphs/ParagraphRatings.h"

namespace {

const int dpi = CRenderedTextPage::Resolution;

} // namespace

TEST(CaptionFinderPage, ACaptionUnderAPictureIsItsFooter) {
    InstallParagraphRatings();
    CRenderedTextPage page(1800, 1400);
    const CRectangularArea picture(400, 150, 1200, 650);
    page.Box(picture.left, picture.top, picture.right, picture.bottom);
    page.Text(400, 720, QStringLiteral("Figure 1. The quick brown fox"), 12);
    page.Text(60, 1150, QStringLiteral("Pack my box with five dozen liquor jugs and more"), 12);
    page.Text(60, 1220, QStringLiteral("How vexingly quick daft zebras jump at night"), 12);
    Rgn::CRegion around(OxObj::CRect(0, 0, 1800, 1400));
    around.Combine(Rgn::CRegion(picture.ToRect()), Rgn::SubtractRuns);
    // The paragraphs around the picture, built from the lines outside it.
    CExtractedPageLines extracted;
    extracted.Extract(page, around);
    ASSERT_EQ(extracted.lines.Size(), 3);
    CParagraphList paragraphs;
    CParagraphBuilder builder(extracted.lines, extracted.dropCaps, extracted.noise, extracted.failures,
                              extracted.objects, false, false, false);
    builder.BuildParagraphs(paragraphs);
    // The body baselines are 70 pixels apart, while the caption's lies 430 above the first of
    // them, so three lines give two paragraphs.
    ASSERT_EQ(paragraphs.Size(), 2);
    const int lineHeight = 12 * dpi / 72;

    CParagraphPointers candidates;
    for (CParagraphDocumentModelObject* paragraph : paragraphs) {
        candidates.Add(paragraph);
    }
    const CCaptionFinder finder(picture, candidates, lineHeight, dpi);
    CParagraphPointers header;
    CParagraphPointers footer;
    finder.FindHeaderAndFooter(candidates, header, footer);
    EXPECT_TRUE(header.IsEmpty());
    ASSERT_EQ(footer.Size(), 1);
    EXPECT_EQ(footer[0]->Lines().Size(), 1);
    // Text is placed by its baseline, so the caption's top lies above 720 yet must stay below the
    // picture's bottom at 650.
    EXPECT_LT(footer[0]->top, 720);
    EXPECT_GT(footer[0]->top, picture.bottom);
    // Nothing stands beside the picture.
    CParagraphPointers left;
    CParagraphPointers right;
    finder.FindSideCaptions(candidates, left, right);
    EXPECT_TRUE(left.IsEmpty());
    EXPECT_TRUE(right.IsEmpty());
}
